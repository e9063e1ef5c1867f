/*
 * Builds the scroll bars of a scroll pane and turns the Control Manager's tracking into scrolling.
 * A click first records the thumb's value in the enclosing pane; while the mouse is down,
 * sSBarActionProc finds the bar from its control and calls the pane that supervises it. Geometry
 * changes reach the system control through PlaceMacControl.
 */
#include "views/CScrollBar.h"

#include "foundation/CStream.h"
#include "views/CApplication.h"
#include "views/CScrollPane.h"

TCL_DEFINE_CLASS_INFO(CScrollBar)

namespace {

constexpr short kBarThickness = 16;

// Runs a drawing change with the current port's clip emptied, so that it draws nothing.
template <class Change> void WithoutDrawing(Change change)
{
    // The saved clip lives in gUtilRgn until the change is done, so the change must not use that
    // region itself.
    GetClip(gUtilRgn);
    Rect none { 0, 0, 0, 0 };
    ClipRect(&none);
    try {
        change();
    } catch (...) {
        SetClip(gUtilRgn);
        throw;
    }
    SetClip(gUtilRgn);
}

} // namespace

CScrollBar::CScrollBar()
    : CControl()
    , orientation(HORIZONTAL)
{
}

CScrollBar::CScrollBar(
    CView* enclosure, CBureaucrat* supervisor, Orientation anOrientation, short length, short hEncl, short vEncl)
    : CScrollBar()
{
    IScrollBar(enclosure, supervisor, anOrientation, length, hEncl, vEncl);
}

void CScrollBar::IScrollBar(
    CView* enclosure, CBureaucrat* supervisor, Orientation anOrientation, short length, short hEncl, short vEncl)
{
    IPane(enclosure, supervisor, 0, 0, hEncl, vEncl, sizFIXEDSTICKY, sizFIXEDSTICKY);
    SetUpBar(enclosure, supervisor, anOrientation, length, hEncl, vEncl);
}

void CScrollBar::SetUpBar(CView*, CBureaucrat*, Orientation anOrientation, short length, short, short)
{
    orientation = anOrientation;
    if (CGrafPtr port = GetMacPort()) {
        SetPort(port);
        SetOrigin(0, 0);
    }
    ForceNextPrepare();
    MakeMacControl(reinterpret_cast<ConstStr255Param>(""), 0, 0, 0, kControlScrollBarLiveProc);
    visible = false;
    enabled = true;
    wantsClicks = true;
    autoRefresh = true;
    if (orientation == VERTICAL) {
        width = kBarThickness;
        height = length;
        hSizing = sizFIXEDRIGHT;
        vSizing = sizELASTIC;
    } else {
        width = length;
        height = kBarThickness;
        hSizing = sizELASTIC;
        vSizing = sizFIXEDBOTTOM;
    }
    printClip = clipFRAME;
    // IPane was given a width and height of 0, so frame and aperture are worked out again from the
    // real size before the control is placed by them.
    CalcFrame();
    CalcAperture();
    Show();
    Prepare(true);
    PlaceMacControl();
    Refresh();
}

void CScrollBar::DoClick(Point hitPt, short modifiers, long when)
{
    auto* scrollPane = dynamic_cast<CScrollPane*>(itsEnclosure);
    // Must come before tracking: the pane measures a thumb drag as the difference from this value.
    if (scrollPane)
        scrollPane->SetInitialClickPosition(GetValue());
    CControl::DoClick(hitPt, modifiers, when);
    if (scrollPane)
        scrollPane->AdjustScrollMax();
}

void CScrollBar::Offset(long dh, long dv, Boolean redraw)
{
    CPane::Offset(dh, dv, redraw);
    Prepare(true);
    // Only the control's move is kept from drawing; redraw still goes to the pane's own Offset
    // above.
    WithoutDrawing([this] { PlaceMacControl(); });
}

void CScrollBar::DoThumbDragged(short)
{
}

void CScrollBar::SetThumbProportion(short viewSize)
{
    if (macControl)
        SetControlViewSize(macControl, viewSize);
}

void CScrollBar::PutTo(CStream& stream)
{
    SInt16 shape = SInt16(orientation);
    // The shape wins over the stored orientation: a bar 16 wide and 200 high is written as
    // VERTICAL.
    if (width > height)
        shape = HORIZONTAL;
    else if (height > width)
        shape = VERTICAL;
    stream << shape;
    CControl::PutTo(stream);
}

void CScrollBar::GetFrom(CStream& stream)
{
    SInt16 shape;
    stream >> shape;
    // Any number other than VERTICAL reads as HORIZONTAL.
    orientation = shape == VERTICAL ? VERTICAL : HORIZONTAL;
    GetControl(stream, scrollBarProc);
}

void sSBarActionProc(ControlRef control, ControlPartCode part)
{
    // The Control Manager passes part 0 while the pointer is outside the part being tracked;
    // nothing scrolls then.
    if (part <= 0)
        return;
    auto* bar = dynamic_cast<CScrollBar*>(CControl::FromMacControl(control));
    if (!bar)
        return;
    auto* scrollPane = dynamic_cast<CScrollPane*>(bar->GetSupervisor());
    if (!scrollPane)
        return;
    try {
        if (bar->GetOrientation() == VERTICAL)
            scrollPane->DoVertScroll(part);
        else
            scrollPane->DoHorizScroll(part);
    } catch (...) {
        // Tracking goes on; this step of the scroll is dropped.
    }
}
