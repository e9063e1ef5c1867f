/*
 * Holds a 1-bit image as rows of 64-bit words, changes it by neighbour steps and writes it back to
 * an image of the same size. Step reads one plane and writes another, padding the source rows with
 * PaddedRows and adding up neighbours with NeighbourCount; Square works in place through
 * SquarePass. Loading, stepping and inverting mask the last word of each row, so that the bits
 * past the width stay clear, which the word by word comparison of two planes depends on.
 */
#include "CBitPlane.h"

#include "foundation/Failure.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"

#include <algorithm>
#include <cstring>

namespace {

// The image answers its row bytes without the pixel map's flag bits.
long RowBytesOf(const CGWorld& image)
{
    return image.GetRowBytes();
}

void RequireOneBit(const CGWorld& image)
{
    if (image.GetDepth() != 1)
        Failure(paramErr, 0);
}

// Rows as a step reads them, one word of the outside on each side: for an erosion (which works on the clear
// pixels) flipped, with the pixels past the edges, and the rows above and below the image, counting as clear
// pixels of the image.
class PaddedRows {
public:
    // Flip is all ones for an erosion and zero for a dilation. The extra word at each end of a row
    // lets Step read the words beside any word without testing for the edge. The row pointers
    // point into store, so a copied object would still read the first one's rows.
    PaddedRows(long count, UInt64 tail, UInt64 flip)
        : count(count)
        , tail(tail)
        , flip(flip)
        , store(size_t(3 * (count + 2)))
    {
        for (int k = 0; k < 3; ++k)
            rows[k] = store.data() + k * (count + 2);
    }
    // Row k (0 above, 1 centre, 2 below) from the image's row, or the outside when there is none.
    void Load(int k, const UInt64* row)
    {
        UInt64* to = rows[k];
        to[0] = to[count + 1] = flip;
        if (!row) {
            std::fill(to + 1, to + count + 1, flip);
            return;
        }
        for (long i = 0; i < count; ++i)
            to[i + 1] = row[i] ^ flip;
        // The bits past the width take the value of the outside. With a width of 70 the last word
        // keeps its top 6 bits and the other 58 become flip, so pixel 69 sees an outside pixel on
        // its right.
        to[count] = (to[count] & tail) | (flip & ~tail);
    }
    // The next row down becomes the centre one.
    void Roll() { std::rotate(rows, rows + 1, rows + 3); }
    const UInt64* operator[](int k) const { return rows[k]; }

private:
    long count;
    UInt64 tail;
    UInt64 flip;
    std::vector<UInt64> store;
    UInt64* rows[3];
};

// Bit-sliced counters of up to 15 set neighbours per pixel.
struct NeighbourCount {
    // Element b holds the binary digit of weight 2^b of all 64 counts.
    UInt64 bit[4] = { 0, 0, 0, 0 };

    // A ripple carry over 64 counters at once: where a pixel's count is 3, adding a set bit clears
    // digits 0 and 1 and sets digit 2, giving 4. Step adds at most eight planes, so no carry is
    // lost past digit 3.
    void Add(UInt64 plane)
    {
        for (UInt64& b : bit) {
            const UInt64 carry = b & plane;
            b ^= plane;
            plane = carry;
        }
    }
    // The pixels whose count is at least threshold (0..15).
    UInt64 AtLeast(unsigned threshold) const
    {
        // The digits are compared from the highest down. Equal marks the pixels whose digits match
        // the threshold so far, greater those already above it. For threshold 3 (0011) and count 5
        // (0101), digit 2 decides: the threshold has 0 there and the count 1.
        UInt64 greater = 0, equal = ~UInt64(0);
        for (int b = 3; b >= 0; --b) {
            if (threshold & (1u << b))
                equal &= bit[b];
            else {
                greater |= equal & bit[b];
                equal &= ~bit[b];
            }
        }
        return greater | equal;
    }
};

// One pass of the classical step over the rows in place: each row's pixels with their left and right neighbours,
// then three of those rows; pixels outside are clear.
template <bool erode> void SquarePass(UInt64* words, long count, long rows, UInt64 tail, UInt64* buffers)
{
    // The buffers hold a padded row of count + 2 words, then the outside row and three ring rows
    // of count words, 5 * count + 2 in all, which is what Square allocates.
    UInt64* padded = buffers;
    UInt64* outside = buffers + count + 2;
    UInt64* ring[3] = { outside + count, outside + 2 * count, outside + 3 * count };
    auto horizontal = [&](long y, UInt64* out) {
        std::copy(words + y * count, words + (y + 1) * count, padded + 1);
        for (long i = 0; i < count; ++i) {
            const UInt64 c = padded[i + 1];
            // The leftmost pixel is the top bit, so a shift right lays each pixel's left neighbour
            // over it; the lowest bit of the word before fills the gap at the top.
            const UInt64 left = (c >> 1) | (padded[i] << 63);
            const UInt64 right = (c << 1) | (padded[i + 2] >> 63);
            out[i] = erode ? c & left & right : c | left | right;
        }
        out[count - 1] &= tail;
    };
    padded[0] = padded[count + 1] = 0;
    std::fill(outside, outside + count, 0);
    const UInt64* above = outside;
    UInt64* centre = ring[0];
    horizontal(0, centre);
    for (long y = 0; y < rows; ++y) {
        // Above and centre occupy the other two ring rows, so this one is free. Row y + 1 is
        // combined from its unchanged pixels here, and only then is row y overwritten, which makes
        // the pass work in place.
        UInt64* next = ring[(y + 1) % 3];
        const UInt64* below = outside;
        if (y + 1 < rows) {
            horizontal(y + 1, next);
            below = next;
        }
        UInt64* out = words + y * count;
        for (long i = 0; i < count; ++i)
            out[i] = erode ? above[i] & centre[i] & below[i] : above[i] | centre[i] | below[i];
        above = centre;
        centre = next;
    }
}

} // namespace

CBitPlane::CBitPlane(long width, long height)
    : width(width)
    , height(height)
    , wordsPerRow((width + 63) / 64)
    , words(size_t(wordsPerRow * height), 0)
{
    if (width <= 0 || height <= 0)
        Failure(paramErr, 0);
}

CBitPlane::CBitPlane(const CGWorld& image)
    : width(0)
    , height(0)
    , wordsPerRow(0)
{
    LoadFrom(image);
}

// The last word holds 1 to 64 used pixels: width 70 gives 6 and a mask of the top 6 bits. A full
// word is answered separately because shifting a 64-bit value by 64 is undefined.
UInt64 CBitPlane::TailMask() const
{
    const long used = width - (wordsPerRow - 1) * 64;
    return used == 64 ? ~UInt64(0) : ~(~UInt64(0) >> used);
}

void CBitPlane::LoadFrom(const CGWorld& image)
{
    RequireOneBit(image);
    Rect bounds;
    image.GetSize(&bounds);
    width = bounds.right - bounds.left;
    height = bounds.bottom - bounds.top;
    if (width <= 0 || height <= 0)
        Failure(paramErr, 0);
    wordsPerRow = (width + 63) / 64;
    words.assign(size_t(wordsPerRow * height), 0);
    // The base address is fetched after the locker is made and used only while it lives.
    CGWLocker locker(image, false);
    const UInt8* base = reinterpret_cast<const UInt8*>(image.GetBaseAddress());
    const long rowBytes = RowBytesOf(image);
    const long usedBytes = (width + 7) / 8;
    const UInt64 tail = TailMask();
    for (long y = 0; y < height; ++y) {
        const UInt8* from = base + y * rowBytes;
        UInt64* to = Row(y);
        long byte = 0;
        for (long i = 0; i < wordsPerRow; ++i) {
            if (byte + 8 <= usedBytes) {
                UInt64 w;
                std::memcpy(&w, from + byte, 8);
                // A little-endian load puts the first byte lowest; the swap brings it to the top,
                // where the leftmost pixels belong.
                to[i] = __builtin_bswap64(w);
                byte += 8;
                continue;
            }
            // Fewer than eight used bytes are left, so the word is built byte by byte and nothing
            // past them is read. At width 70 the second word takes byte 8 and seven zero bytes.
            UInt64 w = 0;
            for (int k = 0; k < 8; ++k, ++byte)
                w = (w << 8) | (byte < usedBytes ? from[byte] : 0);
            to[i] = w;
        }
        to[wordsPerRow - 1] &= tail;
    }
}

void CBitPlane::StoreTo(CGWorld& image) const
{
    RequireOneBit(image);
    Rect bounds;
    image.GetSize(&bounds);
    if (bounds.right - bounds.left != width || bounds.bottom - bounds.top != height)
        Failure(paramErr, 0);
    CGWLocker locker(image, false);
    UInt8* base = reinterpret_cast<UInt8*>(image.GetBaseAddress());
    const long rowBytes = RowBytesOf(image);
    const long usedBytes = (width + 7) / 8;
    for (long y = 0; y < height; ++y) {
        UInt8* to = base + y * rowBytes;
        const UInt64* from = Row(y);
        long byte = 0;
        for (long i = 0; i < wordsPerRow; ++i) {
            const UInt64 w = from[i];
            // Only the used bytes of a row are written; any padding up to the row bytes keeps its
            // contents.
            if (byte + 8 <= usedBytes) {
                const UInt64 swapped = __builtin_bswap64(w);
                std::memcpy(to + byte, &swapped, 8);
                byte += 8;
                continue;
            }
            for (int k = 0; k < 8 && byte < usedBytes; ++k, ++byte)
                to[byte] = UInt8(w >> (56 - 8 * k));
        }
    }
    image.SetStatus(dirtyNotCached);
}

// The position is not checked, so x and y must lie inside the plane. Pixel 70 is bit 57 of word 1.
void CBitPlane::Set(long x, long y, bool on)
{
    const UInt64 bit = UInt64(1) << (63 - (x & 63));
    UInt64& w = Row(y)[x >> 6];
    w = on ? w | bit : w & ~bit;
}

// For pixels 60 to 69, word 0 gives its lowest 4 bits and word 1 its top 6. A word the span does
// not reach gives 0.
UInt64 CBitPlane::SpanBits(long i, long left, long right)
{
    const long first = std::max(left - i * 64, 0L), end = std::min(right - i * 64, 64L);
    if (first >= end)
        return 0;
    const UInt64 fromFirst = ~UInt64(0) >> first;
    return end == 64 ? fromFirst : fromFirst & ~(~UInt64(0) >> end);
}

bool CBitPlane::AnySet(long y, long left, long right) const
{
    left = std::max(left, 0L);
    right = std::min(right, width);
    if (y < 0 || y >= height || left >= right)
        return false;
    const UInt64* row = Row(y);
    // Taking right - 1 keeps the loop off the word after the span: a right of 128 ends at word 1.
    for (long i = left / 64; i <= (right - 1) / 64; ++i)
        if (row[i] & SpanBits(i, left, right))
            return true;
    return false;
}

void CBitPlane::SetSpan(long y, long left, long right)
{
    // Clipping to the width also keeps the bits past it clear.
    left = std::max(left, 0L);
    right = std::min(right, width);
    if (y < 0 || y >= height || left >= right)
        return;
    UInt64* row = Row(y);
    for (long i = left / 64; i <= (right - 1) / 64; ++i)
        row[i] |= SpanBits(i, left, right);
}

void CBitPlane::ClearSpan(long y, long left, long right)
{
    left = std::max(left, 0L);
    right = std::min(right, width);
    if (y < 0 || y >= height || left >= right)
        return;
    UInt64* row = Row(y);
    for (long i = left / 64; i <= (right - 1) / 64; ++i)
        row[i] &= ~SpanBits(i, left, right);
}

void CBitPlane::Clear()
{
    std::fill(words.begin(), words.end(), 0);
}

void CBitPlane::Invert()
{
    const UInt64 tail = TailMask();
    for (long y = 0; y < height; ++y) {
        UInt64* r = Row(y);
        for (long i = 0; i < wordsPerRow; ++i)
            r[i] = ~r[i];
        // The complement has set the bits past the width, so they are cleared again.
        r[wordsPerRow - 1] &= tail;
    }
}

void CBitPlane::Step(const CBitPlane& source, unsigned mask, int n, bool erode)
{
    if (source.width != width || source.height != height || &source == this || n < 0 || n > 7)
        Failure(paramErr, 0);
    // An erosion runs as a dilation of the complement: the rows are flipped on loading and the
    // result is flipped back.
    const UInt64 flip = erode ? ~UInt64(0) : 0;
    PaddedRows rows(wordsPerRow, TailMask(), flip);
    rows.Load(0, nullptr);
    rows.Load(1, source.Row(0));
    for (long y = 0; y < height; ++y) {
        rows.Load(2, y + 1 < height ? source.Row(y + 1) : nullptr);
        UInt64* out = Row(y);
        for (long i = 0; i < wordsPerRow; ++i) {
            UInt64 planes[9];
            for (int k = 0; k < 3; ++k) {
                const UInt64* r = rows[k];
                const UInt64 c = r[i + 1];
                // The planes are numbered like the mask bits, 0 top-left to 8 bottom-right, so bit
                // p of the mask selects plane p.
                planes[3 * k] = (c >> 1) | (r[i] << 63);
                planes[3 * k + 1] = c;
                planes[3 * k + 2] = (c << 1) | (r[i + 2] >> 63);
            }
            NeighbourCount count;
            for (int p = 0; p < 9; ++p)
                if (p != 4 && (mask & (1u << p)))
                    count.Add(planes[p]);
            // More than n is tested as at least n + 1, hence the limit of 7 for n. In an erosion
            // with n 2, a set pixel with three clear chosen neighbours reads 0 in the centre,
            // reaches the threshold of 3 and flips back to clear.
            out[i] = (planes[4] | count.AtLeast(unsigned(n + 1))) ^ flip;
        }
        out[wordsPerRow - 1] &= TailMask();
        rows.Roll();
    }
}

// Each pass equals a Step with all eight neighbours and n 0, but needs no counting and no second
// plane. Three passes reach as far as a 7 x 7 square; a d of 0 or less changes nothing.
void CBitPlane::Square(int d, bool erode)
{
    // A padded row, a row of the outside and three rows of the pixels with their left and right neighbours.
    std::vector<UInt64> buffers(size_t(5 * wordsPerRow + 2));
    const UInt64 tail = TailMask();
    for (int pass = 0; pass < d; ++pass) {
        if (erode)
            SquarePass<true>(words.data(), wordsPerRow, height, tail, buffers.data());
        else
            SquarePass<false>(words.data(), wordsPerRow, height, tail, buffers.data());
    }
}
