#pragma once

// The red, green and blue components of direct pixels as images keep them in memory: a 32-bit pixel is the
// native word 0x00RRGGBB (8 bits a component, the top byte unused), a 16-bit pixel the native word
// 0RRRRRGGGGGBBBBB (5 bits a component). Every pixel is taken apart and built here, never through the bytes of
// its word, so that the order holds whatever the processor's byte order. Files and pictures that hold pixels
// big-endian read and write the whole word with BigEndian.h.
//
// Components are numbered 0 red, 1 green, 2 blue. Builders take components already inside their range.

#include "toolbox/base/MacTypes.h"

#include <bit>
#include <cstring>

namespace toolbox {

constexpr int kRedComponent = 0;
constexpr int kGreenComponent = 1;
constexpr int kBlueComponent = 2;
constexpr int kPixelComponents = 3;
// The top byte of a 32-bit pixel, where a few formats keep an alpha value.
constexpr int kAlphaComponent = -1;

// Bits of one component of a pixel of depth 16 or 32.
constexpr int ComponentBits(int depth)
{
    return depth == 16 ? 5 : 8;
}

// The largest component value: 31 or 255.
constexpr UInt32 ComponentMax(int depth)
{
    return (1u << ComponentBits(depth)) - 1;
}

// Where component c sits in the pixel word.
constexpr int ComponentShift(int depth, int c)
{
    return (kBlueComponent - c) * ComponentBits(depth);
}

// The bits of all three components: 0x7FFF or 0x00FFFFFF.
constexpr UInt32 ComponentsMask(int depth)
{
    return (1u << (kPixelComponents * ComponentBits(depth))) - 1;
}

constexpr UInt32 ComponentOf(int depth, UInt32 pixel, int c)
{
    return (pixel >> ComponentShift(depth, c)) & ComponentMax(depth);
}

constexpr UInt32 PixelOf(int depth, UInt32 red, UInt32 green, UInt32 blue)
{
    return (red << ComponentShift(depth, kRedComponent)) | (green << ComponentShift(depth, kGreenComponent)) | blue;
}

// pixel with component c replaced by value.
constexpr UInt32 WithComponent(int depth, UInt32 pixel, int c, UInt32 value)
{
    const int shift = ComponentShift(depth, c);
    return (pixel & ~(ComponentMax(depth) << shift)) | (value << shift);
}

// The byte of a 32-bit pixel in memory that holds component c (or kAlphaComponent), for vector code that works
// on the bytes of many pixels at once.
constexpr int ComponentByte32(int c)
{
    const int fromBottom = ComponentShift(32, c) / 8;
    return std::endian::native == std::endian::little ? fromBottom : 3 - fromBottom;
}

// 32-bit pixels.
constexpr UInt32 Red32(UInt32 pixel)
{
    return ComponentOf(32, pixel, kRedComponent);
}
constexpr UInt32 Green32(UInt32 pixel)
{
    return ComponentOf(32, pixel, kGreenComponent);
}
constexpr UInt32 Blue32(UInt32 pixel)
{
    return ComponentOf(32, pixel, kBlueComponent);
}
constexpr UInt32 Pixel32(UInt32 red, UInt32 green, UInt32 blue)
{
    return PixelOf(32, red, green, blue);
}
// The grey pixel whose three components are all value.
constexpr UInt32 GreyPixel32(UInt32 value)
{
    return value * 0x010101u;
}

// 16-bit pixels.
constexpr UInt32 Red16(UInt32 pixel)
{
    return ComponentOf(16, pixel, kRedComponent);
}
constexpr UInt32 Green16(UInt32 pixel)
{
    return ComponentOf(16, pixel, kGreenComponent);
}
constexpr UInt32 Blue16(UInt32 pixel)
{
    return ComponentOf(16, pixel, kBlueComponent);
}
constexpr UInt16 Pixel16(UInt32 red, UInt32 green, UInt32 blue)
{
    return UInt16(PixelOf(16, red, green, blue));
}

// Component widths: 5 bits to 8 repeats the top bits; 8 to 5 keeps the top five.
constexpr UInt32 Widen5To8(UInt32 c)
{
    return (c << 3) | (c >> 2);
}
constexpr UInt32 Narrow8To5(UInt32 c)
{
    return c >> 3;
}

// Components of 16 bits, as colours hold them, from and to the 5 or 8 bits of a pixel: widening repeats the
// bits, narrowing keeps the top ones.
constexpr UInt16 Expand5(UInt32 c)
{
    return UInt16((c << 11) | (c << 6) | (c << 1) | (c >> 4));
}
constexpr UInt16 Expand8(UInt32 c)
{
    return UInt16(c * 257);
}
constexpr UInt16 ComponentTo16(int depth, UInt32 c)
{
    return depth == 16 ? Expand5(c) : Expand8(c);
}
constexpr UInt32 ComponentFrom16(int depth, UInt16 c)
{
    return UInt32(c) >> (16 - ComponentBits(depth));
}

constexpr UInt32 Pixel16To32(UInt32 pixel)
{
    return Pixel32(Widen5To8(Red16(pixel)), Widen5To8(Green16(pixel)), Widen5To8(Blue16(pixel)));
}
constexpr UInt16 Pixel32To16(UInt32 pixel)
{
    return Pixel16(Narrow8To5(Red32(pixel)), Narrow8To5(Green32(pixel)), Narrow8To5(Blue32(pixel)));
}

// A 32-bit pixel at any address of a row (the rows of some maps are not word aligned).
inline UInt32 LoadPixel32(const void* at)
{
    UInt32 pixel;
    std::memcpy(&pixel, at, sizeof pixel);
    return pixel;
}
inline void StorePixel32(void* at, UInt32 pixel)
{
    std::memcpy(at, &pixel, sizeof pixel);
}
inline UInt16 LoadPixel16(const void* at)
{
    UInt16 pixel;
    std::memcpy(&pixel, at, sizeof pixel);
    return pixel;
}
inline void StorePixel16(void* at, UInt16 pixel)
{
    std::memcpy(at, &pixel, sizeof pixel);
}

} // namespace toolbox
