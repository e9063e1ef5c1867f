#pragma once

// Conversions between RGB and HSV colours, all components 0-65535; hue is the fraction of a full turn
// (0 red, about 21845 green, about 43690 blue).

#include "toolbox/quickdraw/QuickDrawTypes.h"

struct HSVColor {
    UInt16 hue;
    UInt16 saturation;
    UInt16 value;
};

void FastRGB2HSV(RGBColor* in, HSVColor* out);
void FastHSV2RGB(HSVColor* in, RGBColor* out);
