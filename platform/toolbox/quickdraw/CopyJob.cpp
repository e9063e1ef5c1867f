/*
 * Does the pixel work of one copy: maps destination pixels to source pixels, converts them and
 * applies the transfer mode. The constructor sets up axes, converter and mode, then ChooseFastPath
 * picks a shortcut for the job. Band draws rows from spans, pairs of left and right edges in
 * destination coordinates; unscaled straight paths go through StepRows, others through Row and
 * Span, ending in SpanByPixel when no shortcut fits. The scratch vectors belong to the job, so one
 * job must not draw two bands at once. PrefetchRow does nothing until PlanPrefetches has run.
 */
#include "toolbox/quickdraw/CopyJob.h"

#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/StreamingCopy.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace toolbox {

namespace {

// The source pixels that are not back replace the destination's, every pixel written (a pixel may be its own
// source). Unscaled 32-bit pixels go four at a time through a vector select.
template <typename P>
inline void TransparentSpan(const UInt8* in, const int* columns, int count, bool unscaled, UInt32 back, UInt8* out)
{
    const P key = P(back);
    auto dst = reinterpret_cast<P*>(out);
    auto src = reinterpret_cast<const P*>(in);
    if (unscaled) { // in is the span's first source pixel
        int i = 0;
#if defined(__SSE2__)
        if constexpr (sizeof(P) == 4) {
            const __m128i keys = _mm_set1_epi32(int(key));
            for (; i + 4 <= count; i += 4) {
                const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
                const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
                // kept is all ones where the source equals back: those lanes take the destination
                // pixel, the others the source. The loop after this one finishes the last 0 to 3
                // pixels.
                const __m128i kept = _mm_cmpeq_epi32(s, keys);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                    _mm_or_si128(_mm_and_si128(kept, d), _mm_andnot_si128(kept, s)));
            }
        }
#endif
        for (; i < count; ++i)
            dst[i] = src[i] != key ? src[i] : dst[i];
        return;
    }
    for (int i = 0; i < count; ++i) {
        const P s = src[columns[i]];
        dst[i] = s != key ? s : dst[i];
    }
}

long FloorDiv(long long a, long long b)
{
    // C++ division truncates towards zero, so an inexact negative quotient is lowered by one: -1 /
    // 2 gives 0 and becomes -1. CeilDiv rounds the negated value down: 3 / 2 becomes -FloorDiv(-3,
    // 2) = 2.
    long long q = a / b;
    return long((a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q);
}

long CeilDiv(long long a, long long b)
{
    return -FloorDiv(-a, b);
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

// The byte offsets in a source row to fetch ahead for the columns: one for every cache line they start in,
// the first column of each.
std::shared_ptr<const std::vector<long>> Fetches(const std::vector<int>& columns, const PixelAccess& src)
{
    constexpr long kLine = 64;
    auto fetches = std::make_shared<std::vector<long>>();
    for (int column : columns) {
        const long at = long(column) * src.Depth() / 8;
        // An offset is noted when it lies 64 bytes or more past the last one noted, or before it.
        // Unscaled 32-bit pixels from column 0 give columns 0, 16, 32 and so on.
        if (fetches->empty() || at < fetches->back() || at >= fetches->back() + kLine)
            fetches->push_back(at);
    }
    return fetches;
}

std::vector<int> SourceColumns(const CopyAxis& h, const PixelAccess& src, const Rect& area)
{
    std::vector<int> columns(size_t(std::max(0, area.right - area.left)));
    for (size_t i = 0; i < columns.size(); ++i)
        columns[i] = int(h.Map(long(area.left + long(i))) - src.Bounds().left);
    return columns;
}

} // namespace

CopyAxis CopyAxis::Horizontal(const Rect& dst, const Rect& src)
{
    return { dst.left, dst.right - dst.left, src.left, src.right - src.left };
}

CopyAxis CopyAxis::Vertical(const Rect& dst, const Rect& src)
{
    return { dst.top, dst.bottom - dst.top, src.top, src.bottom - src.top };
}

long CopyAxis::Map(long x) const
{
    // Most copies are unscaled: no division for every row and column.
    if (srcLength == dstLength)
        return src0 + (x - dst0);
    // Widened so that the product does not overflow a 32-bit long. With 4 source pixels stretched
    // over 8, destination offset 5 reads source offset 5 * 4 / 8 = 2.
    return src0 + FloorDiv((long long)(x - dst0) * srcLength, dstLength);
}

// The inverse of Map: the first destination position whose source position is lo or later. With 3
// source pixels over 8, source offset 1 gives CeilDiv(8, 3) = 3; Map sends offset 3 to 1 but
// offset 2 still to 0.
long CopyAxis::First(long lo) const
{
    if (srcLength == dstLength)
        return dst0 + (lo - src0);
    return dst0 + CeilDiv((long long)(lo - src0) * dstLength, srcLength);
}

CopyColors ColorsOf(const CopyRequest& request)
{
    // Colours given with the request win over the port's, which lets the layers of a stack differ.
    // Without them colorPort must be set.
    if (request.colors)
        return *request.colors;
    const GrafPtr port = request.colorPort;
    return { port->rgbFgColor, port->rgbBkColor, port->rgbOpColor, port->rgbHiliteColor };
}

// mShift takes a destination column to its source offset in an unscaled copy: source left 10,
// destination left 50 and source bounds from 0 give -40, so column 52 reads offset 12. It is
// worked out from mH, which therefore has to be initialized before it.
CopyJob::CopyJob(const CopyRequest& request, const PixelAccess& src, const PixelAccess& dst, const PixelAccess* mask,
    const Rect& area)
    : mSrc(src)
    , mDst(dst)
    , mMask(mask)
    , mH(CopyAxis::Horizontal(request.dstRect, request.srcRect))
    , mV(CopyAxis::Vertical(request.dstRect, request.srcRect))
    , mMaskH(CopyAxis::Horizontal(request.dstRect, request.maskRect))
    , mMaskV(CopyAxis::Vertical(request.dstRect, request.maskRect))
    , mConverter(src, dst, Coloring(request.mode, ColorsOf(request)), GetGDevice())
    , mMode(request.mode & ~ditherCopy, dst, PixelValueOf(dst, ColorsOf(request).back),
          PixelValueOf(dst, ColorsOf(request).hilite), ColorsOf(request).op)
    , mLeft(area.left)
    , mShift(int(mH.src0 - mH.dst0 - src.Bounds().left))
    , mWidth(std::max(0, area.right - area.left))
{
    // An unscaled copy maps its columns by a shift: no table to build for every copy.
    if (!mH.Unscaled())
        mColumns = std::make_shared<const std::vector<int>>(SourceColumns(mH, src, area));
    ChooseFastPath();
    // Pixels smaller than a byte count as a whole byte here. Streaming is considered for the plain
    // byte copy alone.
    const std::size_t bytes = std::size_t(std::max(0, area.right - area.left))
        * std::size_t(std::max(0, area.bottom - area.top)) * std::size_t(std::max<short>(8, mDst.Depth()) / 8);
    mStreams = mFast == Fast::Bytes && bytes >= kStreamingCopyBytes;
}

void CopyJob::Band(int top, int bottom, Spans row, bool mayRepeat)
{
    if (StepsRows()) {
        StepRows(top, bottom, row);
        return;
    }
    for (int y = top; y < bottom; ++y) {
        // In a stretched copy several rows can share one source row, and the finished row above is
        // then copied. The band's first row is drawn in full, as the row above it is not this
        // band's.
        if (y > top && mayRepeat && SameSourceRow(y))
            RepeatRow(y, row);
        else
            Row(y, row);
    }
}

bool CopyJob::StepsRows() const
{
    return mV.Unscaled() && IsStraight();
}

template <typename Lay> void CopyJob::StepRowsBy(int top, int bottom, Spans row, Lay lay) const
{
    const long srcBytes = mSrc.Depth() / 8;
    const long dstBytes = mDst.Depth() / 8;
    const UInt8* in = mSrc.RowAddress(int(mV.Map(top)));
    UInt8* out = mDst.RowAddress(top);
    const int dstLeft = mDst.Bounds().left;
    for (int y = top; y < bottom; ++y, in += mSrc.RowBytes(), out += mDst.RowBytes()) {
        // Adding mShift is enough to find the source pixel because straight paths are unscaled.
        for (size_t i = 0; i + 1 < row.size(); i += 2)
            lay(in + long(row[i] + mShift) * srcBytes, out + long(row[i] - dstLeft) * dstBytes, row[i + 1] - row[i]);
    }
}

void CopyJob::StepRows(int top, int bottom, Spans row)
{
    // The common shortcut is chosen once for the band rather than for every span of every row.
    if (mFast == Fast::Transparent && mSrc.Depth() == 32) {
        const UInt32 back = mMode.BackValue();
        StepRowsBy(top, bottom, row, [back](const UInt8* in, UInt8* out, int count) {
            TransparentSpan<UInt32>(in, nullptr, count, true, back, out);
        });
        return;
    }
    StepRowsBy(top, bottom, row, [this](const UInt8* in, UInt8* out, int count) { StraightSpan(in, out, count); });
}

void CopyJob::Row(int y, Spans row)
{
    int sy = int(mV.Map(y));
    for (size_t i = 0; i + 1 < row.size(); i += 2)
        Span(y, sy, row[i], row[i + 1]);
}

void CopyJob::RepeatRow(int y, Spans row)
{
    for (size_t i = 0; i + 1 < row.size(); i += 2)
        RepeatSpan(y, row[i], row[i + 1]);
}

void CopyJob::MoveBox(const Rect& box) const
{
    // Moves raw bytes without looking at mFast, so it fits unscaled copies of equal depth, 8 bits
    // or more, that need no conversion.
    const size_t bytes = size_t(mDst.Depth() / 8);
    const size_t count = size_t(box.right - box.left) * bytes;
    const long from = long(SourceColumn(box.left)) * long(bytes);
    const int sourceTop = int(mV.Map(box.top));
    // memmove: the source may be the destination's own pixels, in place.
    for (int y = box.top; y < box.bottom; ++y)
        MoveBytes(DstAddress(y, box.left), mSrc.RowAddress(sourceTop + (y - box.top)) + from, count);
}

void CopyJob::MoveBytes(UInt8* dst, const UInt8* src, std::size_t count) const
{
    if (mStreams)
        StreamBytes(dst, src, count);
    else
        std::memmove(dst, src, count);
}

void CopyJob::BandUpwards(int top, int bottom, Spans row)
{
    // Suits copies downwards within the same pixels: moving rows 0 to 9 to 1 to 10, row 10 is
    // written from row 9 before row 9 is overwritten. No row is repeated, as the one above is
    // still to be drawn.
    for (int y = bottom - 1; y >= top; --y)
        Row(y, row);
}

void CopyJob::PlanPrefetches()
{
    // Unscaled jobs keep no column table, so one is made for this; SourceColumns reads just left
    // and right of the rectangle.
    if (!mFetches)
        mFetches = Fetches(
            mColumns ? *mColumns : SourceColumns(mH, mSrc, { 0, SInt16(mLeft), 0, SInt16(mLeft + mWidth) }), mSrc);
}

void CopyJob::PrefetchRow(int y) const
{
    if (!mFetches)
        return;
    const UInt8* in = mSrc.RowAddress(int(mV.Map(y)));
    for (long offset : *mFetches)
        __builtin_prefetch(in + offset);
}

// Fore and back colours matter in Boolean modes alone, and there black on white counts as
// uncoloured, so such copies keep the source's colours.
bool CopyJob::Colorizes(short requestMode, const CopyColors& colors)
{
    const RGBColor& fore = colors.fore;
    const RGBColor& back = colors.back;
    bool blackOnWhite = fore.red == 0 && fore.green == 0 && fore.blue == 0 && back.red == 0xFFFF && back.green == 0xFFFF
        && back.blue == 0xFFFF;
    return TransferMode::IsBoolean(requestMode & ~ditherCopy) && !blackOnWhite;
}

bool CopyJob::KeepsSourceColors(short requestMode, const CopyColors& colors)
{
    return !TransferMode::InvertsSource(requestMode & ~ditherCopy) && !Colorizes(requestMode, colors);
}

SourceColoring CopyJob::Coloring(short requestMode, const CopyColors& colors)
{
    SourceColoring coloring;
    coloring.invert = TransferMode::InvertsSource(requestMode & ~ditherCopy);
    coloring.colorize = Colorizes(requestMode, colors);
    coloring.fore = colors.fore;
    coloring.back = colors.back;
    return coloring;
}

UInt32 CopyJob::PixelValueOf(const PixelAccess& dst, const RGBColor& color)
{
    if (dst.IsDirect())
        return dst.DirectValueOf(color);
    auto matcher = ColorMatcher::ForTable(dst.Table());
    // An invalid table gives no matcher, and index 0 is used.
    return matcher ? matcher->IndexOf(color) : 0;
}

void CopyJob::ChooseFastPath()
{
    // A mask weighs new against old destination pixels, which SpanByPixel does and no shortcut
    // can.
    if (mMask)
        return;
    // On this path Apply gets the source pixels unconverted, so a conversion that flips bits rules
    // it out.
    if (mMode.IsBlend() && mSrc.Depth() == 32 && mDst.Depth() == 32 && mConverter.MasksAndFlips(mComponents, mFlip)
        && mFlip == 0) {
        mFast = Fast::Blend32;
        return;
    }
    if (mMode.IsTransparent() && mConverter.IsIdentity() && mSrc.Depth() == mDst.Depth()
        && (mSrc.Depth() == 32 || mSrc.Depth() == 8)) {
        mFast = Fast::Transparent;
        return;
    }
    if (!mMode.IsCopy())
        return;
    // Bytes and MaskAndFlip are chosen for unscaled copies alone, a scaled copy without conversion
    // becoming Gather. IsStraight relies on this when it accepts those two without asking mH.
    if (mConverter.IsIdentity() && mSrc.Depth() == mDst.Depth() && mSrc.Depth() >= 8)
        mFast = mH.Unscaled() ? Fast::Bytes : Fast::Gather;
    else if (mSrc.Depth() == 8 && mDst.Depth() == 32 && mConverter.Lookup())
        mFast = Fast::IndexedTo32;
    else if (mH.Unscaled() && mConverter.MasksAndFlips(mComponents, mFlip))
        mFast = Fast::MaskAndFlip;
}

UInt8* CopyJob::DstAddress(int y, int left) const
{
    // Needs pixels of at least 8 bits: for smaller ones Depth() / 8 is 0 and any column would give
    // the start of the row.
    return mDst.RowAddress(y) + long(left - mDst.Bounds().left) * (mDst.Depth() / 8);
}

// The buffer grows but is not shrunk or cleared, so it holds old values until overwritten. The
// pointer lasts until a larger request on the same vector.
UInt32* CopyJob::Scratch(std::vector<UInt32>& scratch, int count)
{
    if (scratch.size() < size_t(count))
        scratch.resize(size_t(count));
    return scratch.data();
}

void CopyJob::RepeatSpan(int y, int left, int right)
{
    // The row above must already hold this job's finished pixels for the span. As results are
    // copied, this fits modes whose outcome does not depend on what the destination held.
    std::memcpy(DstAddress(y, left), DstAddress(y - 1, left), size_t(right - left) * (mDst.Depth() / 8));
}

bool CopyJob::IsStraight() const
{
    switch (mFast) {
    case Fast::Bytes:
    case Fast::MaskAndFlip:
        return true;
    case Fast::IndexedTo32:
    case Fast::Blend32:
    case Fast::Transparent:
        return mH.Unscaled();
    case Fast::Gather:
    case Fast::None:
        break;
    }
    return false;
}

void CopyJob::StraightSpan(const UInt8* in, UInt8* out, int count)
{
    switch (mFast) {
    case Fast::Bytes: // may be a copy of pixels onto themselves
        MoveBytes(out, in, size_t(count) * (mSrc.Depth() / 8));
        return;
    case Fast::IndexedTo32: {
        const UInt32* lookup = mConverter.Lookup();
        auto pixels = reinterpret_cast<UInt32*>(out);
        for (int i = 0; i < count; ++i)
            pixels[i] = lookup[in[i]];
        return;
    }
    case Fast::MaskAndFlip:
        if (mDst.Depth() == 32)
            MaskAndFlip<UInt32>(in, count, mComponents, mFlip, out);
        else
            MaskAndFlip<UInt16>(in, count, mComponents, mFlip, out);
        return;
    case Fast::Blend32:
        mMode.Apply(reinterpret_cast<const UInt32*>(in), reinterpret_cast<UInt32*>(out), count);
        return;
    case Fast::Transparent:
        if (mSrc.Depth() == 32)
            TransparentSpan<UInt32>(in, nullptr, count, true, mMode.BackValue(), out);
        else
            TransparentSpan<UInt8>(in, nullptr, count, true, mMode.BackValue(), out);
        return;
    case Fast::Gather:
    case Fast::None:
        break;
    }
}

void CopyJob::Span(int y, int sy, int left, int right)
{
    int count = right - left;
    const UInt8* in = mSrc.RowAddress(sy);
    if (IsStraight()) {
        StraightSpan(in + long(SourceColumn(left)) * (mSrc.Depth() / 8), DstAddress(y, left), count);
        return;
    }
    // The table starts at mLeft: with mLeft 100, a span from 104 begins at entry 4. Shortcuts that
    // get past the straight case are scaled, so columns is not null in their cases; in SpanByPixel
    // it may be.
    const int* columns = mColumns ? mColumns->data() + (left - mLeft) : nullptr;
    switch (mFast) {
    case Fast::Gather:
        GatherSpan(in, columns, count, DstAddress(y, left));
        return;
    case Fast::IndexedTo32: {
        auto out = reinterpret_cast<UInt32*>(DstAddress(y, left));
        const UInt32* lookup = mConverter.Lookup();
        for (int i = 0; i < count; ++i)
            out[i] = lookup[in[columns[i]]];
        return;
    }
    case Fast::Blend32: {
        UInt32* source = Scratch(mSource, count);
        Gather<UInt32>(in, columns, count, reinterpret_cast<UInt8*>(source));
        mMode.Apply(source, reinterpret_cast<UInt32*>(DstAddress(y, left)), count);
        return;
    }
    case Fast::Transparent:
        if (mSrc.Depth() == 32)
            TransparentSpan<UInt32>(in, columns, count, false, mMode.BackValue(), DstAddress(y, left));
        else
            TransparentSpan<UInt8>(in, columns, count, false, mMode.BackValue(), DstAddress(y, left));
        return;
    case Fast::Bytes:
    case Fast::MaskAndFlip:
    case Fast::None:
        break;
    }
    SpanByPixel(y, sy, left, count, columns);
}

// Any other copy: the source read and converted, then laid on the destination by the transfer mode.
void CopyJob::SpanByPixel(int y, int sy, int left, int count, const int* columns)
{
    UInt32* source = Scratch(mSource, count);
    ReadSource(sy, left, columns, count, source);
    mConverter.Convert(source, count, source);
    if (mMode.IsCopy() && !mMask) {
        mDst.WriteSpan(left, y, count, source);
        return;
    }
    if (mDst.Depth() == 32 && !mMask) { // the row's pixels are the values Apply takes
        mMode.Apply(source, reinterpret_cast<UInt32*>(DstAddress(y, left)), count);
        return;
    }
    // The destination is read into two buffers: Apply changes result, while original keeps the old
    // pixels for weighing by the mask.
    UInt32* original = Scratch(mOriginal, count);
    UInt32* result = Scratch(mResult, count);
    mDst.ReadSpan(left, y, count, original);
    std::copy_n(original, count, result);
    mMode.Apply(source, result, count);
    if (mMask)
        WeighByMask(y, left, count);
    mDst.WriteSpan(left, y, count, result);
}

void CopyJob::GatherSpan(const UInt8* in, const int* columns, int count, UInt8* out) const
{
    if (mSrc.Depth() == 32)
        Gather<UInt32>(in, columns, count, out);
    else if (mSrc.Depth() == 16)
        Gather<UInt16>(in, columns, count, out);
    else
        Gather<UInt8>(in, columns, count, out);
}

void CopyJob::ReadSource(int sy, int left, const int* columns, int count, UInt32* out) const
{
    int srcLeft = mSrc.Bounds().left;
    if (!columns) {
        // ReadSpan and Get take source coordinates, while the column offsets count from the left
        // edge of the bounds, so srcLeft is added back.
        mSrc.ReadSpan(srcLeft + SourceColumn(left), sy, count, out);
        return;
    }
    for (int i = 0; i < count; ++i)
        out[i] = mSrc.Get(srcLeft + columns[i], sy);
}

void CopyJob::WeighByMask(int y, int left, int count)
{
    // The mask has its own axes, as maskRect may differ in size from the source rectangle. The
    // mask pixel's colour weighs the new value against the original, so SpanByPixel must have
    // filled mResult and mOriginal first.
    int my = int(mMaskV.Map(y));
    for (int i = 0; i < count; ++i) {
        RGBColor weight = mMask->ColorOf(mMask->Get(int(mMaskH.Map(left + i)), my));
        mResult[size_t(i)] = mMode.Weigh(mResult[size_t(i)], mOriginal[size_t(i)], weight);
    }
}

} // namespace toolbox
