#include "CMedianFilter.h"

#include "MedianRows.h"

#include "foundation/CRegion.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CRegionTester.h"
#include "image/ImageKinds.h"
#include "imageops/ImagePixels.h"
#include "toolbox/base/PixelComponents.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <vector>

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

// Runs the rows of the area over the planes; store (y, medians of each plane, mask row) writes a row's results.
template <typename T, typename Store>
void RunPass(const std::vector<MedianPlane<T>>& planes, const MedianWindow& window, const PassArea& area,
    const std::function<bool(long, long)>& beforeRow, Store store)
{
    if (area.Empty())
        return;
    std::vector<std::unique_ptr<MedianRows<T>>> rows;
    std::vector<std::vector<T>> medians;
    try {
        for (const MedianPlane<T>& plane : planes) {
            rows.push_back(std::make_unique<MedianRows<T>>(plane, window, area.left, area.right));
            medians.emplace_back(size_t(plane.width));
        }
    } catch (const std::bad_alloc&) {
        Failure(memFullErr, 0);
    }
    for (long y = area.top; y < area.bottom; ++y) {
        if (!beforeRow(y - area.top, area.bottom - area.top))
            return;
        for (size_t p = 0; p < planes.size(); ++p)
            rows[p]->Row(y, medians[p].data());
        store(y, medians, area.Row(y));
    }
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
    std::unique_ptr<CGWorld> made;
    CGWorld* from = source;
    if (!IsDeepGrayGW(source) && !Is8BitGrayGW(source) && source->GetDepth() != 32) {
        workingCopy = std::make_unique<CGWorld>(&bounds, short(32), nullptr, 0);
        workingCopy->Copy(source, srcCopy);
        from = workingCopy.get();
    }
    if (!destination) {
        made.reset(from->Clone(nullptr));
        FailIfNull(made.get());
        destination = made.get();
    }
    RequireSameSize(*from, *destination);
    if (IsDeepGrayGW(from))
        ApplyFilterToDeep(static_cast<CDeepGrayGWorld*>(from), static_cast<CDeepGrayGWorld*>(destination), region);
    else if (Is8BitGrayGW(from))
        ApplyFilterTo8(from, destination, region);
    else
        ApplyFilterTo32(from, destination, region);
    if (made && !abortRequest)
        source->CopyIn(made.get(), &bounds, &bounds, kDitherCopyBit, nullptr);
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
    progress.SetStageProgress(1, std::min(100L, 100 * rowsDone / span), false);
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
    const MedianPlane<UInt8> plane { RowOf<UInt8>(*source, 0), source->GetRowBytes(),
        long(bounds.right - bounds.left), long(bounds.bottom - bounds.top) };
    RunPass<UInt8>({ plane }, MedianWindow { windowHeight, windowWidth }, area,
        [this](long rows, long total) { return BeforeRow(rows, total); },
        [&](long y, const std::vector<std::vector<UInt8>>& medians, const UInt8* mask) {
            StoreRow(RowOf<UInt8>(*destination, y), medians[0].data(), mask, area.left, area.right);
        });
}

void CMedianFilter::ApplyFilterToDeep(CDeepGrayGWorld* source, CDeepGrayGWorld* destination, CRegion* region)
{
    const Rect bounds = BoundsOf(*source);
    PassArea area(region, bounds);
    struct Done {
        CStagedProcess& progress;
        CDeepGrayGWorld& destination;
        ~Done()
        {
            destination.DeepBufferToGWorld();
            progress.Complete();
        }
    } done { progress, *destination };
    CGWLocker sourceLock(source, false);
    CGWLocker destinationLock(destination, false);
    const long width = bounds.right - bounds.left;
    const MedianPlane<UInt16> plane { imageops::DeepValuesOf(*source), width, width, long(bounds.bottom - bounds.top) };
    RunPass<UInt16>({ plane }, MedianWindow { windowHeight, windowWidth }, area,
        [this](long rows, long total) { return BeforeRow(rows, total); },
        [&](long y, const std::vector<std::vector<UInt16>>& medians, const UInt8* mask) {
            StoreRow(imageops::DeepRowOf(*destination, y), medians[0].data(), mask, area.left, area.right);
        });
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
    RunPass<UInt8>(planes, MedianWindow { windowHeight, windowWidth }, area,
        [this](long rows, long total) { return BeforeRow(rows, total); },
        [&](long y, const std::vector<std::vector<UInt8>>& medians, const UInt8* mask) {
            UInt32* out = RowOf<UInt32>(*destination, y);
            for (long x = area.left; x < area.right; ++x)
                if (!mask || mask[x])
                    out[x] = (out[x] & ~toolbox::ComponentsMask(32))
                        | toolbox::Pixel32(medians[0][size_t(x)], medians[1][size_t(x)], medians[2][size_t(x)]);
        });
}
