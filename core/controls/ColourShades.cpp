/*
 * Makes lighter and darker shades by adding a fixed step to 16-bit values held within their range.
 * The old pair shifts red, green and blue directly; the other pair goes through HSL and shifts
 * only the lightness. A null colour is ignored.
 */
#include "controls/ColourShades.h"

#include <algorithm>

namespace {

constexpr long kLighter = 0x3333;
constexpr long kDarker = -0x6666;

unsigned short Shifted(unsigned short value, long by)
{
    // The sum is formed as a long and then clamped: 0xF000 + 0x3333 gives 0xFFFF, where 16 bits
    // would wrap to 0x2333.
    return static_cast<unsigned short>(std::clamp<long>(value + by, 0, 0xFFFF));
}

void ShiftComponents(RGBColor* colour, long by)
{
    if (!colour)
        return;
    colour->red = Shifted(colour->red, by);
    colour->green = Shifted(colour->green, by);
    colour->blue = Shifted(colour->blue, by);
}

void ShiftLightness(RGBColor* colour, long by)
{
    if (!colour)
        return;
    HSLColor hsl;
    RGB2HSL(colour, &hsl);
    hsl.lightness = Shifted(hsl.lightness, by);
    HSL2RGB(&hsl, colour);
}

} // namespace

void OldMakeLighterShade(RGBColor* colour)
{
    ShiftComponents(colour, kLighter);
}

void OldMakeDarkerShade(RGBColor* colour)
{
    ShiftComponents(colour, kDarker);
}

void MakeLighterShade(RGBColor* colour)
{
    ShiftLightness(colour, kLighter);
}

void MakeDarkerShade(RGBColor* colour)
{
    ShiftLightness(colour, kDarker);
}
