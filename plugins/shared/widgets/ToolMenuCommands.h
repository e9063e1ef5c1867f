#pragma once

// Tool bar buttons carry their menus under run-time menu IDs; a palette knows them by the menus' resource IDs.
// These translate between the two through the button that carries the menu.

#include <initializer_list>
#include <utility>

class CToolBarPane;

// (button command, resource ID of its menu) pairs of one tool bar.
using ButtonMenus = std::initializer_list<std::pair<short, short>>;

// A menu command of the tool bar, -(menu << 16 | item) with the run-time ID, as the same command with the menu's
// resource ID; any other command as it is.
long ResourceMenuCommand(CToolBarPane& bar, long command, ButtonMenus menus);
// The resource ID of the menu with that run-time ID; 0 when no button of the list carries it.
short ResourceMenuID(CToolBarPane& bar, short runtimeID, ButtonMenus menus);
// Marks the item of the button's menu that the button shows as chosen.
void SetButtonMenuItem(CToolBarPane& bar, short command, short item);
