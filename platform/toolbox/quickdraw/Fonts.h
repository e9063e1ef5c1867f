#pragma once

// The Font Manager over the built-in bitmap font: every font number draws the same design (the
// monospaced families with a fixed advance), at sizes 9, 10, 11 and 12 and whole multiples of the
// 12-point design for 18 and above (24 draws it doubled). Size 0 is the default size, 12.

#include "toolbox/base/MacTypes.h"

enum {
    systemFont = 0,
    applFont = 1,
    kFontIDNewYork = 2,
    kFontIDGeneva = 3,
    kFontIDMonaco = 4,
    kFontIDTimes = 20,
    kFontIDHelvetica = 21,
    kFontIDCourier = 22,
    kFontIDSymbol = 23
};

// Text faces (bits of a Style).
enum { normal = 0, bold = 1, italic = 2, underline = 4, outline = 8, shadow = 16, condense = 32, extend = 64 };

// The number of the font with that name (letter case ignored); 0 when no font has it.
void GetFNum(ConstStr255Param name, short* familyID);
// The font's name; an empty string for a number no font has.
void GetFontName(short familyID, Str255 name);
// True for a known font at a size it has a design for (9, 10, 11, 12, 24).
Boolean RealFont(short fontNum, short size);
short GetDefFontSize();
short GetSysFont();
short GetAppFont();
