#pragma once

// A pass's shares as whole numbers over a power of two, when every share of its table is one: k / 2^bits with a
// small k, as the box, triangle and bell curves give at half, double or the same size. Whole pixel values times such
// shares are exact in doubles, and so is every partial sum of them (a multiple of 2^-bits far inside the 53 bits of
// a double), whatever the order: the sum of whole k times the pixels, clipped and shifted right by bits, is then the
// very pixel the sum of the doubles gives.

#include "toolbox/base/MacTypes.h"

#include <vector>

struct FlatContributions;

struct FixedShares {
    // -1 when some share is no such fraction.
    int bits = -1;
    // The largest sum of |k| over one list.
    double reach = 0;
    // The table's weight and paddedWeight, each times 2^bits.
    std::vector<SInt32> weight, paddedWeight;
    // For 16-bit lanes of two destination pixels side by side, where every share fits them: for each pixel d and
    // padded share j, eight times the share j of d and eight times that of d + 1 (0 past the last pixel).
    std::vector<SInt16> pairWeight;
};

// The shares of table; pairWeight too where pairs (only the lanes of a row pass read it).
FixedShares FixedSharesOf(const FlatContributions& table, bool pairs = true);

// pairWeight of shares made without it.
void AddPairWeights(FixedShares& shares, const FlatContributions& table);

// Whether every partial sum of pixels up to most times a list's shares fits a signed integer of laneBits bits.
bool FitsLanes(const FixedShares& shares, double most, int laneBits);

// A sum of k times pixels as the pixel the double sum gives: clipped to 0 .. top and truncated.
[[gnu::always_inline]] inline SInt32 FixedPixel(SInt32 sum, int bits, SInt32 top)
{
    if (sum <= 0)
        return 0;
    const SInt32 whole = sum >> bits;
    return whole > top ? top : whole;
}
