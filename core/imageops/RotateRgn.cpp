/*
 * Turns or mirrors a region by way of bitmaps. The region is painted into a 1-bit image of its own
 * bounds, the bits are turned or mirrored into a second image, and BitMapToRegion rebuilds the
 * caller's region from that one. The second image starts at (0, 0), so the rebuilt region is moved
 * at the end to bring its centre back.
 */
#include "imageops/RotateRgn.h"

#include "foundation/Failure.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/PixelTransforms.h"
#include "imageops/ImagePixels.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Regions.h"

#include <cstring>

using namespace imageops;

namespace {

Point CentreOf(const Rect& r)
{
    // An odd extent rounds down: 10 to 15 gives 12.
    return { short(r.top + (r.bottom - r.top) / 2), short(r.left + (r.right - r.left) / 2) };
}

bool BitAt(const UInt8* row, long x)
{
    // The leftmost pixel is the high bit of its byte: x = 10 tests byte 1 with mask 0x20.
    return (row[x >> 3] & (0x80 >> (x & 7))) != 0;
}

void SetBit(UInt8* row, long x)
{
    row[x >> 3] = UInt8(row[x >> 3] | (0x80 >> (x & 7)));
}

// Writes the mirror of the set bits of from into the cleared to (both of from's size).
void Mirror(const CGWorld& from, CGWorld& to, bool leftToRight)
{
    ImageSize size = SizeOf(from);
    for (long y = 0; y < size.height; ++y) {
        const UInt8* source = RowOf<UInt8>(from, y);
        UInt8* destination = RowOf<UInt8>(to, leftToRight ? y : size.height - 1 - y);
        for (long x = 0; x < size.width; ++x)
            if (BitAt(source, x))
                SetBit(destination, leftToRight ? size.width - 1 - x : x);
    }
}

} // namespace

void RotateRgn(RgnHandle region, short mode)
{
    FailIfNull(region);
    Rect bounds = (**region).rgnBBox;
    if (EmptyRect(&bounds))
        return;
    Point centre = CentreOf(bounds);
    // The image has the region's own bounds, so the region is painted without being moved first.
    CGWorld painted(&bounds, 1, nullptr, 0);
    painted.Clear();
    {
        CGWLocker lock(painted, true);
        PaintRgn(region);
    }
    bool quarter = mode == 0 || mode == 1;
    short width = short(bounds.right - bounds.left), height = short(bounds.bottom - bounds.top);
    // Rect lists top, left, bottom, right, so a quarter turn makes the old width the new height.
    Rect resultBounds = quarter ? Rect { 0, 0, width, height } : Rect { 0, 0, height, width };
    CGWorld result(&resultBounds, 1, nullptr, 0);
    {
        CGWLocker paintedLock(painted, false);
        CGWLocker resultLock(result, false);
        // Mirror only sets bits, so the result must start out clear.
        std::memset(result.GetBaseAddress(), 0, size_t(result.GetRowBytes() * (resultBounds.bottom)));
        if (quarter) {
            Rect local { 0, 0, height, width };
            Transform1BitPixels(painted.GetBaseAddress(), result.GetBaseAddress(), &local, mode == 1,
                painted.GetRowBytes(), result.GetRowBytes());
        } else {
            Mirror(painted, result, mode == 2);
        }
        FailIfOSErr(BitMapToRegion(region, result.GetPortBits()));
    }
    // A region 10 wide and 4 high at (0, 0) has its centre at h 5, v 2; turned, it is at h 2, v 5,
    // so it moves by 3 and -3.
    Point turnedCentre = CentreOf((**region).rgnBBox);
    OffsetRgn(region, short(centre.h - turnedCentre.h), short(centre.v - turnedCentre.v));
}
