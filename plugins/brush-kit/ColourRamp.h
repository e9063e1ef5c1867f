#pragma once

// One colour segment of a gradient: a 16.16 accumulator per channel that walks from one key colour to the next
// in a given number of steps, at the 8-bit precision of the channels' high bytes.

#include "toolbox/base/MacTypes.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"

// The channel's high byte (0 red, 1 green, 2 blue) as 16.16; any other channel gives 0.
Fixed ColourToFixed(short channel, const RGBColor& colour);
// High byte of to minus high byte of from, -255..255; any other channel gives 0.
short CalcColourDifference(short channel, const RGBColor& from, const RGBColor& to);
// Rounded to the nearest integer (halves away from zero), clamped to 0..255 and widened to 16 bits.
UInt16 FixedToColour(Fixed value);

class ColourRamp {
public:
    // A segment of steps steps; one of 0 steps stays on from.
    ColourRamp(const RGBColor& from, const RGBColor& to, short steps);

    RGBColor Current() const;
    void Advance();

private:
    Fixed mValue[3];
    Fixed mStep[3];
};
