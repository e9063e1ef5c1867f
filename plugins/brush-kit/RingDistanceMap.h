#pragma once

// For each pixel of a region's bounding box, how many one-pixel insets of the region it survives: 0 outside the
// region, 1 on its outline, 2 on the outline of the region inset once, and so on. An inset by one pixel on every
// side keeps exactly the pixels whose eight neighbours lie in the region, so the count is the chessboard distance
// to the nearest pixel outside, taken in two sweeps over the box.

#include "toolbox/quickdraw/QuickDrawTypes.h"

#include <cstdint>
#include <vector>

class RingDistanceMap {
public:
    explicit RingDistanceMap(RgnHandle rgn);

    const Rect& Bounds() const { return mBounds; }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    // The ring of the box pixel (h, v) counted from the box's top-left; 0 outside the region.
    int Ring(int h, int v) const { return Row(v)[h]; }
    // The rings of row v of the box, from its left.
    const std::uint16_t* Row(int v) const { return mRing.data() + size_t(v + 1) * size_t(mStride) + 1; }
    // The number of rings: the insets it takes to make the region empty.
    int RingCount() const { return mRingCount; }

private:
    Rect mBounds {};
    int mWidth = 0;
    int mHeight = 0;
    int mRingCount = 0;
    int mStride = 0;
    // The box with a frame of one pixel all round.
    std::vector<std::uint16_t> mRing;

    // Row v of the framed box, from its frame: -1 and Height() are the frame's rows.
    std::uint16_t* RowAt(int v) { return mRing.data() + size_t(v + 1) * size_t(mStride); }
};
