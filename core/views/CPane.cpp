#include "views/CPane.h"

#include "foundation/CPrinter.h"
#include "toolbox/events/Events.h"
#include "views/CWindow.h"

#include <algorithm>

CPane::CPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl)
    : CView(enclosure, supervisor)
    , frame {}
    , printing(false)
{
    LongRect origin {};
    if (auto* pane = dynamic_cast<CPane*>(enclosure))
        origin = pane->frame;
    SetLongRect(
        &frame, origin.left + hEncl, origin.top + vEncl, origin.left + hEncl + width, origin.top + vEncl + height);
    visible = true;
}

CWindow* CPane::GetWindow()
{
    for (CView* view = itsEnclosure; view; view = view->GetEnclosure()) {
        if (auto* window = dynamic_cast<CWindow*>(view))
            return window;
    }
    return nullptr;
}

void CPane::Refresh()
{
    Rect area;
    LongToQDRect(&frame, &area);
    RefreshRect(&area);
}

void CPane::RefreshRect(const Rect* area)
{
    if (CWindow* window = GetWindow())
        InvalWindowRect(window->GetMacWindow(), area);
}

void CPane::GetAperture(LongRect* aperture)
{
    *aperture = frame;
}

Boolean CPane::Contains(Point where)
{
    LongPt point;
    QDToLongPt(where, &point);
    return PtInLongRect(&point, &frame);
}

void CPane::ChangeSize(const Rect* delta, Boolean redraw)
{
    if (redraw)
        Refresh();
    frame.top += delta->top;
    frame.left += delta->left;
    frame.bottom += delta->bottom;
    frame.right += delta->right;
    if (redraw)
        Refresh();
    ForceNextPrepare();
}

void CPane::Offset(long dh, long dv)
{
    OffsetLongRect(&frame, dh, dv);
    for (long n = 1; n <= CountSubviews(); ++n) {
        if (auto* pane = dynamic_cast<CPane*>(GetNthSubview(n)))
            pane->Offset(dh, dv);
    }
    ForceNextPrepare();
}

CView* CPane::FindClickTarget(Point local)
{
    if (!visible || !Contains(local))
        return nullptr;
    // Later subviews lie on top of earlier ones.
    for (long n = CountSubviews(); n >= 1; --n) {
        if (auto* pane = dynamic_cast<CPane*>(GetNthSubview(n))) {
            if (CView* target = pane->FindClickTarget(local))
                return target;
        }
    }
    return GetWantsClicks() ? this : nullptr;
}

void CPane::DispatchClick(EventRecord* event)
{
    CWindow* window = GetWindow();
    if (!window)
        return;
    Point local = window->GlobalToWindow(event->where);
    if (CView* target = FindClickTarget(local)) {
        CountClicks(target, event);
        gLastViewHit = target;
        target->DoClick(local, short(event->modifiers), long(event->when));
    }
}

void CPane::DispatchCursor(Point where, RgnHandle mouseRgn)
{
    CWindow* window = GetWindow();
    Point local = window ? window->GlobalToWindow(where) : where;
    if (CPane* pane = VisibleSubpaneAt(this, local))
        pane->DispatchCursor(where, mouseRgn);
    else
        AdjustCursor(where, mouseRgn);
}

CPane* CPane::VisibleSubpaneAt(CView* enclosure, Point local)
{
    for (long n = enclosure->CountSubviews(); n >= 1; --n) {
        auto* pane = dynamic_cast<CPane*>(enclosure->GetNthSubview(n));
        if (pane && pane->ReallyVisible() && pane->Contains(local))
            return pane;
    }
    return nullptr;
}

void CPane::Prepare(Boolean force)
{
    // While printing, the printing port and its origin are already set up for the page.
    if (printing) {
        cPreparedView = this;
        return;
    }
    if (!force && cPreparedView == this)
        return;
    CGrafPtr port = GetMacPort();
    if (port) {
        SetPort(port);
        SetOrigin(0, 0);
        Rect clip;
        LongToQDRect(&frame, &clip);
        ClipRect(&clip);
    }
    cPreparedView = this;
}

void CPane::Draw(const Rect*)
{
}

// ---- Printing ------------------------------------------------------------------------------------------------

Boolean CPane::IsPrinting()
{
    return printing;
}

void CPane::AboutToPrint(short*, short*)
{
    printing = true;
}

void CPane::Paginate(CPrinter* printer, short pageWidth, short pageHeight)
{
    if (pageWidth <= 0 || pageHeight <= 0) {
        printer->ResetPagination();
        return;
    }
    long width = std::max(frame.right - frame.left, SInt32(1));
    long height = std::max(frame.bottom - frame.top, SInt32(1));
    long columns = (width + pageWidth - 1) / pageWidth;
    long rows = (height + pageHeight - 1) / pageHeight;
    printer->SetStrips(short(std::min(rows, 32767L)), short(std::min(columns, 32767L)));
    printer->SetAllStripWidths(pageWidth);
    printer->SetAllStripHeights(pageHeight);
}

namespace {

// Sets the current port's origin and clip for one page and puts them back when the page is drawn.
class PageSetting {
public:
    PageSetting(const LongRect& area, const Rect& clip)
        : savedClip(NewRgn())
    {
        GetClip(savedClip);
        SetOrigin(short(area.left), short(area.top));
        ClipRect(&clip);
    }
    ~PageSetting()
    {
        SetOrigin(0, 0);
        SetClip(savedClip);
        DisposeRgn(savedClip);
        CView::ForceNextPrepare();
    }
    PageSetting(const PageSetting&) = delete;
    PageSetting& operator=(const PageSetting&) = delete;

private:
    RgnHandle savedClip;
};

} // namespace

void CPane::PrintPage(short page, short, short, CPrinter* printer)
{
    LongRect area;
    printer->GetPageArea(page, &area);
    OffsetLongRect(&area, frame.left, frame.top);
    LongRect drawn;
    if (!SectLongRect(&area, &frame, &drawn))
        return;
    Rect clip;
    LongToQDRect(&drawn, &clip);
    printing = true;
    PageSetting setting(area, clip);
    cPreparedView = this;
    Draw(&clip);
}

void CPane::DonePrinting()
{
    printing = false;
    ForceNextPrepare();
}
