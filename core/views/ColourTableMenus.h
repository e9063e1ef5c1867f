#pragma once

// Pop-up menus that offer the colours of a colour table as a grid of swatches, drawn by their own menu
// definition. Item n stands for the table's entry n - 1.

#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/ui/Menus.h"

// What a colour-table menu's definition draws from. Kept in memory only, found through a table keyed by the
// menu.
struct CTableMenuRecord {
    MenuRef menu;
    // Loaded by id and owned; none when the table is missing.
    CTabHandle table;
    SInt16 value;
};

// A custom menu showing the colours of 'clut' ctabID; a failure to make the menu raises.
MenuRef NewCTableMenu(short ctabID, short menuID);
// The same for a table the menu takes over (disposed with the menu, also when making the menu fails).
MenuRef NewCTableMenuOf(CTabHandle table, short menuID);
// Disposes of the menu, its definition, its colour table and its record.
void DisposeCTableMenu(MenuRef menu);
// The colour of the item's table entry; nothing when the menu has no table or the item none.
void GetCTableMenuItemColour(MenuRef menu, short item, RGBColor* out);
// The menu definition of colour-table menus: a grid of up to 16 swatches a row.
void PalMDEFFunction(short message, MenuRef menu, Rect* rect, Point point, short* item);
