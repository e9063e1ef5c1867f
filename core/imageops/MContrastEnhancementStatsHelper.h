#pragma once

// The value range of an 8-bit or deep grey image for a contrast stretch: the lowest and highest values, and
// the lowest and highest inner values (neither 0 nor saturated: 1..254 for 8-bit images, below 2^bits - 1
// for deep ones). Without inner values the lowest inner value stays 4294967295 and the highest 0.

#include "toolbox/base/MacTypes.h"

#include <algorithm>

class CGWorld;
class CRegion;

class MContrastEnhancementStatsHelper {
public:
    virtual ~MContrastEnhancementStatsHelper() = default;

    // Over the whole image; images that are neither deep grey nor 8-bit fail with -50.
    virtual void CalcStats(CGWorld& image);
    // Over the part of the image inside the region (the whole image without one).
    void CalcStats(CGWorld& image, const CRegion* region);

    // The linear stretch a best guess sets: from the lowest to the highest inner value; false (leave the
    // identity ramp) when the image has no inner values.
    bool BestGuess(UInt32* low, UInt32* high) const;

    UInt32 lowestInner = 0;
    UInt32 highestInner = 0;
    UInt32 lowest = 0;
    UInt32 highest = 0;

private:
    void Start();
    // Takes in the extremes of a row (the RowExtremes of the implementation).
    template <typename Row> void Merge(const Row& row)
    {
        lowest = std::min<UInt32>(lowest, row.lowest);
        highest = std::max<UInt32>(highest, row.highest);
        if (row.lowestInner <= row.highestInner) {
            lowestInner = std::min<UInt32>(lowestInner, row.lowestInner);
            highestInner = std::max<UInt32>(highestInner, row.highestInner);
        }
    }
    void Take(UInt32 value, UInt32 saturation)
    {
        if (value < lowest)
            lowest = value;
        if (value > highest)
            highest = value;
        if (value != 0 && value < saturation) {
            if (value < lowestInner)
                lowestInner = value;
            if (value > highestInner)
                highestInner = value;
        }
    }
};
