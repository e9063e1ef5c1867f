/*
 * Gives uniform access to pixels of 1 to 32 bits. The constructor checks a map once and sets
 * mValid only when every test passes; the other methods do no checking, so callers must ask
 * IsValid first and stay inside the bounds. Each accessor turns a coordinate into a row address
 * and an offset from the left bound. The span and block methods have fast paths for some depths
 * and otherwise go pixel by pixel through Get and Set.
 */
#include "toolbox/quickdraw/PixelAccess.h"

#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/storage/MacMemory.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace toolbox {

namespace {

// count 32-bit pixels from pixels on set to value, four a store where the rows are long enough.
void FillWords(UInt32* pixels, int count, UInt32 value)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i four = _mm_set1_epi32(int(value));
    // For 10 pixels, two stores cover 8 and the loop below sets the last 2. The unaligned store is
    // needed because a span may begin at any pixel.
    for (; i + 4 <= count; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i), four);
#endif
    for (; i < count; ++i)
        pixels[i] = value;
}

} // namespace

PixelAccess::PixelAccess(const BitMap* bits)
{
    // Each early return leaves mValid false.
    if (!bits || !bits->baseAddr)
        return;
    mBase = reinterpret_cast<UInt8*>(bits->baseAddr);
    mBounds = bits->bounds;
    bool isPixMap = (bits->rowBytes & 0x8000) != 0;
    // A PixMap gives up one high bit of rowBytes to its flag, a BitMap the top two.
    mRowBytes = bits->rowBytes & (isPixMap ? 0x7FFF : 0x3FFF);
    if (isPixMap) {
        auto pm = reinterpret_cast<const PixMap*>(bits);
        mDepth = pm->pixelSize;
        mTable = pm->pmTable;
        // Pixels that QuickDraw allocated may have been purged.
        GrafPtr owner = WorldOfPixMap(pm);
        // The owner's handle is the current truth, while baseAddr may be stale. A purged handle
        // gives null, and the map stays invalid.
        if (owner && owner->portPixels)
            mBase = reinterpret_cast<UInt8*>(*owner->portPixels);
        if (!mBase)
            return;
    } else {
        mDepth = 1;
        mTable = BitMapColorTable();
    }
    bool depthOK = mDepth == 1 || mDepth == 2 || mDepth == 4 || mDepth == 8 || mDepth == 16 || mDepth == 32;
    if (!depthOK)
        return;
    // Depth 4 gives 0xF. Depth 32 is set apart because shifting a 32-bit value by 32 is undefined.
    mMask = mDepth == 32 ? 0xFFFFFFFFu : ((1u << mDepth) - 1);
    long width = long(mBounds.right) - mBounds.left;
    long height = long(mBounds.bottom) - mBounds.top;
    if (width < 0 || height < 0 || width > kMaxPixelMapSide || height > kMaxPixelMapSide)
        return;
    // Compares in bits: 10 pixels of 4 bits need 40, so at least 5 bytes a row.
    if (mRowBytes * 8 < width * mDepth)
        return;
    if (!IsDirect() && !IsValidColorTable(mTable))
        return;
    mValid = true;
}

UInt32 PixelAccess::Get(int h, int v) const
{
    const UInt8* row = RowAddress(v);
    long x = h - mBounds.left;
    switch (mDepth) {
    case 32:
        // 16- and 32-bit pixels are read in the machine's own byte order.
        return reinterpret_cast<const UInt32*>(row)[x];
    case 16:
        return reinterpret_cast<const UInt16*>(row)[x];
    case 8:
        return row[x];
    default: {
        long bit = x * mDepth;
        // The leftmost pixel sits in the high bits of a byte. At depth 2, x = 5 starts at bit 10:
        // byte 1, bit 2 of it, so the shift is 8 - 2 - 2 = 4.
        int shift = 8 - mDepth - int(bit & 7);
        return (row[bit >> 3] >> shift) & mMask;
    }
    }
}

void PixelAccess::Set(int h, int v, UInt32 value) const
{
    UInt8* row = RowAddress(v);
    long x = h - mBounds.left;
    switch (mDepth) {
    case 32:
        reinterpret_cast<UInt32*>(row)[x] = value;
        break;
    case 16:
        reinterpret_cast<UInt16*>(row)[x] = UInt16(value);
        break;
    case 8:
        row[x] = UInt8(value);
        break;
    default: {
        long bit = x * mDepth;
        int shift = 8 - mDepth - int(bit & 7);
        UInt8& byte = row[bit >> 3];
        // Clears only this pixel's bits before putting in the new ones, so its neighbours in the
        // byte survive. Masking value keeps excess bits from spilling into them.
        byte = UInt8((byte & ~(mMask << shift)) | ((value & mMask) << shift));
        break;
    }
    }
}

void PixelAccess::ReadSpan(int h, int v, int count, UInt32* values) const
{
    const UInt8* row = RowAddress(v);
    long x = h - mBounds.left;
    if (mDepth == 32) {
        // A 32-bit pixel is stored just as values holds it, so the row is copied whole; count must
        // not be negative.
        std::memcpy(values, row + x * 4, size_t(count) * 4);
    } else if (mDepth == 8) {
        for (int i = 0; i < count; ++i)
            values[i] = row[x + i];
    } else {
        // 16-bit pixels and those smaller than a byte take this path.
        for (int i = 0; i < count; ++i)
            values[i] = Get(h + i, v);
    }
}

void PixelAccess::WriteSpan(int h, int v, int count, const UInt32* values) const
{
    UInt8* row = RowAddress(v);
    long x = h - mBounds.left;
    if (mDepth == 32) {
        std::memcpy(row + x * 4, values, size_t(count) * 4);
    } else if (mDepth == 8) {
        for (int i = 0; i < count; ++i)
            row[x + i] = UInt8(values[i]);
    } else {
        for (int i = 0; i < count; ++i)
            Set(h + i, v, values[i]);
    }
}

void PixelAccess::FillSpan(int h, int v, int count, UInt32 value) const
{
    UInt8* row = RowAddress(v);
    long x = h - mBounds.left;
    if (mDepth == 32) {
        FillWords(reinterpret_cast<UInt32*>(row) + x, count, value);
    } else if (mDepth == 16) {
        std::fill_n(reinterpret_cast<UInt16*>(row) + x, count, UInt16(value));
    } else if (mDepth == 8) {
        // One byte a pixel, so the low byte of value is repeated.
        std::memset(row + x, int(value & 0xFF), size_t(count));
    } else {
        for (int i = 0; i < count; ++i)
            Set(h + i, v, value);
    }
}

void PixelAccess::FillBlock(int h, int top, int bottom, int count, UInt32 value) const
{
    if (mDepth != 32) {
        for (int v = top; v < bottom; ++v)
            FillSpan(h, v, count, value);
        return;
    }
    // Narrow blocks (the sides of a frame) are many rows of a few pixels: one pass down them, no call a row.
    UInt8* row = RowAddress(top) + long(h - mBounds.left) * 4;
    // Rows are mRowBytes apart, padding included, so the pointer steps by that and not by the
    // width. With bottom at or above top nothing is written.
    for (int v = top; v < bottom; ++v, row += mRowBytes) {
        auto* pixels = reinterpret_cast<UInt32*>(row);
        if (count > 8) {
            FillWords(pixels, count, value);
            continue;
        }
        for (int i = 0; i < count; ++i)
            pixels[i] = value;
    }
}

RGBColor PixelAccess::ColorOf(UInt32 value) const
{
    if (IsDirect())
        return DirectColorOf(mDepth, value);
    // ctSize is the last index, not the number of entries: a table of 256 colours has 255, and
    // value 255 is still read.
    if (long(value) > (**mTable).ctSize)
        return { 0, 0, 0 };
    return (**mTable).ctTable[value].rgb;
}

} // namespace toolbox
