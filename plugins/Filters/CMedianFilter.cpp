#include "CMedianFilter.h"

#include "MedianRows.h"

#include "foundation/CRegion.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CRegionTester.h"
#include "image/ImageKinds.h"
#include "imageops/ImagePixels.h"
#include "toolbox/base/ParallelFor.h"
#include "toolbox/base/PixelComponents.h"
#include "toolbox/storage/LargeBuffer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using imageops::RowOf;

namespace {

// The pixels a pass visits: every pixel, or those of a region's mask within the image.
class PassArea {
public:
    PassArea(const CRegion* region, const Rect& bounds)
        : origin { bounds.left, bounds.top }
        , top(0)
        , bottom(bounds.bottom - bounds.top)
        , left(0)
        , right(bounds.right - bounds.left)
    {
        if (!region)
            return;
        tester = std::make_unique<CRegionTester>(*region);
        const Rect& r = tester->GetBounds();
        top = std::max(top, long(r.top) - origin.v);
        bottom = std::min(bottom, long(r.bottom) - origin.v);
        left = std::max(left, long(r.left) - origin.h);
        right = std::min(right, long(r.right) - origin.h);
    }
    bool Empty() const { return top >= bottom || left >= right; }
    // The mask bytes of row y indexed by column (not 0: visited); null when the whole span is visited.
    const UInt8* Row(long y) const
    {
        if (!tester || !tester->HasMask())
            return nullptr;
        const Rect& r = tester->GetBounds();
        return tester->GetBaseAddress() + (origin.v + y - r.top) * tester->GetRowBytes() + (origin.h - r.left);
    }

    Point origin;
    long top, bottom, left, right;

private:
    std::unique_ptr<CRegionTester> tester;
};

// Runs the rows of the area over the planes; rowDone (y, a MedianRows for each plane, mask row) makes and writes
// a row's results. Answers false when the pass was told to end before its last row.
template <typename T, typename RowDone>
bool RunPass(const std::vector<MedianPlane<T>>& planes, const MedianWindow& window, const PassArea& area,
    const std::function<bool(long, long)>& beforeRow, RowDone rowDone)
{
    if (area.Empty())
        return true;
    std::vector<std::unique_ptr<MedianRows<T>>> rows;
    try {
        for (const MedianPlane<T>& plane : planes)
            rows.push_back(std::make_unique<MedianRows<T>>(plane, window, area.left, area.right));
    } catch (const std::bad_alloc&) {
        Failure(memFullErr, 0);
    }
    for (long y = area.top; y < area.bottom; ++y) {
        if (!beforeRow(y - area.top, area.bottom - area.top))
            return false;
        rowDone(y, rows, area.Row(y));
    }
    return true;
}

template <typename T> void StoreRow(T* out, const T* medians, const UInt8* mask, long left, long right)
{
    if (!mask) {
        std::copy(medians + left, medians + right, out + left);
        return;
    }
    for (long x = left; x < right; ++x)
        if (mask[x])
            out[x] = medians[x];
}

// Filters one plane of grey values into the target's rows (targetStride values apart, the first of them row
// targetTop), which are not the plane's own. Answers false when the pass was aborted.
template <typename T>
bool FilterGrey(const MedianPlane<T>& plane, T* target, long targetStride, long targetTop, const MedianWindow& window,
    const PassArea& area, const std::function<bool(long, long)>& beforeRow)
{
    if (area.Empty())
        return true;
    const std::vector<MedianPlane<T>> planes { plane };
    std::vector<T> medians;
    try {
        medians.resize(size_t(plane.width));
    } catch (const std::bad_alloc&) {
        Failure(memFullErr, 0);
    }
    return RunPass<T>(planes, window, area, beforeRow,
        [&](long y, const std::vector<std::unique_ptr<MedianRows<T>>>& rows, const UInt8* mask) {
            T* out = target + (y - targetTop) * targetStride;
            if (!mask) {
                rows[0]->Row(y, out);
                return;
            }
            rows[0]->Row(y, medians.data());
            StoreRow(out, medians.data(), mask, area.left, area.right);
        });
}

// The work worth another thread in a pass in place, in values times the window's values: a 3 x 3 pass, which
// moves its values more than it ranks them, takes one for about a quarter of a million values (five for a camera's
// frame, a tenth of a millisecond each; a thread that starts late finds the bands taken and costs the pass little);
// a larger window takes longer a value and so takes more threads, at most one for every kLeastThreadValues.
constexpr long kThreadWork = 9L << 18;
constexpr long kLeastThreadValues = 1L << 14;
// The bands of rows a pass on several threads is cut into, for each thread: each thread takes a band at a time,
// ranking or writing back, so that a thread that starts late, or is stopped by the machine, holds up the others
// little.
constexpr long kBandsPerThread = 4;
// How long a thread that has no more rows to rank looks for the others' end before it sleeps.
constexpr std::chrono::milliseconds kLookForRanked { 2 };
// How often the calling thread, waiting for the others' last rows, hears the progress and Stop.
constexpr std::chrono::microseconds kHearEvery { 100 };

// Copies count values to where a pass in place keeps what it wrote over, past the caches where the processor can:
// they are read again only when the pass is told to end, and would otherwise push the image out of the caches.
template <typename T> void SetAside(T* to, const T* from, long count)
{
    const size_t bytes = size_t(count) * sizeof(T);
#if defined(__SSE2__)
    auto* out = reinterpret_cast<unsigned char*>(to);
    const auto* in = reinterpret_cast<const unsigned char*>(from);
    const size_t head = std::min(bytes, (16 - (reinterpret_cast<uintptr_t>(out) & 15)) & 15);
    std::memcpy(out, in, head);
    size_t at = head;
    for (; at + 16 <= bytes; at += 16)
        _mm_stream_si128(
            reinterpret_cast<__m128i*>(out + at), _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at)));
    std::memcpy(out + at, in + at, bytes - at);
#else
    std::memcpy(to, from, bytes);
#endif
}

void SetAsideDone()
{
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

// Copies of the rows of a pass in place that the windows of the rows of a band read in the bands next to it, made
// before any band begins, for the plane as a band's thread reads it (MedianPlane::saved).
template <typename T> class BandEdges {
public:
    BandEdges(const MedianPlane<T>& plane, const MedianWindow& window, long top, long bottom, long bandRows,
        long readFrom, long readTo)
        : rows(size_t(bottom - top), nullptr)
    {
        long count = 0;
        for (long edge = top + bandRows; edge < bottom; edge += bandRows)
            // The counts of a large window also take out the row above it as they move on.
            for (long y = std::max(top, edge - window.Above() - 1);
                 y < std::min(bottom, edge + window.height - 1 - window.Above()); ++y)
                if (!rows[size_t(y - top)]) {
                    rows[size_t(y - top)] = plane.base; // marked, pointed at its copy below
                    ++count;
                }
        copies.resize(size_t(count * plane.width));
        for (long y = top, next = 0; y < bottom; ++y)
            if (rows[size_t(y - top)]) {
                T* copy = copies.data() + next++ * plane.width;
                std::copy(plane.Row(y) + readFrom, plane.Row(y) + readTo, copy + readFrom);
                rows[size_t(y - top)] = copy;
            }
    }
    const T* const* Rows() const { return rows.data(); }

private:
    std::vector<const T*> rows;
    std::vector<T> copies;
};

// A pass in place, on as many threads as it is worth, each taking a band of rows at a time. A pass over at least
// asRankedFrom bytes of values changes each row as it ranks it, once its values are set aside: in a ring of the last
// rows, which the windows of the rows below read, and in a store of every row, which puts the image back when the pass
// is told to end; show(y) then runs for each row whose values changed, once they have and again once they are put back.
// A smaller pass puts the medians in rows of their own and, once every row is ranked and only if the pass was not told
// to end, writes them back and shows them, a band at a time on the thread that takes it. beforeRow runs on the calling
// thread alone, before each row it takes and while it waits for the others, which only hear that the pass is to end.
// Answers false when it was.
template <typename T, typename Show>
bool FilterInPlaceInBands(const MedianPlane<T>& plane, T* values, const MedianWindow& window, const PassArea& area,
    size_t asRankedFrom, const std::function<bool(long, long)>& beforeRow, const Show& show)
{
    if (area.Empty())
        return true;
    const long rows = area.bottom - area.top, width = plane.width, written = area.right - area.left;
    const bool asRanked = size_t(rows * written) * sizeof(T) >= asRankedFrom;
    // The columns the windows of a row read.
    const long readFrom = std::max(0L, area.left - window.Left());
    const long readTo = std::min(width, area.right - 1 - window.Left() + window.width);
    const long threadValues = std::max(kLeastThreadValues, kThreadWork / std::max(1L, window.height * window.width));
    const long threads = std::clamp(rows * written / threadValues, 1L, long(toolbox::ParallelWorkers()));
    const long bandRows = (rows + kBandsPerThread * threads - 1) / (kBandsPerThread * threads);
    const long bands = (rows + bandRows - 1) / bandRows;
    toolbox::LargeBuffer storage;
    std::optional<BandEdges<T>> edges;
    std::vector<long> rankedTo(size_t(bands), 0); // of each band, the first row not set aside
    try {
        // Set aside, the written columns of each row; otherwise whole rows of medians.
        storage = toolbox::LargeBuffer(size_t(rows * (asRanked ? written : width)) * sizeof(T));
        if (asRanked)
            edges.emplace(plane, window, area.top, area.bottom, bandRows, readFrom, readTo);
    } catch (const std::bad_alloc&) {
        Failure(memFullErr, 0);
    }
    T* const stored = reinterpret_cast<T*>(storage.get());
    std::atomic<long> nextRanked { 0 }, ranked { 0 }, nextWritten { 0 }, rowsDone { 0 };
    // Decided once for all threads: ended before every row was ranked, or whole.
    enum : int { kOpen, kEnded, kWhole };
    std::atomic<int> decision { kOpen };
    const auto decide = [&](int outcome) {
        int open = kOpen;
        decision.compare_exchange_strong(open, outcome);
        return decision == outcome;
    };
    // Whatever ends the pass before it is whole puts back the values of the rows written over.
    const ScopeGuard putBack([&] {
        if (decision == kWhole)
            return;
        for (long band = 0; band < bands; ++band)
            for (long y = area.top + band * bandRows; y < rankedTo[size_t(band)]; ++y) {
                std::copy_n(stored + (y - area.top) * written, written, values + y * plane.stride + area.left);
                show(y);
            }
    });
    const std::thread::id caller = std::this_thread::get_id();
    const auto rank = [&] {
        // The plane as this thread reads it: the rows it wrote over from its ring, the other bands' from their copies.
        MedianPlane<T> own = plane;
        own.keptRows = window.height + 1;
        own.keptStride = width;
        if (edges) {
            own.saved = edges->Rows();
            own.savedTop = area.top;
            own.savedBottom = area.bottom;
        }
        std::vector<T> ring, masked;
        std::optional<MedianRows<T>> medians;
        for (long band = nextRanked++; band < bands && decision != kEnded; band = nextRanked++) {
            const long top = area.top + band * bandRows, bottom = std::min(area.bottom, top + bandRows);
            long setAsideTo = top;
            // Counted however it ends, so that the threads waiting for it go on.
            const ScopeGuard counted([&] {
                rankedTo[size_t(band)] = setAsideTo;
                SetAsideDone();
                ranked.fetch_add(1);
                ranked.notify_all();
            });
            try {
                if (!medians) {
                    ring.resize(asRanked ? size_t(own.keptRows * width) : 0);
                    masked.resize(size_t(width));
                    own.kept = ring.data();
                    medians.emplace(own, window, area.left, area.right);
                }
                own.keptTop = own.keptBottom = top;
                for (long y = top; y < bottom && decision != kEnded; ++y) {
                    if (std::this_thread::get_id() == caller && !beforeRow(rowsDone, rows)) {
                        decide(kEnded);
                        return;
                    }
                    if (asRanked) {
                        T* row = values + y * plane.stride;
                        std::copy(row + readFrom, row + readTo, ring.data() + (y % own.keptRows) * width + readFrom);
                        SetAside(stored + (y - area.top) * written, row + area.left, written);
                        setAsideTo = y + 1;
                        own.keptTop = std::max(top, y + 1 - own.keptRows);
                        own.keptBottom = y + 1;
                        const UInt8* mask = area.Row(y);
                        medians->Row(y, mask ? masked.data() : row);
                        if (mask)
                            StoreRow(row, masked.data(), mask, area.left, area.right);
                        show(y);
                    } else {
                        medians->Row(y, stored + (y - area.top) * width);
                    }
                    ++rowsDone;
                }
            } catch (...) {
                decide(kEnded);
                throw;
            }
        }
    };
    const auto awaitRanked = [&] {
        // The calling thread goes on hearing the progress, Stop and the other cooperative threads meanwhile, and
        // keeps its processor: given up on a busy machine, it may take milliseconds to have one again. The others
        // look for the last rows' end a while before they sleep.
        const auto lookUntil = std::chrono::steady_clock::now() + kLookForRanked;
        auto heard = std::chrono::steady_clock::now();
        for (long done = ranked; done < bands && decision != kEnded; done = ranked) {
            const auto now = std::chrono::steady_clock::now();
            if (std::this_thread::get_id() == caller) {
                if (now - heard >= kHearEvery) {
                    heard = now;
                    if (!beforeRow(rowsDone, rows))
                        decide(kEnded);
                }
            } else if (now >= lookUntil) {
                ranked.wait(done);
            }
        }
    };
    const auto writeBack = [&] {
        if (!decide(kWhole) || asRanked)
            return;
        for (long band = nextWritten++; band < bands; band = nextWritten++) {
            const long top = area.top + band * bandRows, bottom = std::min(area.bottom, top + bandRows);
            for (long y = top; y < bottom; ++y) {
                StoreRow(
                    values + y * plane.stride, stored + (y - area.top) * width, area.Row(y), area.left, area.right);
                show(y);
            }
        }
    };
    const auto work = [&](long, long) {
        rank();
        awaitRanked();
        writeBack();
    };
    if (threads == 1)
        work(0, 1);
    else
        toolbox::ParallelFor(threads, 1, work);
    return decision == kWhole;
}

// A pass in place over a deep image: each row is shown again by the thread that ranks it, and again when it is put
// back, as the values it holds then.
bool FilterDeepInPlace(CDeepGrayGWorld& image, const MedianPlane<UInt16>& plane, const MedianWindow& window,
    const PassArea& area, size_t asRankedFrom, const std::function<bool(long, long)>& beforeRow)
{
    const Rect changed { short(area.origin.v + area.top), short(area.origin.h + area.left),
        short(area.origin.v + area.bottom), short(area.origin.h + area.right) };
    const CDeepGrayGWorld::RowWriter writer(image, changed);
    return FilterInPlaceInBands<UInt16>(plane, imageops::DeepValuesOf(image), window, area, asRankedFrom, beforeRow,
        [&](long y) { writer.Rows(y, y + 1, nullptr); });
}

Rect BoundsOf(const CGWorld& image)
{
    Rect bounds;
    image.GetSize(&bounds);
    return bounds;
}

void RequireSameSize(const CGWorld& source, const CGWorld& destination)
{
    if (!imageops::SameBounds(source, destination))
        Failure(paramErr, 0);
}

} // namespace

CMedianFilter::CMedianFilter()
    : windowHeight(0)
    , windowWidth(0)
{
    InitProgress();
}

CMedianFilter::CMedianFilter(short height, short width)
    : windowHeight(height)
    , windowWidth(width)
{
    InitProgress();
}

CMedianFilter::~CMedianFilter() = default;

void CMedianFilter::InitProgress()
{
    progress.RemoveAllStages();
    progress.AddStage();
    progress.SetStageRange(1, 0, 100);
    progress.SetStageProgress(1, 0, true);
}

CMedianFilter* CMedianFilter::ApplyFilter(CGWorld* source, CGWorld* destination, CRegion* region)
{
    FailIfNull(source);
    abortRequest = false;
    running = true;
    percentTold = -1;
    struct Idle {
        volatile bool& running;
        ~Idle() { running = false; }
    } idle { running };
    if (windowHeight < 1 || windowWidth < 1 || windowHeight * windowWidth > 0x7FFF)
        Failure(paramErr, 0);
    if (destination == source)
        destination = nullptr;
    Rect bounds = BoundsOf(*source);
    if (region)
        region->SectWith(CRegion(bounds));

    std::unique_ptr<CGWorld> workingCopy;
    CGWorld* from = source;
    if (!IsDeepGrayGW(source) && !Is8BitGrayGW(source) && source->GetDepth() != 32) {
        workingCopy = std::make_unique<CGWorld>(&bounds, short(32), nullptr, 0);
        workingCopy->Copy(source, srcCopy);
        from = workingCopy.get();
    }
    // Grey images are filtered in place; the caller's colour image is filtered into a copy, so that an aborted
    // pass leaves it as it was.
    CGWorld* target = destination ? destination : from;
    std::unique_ptr<CGWorld> made;
    if (target == source && !IsDeepGrayGW(source) && !Is8BitGrayGW(source)) {
        made.reset(source->Clone(nullptr));
        FailIfNull(made.get());
        target = made.get();
    }
    RequireSameSize(*from, *target);
    if (IsDeepGrayGW(from))
        ApplyFilterToDeep(static_cast<CDeepGrayGWorld*>(from), static_cast<CDeepGrayGWorld*>(target), region);
    else if (Is8BitGrayGW(from))
        ApplyFilterTo8(from, target, region);
    else
        ApplyFilterTo32(from, target, region);
    if (!destination && target != source && !abortRequest)
        source->CopyIn(target, &bounds, &bounds, kDitherCopyBit, nullptr);
    return this;
}

void CMedianFilter::Abort()
{
    abortRequest = true;
    while (running)
        CThread::Yield(0);
    abortRequest = false;
}

bool CMedianFilter::BeforeRow(long rowsDone, long rowsToDo)
{
    // One row has no span to divide by: it stays at 0 per cent until the pass completes.
    const long span = std::max(1L, rowsToDo - 1);
    // Told only when it changes: telling it costs more than ranking a row of a small window.
    const long percent = std::min(100L, 100 * rowsDone / span);
    if (percent != percentTold) {
        percentTold = percent;
        progress.SetStageProgress(1, percent, false);
    }
    if (abortRequest)
        return false;
    CThread::Yield(0);
    return true;
}

void CMedianFilter::ApplyFilterTo8(CGWorld* source, CGWorld* destination, CRegion* region)
{
    const Rect bounds = BoundsOf(*source);
    PassArea area(region, bounds);
    struct Done {
        CStagedProcess& progress;
        ~Done() { progress.Complete(); }
    } done { progress };
    CGWLocker sourceLock(source, false);
    CGWLocker destinationLock(destination, false);
    const MedianPlane<UInt8> plane { RowOf<UInt8>(*source, 0), source->GetRowBytes(), long(bounds.right - bounds.left),
        long(bounds.bottom - bounds.top) };
    const MedianWindow window { windowHeight, windowWidth };
    const auto beforeRow = [this](long rows, long total) { return BeforeRow(rows, total); };
    if (destination != source) {
        FilterGrey<UInt8>(plane, RowOf<UInt8>(*destination, 0), destination->GetRowBytes(), 0, window, area, beforeRow);
        return;
    }
    // A Stop heard once every row was ranked came too late: the pass is whole.
    if (FilterInPlaceInBands<UInt8>(
            plane, RowOf<UInt8>(*source, 0), window, area, changedAsRankedFrom, beforeRow, [](long) {}))
        abortRequest = false;
}

void CMedianFilter::ApplyFilterToDeep(CDeepGrayGWorld* source, CDeepGrayGWorld* destination, CRegion* region)
{
    const Rect bounds = BoundsOf(*source);
    PassArea area(region, bounds);
    struct Done {
        CStagedProcess& progress;
        ~Done() { progress.Complete(); }
    } done { progress };
    CGWLocker sourceLock(source, false);
    CGWLocker destinationLock(destination, false);
    const long width = bounds.right - bounds.left;
    const MedianPlane<UInt16> plane { imageops::DeepValuesOf(*source), width, width, long(bounds.bottom - bounds.top) };
    const MedianWindow window { windowHeight, windowWidth };
    const auto beforeRow = [this](long rows, long total) { return BeforeRow(rows, total); };
    if (destination != source) {
        FilterGrey<UInt16>(plane, imageops::DeepValuesOf(*destination), width, 0, window, area, beforeRow);
        destination->DeepBufferToGWorld();
        return;
    }
    // A Stop heard once every row was ranked came too late: the pass is whole.
    if (FilterDeepInPlace(*destination, plane, window, area, changedAsRankedFrom, beforeRow))
        abortRequest = false;
}

void CMedianFilter::ApplyFilterTo32(CGWorld* source, CGWorld* destination, CRegion* region)
{
    const Rect bounds = BoundsOf(*source);
    PassArea area(region, bounds);
    struct Done {
        CStagedProcess& progress;
        ~Done() { progress.Complete(); }
    } done { progress };
    CGWLocker sourceLock(source, false);
    CGWLocker destinationLock(destination, false);
    const long width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    // Red, green and blue are ranked apart, each from a plane of its own.
    std::vector<std::vector<UInt8>> channels;
    try {
        channels.assign(toolbox::kPixelComponents, std::vector<UInt8>(size_t(width * height)));
    } catch (const std::bad_alloc&) {
        Failure(memFullErr, 0);
    }
    for (long y = 0; y < height; ++y) {
        const UInt32* row = RowOf<UInt32>(*source, y);
        for (int c = 0; c < toolbox::kPixelComponents; ++c) {
            UInt8* plane = channels[size_t(c)].data() + y * width;
            for (long x = 0; x < width; ++x)
                plane[x] = UInt8(toolbox::ComponentOf(32, row[x], c));
        }
    }
    std::vector<MedianPlane<UInt8>> planes;
    for (const auto& channel : channels)
        planes.push_back(MedianPlane<UInt8> { channel.data(), width, width, height });
    std::vector<std::vector<UInt8>> medians;
    try {
        medians.assign(planes.size(), std::vector<UInt8>(size_t(width)));
    } catch (const std::bad_alloc&) {
        Failure(memFullErr, 0);
    }
    RunPass<UInt8>(
        planes, MedianWindow { windowHeight, windowWidth }, area,
        [this](long rows, long total) { return BeforeRow(rows, total); },
        [&](long y, const std::vector<std::unique_ptr<MedianRows<UInt8>>>& rows, const UInt8* mask) {
            for (size_t p = 0; p < planes.size(); ++p)
                rows[p]->Row(y, medians[p].data());
            UInt32* out = RowOf<UInt32>(*destination, y);
            for (long x = area.left; x < area.right; ++x)
                if (!mask || mask[x])
                    out[x] = (out[x] & ~toolbox::ComponentsMask(32))
                        | toolbox::Pixel32(medians[0][size_t(x)], medians[1][size_t(x)], medians[2][size_t(x)]);
        });
}
