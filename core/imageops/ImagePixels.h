#pragma once

// Row access to the pixels of images for the whole-image operations: the caller holds the image's lock.
// 16- and 32-bit pixels are words in the processor's order (32 bits: 0x00RRGGBB; 16 bits: 0RRRRRGGGGGBBBBB);
// deep grey values are 16-bit words, rows of width values without a gap.

#include "image/CDeepGrayGWorld.h"
#include "image/CGWorld.h"

#include <array>
#include <cstring>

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

// Marks a function over rows of pixels to be compiled twice, for the baseline processor and for one with AVX2,
// the better chosen when the program loads. AVX2 alone brings no fused multiply-add, so sums of doubles round
// exactly as on the baseline.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define QX_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define QX_VECTOR_CLONES
#endif

// Pixels handled side by side: the compiler turns a loop over a constant number of pixels into vector steps,
// where it leaves a loop of variable length one pixel at a time.
constexpr long kPixelBlock = 16;

// Sets the whole blocks of kCount pixels that fit in count, each made in block first; answers how many were set.
template <typename Block, long kCount, typename Pixel, typename Value>
[[gnu::always_inline]] inline long SetPixelBlocks(Pixel* out, long count, Value value)
{
    long i = 0;
    for (; i + kCount <= count; i += kCount) {
        Block block;
        for (long n = 0; n < kCount; ++n)
            block[n] = value(i + n);
        std::memcpy(out + i, &block, sizeof block);
    }
    return i;
}

// Sets out[i] = value(i) for i < count, a block at a time through a local block, so that the compiler need
// not prove that out overlaps nothing value reads (value may read out[i] itself).
// 8- and 16-bit pixels are made in a 32-byte vector, which stays in a register: in an array the block went
// through the stack, which took as long again as the work.
// Always inlined, so that it is compiled for the processor of its caller.
template <typename Pixel, typename Value> [[gnu::always_inline]] inline void SetPixels(Pixel* out, long count, Value value)
{
    long i = 0;
    if constexpr (sizeof(Pixel) <= 2) {
        typedef Pixel Vector __attribute__((vector_size(32)));
        i = SetPixelBlocks<Vector, long(32 / sizeof(Pixel))>(out, count, value);
    } else {
        i = SetPixelBlocks<std::array<Pixel, kPixelBlock>, kPixelBlock>(out, count, value);
    }
    for (; i < count; ++i)
        out[i] = value(i);
}

} // namespace imageops
