#include "image/PixelMirrors.h"

#include "toolbox/base/ParallelFor.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// The fewest bytes worth a thread of their own.
constexpr long kPieceBytes = 1L << 18;

// Reverses in steps of 32 bytes from both ends at once: each step swaps a vector of the front with one of the
// back, the lanes of both turned end for end, which the compiler does with a shuffle or two where it would
// otherwise move one pixel at a time. The middle, shorter than two vectors, goes pixel by pixel.
typedef UInt8 Lanes8 __attribute__((vector_size(32)));
typedef UInt16 Lanes16 __attribute__((vector_size(32)));
typedef UInt32 Lanes32 __attribute__((vector_size(32)));

template <typename Pixel> struct VectorOf;
template <> struct VectorOf<UInt8> {
    using Type = Lanes8;
};
template <> struct VectorOf<UInt16> {
    using Type = Lanes16;
};
template <> struct VectorOf<UInt32> {
    using Type = Lanes32;
};

// Puts the lanes in the order of the indexes order holds (GCC's shuffle; clang, which has no such builtin for
// indexes held in a vector, picks the lanes one by one, which it turns into a shuffle itself).
template <typename Lanes, int kLanes>
__attribute__((always_inline)) inline void Shuffle(Lanes& lanes, const Lanes& order)
{
#if defined(__clang__)
    const Lanes from = lanes;
    for (int n = 0; n < kLanes; ++n)
        lanes[n] = from[order[n]];
#else
    lanes = __builtin_shuffle(lanes, order);
#endif
}

template <typename Pixel> __attribute__((always_inline)) inline void ReverseInVectors(Pixel* pixels, long count)
{
    constexpr int kLanes = 32 / sizeof(Pixel);
    using Lanes = typename VectorOf<Pixel>::Type;
    Lanes backwards;
    for (int n = 0; n < kLanes; ++n)
        backwards[n] = Pixel(kLanes - 1 - n);
    long front = 0, back = count;
    for (; back - front >= 2 * kLanes; front += kLanes, back -= kLanes) {
        Lanes first, last;
        std::memcpy(&first, pixels + front, sizeof first);
        std::memcpy(&last, pixels + back - kLanes, sizeof last);
        Shuffle<Lanes, kLanes>(first, backwards);
        Shuffle<Lanes, kLanes>(last, backwards);
        std::memcpy(pixels + front, &last, sizeof last);
        std::memcpy(pixels + back - kLanes, &first, sizeof first);
    }
    std::reverse(pixels + front, pixels + back);
}

template <typename Pixel> void MirrorRows(char* base, long rowBytes, long width, long height, bool horizontal)
{
    const long grain = std::max(1L, kPieceBytes / std::max(1L, width * long(sizeof(Pixel))));
    if (horizontal) {
        toolbox::ParallelFor(height, grain, [&](long begin, long end) {
            for (long row = begin; row < end; ++row)
                ReversePixels(reinterpret_cast<Pixel*>(base + row * rowBytes), width);
        });
        return;
    }
    const size_t bytes = size_t(width) * sizeof(Pixel);
    toolbox::ParallelFor(height / 2, grain, [&](long begin, long end) {
        for (long row = begin; row < end; ++row)
            std::swap_ranges(
                base + row * rowBytes, base + row * rowBytes + bytes, base + (height - 1 - row) * rowBytes);
    });
}

} // namespace

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define QX_MIRROR_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define QX_MIRROR_CLONES
#endif

QX_MIRROR_CLONES void ReversePixels(UInt8* pixels, long count)
{
    ReverseInVectors(pixels, count);
}

QX_MIRROR_CLONES void ReversePixels(UInt16* pixels, long count)
{
    ReverseInVectors(pixels, count);
}

QX_MIRROR_CLONES void ReversePixels(UInt32* pixels, long count)
{
    ReverseInVectors(pixels, count);
}

void MirrorPixels(char* base, long rowBytes, long width, long height, int pixelBytes, bool horizontal)
{
    if (pixelBytes == 1)
        MirrorRows<UInt8>(base, rowBytes, width, height, horizontal);
    else if (pixelBytes == 2)
        MirrorRows<UInt16>(base, rowBytes, width, height, horizontal);
    else
        MirrorRows<UInt32>(base, rowBytes, width, height, horizontal);
}
