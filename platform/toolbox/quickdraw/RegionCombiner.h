#pragma once

// Combines two regions (union, intersection, difference, exclusive-or) straight from their stored
// scan lines. Both are read top to bottom at once. The rows so far are held as bit maps, one bit a pixel
// across the width of the two regions; a scan line's changes flip the bits between its points, and
// only the words they touch are visited. There the result's row before and after the flip is worked out
// against the other region's row, and where the two begin and stop differing is where the result
// changes, appended to one output buffer. Where both regions change on the same row, A's scan line is
// taken first and B's after it: the result's changes are then the points found in just one of the two
// steps' changes. Rows where the result stays the same leave no scan line, so equal bands join up.
//
// It takes well-formed data only. For anything else Run answers false and the caller combines row by
// row instead: rows moved beyond the coordinate range (which clamping must cut off), scan lines out of
// order, points out of order, repeated, odd in number or beyond the bounding boxes, empty scan lines,
// data without its end marks, or a last row left open.

#include "toolbox/quickdraw/QuickDrawTypes.h"
#include "toolbox/quickdraw/RegionRows.h"
#include "toolbox/quickdraw/RegionScanner.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace toolbox {

class RegionCombiner {
public:
    // Reads a, and b moved down by dvB rows. Neither may change until Run has returned.
    RegionCombiner(RgnHandle a, RgnHandle b, int dvB);
    RegionCombiner(const RegionCombiner&) = delete;
    RegionCombiner& operator=(const RegionCombiner&) = delete;

    // Works out a op b; false for data it does not take (see above).
    bool Run(RegionOp op);
    // Stores what Run worked out into dst, which may be a or b: noErr, rgnTooBigErr (dst empty) or
    // memFullErr (dst unchanged).
    OSErr Store(RgnHandle dst);

private:
    // One region being read: where its next scan line starts and its row so far.
    struct Source {
        Source(RgnHandle rgn, int dv);
        // Reads the row of the next scan line; false when it is out of order.
        bool ReadNextV();

        RegionScanner scanner;
        const SInt16* next = nullptr;
        int dv;
        int nextV; // RegionScanner::kEnd past the last scan line
        std::vector<uint64_t> pixels; // the row: bit h - left of word 0 onwards
    };

    template <typename Op> bool RunWith();
    template <typename Op, bool ChangedA> SInt16* Change(SInt16* out);
    template <typename Op> bool CombineBoth();
    void MakeRoom(size_t points);
    void AppendScanLine(int v);
    void Reserve(size_t words);

    Source mA;
    Source mB;
    int mLeft = 0; // the h of bit 0
    int mRight = 0; // no point lies beyond
    size_t mMaxPoints = 0; // the most points the result can change at on one row
    // Where both regions change on a row: the result's changes from A's scan line, and then from B's.
    std::unique_ptr<SInt16[]> mChanges;
    std::unique_ptr<SInt16[]> mData; // the result's scan lines
    size_t mCapacity = 0;
    size_t mUsed = 0;
    SInt16* mPoints = nullptr; // where the points of the scan line being combined go
    bool mOverflowed = false;
    int mFirstV = 0;
    int mLastV = 0;
    int mMinH = 0;
    int mMaxH = 0;
};

} // namespace toolbox
