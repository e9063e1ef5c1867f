#pragma once

// A row table with fixed shares that halves: but for a few lists at the edges, destination pixel d takes the same
// shares of the consecutive source pixels from 2d + offset on. Such pixels are summed along each source row on its
// own, sixteen at a time straight from the row, the shares taken two source pixels at a time; the others one at a
// time from the table. The sums are the same whole numbers as FixedShares', clipped and shifted alike.

#include "FixedShares.h"
#include "ResampleRows.h"

#include "toolbox/base/MacTypes.h"

#include <vector>

struct HalfStep {
    // The destination pixels first .. end - 1 whose lists follow the pattern, and whose sixteen-pixel steps read
    // within the source row.
    long first = 0, end = 0;
    long offset = 0;
    // The pattern's shares two by two (the last with 0 when their count is odd): for each pair 32 bytes, the pair
    // sixteen times.
    long pairs = 0;
    std::vector<SInt8> pairShares;
};

// Whether the table halves so (with shares that fit signed bytes and 16-bit sums of 8-bit grey), into step.
bool HalfStepOf(const FlatContributions& table, const FixedShares& shares, long sourceWidth, HalfStep& step);

// Destination pixels first .. first + count - 1 of one 8-bit grey row into out (which holds pixel first on).
void StoreHalfStepGrey(const UInt8* row, const HalfStep& step, const FlatContributions& table,
    const FixedShares& shares, long first, long count, UInt8* out);
