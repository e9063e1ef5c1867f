#pragma once

// Walks the pixels of an image that lie inside a region, as runs along rows, so that a per-pixel loop over
// a region needs no per-pixel test.

#include "toolbox/quickdraw/QuickDrawTypes.h"
#include "toolbox/quickdraw/RegionScanner.h"

#include <algorithm>

// Calls visit(v, left, right) for each run of pixels left .. right - 1 of row v that lies inside both the
// region and bounds, top to bottom and left to right: every row of bounds whole when region is null.
template <typename Visit> void ForEachSpanWithin(RgnHandle region, const Rect& bounds, Visit&& visit)
{
    if (!region) {
        for (int v = bounds.top; v < bounds.bottom && bounds.left < bounds.right; ++v)
            visit(v, int(bounds.left), int(bounds.right));
        return;
    }
    toolbox::ForEachRegionSpan(region, [&](int v, int left, int right) {
        left = std::max<int>(left, bounds.left);
        right = std::min<int>(right, bounds.right);
        if (v >= bounds.top && v < bounds.bottom && left < right)
            visit(v, left, right);
    });
}
