/*
 * Cuts a strip of markers into QuickDraw regions once, so that drawing one takes only a shift and
 * a PaintRgn; colour icons are instead loaded and released on each call.
 */
#include "XYPointIcons.h"

#include "foundation/Failure.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "toolbox/quickdraw/Icons.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Regions.h"

#include <algorithm>

XYPointIcons::XYPointIcons()
{
    CGWorld picture { short(kPicture) };
    Rect bounds;
    picture.GetSize(&bounds);
    OffsetRect(&bounds, short(-bounds.left), short(-bounds.top));
    picture.SetBoundsOrigin(0, 0);
    CGWorld bits(&bounds, 1, nullptr, 0);
    bits.SetBoundsOrigin(0, 0);
    bits.CopyIn(&picture, &bounds, &bounds, srcCopy, nullptr);
    CRegion all;
    {
        CGWLocker lock(bits, false);
        FailIfOSErr(BitMapToRegion(all, bits.GetPortBits()));
    }
    for (short n = 0; n < kCount; ++n) {
        itsMarkers[n] = all;
        // Marker n lies in columns n * 9 to n * 9 + 9: marker 2 is cut out between 18 and 27, then
        // moved 18 to the left so that its square starts at 0.
        itsMarkers[n].SectWith(CRegion(Rect { 0, short(n * kSide), kSide, short(n * kSide + kSide) }));
        OffsetRgn(itsMarkers[n], short(-n * kSide), 0);
    }
}

void XYPointIcons::Plot(short n, Point centre) const
{
    RgnHandle marker = itsMarkers[size_t(std::clamp<short>(n, 0, short(kCount - 1)))];
    PenState pen;
    GetPenState(&pen);
    PenNormal();
    const short h = short(centre.h - 4), v = short(centre.v - 4);
    // The stored region itself is moved, not a copy, so it must be moved back by the same amount,
    // or the next plot of this marker would land in the wrong place.
    OffsetRgn(marker, h, v);
    PaintRgn(marker);
    OffsetRgn(marker, short(-h), short(-v));
    SetPenState(&pen);
}

void XYPointIcons::PlotColourIcon(short id, Point anchor, bool centred)
{
    CIconHandle icon = GetCIcon(id);
    if (!icon)
        return;
    Rect r = (**icon).iconPMap.bounds;
    short h = short(anchor.h - r.left);
    short v = short(anchor.v - r.top);
    if (centred) {
        h = short(h - (r.right - r.left) / 2);
        v = short(v - (r.bottom - r.top) / 2);
    }
    OffsetRect(&r, h, v);
    PlotCIconHandle(&r, kAlignAbsoluteCenter, kTransformNone, icon);
    DisposeCIcon(icon);
}
