/*
 * Scrolls a large content area behind a pane's frame and prints it page by page. Bounds, position
 * and scroll deltas count in units of hScale by vScale pixels, while frame, aperture and origin
 * are in pixels. Scroll shifts frame, aperture, origin and position together, which keeps the pane
 * still in its window while the content moves. Scroll does not touch the scroll bars, so its
 * callers bring the attached scroll pane up to date afterwards. Printing scrolls to each page's
 * area, between AboutToPrint, which saves the position, and DonePrinting, which restores it.
 */
#include "views/CPanorama.h"

#include "foundation/CRegion.h"

#include "foundation/CStream.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/ui/Controls.h"
#include "views/CApplication.h"
#include "views/CPrinter.h"
#include "views/CScrollPane.h"
#include "views/CWindow.h"

#include <algorithm>
#include <cstdlib>

TCL_DEFINE_CLASS_INFO(CPanorama)

namespace {

// Virtual key codes, compared with the event's key code and not with its character.
enum : UInt8 { kHomeKey = 0x73, kPageUpKey = 0x74, kEndKey = 0x77, kPageDownKey = 0x79 };

long TemplateWord(const char* bytes, int offset)
{
    return toolbox::LoadSignedBE16(bytes + offset);
}

// A step towards the mouse along one direction: at most step units, never past the bounds.
short StepTowards(long mouse, long frameLow, long frameHigh, long room, long roomBack, short step)
{
    // Scrolling back gives a negative step. With roomBack -3 and step 5 the result is -3; a
    // positive roomBack means the position is already before the bounds, and the result is 0.
    if (mouse < frameLow) {
        long delta = std::max(roomBack, -long(step));
        return delta > 0 ? short(0) : short(delta);
    }
    // The forward case mirrors this: room 2 and step 5 give 2, and negative room gives 0. A mouse
    // exactly on either edge does not scroll.
    if (mouse > frameHigh) {
        long delta = std::min(room, long(step));
        return delta < 0 ? short(0) : short(delta);
    }
    return 0;
}

} // namespace

CPanorama::CPanorama()
    : CPane()
    , bounds {}
    , hScale(1)
    , vScale(1)
    , position {}
    , savedPosition {}
    , itsScrollPane(nullptr)
{
    // Replaces the print clip the pane's constructor chose, since a page can show content that
    // lies outside the visible aperture.
    printClip = clipPAGE;
}

CPanorama::CPanorama(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl,
    short vEncl, SizingOption aHSizing, SizingOption aVSizing)
    : CPanorama()
{
    IPanorama(enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, aHSizing, aVSizing);
}

void CPanorama::IPanorama(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl,
    short vEncl, SizingOption aHSizing, SizingOption aVSizing)
{
    IPane(enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, aHSizing, aVSizing);
    // The content starts out exactly as large as the frame. With both scales at 1, units and
    // pixels agree, so the frame's pixels can serve as bounds.
    bounds = frame;
    SetLongPt(&position, frame.left, frame.top);
}

void CPanorama::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    CPane::IViewTemp(enclosure, supervisor, viewTemplate);
    // The record stores top before left and v before h, while SetLongRect and SetLongPt take the
    // horizontal value first; hence the crossed offsets.
    SetLongRect(&bounds, TemplateWord(viewTemplate, 24), TemplateWord(viewTemplate, 22),
        TemplateWord(viewTemplate, 28), TemplateWord(viewTemplate, 26));
    // The scales are taken as stored, not raised to 1 as in SetScales, so code that divides by
    // them has to allow for 0.
    hScale = short(TemplateWord(viewTemplate, 30));
    vScale = short(TemplateWord(viewTemplate, 32));
    SetLongPt(&position, TemplateWord(viewTemplate, 36), TemplateWord(viewTemplate, 34));
    itsScrollPane = nullptr;
}

// ---- Bounds, position and scales -----------------------------------------------------------------------------

void CPanorama::GetExtent(long* hExtent, long* vExtent)
{
    *hExtent = bounds.right - bounds.left;
    *vExtent = bounds.bottom - bounds.top;
}

// The position counted from the top-left of the bounds: position 12 with bounds.left 10 gives 2.
void CPanorama::GetFramePosition(long* hPosition, long* vPosition)
{
    *hPosition = position.h - bounds.left;
    *vPosition = position.v - bounds.top;
}

// Counts whole units that fit in the pane: width 100 at scale 16 gives 6. A scale below 1 gives 0
// and avoids the division.
void CPanorama::GetFrameSpan(short* hSpan, short* vSpan)
{
    *hSpan = hScale < 1 ? short(0) : short(width / hScale);
    *vSpan = vScale < 1 ? short(0) : short(height / vScale);
}

void CPanorama::SetBounds(LongRect* aBounds)
{
    bounds = *aBounds;
    // The scroll range depends on the extent, so the scroll pane must recompute it.
    if (itsScrollPane)
        itsScrollPane->AdjustScrollMax();
}

void CPanorama::GetBounds(LongRect* aBounds)
{
    *aBounds = bounds;
}

// Records the position and recalibrates the scroll pane, but leaves frame, aperture and origin
// alone. Use ScrollTo to move the content.
void CPanorama::SetPosition(LongPt* aPosition)
{
    position = *aPosition;
    if (itsScrollPane)
        itsScrollPane->Calibrate();
}

void CPanorama::GetPosition(LongPt* aPosition)
{
    *aPosition = position;
}

void CPanorama::SetScales(short aHScale, short aVScale)
{
    // The minimum of 1 keeps later divisions by the scales valid.
    hScale = std::max(aHScale, short(1));
    vScale = std::max(aVScale, short(1));
    if (itsScrollPane)
        itsScrollPane->AdjustScrollMax();
}

void CPanorama::GetScales(short* aHScale, short* aVScale)
{
    *aHScale = hScale;
    *aVScale = vScale;
}

void CPanorama::SetScrollPane(CScrollPane* scrollPane)
{
    itsScrollPane = scrollPane;
}

void CPanorama::GetSteps(short* hStep, short* vStep)
{
    if (itsScrollPane) {
        itsScrollPane->GetSteps(hStep, vStep);
    } else {
        *hStep = 1;
        *vStep = 1;
    }
}

void CPanorama::GetHomePosition(LongPt* home)
{
    SetLongPt(home, bounds.left, bounds.top);
}

// The content's size in pixels, from the bounds and not from the frame; Paginate divides it into
// pages.
void CPanorama::GetPixelExtent(long* hExtent, long* vExtent) const
{
    *hExtent = (bounds.right - bounds.left) * hScale;
    *vExtent = (bounds.bottom - bounds.top) * vScale;
}

// ---- Scrolling -----------------------------------------------------------------------------------------------

void CPanorama::Scroll(long hDelta, long vDelta, Boolean redraw)
{
    // The deltas are in units: 2 at scale 16 moves the content by 32 pixels. A positive delta
    // moves it left or up in the window.
    long hPixels = hDelta * hScale;
    long vPixels = vDelta * vScale;
    // Nothing shown, nothing to move: the port current now may not be the panorama's.
    redraw = redraw && ReallyVisible() && GetMacWindow();
    if (redraw) {
        // Pixels can be reused only if the move is shorter than the pane in both directions;
        // otherwise the whole pane is refreshed. The test also keeps the pixel deltas within the
        // short values ScrollRect takes.
        if (std::labs(hPixels) < width && std::labs(vPixels) < height) {
            // This must come before the fields change: the aperture is converted and the bits are
            // moved with the old origin, and the uncovered strip is invalidated in the same
            // coordinates.
            Prepare(true);
            Rect shown;
            FrameToQDR(&aperture, &shown);
            CRegion uncovered;
            ScrollRect(&shown, short(-hPixels), short(-vPixels), uncovered);
            InvalWindowRgn(GetMacWindow(), uncovered);
        } else {
            Refresh();
        }
    }
    // Window coordinates are frame minus origin, so adding the same amount to both leaves the pane
    // in place. With frame.left 0, origin 0 and a move of 32, the left edge stays at 0 and content
    // at 40 goes from 40 to 8.
    OffsetLongRect(&frame, hPixels, vPixels);
    OffsetLongRect(&aperture, hPixels, vPixels);
    position.h += hDelta;
    position.v += vDelta;
    hOrigin += hPixels;
    vOrigin += vPixels;
    // The port may still have the old origin, so the next Prepare must set it again.
    ForceNextPrepare();
    // Subviews lie in this panorama's frame coordinates and must follow the shift; views that are
    // not panes are passed over.
    for (long n = 1; n <= CountSubviews(); ++n) {
        if (auto* pane = dynamic_cast<CPane*>(GetNthSubview(n)))
            pane->EnclosureScrolled(hPixels, vPixels);
    }
    // Updates at once, after the origin and the subviews have moved, so that the uncovered part is
    // drawn at the new position.
    if (redraw) {
        if (CWindow* window = GetWindow())
            window->Update();
    }
}

void CPanorama::ScrollTo(LongPt* aPosition, Boolean redraw)
{
    // Turns the absolute target into a delta. The target is not limited to the bounds, so callers
    // must choose one that lies within them.
    Scroll(aPosition->h - position.h, aPosition->v - position.v, redraw);
    if (itsScrollPane) {
        itsScrollPane->AdjustScrollMax();
        itsScrollPane->Calibrate();
    }
}

void CPanorama::ScrollToSelection()
{
}

// Scrolls one step when the mouse, in frame coordinates, is outside the frame, and returns whether
// it moved. The mouse is compared in pixels, but the room and the steps are in units.
Boolean CPanorama::AutoScroll(LongPt* mouse)
{
    short hSpan, vSpan, hStep, vStep;
    GetFrameSpan(&hSpan, &vSpan);
    GetSteps(&hStep, &vStep);
    // Room is what still lies beyond the visible span: bounds.right 100, position 90 and span 8
    // leave 2, so a step of 5 is cut to 2.
    short dh = StepTowards(mouse->h, frame.left, frame.right, bounds.right - position.h - hSpan,
        bounds.left - position.h, hStep);
    short dv = StepTowards(mouse->v, frame.top, frame.bottom, bounds.bottom - position.v - vSpan,
        bounds.top - position.v, vStep);
    if (dh == 0 && dv == 0)
        return false;
    Scroll(dh, dv, true);
    if (itsScrollPane)
        itsScrollPane->Calibrate();
    // Scroll has changed the origin and may have updated the window, so the port is set up again
    // before the caller goes on tracking.
    Prepare(true);
    return true;
}

void CPanorama::DoKeyDown(char theChar, UInt8 keyCode, EventRecord* event)
{
    switch (keyCode) {
    case kHomeKey:
    case kEndKey:
    case kPageUpKey:
    case kPageDownKey:
        break;
    default:
        // Other keys go up the supervisor chain and are dropped when there is no supervisor.
        if (itsSupervisor)
            CBureaucrat::DoKeyDown(theChar, keyCode, event);
        return;
    }
    // Without a scroll pane the four scrolling keys do nothing, and they are not passed on either.
    if (!itsScrollPane)
        return;
    LongPt target;
    switch (keyCode) {
    case kHomeKey:
        GetHomePosition(&target);
        ScrollTo(&target, true);
        break;
    case kEndKey: {
        long hExtent, vExtent;
        short hSpan, vSpan;
        GetExtent(&hExtent, &vExtent);
        itsScrollPane->GetSpans(&hSpan, &vSpan);
        // An absolute point: the content's end only for bounds whose top-left is (0, 0).
        SetLongPt(&target, std::max(hExtent - hSpan, 0L), std::max(vExtent - vSpan, 0L));
        ScrollTo(&target, true);
        break;
    }
    case kPageUpKey:
        itsScrollPane->DoVertScroll(kControlPageUpPart);
        itsScrollPane->AdjustScrollMax();
        break;
    default:
        itsScrollPane->DoVertScroll(kControlPageDownPart);
        itsScrollPane->AdjustScrollMax();
        break;
    }
}

// ---- Frame changes -------------------------------------------------------------------------------------------

void CPanorama::ResizeFrame(const Rect* delta)
{
    // The delta holds the movement of each edge, so a left of -10 widens the pane by 10.
    width = short(width + delta->right - delta->left);
    height = short(height + delta->bottom - delta->top);
    frame.top += delta->top;
    frame.left += delta->left;
    frame.bottom += delta->bottom;
    frame.right += delta->right;
    // The position follows the top-left edge in whole units: at scale 16 a move of 10 pixels
    // changes nothing. The test keeps a scale of 0 out of the division.
    if (hScale > 0)
        position.h += delta->left / hScale;
    if (vScale > 0)
        position.v += delta->top / vScale;
    ForceNextPrepare();
}

// Moves the subviews that start at or below fromV by deltaV, then fits the bottom of the bounds to
// the lowest subview and redraws from fromV down.
void CPanorama::Stretch(long fromV, long deltaV)
{
    long lowest = frame.top;
    for (long n = 1; n <= CountSubviews(); ++n) {
        auto* pane = dynamic_cast<CPane*>(GetNthSubview(n));
        if (!pane)
            continue;
        // The subview's location in this panorama's frame coordinates.
        LongRect subFrame;
        pane->GetFrame(&subFrame);
        // LongPt holds v before h, so top comes first.
        LongPt location { subFrame.top, subFrame.left };
        pane->FrameToEncl(&location);
        if (location.v >= fromV) {
            location.v = short(location.v + deltaV);
            pane->Place(short(location.h), short(location.v), true);
        }
        short subWidth, subHeight;
        pane->GetLengths(&subWidth, &subHeight);
        // Measured after the move, so a shifted subview counts at its new place.
        lowest = std::max(lowest, long(location.v) + subHeight);
    }
    short divisor = VScaleDivisor();
    LongRect stretched = bounds;
    // Rounds up so that a partly filled unit still counts: lowest 100 with divisor 16 gives 7.
    stretched.bottom = (lowest + divisor - 1) / divisor;
    SetBounds(&stretched);
    LongRect strip;
    SetLongRect(&strip, frame.left, fromV, frame.right, frame.bottom);
    RefreshLongRect(&strip);
    ForceNextPrepare();
}

// ---- Printing ------------------------------------------------------------------------------------------------

void CPanorama::Paginate(CPrinter* printer, short pageWidth, short pageHeight)
{
    // A page without area cannot be divided into strips, and the divisions below would fail on 0.
    if (pageWidth <= 0 || pageHeight <= 0) {
        printer->ResetPagination();
        return;
    }
    long hPixels, vPixels;
    GetPixelExtent(&hPixels, &vPixels);
    // Rounds up: 1000 pixels on pages of 500 make 2 rows, 1001 make 3. The clamp gives empty
    // content one page and keeps the counts within a short.
    long rows = (vPixels - 1) / pageHeight + 1;
    long columns = (hPixels - 1) / pageWidth + 1;
    printer->SetStrips(short(std::clamp(rows, 1L, 32767L)), short(std::clamp(columns, 1L, 32767L)));
    printer->SetAllStripWidths(pageWidth);
    printer->SetAllStripHeights(pageHeight);
}

void CPanorama::AboutToPrint(short* first, short* last)
{
    // PrintPage moves the position, so it is saved before the first page for DonePrinting to
    // restore.
    savedPosition = position;
    CPane::AboutToPrint(first, last);
}

void CPanorama::PrintPage(short page, short, short, CPrinter* printer)
{
    LongRect area;
    printer->GetPageArea(page, &area);
    GrafPtr savedPort;
    GetPort(&savedPort);
    // Finds where the current position lies in the window, since that offset must be part of the
    // target for the page to start at the port's origin.
    LongPt pixels { position.v * vScale, position.h * hScale };
    Point inWindow;
    FrameToWind(&pixels, &inWindow);
    // With the pane at 20 in the window, area.top 500 and scale 1, the target is 520. After the
    // scroll the vertical origin is 500, and the area's top lands on window coordinate 0.
    LongPt target { (inWindow.v + area.top) / VScaleDivisor(), (inWindow.h + area.left) / HScaleDivisor() };
    ScrollTo(&target, false);
    // ScrollTo also adjusts the scroll pane, which may leave another port current; drawing must go
    // to the printing port.
    SetPort(savedPort);
    // Computed after the scroll because the conversion uses the new origin.
    FrameToWindR(&area, &cPageArea);
    ForceNextPrepare();
    Prepare(true);
    // DrawAll takes a pointer it may write through, so it gets a copy and cPageArea keeps its
    // value while the page is drawn.
    Rect pageInWindow = cPageArea;
    DrawAll(&pageInWindow);
    cPageArea = Rect { 0, 0, 0, 0 };
}

void CPanorama::DonePrinting()
{
    CPane::DonePrinting();
    // Scrolls back without drawing, and not at all if printing left the position unchanged.
    if (!EqualLongPt(&position, &savedPosition))
        ScrollTo(&savedPosition, false);
}

// ---- Streams -------------------------------------------------------------------------------------------------

void CPanorama::PutTo(CStream& stream)
{
    // The panorama's fields precede the pane's, and GetFrom depends on that order. Longs are
    // written as 32 bits whatever their size in memory.
    stream << hScale << vScale;
    stream << SInt32(bounds.top) << SInt32(bounds.left) << SInt32(bounds.bottom) << SInt32(bounds.right);
    stream << SInt32(position.v) << SInt32(position.h);
    CPane::PutTo(stream);
}

void CPanorama::GetFrom(CStream& stream)
{
    SInt32 top, left, bottom, right, v, h;
    stream >> hScale >> vScale >> top >> left >> bottom >> right >> v >> h;
    SetLongRect(&bounds, left, top, right, bottom);
    SetLongPt(&position, h, v);
    // The scroll pane is not part of the stream, so it has to be attached again with
    // SetScrollPane.
    itsScrollPane = nullptr;
    CPane::GetFrom(stream);
}
