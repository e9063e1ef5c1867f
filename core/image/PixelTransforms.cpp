#include "image/PixelTransforms.h"

#include <algorithm>
#include <cstring>

namespace {

// Pixels of depth bits packed into bytes, the leftmost in the most significant bits; 16 and 32 bits are
// whole words in the processor's order.
UInt32 ReadPixel(const char* row, long column, int depth)
{
    const auto* bytes = reinterpret_cast<const UInt8*>(row);
    switch (depth) {
    case 32: {
        UInt32 word;
        std::memcpy(&word, bytes + column * 4, 4);
        return word;
    }
    case 16: {
        UInt16 word;
        std::memcpy(&word, bytes + column * 2, 2);
        return word;
    }
    case 8:
        return bytes[column];
    default: {
        long bit = column * depth;
        int shift = 8 - depth - int(bit & 7);
        return (bytes[bit >> 3] >> shift) & ((1u << depth) - 1);
    }
    }
}

void WritePixel(char* row, long column, int depth, UInt32 value)
{
    auto* bytes = reinterpret_cast<UInt8*>(row);
    switch (depth) {
    case 32:
        std::memcpy(bytes + column * 4, &value, 4);
        return;
    case 16: {
        UInt16 word = UInt16(value);
        std::memcpy(bytes + column * 2, &word, 2);
        return;
    }
    case 8:
        bytes[column] = UInt8(value);
        return;
    default: {
        long bit = column * depth;
        int shift = 8 - depth - int(bit & 7);
        UInt8 mask = UInt8(((1u << depth) - 1) << shift);
        if (depth == 1) {
            // Only set bits: the destination was cleared by the caller.
            if (value & 1)
                bytes[bit >> 3] |= mask;
            return;
        }
        bytes[bit >> 3] = UInt8((bytes[bit >> 3] & ~mask) | ((value << shift) & mask));
        return;
    }
    }
}

void TransformPixels(int depth, const char* source, char* destination, const Rect* bounds, bool anticlockwise,
    long sourceRowBytes, long destinationRowBytes)
{
    long width = long(bounds->right) - bounds->left;
    long height = long(bounds->bottom) - bounds->top;
    if (width <= 0 || height <= 0)
        return;
    for (long r = 0; r < height; r++) {
        const char* sourceRow = source + r * sourceRowBytes;
        for (long c = 0; c < width; c++) {
            long destRow = anticlockwise ? width - 1 - c : c;
            long destColumn = anticlockwise ? r : height - 1 - r;
            WritePixel(destination + destRow * destinationRowBytes, destColumn, depth, ReadPixel(sourceRow, c, depth));
        }
    }
}

// Whole-word pixels, turned in square tiles so that both the rows read and the rows written stay in the cache.
template <typename Pixel>
void TransformWholePixels(const char* source, char* destination, const Rect* bounds, bool anticlockwise,
    long sourceRowBytes, long destinationRowBytes)
{
    constexpr long kTile = 64;
    long width = long(bounds->right) - bounds->left;
    long height = long(bounds->bottom) - bounds->top;
    for (long r0 = 0; r0 < height; r0 += kTile) {
        long r1 = std::min(height, r0 + kTile);
        for (long c0 = 0; c0 < width; c0 += kTile) {
            long c1 = std::min(width, c0 + kTile);
            for (long c = c0; c < c1; c++) {
                Pixel* out
                    = reinterpret_cast<Pixel*>(destination + (anticlockwise ? width - 1 - c : c) * destinationRowBytes);
                const char* in = source + c * long(sizeof(Pixel));
                if (anticlockwise) {
                    for (long r = r0; r < r1; r++)
                        std::memcpy(out + r, in + r * sourceRowBytes, sizeof(Pixel));
                } else {
                    for (long r = r0; r < r1; r++)
                        std::memcpy(out + (height - 1 - r), in + r * sourceRowBytes, sizeof(Pixel));
                }
            }
        }
    }
}

} // namespace

void Transform1BitPixels(char* source, char* destination, Rect* sourceBounds, unsigned char anticlockwise,
    long sourceRowBytes, long destinationRowBytes)
{
    TransformPixels(1, source, destination, sourceBounds, anticlockwise, sourceRowBytes, destinationRowBytes);
}

void Transform2BitPixels(char* source, char* destination, Rect* sourceBounds, unsigned char anticlockwise,
    long sourceRowBytes, long destinationRowBytes)
{
    TransformPixels(2, source, destination, sourceBounds, anticlockwise, sourceRowBytes, destinationRowBytes);
}

void Transform4BitPixels(char* source, char* destination, Rect* sourceBounds, unsigned char anticlockwise,
    long sourceRowBytes, long destinationRowBytes)
{
    TransformPixels(4, source, destination, sourceBounds, anticlockwise, sourceRowBytes, destinationRowBytes);
}

void Transform8BitPixels(char* source, char* destination, Rect* sourceBounds, unsigned char anticlockwise,
    long sourceRowBytes, long destinationRowBytes)
{
    TransformWholePixels<UInt8>(source, destination, sourceBounds, anticlockwise, sourceRowBytes, destinationRowBytes);
}

void Transform16BitPixels(char* source, char* destination, Rect* sourceBounds, unsigned char anticlockwise,
    long sourceRowBytes, long destinationRowBytes)
{
    TransformWholePixels<UInt16>(source, destination, sourceBounds, anticlockwise, sourceRowBytes, destinationRowBytes);
}

void Transform32BitPixels(char* source, char* destination, Rect* sourceBounds, unsigned char anticlockwise,
    long sourceRowBytes, long destinationRowBytes)
{
    TransformWholePixels<UInt32>(source, destination, sourceBounds, anticlockwise, sourceRowBytes, destinationRowBytes);
}
