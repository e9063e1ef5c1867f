#pragma once

// How the stage map places the stage travel range in its pane: the range (top = minimum y, left = minimum x,
// bottom = maximum y, right = maximum x, stage units) is scaled onto the pane's bounds inset by a margin, each axis
// on its own, y growing downwards as on the stage. A range without width or height is drawn as a point at the
// inset bounds' top-left in that direction.

#include "foundation/LongCoordinates.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"

struct XYMapScale {
    LongRect mapRect = { 0, 0, 0, 0 };
    LongRect bounds = { 0, 0, 1024, 1024 };
    SInt32 margin = 100;

    Point MapPointToMap(long x, long y) const;
    // x and y in micrometres at units micrometres per stage unit.
    Point MapCalibratedPointToMap(double x, double y, double units) const;
};
