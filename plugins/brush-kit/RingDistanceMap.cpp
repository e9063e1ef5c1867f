#include "RingDistanceMap.h"

#include "toolbox/quickdraw/RegionScanner.h"

#include <algorithm>

RingDistanceMap::RingDistanceMap(RgnHandle rgn)
{
    if (!rgn || !*rgn)
        return;
    mBounds = (**rgn).rgnBBox;
    mWidth = std::max(0, mBounds.right - mBounds.left);
    mHeight = std::max(0, mBounds.bottom - mBounds.top);
    mRing.assign(size_t(mWidth) * size_t(mHeight), 0);
    const int big = mWidth + mHeight + 1;
    toolbox::ForEachRegionSpan(rgn, [&](int v, int left, int right) {
        const int row = v - mBounds.top;
        if (row < 0 || row >= mHeight)
            return;
        for (int h = std::max(left, int(mBounds.left)); h < std::min(right, int(mBounds.right)); ++h)
            mRing[size_t(row) * size_t(mWidth) + size_t(h - mBounds.left)] = big;
    });
    auto at = [&](int h, int v) -> int {
        if (h < 0 || v < 0 || h >= mWidth || v >= mHeight)
            return 0;
        return mRing[size_t(v) * size_t(mWidth) + size_t(h)];
    };
    for (int v = 0; v < mHeight; ++v) {
        for (int h = 0; h < mWidth; ++h) {
            int& d = mRing[size_t(v) * size_t(mWidth) + size_t(h)];
            if (d)
                d = std::min({ d, at(h - 1, v) + 1, at(h - 1, v - 1) + 1, at(h, v - 1) + 1, at(h + 1, v - 1) + 1 });
        }
    }
    for (int v = mHeight - 1; v >= 0; --v) {
        for (int h = mWidth - 1; h >= 0; --h) {
            int& d = mRing[size_t(v) * size_t(mWidth) + size_t(h)];
            if (d) {
                d = std::min({ d, at(h + 1, v) + 1, at(h + 1, v + 1) + 1, at(h, v + 1) + 1, at(h - 1, v + 1) + 1 });
                mRingCount = std::max(mRingCount, d);
            }
        }
    }
}
