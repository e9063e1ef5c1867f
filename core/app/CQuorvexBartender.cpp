/*
 * Gives menu items without a command a number built from their position, and turns the New item
 * into the opener of a sub-menu.
 */
#include "app/CQuorvexBartender.h"

#include "toolbox/ui/Menus.h"
#include "views/CApplication.h"

CQuorvexBartender::CQuorvexBartender(short menuBarID)
    : CBartender(menuBarID)
{
}

long CQuorvexBartender::FindCmdNumber(short menuID, short item)
{
    long command = CBartender::FindCmdNumber(menuID, item);
    // Menu 134, item 2 gives -(134 × 65536 + 2) = -8781826.
    return command != 0 ? command : -(long(menuID) * 65536 + item);
}

void CQuorvexBartender::RejigNewMenu()
{
    short menuID = 0;
    MenuHandle menu = nullptr;
    short item = 0;
    FindMenuItem(CApplication::kNewCommand, &menuID, &menu, &item);
    short index = FindMenuIndex(menuID);
    if (!menu || index < 0)
        return;
    // With hMenuCmd as its key, an item's mark is read as a sub-menu ID.
    SetItemCmd(menu, item, hMenuCmd);
    SetItemMark(menu, item, kNewSubMenuID);
    SetCommandAt(*Row(index), item, kNewSubMenuCommand);
}
