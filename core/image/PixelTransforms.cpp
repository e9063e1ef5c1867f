#include "image/PixelTransforms.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Whole-word pixels are turned in square blocks of 16 bytes a row (16, 8 or 4 pixels), each read as rows,
// transposed in registers and written as rows of the turned image. The blocks go along a band of source rows
// one block high: taller bands, whose rows fall into the same cache sets when the row bytes are a power of
// two, were slower. Pixels beyond the last whole block are moved one by one.
template <typename Pixel> constexpr long kBlockSide = 16 / long(sizeof(Pixel));

#if defined(__SSE2__)
template <long kBytes> __m128i InterleaveLow(__m128i a, __m128i b)
{
    if constexpr (kBytes == 1)
        return _mm_unpacklo_epi8(a, b);
    else if constexpr (kBytes == 2)
        return _mm_unpacklo_epi16(a, b);
    else if constexpr (kBytes == 4)
        return _mm_unpacklo_epi32(a, b);
    else
        return _mm_unpacklo_epi64(a, b);
}

template <long kBytes> __m128i InterleaveHigh(__m128i a, __m128i b)
{
    if constexpr (kBytes == 1)
        return _mm_unpackhi_epi8(a, b);
    else if constexpr (kBytes == 2)
        return _mm_unpackhi_epi16(a, b);
    else if constexpr (kBytes == 4)
        return _mm_unpackhi_epi32(a, b);
    else
        return _mm_unpackhi_epi64(a, b);
}

// One step of the transposition: neighbouring rows interleaved by elements of kBytes, the low halves to the
// first half of the rows. After the steps from the pixel's size to 8 bytes, row k holds the block's column
// whose index is k with its bits reversed.
template <long kBytes, long kSide> [[gnu::always_inline]] inline void InterleaveRows(__m128i (&rows)[kSide])
{
    __m128i next[kSide];
#pragma GCC unroll 16
    for (long j = 0; j < kSide / 2; ++j) {
        next[j] = InterleaveLow<kBytes>(rows[2 * j], rows[2 * j + 1]);
        next[j + kSide / 2] = InterleaveHigh<kBytes>(rows[2 * j], rows[2 * j + 1]);
    }
    std::copy(std::begin(next), std::end(next), std::begin(rows));
    if constexpr (kBytes < 8)
        InterleaveRows<kBytes * 2, kSide>(rows);
}

constexpr long BitsReversed(long index, long side)
{
    long reversed = 0;
    for (long bit = 1; bit < side; bit <<= 1)
        reversed = (reversed << 1) | ((index & bit) ? 1 : 0);
    return reversed;
}
#endif

// Turns the block at source into the block at destination (both their top left corners).
template <typename Pixel>
[[gnu::always_inline]] inline void TurnBlock(const char* source, long sourceRowBytes, char* destination, long destinationRowBytes, bool anticlockwise)
{
    constexpr long kSide = kBlockSide<Pixel>;
#if defined(__SSE2__)
    // Clockwise, the block's last source row becomes the first destination column: rows are read bottom up.
    // Every loop is unrolled, so that the block stays in registers and the bit-reversed indices are constants.
    __m128i rows[kSide];
#pragma GCC unroll 16
    for (long r = 0; r < kSide; ++r)
        rows[r] = _mm_loadu_si128(
            reinterpret_cast<const __m128i*>(source + (anticlockwise ? r : kSide - 1 - r) * sourceRowBytes));
    InterleaveRows<long(sizeof(Pixel)), kSide>(rows);
#pragma GCC unroll 16
    for (long c = 0; c < kSide; ++c)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + (anticlockwise ? kSide - 1 - c : c) * destinationRowBytes),
            rows[BitsReversed(c, kSide)]);
#else
    for (long r = 0; r < kSide; ++r)
        for (long c = 0; c < kSide; ++c) {
            long row = anticlockwise ? kSide - 1 - c : c, column = anticlockwise ? r : kSide - 1 - r;
            std::memcpy(destination + row * destinationRowBytes + column * long(sizeof(Pixel)),
                source + r * sourceRowBytes + c * long(sizeof(Pixel)), sizeof(Pixel));
        }
#endif
}

// Where source pixel (r, c) of an image width by height lands in the turned image.
struct TurnedPlace {
    long row, column;
};
inline TurnedPlace TurnedPlaceOf(long r, long c, long width, long height, bool anticlockwise)
{
    return anticlockwise ? TurnedPlace { width - 1 - c, r } : TurnedPlace { c, height - 1 - r };
}

template <typename Pixel>
void TurnPixelsOneByOne(const char* source, char* destination, long width, long height, bool anticlockwise,
    long sourceRowBytes, long destinationRowBytes, long firstRow, long firstColumn, long lastColumn)
{
    for (long r = firstRow; r < height; ++r)
        for (long c = firstColumn; c < lastColumn; ++c) {
            TurnedPlace to = TurnedPlaceOf(r, c, width, height, anticlockwise);
            std::memcpy(destination + to.row * destinationRowBytes + to.column * long(sizeof(Pixel)),
                source + r * sourceRowBytes + c * long(sizeof(Pixel)), sizeof(Pixel));
        }
}

template <typename Pixel>
void TransformWholePixels(const char* source, char* destination, const Rect* bounds, bool anticlockwise,
    long sourceRowBytes, long destinationRowBytes)
{
    constexpr long kSide = kBlockSide<Pixel>;
    long width = long(bounds->right) - bounds->left;
    long height = long(bounds->bottom) - bounds->top;
    if (width <= 0 || height <= 0)
        return;
    const long blockRows = height / kSide * kSide, blockColumns = width / kSide * kSide;
    for (long r = 0; r < blockRows; r += kSide)
        for (long c0 = 0; c0 < blockColumns; c0 += kSide) {
            // The block's corner in the turned image: the turned place of its source corner opposite.
            TurnedPlace to = TurnedPlaceOf(
                anticlockwise ? r : r + kSide - 1, anticlockwise ? c0 + kSide - 1 : c0, width, height, anticlockwise);
            TurnBlock<Pixel>(source + r * sourceRowBytes + c0 * long(sizeof(Pixel)), sourceRowBytes,
                destination + to.row * destinationRowBytes + to.column * long(sizeof(Pixel)), destinationRowBytes,
                anticlockwise);
        }
    TurnPixelsOneByOne<Pixel>(
        source, destination, width, height, anticlockwise, sourceRowBytes, destinationRowBytes, 0, blockColumns, width);
    TurnPixelsOneByOne<Pixel>(source, destination, width, height, anticlockwise, sourceRowBytes, destinationRowBytes,
        blockRows, 0, blockColumns);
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
