#pragma once

// Linear interpolation: a tent over one pixel.

#include "CResampleFilter.h"

class CTriangleFilter : public CResampleFilter {
public:
    double GetSize() const override;
    double GetValue(double x) const override;
};
