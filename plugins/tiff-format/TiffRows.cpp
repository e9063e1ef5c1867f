#include "TiffRows.h"

#include "foundation/ByteOrder.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/PixelComponents.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace TiffRows {

namespace {

// The RGB rows are turned into pixels and back 16 bytes at a time by one byte shuffle (the processor's own with
// SSSE3, which the program picks when it loads on a processor that has it). Only with GCC, as ByteOrder's swaps.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define QX_SHUFFLE_CLONES __attribute__((target_clones("ssse3", "default")))
#else
#define QX_SHUFFLE_CLONES
#endif

typedef UInt8 Bytes16 __attribute__((vector_size(16)));
constexpr int kVectorBytes = 16;
// An order's lane that takes no byte of the source: it comes out 0.
constexpr UInt8 kZeroLane = 16;
// Pixels a shuffle makes or takes apart: 16 bytes of pixels, 12 of R, G, B.
constexpr long kShuffledPixels = 4;
// A shuffle loads or stores 16 bytes for the 12 of its R, G, B: the last pixels of a row go one by one, so
// that none reaches past the row.
constexpr long kShuffleTail = 2;

// The bytes of from in the order order gives, lanes of kZeroLane and above 0.
inline __attribute__((always_inline)) Bytes16 Shuffled(const Bytes16& from, const Bytes16& order)
{
#if defined(__clang__) || !defined(__GNUC__)
    Bytes16 out;
    for (int n = 0; n < kVectorBytes; ++n)
        out[n] = order[n] < kZeroLane ? from[order[n]] : 0;
    return out;
#else
    const Bytes16 zero = {};
    return __builtin_shuffle(from, zero, order);
#endif
}

// For each byte a shuffle makes, the byte it takes: of four pixels' R, G, B for the pixels (toPixels; the unused
// top byte none), or of the pixels for their R, G, B (the last four none).
inline __attribute__((always_inline)) Bytes16 ShuffleOrder(bool toPixels)
{
    Bytes16 order;
    for (int n = 0; n < kVectorBytes; ++n)
        order[n] = kZeroLane;
    for (int pixel = 0; pixel < kShuffledPixels; ++pixel)
        for (int c = toolbox::kRedComponent; c <= toolbox::kBlueComponent; ++c) {
            const int rgb = 3 * pixel + c;
            const int word = 4 * pixel + toolbox::ComponentByte32(c);
            order[toPixels ? word : rgb] = UInt8(toPixels ? rgb : word);
        }
    return order;
}

// Where the shuffles of a row stop: the last leaves at least kShuffleTail pixels after its four.
long ShuffledEnd(long width)
{
    return width > kShuffleTail ? (width - kShuffleTail) / kShuffledPixels * kShuffledPixels : 0;
}

// Four pixels a step from R, G, B bytes to pixels (toPixels) or back, through the shuffle of that way; answers
// where it stopped.
QX_SHUFFLE_CLONES long ShuffleRow(const UInt8* from, UInt8* to, long width, bool toPixels)
{
    const Bytes16 order = ShuffleOrder(toPixels);
    const long fromBytes = toPixels ? 3 : 4;
    const long toBytes = toPixels ? 4 : 3;
    const long end = ShuffledEnd(width);
    for (long x = 0; x < end; x += kShuffledPixels) {
        Bytes16 bytes;
        std::memcpy(&bytes, from + fromBytes * x, sizeof bytes);
        const Bytes16 shuffled = Shuffled(bytes, order);
        std::memcpy(to + toBytes * x, &shuffled, sizeof shuffled);
    }
    return end;
}

} // namespace

long GreyLineBytes(long depth, long width)
{
    switch (depth) {
    case 1:
        return (width + 7) / 8;
    case 2:
        return (width + 3) / 4;
    case 4:
        return (width + 1) / 2;
    case 8:
        return width;
    default:
        return depth >= 9 && depth <= 16 ? 2 * width : 0;
    }
}

void ReadSamples16(const UInt8* from, UInt16* to, long width, bool swapped, UInt16 most)
{
    if (most == 0xFFFF) {
        std::memcpy(to, from, size_t(width) * 2);
        if (swapped)
            SwapBuffer16(to, (unsigned long)width);
        return;
    }
    for (long x = 0; x < width; ++x) {
        UInt16 value;
        std::memcpy(&value, from + 2 * x, 2);
        to[x] = std::min(swapped ? UInt16(__builtin_bswap16(value)) : value, most);
    }
}

void UnpackSamples12(const UInt8* from, UInt16* to, long width)
{
    long x = 0;
    for (; x + 1 < width; x += 2, from += 3) {
        to[x] = UInt16((from[0] << 4) | (from[1] >> 4));
        to[x + 1] = UInt16(((from[1] & 0x0F) << 8) | from[2]);
    }
    // A row of odd width ends in the first half of a pair: one and a half bytes.
    if (x < width)
        to[x] = UInt16((from[0] << 4) | (from[1] >> 4));
}

void ReadChunkyRGB(const UInt8* from, UInt8* to, long width)
{
    for (long x = ShuffleRow(from, to, width, true); x < width; ++x)
        toolbox::StorePixel32(to + 4 * x, toolbox::Pixel32(from[3 * x], from[3 * x + 1], from[3 * x + 2]));
}

void ReadPlane(const UInt8* from, UInt8* to, long width, int component)
{
    for (long x = 0; x < width; ++x) {
        const UInt32 pixel = toolbox::LoadPixel32(to + 4 * x);
        toolbox::StorePixel32(to + 4 * x, toolbox::WithComponent(32, pixel, component, from[x]));
    }
}

void ReadPixels15(const UInt8* from, UInt8* to, long width)
{
    for (long x = 0; x < width; ++x)
        toolbox::StorePixel16(to + 2 * x, UInt16(toolbox::LoadBE16(from + 2 * x) & toolbox::ComponentsMask(16)));
}

void WriteSamples16(const UInt16* from, UInt8* to, long width)
{
    if (reinterpret_cast<uintptr_t>(to) % alignof(UInt16) == 0) {
        CopyBigEndian16(from, reinterpret_cast<UInt16*>(to), (unsigned long)width);
        return;
    }
    for (long x = 0; x < width; ++x)
        toolbox::StoreBE16(to + 2 * x, from[x]);
}

void WriteRGB(const UInt8* from, UInt8* to, long width, int depth)
{
    for (long x = depth == 32 ? ShuffleRow(from, to, width, false) : 0; x < width; ++x) {
        const UInt32 pixel = depth == 16 ? toolbox::Pixel16To32(toolbox::LoadPixel16(from + 2 * x))
                                         : toolbox::LoadPixel32(from + 4 * x);
        to[3 * x] = UInt8(toolbox::Red32(pixel));
        to[3 * x + 1] = UInt8(toolbox::Green32(pixel));
        to[3 * x + 2] = UInt8(toolbox::Blue32(pixel));
    }
}

} // namespace TiffRows
