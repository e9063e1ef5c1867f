#pragma once

// Pop-out tool menus: custom menus, described by 'IMNU' resources, that show a grid of tool buttons. A pop-out
// menu belongs to a button of a tool set; choosing one of its tools swaps that tool's command and icon into the
// button. Their menu IDs are negative, so that a pop-up result tells them from ordinary menus.

#include "controls/ToolSets.h"

struct POMenuInfo {
    MenuRef menu;
    short menuID;
    button** buttons;
    button** owner;
    toolSet** owningSet;
    short rows;
    short columns;
};

POMenuInfo** GetPopOutMenu(short id);
// Attaches 'IMNU' −menuID to the button of the tool set.
void MakePopOutMenu(short menuID, button** b, toolSet** ts);
void DisposePopOutMenu(POMenuInfo** info);
void CalcPOMenuRect(POMenuInfo** info);
void CalcMenuButtonRects(POMenuInfo** info, Point topLeft);
void ChooseMenuButton(POMenuInfo** info, Rect* menuRect, Point pt, MenuTrackingData* data);
void DrawMenuButton(POMenuInfo** info, MDEFHiliteItemData* data);
void SwapToolButtons(POMenuInfo** info, short n);
void SwapToolButtons(POMenuInfo** info, short n, unsigned char redraw);
short GetPopOutButtonCmd(POMenuInfo** info, short n);
// The pop-out menu's menu definition.
void PopOutMenu(short message, MenuRef menu, Rect* menuRect, Point hitPoint, short* whichItem);
// The record of a pop-out menu; null for any other menu.
POMenuInfo** PopOutMenuInfo(MenuRef menu);
