#pragma once

// One font at one size and face: its metrics, its character widths and the pixels of a run of text,
// from the outline faces (OutlineFonts.h). Bold and italic come from the faces; underline, outline,
// shadow, condense and extend are made here.

#include "toolbox/quickdraw/QuickDrawTypes.h"

#include <vector>

namespace toolbox {

class GlyphStrike;
struct GlyphImage;

// Text drawn with the pen at (0, 0): bounds is relative to the pen (top = -ascent), pixels one coverage
// value a pixel (0: none, 255: all), row by row.
struct TextImage {
    Rect bounds {};
    std::vector<UInt8> pixels;

    int Width() const { return bounds.right - bounds.left; }
    int Height() const { return bounds.bottom - bounds.top; }
    UInt8 Coverage(int h, int v) const { return pixels[size_t((v - bounds.top) * Width() + (h - bounds.left))]; }
    bool Pixel(int h, int v) const { return Coverage(h, v) != 0; }
};

class FontStrike {
public:
    // Size 0 is the default size; sizes are kept within 1 .. kLargestSize pixels.
    FontStrike(short font, short size, Style face);

    static constexpr int kLargestSize = 255;

    FontInfo Info() const;
    // The pen's advance over the character (style included).
    int CharWidth(UInt8 character) const;
    int TextWidth(const UInt8* text, long count) const;
    // smooth: the letters' edges in grey coverage; otherwise every pixel is 0 or 255.
    TextImage Render(const UInt8* text, long count, bool smooth) const;

private:
    void Place(TextImage& image, const GlyphImage& glyph, int penH) const;
    void Hollow(TextImage& image) const;
    void Underline(TextImage& image, int width) const;

    GlyphStrike* mGlyphs = nullptr;
    int mStyleExtra = 0;
    Style mFace = 0;
};

} // namespace toolbox
