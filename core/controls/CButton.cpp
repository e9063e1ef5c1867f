#include "controls/CButton.h"

#include "foundation/Failure.h"
#include "toolbox/base/BigEndianReader.h"
#include "toolbox/base/Clock.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/storage/Resources.h"

TCL_DEFINE_CLASS_INFO(CButton)

namespace {

// How long SimulateClick shows the button pressed.
constexpr UInt32 kFlashTicks = 8;
// The default ring: its distance from the button and its pen.
constexpr short kRingOutset = 4;
constexpr short kRingPen = 3;
constexpr short kRingCorner = 16;

} // namespace

CButton::CButton()
    : clickCmd(0)
    , isDefault(false)
{
}

CButton::CButton(short controlID, CView* enclosure, CBureaucrat* supervisor)
    : clickCmd(0)
    , isDefault(false)
{
    Handle resource = GetResource('CNTL', controlID);
    FailIfNoResource(resource);
    toolbox::BigEndianReader reader(*resource, size_t(GetHandleSize(resource)));
    Rect bounds = reader.ReadRect();
    IPane(enclosure, supervisor, short(bounds.right - bounds.left), short(bounds.bottom - bounds.top), bounds.left,
        bounds.top, sizFIXEDSTICKY, sizFIXEDSTICKY);
    SetWantsClicks(true);
    macControl = GetNewControl(controlID, GetMacWindow());
    FailIfNoResource(macControl);
    SetControlReference(macControl, reinterpret_cast<SRefCon>(this));
    PlaceMacControl();
    HiliteControl(macControl, Hilite());
}

CButton::CButton(short width, short height, short hEncl, short vEncl, ConstStr255Param title, Boolean visible,
    short procID, CView* enclosure, CBureaucrat* supervisor)
    : clickCmd(0)
    , isDefault(false)
{
    INewButton(width, height, hEncl, vEncl, title, visible, procID, enclosure, supervisor);
}

void CButton::INewButton(short width, short height, short hEncl, short vEncl, ConstStr255Param title, Boolean visible,
    short procID, CView* enclosure, CBureaucrat* supervisor)
{
    IPane(enclosure, supervisor, width, height, hEncl, vEncl, sizFIXEDSTICKY, sizFIXEDSTICKY);
    SetWantsClicks(true);
    MakeMacControl(title, 0, 0, 1, procID);
    HiliteControl(macControl, Hilite());
    if (!visible)
        Hide();
    else if (ReallyVisible())
        Show();
}

void CButton::SetClickCmd(long command)
{
    clickCmd = command;
}

long CButton::GetClickCmd() const
{
    return clickCmd;
}

void CButton::SetDefault(Boolean makeDefault)
{
    if (bool(makeDefault) == bool(isDefault))
        return;
    isDefault = makeDefault;
    if (!itsEnclosure)
        return;
    Rect ring;
    FrameToWindR(&frame, &ring);
    InsetRect(&ring, -kRingOutset, -kRingOutset);
    InvalWindowRect(GetMacWindow(), &ring);
}

Boolean CButton::IsDefault() const
{
    return isDefault;
}

void CButton::SimulateClick()
{
    if (macControl) {
        Prepare(true);
        HiliteControl(macControl, kControlButtonPart);
        UInt32 ignored = 0;
        Delay(kFlashTicks, &ignored);
        HiliteControl(macControl, Hilite());
    }
    DoGoodClick(kControlButtonPart);
}

void CButton::DoGoodClick(short)
{
    if (itsSupervisor && clickCmd != 0)
        itsSupervisor->DoCommand(clickCmd);
}

void CButton::Enable()
{
    CControl::Enable();
    if (macControl)
        HiliteControl(macControl, Hilite());
}

void CButton::Disable()
{
    CControl::Disable();
    if (macControl)
        HiliteControl(macControl, Hilite());
}

ControlPartCode CButton::Hilite()
{
    return IsViewEnabled() ? kControlNoPart : kControlInactivePart;
}

void CButton::Draw(const Rect* area)
{
    CControl::Draw(area);
    if (!isDefault || !macControl || !IsControlVisible(macControl))
        return;
    Rect ring;
    FrameToWindR(&frame, &ring);
    InsetRect(&ring, -kRingOutset, -kRingOutset);
    PenState saved;
    GetPenState(&saved);
    PenSize(kRingPen, kRingPen);
    FrameRoundRect(&ring, kRingCorner, kRingCorner);
    SetPenState(&saved);
}
