#pragma once

// A slider for a control that shifts pixel values by n bits: its labels show the factor, x4 for 2, x1/8 for -3.

#include "plugin-host/CVideoSliderPane.h"

class CVideoBitshiftPane : public CVideoSliderPane {
public:
    using CVideoSliderPane::CVideoSliderPane;

    void Draw(const Rect* area) override;

    static void ValueToString(long n, CBetterString& text);
};
