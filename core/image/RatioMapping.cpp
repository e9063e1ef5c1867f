/*
 * Turns a ratio into an output value with one multiply and add, whose scale and offset the
 * constructor fixes from the range and top. The two factories narrow the range first, and both
 * mapping calls share those numbers. A range of no width leaves them at zero and is settled by
 * comparisons alone.
 */
#include "image/RatioMapping.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSmallestTableRatio = 0.0039;
constexpr double kLargestTableRatio = 255.0;
// Far above the rounding of ln n - ln d against ln (n / d) at any scale of 16-bit output values.
constexpr double kRoundingGuard = 1e-6;

} // namespace

RatioMapping::RatioMapping(tMappingType mapping, double lo, double hi, UInt32 top)
    : lo(lo)
    , hi(hi)
    , top(top)
    , logarithmic(mapping != 0)
{
    // A range of no width has nothing between its ends: only below (0) and above (top) count.
    if (hi <= lo)
        return;
    // With top 255 there are 253 steps, so lo lands on 1.5 and hi on 254.5, which truncate to 1
    // and 254.
    const double steps = double(top) - 2.0;
    if (logarithmic) {
        scale = steps / (std::log(hi) - std::log(lo));
        offset = 1.5 - std::log(lo) * scale;
    } else {
        scale = steps / (hi - lo);
        offset = 1.5 - lo * scale;
    }
}

RatioMapping RatioMapping::ForTable(tMappingType mapping, double minimum, double maximum)
{
    return RatioMapping(mapping, std::max(kSmallestTableRatio, minimum), std::min(kLargestTableRatio, maximum), 255);
}

RatioMapping RatioMapping::ForDeepGrey(tMappingType mapping, double minimum, double maximum, UInt32 top)
{
    // The floor of 1 / top keeps lo above zero, so that its logarithm exists.
    return RatioMapping(mapping, std::max(minimum, 1.0 / double(top)), std::min(maximum, double(top)), top);
}

UInt32 RatioMapping::Map(double r) const
{
    if (r < lo)
        return 0;
    if (r > hi)
        return top;
    if (hi <= lo)
        return 0;
    const double position = (logarithmic ? std::log(r) : r) * scale + offset;
    return UInt32(std::trunc(position));
}

UInt32 RatioMapping::MapQuotient(double r, double logN, double logD) const
{
    if (!logarithmic || r < lo || r > hi || hi <= lo)
        return Map(r);
    const double position = (logN - logD) * scale + offset;
    const double whole = std::trunc(position);
    // A position such as 6.9999999 might really belong to 7, so it is worked out again from r
    // itself; 6.4 is taken as 6 at once.
    if (position - whole > kRoundingGuard && whole + 1.0 - position > kRoundingGuard)
        return UInt32(whole);
    return Map(r);
}

CDoublePointList RatioMapping::LinearCalibrationSamples(bool reversed) const
{
    const double last = double(top) - 1.0;
    return { { reversed ? last : 1.0, lo }, { reversed ? 1.0 : last, hi } };
}
