#include "BucketFill.h"

#include "foundation/ScopeGuard.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/storage/MacMemory.h"

bool MakeBitMap(const Rect* r, BitMap* bits)
{
    const long width = long(r->right) - r->left;
    const long height = long(r->bottom) - r->top;
    if (width <= 0 || height <= 0)
        return false;
    const long rowBytes = ((width + 15) / 16) * 2;
    Ptr base = NewPtrClear(Size(rowBytes * height));
    if (!base)
        return false;
    bits->baseAddr = base;
    bits->rowBytes = short(rowBytes);
    bits->bounds = { 0, 0, short(height), short(width) };
    return true;
}

bool SeedFillRegion(const BitMap* pixels, const Rect* bounds, Point seed, RgnHandle rgn)
{
    SetEmptyRgn(rgn);
    if (!PtInRect(seed, bounds))
        return false;
    BitMap mask;
    if (!MakeBitMap(bounds, &mask))
        return false;
    ScopeGuard freeMask([&] { DisposePtr(mask.baseAddr); });
    mask.bounds = *bounds;
    SeedCFill(pixels, &mask, bounds, bounds, seed.h, seed.v, nullptr, 0);
    return BitMapToRegion(rgn, &mask) == noErr;
}
