/*
 * Combines a button control with membership of a station of mutually exclusive buttons. Clicks and
 * SetButtonValue both go through SetValue, which tells the group before the control's own value
 * changes. TurnOff goes straight to CControl instead, so turning a button off never notifies the
 * group.
 */
#include "controls/CRadioControl.h"

namespace {

enum : short { kDefaultStation = 1 };

} // namespace

TCL_DEFINE_CLASS_INFO(CRadioControl)

CRadioControl::CRadioControl()
    : CGroupButton(kDefaultStation)
{
}

CRadioControl::CRadioControl(short controlID, CView* enclosure, CBureaucrat* supervisor)
    : CRadioControl()
{
    IRadioControl(controlID, enclosure, supervisor);
}

CRadioControl::CRadioControl(short width, short height, short hEncl, short vEncl, ConstStr255Param title,
    Boolean isVisible, short aProcID, CView* enclosure, CBureaucrat* supervisor)
    : CButton(width, height, hEncl, vEncl, title, isVisible, aProcID, enclosure, supervisor)
    , CGroupButton(kDefaultStation)
{
    IGroupButton(enclosure);
}

CRadioControl::~CRadioControl()
{
    // Sent from this destructor's body, while the object still is a CRadioControl; the
    // dynamic_cast in CRadioGroupPane::ProviderChanged would fail once the base destructors were
    // running.
    BroadcastChange(kRadioControlGone, nullptr);
}

void CRadioControl::IRadioControl(short controlID, CView* enclosure, CBureaucrat* supervisor)
{
    IButton(controlID, enclosure, supervisor);
    IGroupButton(enclosure);
    SetGroupID(kDefaultStation);
}

void CRadioControl::INewRadioControl(short width, short height, short hEncl, short vEncl, ConstStr255Param title,
    Boolean isVisible, CView* enclosure, CBureaucrat* supervisor)
{
    INewButton(width, height, hEncl, vEncl, title, isVisible, radioButProc, enclosure, supervisor);
    IGroupButton(enclosure);
    SetGroupID(kDefaultStation);
}

void CRadioControl::TurnOff()
{
    CControl::SetValue(0);
}

bool CRadioControl::IsRadioButton()
{
    return true;
}

short CRadioControl::GetButtonValue()
{
    return GetValue();
}

void CRadioControl::SetButtonValue(short value)
{
    SetValue(value);
}

void CRadioControl::SetValue(short value)
{
    if (value != 0 && value != GetValue())
        TellTurningOn();
    CControl::SetValue(value);
}

void CRadioControl::DoGoodClick(short part)
{
    if (GetValue() != 0)
        return;
    // The value changes before the click is passed on, so whatever CButton triggers already sees
    // the button on.
    SetValue(1);
    CButton::DoGoodClick(part);
}

void CRadioControl::PutTo(CStream& stream)
{
    CGroupButton::PutTo(stream);
    CButton::PutTo(stream);
}

void CRadioControl::GetFrom(CStream& stream)
{
    CGroupButton::GetFrom(stream);
    CButton::GetFrom(stream);
    // Comes last because it uses itsEnclosure, after both bases have read their parts.
    IGroupButton(itsEnclosure);
}
