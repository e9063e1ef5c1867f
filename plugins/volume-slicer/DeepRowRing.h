#pragma once

// The intermediate rows of a band of deep grey destination rows whose row table halves in doubles
// (DoubleHalfStep): each made as doubles when a column list first names it, and kept in a ring with a place for
// every row one list names, so that the next lists find most of theirs made and the column sums read them
// without turning values into doubles again.

#include "DoubleHalfStep.h"

#include "toolbox/base/MacTypes.h"

#include <vector>

class DeepRowRing {
public:
    // first: the source's first pixel, stride: its row stride in pixels; width: the intermediate rows' width.
    DeepRowRing(const UInt16* first, long stride, long sourceWidth, const FlatContributions& rowTable,
        const DoubleHalfStep& half, long width, long slots, double top);
    // Intermediate row r, clipped to 0 .. top and truncated, as doubles; it stays in place while the rows named
    // after it are fewer than the slots.
    const double* Row(long r);
    // The slots that give every row of one of table's lists a place of its own.
    static long SlotsFor(const FlatContributions& table);

private:
    const UInt16* itsFirst;
    long itsStride, itsSourceWidth;
    const FlatContributions& itsRowTable;
    const DoubleHalfStep& itsHalf;
    long itsWidth;
    double itsTop;
    std::vector<long> itsTags;
    double* itsRows;
};
