/*
 * Adds an on/off value and group membership to CButton. Each way of setting one up readies the
 * button first and then calls IGroupButton. Both SetValue and DoGoodClick report turning on
 * through TellTurningOn, while turning off is not reported.
 */
#include "controls/CCheckBox.h"

TCL_DEFINE_CLASS_INFO(CCheckBox)

CCheckBox::CCheckBox() = default;

CCheckBox::CCheckBox(short controlID, CView* enclosure, CBureaucrat* supervisor)
{
    ICheckBox(controlID, enclosure, supervisor);
}

CCheckBox::CCheckBox(short width, short height, short hEncl, short vEncl, ConstStr255Param title, Boolean isVisible,
    short aProcID, CView* enclosure, CBureaucrat* supervisor)
    : CButton(width, height, hEncl, vEncl, title, isVisible, aProcID, enclosure, supervisor)
{
    IGroupButton(enclosure);
}

void CCheckBox::ICheckBox(short controlID, CView* enclosure, CBureaucrat* supervisor)
{
    IButton(controlID, enclosure, supervisor);
    IGroupButton(enclosure);
}

void CCheckBox::INewCheckBox(short width, short height, short hEncl, short vEncl, ConstStr255Param title,
    Boolean isVisible, CView* enclosure, CBureaucrat* supervisor)
{
    INewButton(width, height, hEncl, vEncl, title, isVisible, checkBoxProc, enclosure, supervisor);
    IGroupButton(enclosure);
}

Boolean CCheckBox::IsChecked()
{
    return GetValue() == 1;
}

void CCheckBox::TurnOff()
{
    SetValue(0);
}

short CCheckBox::GetButtonValue()
{
    return GetValue();
}

void CCheckBox::SetButtonValue(short value)
{
    SetValue(value);
}

void CCheckBox::SetValue(short value)
{
    // The old value is taken before the base class overwrites it: going from 0 to 1 tells the
    // group, setting 1 again does not.
    short old = GetValue();
    CButton::SetValue(value);
    if (value != 0 && value != old)
        TellTurningOn();
}

void CCheckBox::DoGoodClick(short part)
{
    // 1 - value swaps 0 and 1. The command goes out after the change, so its handler sees the new
    // value.
    SetValue(short(1 - GetValue()));
    CButton::DoGoodClick(part);
    // The value is read again because the command's handler may have changed it.
    if (GetValue() == 1)
        TellTurningOn();
}

void CCheckBox::PutTo(CStream& stream)
{
    CGroupButton::PutTo(stream);
    CButton::PutTo(stream);
}

void CCheckBox::GetFrom(CStream& stream)
{
    CGroupButton::GetFrom(stream);
    CButton::GetFrom(stream);
    // Joins the group last, once station and button have both been read.
    IGroupButton(itsEnclosure);
}
