#pragma once

// Walks the pixels of an image that lie inside a region, as runs along rows, so that a per-pixel loop over
// a region needs no per-pixel test.

#include "toolbox/quickdraw/QuickDrawTypes.h"

#include <functional>

// Calls visit(v, left, right) for each run of pixels left .. right - 1 of row v that lies inside both the
// region and bounds, top to bottom and left to right: every row of bounds whole when region is null.
void ForEachSpanWithin(RgnHandle region, const Rect& bounds, const std::function<void(int, int, int)>& visit);
