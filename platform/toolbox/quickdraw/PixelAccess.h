#pragma once

// Reads and writes the pixels of a bit map or pixel map of any depth, and turns pixel values into
// colours and direct colours into pixel values. Coordinates are those of the map's bounds; callers keep
// them inside the bounds.

#include "toolbox/base/PixelComponents.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"

namespace toolbox {

// The pixel of a direct colour in a 16- or 32-bit map.
inline UInt32 DirectPixelOf(int depth, const RGBColor& color)
{
    return PixelOf(depth, ComponentFrom16(depth, color.red), ComponentFrom16(depth, color.green),
        ComponentFrom16(depth, color.blue));
}

// The colour of a pixel of a 16- or 32-bit map.
inline RGBColor DirectColorOf(int depth, UInt32 pixel)
{
    return { ComponentTo16(depth, ComponentOf(depth, pixel, kRedComponent)),
        ComponentTo16(depth, ComponentOf(depth, pixel, kGreenComponent)),
        ComponentTo16(depth, ComponentOf(depth, pixel, kBlueComponent)) };
}

class PixelAccess {
public:
    // bits is a BitMap (1 bit, black and white) or, with the flag 0x8000 in rowBytes, a PixMap.
    explicit PixelAccess(const BitMap* bits);

    // A map with pixels, a depth of 1, 2, 4, 8, 16 or 32, rows long enough for its width, a colour table
    // when indexed, and sides of at most kMaxPixelMapSide.
    bool IsValid() const { return mValid; }
    int Depth() const { return mDepth; }
    bool IsDirect() const { return mDepth >= 16; }
    CTabHandle Table() const { return mTable; }
    const Rect& Bounds() const { return mBounds; }
    long RowBytes() const { return mRowBytes; }
    UInt8* RowAddress(int v) const { return mBase + long(v - mBounds.top) * mRowBytes; }
    // The value with every bit of a pixel set.
    UInt32 PixelMask() const { return mMask; }

    UInt32 Get(int h, int v) const;
    void Set(int h, int v, UInt32 value) const;
    // count pixels of row v from h on, into or out of values.
    void ReadSpan(int h, int v, int count, UInt32* values) const;
    void WriteSpan(int h, int v, int count, const UInt32* values) const;
    // Sets count pixels of row v from h on to value.
    void FillSpan(int h, int v, int count, UInt32 value) const;
    // Sets count pixels from h on in each row from top to bottom - 1 to value.
    void FillBlock(int h, int top, int bottom, int count, UInt32 value) const;

    // The colour of a pixel value (16-bit components); an index beyond the table reads as black.
    RGBColor ColorOf(UInt32 value) const;
    // The direct pixel value of a colour (depth 16 or 32 only).
    UInt32 DirectValueOf(const RGBColor& color) const { return DirectPixelOf(mDepth, color); }

    // The bits per component of a direct map, for the indexed ones 16.
    int ComponentBits() const { return mDepth == 16 ? 5 : (mDepth == 32 ? 8 : 16); }

private:
    UInt8* mBase = nullptr;
    long mRowBytes = 0;
    Rect mBounds {};
    int mDepth = 0;
    UInt32 mMask = 0;
    CTabHandle mTable = nullptr;
    bool mValid = false;
};

} // namespace toolbox
