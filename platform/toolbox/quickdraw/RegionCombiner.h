#pragma once

// Combines two regions (union, intersection, difference, exclusive-or) straight from their stored scan
// lines. Both are read top to bottom at once; at each row where either changes, one merge over the
// sorted points of the two rows so far and of their changes gives the new rows and, at once, the points
// where the result changes, appended to one output buffer. Rows where the result stays the same leave
// no scan line, so equal bands join up.
//
// It takes well-formed data only. For anything else Run answers false and the caller combines row by
// row instead: rows moved beyond the coordinate range (which clamping must cut off), scan lines out of
// order, points out of order or repeated, data without its end marks, or a last row left open.

#include "toolbox/quickdraw/QuickDrawTypes.h"
#include "toolbox/quickdraw/RegionRows.h"
#include "toolbox/quickdraw/RegionScanner.h"

#include <cstddef>
#include <memory>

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
    // One region being read: where its next scan line starts, and its row so far.
    struct Source {
        Source(RgnHandle rgn, int dv);
        // Reads the row of the next scan line; false when it is out of order.
        bool ReadNextV();
        // Moves on to the new row written into spare up to rowEnd, past the changes that ended at changesEnd.
        bool TakeRow(SInt16* rowEnd, const SInt16* changesEnd);
        size_t Remaining() const { return size_t(end - next); }

        RegionScanner scanner;
        const SInt16* next = nullptr;
        const SInt16* end = nullptr;
        int dv;
        int nextV; // RegionScanner::kEnd past the last scan line
        std::unique_ptr<SInt16[]> rows; // the row and its successor, each ended by kRegionEndMark
        SInt16* row = nullptr;
        SInt16* spare = nullptr;
        size_t rowLength = 0;
    };

    bool CombineScanLine(int v, unsigned table);
    void AppendScanLine(int v, const SInt16* pointsEnd);
    void Reserve(size_t words);

    Source mA;
    Source mB;
    std::unique_ptr<SInt16[]> mData; // the result's scan lines
    size_t mCapacity = 0;
    size_t mUsed = 0;
    bool mOverflowed = false;
    int mFirstV = 0;
    int mLastV = 0;
    int mMinH = 0;
    int mMaxH = 0;
};

} // namespace toolbox
