/*
 * Turns an outline font file into whole-pixel advances and coverage images for single Mac Roman
 * characters, through FreeType. The constructor opens the face and fixes the line metrics; Advance
 * and Glyph then work each character out on first request and keep the result. Glyph goes to
 * Render when there is a face and to Box when there isn't, so callers get measurable, drawable
 * characters in both cases.
 */
#include "toolbox/quickdraw/GlyphStrike.h"

#include "toolbox/base/MacRoman.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H

#include <algorithm>

namespace toolbox {

namespace {

// The lean of a slanted face: about 12 degrees, as a 16.16 shear.
constexpr FT_Fixed kSlant = 0x0366A;

// Rounds FreeType's 26.6 fixed-point values up to whole pixels: 65, just over one pixel, gives (65
// + 63) >> 6 = 2.
int CeilPixels(FT_Pos value)
{
    return int((value + 63) >> 6);
}

// FreeType reads the face from the file's bytes without copying them, so the vector must outlive
// the face. A face that can't take the size is closed again, so the caller gets either a ready
// face or null.
FT_Face OpenFace(FT_Library library, const std::vector<UInt8>* file, int pixelSize)
{
    FT_Face face = nullptr;
    if (!library || !file || FT_New_Memory_Face(library, file->data(), FT_Long(file->size()), 0, &face) != 0)
        return nullptr;
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize)) != 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    return face;
}

// FreeType's bitmap of a rendered glyph as coverage values (a black-and-white bitmap as 0 and 255).
void CopyCoverage(const FT_Bitmap& bitmap, GlyphImage& image)
{
    image.width = int(bitmap.width);
    image.height = int(bitmap.rows);
    image.coverage.assign(size_t(image.width) * size_t(image.height), 0);
    bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    for (int y = 0; y < image.height; ++y) {
        // Rows are stepped by pitch because FreeType may pad them, whereas coverage is packed. In
        // a black-and-white row the leftmost pixel is the top bit: x = 10 is bit 0x20 of byte 1.
        const UInt8* row = bitmap.buffer + long(y) * bitmap.pitch;
        UInt8* out = &image.coverage[size_t(y) * size_t(image.width)];
        for (int x = 0; x < image.width; ++x)
            out[x] = mono ? ((row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0) : row[x];
    }
}

} // namespace

// The members are initialised in declaration order, so mFile already holds the bytes when OpenFace
// uses them. The added boldness is about 1/24 of the size and at least one pixel: 12 gives 1, 36
// gives 2.
GlyphStrike::GlyphStrike(
    FT_LibraryRec_* library, std::shared_ptr<const std::vector<UInt8>> file, int pixelSize, bool slant, bool embolden)
    : mFile(std::move(file))
    , mFace(OpenFace(library, mFile.get(), pixelSize))
    , mPixelSize(pixelSize)
    , mSlant(slant)
    , mBoldExtra(embolden ? std::max(1, (pixelSize + 12) / 24) : 0)
{
    // -1 marks an advance not yet worked out; 0 is a real result.
    mAdvances.fill(-1);
    if (mFace) {
        const FT_Size_Metrics& metrics = mFace->size->metrics;
        mAscent = CeilPixels(metrics.ascender);
        // FreeType's descender is negative below the baseline, hence the sign change.
        mDescent = CeilPixels(-metrics.descender);
        mLeading = std::max(0, int((metrics.height + 32) >> 6) - mAscent - mDescent);
    } else {
        mAscent = (pixelSize * 15 + 15) / 16;
        mDescent = (pixelSize + 3) / 4;
    }
}

// The body runs before the members are destroyed, so the face is closed while mFile still holds
// its bytes.
GlyphStrike::~GlyphStrike()
{
    if (mFace)
        FT_Done_Face(mFace);
}

// The first call fills the whole advance table; later calls return the kept maximum.
int GlyphStrike::MaxAdvance()
{
    if (mMaxAdvance < 0) {
        for (int c = 0; c < 256; ++c)
            mMaxAdvance = std::max(mMaxAdvance, Advance(UInt8(c)));
    }
    return mMaxAdvance;
}

int GlyphStrike::Advance(UInt8 character)
{
    int& advance = mAdvances[character];
    if (advance >= 0)
        return advance;
    if (!mFace) {
        advance = character == ' ' ? std::max(1, mPixelSize / 3) : std::max(3, mPixelSize * 3 / 5);
        return advance;
    }
    FT_Fixed unhinted = 0;
    FT_Get_Advance(mFace, GlyphIndex(character), FT_LOAD_NO_HINTING, &unhinted);
    // The advance is 16.16 fixed point, and adding 0x8000 rounds it to the nearest pixel: 7.6
    // becomes 8. The bold extra is added to make room for the thickened strokes.
    advance = int((unhinted + 0x8000) >> 16) + mBoldExtra;
    return advance;
}

// Smooth and plain images are kept apart. The reference stays good for the strike's lifetime,
// since a kept image is never replaced. An empty image from a failed Render is kept too, so it
// isn't tried again.
const GlyphImage& GlyphStrike::Glyph(UInt8 character, bool smooth)
{
    std::unique_ptr<GlyphImage>& kept = smooth ? mSmooth[character] : mPlain[character];
    if (!kept)
        kept = std::make_unique<GlyphImage>(mFace ? Render(character, smooth) : Box(character));
    return *kept;
}

unsigned GlyphStrike::GlyphIndex(UInt8 character) const
{
    return FT_Get_Char_Index(mFace, MacRomanToUnicode(character));
}

GlyphImage GlyphStrike::Render(UInt8 character, bool smooth) const
{
    GlyphImage image;
    if (FT_Load_Glyph(mFace, GlyphIndex(character), FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0)
        return image;
    FT_GlyphSlot slot = mFace->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE)
        return image;
    if (mBoldExtra)
        FT_Outline_EmboldenXY(&slot->outline, mBoldExtra * 64, 0);
    if (mSlant) {
        // x grows by about 0.21 of the height above the baseline, so a point 10 pixels up moves
        // about 2 pixels right and the baseline stays put.
        FT_Matrix shear = { 0x10000, kSlant, 0, 0x10000 };
        FT_Outline_Transform(&slot->outline, &shear);
    }
    if (FT_Render_Glyph(slot, smooth ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0)
        return image;
    image.left = slot->bitmap_left;
    image.top = slot->bitmap_top;
    CopyCoverage(slot->bitmap, image);
    return image;
}

// The hollow box that stands for every visible character when there is no face: as wide as the
// advance less a column either side, as high as the capitals.
GlyphImage GlyphStrike::Box(UInt8 character)
{
    GlyphImage image;
    if (character <= ' ')
        return image;
    image.left = 1;
    // At size 12 the advance is 7 and the ascent 12, so the box is 5 wide and 9 high, with columns
    // 0 and 6 left empty.
    image.width = std::max(1, Advance(character) - 2);
    image.height = std::max(1, mAscent * 3 / 4);
    image.top = image.height;
    image.coverage.assign(size_t(image.width) * size_t(image.height), 0);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            bool edge = x == 0 || y == 0 || x == image.width - 1 || y == image.height - 1;
            image.coverage[size_t(y * image.width + x)] = edge ? 255 : 0;
        }
    }
    return image;
}

} // namespace toolbox
