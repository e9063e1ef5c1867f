/*
 * Splits colours into 8-bit channels held as 16.16 fixed point and steps them linearly from one
 * key colour to another. The constructor works out start values and increments, then a caller
 * alternates Current, which only reads, with Advance, which adds one increment per channel.
 */
#include "ColourRamp.h"

#include "toolbox/base/FixMath.h"

namespace {

UInt16 Channel(short channel, const RGBColor& colour)
{
    switch (channel) {
    case 0:
        return colour.red;
    case 1:
        return colour.green;
    case 2:
        return colour.blue;
    default:
        return 0;
    }
}

} // namespace

Fixed ColourToFixed(short channel, const RGBColor& colour)
{
    return Fixed(Channel(channel, colour) >> 8) << 16;
}

short CalcColourDifference(short channel, const RGBColor& from, const RGBColor& to)
{
    return short((Channel(channel, to) >> 8) - (Channel(channel, from) >> 8));
}

UInt16 FixedToColour(Fixed value)
{
    const long rounded = value < 0 ? -long(FixRound(-value)) : long(FixRound(value));
    const long clamped = rounded < 0 ? 0 : (rounded > 255 ? 255 : rounded);
    // Multiplying by 257 repeats the byte in both halves, so 255 becomes 65535 and 128 becomes
    // 0x8080.
    return UInt16(clamped * 257);
}

ColourRamp::ColourRamp(const RGBColor& from, const RGBColor& to, short steps)
{
    for (short c = 0; c < 3; ++c) {
        mValue[c] = ColourToFixed(c, from);
        // From 0 to 255 in 4 steps the increment is 63.75; the test keeps a zero step count out of
        // the division.
        mStep[c] = steps > 0 ? FixRatio(CalcColourDifference(c, from, to), steps) : 0;
    }
}

RGBColor ColourRamp::Current() const
{
    return { FixedToColour(mValue[0]), FixedToColour(mValue[1]), FixedToColour(mValue[2]) };
}

void ColourRamp::Advance()
{
    for (auto c = 0; c < 3; ++c)
        mValue[c] += mStep[c];
}
