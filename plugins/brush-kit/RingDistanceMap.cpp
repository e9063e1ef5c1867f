#include "RingDistanceMap.h"

#include "toolbox/quickdraw/RegionScanner.h"

#include <algorithm>

namespace {

// Larger than any ring a region of at most 32767 pixels a side can have, with room for one more.
constexpr std::uint16_t kInside = 0x7FFF;

// Each pixel of row from its neighbours on the row next to it (above in the forward sweep, below in the
// backward one): an inside pixel is at most one ring deeper than any of them; outside pixels stay 0.
void FromNextRow(std::uint16_t* row, const std::uint16_t* next, int width)
{
    for (int h = 1; h <= width; ++h) {
        const std::uint16_t nearest = std::min({ next[h - 1], next[h], next[h + 1] });
        row[h] = std::min<std::uint16_t>(row[h], std::uint16_t(nearest + 1));
    }
}

} // namespace

RingDistanceMap::RingDistanceMap(RgnHandle rgn)
{
    if (!rgn || !*rgn)
        return;
    mBounds = (**rgn).rgnBBox;
    mWidth = std::max(0, mBounds.right - mBounds.left);
    mHeight = std::max(0, mBounds.bottom - mBounds.top);
    mStride = mWidth + 2;
    // A frame of outside pixels all round spares the sweeps their edge tests.
    mRing.assign(size_t(mStride) * size_t(mHeight + 2), 0);
    toolbox::ForEachRegionSpan(rgn, [&](int v, int left, int right) {
        const int row = v - mBounds.top;
        if (row < 0 || row >= mHeight)
            return;
        const int from = std::max(left, int(mBounds.left)) - mBounds.left;
        const int to = std::min(right, int(mBounds.right)) - mBounds.left;
        if (to > from)
            std::fill_n(RowAt(row) + 1 + from, to - from, kInside);
    });
    for (int v = 0; v < mHeight; ++v) {
        std::uint16_t* row = RowAt(v);
        FromNextRow(row, RowAt(v - 1), mWidth);
        for (int h = 1; h <= mWidth; ++h)
            row[h] = std::min<std::uint16_t>(row[h], std::uint16_t(row[h - 1] + 1));
    }
    std::uint16_t deepest = 0;
    for (int v = mHeight - 1; v >= 0; --v) {
        std::uint16_t* row = RowAt(v);
        FromNextRow(row, RowAt(v + 1), mWidth);
        for (int h = mWidth; h >= 1; --h) {
            row[h] = std::min<std::uint16_t>(row[h], std::uint16_t(row[h + 1] + 1));
            deepest = std::max(deepest, row[h]);
        }
    }
    mRingCount = deepest;
}
