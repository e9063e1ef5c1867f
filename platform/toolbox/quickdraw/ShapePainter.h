#pragma once

// Draws the pixels of a region (in the port's local coordinates) into a port the way a shape verb asks:
// frame and paint with the pen's pattern and mode, erase with the back pattern, fill with the fill
// pattern (both in patCopy), invert by inverting every pixel. Only pixels inside the port's pixel map,
// clip and visible regions change.

#include "toolbox/quickdraw/QuickDrawTypes.h"

namespace toolbox {

class ShapePainter {
public:
    // noErr, paramErr (a port without valid pixels), memFullErr.
    static OSErr Draw(GrafPtr port, GrafVerb verb, RgnHandle rgn);
    // Draws the rectangle r as Draw draws its region, without making one when the clip or the visible region is
    // a rectangle: then the pixels are the other's spans within r.
    static OSErr DrawRect(GrafPtr port, GrafVerb verb, const Rect& r);
    // The rectangle outside which nothing can be drawn in port: its pixel map's bounds within the boxes of
    // its clip and visible regions.
    static Rect Window(GrafPtr port);

private:
    static bool InsideRectangularWindow(GrafPtr port, RgnHandle rgn);
    static OSErr DrawRectAsRegion(GrafPtr port, GrafVerb verb, const Rect& r);
};

} // namespace toolbox
