#pragma once

// The gradient record of the fill pane, kept in a handle and stored in the paint tools' preference record.

#include "toolbox/quickdraw/QuickDrawTypes.h"

enum : short { kGradientNone = 0, kGradientLast = 10, kMinGradientColours = 2, kMaxGradientColours = 5 };

struct PaintParamRec {
    SInt16 gradType;
    SInt16 gradAngle;
    SInt16 numColours;
    RGBColor colours[kMaxGradientColours];
    SInt16 colourIndex[kMaxGradientColours];
};
static_assert(sizeof(PaintParamRec) == 46, "the stored gradient record is 46 bytes");

// The fill pane's defaults: a 45-degree linear fill from white to black.
PaintParamRec DefaultPaintParams();
