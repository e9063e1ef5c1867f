/*
 * Converts range bounds between an image's own levels, the slicer's 16-bit bounds and the 0 ...
 * 255 sliders. Of picks the scale from the image, and the conversions then branch on whether it is
 * deep. Values beyond the scale are clamped rather than refused.
 */
#include "CSliceScale.h"

#include "image/CDeepGrayGWorld.h"
#include "image/ImageKinds.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr short kByteShift = 8;
constexpr UInt16 kBothBytes = 257;

} // namespace

CSliceScale::CSliceScale(short bits, short shift, long top)
    : bits(bits)
    , shift(shift)
    , top(top)
{
}

CSliceScale CSliceScale::Of(const CGWorld* image)
{
    if (!IsDeepGrayGW(image))
        return CSliceScale();
    const short deepBits = short(static_cast<const CDeepGrayGWorld*>(image)->GetColourInfo());
    return CSliceScale(deepBits, 0, (1L << deepBits) - 1);
}

UInt16 CSliceScale::ToSlicer(long value) const
{
    const long held = std::clamp(value, 0L, top);
    return UInt16(IsDeep() ? held : held * kBothBytes);
}

long CSliceScale::ToUser(UInt16 value) const
{
    return IsDeep() ? std::min<long>(value, top) : long(value >> kByteShift);
}

UInt16 CSliceScale::SliderToSlicer(short position) const
{
    const short held = std::clamp<short>(position, 0, kSliderTop);
    if (!IsDeep())
        return UInt16(held * kBothBytes);
    // Truncation can lose a step on the way back: with top 4095, position 128 gives 2055, which
    // SlicerToSlider turns into 127.
    return UInt16(long(double(held) / double(kSliderTop) * double(top)));
}

short CSliceScale::SlicerToSlider(UInt16 value) const
{
    if (!IsDeep())
        return short(value >> kByteShift);
    const float part = float(std::min<long>(value, top)) / float(top);
    return short(part * float(kSliderTop));
}

void CSliceScale::FitRange(UInt16& minimum, UInt16& maximum) const
{
    if (!IsDeep() || maximum <= top)
        return;
    // Doubling and adding one walks up the tops 2^n - 1: for top 4095 and maximum 50000 it stops
    // at 65535, so a minimum of 30000 becomes 1875.
    long from = top;
    while (from < maximum)
        from = from * 2 + 1;
    const auto scaled
        = [this, from](UInt16 value) { return UInt16(std::lround(double(value) * double(top) / double(from))); };
    minimum = scaled(minimum);
    maximum = scaled(maximum);
}
