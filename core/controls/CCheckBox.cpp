#include "controls/CCheckBox.h"

TCL_DEFINE_CLASS_INFO(CCheckBox)

CCheckBox::CCheckBox()
    : CGroupButton(0)
{
}

CCheckBox::CCheckBox(short controlID, CView* enclosure, CBureaucrat* supervisor)
    : CButton(controlID, enclosure, supervisor)
    , CGroupButton(0)
{
}

CCheckBox::CCheckBox(short width, short height, short hEncl, short vEncl, ConstStr255Param title, Boolean isVisible,
    short procID, CView* enclosure, CBureaucrat* supervisor)
    : CButton(width, height, hEncl, vEncl, title, isVisible, procID, enclosure, supervisor)
    , CGroupButton(0)
{
}

void CCheckBox::INewCheckBox(short width, short height, short hEncl, short vEncl, ConstStr255Param title,
    Boolean isVisible, CView* enclosure, CBureaucrat* supervisor)
{
    INewButton(width, height, hEncl, vEncl, title, isVisible, checkBoxProc, enclosure, supervisor);
}

void CCheckBox::SetValue(short value)
{
    CButton::SetValue(value);
    if (value)
        TurnOthersOff(this);
}

short CCheckBox::GetButtonValue()
{
    return GetValue();
}

void CCheckBox::SetButtonValue(short value)
{
    SetValue(value);
}

void CCheckBox::DoGoodClick(short part)
{
    SetValue(GetValue() ? 0 : 1);
    CButton::DoGoodClick(part);
}
