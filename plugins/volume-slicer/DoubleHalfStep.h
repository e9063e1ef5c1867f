#pragma once

// A row table of double shares that halves: but for a few lists at the edges, destination pixel d takes the same
// shares of the consecutive source pixels from 2d + offset on. Deep grey rows are then summed each on its own:
// the row's even and its odd pixels become two rows of doubles, so that one share of four destination pixels side
// by side is one vector read from one of them, and every sum takes its shares in the list's order, rounding as the
// lanes of ResampleRows.h round. The pixels off the pattern are summed one at a time from the table.

#include "ResampleRows.h"

#include "toolbox/base/MacTypes.h"

#include <vector>

struct DoubleHalfStep {
    // The destination pixels first .. end - 1 whose lists follow the pattern.
    long first = 0, end = 0;
    long offset = 0;
    // The pattern's shares.
    std::vector<double> weights;
};

// Whether the table halves so, into step; never without AVX2 (the lanes serve there).
bool DoubleHalfStepOf(const FlatContributions& table, long sourceWidth, DoubleHalfStep& step);

// Destination pixels first .. first + count - 1 of one source row of width pixels into out (which holds pixel
// first on), each sum clipped to 0 .. top and truncated: as deep values, or as those values in doubles.
void StoreDoubleHalfStepDeep(const UInt16* row, long width, const DoubleHalfStep& step, const FlatContributions& table,
    long first, long count, double top, UInt16* out);
void StoreDoubleHalfStepDeep(const UInt16* row, long width, const DoubleHalfStep& step, const FlatContributions& table,
    long first, long count, double top, double* out);
