/*
 * Ties a pane to a Control Manager control, which holds the value, limits and title while the pane
 * decides place and visibility. MakeMacControl creates the control, and PlaceMacControl brings its
 * bounds back to the pane's frame after a move or resize. Prepare gives the port window
 * coordinates and a clip before the toolbox draws or tracks. While there is no control the value
 * getters return 0, yet SetValue still broadcasts.
 */
#include "controls/CControl.h"

#include "foundation/CStream.h"
#include "foundation/Failure.h"
#include "foundation/MProcessEventsMutexLock.h"
#include "toolbox/base/MacErrors.h"

namespace {

constexpr long kControlChanged = 'CON0';

} // namespace

CControl::CControl()
    : CPane()
    , macControl(nullptr)
{
}

CControl::CControl(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl, short vEncl,
    SizingOption aHSizing, SizingOption aVSizing)
    : CPane(enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, aHSizing, aVSizing)
    , macControl(nullptr)
{
}

CControl::~CControl()
{
    if (macControl)
        DisposeControl(macControl);
}

CControl* CControl::FromMacControl(ControlRef control)
{
    auto* owner = reinterpret_cast<CControl*>(GetControlReference(control));
    // MakeMacControl stores the pane as the control's reference; the comparison accepts it only if
    // that pane holds this very control.
    return owner && owner->macControl == control ? owner : nullptr;
}

void CControl::MakeMacControl(ConstStr255Param title, short value, short minimum, short maximum, short procID)
{
    // The control starts empty and hidden, so nothing appears before PlaceMacControl gives it its
    // real bounds.
    Rect empty { 0, 0, 0, 0 };
    macControl = NewControl(
        GetMacWindow(), &empty, title, false, value, minimum, maximum, procID, reinterpret_cast<SRefCon>(this));
    if (!macControl)
        Failure(memFullErr, 0);
    PlaceMacControl();
}

void CControl::PlaceMacControl()
{
    if (!macControl)
        return;
    Rect inWindow;
    FrameToWindR(&frame, &inWindow);
    Rect current;
    GetControlBounds(macControl, &current);
    if (current.left == inWindow.left && current.top == inWindow.top && current.right == inWindow.right
        && current.bottom == inWindow.bottom)
        return;
    Prepare(true);
    MoveControl(macControl, inWindow.left, inWindow.top);
    SizeControl(macControl, short(inWindow.right - inWindow.left), short(inWindow.bottom - inWindow.top));
}

// ---- Values --------------------------------------------------------------------------------------------------

void CControl::SetValue(short value)
{
    if (macControl) {
        // Brings the control's visibility in line with the pane's without drawing, as an enclosure
        // may have been shown or hidden since.
        SetControlVisibility(macControl, ReallyVisible(), false);
        Prepare(true);
        SetControlValue(macControl, value);
    }
    // Dependents get the value as passed, not read back from the control. The pointer is to a
    // parameter, so it is good only during the broadcast.
    BroadcastChange(kControlChanged, &value);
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

void CControl::SetDataTag(short part, ControlDataTag tag, long size, void* data)
{
    if (macControl)
        FailIfOSErr(SetControlData(macControl, part, tag, size, data));
}

void CControl::SetActionProc(ControlActionUPP actionProc)
{
    if (macControl)
        SetControlAction(macControl, actionProc);
}

// A hook that does nothing here; DoClick calls it with the part when tracking ends on one.
void CControl::DoGoodClick(short)
{
}

// ---- Clicks and drawing --------------------------------------------------------------------------------------

void CControl::DoClick(Point hitPt, short, long)
{
    if (!macControl)
        return;
    LongPt inFrame;
    QDToFrame(hitPt, &inFrame);
    Point inWindow;
    FrameToWind(&inFrame, &inWindow);
    ControlPartCode part;
    {
        // The inner block ends the lock before DoGoodClick runs.
        MProcessEventsMutexLock lock;
        Prepare(true);
        // An action procedure of -1 makes the Control Manager use the one stored in the control,
        // which SetActionProc sets.
        part = TrackControl(macControl, inWindow, reinterpret_cast<ControlActionUPP>(-1));
        ForceNextPrepare();
    }
    if (part != kControlNoPart)
        DoGoodClick(part);
}

void CControl::Draw(const Rect*)
{
    if (!macControl)
        return;
    Prepare(true);
    Draw1Control(macControl);
}

void CControl::Prepare(Boolean force)
{
    if (!force && cPreparedView == this)
        return;
    CPane::Prepare(true);
    // When printing, or without a port, the base class's setup stands.
    if (printing || !GetMacPort())
        return;
    // The control's bounds are in window coordinates, which match the port only while its origin
    // is 0, 0.
    SetOrigin(0, 0);
    // A pane that cannot be seen keeps this empty clip, so changes to the control leave no marks
    // on the screen.
    Rect clip { 0, 0, 0, 0 };
    if (ReallyVisible())
        FrameToWindR(&aperture, &clip);
    ClipRect(&clip);
}

void CControl::Offset(long dh, long dv, Boolean redraw)
{
    // The frame has to move first, as PlaceMacControl reads the new position from it.
    CPane::Offset(dh, dv, redraw);
    PlaceMacControl();
}

void CControl::ChangeSize(const Rect* delta, Boolean redraw)
{
    CPane::ChangeSize(delta, redraw);
    PlaceMacControl();
}

void CControl::Show()
{
    // The pane is shown first so that ReallyVisible sees the new state; inside a hidden enclosure
    // the control stays hidden.
    CPane::Show();
    if (macControl && ReallyVisible()) {
        Prepare(true);
        ShowControl(macControl);
    }
}

void CControl::Hide()
{
    // The control is hidden while the pane still counts as visible. After CPane::Hide the clip
    // would be empty and the control's image would not be erased.
    if (macControl) {
        Prepare(true);
        HideControl(macControl);
    }
    CPane::Hide();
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

// ---- Streams -------------------------------------------------------------------------------------------------

void CControl::PutTo(CStream& stream)
{
    Str255 title;
    title[0] = 0;
    if (macControl)
        GetControlTitle(macControl, title);
    // GetControl reads in this same order, so the two must change together. The procID is not
    // written; the reader has to supply it.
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
    // The base class is read first because the control needs its window and frame.
    CPane::GetFrom(stream);
    MakeMacControl(title, value, minimum, maximum, procID);
    // MakeMacControl leaves the control hidden, so it is shown here if the pane can be seen.
    if (ReallyVisible())
        ShowControl(macControl);
}
