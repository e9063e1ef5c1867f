#include "TiffRows.h"

#include "toolbox/base/BigEndian.h"
#include "toolbox/base/PixelComponents.h"

#include <algorithm>
#include <cstring>

namespace TiffRows {

namespace {

// The two bytes of every sample exchanged, four samples a 64-bit word at a time.
void SwapInPlace(UInt16* samples, long count)
{
    long x = 0;
    for (; x + 4 <= count; x += 4) {
        UInt64 word;
        std::memcpy(&word, samples + x, 8);
        word = ((word & 0x00FF00FF00FF00FFull) << 8) | ((word >> 8) & 0x00FF00FF00FF00FFull);
        std::memcpy(samples + x, &word, 8);
    }
    for (; x < count; ++x)
        samples[x] = UInt16(__builtin_bswap16(samples[x]));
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
            SwapInPlace(to, width);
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
    for (long x = 0; x < width; ++x, from += 3)
        toolbox::StorePixel32(to + 4 * x, toolbox::Pixel32(from[0], from[1], from[2]));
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
    for (long x = 0; x < width; ++x)
        toolbox::StoreBE16(to + 2 * x, from[x]);
}

void WriteRGB(const UInt8* from, UInt8* to, long width, int depth)
{
    for (long x = 0; x < width; ++x, to += 3) {
        const UInt32 pixel = depth == 16 ? toolbox::Pixel16To32(toolbox::LoadPixel16(from + 2 * x))
                                         : toolbox::LoadPixel32(from + 4 * x);
        to[0] = UInt8(toolbox::Red32(pixel));
        to[1] = UInt8(toolbox::Green32(pixel));
        to[2] = UInt8(toolbox::Blue32(pixel));
    }
}

} // namespace TiffRows
