#pragma once

// The Mitchell-Netravali cubic with B = C = 1/3 over two pixels; its outer lobes are negative.

#include "CResampleFilter.h"

class CMitchellFilter : public CResampleFilter {
public:
    double GetSize() const override;
    double GetValue(double x) const override;
};
