#include "toolbox/quickdraw/PixelCopier.h"

#include "toolbox/base/MacErrors.h"
#include "toolbox/quickdraw/PixelAccess.h"
#include "toolbox/quickdraw/PixelConverter.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/RegionScanner.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/quickdraw/TransferMode.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace toolbox {

namespace {

long FloorDiv(long long a, long long b)
{
    long long q = a / b;
    return long((a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q);
}

long CeilDiv(long long a, long long b)
{
    return -FloorDiv(-a, b);
}

// One axis of the mapping from destination to source coordinates.
struct Axis {
    long dst0, dstLength, src0, srcLength;

    long Map(long x) const { return src0 + FloorDiv((long long)(x - dst0) * srcLength, dstLength); }
    // The destination coordinates whose source lies in lo .. hi - 1.
    long First(long lo) const { return dst0 + CeilDiv((long long)(lo - src0) * dstLength, srcLength); }
    bool Unscaled() const { return srcLength == dstLength; }
};

Axis Horizontal(const Rect& dst, const Rect& src)
{
    return { dst.left, dst.right - dst.left, src.left, src.right - src.left };
}

Axis Vertical(const Rect& dst, const Rect& src)
{
    return { dst.top, dst.bottom - dst.top, src.top, src.bottom - src.top };
}

// Narrows area to the destination pixels whose source lies inside bounds.
void LimitToSource(Rect& area, const Axis& h, const Axis& v, const Rect& bounds)
{
    auto clamp = [](long x) { return SInt16(std::clamp<long>(x, -32768, 32767)); };
    area.left = clamp(std::max<long>(area.left, h.First(bounds.left)));
    area.right = clamp(std::min<long>(area.right, h.First(bounds.right)));
    area.top = clamp(std::max<long>(area.top, v.First(bounds.top)));
    area.bottom = clamp(std::min<long>(area.bottom, v.First(bounds.bottom)));
}

Rect Intersection(const Rect& a, const Rect& b)
{
    Rect r = { std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
        std::min(a.right, b.right) };
    if (EmptyRect(&r))
        r = { 0, 0, 0, 0 };
    return r;
}

// The region of destination pixels to visit, or null when out of memory.
RgnHandle CopyArea(const Rect& area, RgnHandle maskRgn, GrafPtr clipPort)
{
    RgnHandle rgn = NewRgn();
    if (!rgn)
        return nullptr;
    RectRgn(rgn, &area);
    if (maskRgn)
        SectRgn(rgn, maskRgn, rgn);
    if (clipPort) {
        SectRgn(rgn, clipPort->clipRgn, rgn);
        SectRgn(rgn, clipPort->visRgn, rgn);
    }
    return rgn;
}

// A copy of the source rows top .. bottom - 1, for copies within one map.
class SourceSnapshot {
public:
    SourceSnapshot(const BitMap* src, int top, int bottom)
    {
        bool isPixMap = (src->rowBytes & 0x8000) != 0;
        long rowBytes = src->rowBytes & (isPixMap ? 0x7FFF : 0x3FFF);
        PixelAccess original(src);
        mBytes.resize(size_t(rowBytes) * size_t(bottom - top));
        if (!mBytes.empty())
            std::memcpy(mBytes.data(), original.RowAddress(top), mBytes.size());
        if (isPixMap)
            mMap = *reinterpret_cast<const PixMap*>(src);
        else
            std::memcpy(&mMap, src, sizeof(BitMap));
        mMap.pmExt = nullptr;
        mMap.baseAddr = reinterpret_cast<Ptr>(mBytes.data());
        mMap.bounds.top = SInt16(top);
        mMap.bounds.bottom = SInt16(bottom);
    }
    const BitMap* Bits() const { return reinterpret_cast<const BitMap*>(&mMap); }

private:
    std::vector<UInt8> mBytes;
    PixMap mMap {};
};

bool SameMemory(const BitMap* a, const BitMap* b)
{
    PixelAccess x(a);
    PixelAccess y(b);
    return x.IsValid() && y.IsValid() && x.RowAddress(x.Bounds().top) == y.RowAddress(y.Bounds().top);
}

bool SameRect(const Rect& a, const Rect& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// A copy of a map onto itself in which every pixel reads only itself, before it is written, needs no
// snapshot of the source.
bool NeedsSnapshot(const CopyRequest& request)
{
    bool ontoItself = SameRect(request.srcRect, request.dstRect) && SameRect(request.src->bounds, request.dst->bounds)
        && request.src->rowBytes == request.dst->rowBytes;
    return SameMemory(request.src, request.dst) && !ontoItself;
}

// Copies the pixels at the given offsets of a source row into a destination row.
template <typename Pixel> void Gather(const UInt8* from, const int* offsets, int count, UInt8* to)
{
    auto in = reinterpret_cast<const Pixel*>(from);
    auto out = reinterpret_cast<Pixel*>(to);
    for (int i = 0; i < count; ++i)
        out[i] = in[offsets[i]];
}

// to = (from & mask) ^ flip for count pixels, taken eight at a time so that they go through vector registers.
template <typename Pixel> void MaskAndFlip(const UInt8* from, int count, UInt32 mask, UInt32 flip, UInt8* to)
{
    auto in = reinterpret_cast<const Pixel*>(from);
    auto out = reinterpret_cast<Pixel*>(to);
    const Pixel m = Pixel(mask);
    const Pixel f = Pixel(flip);
    constexpr int kLanes = 8;
    int i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        Pixel block[kLanes]; // read before written: from and to may be the same pixels
        for (int k = 0; k < kLanes; ++k)
            block[k] = in[i + k];
        for (int k = 0; k < kLanes; ++k)
            out[i + k] = Pixel((block[k] & m) ^ f);
    }
    for (; i < count; ++i)
        out[i] = Pixel((in[i] & m) ^ f);
}

class CopyJob {
public:
    CopyJob(const CopyRequest& request, const PixelAccess& src, const PixelAccess& dst, const PixelAccess* mask,
        const Rect& area)
        : mSrc(src)
        , mDst(dst)
        , mMask(mask)
        , mH(Horizontal(request.dstRect, request.srcRect))
        , mV(Vertical(request.dstRect, request.srcRect))
        , mMaskH(Horizontal(request.dstRect, request.maskRect))
        , mMaskV(Vertical(request.dstRect, request.maskRect))
        , mConverter(src, dst, Coloring(request), GetGDevice())
        , mMode(request.mode & ~ditherCopy, dst, PixelValueOf(dst, request.colorPort->rgbBkColor),
              PixelValueOf(dst, request.colorPort->rgbHiliteColor), request.colorPort->rgbOpColor)
        , mLeft(area.left)
    {
        size_t width = size_t(std::max(0, area.right - area.left));
        mSource.resize(width);
        mOriginal.resize(width);
        mResult.resize(width);
        mColumns.resize(width);
        for (size_t i = 0; i < width; ++i)
            mColumns[i] = int(mH.Map(long(area.left + i)) - mSrc.Bounds().left);
        ChooseFastPath();
    }

    // The rows top .. bottom - 1, each covering the spans of row. A row whose source row is that of the
    // row above repeats what the fast paths wrote there.
    void Band(int top, int bottom, const std::vector<SInt16>& row)
    {
        long previousSy = 0;
        for (int y = top; y < bottom; ++y) {
            long sy = mV.Map(y);
            bool repeat = y > top && sy == previousSy && mFast != Fast::None && mFast != Fast::Blend32;
            for (size_t i = 0; i + 1 < row.size(); i += 2) {
                if (repeat)
                    RepeatSpan(y, row[i], row[i + 1]);
                else
                    Span(y, int(sy), row[i], row[i + 1]);
            }
            previousSy = sy;
        }
    }

private:
    // Bytes: rows of the same pixels; Gather: the same pixels, stretched; IndexedTo32: 8-bit pixels
    // through the converter's lookup into 32-bit ones; MaskAndFlip: direct pixels of one depth through
    // the converter's mask and flip (an inverting copy); Blend32: 32-bit pixels blended straight into
    // 32-bit destination rows (blend reads only the colour components, so the source needs no conversion).
    enum class Fast { None, Bytes, Gather, IndexedTo32, MaskAndFlip, Blend32 };

    static SourceColoring Coloring(const CopyRequest& request)
    {
        SourceColoring coloring;
        const RGBColor& fore = request.colorPort->rgbFgColor;
        const RGBColor& back = request.colorPort->rgbBkColor;
        bool blackOnWhite = fore.red == 0 && fore.green == 0 && fore.blue == 0 && back.red == 0xFFFF
            && back.green == 0xFFFF && back.blue == 0xFFFF;
        int mode = request.mode & ~ditherCopy;
        coloring.invert = TransferMode::InvertsSource(mode);
        coloring.colorize = TransferMode::IsBoolean(mode) && !blackOnWhite;
        coloring.fore = fore;
        coloring.back = back;
        return coloring;
    }

    static UInt32 PixelValueOf(const PixelAccess& dst, const RGBColor& color)
    {
        if (dst.IsDirect())
            return dst.DirectValueOf(color);
        auto matcher = ColorMatcher::ForTable(dst.Table());
        return matcher ? matcher->IndexOf(color) : 0;
    }

    void ChooseFastPath()
    {
        if (mMask)
            return;
        if (mMode.IsBlend() && mSrc.Depth() == 32 && mDst.Depth() == 32 && mConverter.MasksAndFlips(mComponents, mFlip)
            && mFlip == 0) {
            mFast = Fast::Blend32;
            return;
        }
        if (!mMode.IsCopy())
            return;
        if (mConverter.IsIdentity() && mSrc.Depth() == mDst.Depth() && mSrc.Depth() >= 8)
            mFast = mH.Unscaled() ? Fast::Bytes : Fast::Gather;
        else if (mSrc.Depth() == 8 && mDst.Depth() == 32 && mConverter.Lookup())
            mFast = Fast::IndexedTo32;
        else if (mH.Unscaled() && mConverter.MasksAndFlips(mComponents, mFlip))
            mFast = Fast::MaskAndFlip;
    }

    UInt8* DstAddress(int y, int left) const
    {
        return mDst.RowAddress(y) + long(left - mDst.Bounds().left) * (mDst.Depth() / 8);
    }

    void RepeatSpan(int y, int left, int right)
    {
        std::memcpy(DstAddress(y, left), DstAddress(y - 1, left), size_t(right - left) * (mDst.Depth() / 8));
    }

    void Span(int y, int sy, int left, int right)
    {
        int count = right - left;
        const int* columns = mColumns.data() + (left - mLeft);
        const UInt8* in = mSrc.RowAddress(sy);
        switch (mFast) {
        case Fast::Bytes: // may be a copy of pixels onto themselves
            std::memmove(
                DstAddress(y, left), in + long(columns[0]) * (mSrc.Depth() / 8), size_t(count) * (mSrc.Depth() / 8));
            return;
        case Fast::Gather:
            GatherSpan(in, columns, count, DstAddress(y, left));
            return;
        case Fast::IndexedTo32: {
            auto out = reinterpret_cast<UInt32*>(DstAddress(y, left));
            const UInt32* lookup = mConverter.Lookup();
            if (mH.Unscaled()) {
                in += columns[0];
                for (int i = 0; i < count; ++i)
                    out[i] = lookup[in[i]];
            } else {
                for (int i = 0; i < count; ++i)
                    out[i] = lookup[in[columns[i]]];
            }
            return;
        }
        case Fast::MaskAndFlip:
            if (mDst.Depth() == 32)
                MaskAndFlip<UInt32>(in + long(columns[0]) * 4, count, mComponents, mFlip, DstAddress(y, left));
            else
                MaskAndFlip<UInt16>(in + long(columns[0]) * 2, count, mComponents, mFlip, DstAddress(y, left));
            return;
        case Fast::Blend32: {
            auto out = reinterpret_cast<UInt32*>(DstAddress(y, left));
            if (mH.Unscaled()) {
                mMode.Apply(reinterpret_cast<const UInt32*>(in) + columns[0], out, count);
            } else {
                Gather<UInt32>(in, columns, count, reinterpret_cast<UInt8*>(mSource.data()));
                mMode.Apply(mSource.data(), out, count);
            }
            return;
        }
        case Fast::None:
            break;
        }
        UInt32* source = mSource.data();
        ReadSource(sy, columns, count, source);
        mConverter.Convert(source, count, source);
        if (mMode.IsCopy() && !mMask) {
            mDst.WriteSpan(left, y, count, source);
            return;
        }
        if (mDst.Depth() == 32 && !mMask) { // the row's pixels are the values Apply takes
            mMode.Apply(source, reinterpret_cast<UInt32*>(DstAddress(y, left)), count);
            return;
        }
        mDst.ReadSpan(left, y, count, mOriginal.data());
        std::copy_n(mOriginal.data(), count, mResult.data());
        mMode.Apply(source, mResult.data(), count);
        if (mMask)
            WeighByMask(y, left, count);
        mDst.WriteSpan(left, y, count, mResult.data());
    }

    void GatherSpan(const UInt8* in, const int* columns, int count, UInt8* out) const
    {
        if (mSrc.Depth() == 32)
            Gather<UInt32>(in, columns, count, out);
        else if (mSrc.Depth() == 16)
            Gather<UInt16>(in, columns, count, out);
        else
            Gather<UInt8>(in, columns, count, out);
    }

    void ReadSource(int sy, const int* columns, int count, UInt32* out) const
    {
        int srcLeft = mSrc.Bounds().left;
        if (mH.Unscaled()) {
            mSrc.ReadSpan(srcLeft + columns[0], sy, count, out);
            return;
        }
        for (int i = 0; i < count; ++i)
            out[i] = mSrc.Get(srcLeft + columns[i], sy);
    }

    void WeighByMask(int y, int left, int count)
    {
        int my = int(mMaskV.Map(y));
        for (int i = 0; i < count; ++i) {
            RGBColor weight = mMask->ColorOf(mMask->Get(int(mMaskH.Map(left + i)), my));
            mResult[i] = mMode.Weigh(mResult[i], mOriginal[i], weight);
        }
    }

    const PixelAccess& mSrc;
    const PixelAccess& mDst;
    const PixelAccess* mMask;
    Axis mH, mV, mMaskH, mMaskV;
    PixelConverter mConverter;
    TransferMode mMode;
    int mLeft;
    Fast mFast = Fast::None;
    UInt32 mComponents = 0;
    UInt32 mFlip = 0;
    std::vector<UInt32> mSource, mOriginal, mResult;
    std::vector<int> mColumns; // for each destination column from mLeft on, its source column in the row
};

} // namespace

OSErr PixelCopier::Copy(const CopyRequest& request)
{
    if (!request.src || !request.dst || !request.colorPort)
        return paramErr;
    PixelAccess dst(request.dst);
    PixelAccess src(request.src);
    PixelAccess mask(request.mask);
    if (!dst.IsValid() || !src.IsValid() || (request.mask && !mask.IsValid()))
        return paramErr;
    if (EmptyRect(&request.srcRect) || EmptyRect(&request.dstRect) || (request.mask && EmptyRect(&request.maskRect)))
        return noErr;

    Rect area = Intersection(request.dstRect, dst.Bounds());
    LimitToSource(
        area, Horizontal(request.dstRect, request.srcRect), Vertical(request.dstRect, request.srcRect), src.Bounds());
    if (request.mask)
        LimitToSource(area, Horizontal(request.dstRect, request.maskRect), Vertical(request.dstRect, request.maskRect),
            mask.Bounds());
    if (EmptyRect(&area))
        return noErr;
    RgnHandle rgn = CopyArea(area, request.maskRgn, request.clipPort);
    if (!rgn)
        return memFullErr;
    if (EmptyRgn(rgn)) {
        DisposeRgn(rgn);
        return noErr;
    }

    CopyRequest actual = request;
    std::unique_ptr<SourceSnapshot> snapshot;
    if (NeedsSnapshot(request)) {
        Axis v = Vertical(request.dstRect, request.srcRect);
        snapshot = std::make_unique<SourceSnapshot>(request.src, int(v.Map(area.top)), int(v.Map(area.bottom - 1)) + 1);
        actual.src = snapshot->Bits();
    }
    PixelAccess source(actual.src);
    CopyJob job(actual, source, dst, request.mask ? &mask : nullptr, area);
    ForEachRegionBand(rgn, [&](int top, int bottom, const std::vector<SInt16>& row) { job.Band(top, bottom, row); });
    NoteDrawn(request.dst, (**rgn).rgnBBox);
    DisposeRgn(rgn);
    return noErr;
}

OSErr PixelCopier::Fill(const BitMap* dstBits, RgnHandle fillRgn, UInt32 value, GrafPtr clipPort)
{
    PixelAccess dst(dstBits);
    if (!dst.IsValid() || !fillRgn)
        return paramErr;
    RgnHandle rgn = CopyArea(dst.Bounds(), fillRgn, clipPort);
    if (!rgn)
        return memFullErr;
    ForEachRegionSpan(rgn, [&](int y, int left, int right) { dst.FillSpan(left, y, right - left, value & dst.PixelMask()); });
    NoteDrawn(dstBits, (**rgn).rgnBBox);
    DisposeRgn(rgn);
    return noErr;
}

OSErr PixelCopier::Blend(
    const BitMap* dstBits, const Rect& dstRect, const UInt8* coverage, const RGBColor& color, GrafPtr clipPort)
{
    PixelAccess dst(dstBits);
    if (!dst.IsValid() || !dst.IsDirect() || !coverage)
        return paramErr;
    Rect area = Intersection(dstRect, dst.Bounds());
    if (EmptyRect(&area))
        return noErr;
    RgnHandle rgn = CopyArea(area, nullptr, clipPort);
    if (!rgn)
        return memFullErr;
    int bits = dst.ComponentBits();
    UInt32 max = (1u << bits) - 1;
    const UInt32 ink[3]
        = { UInt32(color.red >> (16 - bits)), UInt32(color.green >> (16 - bits)), UInt32(color.blue >> (16 - bits)) };
    auto mix = [&](UInt32 pixel, UInt32 weight) {
        UInt32 out = pixel & ~((1u << (3 * bits)) - 1);
        for (int i = 0; i < 3; ++i) {
            int shift = (2 - i) * bits;
            int d = int((pixel >> shift) & max);
            out |= UInt32(d + (int(ink[i]) - d) * int(weight) / 255) << shift;
        }
        return out;
    };
    size_t width = size_t(dstRect.right - dstRect.left);
    std::vector<UInt32> pixels;
    ForEachRegionSpan(rgn, [&](int y, int left, int right) {
        const UInt8* weights = coverage + size_t(y - dstRect.top) * width + size_t(left - dstRect.left);
        pixels.resize(size_t(right - left));
        dst.ReadSpan(left, y, right - left, pixels.data());
        for (int i = 0; i < right - left; ++i) {
            if (weights[i])
                pixels[size_t(i)] = mix(pixels[size_t(i)], weights[i]);
        }
        dst.WriteSpan(left, y, right - left, pixels.data());
    });
    NoteDrawn(dstBits, (**rgn).rgnBBox);
    DisposeRgn(rgn);
    return noErr;
}

} // namespace toolbox
