#include "toolbox/quickdraw/FontStrike.h"

#include "toolbox/quickdraw/Fonts.h"
#include "toolbox/quickdraw/GlyphTable.h"

#include <algorithm>

namespace toolbox {

namespace {

struct SizeMetrics {
    int scale;
    int ascent;
    int descent;
    int leading;
    int spacing;
};

constexpr int kLargestScale = 10;

SizeMetrics MetricsOfSize(int size)
{
    if (size <= 0)
        size = GetDefFontSize();
    if (size <= 9)
        return { 1, 9, 2, 1, 1 };
    if (size == 10)
        return { 1, 10, 2, 1, 1 };
    if (size == 11)
        return { 1, 10, 3, 1, 2 };
    if (size < 18)
        return { 1, 11, 3, 1, 2 };
    int k = std::min((size + 6) / 12, kLargestScale);
    return { k, 11 * k, 3 * k, k, 2 * k };
}

int StyleExtra(Style face)
{
    int extra = 0;
    if (face & bold)
        extra += 1;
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
    : mFace(face)
{
    SizeMetrics metrics = MetricsOfSize(size);
    mScale = metrics.scale;
    mAscent = metrics.ascent;
    mDescent = metrics.descent;
    mLeading = metrics.leading;
    mSpacing = metrics.spacing;
    mStyleExtra = StyleExtra(face);
    mMonospaced = font == kFontIDMonaco || font == kFontIDCourier;
}

FontInfo FontStrike::Info() const
{
    FontInfo info;
    info.ascent = SInt16(mAscent);
    info.descent = SInt16(mDescent);
    info.widMax = SInt16(std::max(0, 7 * mScale + mSpacing + mStyleExtra));
    info.leading = SInt16(mLeading);
    return info;
}

int FontStrike::CharWidth(UInt8 character) const
{
    int design = mMonospaced ? kGlyphCellWidth : GlyphOf(character).width;
    return std::max(0, design * mScale + mSpacing + mStyleExtra);
}

int FontStrike::TextWidth(const UInt8* text, long count) const
{
    int width = 0;
    for (long i = 0; i < count; ++i)
        width += CharWidth(text[i]);
    return width;
}

TextImage FontStrike::Render(const UInt8* text, long count) const
{
    int width = TextWidth(text, count);
    bool hollow = mFace & (outline | shadow);
    int overhang = (mFace & italic) ? (mAscent - 1) / 4 : 0;
    TextImage image;
    image.bounds = { SInt16(-mAscent), SInt16(hollow ? -1 : 0), SInt16(mDescent), SInt16(width + 2 + overhang) };
    image.pixels.assign(size_t(image.Width() * image.Height()), 0);
    int penH = 0;
    for (long i = 0; i < count; ++i) {
        PlaceGlyph(image, text[i], penH);
        penH += CharWidth(text[i]);
    }
    if (mFace & bold)
        Embolden(image);
    if (mFace & italic)
        Slant(image);
    if (hollow)
        Hollow(image);
    if (mFace & underline)
        Underline(image, width);
    return image;
}

void FontStrike::PlaceGlyph(TextImage& image, UInt8 character, int penH) const
{
    const Glyph& glyph = GlyphOf(character);
    int left = penH + (mMonospaced ? (kGlyphCellWidth - glyph.width) / 2 * mScale : 0);
    int top = -kGlyphAscent * mScale;
    for (int y = 0; y < kGlyphRows * mScale; ++y) {
        for (int x = 0; x < glyph.width * mScale; ++x) {
            int h = left + x;
            if (glyph.Pixel(x / mScale, y / mScale) && h >= image.bounds.left && h < image.bounds.right)
                image.pixels[size_t((top + y - image.bounds.top) * image.Width() + h - image.bounds.left)] = 1;
        }
    }
}

void FontStrike::Embolden(TextImage& image) const
{
    int width = image.Width();
    for (int row = 0; row < image.Height(); ++row) {
        UInt8* pixels = &image.pixels[size_t(row * width)];
        for (int x = width - 1; x > 0; --x)
            pixels[x] |= pixels[x - 1];
    }
}

// Shears the rows above the baseline to the right, one pixel for every four rows of height.
void FontStrike::Slant(TextImage& image) const
{
    int width = image.Width();
    for (int row = 0; row < mAscent; ++row) {
        int shift = (mAscent - row - 1) / 4;
        UInt8* pixels = &image.pixels[size_t(row * width)];
        std::copy_backward(pixels, pixels + width - shift, pixels + width);
        std::fill(pixels, pixels + shift, UInt8(0));
    }
}

// Outline: the pixels next to the letters but not in them. Shadow adds that edge once more, one pixel
// lower and further right.
void FontStrike::Hollow(TextImage& image) const
{
    int width = image.Width();
    int height = image.Height();
    bool withShadow = mFace & shadow;
    auto set = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < width && y < height && image.pixels[size_t(y * width + x)];
    };
    auto near = [&](int x, int y) {
        for (int dy = -1; dy <= (withShadow ? 2 : 1); ++dy) {
            for (int dx = -1; dx <= (withShadow ? 2 : 1); ++dx) {
                bool around = dx <= 1 && dy <= 1;
                bool shadowed = dx >= 0 && dy >= 0;
                if ((around || shadowed) && set(x - dx, y - dy))
                    return true;
            }
        }
        return false;
    };
    std::vector<UInt8> edge(image.pixels.size(), 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            edge[size_t(y * width + x)] = !set(x, y) && near(x, y);
    }
    image.pixels.swap(edge);
}

void FontStrike::Underline(TextImage& image, int width) const
{
    int row = 1 - image.bounds.top;
    for (int h = 0; h < width; ++h)
        image.pixels[size_t(row * image.Width() + h - image.bounds.left)] = 1;
}

} // namespace toolbox
