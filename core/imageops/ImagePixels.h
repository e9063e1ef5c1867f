#pragma once

// Row access to the pixels of images for the whole-image operations: the caller holds the image's lock.
// 16- and 32-bit pixels are words in the processor's order (32 bits: 0x00RRGGBB; 16 bits: 0RRRRRGGGGGBBBBB);
// deep grey values are 16-bit words, rows of width values without a gap.

#include "image/CDeepGrayGWorld.h"
#include "image/CGWorld.h"

namespace imageops {

struct ImageSize {
    long width;
    long height;
};

inline ImageSize SizeOf(const CGWorld& image)
{
    Rect bounds;
    image.GetSize(&bounds);
    return { long(bounds.right) - bounds.left, long(bounds.bottom) - bounds.top };
}

inline bool SameBounds(const CGWorld& a, const CGWorld& b)
{
    Rect ra, rb;
    a.GetSize(&ra);
    b.GetSize(&rb);
    return ra.left == rb.left && ra.top == rb.top && ra.right == rb.right && ra.bottom == rb.bottom;
}

template <typename Pixel> Pixel* RowOf(const CGWorld& image, long row)
{
    return reinterpret_cast<Pixel*>(image.GetBaseAddress() + row * image.GetRowBytes());
}

inline UInt16* DeepValuesOf(const CDeepGrayGWorld& image)
{
    return reinterpret_cast<UInt16*>(*image.GetPixels());
}

inline UInt16* DeepRowOf(const CDeepGrayGWorld& image, long row)
{
    return DeepValuesOf(image) + row * SizeOf(image).width;
}

} // namespace imageops
