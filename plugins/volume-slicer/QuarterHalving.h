#pragma once

// 8-bit grey, deep grey or 32-bit colour halved along rows and columns at once where both tables take shares 1, 2, 1
// over 4 of the source pixels and rows from 2d + offset on, as the triangle curve gives at half size. Each source row
// is summed along itself once, straight from its pixels, into lanes kept in a ring of three rows (a 16-bit lane per
// grey or deep grey pixel; per colour pixel the complement of its word, whose components average as bytes); each
// destination row is then the column sum of three of them. The sums, their truncation and their clipping are
// FixedShares' own, so the pixels are those of the two passes. Pixels outside the pattern (at the edges) are summed
// from the table's lists.

#include "FixedShares.h"
#include "HalfStep.h"
#include "ResampleRows.h"

#include "toolbox/base/MacTypes.h"

#include <type_traits>
#include <vector>

template <class Value> class QuarterHalving {
public:
    using Lane = std::conditional_t<sizeof(Value) == 4, UInt32, UInt16>;

    // Whether both tables halve so, on a processor with AVX2, into halving, for pixels clipped to top (255 for grey
    // and colour).
    static bool Of(const FlatContributions& rowTable, const FixedShares& rowShares,
        const FlatContributions& columnTable, const FixedShares& columnShares, long sourceWidth, long sourceHeight,
        QuarterHalving& halving, SInt32 top = 255);

    // The destination rows first .. end - 1 whose column lists follow the pattern.
    long FirstRow() const { return itsColumns.first; }
    long EndRow() const { return itsColumns.end; }

    // Destination rows of one band, from the source image's first row (the source rectangle's top-left pixel) on.
    // A thread makes one band at a time: its ring rows are the thread's own.
    class Band {
    public:
        Band(const QuarterHalving& halving, const Value* first, long stride, long width);
        // Destination row y (FirstRow() <= y < EndRow()), width pixels.
        void Row(long y, Value* out);

    private:
        // The ring row of source row s, and its lanes from .. to - 1 made from the source row.
        Lane* RingRow(long s);
        void MakeLanes(long s, long from, long to);

        const QuarterHalving& itsHalving;
        const Value* itsFirst;
        long itsStride, itsWidth;
        Lane* itsRing;
        long itsRingRow[3] = { -1, -1, -1 };
    };

private:
    const FlatContributions* itsRowTable = nullptr;
    const FixedShares* itsRowShares = nullptr;
    HalfStep itsRows, itsColumns;
    SInt32 itsTop = 255;
};

using GreyHalving = QuarterHalving<UInt8>;
using DeepHalving = QuarterHalving<UInt16>;
using ColourHalving = QuarterHalving<UInt32>;
