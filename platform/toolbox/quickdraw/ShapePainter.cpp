/*
 * Draws regions and rectangles into a port's pixel map, limited to its clip and visible regions.
 * The verb selects a pattern and a mode, which are turned into destination pixel values once per
 * drawing; the shape is then painted as blocks or row spans. Solid patterns that replace pixels
 * are filled directly, while other modes read a span, combine it and write it back. Simple
 * clipping takes shortcuts that build no intersection region. The area painted is reported
 * afterwards, so that a port over the screen gets it shown.
 */
#include "toolbox/quickdraw/ShapePainter.h"

#include "toolbox/base/MacErrors.h"
#include "toolbox/base/PixelComponents.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/PixelAccess.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/RegionScanner.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/quickdraw/TransferMode.h"
#include "toolbox/storage/MacMemory.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace toolbox {

namespace {

// The remainder moved into 0 .. b - 1 for a positive b, since % keeps the sign of a: -3 with 8
// gives 5. Pixels left of or above the pattern's origin need this to index the colour tile.
int Modulo(int a, int b)
{
    int m = a % b;
    return m < 0 ? m + b : m;
}

// The pattern of one drawing: 8 x 8 bits, or the destination values of a colour pattern's pixels.
class Ink {
public:
    Ink(GrafPtr port, const PixelAccess& dst, const Pattern& pattern, PixPatHandle pixPat)
        : mPattern(pattern)
        , mFore(UInt32(port->fgColor) & dst.PixelMask())
        , mBack(UInt32(port->bkColor) & dst.PixelMask())
    {
        // The pattern is anchored to the pixel map's corner plus patOrigin, not to the shape, so
        // shapes drawn separately next to each other show one continuous pattern.
        const Rect& bounds = dst.Bounds();
        mOriginH = bounds.left + port->patOrigin.h;
        mOriginV = bounds.top + port->patOrigin.v;
        if (pixPat && *pixPat && (**pixPat).patType != kPixPatTypeOld)
            LoadColors(**port->portPixMap, pixPat);
        else if (pixPat && *pixPat)
            mPattern = (**pixPat).pat1Data;
    }

    bool IsColor() const { return !mColors.empty(); }
    // The pattern's row for pixel row v, as 8 bits.
    UInt8 Row(int v) const { return mPattern.pat[(v - mOriginV) & 7]; }
    // Bit 7 is the leftmost pixel. At 10 pixels right of the origin, 10 & 7 is 2, so the row is
    // shifted right by 5.
    bool Bit(UInt8 row, int h) const { return (row >> (7 - ((h - mOriginH) & 7))) & 1; }
    bool Bit(int h, int v) const { return Bit(Row(v), h); }
    UInt32 Value(int h, int v) const
    {
        if (IsColor())
            return mColors[size_t(Modulo(v - mOriginV, mHeight) * mWidth + Modulo(h - mOriginH, mWidth))];
        return Bit(h, v) ? mFore : mBack;
    }
    // Whether the 1-bit pattern's rows are all set or all clear alike.
    bool IsSolid() const
    {
        // Looks at the 1-bit pattern alone, so the answer counts only when IsColor is false; Block
        // tests ReplacesPixels first for that reason.
        const UInt8 first = mPattern.pat[0];
        return (first == 0 || first == 0xFF)
            && std::all_of(mPattern.pat + 1, mPattern.pat + 8, [&](UInt8 row) { return row == first; });
    }
    UInt32 Fore() const { return mFore; }
    UInt32 Back() const { return mBack; }

private:
    // Converts the colour tile to destination values once, so that painting is a table lookup.
    // Each early return leaves mColors empty, and the drawing then falls back to the 1-bit
    // pattern.
    void LoadColors(const PixMap& target, PixPatHandle pixPat)
    {
        const PixPat& pp = **pixPat;
        if (!pp.patMap || !*pp.patMap || !pp.patData || !*pp.patData)
            return;
        PixMap map = **pp.patMap;
        // The map is a copy, so pointing it at the pattern's data leaves the pattern's own map
        // unchanged.
        map.baseAddr = *pp.patData;
        PixelAccess source(reinterpret_cast<const BitMap*>(&map));
        // Every row of the tile must lie within the data handle, otherwise the loop below would
        // read past its end.
        long needed = source.RowBytes() * long(map.bounds.bottom - map.bounds.top);
        if (!source.IsValid() || needed > GetHandleSize(pp.patData))
            return;
        mWidth = map.bounds.right - map.bounds.left;
        mHeight = map.bounds.bottom - map.bounds.top;
        mColors.reserve(size_t(mWidth) * size_t(mHeight));
        for (int v = map.bounds.top; v < map.bounds.bottom; ++v) {
            for (int h = map.bounds.left; h < map.bounds.right; ++h)
                mColors.push_back(PixelValueOfColor(target, source.ColorOf(source.Get(h, v))));
        }
    }

    // A copy, because an old-style pixel pattern replaces it with its pat1Data.
    Pattern mPattern;
    UInt32 mFore;
    UInt32 mBack;
    int mOriginH = 0;
    int mOriginV = 0;
    int mWidth = 0;
    int mHeight = 0;
    std::vector<UInt32> mColors;
};

// What the verb draws with.
struct Choice {
    const Pattern* pattern;
    PixPatHandle pixPat;
    int mode;
};

// Erase and fill copy whatever the pen mode is. The remaining verbs take the pen's pattern and
// mode; for invert they are fetched too, but Span tests mInvert before it looks at them.
Choice ChooseInk(GrafPtr port, GrafVerb verb)
{
    switch (verb) {
    case kQDGrafVerbErase:
        return { &port->bkPat, port->bkPixPat, patCopy };
    case kQDGrafVerbFill:
        return { &port->fillPat, port->fillPixPat, patCopy };
    default:
        return { &port->pnPat, port->pnPixPat, port->pnMode };
    }
}

class SpanPainter {
public:
    // Splits the mode: from blend up it is arithmetic, below that the low two bits select the
    // operation and bit 2 inverts the pattern. patCopy, 8, gives 0, which is srcCopy; notPatXor,
    // 14, gives 2, which is srcXor, with the pattern inverted.
    SpanPainter(GrafPtr port, const PixelAccess& dst, GrafVerb verb)
        : mDst(dst)
        , mInvert(verb == kQDGrafVerbInvert)
        , mChoice(ChooseInk(port, verb))
        , mInk(port, dst, *mChoice.pattern, mChoice.pixPat)
        , mArithmetic(mChoice.mode >= blend)
        , mBooleanMode(mChoice.mode & 3)
        , mNotPattern((mChoice.mode & 4) != 0)
        , mTransfer(mArithmetic ? mChoice.mode : (mBooleanMode), dst, mInk.Back(),
              PixelValueOfColor(**port->portPixMap, port->rgbHiliteColor), port->rgbOpColor)
    {
        mAllBits = dst.IsDirect() ? ComponentsMask(dst.Depth()) : dst.PixelMask();
    }

    void Region(RgnHandle rgn)
    {
        // A band's row lists edges in pairs, left then right: 2, 5, 9, 12 paints pixels 2 to 4 and
        // 9 to 11.
        ForEachRegionBand(rgn, [&](int top, int bottom, const std::vector<SInt16>& row) {
            for (size_t i = 0; i + 1 < row.size(); i += 2)
                Block(top, bottom, row[i], row[i + 1]);
        });
    }

    // The pixels left .. right - 1 of the rows top .. bottom - 1.
    void Block(int top, int bottom, int left, int right)
    {
        if (ReplacesPixels() && mInk.IsSolid()) {
            // All rows of a solid pattern are alike, so the top row stands for the whole block.
            const UInt8 row = mNotPattern ? UInt8(~mInk.Row(top)) : mInk.Row(top);
            mDst.FillBlock(left, top, bottom, right - left, row ? mInk.Fore() : mInk.Back());
            return;
        }
        for (int y = top; y < bottom; ++y)
            Span(y, left, right);
    }

    void Span(int y, int left, int right)
    {
        int count = right - left;
        if (ReplacesPixels()) {
            UInt8 row = mNotPattern ? UInt8(~mInk.Row(y)) : mInk.Row(y);
            if (row == 0 || row == 0xFF) { // a solid row: erasing, painting black
                mDst.FillSpan(left, y, count, row ? mInk.Fore() : mInk.Back());
                return;
            }
            mPixels.resize(size_t(count));
            for (int i = 0; i < count; ++i)
                mPixels[size_t(i)] = mInk.Bit(row, left + i) ? mInk.Fore() : mInk.Back();
            mDst.WriteSpan(left, y, count, mPixels.data());
            return;
        }
        // From here on the result depends on the pixels already there, so they are read first,
        // changed in mPixels and written back.
        mPixels.resize(size_t(count));
        mDst.ReadSpan(left, y, count, mPixels.data());
        if (mInvert) {
            for (UInt32& d : mPixels)
                d ^= mAllBits;
        } else if (mArithmetic || mInk.IsColor()) {
            mSource.resize(size_t(count));
            // Value gives the tile's colour for a colour pattern, and the fore or back value for a
            // 1-bit one used with an arithmetic mode.
            for (int i = 0; i < count; ++i)
                mSource[size_t(i)] = mInk.Value(left + i, y);
            mTransfer.Apply(mSource.data(), mPixels.data(), count);
        } else {
            UInt8 row = mNotPattern ? UInt8(~mInk.Row(y)) : mInk.Row(y);
            for (int i = 0; i < count; ++i)
                Boolean(mPixels[size_t(i)], mInk.Bit(row, left + i));
        }
        mDst.WriteSpan(left, y, count, mPixels.data());
    }

private:
    // patCopy with a 1-bit pattern sets every pixel without reading it.
    bool ReplacesPixels() const { return !mInvert && !mArithmetic && !mInk.IsColor() && mBooleanMode == srcCopy; }

    // Combines one pattern bit with pixel d. Only srcCopy writes something for a clear bit; the
    // other operations leave the pixel as it was.
    void Boolean(UInt32& d, bool bit) const
    {
        switch (mBooleanMode) {
        case srcCopy:
            d = bit ? mInk.Fore() : mInk.Back();
            break;
        case srcOr:
            d = bit ? mInk.Fore() : d;
            break;
        case srcXor:
            d = bit ? d ^ mAllBits : d;
            break;
        default:
            d = bit ? mInk.Back() : d;
            break;
        }
    }

    // Held by reference: the pixel access must outlive the painter.
    const PixelAccess& mDst;
    bool mInvert;
    // The order of these members matters, as they are initialized in it: mInk reads mChoice, and
    // mTransfer reads mArithmetic, mBooleanMode and mInk.
    Choice mChoice;
    Ink mInk;
    bool mArithmetic;
    int mBooleanMode;
    bool mNotPattern;
    TransferMode mTransfer;
    // The bits that inverting and srcXor flip; doing either twice restores the pixel.
    UInt32 mAllBits = 0;
    // Scratch rows kept between spans, so that their memory is reused.
    std::vector<UInt32> mPixels;
    std::vector<UInt32> mSource;
};

} // namespace

// The port's pixel bounds cut by the bounding boxes of both regions. When these do not meet, the
// result has left >= right or top >= bottom, which callers must expect.
Rect ShapePainter::Window(GrafPtr port)
{
    Rect window = (**port->portPixMap).bounds;
    for (RgnHandle rgn : { port->clipRgn, port->visRgn }) {
        Rect box;
        GetRegionBounds(rgn, &box);
        window = Rect { std::max(window.top, box.top), std::max(window.left, box.left),
            std::min(window.bottom, box.bottom), std::min(window.right, box.right) };
    }
    return window;
}

// Whether the clip and the visible region are rectangles and the non-empty shape lies wholly inside them and the
// port's pixels.
bool ShapePainter::InsideRectangularWindow(GrafPtr port, RgnHandle rgn)
{
    if (EmptyRgn(rgn) || !IsRegionRectangular(port->clipRgn) || !IsRegionRectangular(port->visRgn))
        return false;
    const Rect window = Window(port);
    // Comparing boxes is enough even for an irregular shape, because the regions that limit it
    // fill their own boxes.
    const Rect& shape = (**rgn).rgnBBox;
    return window.left <= shape.left && window.top <= shape.top && window.right >= shape.right
        && window.bottom >= shape.bottom;
}

OSErr ShapePainter::Draw(GrafPtr port, GrafVerb verb, RgnHandle rgn)
{
    if (!port || !port->portPixMap || !*port->portPixMap || !rgn)
        return paramErr;
    PixelAccess dst(reinterpret_cast<const BitMap*>(*port->portPixMap));
    if (!dst.IsValid())
        return paramErr;
    if (InsideRectangularWindow(port, rgn)) {
        // The shape is what is drawn: no region to build (small shapes drawn by the thousand).
        SpanPainter painter(port, dst, verb);
        painter.Region(rgn);
        NoteDrawn(reinterpret_cast<const BitMap*>(*port->portPixMap), (**rgn).rgnBBox);
        SetQDError(noErr);
        return noErr;
    }
    toolbox::OwnedRegion area;
    if (!area)
        return memFullErr;
    // Needed when a limiting region is irregular or the shape sticks out. An empty result is no
    // error: nothing is painted or noted.
    OSErr err = SectRgnsInRect(dst.Bounds(), { rgn, port->clipRgn, port->visRgn }, area.get());
    if (err == noErr && !EmptyRgn(area.get())) {
        SpanPainter painter(port, dst, verb);
        painter.Region(area.get());
        NoteDrawn(reinterpret_cast<const BitMap*>(*port->portPixMap), (**area.get()).rgnBBox);
    }
    return err;
}

OSErr ShapePainter::DrawRect(GrafPtr port, GrafVerb verb, const Rect& r)
{
    if (!port || !port->portPixMap || !*port->portPixMap)
        return paramErr;
    PixelAccess dst(reinterpret_cast<const BitMap*>(*port->portPixMap));
    if (!dst.IsValid())
        return paramErr;
    // Finds the one limiting region that is not a rectangle. With none, a single block does; with
    // one, its bands are scanned; with two, a true intersection is needed, so the general path
    // takes over.
    RgnHandle cut = nullptr;
    for (RgnHandle rgn : { port->clipRgn, port->visRgn }) {
        if (IsRegionRectangular(rgn))
            continue;
        if (cut)
            return DrawRectAsRegion(port, verb, r);
        cut = rgn;
    }
    const Rect window = Window(port);
    const Rect within { std::max(r.top, window.top), std::max(r.left, window.left), std::min(r.bottom, window.bottom),
        std::min(r.right, window.right) };
    SetQDError(noErr);
    if (within.top >= within.bottom || within.left >= within.right)
        return noErr;
    SpanPainter painter(port, dst, verb);
    if (!cut) {
        painter.Block(within.top, within.bottom, within.left, within.right);
        NoteDrawn(reinterpret_cast<const BitMap*>(*port->portPixMap), within);
        return noErr;
    }
    // The spans of the one region that is not a rectangle, cut to the rectangle.
    Rect drawn { SHRT_MAX, SHRT_MAX, SHRT_MIN, SHRT_MIN };
    // drawn starts inside out, so the first block painted sets all four sides. If no block is
    // painted it stays so, and the test after the scan skips the note.
    ForEachRegionBand(cut, [&](int top, int bottom, const std::vector<SInt16>& row) {
        // A band of rows 5 to 20 against a rectangle of rows 10 to 15 becomes 10 to 15. A band
        // wholly outside gets top >= bottom, and the loop does not run.
        top = std::max(top, int(within.top));
        bottom = std::min(bottom, int(within.bottom));
        for (size_t i = 0; top < bottom && i + 1 < row.size(); i += 2) {
            const int left = std::max(int(row[i]), int(within.left));
            const int right = std::min(int(row[i + 1]), int(within.right));
            if (left >= right)
                continue;
            painter.Block(top, bottom, left, right);
            drawn = Rect { std::min(drawn.top, SInt16(top)), std::min(drawn.left, SInt16(left)),
                std::max(drawn.bottom, SInt16(bottom)), std::max(drawn.right, SInt16(right)) };
        }
    });
    if (drawn.top < drawn.bottom)
        NoteDrawn(reinterpret_cast<const BitMap*>(*port->portPixMap), drawn);
    return noErr;
}

// Applies no clipping of its own, since Draw intersects the region with both of the port's
// regions.
OSErr ShapePainter::DrawRectAsRegion(GrafPtr port, GrafVerb verb, const Rect& r)
{
    toolbox::OwnedRegion rgn;
    if (!rgn)
        return memFullErr;
    RectRgn(rgn.get(), &r);
    return Draw(port, verb, rgn.get());
}

} // namespace toolbox
