#include "image/CImageSelection.h"

#include "documents/CLayerPanorama.h"
#include "foundation/Failure.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "toolbox/Regions.h"

#include <bit>

CImageSelection::CImageSelection(CLayerPanorama* view)
    : CBureaucrat(view)
    , itsView(view)
    , itsRegion(NewRgn())
{
    if (!itsRegion)
        Failure(memFullErr, 0);
}

CImageSelection::~CImageSelection()
{
    DisposeRgn(itsRegion);
}

RgnHandle CImageSelection::GetSelectionRgn() const
{
    RgnHandle copy = NewRgn();
    if (copy)
        CopyRgn(itsRegion, copy);
    return copy;
}

void CImageSelection::GetSelectionBounds(Rect* bounds) const
{
    GetRegionBounds(itsRegion, bounds);
}

void CImageSelection::SetSelectionRect(const Rect* r)
{
    RectRgn(itsRegion, r);
}

long CImageSelection::CalcTrueArea(short* width, short* height) const
{
    *width = *height = 0;
    if (EmptyRgn(itsRegion))
        return 0;
    Rect bounds;
    GetRegionBounds(itsRegion, &bounds);
    *width = short(bounds.right - bounds.left);
    *height = short(bounds.bottom - bounds.top);

    RgnHandle atOrigin = GetSelectionRgn();
    if (!atOrigin)
        Failure(memFullErr, 0);
    OffsetRgn(atOrigin, short(-bounds.left), short(-bounds.top));
    Rect imageBounds = { 0, 0, *height, *width };
    long count = 0;
    try {
        CGWorld mask(&imageBounds, 1, nullptr, 0);
        mask.Clear();
        CGWLocker locker(mask, true);
        ForeColor(blackColor);
        PaintRgn(atOrigin);
        const UInt8* row = reinterpret_cast<const UInt8*>(mask.GetBaseAddress());
        long fullBytes = *width / 8;
        UInt8 lastMask = UInt8(0xFF00 >> (*width % 8));
        for (short v = 0; v < *height; ++v, row += mask.GetRowBytes()) {
            for (long byte = 0; byte < fullBytes; ++byte)
                count += std::popcount(row[byte]);
            if (lastMask)
                count += std::popcount(UInt8(row[fullBytes] & lastMask));
        }
    } catch (...) {
        DisposeRgn(atOrigin);
        throw;
    }
    DisposeRgn(atOrigin);
    return count;
}
