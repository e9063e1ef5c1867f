/*
 * Keeps a rectangular view's place, visible part and port setup, in frame coordinates that differ
 * from the window's by hOrigin and vOrigin. Geometry changes adjust frame and origin first, then
 * the aperture, which is the part of the frame inside the enclosure's aperture, and then the
 * subpanes. Drawing and the QD conversions go through Prepare, which remembers the last prepared
 * view in the shared cPreparedView; code that moves a pane or alters the port must therefore force
 * the next Prepare. While printing, Prepare leaves the port alone and PrintPage sets it up for
 * each page.
 */
#include "views/CPane.h"

#include "foundation/CEnvirons.h"
#include "foundation/CMouseTask.h"
#include "foundation/CStream.h"
#include "foundation/Failure.h"
#include "foundation/GraphicsUtilities.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/ui/Appearance.h"
#include "views/CDesktop.h"
#include "views/CPaneBorder.h"
#include "views/CPrinter.h"
#include "views/CWindow.h"
#include "views/ToolboxUtilities.h"

#include <algorithm>

TCL_DEFINE_CLASS_INFO(CPane)

Rect CPane::cPageArea = { 0, 0, 0, 0 };

namespace {

constexpr UInt32 kPaneMark = 'PANE';
constexpr char kEnabledByte = 3;
constexpr char kDisabledByte = 1;

short TemplateWord(const char* bytes, int offset)
{
    return toolbox::LoadSignedBE16(bytes + offset);
}

UInt16 TemplateUWord(const char* bytes, int offset)
{
    return toolbox::LoadBE16(bytes + offset);
}

// Gives null for a subview that is not a pane, and the loops over subviews skip those.
CPane* AsPane(CView* view)
{
    return dynamic_cast<CPane*>(view);
}

// The border ring of a pane: its frame in window coordinates, and that grown by the border.
void BorderRects(const CPane& pane, CPaneBorder& border, Rect* inner, Rect* outer)
{
    LongRect frame;
    pane.GetFrame(&frame);
    pane.FrameToWindR(&frame, inner);
    *outer = *inner;
    border.CalcBorderRect(outer);
}

} // namespace

CPane::CPane()
    : CView()
    , width(0)
    , height(0)
    , hLocation(0)
    , vLocation(0)
    , hSizing(sizFIXEDSTICKY)
    , vSizing(sizFIXEDSTICKY)
    , autoRefresh(true)
    , frame {}
    , aperture {}
    , hOrigin(0)
    , vOrigin(0)
    , printClip(clipFRAME)
    , printing(false)
    , itsBorder(nullptr)
    , taskPending(nullptr)
{
    visible = true;
}

CPane::CPane(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl, short vEncl,
    SizingOption aHSizing, SizingOption aVSizing)
    : CPane()
{
    IPane(enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, aHSizing, aVSizing);
}

CPane::~CPane()
{
    delete itsBorder;
    itsBorder = nullptr;
    if (taskPending)
        CBureaucrat::NotifyClean(nullptr);
}

void CPane::IPane(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl, short vEncl,
    SizingOption aHSizing, SizingOption aVSizing)
{
    IView(enclosure, supervisor);
    width = aWidth;
    height = aHeight;
    hLocation = hEncl;
    vLocation = vEncl;
    hSizing = aHSizing;
    vSizing = aVSizing;
    IPaneX();
}

// The frame has to be worked out before the aperture, which is cut from it. Both ask the enclosure
// for its geometry, so itsEnclosure must be set by now.
void CPane::IPaneX()
{
    if (itsEnclosure)
        itsEnclosure->AddSubview(this);
    CalcFrame();
    CalcAperture();
}

void CPane::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    CView::IViewTemp(enclosure, supervisor, viewTemplate);
    // The template's words are big-endian whatever the machine, so they are loaded one by one at
    // their byte offsets and not through a struct. IPaneX must wait until all of them are in.
    width = TemplateWord(viewTemplate, 6);
    height = TemplateWord(viewTemplate, 8);
    hLocation = TemplateUWord(viewTemplate, 10);
    vLocation = TemplateUWord(viewTemplate, 12);
    hSizing = SizingOption(TemplateUWord(viewTemplate, 14));
    vSizing = SizingOption(TemplateUWord(viewTemplate, 16));
    autoRefresh = TemplateWord(viewTemplate, 18) != 0;
    printClip = ClipOption(TemplateUWord(viewTemplate, 20));
    IPaneX();
}

// ---- Simple accessors ----------------------------------------------------------------------------------------

void CPane::SetFrameOrigin(long h, long v)
{
    SetLongRect(&frame, h, v, h + width, v + height);
    ForceNextPrepare();
}

void CPane::GetLengths(short* aWidth, short* aHeight) const
{
    *aWidth = width;
    *aHeight = height;
}

void CPane::GetPixelExtent(long* h, long* v) const
{
    *h = width;
    *v = height;
}

void CPane::SetPrintClip(ClipOption clip)
{
    printClip = clip;
}

CWindow* CPane::GetWindow() const
{
    return GetTCLWindowFromMacWindow(GetMacWindow());
}

CPaneBorder* CPane::GetBorder() const
{
    return itsBorder;
}

void CPane::SetEnabled(Boolean enable)
{
    if (enable)
        Enable();
    else
        Disable();
}

Boolean CPane::GetEnabled()
{
    return IsViewEnabled();
}

void CPane::GetOrigin(long* h, long* v) const
{
    *h = hOrigin;
    *v = vOrigin;
}

void CPane::GetFrame(LongRect* frameRect) const
{
    *frameRect = frame;
}

void CPane::GetAperture(LongRect* apertureRect) const
{
    *apertureRect = aperture;
}

// A port's origin is 16 bits wide. With long coordinates it gets a reduced origin, and the QD
// conversions below make up the difference between that and the full one.
short CPane::PortOriginH() const
{
    return usingLongCoordinates ? LongOriginModulo(hOrigin) : short(hOrigin);
}

short CPane::PortOriginV() const
{
    return usingLongCoordinates ? LongOriginModulo(vOrigin) : short(vOrigin);
}

// ---- Conversions ---------------------------------------------------------------------------------------------

void CPane::WindToFrame(Point p, LongPt* out) const
{
    // Adding the origin leads from window to frame. A pane 20 from the window's left has hOrigin
    // -20, so window h 50 is frame h 30.
    out->h = p.h + hOrigin;
    out->v = p.v + vOrigin;
}

void CPane::WindToFrameR(const Rect* r, LongRect* out) const
{
    QDToLongRect(r, out);
    OffsetLongRect(out, hOrigin, vOrigin);
}

void CPane::FrameToWind(const LongPt* p, Point* out) const
{
    out->h = short(p->h - hOrigin);
    out->v = short(p->v - vOrigin);
}

void CPane::FrameToWindR(const LongRect* r, Rect* out) const
{
    LongRect moved = *r;
    OffsetLongRect(&moved, -hOrigin, -vOrigin);
    LongToQDRect(&moved, out);
}

void CPane::EnclToFrame(LongPt* p) const
{
    // Both origins are measured against the window, so their difference leads from one frame to
    // the other. With the enclosure's origin at -10 and the pane's at -30, enclosure h 25 is
    // window h 35 and frame h 5. Without an enclosure the window's coordinates stand in.
    long h = 0, v = 0;
    if (itsEnclosure)
        itsEnclosure->GetOrigin(&h, &v);
    p->h += hOrigin - h;
    p->v += vOrigin - v;
}

void CPane::EnclToFrameR(LongRect* r) const
{
    long h = 0, v = 0;
    if (itsEnclosure)
        itsEnclosure->GetOrigin(&h, &v);
    OffsetLongRect(r, hOrigin - h, vOrigin - v);
}

void CPane::FrameToEncl(LongPt* p) const
{
    long h = 0, v = 0;
    if (itsEnclosure)
        itsEnclosure->GetOrigin(&h, &v);
    p->h -= hOrigin - h;
    p->v -= vOrigin - v;
}

void CPane::FrameToEnclR(LongRect* r) const
{
    long h = 0, v = 0;
    if (itsEnclosure)
        itsEnclosure->GetOrigin(&h, &v);
    OffsetLongRect(r, h - hOrigin, v - vOrigin);
}

void CPane::QDToFrame(Point p, LongPt* out)
{
    // Like the other three QD conversions, this may make the pane's port current as a side effect.
    // Without long coordinates the port's origin is the pane's own, so port and frame numbers
    // agree and only the type changes. Otherwise the port origin is taken off and the full origin
    // added.
    Prepare(false);
    if (!usingLongCoordinates) {
        QDToLongPt(p, out);
        return;
    }
    WindToFrame(p, out);
    out->h -= PortOriginH();
    out->v -= PortOriginV();
}

void CPane::QDToFrameR(const Rect* r, LongRect* out)
{
    Prepare(false);
    if (!usingLongCoordinates) {
        QDToLongRect(r, out);
        return;
    }
    WindToFrameR(r, out);
    OffsetLongRect(out, -PortOriginH(), -PortOriginV());
}

void CPane::FrameToQD(const LongPt* p, Point* out)
{
    Prepare(false);
    if (!usingLongCoordinates) {
        LongToQDPt(p, out);
        return;
    }
    // The reverse of QDToFrame: down to window coordinates first, which fit 16 bits for a visible
    // pane, then up by the port's reduced origin.
    FrameToWind(p, out);
    out->h = short(out->h + PortOriginH());
    out->v = short(out->v + PortOriginV());
}

void CPane::FrameToQDR(const LongRect* r, Rect* out)
{
    Prepare(false);
    if (!usingLongCoordinates) {
        LongToQDRect(r, out);
        return;
    }
    FrameToWindR(r, out);
    OffsetRect(out, PortOriginH(), PortOriginV());
}

void CPane::FrameToGlobalR(const LongRect* frameRect, Rect* global)
{
    // Global coordinates are the window's plus the top left of its content area. A pane outside
    // any window gets window coordinates back.
    LongRect moved = *frameRect;
    OffsetLongRect(&moved, -hOrigin, -vOrigin);
    if (WindowRef window = GetMacWindow()) {
        Rect content;
        GetWindowBounds(window, kWindowContentRgn, &content);
        OffsetLongRect(&moved, content.left, content.top);
    }
    LongToQDRect(&moved, global);
}

Boolean CPane::SectAperture(const LongRect* r, Rect* qd)
{
    Prepare(false);
    LongRect overlap;
    // Cutting down to the aperture comes before the conversion to 16 bits, so that a very large r
    // does not overflow. The result is false, too, when the converted rectangle is empty.
    if (!SectLongRect(r, &aperture, &overlap)) {
        *qd = Rect { 0, 0, 0, 0 };
        return false;
    }
    FrameToQDR(&overlap, qd);
    return !EmptyRect(qd);
}

Boolean CPane::Contains(Point where)
{
    // The point is in window coordinates. One that lies in the frame but outside the aperture does
    // not count as inside.
    LongPt point;
    WindToFrame(where, &point);
    return PtInLongRect(&point, &aperture);
}

Boolean CPane::ReallyVisible()
{
    // QuickDraw rectangles hold 16-bit values, so a pane reaching beyond -32768 to 32767 in the
    // window counts as not visible. With hOrigin -32400 and a frame of 0 to 500 the right edge
    // would be 32900, and the pane is refused. A pane without an enclosure is not visible either.
    return visible && frame.left - hOrigin >= -32768 && frame.right - hOrigin <= 32767
        && frame.top - vOrigin >= -32768 && frame.bottom - vOrigin <= 32767 && itsEnclosure
        && itsEnclosure->ReallyVisible();
}

// ---- Geometry ------------------------------------------------------------------------------------------------

void CPane::CalcFrame()
{
    // Starts the frame at 0, 0 again and derives the origin from where the enclosure places the
    // pane in the window: at window h 20, hOrigin becomes 0 - 20 = -20.
    SetLongRect(&frame, 0, 0, width, height);
    long h = hLocation, v = vLocation;
    if (itsEnclosure)
        itsEnclosure->SubpaneLocation(hLocation, vLocation, &h, &v);
    hOrigin = frame.left - h;
    vOrigin = frame.top - v;
    ForceNextPrepare();
}

void CPane::ResizeFrame(const Rect* delta)
{
    // Each side of delta says how far that edge travels. Left -5 and right 10 widen the pane by
    // 15, and taking -5 from hOrigin moves its left edge 5 to the left. The frame itself starts at
    // 0, 0 again.
    width = short(width + delta->right - delta->left);
    height = short(height + delta->bottom - delta->top);
    SetLongRect(&frame, 0, 0, width, height);
    hOrigin -= delta->left;
    vOrigin -= delta->top;
    ForceNextPrepare();
}

void CPane::CalcAperture()
{
    LongRect old = aperture;
    if (itsEnclosure) {
        LongRect enclosing {};
        itsEnclosure->GetAperture(&enclosing);
        EnclToFrameR(&enclosing);
        // No overlap leaves an empty aperture, so nothing of the pane can be refreshed or hit.
        if (!SectLongRect(&enclosing, &frame, &aperture))
            aperture = LongRect {};
    } else {
        aperture = frame;
    }
    ForceNextPrepare();
    // The subpanes' apertures are cut from this one, so an unchanged aperture ends the walk down.
    // Subpanes that moved along with their enclosure are seen to by Offset.
    if (!EqualLongRect(&old, &aperture)) {
        for (long n = 1; n <= CountSubviews(); ++n) {
            if (CPane* pane = AsPane(GetNthSubview(n)))
                pane->CalcAperture();
        }
    }
}

void CPane::Offset(long dh, long dv, Boolean redraw)
{
    // Refreshed here and again after the move, so that both the place left and the place taken are
    // redrawn.
    if (redraw) {
        Refresh();
        RefreshBorder();
    }
    // Moving right lowers the origin: dh 10 takes hOrigin from -20 to -30, and frame h 0 then
    // falls on window h 30.
    hOrigin -= dh;
    vOrigin -= dv;
    long eh = 0, ev = 0;
    if (itsEnclosure)
        itsEnclosure->GetOrigin(&eh, &ev);
    // The location is worked back from the new origin, in the enclosure's coordinates, so that the
    // two stay in step whichever way the pane was moved.
    hLocation = frame.left + eh - hOrigin;
    vLocation = frame.top + ev - vOrigin;
    CalcAperture();
    if (redraw) {
        Refresh();
        RefreshBorder();
    }
    // Subpanes keep their place in this pane by moving the same distance. Each call also
    // recomputes the subpane's aperture, which CalcAperture above may have cut using an origin not
    // yet moved. They need no redraw of their own, as this pane's refresh covers its visible area.
    for (long n = 1; n <= CountSubviews(); ++n) {
        if (CPane* pane = AsPane(GetNthSubview(n)))
            pane->Offset(dh, dv, false);
    }
}

void CPane::Place(short h, short v, Boolean redraw)
{
    PlaceLong(h, v, redraw);
}

void CPane::PlaceLong(long h, long v, Boolean redraw)
{
    hLocation = h;
    vLocation = v;
    long wh = h, wv = v;
    if (itsEnclosure)
        itsEnclosure->SubpaneLocation(h, v, &wh, &wv);
    // The pane now stands at frame.left - hOrigin in the window, and the distance is the target
    // less that. Going from 20 to 50 with hOrigin -20 gives -20 - 0 + 50 = 30.
    Offset(hOrigin - frame.left + wh, vOrigin - frame.top + wv, redraw);
}

void CPane::ChangeSize(const Rect* sizeDelta, Boolean redraw)
{
    Rect delta = *sizeDelta;
    LongRect oldAperture = aperture;
    LongRect oldFrame = frame;
    if (redraw) {
        Refresh();
        RefreshBorder();
    }
    // Movement of the left or top edge is carried out as a move first, leaving a change of the
    // right and bottom edges only. Left 5 with right 5 becomes a move by 5 and no change in width.
    if (delta.left != 0 || delta.top != 0) {
        Place(short(hLocation + delta.left), short(vLocation + delta.top), redraw);
        delta.right = short(delta.right - delta.left);
        delta.bottom = short(delta.bottom - delta.top);
        delta.left = delta.top = 0;
    }
    // The old frame in window coordinates, after the move.
    Rect oldBorder {};
    if (itsBorder) {
        FrameToWindR(&oldFrame, &oldBorder);
        itsBorder->CalcBorderRect(&oldBorder);
    }
    ResizeFrame(&delta);
    CalcAperture();
    if (redraw) {
        Refresh();
        RefreshBorder();
        // Without autoRefresh, what was visible before and still is keeps its pixels. It is taken
        // out of the update region again, which leaves the newly exposed part to draw.
        if (!autoRefresh && ReallyVisible()) {
            LongRect kept;
            Rect valid;
            if (SectLongRect(&oldAperture, &aperture, &kept)) {
                FrameToQDR(&kept, &valid);
                ValidWindowRect(GetMacWindow(), &valid);
            }
            if (itsBorder) {
                Rect newBorder, inner;
                BorderRects(*this, *itsBorder, &inner, &newBorder);
                if (SectRect(&oldBorder, &newBorder, &valid)) {
                    // The border rectangles are in window coordinates, so the port must be too
                    // while they are validated. Prepare then brings the pane's own setup back.
                    PrepareWindow();
                    ValidWindowRect(GetMacWindow(), &valid);
                    Prepare(true);
                }
            }
        }
    }
    // The left and top of delta are zero by now. The move above has already carried the subpanes
    // along, and they must not follow it twice.
    for (long n = 1; n <= CountSubviews(); ++n) {
        if (CPane* pane = AsPane(GetNthSubview(n)))
            pane->AdjustToEnclosure(&delta);
    }
}

void CPane::Nudge(short left, short top, short right, short bottom, Boolean redraw)
{
    // A Rect lists top, left, bottom, right, which is not the order of the arguments.
    Rect delta { top, left, bottom, right };
    ChangeSize(&delta, redraw);
}

// ---- Sizing --------------------------------------------------------------------------------------------------

void CPane::AdjustHoriz(const Rect* delta, Rect* size, short* move, Boolean* moved, Boolean* resized)
{
    // A pane fixed left or right follows that edge of the enclosure, an elastic one passes both
    // edges on as a change of size, and other sizings stay put. When the enclosure's right edge
    // goes out by 30, a sizFIXEDRIGHT pane moves by 30 and a sizELASTIC one widens by 30.
    switch (hSizing) {
    case sizFIXEDLEFT:
        *move = delta->left;
        *moved = *moved || *move != 0;
        break;
    case sizFIXEDRIGHT:
        *move = delta->right;
        *moved = *moved || *move != 0;
        break;
    case sizELASTIC:
        size->left = delta->left;
        size->right = delta->right;
        *resized = *resized || delta->left != 0 || delta->right != 0;
        break;
    default:
        break;
    }
}

void CPane::AdjustVert(const Rect* delta, Rect* size, short* move, Boolean* moved, Boolean* resized)
{
    // The flags are shared with AdjustHoriz, so they are added to and not overwritten; a pane may
    // move along one axis and be resized along the other.
    switch (vSizing) {
    case sizFIXEDTOP:
        *move = delta->top;
        *moved = *moved || *move != 0;
        break;
    case sizFIXEDBOTTOM:
        *move = delta->bottom;
        *moved = *moved || *move != 0;
        break;
    case sizELASTIC:
        size->top = delta->top;
        size->bottom = delta->bottom;
        *resized = *resized || delta->top != 0 || delta->bottom != 0;
        break;
    default:
        break;
    }
}

void CPane::AdjustToEnclosure(const Rect* delta)
{
    short hMove = 0, vMove = 0;
    Rect size { 0, 0, 0, 0 };
    Boolean moved = false, resized = false;
    AdjustHoriz(delta, &size, &hMove, &moved, &resized);
    AdjustVert(delta, &size, &vMove, &moved, &resized);
    if (moved)
        Offset(hMove, vMove, true);
    if (resized)
        ChangeSize(&size, true);
    // Offset and ChangeSize bring the aperture up to date themselves. A pane that stayed as it was
    // still needs this, since the enclosure's aperture may have changed around it.
    if (!moved && !resized)
        CalcAperture();
}

void CPane::EnclosureScrolled(long dh, long dv)
{
    // A sticky axis travels with the scrolled contents: dh 10 moves the pane 10 to the left. An
    // axis with another sizing keeps its place in the window.
    long h = hSizing == sizFIXEDSTICKY ? dh : 0;
    long v = vSizing == sizFIXEDSTICKY ? dv : 0;
    if (h != 0 || v != 0)
        Offset(-h, -v, false);
}

namespace {

// The enclosure's interior or frame in the pane's frame coordinates.
LongRect EnclosureArea(const CPane& pane, bool interior)
{
    LongRect r {};
    if (CView* enclosure = pane.GetEnclosure()) {
        if (interior)
            enclosure->GetInterior(&r);
        else
            enclosure->GetFrame(&r);
    }
    // Converted through the pane's current origin, so the result is out of date once the pane has
    // moved.
    pane.EnclToFrameR(&r);
    return r;
}

} // namespace

void CPane::FitToEnclosure(Boolean horizontal, Boolean vertical)
{
    FitTo(EnclosureArea(*this, true), horizontal, vertical);
}

void CPane::FitToEnclFrame(Boolean horizontal, Boolean vertical)
{
    FitTo(EnclosureArea(*this, false), horizontal, vertical);
}

void CPane::FitTo(const LongRect& r, Boolean horizontal, Boolean vertical)
{
    short hMove = 0, vMove = 0;
    Rect change { 0, 0, 0, 0 };
    if (horizontal) {
        // The area is in this pane's frame coordinates, so its left edge gives the move directly.
        // An area from -10 to 190 and a width of 150 mean a move by -10 and 50 more in width.
        hMove = short(r.left - frame.left);
        change.right = short((r.right - r.left) - width);
    }
    if (vertical) {
        vMove = short(r.top - frame.top);
        change.bottom = short((r.bottom - r.top) - height);
    }
    // Both amounts are worked out before either is applied, because the move changes the origin on
    // which r was based.
    Offset(hMove, vMove, false);
    ChangeSize(&change, false);
}

void CPane::CenterWithinEnclosure(Boolean horizontal, Boolean vertical)
{
    LongRect r = EnclosureArea(*this, true);
    // Half the spare room is added to the distance to the area's left edge. An area from -10 to
    // 190 and a width of 100 give -10 + 50 = 40.
    short hMove = horizontal ? short(r.left - frame.left + (r.right - r.left - width) / 2) : short(0);
    short vMove = vertical ? short(r.top - frame.top + (r.bottom - r.top - height) / 2) : short(0);
    Offset(hMove, vMove, false);
}

void CPane::Stretch(long v, long dv)
{
    // The frame grows at its bottom, and subpanes starting at or below v are pushed down: with v
    // 60 and dv 20, one at 80 goes to 100 and one at 40 stays. The stretch then goes on to the
    // enclosure, with v put into its coordinates by adding vLocation.
    frame.bottom += dv;
    CalcAperture();
    for (long n = 1; n <= CountSubviews(); ++n) {
        CPane* pane = AsPane(GetNthSubview(n));
        if (pane && pane->vLocation >= v)
            pane->PlaceLong(pane->hLocation, pane->vLocation + dv, true);
    }
    if (itsEnclosure)
        itsEnclosure->Stretch(v + vLocation, dv);
}

// ---- Showing and states --------------------------------------------------------------------------------------

void CPane::Show()
{
    if (visible)
        return;
    CView::Show();
    Refresh();
    RefreshBorder();
}

void CPane::Hide()
{
    if (!visible)
        return;
    // Refresh passes over a pane that is not visible, so the area is invalidated before hiding,
    // whereas Show does it after showing.
    Refresh();
    RefreshBorder();
    CView::Hide();
}

void CPane::Enable()
{
    if (enabled)
        return;
    CView::Enable();
    Refresh();
}

void CPane::Disable()
{
    if (!enabled)
        return;
    CView::Disable();
    Refresh();
}

void CPane::Activate()
{
    CView::Activate();
    Refresh();
}

void CPane::Deactivate()
{
    CView::Deactivate();
    Refresh();
}

// ---- Drawing -------------------------------------------------------------------------------------------------

void CPane::PrepareWindow()
{
    // Leaves the port in window coordinates, which border work needs because a border lies outside
    // the frame. In a port without a window object the origin is set by hand, and the next Prepare
    // is forced as the port no longer suits the last prepared view.
    if (CWindow* window = GetWindow()) {
        window->Prepare(true);
    } else if (CGrafPtr port = GetMacPort()) {
        SetPort(port);
        SetOrigin(0, 0);
        ForceNextPrepare();
    }
}

void CPane::Prepare(Boolean force)
{
    // The setup is skipped for the view prepared last, which makes it cheap to call before each
    // conversion. Code that changes the port's origin or clip by other means must call
    // ForceNextPrepare or pass true.
    if (!force && cPreparedView == this)
        return;
    cPreparedView = this;
    // While printing, the printing port and its origin are already set up for the page.
    if (printing)
        return;
    // A pane outside any window (one being built, or printing's) has no port of its own to set up.
    CGrafPtr port = GetMacPort();
    if (!port)
        return;
    SetPort(port);
    SetOrigin(PortOriginH(), PortOriginV());
    // The clip starts out empty, so a pane that is not really visible may be prepared and drawn
    // without leaving a mark.
    Rect clip { 0, 0, 0, 0 };
    if (ReallyVisible()) {
        if (usingLongCoordinates)
            FrameToQDR(&aperture, &clip);
        else
            LongToQDRect(&aperture, &clip);
    }
    ClipRect(&clip);
    // The drawing state is brought back to normal before the pane's theme and environment are
    // applied, so that settings of the view drawn before do not carry over.
    NormalizeThemeDrawingState();
    SetupThemeState();
    // A Point holds v before h. The pattern origin is kept equal to the port origin just set.
    QDSetPatternOrigin(Point { PortOriginV(), PortOriginH() });
    ApplyEnvironment();
}

void CPane::Draw(const Rect*)
{
}

void CPane::DrawAll(Rect* area)
{
    Prepare(true);
    // The area arrives in window coordinates, while Draw expects the port's: window h 50 with port
    // origin -20 becomes 30. The copy leaves the caller's rectangle as it was.
    Rect r = *area;
    OffsetRect(&r, PortOriginH(), PortOriginV());
    // When printing, the page's own clip is left in place, since paper is not bound to what the
    // window shows.
    if (!printing) {
        Rect visibleQD;
        FrameToQDR(&aperture, &visibleQD);
        SectRect(&r, &visibleQD, &r);
        ClipRect(&r);
    }
    Draw(&r);
    if (CountSubviews() == 0)
        return;
    // Subpanes have origins of their own, so they are given window coordinates and not the shifted
    // rectangle.
    Rect subArea = *area;
    if (!printing) {
        Rect visibleWindow;
        FrameToWindR(&aperture, &visibleWindow);
        SectRect(&visibleWindow, area, &subArea);
    }
    for (long n = 1; n <= CountSubviews(); ++n)
        Pane_Draw(GetNthSubview(n), &subArea);
}

void CPane::DrawAllByDevice(Rect* area)
{
    // The area is in window coordinates, so the port is put there before drawing is split up by
    // device. The pane's setup comes back afterwards.
    PrepareWindow();
    DoForEachDevice(static_cast<void (CView::*)(Rect*)>(&CPane::DrawAll), area);
    Prepare(true);
}

void Pane_Draw(CView* view, Rect* area)
{
    CPane* pane = dynamic_cast<CPane*>(view);
    if (!pane || !pane->ReallyVisible())
        return;
    if (CPaneBorder* border = pane->GetBorder()) {
        Rect inner, outer, clip;
        BorderRects(*pane, *border, &inner, &outer);
        if (SectRect(&outer, area, &clip)) {
            // The border is drawn in window coordinates and under a clip of its own, because the
            // pane's clip would cut it off at the frame.
            if (pane->IsPrinting()) {
                SetOrigin(0, 0);
            } else if (CWindow* window = pane->GetWindow()) {
                window->Prepare(true);
            }
            ClipRect(&clip);
            // The port no longer suits a pane. Without this a later Prepare(false) might be
            // skipped, even where no DrawAll follows to set the port up again.
            CView::ForceNextPrepare();
            border->DrawBorder(&inner);
        }
    }
    if (pane->IsPrinting()) {
        pane->DrawAll(area);
        return;
    }
    LongRect aperture;
    pane->GetAperture(&aperture);
    Rect visible;
    pane->FrameToWindR(&aperture, &visible);
    // A pane whose visible part lies outside the area is passed over together with its subpanes.
    if (SectRect(&visible, area, &visible))
        pane->DrawAll(&visible);
}

void CPane::Refresh()
{
    RefreshLongRect(&frame);
}

void CPane::RefreshLongRect(const LongRect* area)
{
    if (!ReallyVisible())
        return;
    Rect r;
    // SectAperture also prepares the port, so the rectangle matches the origin in force when it is
    // invalidated.
    if (SectAperture(area, &r))
        InvalWindowRect(GetMacWindow(), &r);
}

void CPane::RefreshRect(const Rect* area)
{
    LongRect r;
    QDToLongRect(area, &r);
    RefreshLongRect(&r);
}

void CPane::RefreshRgn(RgnHandle area)
{
    if (!area)
        Failure(kAssertionFailure, 0);
    InvalWindowRgn(GetMacWindow(), area);
}

void CPane::RefreshBorder()
{
    if (!itsBorder || !GetMacWindow())
        return;
    Rect inner, outer;
    BorderRects(*this, *itsBorder, &inner, &outer);
    PrepareWindow();
    // The outer rectangle takes in the frame as well, so the contents are redrawn along with the
    // border.
    InvalWindowRect(GetMacWindow(), &outer);
}

CPaneBorder* CPane::ReleaseBorder()
{
    // The old border's extent is needed for the refresh, so this comes before letting go of it.
    // Ownership passes to the caller, and the null pointer keeps the destructor from deleting the
    // border.
    RefreshBorder();
    CPaneBorder* border = itsBorder;
    itsBorder = nullptr;
    return border;
}

// The pane owns the border from here on and deletes the one it replaces, unless the same border is
// passed again. Null removes the border.
void CPane::SetBorder(CPaneBorder* border)
{
    WindowRef window = GetMacWindow();
    if (!window) {
        if (border != itsBorder)
            delete itsBorder;
        itsBorder = border;
        return;
    }
    // Notes whether any of the visible part was already waiting to be redrawn, before the
    // invalidations below blur that. The test is in global coordinates because the window's update
    // region is.
    Rect global;
    FrameToGlobalR(&aperture, &global);
    toolbox::OwnedRegion update;
    GetWindowRegion(window, kWindowUpdateRgn, update.get());
    bool wasInUpdate = RectInRgn(&global, update.get());
    Rect inner;
    FrameToWindR(&frame, &inner);
    PrepareWindow();
    if (itsBorder) {
        Rect outer = inner;
        itsBorder->CalcBorderRect(&outer);
        InvalWindowRect(window, &outer);
        if (border != itsBorder)
            delete itsBorder;
    }
    itsBorder = border;
    if (itsBorder) {
        Rect outer = inner;
        itsBorder->CalcBorderRect(&outer);
        InvalWindowRect(window, &outer);
    }
    // The rectangles invalidated above include the contents, which a change of border does not
    // affect, so the visible part is taken out of the update region again. If it was already due
    // for redrawing, validating it would lose that update.
    if (!wasInUpdate) {
        Rect visibleWindow;
        FrameToWindR(&aperture, &visibleWindow);
        ValidWindowRect(window, &visibleWindow);
    }
}

void CPane::SetResBorder(short id)
{
    auto* border = new CPaneBorder();
    // Loading may fail, so the new border is freed then and the pane keeps its old one, which is
    // deleted only after success.
    try {
        border->IResPaneBorder(id);
    } catch (...) {
        delete border;
        throw;
    }
    delete itsBorder;
    itsBorder = border;
}

// ---- Printing ------------------------------------------------------------------------------------------------

Boolean CPane::IsPrinting()
{
    return printing;
}

void CPane::AboutToPrint(short* first, short* last)
{
    // From here until DonePrinting, Prepare leaves the port alone, so the two calls must be paired
    // or the pane would not set up its window port again.
    printing = true;
    ForceNextPrepare();
    for (long n = 1; n <= CountSubviews(); ++n) {
        if (CPane* pane = AsPane(GetNthSubview(n))) {
            // Each subpane gets a copy of the range, so that its changes to it do not reach the
            // caller.
            short subFirst = *first, subLast = *last;
            pane->AboutToPrint(&subFirst, &subLast);
        }
    }
}

void CPane::Paginate(CPrinter* printer, short pageWidth, short pageHeight)
{
    if (pageWidth <= 0 || pageHeight <= 0) {
        printer->ResetPagination();
        return;
    }
    // Rounded up, so a last part-filled page counts: a width of 1000 on pages 400 wide gives 1399
    // / 400 = 3 columns. An empty pane counts as one unit and still takes a page.
    long columns = (std::max(long(width), 1L) + pageWidth - 1) / pageWidth;
    long rows = (std::max(long(height), 1L) + pageHeight - 1) / pageHeight;
    // Rows go before columns. Both are capped, as the strip counts are shorts.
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
        // The page's top left in the frame becomes the port's origin, so that drawing in frame
        // coordinates lands at the paper's top left.
        SetOrigin(short(area.left), short(area.top));
        ClipRect(&clip);
    }
    ~PageSetting()
    {
        // Runs even when drawing fails, so the port does not keep one page's setup for the next.
        // cPageArea thus holds an area only while a page is drawn.
        SetOrigin(0, 0);
        SetClip(savedClip);
        DisposeRgn(savedClip);
        CPane::cPageArea = Rect { 0, 0, 0, 0 };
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
    // The printer counts page areas from 0, 0, while the frame may start elsewhere.
    OffsetLongRect(&area, frame.left, frame.top);
    LongRect drawn;
    // A page that lies wholly outside the frame draws nothing. For a page of 400 to 800 and a
    // frame 500 wide, the clip is 400 to 500 and the port's origin 400.
    if (!SectLongRect(&area, &frame, &drawn))
        return;
    Rect clip;
    LongToQDRect(&drawn, &clip);
    printing = true;
    PageSetting setting(area, clip);
    FrameToWindR(&area, &cPageArea);
    // The page's setup stands in for Prepare, so the pane is marked as prepared before Draw makes
    // its conversions.
    cPreparedView = this;
    Draw(&clip);
}

void CPane::DonePrinting()
{
    printing = false;
    ForceNextPrepare();
    for (long n = 1; n <= CountSubviews(); ++n) {
        if (CPane* pane = AsPane(GetNthSubview(n)))
            pane->DonePrinting();
    }
}

// ---- Mouse tracking ------------------------------------------------------------------------------------------

Boolean CPane::TrackMouse(CMouseTask* task, LongPt* start, const LongRect* pin)
{
    Prepare(true);
    task->BeginTracking(start);
    LongPt previous = *start, current = *start;
    while (StillDown()) {
        // The task may have changed the port while tracking, and GetMouse answers in the current
        // port's coordinates, so the pane is prepared afresh each time round.
        Prepare(true);
        Point mouse;
        GetMouse(&mouse);
        QDToFrame(mouse, &current);
        PinInRect(pin, &current);
        task->KeepTracking(&current, &previous, start);
        previous = current;
    }
    Prepare(true);
    EventRecord up;
    // The place where the button was released is preferred to the last one polled, as the mouse
    // may have gone on since. EventAvail leaves the event in the queue; if there is none, the last
    // position stands.
    if (EventAvail(mUpMask, &up)) {
        Point where = up.where;
        GlobalToLocal(&where);
        QDToFrame(where, &current);
    }
    PinInRect(pin, &current);
    task->EndTracking(&current, &previous, start);
    return true;
}

void CPane::Fold()
{
    for (long n = 1; n <= CountSubviews(); ++n) {
        if (CPane* pane = AsPane(GetNthSubview(n)))
            pane->Fold();
    }
}

void CPane::Unfold()
{
}

// ---- Depth ---------------------------------------------------------------------------------------------------

short CPane::GetCurrentDepth() const
{
    // In printing the depth is that of the current port's pixel map, since the screen device says
    // nothing about the paper. A missing port counts as 1 bit and a missing device as 32.
    if (printing) {
        CGrafPtr port = GetQDGlobalsThePort();
        return port ? (**GetPortPixMap(port)).pixelSize : 1;
    }
    GDHandle device = GetGDevice();
    return device ? (**(**device).gdPMap).pixelSize : 32;
}

Boolean CPane::CurrentDepthIsColor() const
{
    if (printing)
        return GetCurrentDepth() > 1;
    GDHandle device = GetGDevice();
    return device && TestDeviceAttribute(device, gdDevType);
}

Boolean CPane::ShouldDrawInColor() const
{
    short depth = GetCurrentDepth();
    if (depth >= 8)
        return true;
    if (depth == 4)
        return !printing && !CurrentDepthIsColor();
    return false;
}

// ---- Streams -------------------------------------------------------------------------------------------------

void CPane::PutTo(CStream& stream)
{
    stream.PlaceMark(kPaneMark);
    // GetFrom reads these fields in the same order and widths, so the two must change together.
    // The locations are cut to 32 bits so that the layout does not depend on the size of long.
    stream << width << height << SInt32(hLocation) << SInt32(vLocation);
    stream << SInt16(hSizing) << SInt16(vSizing) << SInt16(printClip);
    stream << frame.top << frame.left << frame.bottom << frame.right;
    stream << autoRefresh << char(enabled ? kEnabledByte : kDisabledByte);
    // The enclosure goes out as a reference only, while the border below is written as an object
    // belonging to the pane.
    stream.PutObjectReference(StreamIdentity(itsEnclosure));
    CView::PutTo(stream);
    // The empty environment keeps its slot in the stream; GetFrom reads whatever is there and
    // deletes it.
    PutObject(stream, static_cast<CEnvirons*>(nullptr));
    PutObject(stream, itsBorder);
}

void CPane::GetFrom(CStream& stream)
{
    SInt32 h, v;
    SInt16 hSize, vSize, clip;
    char enabledByte;
    stream >> width >> height >> h >> v >> hSize >> vSize >> clip;
    stream >> frame.top >> frame.left >> frame.bottom >> frame.right;
    stream >> autoRefresh >> enabledByte;
    hLocation = h;
    vLocation = v;
    hSizing = SizingOption(hSize);
    vSizing = SizingOption(vSize);
    printClip = ClipOption(clip);
    // Any byte other than the disabled one counts as enabled.
    enabled = enabledByte != kDisabledByte;
    CView* enclosure;
    GetObjectReference(stream, enclosure);
    // A pane stored without an enclosure joins the one the reader has set in gIOEnclosure. This
    // must be settled before the origin and the aperture, which depend on it.
    itsEnclosure = enclosure ? enclosure : gIOEnclosure;
    // Cleared before CalcAperture, which may walk the subviews.
    itsSubviews = nullptr;
    long wh = hLocation, wv = vLocation;
    if (itsEnclosure)
        itsEnclosure->SubpaneLocation(hLocation, vLocation, &wh, &wv);
    // The origin is not stored but derived from the location. The frame stays as read, without
    // CalcFrame, so one that does not start at 0, 0 keeps its numbering.
    hOrigin = frame.left - wh;
    vOrigin = frame.top - wv;
    CalcAperture();
    printing = false;
    CView::GetFrom(stream);
    CEnvirons* discarded;
    GetObject(stream, discarded);
    delete discarded;
    delete itsBorder;
    // Cleared before reading, so that a failure in the stream does not leave a pointer to the
    // deleted border.
    itsBorder = nullptr;
    GetObject(stream, itsBorder);
}
