/*
 * Looks through the listed buttons for the one whose menu has a given run-time ID, and rebuilds
 * menu commands with the resource ID paired with it.
 */
#include "shared/widgets/ToolMenuCommands.h"

#include "controls/CToolBarPane.h"

short ResourceMenuID(CToolBarPane& bar, short runtimeID, ButtonMenus menus)
{
    for (const auto& [command, menu] : menus) {
        button** b = bar.GetCmdButton(command);
        if (b && (**b).menuID == runtimeID)
            return menu;
    }
    return 0;
}

long ResourceMenuCommand(CToolBarPane& bar, long command, ButtonMenus menus)
{
    if (command >= 0)
        return command;
    const long chosen = -command;
    const short menu = ResourceMenuID(bar, short(chosen >> 16), menus);
    // With run-time menu 5 standing for resource 200, item 3 comes in as -327683 and leaves as
    // -13107203.
    return menu ? -(long(menu) * 65536 + (chosen & 0xFFFF)) : command;
}

void SetButtonMenuItem(CToolBarPane& bar, short command, short item)
{
    if (button** b = bar.GetCmdButton(command)) {
        (**b).menuItem = item;
        bar.Refresh();
    }
}
