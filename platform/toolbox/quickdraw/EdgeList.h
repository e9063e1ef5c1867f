#pragma once

// Collects the edges of outlines and turns them into the region they enclose an odd number of times.
// An edge from a to b changes the inside/outside state, on every row it crosses, at the first pixel
// whose centre lies on or right of the edge (sampled at the row's centre); horizontal edges change
// nothing. Polygons are painted and lines recorded into regions through it, so both give the same pixels.

#include "toolbox/quickdraw/QuickDrawTypes.h"

#include <map>
#include <vector>

namespace toolbox {

// Every coordinate a shape can have.
constexpr Rect kWholePlane = { -32767, -32767, 32767, 32767 };

class EdgeList {
public:
    // Only the part of the region inside window is kept.
    explicit EdgeList(const Rect& window = kWholePlane)
        : mWindow(window)
    {
    }

    void Add(Point a, Point b);
    bool IsEmpty() const { return mRows.empty(); }
    // noErr, rgnTooBigErr or memFullErr as RegionBuilder::Finish; rgnTooBigErr (rgn empty) also when the
    // edges cross more than kMaxCrossings rows in all.
    OSErr Finish(RgnHandle rgn) const;

    static constexpr size_t kMaxCrossings = size_t(1) << 22;

private:
    Rect mWindow;
    std::map<int, std::vector<int>> mRows;
    size_t mCrossings = 0;
};

} // namespace toolbox
