#pragma once

// One font at one size and face: its metrics, its character widths and the pixels of a run of text.

#include "toolbox/quickdraw/QuickDrawTypes.h"

#include <vector>

namespace toolbox {

// Text drawn with the pen at (0, 0): bounds is relative to the pen (top = -ascent), pixels one byte per
// pixel (nonzero: set), row by row.
struct TextImage {
    Rect bounds {};
    std::vector<UInt8> pixels;

    int Width() const { return bounds.right - bounds.left; }
    int Height() const { return bounds.bottom - bounds.top; }
    bool Pixel(int h, int v) const { return pixels[size_t((v - bounds.top) * Width() + (h - bounds.left))] != 0; }
};

class FontStrike {
public:
    FontStrike(short font, short size, Style face);

    FontInfo Info() const;
    // The pen's advance over the character (style included).
    int CharWidth(UInt8 character) const;
    int TextWidth(const UInt8* text, long count) const;
    TextImage Render(const UInt8* text, long count) const;

private:
    void PlaceGlyph(TextImage& image, UInt8 character, int penH) const;
    void Embolden(TextImage& image) const;
    void Slant(TextImage& image) const;
    void Hollow(TextImage& image) const;
    void Underline(TextImage& image, int width) const;

    int mScale = 1;
    int mAscent = 0;
    int mDescent = 0;
    int mLeading = 0;
    int mSpacing = 0;
    int mStyleExtra = 0;
    bool mMonospaced = false;
    Style mFace = 0;
};

} // namespace toolbox
