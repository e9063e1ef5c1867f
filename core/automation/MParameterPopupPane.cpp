#include "automation/MParameterPopupPane.h"

#include "foundation/Failure.h"

MParameterPopupPane::MParameterPopupPane(short menuID, CView* enclosure, CBureaucrat* supervisor, short width,
    short height, short hEncl, short vEncl, Boolean isFixedWidth)
    : CBetterPopupPane(menuID, enclosure, supervisor, width, height, hEncl, vEncl)
{
    if (isFixedWidth) {
        fixedWidth = true;
        MakeControl();
    }
}

void MParameterPopupPane::TakeMenu(MenuRef menu)
{
    FailIfNull(menu);
    if (menu == macMenu)
        return;
    // The new control is made with the new menu before the old menu goes, so that no control ever shows a
    // disposed menu.
    MenuRef old = macMenu;
    macMenu = menu;
    MakeControl();
    if (old)
        DisposeMenu(old);
    Refresh();
}
