#pragma once

// The windowed sinc sinc(t) sinc(t / 3) over three pixels.

#include "CResampleFilter.h"

class CLanczos3Filter : public CResampleFilter {
public:
    double GetSize() const override;
    double GetValue(double x) const override;
};
