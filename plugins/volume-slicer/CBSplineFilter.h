#pragma once

// The cubic B-spline over two pixels: smooth, never negative, not interpolating (1/6, 2/3, 1/6 at the
// integers).

#include "CResampleFilter.h"

class CBSplineFilter : public CResampleFilter {
public:
    double GetSize() const override;
    double GetValue(double x) const override;
};
