#pragma once

// The cubic Hermite curve 1 - 3t^2 + 2t^3 over one pixel: exactly 1 at 0 and 0 at +-1, so a pass at
// scale 1 copies.

#include "CResampleFilter.h"

class CSimpleFilter : public CResampleFilter {
public:
    double GetSize() const override;
    double GetValue(double x) const override;
};
