#include "toolbox/quickdraw/PixelCopier.h"

#include "toolbox/base/MacErrors.h"
#include "toolbox/base/PixelComponents.h"
#include "toolbox/quickdraw/BandedRows.h"
#include "toolbox/quickdraw/CopyJob.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/PixelAccess.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/RegionScanner.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/quickdraw/StreamingCopy.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace toolbox {

namespace {

// Narrows area to the destination pixels whose source lies inside bounds.
void LimitToSource(Rect& area, const CopyAxis& h, const CopyAxis& v, const Rect& bounds)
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

// One component of a blended pixel: the pixel's moved toward the ink's by weight / 255 of the difference,
// truncated toward zero.
template <int Depth, int Component>
UInt32 BlendedComponent(UInt32 pixel, UInt32 ink, int weight)
{
    const int d = int(ComponentOf(Depth, pixel, Component));
    const int toward = int(ComponentOf(Depth, ink, Component));
    return UInt32(d + (toward - d) * weight / 255) << ComponentShift(Depth, Component);
}

// Moves each pixel's components toward the ink's by its weight (0 leaves the pixel, 255 makes it the ink); the bits
// outside the components stay the pixel's. The depth and the components are fixed here so that the components
// come apart by constant shifts.
template <int Depth>
void BlendSpan(UInt32* pixels, const UInt8* weights, int count, UInt32 ink)
{
    constexpr UInt32 kComponents = ComponentsMask(Depth);
    for (int i = 0; i < count; ++i) {
        const int weight = weights[i];
        if (weight == 0)
            continue;
        const UInt32 pixel = pixels[i];
        if (weight == 255) {
            pixels[i] = (pixel & ~kComponents) | (ink & kComponents);
            continue;
        }
        pixels[i] = (pixel & ~kComponents) | BlendedComponent<Depth, kRedComponent>(pixel, ink, weight)
            | BlendedComponent<Depth, kGreenComponent>(pixel, ink, weight)
            | BlendedComponent<Depth, kBlueComponent>(pixel, ink, weight);
    }
}

#if defined(__SSE2__)
// Four 32-bit pixels at a time: the components become 16-bit lanes, where |ink - pixel| × weight still fits, and
// the truncated division by 255 is (x + 1 + (x >> 8)) >> 8, exact for every such x.
void BlendSpan32(UInt32* pixels, const UInt8* weights, int count, UInt32 ink)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi16(1);
    const __m128i inks = _mm_unpacklo_epi8(_mm_set1_epi32(int(ink)), zero);
    const __m128i components = _mm_set1_epi32(int(ComponentsMask(32)));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        UInt32 four;
        std::memcpy(&four, weights + i, sizeof four);
        if (four == 0)
            continue;
        // Each pixel's weight in the four lanes of its components.
        const __m128i w = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(four)), zero);
        const __m128i w01 = _mm_unpacklo_epi16(w, w);
        const __m128i wLow = _mm_unpacklo_epi32(w01, w01);
        const __m128i wHigh = _mm_unpackhi_epi32(w01, w01);
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i));
        auto mix = [&](__m128i d, __m128i weight) {
            const __m128i below = _mm_cmpgt_epi16(d, inks);
            const __m128i diff = _mm_sub_epi16(inks, d);
            const __m128i distance = _mm_sub_epi16(_mm_xor_si128(diff, below), below);
            const __m128i x = _mm_mullo_epi16(distance, weight);
            const __m128i q = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
            return _mm_add_epi16(d, _mm_sub_epi16(_mm_xor_si128(q, below), below));
        };
        const __m128i mixed = _mm_packus_epi16(mix(_mm_unpacklo_epi8(p, zero), wLow), mix(_mm_unpackhi_epi8(p, zero), wHigh));
        const __m128i kept = _mm_or_si128(_mm_and_si128(mixed, components), _mm_andnot_si128(components, p));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i), kept);
    }
    BlendSpan<32>(pixels + i, weights + i, count - i, ink);
}
#endif

// The region of destination pixels to visit, or null when out of memory.
RgnHandle CopyArea(const Rect& area, RgnHandle maskRgn, GrafPtr clipPort)
{
    RgnHandle rgn = NewRgn();
    if (!rgn)
        return nullptr;
    if (SectRgnsInRect(
            area, { maskRgn, clipPort ? clipPort->clipRgn : nullptr, clipPort ? clipPort->visRgn : nullptr }, rgn)
        != noErr) {
        DisposeRgn(rgn);
        return nullptr;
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

bool SameMemory(const PixelAccess& x, const PixelAccess& y)
{
    return x.IsValid() && y.IsValid() && x.RowAddress(x.Bounds().top) == y.RowAddress(y.Bounds().top);
}

bool SameMemory(const BitMap* a, const BitMap* b)
{
    return SameMemory(PixelAccess(a), PixelAccess(b));
}

bool SameRect(const Rect& a, const Rect& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// A copy of a map onto itself in which every pixel reads only itself, before it is written, needs no
// snapshot of the source.
bool NeedsSnapshot(const CopyRequest& request, const PixelAccess& src, const PixelAccess& dst)
{
    bool ontoItself = SameRect(request.srcRect, request.dstRect) && SameRect(request.src->bounds, request.dst->bounds)
        && request.src->rowBytes == request.dst->rowBytes;
    return SameMemory(src, dst) && !ontoItself;
}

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
        area, CopyAxis::Horizontal(request.dstRect, request.srcRect), CopyAxis::Vertical(request.dstRect, request.srcRect), src.Bounds());
    if (request.mask)
        LimitToSource(area, CopyAxis::Horizontal(request.dstRect, request.maskRect), CopyAxis::Vertical(request.dstRect, request.maskRect),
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
        ForEachRegionBand(rgn, [&](int top, int bottom, const std::vector<SInt16>& row) {
            job.Band(top, bottom, row, job.RepeatsRows());
        });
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

// The area a plain move may change: area within the port's clip and visible region when both are rectangles;
// false when either is not.
bool PlainArea(const CopyRequest& request, Rect& area)
{
    if (!request.clipPort)
        return true;
    for (RgnHandle rgn : { request.clipPort->clipRgn, request.clipPort->visRgn }) {
        if (!rgn || !IsRegionRectangular(rgn))
            return false;
        area = Intersection(area, (**rgn).rgnBBox);
    }
    return true;
}

// The rows a copy visits when the port's clip and visible regions (if it clips) are rectangles: those of the mask
// region within them, taken from it as they are rather than intersected into a region of their own, or with no mask
// region those of the rectangle. Nothing for any other copy, or one that reaches past the coordinates a region holds.
std::optional<BandedRows> PlainRows(const CopyRequest& request, Rect area)
{
    if (!PlainArea(request, area))
        return std::nullopt;
    if (request.maskRgn)
        return BandedRows(request.maskRgn, area);
    if (area.bottom > kMaxRegionCoordinate || area.right > kMaxRegionCoordinate)
        return std::nullopt;
    return BandedRows(area);
}

// Whether a copy moves the same pixels, row by row, onto other memory: srcCopy in black on white between direct
// pixels of one depth at one size, with no mask, no colour search of the device and no region but rectangles.
// Such a small copy is made here without the region and the job a general copy sets up.
bool IsPlainMove(const CopyRequest& request, const PixelAccess& src, const PixelAccess& dst, Rect& area)
{
    if (request.mask || request.maskRgn || (request.mode & ~ditherCopy) != srcCopy || !src.IsDirect()
        || src.Depth() != dst.Depth())
        return false;
    const Rect& from = request.srcRect;
    const Rect& to = request.dstRect;
    if (from.right - from.left != to.right - to.left || from.bottom - from.top != to.bottom - to.top)
        return false;
    // A copy too large for the caches is streamed past them, in bands of rows on several threads.
    if (std::size_t(area.right - area.left) * std::size_t(area.bottom - area.top) * std::size_t(dst.Depth() / 8)
        >= kStreamingCopyBytes)
        return false;
    if (!CopyJob::KeepsSourceColors(request.mode, ColorsOf(request)) || HasSearchProcs(GetGDevice())
        || SameMemory(src, dst))
        return false;
    return PlainArea(request, area);
}

// Rows up to this many bytes are moved by MoveShortRow rather than memcpy.
constexpr size_t kShortRowBytes = 512;

// Moves fewer than 16 bytes as two words of the largest size that fits, overlapping in the middle: the rows of
// a frame's sides are a few pixels each, and a call of memcpy for a handful of bytes (inlined, a string move)
// costs more than the row.
void MoveFewBytes(UInt8* to, const UInt8* from, size_t count)
{
    auto move = [&](auto word) {
        const size_t size = sizeof(word);
        decltype(word) first, last;
        std::memcpy(&first, from, size);
        std::memcpy(&last, from + count - size, size);
        std::memcpy(to, &first, size);
        std::memcpy(to + count - size, &last, size);
    };
    if (count >= 8)
        move(std::uint64_t {});
    else if (count >= 4)
        move(std::uint32_t {});
    else if (count >= 2)
        move(std::uint16_t {});
    else if (count == 1)
        *to = *from;
}

// Moves a short row of count bytes onto other memory. The library's memcpy loads a few whole vectors before it
// stores them; where the rows of both maps lie at the same offsets within their pages, as two large images'
// rows do, those loads wait on the stores to the row before, which doubled the time of a small copy. Here four
// vectors at most are in flight, and the stores but the first and last are aligned.
void MoveShortRow(UInt8* to, const UInt8* from, size_t count)
{
#if defined(__SSE2__)
    if (count < 16) {
        MoveFewBytes(to, from, count);
        return;
    }
    auto load = [&](size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at)); };
    auto store = [&](size_t at, __m128i value) { _mm_store_si128(reinterpret_cast<__m128i*>(to + at), value); };
    // The bytes before the first aligned store and after the last are stored unaligned, overlapping those.
    const __m128i last = load(count - 16);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), load(0));
    size_t i = size_t(-reinterpret_cast<uintptr_t>(to) & 15);
    for (; i + 64 <= count; i += 64) {
        const __m128i a = load(i), b = load(i + 16), c = load(i + 32), d = load(i + 48);
        store(i, a);
        store(i + 16, b);
        store(i + 32, c);
        store(i + 48, d);
    }
    for (; i + 16 <= count; i += 16)
        store(i, load(i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + count - 16), last);
#else
    std::memcpy(to, from, count);
#endif
}

void CopyRowsWhole(const CopyRequest& request, const PixelAccess& src, const PixelAccess& dst, const Rect& area)
{
    const long bytes = dst.Depth() / 8;
    const size_t count = size_t(area.right - area.left) * size_t(bytes);
    const long dstOffset = long(area.left - dst.Bounds().left) * bytes;
    const long srcOffset = long(area.left - request.dstRect.left + request.srcRect.left - src.Bounds().left) * bytes;
    const int down = request.srcRect.top - request.dstRect.top;
    if (count > kShortRowBytes) {
        for (int y = area.top; y < area.bottom; ++y)
            std::memcpy(dst.RowAddress(y) + dstOffset, src.RowAddress(y + down) + srcOffset, count);
        return;
    }
    for (int y = area.top; y < area.bottom; ++y)
        MoveShortRow(dst.RowAddress(y) + dstOffset, src.RowAddress(y + down) + srcOffset, count);
}

void LayCopy(const CopyRequest& request, const PixelAccess& src, const PixelAccess& dst, const PixelAccess* mask,
    const BandedRows& rows)
{
    const Rect box = rows.Bounds();
    CopyJob job(request, src, dst, mask, box);
    // A plain copy of a rectangle is rows moved whole: below the size that pays for threads, laying them out costs
    // more than moving them.
    const long pixels = long(box.right - box.left) * (box.bottom - box.top);
    if (job.MovesRows() && !job.Streams() && pixels < BandedRows::kMovedPieceWork && rows.IsRectangle())
        job.MoveBox(box);
    else
        rows.Lay({ &job, 1 }, job.RepeatsRows());
}

// A copy over the region of the destination pixels it visits within area. With snapshot, the source lies in the
// destination's memory: its rows are moved in place when they can be, else taken aside first.
OSErr CopyThroughRegion(const CopyRequest& request, const PixelAccess& src, const PixelAccess& dst,
    const PixelAccess* mask, const Rect& area, bool snapshot)
{
    OwnedRegion owned(CopyArea(area, request.maskRgn, request.clipPort));
    RgnHandle rgn = owned.get();
    if (!rgn)
        return memFullErr;
    if (EmptyRgn(rgn))
        return noErr;
    CopyRequest actual = request;
    std::unique_ptr<SourceSnapshot> aside;
    if (snapshot && MoveRows(request, src, dst, area, rgn)) {
        NoteDrawn(request.dst, (**rgn).rgnBBox);
        return noErr;
    }
    if (snapshot) {
        CopyAxis v = CopyAxis::Vertical(request.dstRect, request.srcRect);
        aside = std::make_unique<SourceSnapshot>(request.src, int(v.Map(area.top)), int(v.Map(area.bottom - 1)) + 1);
        actual.src = aside->Bits();
    }
    PixelAccess source(actual.src);
    LayCopy(actual, source, dst, mask, BandedRows(rgn));
    NoteDrawn(request.dst, (**rgn).rgnBBox);
    return noErr;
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
    if (Rect plain = area; IsPlainMove(request, src, dst, plain)) {
        if (!EmptyRect(&plain)) {
            CopyRowsWhole(request, src, dst, plain);
            NoteDrawn(request.dst, plain);
        }
        return noErr;
    }
    const bool snapshot = NeedsSnapshot(request, src, dst);
    if (std::optional<BandedRows> rows = snapshot ? std::nullopt : PlainRows(request, area)) {
        if (!rows->IsEmpty()) {
            LayCopy(request, src, dst, request.mask ? &mask : nullptr, *rows);
            NoteDrawn(request.dst, rows->Bounds());
        }
        return noErr;
    }
    return CopyThroughRegion(request, src, dst, request.mask ? &mask : nullptr, area, snapshot);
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
    OwnedRegion rgn(CopyArea(area, first.maskRgn, first.clipPort));
    if (!rgn)
        return memFullErr;
    PixelAccess dst(first.dst);
    std::vector<std::unique_ptr<PixelAccess>> sources;
    std::vector<CopyJob> jobs;
    jobs.reserve(requests.size());
    for (const CopyRequest& request : requests) {
        sources.push_back(std::make_unique<PixelAccess>(request.src));
        jobs.emplace_back(request, *sources.back(), dst, nullptr, area);
        if (requests.size() > 1)
            jobs.back().PlanPrefetches();
    }
    // When the bottom copy covers what was there, a row that reads the same source rows as the row above
    // comes out as that row.
    BandedRows(rgn.get()).Lay(jobs, dst.Depth() >= 8 && jobs.front().Covers());
    NoteDrawn(first.dst, (**rgn.get()).rgnBBox);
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
    const UInt32 ink = dst.DirectValueOf(color);
    const int boundsLeft = dst.Bounds().left;
    size_t width = size_t(dstRect.right - dstRect.left);
    std::vector<UInt32> pixels;
    auto blend = [&](int y, int left, int right) {
        const UInt8* weights = coverage + size_t(y - dstRect.top) * width + size_t(left - dstRect.left);
        if (dst.Depth() == 32) {
            UInt32* row = reinterpret_cast<UInt32*>(dst.RowAddress(y)) + (left - boundsLeft);
#if defined(__SSE2__)
            BlendSpan32(row, weights, right - left, ink);
#else
            BlendSpan<32>(row, weights, right - left, ink);
#endif
            return;
        }
        pixels.resize(size_t(right - left));
        dst.ReadSpan(left, y, right - left, pixels.data());
        BlendSpan<16>(pixels.data(), weights, right - left, ink);
        dst.WriteSpan(left, y, right - left, pixels.data());
    };
    if (!clipPort || (IsRegionRectangular(clipPort->clipRgn) && IsRegionRectangular(clipPort->visRgn))) {
        // A rectangular clip leaves a rectangle: no region to build (text is blended a few letters at a time).
        if (clipPort) {
            Rect clip, visible;
            area = Intersection(Intersection(area, *GetRegionBounds(clipPort->clipRgn, &clip)),
                *GetRegionBounds(clipPort->visRgn, &visible));
        }
        for (int y = area.top; y < area.bottom; ++y)
            blend(y, area.left, area.right);
        if (!EmptyRect(&area))
            NoteDrawn(dstBits, area);
        return noErr;
    }
    RgnHandle rgn = CopyArea(area, nullptr, clipPort);
    if (!rgn)
        return memFullErr;
    ForEachRegionSpan(rgn, blend);
    NoteDrawn(dstBits, (**rgn).rgnBBox);
    DisposeRgn(rgn);
    return noErr;
}

} // namespace toolbox
