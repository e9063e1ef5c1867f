/*
 * Keeps a Control Manager control in step with the pane that owns it. MakeMacControl creates the
 * control hidden and stores the pane in its reference value, which FromMacControl uses to find the
 * way back. Moves, resizes and visibility changes are applied to the pane first and then carried
 * to the control, after Prepare has set the port to window coordinates. New values from SetValue
 * and pop-up menus are broadcast to dependants, while DoClick follows the mouse and sends the
 * control's command. Until the control exists, most operations do nothing or answer zero, though
 * SetValue still broadcasts.
 */
#include "views/CControl.h"

#include "foundation/CStream.h"
#include "foundation/Failure.h"
#include "foundation/LongCoordinates.h"
#include "foundation/MProcessEventsMutexLock.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Regions.h"

namespace {

constexpr ControlPartCode kControlInactiveHilite = 255;
// The action procedure that stands for the control's own.
const ControlActionUPP kControlsOwnAction = reinterpret_cast<ControlActionUPP>(-1);

} // namespace

CControl* CControl::sTrackingControl = nullptr;

// Leaves the pane without a control; GetControl can read one in from a stream afterwards.
CControl::CControl()
    : CPane()
    , macControl(nullptr)
    , valueMessage(0)
    , controlCmd(0)
    , actionProc(nullptr)
{
}

CControl::CControl(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl, short vEncl,
    SizingOption aHSizing, SizingOption aVSizing)
    : CPane(enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, aHSizing, aVSizing)
    , macControl(nullptr)
    , valueMessage(0)
    , controlCmd(0)
    , actionProc(nullptr)
{
}

CControl::~CControl()
{
    if (sTrackingControl == this)
        sTrackingControl = nullptr;
    if (!macControl)
        return;
    Prepare(true);
    // Disposing of a control also removes it from the screen; with the pen hidden nothing is
    // drawn. HidePen and ShowPen nest, so each must be matched.
    HidePen();
    DisposeControl(macControl);
    macControl = nullptr;
    ShowPen();
}

CControl* CControl::FromMacControl(ControlRef control)
{
    auto* owner = reinterpret_cast<CControl*>(GetControlReference(control));
    // The reference value must be null or point to a CControl, because it is followed before the
    // check. The comparison then confirms that the object still owns this very control.
    return owner && owner->macControl == control ? owner : nullptr;
}

void CControl::MakeMacControl(ConstStr255Param title, short value, short minimum, short maximum, short procID)
{
    Rect inWindow;
    InteriorInWindow(&inWindow);
    // The Control Manager takes the rectangle in window coordinates, so the origin must be (0, 0)
    // here. The port was changed outside Prepare, hence the forced preparation next time.
    if (CGrafPtr port = GetMacPort()) {
        SetPort(port);
        SetOrigin(0, 0);
        ForceNextPrepare();
    }
    macControl = NewControl(GetMacWindow(), &inWindow, title, false, value, minimum, maximum, procID, 0);
    if (!macControl)
        Failure(memFullErr, 0);
    SetControlReference(macControl, reinterpret_cast<SRefCon>(this));
}

void CControl::InteriorInWindow(Rect* inWindow) const
{
    LongRect interior;
    GetInterior(&interior);
    FrameToWindR(&interior, inWindow);
}

void CControl::PlaceMacControl()
{
    if (!macControl)
        return;
    Rect inWindow;
    InteriorInWindow(&inWindow);
    Rect current;
    GetControlBounds(macControl, &current);
    // Skipping an unchanged rectangle avoids needless redrawing. Otherwise, a rectangle with left
    // 20, top 10, right 100 and bottom 26 moves the control to (20, 10) and sizes it 80 by 16.
    if (EqualRect(&current, &inWindow))
        return;
    Prepare(true);
    MoveControl(macControl, inWindow.left, inWindow.top);
    SizeControl(macControl, short(inWindow.right - inWindow.left), short(inWindow.bottom - inWindow.top));
}

// ---- Values --------------------------------------------------------------------------------------------------

void CControl::SetValue(short value)
{
    if (!macControl) {
        // With no control there is no range to apply, so dependants get the value exactly as
        // passed.
        Broadcast(value);
        return;
    }
    UpdateControlVisibility();
    Prepare(true);
    SetControlValue(macControl, value);
    // Broadcasts the value read back from the control, not the argument: with a range of 0 to 10,
    // setting 15 announces 10.
    BroadcastValueMessage();
}

void CControl::BroadcastValueMessage()
{
    Broadcast(GetValue());
}

// The pointer refers to this call's own parameter, so receivers must read the value at once and
// not keep the address.
void CControl::Broadcast(short value)
{
    BroadcastChange(kControlValueChanged, &value);
    if (valueMessage != 0)
        BroadcastChange(valueMessage, &value);
}

short CControl::GetValue()
{
    return macControl ? GetControlValue(macControl) : short(0);
}

void CControl::SetMinValue(short value)
{
    if (!macControl)
        return;
    Prepare(true);
    SetControlMinimum(macControl, value);
}

short CControl::GetMinValue()
{
    return macControl ? GetControlMinimum(macControl) : short(0);
}

void CControl::SetMaxValue(short value)
{
    if (!macControl)
        return;
    Prepare(true);
    SetControlMaximum(macControl, value);
}

short CControl::GetMaxValue()
{
    return macControl ? GetControlMaximum(macControl) : short(0);
}

void CControl::SetTitle(ConstStr255Param title)
{
    if (!macControl)
        return;
    Prepare(true);
    SetControlTitle(macControl, title);
}

void CControl::GetTitle(Str255 title)
{
    title[0] = 0;
    if (macControl)
        GetControlTitle(macControl, title);
}

void CControl::SetActionProc(ControlActionUPP proc)
{
    // Kept in the member as well, so a procedure set before the control exists still reaches
    // DoClick.
    actionProc = proc;
    if (macControl)
        SetControlAction(macControl, proc);
}

OSErr CControl::SetDataTag(short part, ControlDataTag tag, long size, void* data)
{
    return macControl ? SetControlData(macControl, part, tag, size, data) : OSErr(paramErr);
}

OSErr CControl::GetDataTag(short part, ControlDataTag tag, long bufferSize, void* buffer, long* actualSize)
{
    if (!macControl)
        return paramErr;
    Size actual = 0;
    OSErr err = GetControlData(macControl, part, tag, bufferSize, buffer, &actual);
    // The caller may pass null for the size. Without a control the function returns earlier and
    // leaves *actualSize untouched.
    if (actualSize)
        *actualSize = long(actual);
    return err;
}

short CControl::GetHelpBalloonState()
{
    return 0;
}

void CControl::DoThumbDragged(short)
{
}

void CControl::DoGoodClick(short)
{
    // A command of 0 means that the control sends none.
    if (controlCmd != 0)
        DoCommand(controlCmd);
}

// ---- Clicks and drawing --------------------------------------------------------------------------------------

void CControl::DoClick(Point hitPt, short modifiers, long)
{
    if (!macControl)
        return;
    MProcessEventsMutexLock lock;
    // Runs on every way out, including a failure during tracking. It clears the pointer only if it
    // still names this control.
    ScopeGuard stopTracking([this] {
        if (sTrackingControl == this)
            sTrackingControl = nullptr;
    });
    LongPt inFrame;
    // The click arrives in the port's QuickDraw coordinates and goes through frame coordinates to
    // the window coordinates that TestControl expects.
    QDToFrame(hitPt, &inFrame);
    Point inWindow;
    FrameToWind(&inFrame, &inWindow);
    Prepare(true);
    ControlPartCode part = TestControl(macControl, inWindow);
    PenNormal();
    sTrackingControl = this;
    if (part <= 0)
        return;
    // Read before tracking, as the only way to tell afterwards whether a menu choice changed the
    // value.
    const short before = GetControlValue(macControl);
    ControlPartCode released = HandleControlClick(
        macControl, inWindow, EventModifiers(modifiers), actionProc ? actionProc : kControlsOwnAction);
    // Tracking may have run other drawing code, so the cached preparation can no longer be relied
    // on.
    ForceNextPrepare();
    if (released != kControlNoPart) {
        // Cleared before the broadcast and the command, so their handlers do not find this control
        // still tracking.
        sTrackingControl = nullptr;
        // A pop-up button's menu sets the value inside the Control Manager, which tells no one.
        if (part == kControlMenuPart && GetControlValue(macControl) != before)
            BroadcastValueMessage();
        DoGoodClick(part);
    }
}

void CControl::Draw(const Rect*)
{
    if (!macControl)
        return;
    // An inactive or disabled pane dims the control. This is reapplied at each drawing, so the
    // look follows the pane's state.
    HiliteControl(macControl, IsViewEnabled() && IsActive() ? ControlPartCode(kControlNoPart) : kControlInactiveHilite);
    UpdateControlVisibility();
    Prepare(true);
    Draw1Control(macControl);
}

void CControl::DrawAll(Rect* area)
{
    Prepare(true);
    Draw(area);
}

// Without force, returns at once if this view was the last one prepared. Callers about to use the
// Control Manager pass true, since it may have changed the port meanwhile.
void CControl::Prepare(Boolean force)
{
    if (!force && cPreparedView == this)
        return;
    CPane::Prepare(true);
    if (!GetMacPort())
        return;
    if (printing) {
        PrepareToPrint();
        return;
    }
    // Replaces the origin chosen by the pane's preparation, because controls draw in window
    // coordinates.
    SetOrigin(0, 0);
    QDSetPatternOrigin(Point { 0, 0 });
    if (!macControl)
        return;
    // The enclosure's aperture, so that what a control draws about itself (a default ring) shows.
    Rect clip { 0, 0, 0, 0 };
    auto* enclosure = dynamic_cast<CPane*>(itsEnclosure);
    // If the pane is not really visible, the rectangle stays empty and clips out all drawing.
    if (ReallyVisible() && enclosure) {
        LongRect outer;
        enclosure->GetAperture(&outer);
        enclosure->FrameToWindR(&outer, &clip);
    } else if (ReallyVisible()) {
        FrameToWindR(&aperture, &clip);
    }
    ClipRect(&clip);
}

void CControl::PrepareToPrint()
{
    SetOrigin(0, 0);
    LongRect area = aperture;
    // Only clipFRAME prints the whole frame; other options are limited to the aperture.
    if (printClip == clipFRAME)
        area = frame;
    Rect clip;
    FrameToWindR(&area, &clip);
    ClipRect(&clip);
}

// Acts only when the control and the pane disagree, so repeated calls cause no flicker.
void CControl::UpdateControlVisibility()
{
    if (!macControl)
        return;
    bool shown = ReallyVisible();
    if (!shown && IsControlVisible(macControl)) {
        Prepare(true);
        HideControl(macControl);
    } else if (shown && !IsControlVisible(macControl)) {
        Prepare(true);
        // The control may have missed moves, so it is placed before it is shown and appears
        // straight in the right spot.
        PlaceMacControl();
        ShowControl(macControl);
    }
}

// Moving a control adds to the window's update region. The old region is saved first, everything
// is validated after the move, and the saved region is then put back.
void CControl::PlaceWithoutDrawing()
{
    toolbox::OwnedRegion pending;
    WindowRef window = GetMacWindow();
    GetWindowRegion(window, kWindowUpdateRgn, pending.get());
    Rect content;
    GetWindowBounds(window, kWindowContentRgn, &content);
    HidePen();
    PlaceMacControl();
    ShowPen();
    Rect all;
    GetPortBounds(GetWindowPort(window), &all);
    ValidWindowRect(window, &all);
    // The saved region is in global coordinates but InvalWindowRgn takes local ones. With the
    // content at left 100, top 50, a global point (110, 60) becomes (10, 10).
    OffsetRgn(pending.get(), short(-content.left), short(-content.top));
    InvalWindowRgn(window, pending.get());
}

void CControl::Offset(long dh, long dv, Boolean redraw)
{
    // The pane must move first, because the control's new place is computed from it.
    CPane::Offset(dh, dv, redraw);
    FollowPane(redraw);
}

void CControl::ChangeSize(const Rect* delta, Boolean redraw)
{
    CPane::ChangeSize(delta, redraw);
    FollowPane(redraw);
}

void CControl::FollowPane(Boolean redraw)
{
    if (!macControl)
        return;
    Prepare(true);
    if (redraw) {
        // Hiding erases the control at its old place; UpdateControlVisibility shows it at the new
        // one only if the pane is really visible.
        HideControl(macControl);
        PlaceMacControl();
        UpdateControlVisibility();
    } else {
        PlaceWithoutDrawing();
    }
    ForceNextPrepare();
}

void CControl::Show()
{
    CPane::Show();
    // The control still stays hidden if an enclosure of the pane is.
    UpdateControlVisibility();
}

void CControl::Hide()
{
    CPane::Hide();
    UpdateControlVisibility();
}

void CControl::Activate()
{
    CPane::Activate();
    if (macControl)
        ActivateControl(macControl);
}

void CControl::Deactivate()
{
    CPane::Deactivate();
    if (macControl)
        DeactivateControl(macControl);
}

void CControl::Refresh()
{
    if (!macControl) {
        CPane::Refresh();
        return;
    }
    if (!ReallyVisible())
        return;
    Prepare(true);
    Rect box;
    // Invalidates the control's own rectangle, which can differ from the pane's aperture.
    GetControlBounds(macControl, &box);
    InvalWindowRect(GetMacWindow(), &box);
}

void CControl::RefreshLongRect(const LongRect* area)
{
    LongRect inside;
    if (!ReallyVisible() || !SectLongRect(area, &aperture, &inside))
        return;
    Rect inWindow;
    FrameToWindR(&inside, &inWindow);
    InvalWindowRect(GetMacWindow(), &inWindow);
}

// ---- Streams -------------------------------------------------------------------------------------------------

void CControl::PutTo(CStream& stream)
{
    Str255 title;
    GetTitle(title);
    // The order and the 16-bit sizes must match what GetControl reads. The definition number is
    // not written; the reader has to supply it.
    stream << GetValue() << GetMinValue() << GetMaxValue();
    stream.PutStr255(title);
    CPane::PutTo(stream);
}

void CControl::GetControl(CStream& stream, short procID)
{
    SInt16 value, minimum, maximum;
    Str255 title;
    stream >> value >> minimum >> maximum;
    stream.GetStr255(title);
    // The pane's data comes before the control is made, because the control's window and rectangle
    // are taken from the pane.
    CPane::GetFrom(stream);
    MakeMacControl(title, value, minimum, maximum, procID);
    UpdateControlVisibility();
}
