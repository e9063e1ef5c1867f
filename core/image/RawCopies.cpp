/*
 * Moves a rectangle of packed camera pixels into an image. Both copies check their arguments, lock
 * the image, blank it when the target rectangle is not the whole image, and then let one clipping
 * step cut the request down to a span that exists in both buffers. The 16-bit copy writes the deep
 * buffer, not the displayed pixels, so it finishes by rebuilding those from it, after the lock's
 * scope has ended.
 */
#include "image/RawCopies.h"

#include "foundation/CRect.h"
#include "foundation/Failure.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/MacMemory.h"

#include <algorithm>
#include <cstring>

namespace {

// The part of a raw copy that lies inside both the frame and the image, in 0-based buffer coordinates.
struct RawSpan {
    long srcLeft;
    long srcTop;
    long dstLeft;
    long dstTop;
    long width;
    long height;
};

long WidthOf(const Rect& r)
{
    return long(r.right) - r.left;
}

long HeightOf(const Rect& r)
{
    return long(r.bottom) - r.top;
}

// Clips one axis: both starts move forward past negative positions, then the length is cut to what both
// buffers still hold from there.
void ClipAxis(long& srcStart, long& dstStart, long& length, long srcLimit, long dstLimit)
{
    // With srcStart -3, dstStart 2, length 10 and limits 8 and 6, skip is 3: reading starts at 0,
    // writing at 5, and the length becomes min(7, 8, 1) = 1.
    long skip = std::max({ 0L, -srcStart, -dstStart });
    srcStart += skip;
    dstStart += skip;
    length = std::min({ length - skip, srcLimit - srcStart, dstLimit - dstStart });
}

// dstColumns and dstRows are how many units each row of the image holds and how many rows it has.
RawSpan ClipRawCopy(
    const Rect& srcBounds, const Rect& srcRect, const Rect& dstBounds, const Rect& dstRect, long dstColumns)
{
    // The size comes from dstRect; srcRect gives just the starting corner, so its right and bottom
    // have no effect.
    RawSpan span { long(srcRect.left) - srcBounds.left, long(srcRect.top) - srcBounds.top,
        long(dstRect.left) - dstBounds.left, long(dstRect.top) - dstBounds.top, WidthOf(dstRect), HeightOf(dstRect) };
    ClipAxis(span.srcLeft, span.dstLeft, span.width, WidthOf(srcBounds), dstColumns);
    ClipAxis(span.srcTop, span.dstTop, span.height, HeightOf(srcBounds), HeightOf(dstBounds));
    // A length comes out negative when the rectangles miss the buffers; zeroing both keeps it out
    // of the size_t conversions in the copies.
    if (span.width <= 0 || span.height <= 0)
        span.width = span.height = 0;
    return span;
}

void RequireArguments(
    const void* src, const Rect* srcBounds, const Rect* srcRect, const Rect* dstRect, const CGWorld* dst)
{
    if (!src || !srcBounds || !srcRect || !dstRect || !dst)
        Failure(paramErr, 0);
}

} // namespace

void CopyRawBits8Bit(char* src, Rect* srcBounds, Rect* srcRect, Rect* dstRect, CGWorld* dst)
{
    RequireArguments(src, srcBounds, srcRect, dstRect, dst);
    CGWLocker locker(dst, false);
    Rect bounds;
    dst->GetSize(&bounds);
    if (!CRect(bounds).Equal(*dstRect))
        dst->Clear();
    long rowBytes = dst->GetRowBytes();
    // Taking the smaller of width and row stride keeps one row's bytes from running into the next.
    RawSpan span = ClipRawCopy(*srcBounds, *srcRect, bounds, *dstRect, std::min(WidthOf(bounds), rowBytes));
    long srcRowBytes = WidthOf(*srcBounds);
    char* base = dst->GetBaseAddress();
    for (long row = 0; row < span.height; ++row)
        std::memcpy(base + (span.dstTop + row) * rowBytes + span.dstLeft,
            src + (span.srcTop + row) * srcRowBytes + span.srcLeft, size_t(span.width));
}

void CopyRawBits16Bit(unsigned short* src, Rect* srcBounds, Rect* srcRect, Rect* dstRect, CDeepGrayGWorld* dst)
{
    RequireArguments(src, srcBounds, srcRect, dstRect, dst);
    {
        CGWLocker locker(dst, false);
        Rect bounds;
        dst->GetSize(&bounds);
        Handle deepBuffer = dst->GetPixels();
        FailIfNull(deepBuffer);
        auto deep = reinterpret_cast<unsigned short*>(*deepBuffer);
        // Bytes of 0xFF make 16-bit values of 65535. The fill has to come before the copy, or it
        // would wipe out the copied pixels.
        if (!CRect(bounds).Equal(*dstRect))
            std::memset(deep, 0xFF, size_t(GetHandleSize(deepBuffer)));
        long dstWidth = WidthOf(bounds);
        long srcWidth = WidthOf(*srcBounds);
        RawSpan span = ClipRawCopy(*srcBounds, *srcRect, bounds, *dstRect, dstWidth);
        // A span as wide as both buffers must start at column 0 in both, and neither has row
        // padding, so its rows form one block.
        if (span.width == srcWidth && span.width == dstWidth) {
            std::memcpy(deep + span.dstTop * dstWidth, src + span.srcTop * srcWidth,
                size_t(span.width * span.height) * sizeof(unsigned short));
        } else {
            for (long row = 0; row < span.height; ++row)
                std::memcpy(deep + (span.dstTop + row) * dstWidth + span.dstLeft,
                    src + (span.srcTop + row) * srcWidth + span.srcLeft, size_t(span.width) * sizeof(unsigned short));
        }
    }
    dst->DeepBufferToGWorld();
}
