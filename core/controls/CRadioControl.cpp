#include "controls/CRadioControl.h"

namespace {

enum : short { kDefaultGroup = 1 };

} // namespace

TCL_DEFINE_CLASS_INFO(CRadioControl)

CRadioControl::CRadioControl()
    : CGroupButton(kDefaultGroup)
{
}

CRadioControl::CRadioControl(short controlID, CView* enclosure, CBureaucrat* supervisor)
    : CButton(controlID, enclosure, supervisor)
    , CGroupButton(kDefaultGroup)
{
}

void CRadioControl::INewRadioControl(short width, short height, short hEncl, short vEncl, ConstStr255Param title,
    Boolean isVisible, CView* enclosure, CBureaucrat* supervisor)
{
    INewButton(width, height, hEncl, vEncl, title, isVisible, radioButProc, enclosure, supervisor);
}

void CRadioControl::SetValue(short value)
{
    CButton::SetValue(value);
    if (value)
        TurnOthersOff(this);
}

short CRadioControl::GetButtonValue()
{
    return GetValue();
}

void CRadioControl::SetButtonValue(short value)
{
    SetValue(value);
}

void CRadioControl::DoGoodClick(short part)
{
    SetValue(1);
    CButton::DoGoodClick(part);
}
