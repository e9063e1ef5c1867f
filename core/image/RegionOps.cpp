/*
 * Reshapes QuickDraw regions. Growing, closing and opening are built on InsetRgn and change the
 * region passed in, while the complement goes to a handle the caller supplies. Hole filling
 * instead paints the region into a temporary 1-bit image, traces the outer edge of what it finds
 * there, and joins the outlines into a new region that the caller must dispose of.
 */
#include "image/RegionOps.h"

#include "foundation/CRegion.h"
#include "foundation/Failure.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/LayerCriteria.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/Regions.h"

namespace {

// Room around the region in the tracing image, so that no part touches its edge.
constexpr short kTraceMargin = 5;

bool BitSet(const UInt8* row, int x)
{
    // The leftmost pixel is the high bit: x = 10 reads byte 1, shifted right by 5.
    return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

// Traces every part of the 1-bit image (the current port) once, top to bottom and left to right, from the
// column left of the first pixel found; each traced part is erased so that it is not found again.
void CollectOutlines(const CGWorld& image, RgnHandle filled)
{
    Rect bounds;
    image.GetSize(&bounds);
    short width = short(bounds.right - bounds.left);
    short height = short(bounds.bottom - bounds.top);
    GWorldPtr port = image.GetGWorldPort();
    for (short y = 0; y < height - 1; ++y) {
        for (short x = 0; x < width - 1; ++x) {
            auto row = reinterpret_cast<const UInt8*>(image.GetBaseAddress()) + long(y) * image.GetRowBytes();
            if (!BitSet(row, x))
                continue;
            long horizontal = 0, vertical = 0, corners = 0;
            RgnHandle outline = TraceOneObject(short(x - 1), y, &horizontal, &vertical, &corners, port);
            FailIfNull(outline);
            UnionRgn(filled, outline, filled);
            // QDError is read before EraseRgn can replace the result, and the outline is disposed
            // of before a failure is raised.
            OSErr unionError = QDError();
            // The outline encloses its holes, so erasing it also clears any smaller part lying
            // inside them, which filled already covers.
            EraseRgn(outline);
            DisposeRgn(outline);
            if (unionError == memFullErr || unionError == rgnTooBigErr)
                Failure(unionError, 0);
        }
    }
}

} // namespace

void GrowRegion(RgnHandle region, short distance)
{
    InsetRgn(region, short(-distance), short(-distance));
}

void CloseRegion(RgnHandle region, short radius)
{
    GrowRegion(region, radius);
    GrowRegion(region, short(-radius));
}

void OpenRegion(RgnHandle region, short radius)
{
    GrowRegion(region, short(-radius));
    if (!EmptyRgn(region))
        GrowRegion(region, radius);
}

void ComplementRegion(const Rect* frame, RgnHandle region, RgnHandle result)
{
    toolbox::OwnedRegion whole;
    FailIfNull(whole.get());
    RectRgn(whole.get(), frame);
    DiffRgn(whole.get(), region, result);
}

RgnHandle FillRegionHoles(RgnHandle region)
{
    Rect bounds;
    GetRegionBounds(region, &bounds);
    // A region spanning columns 100 to 140 gets an image 50 columns wide and is moved by -95, to
    // columns 5 to 45.
    Rect area = { 0, 0, short(bounds.bottom - bounds.top + 2 * kTraceMargin),
        short(bounds.right - bounds.left + 2 * kTraceMargin) };
    CGWorld image(&area, 1, nullptr, 0);
    image.Clear();
    CRegion placed(region);
    OffsetRgn(placed, short(kTraceMargin - bounds.left), short(kTraceMargin - bounds.top));
    toolbox::OwnedRegion filled;
    FailIfNull(filled.get());
    {
        CGWLocker locker(image, true);
        // Black paints 1 bits and white erases to 0, which is what BitSet tests for.
        ForeColor(blackColor);
        BackColor(whiteColor);
        PaintRgn(placed);
        CollectOutlines(image, filled.get());
    }
    OffsetRgn(filled.get(), short(bounds.left - kTraceMargin), short(bounds.top - kTraceMargin));
    return filled.release();
}
