#pragma once

// The Font Manager over the outline faces of OutlineFonts.h: Monaco and Courier draw in DejaVu Sans
// Mono, every other font number (the system and application fonts, Geneva, Helvetica, Times ...) in
// DejaVu Sans, at any size from 1 to 255 pixels (a point is a pixel). Size 0 is the default size, 12.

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

// The number of the font with that name (letter case ignored); 0 (the system font) when no font has it.
void GetFNum(ConstStr255Param name, short* familyID);
// The font's name; an empty string for a number no font has.
void GetFontName(short familyID, Str255 name);
// The names of the installed fonts in alphabetical order, from 1, as a font menu lists them (the system and
// application fonts, which only stand for others, left out); an empty string past the last.
void GetIndFontName(short index, Str255 name);
// True for a known font at a size from 1 to 255: outline faces draw every size.
Boolean RealFont(short fontNum, short size);
short GetDefFontSize();
short GetSysFont();
short GetAppFont();
