/*
 * Answers questions about a window's geometry and zooms the window to the size its contents want.
 * The queries go to the toolbox, and an error code becomes a failure. A zoom collects the
 * subviews' best sizes, lets the toolbox resize the window, then passes the change in size on to
 * the panes and has the whole port redrawn.
 */
#include "documents/CBetterWindow.h"

#include "toolbox/quickdraw/QuickDraw.h"
#include "views/CPane.h"

namespace {

const Rect kNoBestSize { 0, 0, 10000, 10000 };

short Width(const Rect& r)
{
    return short(r.right - r.left);
}

short Height(const Rect& r)
{
    return short(r.bottom - r.top);
}

} // namespace

CBetterWindow::CBetterWindow(short windowID, Boolean isFloating, CDirector* supervisor)
    : CWindow(windowID, isFloating, supervisor)
    , rememberedZoomRect { 0, 0, 0, 0 }
{
}

void CBetterWindow::GetRegion(WindowRegionCode code, RgnHandle region)
{
    // NewRgn gives a null region when memory runs out, hence this error code.
    if (!region)
        Failure(memFullErr, 0);
    // The toolbox answers a hidden window's regions where the window would stand if shown, so no showing off
    // screen is needed to ask for them.
    FailIfOSErr(GetWindowRegion(macWindow, code, region));
}

void CBetterWindow::GetContentRegion(RgnHandle region)
{
    GetRegion(kWindowContentRgn, region);
}

void CBetterWindow::GetStructureRegion(RgnHandle region)
{
    GetRegion(kWindowStructureRgn, region);
}

void CBetterWindow::GetBorderThicknesses(Rect* thicknesses)
{
    FailIfOSErr(GetWindowStructureWidths(macWindow, thicknesses));
}

short CBetterWindow::GetTitleBarHeight()
{
    Rect thicknesses;
    GetBorderThicknesses(&thicknesses);
    return thicknesses.top;
}

void CBetterWindow::GetGlobalPosition(short* h, short* v)
{
    Rect port;
    FailIfOSErr(GetWindowBounds(macWindow, kWindowGlobalPortRgn, &port));
    *h = port.left;
    *v = port.top;
}

void CBetterWindow::BestDataSize(Rect* size)
{
    Rect best { 0, 0, 0, 0 };
    for (long n = 1; n <= CountSubviews(); ++n) {
        Rect one { 0, 0, 0, 0 };
        GetNthSubview(n)->BestDataSize(&one);
        // Best sizes {0, 0, 100, 200} and {0, 0, 150, 120} unite to {0, 0, 150, 200}.
        UnionRect(&best, &one, &best);
    }
    *size = EmptyRect(&best) ? kNoBestSize : best;
}

void CBetterWindow::Zoom(short part)
{
    LLZoom(part);
}

void CBetterWindow::LLZoom(short part)
{
    Prepare(true);
    Rect before;
    GetBounds(&before);
    Rect best;
    BestDataSize(&best);
    // The remembered rectangle starts as all zeros, which the best size computed above never
    // equals; until a subclass sets it, the zoom goes out whatever part says.
    short used = EqualRect(&best, &rememberedZoomRect) ? part : short(inZoomOut);
    // A Point holds the vertical value first, so the height comes before the width.
    Point ideal { short(best.bottom - best.top), short(best.right - best.left) };
    ZoomWindowIdeal(macWindow, used, &ideal);
    if (!itsSubviews)
        return;
    Rect after;
    GetBounds(&after);
    if (Width(before) == Width(after) && Height(before) == Height(after))
        return;
    // Only bottom and right carry the change: from 300 wide and 200 high to 400 by 180 gives {0,
    // 0, -20, 100}.
    Rect delta { 0, 0, short(Height(after) - Height(before)), short(Width(after) - Width(before)) };
    for (long n = 1; n <= CountSubviews(); ++n) {
        if (auto* pane = dynamic_cast<CPane*>(GetNthSubview(n)))
            pane->AdjustToEnclosure(&delta);
    }
    Prepare(true);
    Rect port;
    GetPortBounds(macPort, &port);
    InvalWindowRect(macWindow, &port);
}
