/*
 * Keeps the Edit menu and its Clear item in step with a list box's target state and selection,
 * leaving menus alone when there is no bartender.
 */
#include "controls/CMyStringListBox.h"

#include "views/CBartender.h"

TCL_DEFINE_CLASS_INFO(CMyStringListBox)

void CMyStringListBox::UpdateMenus()
{
    CStringListBox::UpdateMenus();
    if (!gBartender)
        return;
    gBartender->EnableMenu(kEditMenuID);
    if (HasSelectedCells())
        gBartender->EnableCmd(kClearCommand);
}

Boolean CMyStringListBox::BecomeGopher(Boolean become)
{
    // A refused change leaves the menu as it was.
    if (!CStringListBox::BecomeGopher(become))
        return false;
    if (gBartender) {
        if (become)
            gBartender->EnableMenu(kEditMenuID);
        else
            gBartender->DisableMenu(kEditMenuID);
    }
    return true;
}
