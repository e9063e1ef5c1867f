#pragma once

// Answers, without QuickDraw calls, whether a pixel lies inside a region: the region is painted once into an
// 8-bit mask image of its bounds, and each test reads one mask byte.

#include "toolbox/quickdraw/QuickDrawTypes.h"

class CGWorld;
class CRegion;

class CRegionTester {
public:
    // No region: no mask, and every point of the widest bounds counts as inside. An empty region: no mask and
    // empty bounds, so no point is inside. Fails with -108 when the mask cannot be made.
    explicit CRegionTester(RgnHandle region);
    explicit CRegionTester(const CRegion& region);
    ~CRegionTester();
    CRegionTester(const CRegionTester&) = delete;
    CRegionTester& operator=(const CRegionTester&) = delete;

    // Inside when within the bounds (right and bottom edges excluded) and the mask byte there is not 0; a
    // tester without a mask answers inside for every point of its bounds.
    Boolean Contains(long h, long v) const
    {
        long column = h - fBounds.left;
        long row = v - fBounds.top;
        if (column < 0 || row < 0 || h >= fBounds.right || v >= fBounds.bottom)
            return false;
        return !fBaseAddress || fBaseAddress[row * fRowBytes + column] != 0;
    }

    const Rect& GetBounds() const { return fBounds; }
    // The first mask byte, at the bounds' top-left; null without a mask.
    const UInt8* GetBaseAddress() const { return fBaseAddress; }
    long GetRowBytes() const { return fRowBytes; }
    Boolean HasMask() const { return fBaseAddress != nullptr; }

private:
    void BuildMask(RgnHandle region);
    void PaintMask(RgnHandle region);
    void DisposeMask() noexcept;

    CGWorld* fMask;
    Rect fBounds;
    const UInt8* fBaseAddress;
    SInt32 fRowBytes;
};
