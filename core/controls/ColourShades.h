#pragma once

// Lighter and darker shades of a colour, for tool colours and bevels; each changes the colour in place.

#include "toolbox/quickdraw/QuickDraw.h"

// Each of red, green and blue 0x3333 higher, at most 0xFFFF.
void OldMakeLighterShade(RGBColor* colour);
// Each component 0x6666 lower, at least 0.
void OldMakeDarkerShade(RGBColor* colour);
// Lightness 0x3333 higher (at most 0xFFFF), hue and saturation kept.
void MakeLighterShade(RGBColor* colour);
// Lightness 0x6666 lower (at least 0), hue and saturation kept.
void MakeDarkerShade(RGBColor* colour);
