#include "imageops/ObjectScan.h"

#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "imageops/ImagePixels.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Regions.h"

using namespace imageops;

namespace {

// Owns a region until it is released.
struct RegionOwner {
    RgnHandle region;
    ~RegionOwner()
    {
        if (region)
            DisposeRgn(region);
    }
    RgnHandle Release()
    {
        RgnHandle kept = region;
        region = nullptr;
        return kept;
    }
};

bool TouchesEdge(RgnHandle region, const Rect& edges)
{
    const Rect& r = (**region).rgnBBox;
    return r.top == edges.top || r.left == edges.left || r.bottom == edges.bottom || r.right == edges.right;
}

} // namespace

ObjectScan::ObjectScan(const CGWorld& source)
{
    source.GetSize(&bounds);
    width = long(bounds.right) - bounds.left;
    height = long(bounds.bottom) - bounds.top;
    // At least one clear column at the right, so that no object reaches the copy's last word.
    Rect copyBounds = bounds;
    copyBounds.right = short(bounds.left + (width / 32 + 1) * 32);
    bitmap = std::make_unique<CGWorld>(&copyBounds, 1, nullptr, 0);
    bitmap->Clear();
    {
        CGWLocker sourceLock(source, false);
        bitmap->CopyIn(&source, &bounds, &bounds, srcCopy, nullptr);
    }
    bitmap->Invert(nullptr, true);
}

ObjectScan::~ObjectScan() = default;

bool ObjectScan::IsClear(long x, long y) const
{
    const UInt8* bits = RowOf<UInt8>(*bitmap, y);
    return (bits[x >> 3] & (0x80 >> (x & 7))) == 0;
}

RgnHandle ObjectScan::FillFrom(CGWorld& source, long x, long y)
{
    Rect frame;
    source.GetSize(&frame);
    QX_ASSERT(source.GetDepth() == 1);
    QX_ASSERT((frame.right - frame.left) % 32 == 0);
    CGWorld mask(&frame, 1, nullptr, 0);
    {
        CGWLocker sourceLock(source, false);
        CGWLocker maskLock(mask, false);
        SeedFill(source.GetBaseAddress(), mask.GetBaseAddress(), short(source.GetRowBytes()), short(mask.GetRowBytes()),
            short(frame.bottom - frame.top), short((frame.right - frame.left) / 16), short(x), short(y));
        FailIfOSErr(QDError());
    }
    RegionOwner region { NewRgn() };
    FailIfNull(region.region);
    mask.GetBitsRgn(region.region);
    if (EmptyRgn(region.region))
        SetRectRgn(region.region, short(frame.left + x), short(frame.top + y), short(frame.left + x + 1),
            short(frame.top + y + 1));
    return region.Release();
}

void ObjectScan::PaintOver(RgnHandle object)
{
    CGWLocker lock(bitmap.get(), true);
    PaintRgn(object);
}

RgnHandle ObjectScan::Next(bool skipEdges, const Rect& edges)
{
    CGWLocker lock(bitmap.get(), false);
    for (; row < height; ++row, column = 0) {
        for (; column < width; ++column) {
            if (!IsClear(column, row))
                continue;
            RegionOwner object { FillFrom(*bitmap, column, row) };
            PaintOver(object.region);
            if (skipEdges && TouchesEdge(object.region, edges))
                continue;
            return object.Release();
        }
    }
    return nullptr;
}

short ObjectScan::PercentDone() const
{
    return height > 0 ? short(row * 100 / height) : 100;
}
