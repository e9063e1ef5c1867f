#pragma once

// One row of TIFF samples to or from one row of an image, each in a single pass: byte order and bounds of
// 16-bit samples, packed 12-bit samples, 8-bit RGB in one plane or three and the big-endian 5-bit RGB words of
// thousands-of-colours pixels. Image rows hold native pixels (PixelComponents.h).

#include "toolbox/base/MacTypes.h"

namespace TiffRows {

// Bytes of a row of packed 12-bit samples: one and a half a sample, a last half byte rounded up.
constexpr long PackedLineBytes(long width)
{
    return (3 * width + 1) / 2;
}

// Bytes of a row of whole-byte grey samples: 1, 2, 4 and 8 bits packed, 9 to 16 in two bytes; 0 for other
// depths.
long GreyLineBytes(long depth, long width);

// 16-bit samples in the file's order (swapped: not the processor's), none above most.
void ReadSamples16(const UInt8* from, UInt16* to, long width, bool swapped, UInt16 most);
// Packed 12-bit samples, each pair three bytes, big-endian whatever the file's order.
void UnpackSamples12(const UInt8* from, UInt16* to, long width);
// R, G, B bytes to 32-bit pixels.
void ReadChunkyRGB(const UInt8* from, UInt8* to, long width);
// One component (PixelComponents.h) of 32-bit pixels from a plane's bytes.
void ReadPlane(const UInt8* from, UInt8* to, long width, int component);
// Big-endian 5-bit RGB words to 16-bit pixels.
void ReadPixels15(const UInt8* from, UInt8* to, long width);

// Deep samples to big-endian 16-bit samples.
void WriteSamples16(const UInt16* from, UInt8* to, long width);
// 32-bit (depth 32) or 16-bit (depth 16) pixels to R, G, B bytes.
void WriteRGB(const UInt8* from, UInt8* to, long width, int depth);

} // namespace TiffRows
