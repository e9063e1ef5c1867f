#pragma once

// A row table with fixed shares that halves: but for a few lists at the edges, destination pixel d takes the same
// shares of the consecutive source pixels from 2d + offset on. Such pixels are summed along each source row on its
// own, sixteen grey or eight deep pixels at a time straight from the row, the shares taken two source pixels at a
// time; the others one at a time from the table. The sums are the same whole numbers as FixedShares', clipped and
// shifted alike.

#include "FixedShares.h"
#include "ResampleRows.h"

#include "toolbox/base/MacTypes.h"

#include <vector>

struct HalfStep {
    // The destination pixels first .. end - 1 whose lists follow the pattern, and whose vector steps read within
    // the source row.
    long first = 0, end = 0;
    long offset = 0;
    // The pattern's shares two by two (the last with 0 when their count is odd): for each pair the pair sixteen
    // times as bytes (grey) or eight times as words (deep), 32 bytes either way; and the sum of the shares.
    long pairs = 0;
    std::vector<SInt8> pairShares;
    std::vector<SInt16> pairWords;
    SInt32 total = 0;
};

// Whether the table halves so, into step, for pixels up to most (255 for grey, 65535 for deep grey): the shares fit
// signed bytes and 16-bit sums of grey, or signed words and 32-bit sums of deep grey.
bool HalfStepOf(
    const FlatContributions& table, const FixedShares& shares, long sourceWidth, double most, HalfStep& step);

// Destination pixels first .. first + count - 1 of one source row into out (which holds pixel first on).
void StoreHalfStepGrey(const UInt8* row, const HalfStep& step, const FlatContributions& table,
    const FixedShares& shares, long first, long count, UInt8* out);
void StoreHalfStepDeep(const UInt16* row, const HalfStep& step, const FlatContributions& table,
    const FixedShares& shares, long first, long count, SInt32 top, UInt16* out);
