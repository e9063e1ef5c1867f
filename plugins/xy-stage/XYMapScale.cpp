/*
 * Converts stage positions to pane pixels, scaling each axis separately from the travel range to
 * the inset bounds. Calibrated positions are first turned back into stage units and then take the
 * same path.
 */
#include "XYMapScale.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Pixels beyond QuickDraw's reach stay at its edge rather than wrapping round into view.
short Scale(long value, SInt32 low, SInt32 high, SInt32 pixelLow, SInt32 pixelHigh)
{
    // An empty range would otherwise divide by zero.
    if (high == low)
        return static_cast<short>(pixelLow);
    // With the default bounds and margin, 500 in a range from 0 to 1000 gives 500 * 824 / 1000 =
    // 412, plus 100 is pixel 512.
    double scaled = std::trunc(double(value - low) * double(pixelHigh - pixelLow) / (double(high) - double(low)));
    scaled = std::clamp(scaled + pixelLow, double(std::numeric_limits<short>::min()),
        double(std::numeric_limits<short>::max()));
    return static_cast<short>(scaled);
}

SInt32 StageUnits(double micrometres, double units)
{
    const double value = std::trunc(micrometres / units);
    // NaN, as from 0 / 0, passes through clamp unchanged and has no integer value; infinities are
    // clamped.
    if (std::isnan(value))
        return 0;
    return static_cast<SInt32>(std::clamp(value, double(std::numeric_limits<SInt32>::min()),
        double(std::numeric_limits<SInt32>::max())));
}

} // namespace

Point XYMapScale::MapPointToMap(long x, long y) const
{
    Point out;
    out.h = Scale(x, mapRect.left, mapRect.right, bounds.left + margin, bounds.right - margin);
    out.v = Scale(y, mapRect.top, mapRect.bottom, bounds.top + margin, bounds.bottom - margin);
    return out;
}

Point XYMapScale::MapCalibratedPointToMap(double x, double y, double units) const
{
    return MapPointToMap(StageUnits(x, units), StageUnits(y, units));
}
