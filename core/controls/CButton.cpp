/*
 * Turns clicks on a Control Manager button into commands for the supervisor, and draws the default
 * ring around it. A button comes from a 'CNTL' resource, from parameters or from a stream, and
 * each route records the control definition in procID so that the button can be written out again.
 * Real and simulated clicks share DoGoodClick, which subclasses override to act before or after
 * the command. The ring lies outside the frame, so the methods that redraw, move or resize the
 * button invalidate it separately.
 */
#include "controls/CButton.h"

#include "foundation/CStream.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/BigEndianReader.h"
#include "toolbox/base/Clock.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/storage/Resources.h"

TCL_DEFINE_CLASS_INFO(CButton)

ControlActionUPP CButton::sButtonAction = nullptr;

namespace {

// How long SimulateClick shows the button pressed.
constexpr UInt32 kFlashTicks = 8;
// The default ring: its distance from the button and its pen.
constexpr short kRingOutset = 4;
// QuickDraw draws the pen inside the rectangle, so an outset of 4 and a pen of 3 leave a gap of 1
// pixel: with the button's left edge at 20, the ring covers 16 to 18 and 19 stays clear.
constexpr short kRingPen = 3;
constexpr short kRingCorner = 16;
// Where a 'CNTL' template keeps its visible word and its control definition.
constexpr size_t kVisibleOffset = 10;
constexpr size_t kProcIDOffset = 16;

} // namespace

CButton::CButton()
    : clickCmd(0)
    , procID(0)
    , isDefault(false)
{
}

CButton::CButton(short controlID, CView* enclosure, CBureaucrat* supervisor)
    : CButton()
{
    IButton(controlID, enclosure, supervisor);
}

CButton::CButton(short width, short height, short hEncl, short vEncl, ConstStr255Param title, Boolean visible,
    short aProcID, CView* enclosure, CBureaucrat* supervisor)
    : CButton()
{
    INewButton(width, height, hEncl, vEncl, title, visible, aProcID, enclosure, supervisor);
}

void CButton::IButton(short controlID, CView* enclosure, CBureaucrat* supervisor)
{
    Handle resource = GetResource('CNTL', controlID);
    FailIfNoResource(resource);
    // The template must reach past the control definition word, 16 + 2 = 18 bytes, before the
    // fixed offsets below are read or written.
    if (size_t(GetHandleSize(resource)) < kProcIDOffset + 2)
        Failure(resNotFound, 0);
    toolbox::BigEndianReader reader(*resource, size_t(GetHandleSize(resource)));
    Rect bounds = reader.ReadRect();
    auto* bytes = reinterpret_cast<UInt8*>(*resource);
    SInt16 visibleWord = toolbox::LoadSignedBE16(bytes + kVisibleOffset);
    procID = toolbox::LoadSignedBE16(bytes + kProcIDOffset);
    // The control is made hidden; the template keeps its own word whatever happens.
    toolbox::StoreBE16(bytes + kVisibleOffset, 0);
    // The handle is dereferenced afresh here, as the block may have moved during the calls in
    // between. The guard also runs when a later step fails by exception.
    ScopeGuard restore([&] { toolbox::StoreBE16(*resource + kVisibleOffset, UInt16(visibleWord)); });

    IPane(enclosure, supervisor, short(bounds.right - bounds.left), short(bounds.bottom - bounds.top), bounds.left,
        bounds.top, sizFIXEDSTICKY, sizFIXEDSTICKY);
    SetWantsClicks(true);
    visible = false;
    if (CGrafPtr port = GetMacPort()) {
        SetPort(port);
        SetOrigin(0, 0);
    }
    // The port and origin were just set directly, so the next Prepare must not take its earlier
    // setup as still in force.
    ForceNextPrepare();
    macControl = GetNewControl(controlID, GetMacWindow());
    if (!macControl)
        Failure(memFullErr, 0);
    // DefaultActionProc reads this back as a CControl pointer, so CControl has to stay at the
    // start of the object.
    SetControlReference(macControl, reinterpret_cast<SRefCon>(this));
    PlaceMacControl();
    HiliteControl(macControl, Hilite());
    if (visibleWord != 0)
        Show();
    if (!sButtonAction)
        sButtonAction = NewControlActionUPP(DefaultActionProc);
    // The one routine descriptor is made on first use and shared by the buttons that come from
    // resources; the control's reference tells them apart.
    SetActionProc(sButtonAction);
}

void CButton::INewButton(short width, short height, short hEncl, short vEncl, ConstStr255Param title, Boolean isVisible,
    short aProcID, CView* enclosure, CBureaucrat* supervisor)
{
    IPane(enclosure, supervisor, width, height, hEncl, vEncl, sizFIXEDSTICKY, sizFIXEDSTICKY);
    SetWantsClicks(true);
    MakeMacControl(title, 0, 0, 1, aProcID);
    procID = aProcID;
    HiliteControl(macControl, Hilite());
    visible = isVisible;
    UpdateControlVisibility();
}

void CButton::DefaultActionProc(ControlRef control, ControlPartCode part)
{
    auto* button = dynamic_cast<CButton*>(reinterpret_cast<CControl*>(GetControlReference(control)));
    QX_ASSERT(button);
    QX_ASSERT(button->macControl == control);
    button->ControlChanged(part);
}

void CButton::ControlChanged(short part)
{
    if (part != kIndicatorPart)
        return;
    BroadcastValueMessage();
    // Listeners may have drawn elsewhere; the Control Manager is still tracking and needs this
    // pane's port back.
    Prepare(true);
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
    // Compared as bool, since any nonzero Boolean counts as true.
    if (bool(makeDefault) == bool(isDefault))
        return;
    isDefault = makeDefault;
    if (!itsEnclosure)
        return;
    Rect ring = RingRect();
    // Needed both ways: the coming update draws a new ring or clears away the old one.
    InvalWindowRect(GetMacWindow(), &ring);
}

Rect CButton::RingRect()
{
    Rect ring;
    FrameToWindR(&frame, &ring);
    InsetRect(&ring, -kRingOutset, -kRingOutset);
    return ring;
}

// The ring lies outside the button's frame, which is all that the control asks to have drawn again.
void CButton::RefreshRing()
{
    if (!isDefault || !itsEnclosure || !ReallyVisible())
        return;
    Rect ring = RingRect();
    InvalWindowRect(GetMacWindow(), &ring);
}

void CButton::Refresh()
{
    CControl::Refresh();
    RefreshRing();
}

// Moved or sized, the button is drawn again where it was (its Refresh) and, with its ring, where it is now.
void CButton::Offset(long dh, long dv, Boolean redraw)
{
    CControl::Offset(dh, dv, redraw);
    if (redraw)
        RefreshRing();
}

void CButton::ChangeSize(const Rect* delta, Boolean redraw)
{
    CControl::ChangeSize(delta, redraw);
    if (redraw)
        RefreshRing();
}

Boolean CButton::IsDefault() const
{
    return isDefault;
}

void CButton::SimulateClick()
{
    if (!IsActive())
        return;
    if (macControl) {
        Prepare(true);
        HiliteControl(macControl, kControlButtonPart);
        UInt32 ignored = 0;
        Delay(kFlashTicks, &ignored);
        // Goes back to the state that fits the view, not simply to unhighlighted, so a disabled
        // button stays inactive.
        HiliteControl(macControl, Hilite());
    }
    // A virtual call, so a check box also turns over here. It happens even when there is no
    // control to flash.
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
    // The base class has to change the state first, because Hilite derives the part code from it.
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
    Rect ring = RingRect();
    PenState saved;
    GetPenState(&saved);
    // The wide pen is set on top of the saved state, which is put back so that later drawing keeps
    // its own pen.
    PenSize(kRingPen, kRingPen);
    FrameRoundRect(&ring, kRingCorner, kRingCorner);
    SetPenState(&saved);
}

void CButton::PutTo(CStream& stream)
{
    // The command is written as 32 bits whatever the size of long, so a larger value would not
    // survive. The default flag is not written here.
    stream << procID << SInt32(clickCmd);
    CControl::PutTo(stream);
}

void CButton::GetFrom(CStream& stream)
{
    SInt32 command;
    stream >> procID >> command;
    clickCmd = command;
    // The definition has to be read before this call, which makes use of it; the order mirrors
    // PutTo.
    GetControl(stream, procID);
}
