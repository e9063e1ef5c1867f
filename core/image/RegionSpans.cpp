/*
 * Clips a region's row runs to a rectangle before passing them to the caller's function.
 */
#include "image/RegionSpans.h"

#include "toolbox/quickdraw/RegionScanner.h"

#include <algorithm>

void ForEachSpanWithin(RgnHandle region, const Rect& bounds, const std::function<void(int, int, int)>& visit)
{
    if (!region) {
        for (int v = bounds.top; v < bounds.bottom && bounds.left < bounds.right; ++v)
            visit(v, bounds.left, bounds.right);
        return;
    }
    toolbox::ForEachRegionSpan(region, [&](int v, int left, int right) {
        left = std::max<int>(left, bounds.left);
        right = std::min<int>(right, bounds.right);
        // A run from 0 to 5 against a left bound of 8 becomes 8 to 5, which left < right drops.
        if (v >= bounds.top && v < bounds.bottom && left < right)
            visit(v, left, right);
    });
}
