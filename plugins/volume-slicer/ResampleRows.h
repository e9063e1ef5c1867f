#pragma once

// The inner loops of the resampler's two passes. Every destination value is a sum of double shares taken in its
// list's order and then clipped to 0 .. top and truncated, so the vector forms give the same pixels as one share
// at a time. Sums of four lanes are kept four doubles a pixel: for colour red, green, blue and an unused lane, for
// grey four rows side by side.

#include "CContribution.h"

#include "toolbox/base/MacTypes.h"

#include <vector>

// A pass's shares laid out flat: destination pixel i takes count[i] shares from start[i] on.
struct FlatContributions {
    std::vector<UInt32> start, count, pixel;
    std::vector<double> weight;
};

FlatContributions FlattenContributions(const CContributionTable& table, long extent);

constexpr long kColourLanes = 4;

// A source row as doubles, colour as its components.
void GreyToDoubles(const UInt8* row, long count, double* out);
void DeepToDoubles(const UInt16* row, long count, double* out);
void ColourToDoubles(const UInt32* row, long count, double* out);
// Four rows stride apart as the lanes of one row of doubles.
void GreyRowsToLanes(const UInt8* first, long stride, long count, double* out);
void DeepRowsToLanes(const UInt16* first, long stride, long count, double* out);

// Along a row: the sums of destination pixels first .. first + count - 1 from a row of doubles.
void GatherGreySums(const double* row, const FlatContributions& table, long first, long count, double* sums);
void GatherLaneSums(const double* row, const FlatContributions& table, long first, long count, double* sums);

// Along columns: adds one source row times weight to the sums.
void AddGreyRow(const UInt8* row, double weight, long count, double* sums);
void AddDeepRow(const UInt16* row, double weight, long count, double* sums);
void AddColourRow(const UInt32* row, double weight, long count, double* sums);

void StoreGrey(const double* sums, long count, UInt8* out);
void StoreDeep(const double* sums, long count, double top, UInt16* out);
void StoreColour(const double* sums, long count, UInt32* out);
// Lane r of the sums into row out[r].
void StoreGreyLanes(const double* sums, long count, UInt8* const* out);
void StoreDeepLanes(const double* sums, long count, double top, UInt16* const* out);
