#pragma once

// The inner loops of the resampler's row pass. A few source rows are summed side by side: their pixels become
// the lanes of one row of doubles (grey: eight rows, a pixel's eight values in turn; colour: four rows, a pixel's
// four reds, then its four greens, then its four blues), every destination pixel's lanes are the sums of its
// list's lanes, and the sums go back into their rows. Every value is a sum of double shares taken in its list's
// order, then clipped to 0 .. top and truncated, so the vector forms give the same pixels as one share at a time.

#include "CContribution.h"
#include "FixedShares.h"

#include "toolbox/base/MacTypes.h"

#include <cmath>
#include <vector>

// A pass's shares laid out flat: destination pixel i takes count[i] shares from start[i] on. The same lists are
// also each padded to shares (the longest list's count) in paddedPixel and paddedWeight, with shares of weight 0
// on the list's last pixel: adding 0 times a pixel leaves a sum as it was, but for the sign of a zero, which
// clipping does not see.
struct FlatContributions {
    std::vector<UInt32> start, count, pixel;
    std::vector<double> weight;
    long shares = 0;
    std::vector<UInt32> paddedPixel;
    std::vector<double> paddedWeight;
    // The largest sum of the sizes of a list's shares (NaN where some list's is), as PadContributions finds it:
    // unbounded until then.
    double reach = HUGE_VAL;
};

FlatContributions FlattenContributions(const CContributionTable& table, long extent);
// The padded lists, their length (shares) and the reach of a flat table whose start, count, pixel and weight are
// made.
void PadContributions(FlatContributions& flat);
// PadContributions' steps, for a table that pads its lists as it makes them: shares and the padded lists sized
// once start and count are made; then each list padded once it is made, answering the sum of the sizes of its
// shares; and the larger of two such reaches (NaN once either is).
void SizePaddedLists(FlatContributions& flat);
double PadList(FlatContributions& flat, long i);
double LargerReach(double a, double b);

constexpr long kGreyRows = 8, kGreyLanes = 8;
constexpr long kColourRows = 4, kColourLanes = 12;

// The rows (kGreyRows or kColourRows of them) as one row of lanes, count pixels long.
void GreyRowsToLanes(const UInt8* const* rows, long count, double* out);
void DeepRowsToLanes(const UInt16* const* rows, long count, double* out);
void ColourRowsToLanes(const UInt32* const* rows, long count, double* out);

// The lane sums of destination pixels first .. first + count - 1, lanes (kGreyLanes or kColourLanes) a pixel.
void GatherLaneSums(
    const double* row, long lanes, const FlatContributions& table, long first, long count, double* sums);

// The lane sums of count pixels into their rows.
void StoreGreyLanes(const double* sums, long count, UInt8* const* out);
void StoreDeepLanes(const double* sums, long count, double top, UInt16* const* out);
void StoreColourLanes(const double* sums, long count, UInt32* const* out);

// The same, each four destination pixels' lane sums made and stored at once with no row of sums between them:
// answers how many pixels from first on were done, the rest (or lists longer than the unrolled ones) being left to
// GatherLaneSums and the stores above.
long StoreGreyLaneSums(const double* row, const FlatContributions& table, long first, long count, UInt8* const* out);
long StoreDeepLaneSums(
    const double* row, const FlatContributions& table, long first, long count, double top, UInt16* const* out);
long StoreColourLaneSums(const double* row, const FlatContributions& table, long first, long count, UInt32* const* out);

// The same with shares that are all whole numbers over a power of two (FixedShares): the rows as lanes of whole
// numbers, eight grey rows as 16-bit lanes or eight deep rows as 32-bit ones, and each destination pixel's sums
// clipped to 0 .. top, shifted and stored straight into their rows.
void GreyRowsToFixedLanes(const UInt8* const* rows, long count, SInt16* out);
void DeepRowsToFixedLanes(const UInt16* const* rows, long count, SInt32* out);
void StoreFixedGreyLanes(const SInt16* row, const FlatContributions& table, const FixedShares& shares, long first,
    long count, UInt8* const* out);
void StoreFixedDeepLanes(const SInt32* row, const FlatContributions& table, const FixedShares& shares, long first,
    long count, SInt32 top, UInt16* const* out);

// Four colour rows as 16-bit lanes of whole numbers, sixteen a pixel: each row's blue, red, green and a 0 in turn
// (the split of ResampleVectors.h), and each destination pixel's sums clipped to 0 .. 255, shifted and stored.
constexpr long kColourFixedLanes = 16;
void ColourRowsToFixedLanes(const UInt32* const* rows, long count, SInt16* out);
void StoreFixedColourLanes(const SInt16* row, const FlatContributions& table, const FixedShares& shares, long first,
    long count, UInt32* const* out);
