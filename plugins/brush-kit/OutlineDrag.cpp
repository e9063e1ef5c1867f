/*
 * Drags a region by XOR framing in view coordinates, shifting the caller's own region in place and
 * mapping it back to image coordinates once the button is up.
 */
#include "OutlineDrag.h"

#include "documents/CLayerPanorama.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Regions.h"

namespace {

constexpr Pattern kGrey { { 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55 } };

} // namespace

void DragOutline(CLayerPanorama* panorama, RgnHandle outline, Point where)
{
    panorama->Prepare(true);
    panorama->MapRgnFromImage(outline);
    Rect bounds;
    GetRegionBounds(outline, &bounds);
    panorama->MapPointFromImage(&where);
    // A region spanning 10 to 50 with the click at 100 moves by 100 - 10 - 20 = 70, to 80..120.
    OffsetRgn(outline, short(where.h - bounds.left - (bounds.right - bounds.left) / 2),
        short(where.v - bounds.top - (bounds.bottom - bounds.top) / 2));
    PenState pen;
    GetPenState(&pen);
    ScopeGuard restore([&] { SetPenState(&pen); });
    PenMode(patXor);
    PenPat(&kGrey);
    FrameRgn(outline);
    Point last;
    GetMouse(&last);
    while (StillDown()) {
        panorama->Prepare(false);
        Point mouse;
        GetMouse(&mouse);
        if (mouse.h == last.h && mouse.v == last.v)
            continue;
        // XOR cancels itself, so the old frame is drawn again before the region moves; moving
        // first would leave a stray outline.
        FrameRgn(outline);
        OffsetRgn(outline, short(mouse.h - last.h), short(mouse.v - last.v));
        FrameRgn(outline);
        last = mouse;
    }
    FrameRgn(outline);
    PenNormal();
    panorama->MapRgnToImage(outline);
}
