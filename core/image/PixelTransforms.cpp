#include "image/PixelTransforms.h"

#include <algorithm>
#include <cstring>
#include <vector>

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

// Whole-word pixels, turned a band of source rows at a time: a band is as many rows as fill one cache line of
// a destination row, so that each destination line is written whole, once. A piece of the band is gathered
// first into a tile, already turned, which stays in the cache whatever the images' row strides.
template <typename Pixel>
void TransformWholePixels(const char* source, char* destination, const Rect* bounds, bool anticlockwise,
    long sourceRowBytes, long destinationRowBytes)
{
    constexpr long kBandRows = 64 / long(sizeof(Pixel));
    constexpr long kTileColumns = 256;
    constexpr long kPixelBytes = long(sizeof(Pixel));
    long width = long(bounds->right) - bounds->left;
    long height = long(bounds->bottom) - bounds->top;
    if (width <= 0 || height <= 0)
        return;
    std::vector<Pixel> tile(size_t(kTileColumns * kBandRows));
    for (long r0 = 0; r0 < height; r0 += kBandRows) {
        long rows = std::min(kBandRows, height - r0);
        // Clockwise, source row r lands at destination column height - 1 - r: the band's rows run backwards.
        long firstColumn = anticlockwise ? r0 : height - r0 - rows;
        for (long c0 = 0; c0 < width; c0 += kTileColumns) {
            long columns = std::min(kTileColumns, width - c0);
            for (long r = 0; r < rows; r++) {
                const char* in = source + (r0 + r) * sourceRowBytes + c0 * kPixelBytes;
                Pixel* slot = tile.data() + (anticlockwise ? r : rows - 1 - r);
                for (long c = 0; c < columns; c++)
                    std::memcpy(slot + c * kBandRows, in + c * kPixelBytes, sizeof(Pixel));
            }
            for (long c = 0; c < columns; c++) {
                long row = anticlockwise ? width - 1 - (c0 + c) : c0 + c;
                std::memcpy(destination + row * destinationRowBytes + firstColumn * kPixelBytes,
                    tile.data() + c * kBandRows, size_t(rows) * sizeof(Pixel));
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
