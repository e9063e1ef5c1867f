#include "XYMapScale.h"

#include <cmath>

namespace {

short Scale(long value, SInt32 low, SInt32 high, SInt32 pixelLow, SInt32 pixelHigh)
{
    if (high == low)
        return static_cast<short>(pixelLow);
    double scaled = std::trunc(double(value - low) * double(pixelHigh - pixelLow) / (double(high) - double(low)));
    return static_cast<short>(static_cast<long>(scaled) + pixelLow);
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
    return MapPointToMap(static_cast<SInt32>(std::trunc(x / units)), static_cast<SInt32>(std::trunc(y / units)));
}
