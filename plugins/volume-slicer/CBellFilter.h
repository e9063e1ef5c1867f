#pragma once

// The quadratic bell over one and a half pixels.

#include "CResampleFilter.h"

class CBellFilter : public CResampleFilter {
public:
    double GetSize() const override;
    double GetValue(double x) const override;
};
