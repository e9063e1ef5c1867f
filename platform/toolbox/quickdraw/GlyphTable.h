#pragma once

// The glyphs of the built-in bitmap font: one design, 5 by 7 pixels for capitals, that every font
// number and size draws (scaled by whole multiples). A glyph is kGlyphRows rows of up to 8 pixels:
// rows 0-1 hold the accents of capitals, rows 2-8 the letter (capitals start at row 2, the x-height at
// row 4), rows 9-10 the descenders; the baseline lies between rows 8 and 9.

#include "toolbox/base/MacTypes.h"

#include <array>

namespace toolbox {

constexpr int kGlyphRows = 11;
constexpr int kGlyphAscent = 9;
constexpr int kGlyphDescent = 2;
// The widest glyph design; monospaced fonts give every character this width.
constexpr int kGlyphCellWidth = 5;

struct Glyph {
    int width = 0;
    // Bit (width - 1 - x) of rows[y] is the pixel at column x.
    std::array<UInt8, kGlyphRows> rows {};

    bool Pixel(int x, int y) const { return (rows[y] >> (width - 1 - x)) & 1; }
};

// The glyph of a Mac Roman character. Accented letters are composed from their letter and accent;
// characters without a design draw as an empty box.
const Glyph& GlyphOf(UInt8 character);

} // namespace toolbox
