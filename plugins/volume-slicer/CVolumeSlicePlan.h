#pragma once

// What slicing a stack with stored settings makes, worked out before any layer is: the line and its normal in
// the line pane's coordinates, the pane rectangle the first layer is shown in, the number of slices and their
// step in layer pixels, and the slice and stretched rectangles. Sizes are kept within what an image can be.

#include "CVolumeSlicerSettings.h"
#include "X2Vector.h"

#include "foundation/CRect.h"

class CVolumeSlicePlan {
public:
    // layerBounds: the first valid layer's bounds; layers: the number of valid layers (at least 1).
    CVolumeSlicePlan(const CVolumeSlicerSettings& settings, const Rect& layerBounds, short layers);

    // A value made a side of an image: 1 .. the largest side, NaN and overflow included.
    static short SideOf(double value);

    X2Vector<double> start;
    X2Vector<double> end;
    X2Vector<double> normal;
    CRect paneRect;
    // Layer pixels per pane pixel.
    double scale = 1.0;
    short slices = 0;
    double step = 0.0;
    CRect sliceRect;
    CRect stretchedRect;
};
