/*
 * Returns both limits as they stand, or else a window of 100 units either side of the drive,
 * clamped to what the one limit or the travel allows.
 */
#include "ZStackRange.h"

#include "shared/devices/CFocusDrive.h"

#include <algorithm>

ZStackRange ZStackRangeOf(CFocusDrive& drive)
{
    const bool hasLower = drive.HasLowerLimit();
    const bool hasUpper = drive.HasUpperLimit();
    if (hasLower && hasUpper)
        return { drive.GetZLowerLimit(), drive.GetZUpperLimit() };
    const long lowest = hasLower ? drive.GetZLowerLimit() : drive.GetZMin();
    // Kept from falling below lowest, as std::clamp requires. With only an upper limit of 300 and
    // the drive at 500, both ends become 300.
    const long highest = std::max(lowest, hasUpper ? drive.GetZUpperLimit() : drive.GetZMax());
    const long here = drive.GetZPosition();
    return { std::clamp(here - ZStackRange::kHalfUnlimitedRange, lowest, highest),
        std::clamp(here + ZStackRange::kHalfUnlimitedRange, lowest, highest) };
}
