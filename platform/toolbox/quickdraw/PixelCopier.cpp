#include "toolbox/quickdraw/PixelCopier.h"

#include "toolbox/base/MacErrors.h"
#include "toolbox/quickdraw/PixelAccess.h"
#include "toolbox/quickdraw/PixelConverter.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/RegionScanner.h"
#include "toolbox/quickdraw/Regions.h"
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

CopyColors ColorsOf(const CopyRequest& request)
{
    if (request.colors)
        return *request.colors;
    const GrafPtr port = request.colorPort;
    return { port->rgbFgColor, port->rgbBkColor, port->rgbOpColor, port->rgbHiliteColor };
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
        , mConverter(src, dst, Coloring(request.mode, ColorsOf(request)), GetGDevice())
        , mMode(request.mode & ~ditherCopy, dst, PixelValueOf(dst, ColorsOf(request).back),
              PixelValueOf(dst, ColorsOf(request).hilite), ColorsOf(request).op)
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
        for (int y = top; y < bottom; ++y) {
            bool repeat = y > top && SameSourceRow(y) && mFast != Fast::None && mFast != Fast::Blend32;
            if (repeat)
                RepeatRow(y, row);
            else
                Row(y, row);
        }
    }

    // Row y of the destination, over the spans of row.
    void Row(int y, const std::vector<SInt16>& row)
    {
        int sy = int(mV.Map(y));
        for (size_t i = 0; i + 1 < row.size(); i += 2)
            Span(y, sy, row[i], row[i + 1]);
    }

    // Row y as the destination's row above it, over the spans of row.
    void RepeatRow(int y, const std::vector<SInt16>& row)
    {
        for (size_t i = 0; i + 1 < row.size(); i += 2)
            RepeatSpan(y, row[i], row[i + 1]);
    }

    // Asks the processor to start fetching the source pixels that row y reads, so that a row laid on the
    // destination need not wait for them line by line.
    void PrefetchRow(int y) const
    {
        constexpr long kLine = 64;
        const UInt8* in = mSrc.RowAddress(int(mV.Map(y)));
        const UInt8* fetched = nullptr;
        for (int column : mColumns) {
            const UInt8* at = in + long(column) * mSrc.Depth() / 8;
            if (fetched && at >= fetched && at < fetched + kLine)
                continue;
            __builtin_prefetch(at);
            fetched = at;
        }
    }

    // Whether every row is moved whole, unscaled and unconverted (a copy within one map may then go without
    // a snapshot of its source, taking the rows in the order that reads each before it is overwritten).
    bool MovesRows() const { return mFast == Fast::Bytes && mV.Unscaled(); }

    // Row y .. top, bottom up.
    void BandUpwards(int top, int bottom, const std::vector<SInt16>& row)
    {
        for (int y = bottom - 1; y >= top; --y)
            Row(y, row);
    }

    // Whether row y reads the source row that row y - 1 read.
    bool SameSourceRow(int y) const { return mV.Map(y) == mV.Map(y - 1); }

    // Whether what the copy leaves does not depend on what the destination held.
    bool Covers() const { return mMode.IsCopy() && !mMask; }

private:
    // Bytes: rows of the same pixels; Gather: the same pixels, stretched; IndexedTo32: 8-bit pixels
    // through the converter's lookup into 32-bit ones; MaskAndFlip: direct pixels of one depth through
    // the converter's mask and flip (an inverting copy); Blend32: 32-bit pixels blended straight into
    // 32-bit destination rows (blend reads only the colour components, so the source needs no conversion).
    enum class Fast { None, Bytes, Gather, IndexedTo32, MaskAndFlip, Blend32 };

    static SourceColoring Coloring(short requestMode, const CopyColors& colors)
    {
        SourceColoring coloring;
        const RGBColor& fore = colors.fore;
        const RGBColor& back = colors.back;
        bool blackOnWhite = fore.red == 0 && fore.green == 0 && fore.blue == 0 && back.red == 0xFFFF
            && back.green == 0xFFFF && back.blue == 0xFFFF;
        int mode = requestMode & ~ditherCopy;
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

namespace {

// The destination pixels a copy may change (empty when none), or paramErr for missing or malformed maps.
OSErr CopyBounds(const CopyRequest& request, const PixelAccess& dst, const PixelAccess& src, const PixelAccess& mask,
    Rect& area)
{
    area = { 0, 0, 0, 0 };
    if (!request.src || !request.dst || (!request.colorPort && !request.colors))
        return paramErr;
    if (!dst.IsValid() || !src.IsValid() || (request.mask && !mask.IsValid()))
        return paramErr;
    if (EmptyRect(&request.srcRect) || EmptyRect(&request.dstRect) || (request.mask && EmptyRect(&request.maskRect)))
        return noErr;
    area = Intersection(request.dstRect, dst.Bounds());
    LimitToSource(
        area, Horizontal(request.dstRect, request.srcRect), Vertical(request.dstRect, request.srcRect), src.Bounds());
    if (request.mask)
        LimitToSource(area, Horizontal(request.dstRect, request.maskRect), Vertical(request.dstRect, request.maskRect),
            mask.Bounds());
    if (EmptyRect(&area))
        area = { 0, 0, 0, 0 };
    return noErr;
}

// A copy within one map that moves whole rows, made in place: rows moving down are taken from the bottom up,
// so that no row is overwritten before it is read. Rows that stay where they are must be one span each: a
// span moved along its row could overwrite what the next span reads. False, with nothing done, for any other
// copy.
bool MoveRows(const CopyRequest& request, const PixelAccess& src, const PixelAccess& dst, const Rect& area,
    RgnHandle rgn)
{
    if (request.mask || (request.srcRect.top == request.dstRect.top && !IsRegionRectangular(rgn)))
        return false;
    CopyJob job(request, src, dst, nullptr, area);
    if (!job.MovesRows())
        return false;
    if (request.srcRect.top >= request.dstRect.top) {
        ForEachRegionBand(rgn, [&](int top, int bottom, const std::vector<SInt16>& row) { job.Band(top, bottom, row); });
        return true;
    }
    std::vector<std::pair<std::pair<int, int>, std::vector<SInt16>>> bands;
    ForEachRegionBand(rgn, [&](int top, int bottom, const std::vector<SInt16>& row) {
        bands.push_back({ { top, bottom }, row });
    });
    for (auto band = bands.rbegin(); band != bands.rend(); ++band)
        job.BandUpwards(band->first.first, band->first.second, band->second);
    return true;
}

// Whether every copy of a stack can be laid on each destination row in turn: the same destination pixels
// reached the same way, no masks, and no source that a copy below could change.
bool SharesRows(const std::vector<CopyRequest>& requests, Rect& area)
{
    const CopyRequest& first = requests.front();
    PixelAccess dst(first.dst);
    for (const CopyRequest& request : requests) {
        if (request.dst != first.dst || !SameRect(request.dstRect, first.dstRect) || request.maskRgn != first.maskRgn
            || request.clipPort != first.clipPort || request.mask)
            return false;
        PixelAccess src(request.src);
        Rect reach;
        if (CopyBounds(request, dst, src, PixelAccess(nullptr), reach) != noErr || EmptyRect(&reach)
            || SameMemory(request.src, request.dst))
            return false;
        if (&request == &first)
            area = reach;
        else if (!SameRect(reach, area))
            return false;
    }
    return true;
}

} // namespace

OSErr PixelCopier::Copy(const CopyRequest& request)
{
    PixelAccess dst(request.dst);
    PixelAccess src(request.src);
    PixelAccess mask(request.mask);
    Rect area;
    OSErr err = CopyBounds(request, dst, src, mask, area);
    if (err != noErr || EmptyRect(&area))
        return err;
    RgnHandle rgn = CopyArea(area, request.maskRgn, request.clipPort);
    if (!rgn)
        return memFullErr;
    if (EmptyRgn(rgn)) {
        DisposeRgn(rgn);
        return noErr;
    }

    CopyRequest actual = request;
    std::unique_ptr<SourceSnapshot> snapshot;
    if (NeedsSnapshot(request) && MoveRows(request, src, dst, area, rgn)) {
        NoteDrawn(request.dst, (**rgn).rgnBBox);
        DisposeRgn(rgn);
        return noErr;
    }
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

OSErr PixelCopier::CopyStack(const std::vector<CopyRequest>& requests)
{
    Rect area;
    if (requests.empty())
        return noErr;
    if (!SharesRows(requests, area)) {
        OSErr result = noErr;
        for (const CopyRequest& request : requests) {
            OSErr err = Copy(request);
            if (result == noErr)
                result = err;
        }
        return result;
    }
    const CopyRequest& first = requests.front();
    RgnHandle rgn = CopyArea(area, first.maskRgn, first.clipPort);
    if (!rgn)
        return memFullErr;
    PixelAccess dst(first.dst);
    std::vector<std::unique_ptr<PixelAccess>> sources;
    std::vector<std::unique_ptr<CopyJob>> jobs;
    for (const CopyRequest& request : requests) {
        sources.push_back(std::make_unique<PixelAccess>(request.src));
        jobs.push_back(std::make_unique<CopyJob>(request, *sources.back(), dst, nullptr, area));
    }
    // When the bottom copy covers what was there, a row that reads the same source rows as the row above
    // comes out as that row.
    const bool mayRepeat = dst.Depth() >= 8 && jobs.front()->Covers();
    ForEachRegionBand(rgn, [&](int top, int bottom, const std::vector<SInt16>& row) {
        for (int y = top; y < bottom; ++y) {
            bool repeat = mayRepeat && y > top
                && std::all_of(jobs.begin(), jobs.end(), [y](const auto& job) { return job->SameSourceRow(y); });
            if (repeat) {
                jobs.front()->RepeatRow(y, row);
                continue;
            }
            if (y + 1 < bottom) {
                for (const auto& job : jobs)
                    job->PrefetchRow(y + 1);
            }
            for (const auto& job : jobs)
                job->Row(y, row);
        }
    });
    NoteDrawn(first.dst, (**rgn).rgnBBox);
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
