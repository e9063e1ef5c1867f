/*
 * Measures runs of text and renders them from the glyph images that OutlineFonts supplies for a
 * font, size and face. Render walks the text twice with the same pen advances, first to find how
 * far the ink reaches and then to place the glyphs; Hollow and Underline then work on the finished
 * image. CharWidth is the one source of the advance, so measured widths and drawn positions agree.
 */
#include "toolbox/quickdraw/FontStrike.h"

#include "toolbox/quickdraw/Fonts.h"
#include "toolbox/quickdraw/GlyphStrike.h"
#include "toolbox/quickdraw/OutlineFonts.h"

#include <algorithm>

namespace toolbox {

namespace {

int PixelSize(short size)
{
    // A size of 0 or less becomes the default, and 300 is cut to 255.
    return std::clamp(size <= 0 ? int(GetDefFontSize()) : int(size), 1, FontStrike::kLargestSize);
}

// The advance the made-up styles add to every character.
int StyleExtra(Style face)
{
    // Shadow takes precedence over outline, so both together add 2, not 3. Condense and extend
    // cancel each other; shadow with condense adds 1.
    int extra = 0;
    if (face & shadow)
        extra += 2;
    else if (face & outline)
        extra += 1;
    if (face & condense)
        extra -= 1;
    if (face & extend)
        extra += 1;
    return extra;
}

} // namespace

FontStrike::FontStrike(short font, short size, Style face)
    : mGlyphs(&OutlineFonts::Shared().Strike(font, PixelSize(size), face))
    , mStyleExtra(StyleExtra(face))
    , mFace(face)
{
}

FontInfo FontStrike::Info() const
{
    FontInfo info;
    info.ascent = SInt16(mGlyphs->Ascent());
    info.descent = SInt16(mGlyphs->Descent());
    info.widMax = SInt16(std::max(0, mGlyphs->MaxAdvance() + mStyleExtra));
    info.leading = SInt16(mGlyphs->Leading());
    return info;
}

int FontStrike::CharWidth(UInt8 character) const
{
    // Condensing a character with no advance would give -1; the floor of 0 keeps the pen from
    // moving left.
    return std::max(0, mGlyphs->Advance(character) + mStyleExtra);
}

int FontStrike::TextWidth(const UInt8* text, long count) const
{
    int width = 0;
    for (long i = 0; i < count; ++i)
        width += CharWidth(text[i]);
    return width;
}

TextImage FontStrike::Render(const UInt8* text, long count, bool smooth) const
{
    int left = 0;
    int right = 0;
    // Ink can start left of its pen position or run past the advance, so the extent comes from the
    // glyphs and not from the width alone. Starting both ends at 0 keeps the pen's origin inside
    // the bounds.
    for (long i = 0, penH = 0; i < count; penH += CharWidth(text[i++])) {
        const GlyphImage& glyph = mGlyphs->Glyph(text[i], smooth);
        if (glyph.width > 0) {
            left = std::min(left, int(penH) + glyph.left);
            right = std::max(right, int(penH) + glyph.left + glyph.width);
        }
    }
    int width = TextWidth(text, count);
    bool hollow = mFace & (outline | shadow);
    // Hollow cannot write outside the image, so its edge needs a spare column on each side, and a
    // shadow one more on the right. Shadowed text with ink and advance from 0 to 10 gets bounds
    // from -1 to 12.
    int margin = hollow ? ((mFace & shadow) ? 2 : 1) : 0;
    TextImage image;
    image.bounds = { SInt16(-mGlyphs->Ascent()), SInt16(left - (hollow ? 1 : 0)), SInt16(mGlyphs->Descent()),
        SInt16(std::max(right, width) + margin) };
    image.pixels.assign(size_t(image.Width()) * size_t(image.Height()), 0);
    for (long i = 0, penH = 0; i < count; penH += CharWidth(text[i++]))
        Place(image, mGlyphs->Glyph(text[i], smooth), int(penH));
    // Hollowing comes before underlining; the other way round, the underline would be hollowed out
    // too.
    if (hollow)
        Hollow(image);
    if (mFace & underline)
        Underline(image, width);
    return image;
}

// Adds the glyph's coverage (the larger where letters overlap), cut to the line's ascent and descent.
void FontStrike::Place(TextImage& image, const GlyphImage& glyph, int penH) const
{
    if (glyph.width <= 0)
        return;
    for (int y = 0; y < glyph.height; ++y) {
        // Rows count from the baseline at v 0: with a top of 9, the glyph's first row lands at v
        // -9.
        int v = y - glyph.top;
        if (v < image.bounds.top || v >= image.bounds.bottom)
            continue;
        // Columns need no clipping, since Render sized the bounds from these same glyphs and pen
        // positions.
        UInt8* row = &image.pixels[size_t(v - image.bounds.top) * size_t(image.Width())]
            + (penH + glyph.left - image.bounds.left);
        const UInt8* coverage = &glyph.coverage[size_t(y) * size_t(glyph.width)];
        for (int x = 0; x < glyph.width; ++x)
            row[x] = std::max(row[x], coverage[x]);
    }
}

// Outline: what lies next to the letters but not in them (in coverage: the most of the neighbours less
// the pixel's own). Shadow adds that edge once more, one pixel lower and further right.
void FontStrike::Hollow(TextImage& image) const
{
    int width = image.Width();
    int height = image.Height();
    bool withShadow = mFace & shadow;
    auto at = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < width && y < height ? image.pixels[size_t(y * width + x)] : UInt8(0);
    };
    auto near = [&](int x, int y) {
        UInt8 most = 0;
        // With a shadow the offsets cover two overlapping 3 by 3 squares, one around the pixel and
        // one shifted a pixel up and left, where a letter must lie to cast its shadow here. The
        // offsets (2, -1) and (-1, 2) belong to neither.
        for (int dy = -1; dy <= (withShadow ? 2 : 1); ++dy) {
            for (int dx = -1; dx <= (withShadow ? 2 : 1); ++dx) {
                bool around = dx <= 1 && dy <= 1;
                bool shadowed = dx >= 0 && dy >= 0;
                if (around || shadowed)
                    most = std::max(most, at(x - dx, y - dy));
            }
        }
        return most;
    };
    // The edge goes to a second buffer because near still reads the letters' own coverage. Beside
    // a full pixel, an empty one gets 255 and a grey one of 100 gets 155, while the inside of a
    // letter drops to 0.
    std::vector<UInt8> edge(image.pixels.size(), 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            edge[size_t(y * width + x)] = UInt8(std::max(0, near(x, y) - at(x, y)));
    }
    image.pixels.swap(edge);
}

// A line one pixel below the baseline (thicker at large sizes) under the advance.
void FontStrike::Underline(TextImage& image, int width) const
{
    // An ascent below 32 gives one row and 32 gives two; rows at or past the descent are left out.
    int thickness = std::max(1, mGlyphs->Ascent() / 16);
    for (int v = 1; v < 1 + thickness && v < image.bounds.bottom; ++v) {
        UInt8* row = &image.pixels[size_t(v - image.bounds.top) * size_t(image.Width())];
        for (int h = 0; h < width; ++h)
            row[h - image.bounds.left] = 255;
    }
}

} // namespace toolbox
