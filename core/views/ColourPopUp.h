#pragma once

// Colour pop-up menus and colour boxes. A colour menu shows the colours of a colour table as a grid of swatches
// in reading order (item n is entry n - 1) and marks one item with a 2-pixel frame. The grid: 16 colours in 4
// columns, 256 in 16, 2 in 2, any other number in 9; without a table, by the main screen's depth (4 bits: 16 in
// 4 columns; 8, 16 or 32 bits: 81 in 9; else 2 in 2). Cells are 12 pixels when there are more than 9 columns,
// else 17 with the swatch 2 pixels inside. A last row that is not full still shows.

#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/Menus.h"

enum : short { kColourPopUpMenuID = 1066 };

struct ColourGrid {
    short colours;
    short columns;
    short rows;
    short cell;
};

// The colour menu's record: its menu, its table (not owned; may be null) and the item to mark (0: none).
struct ColourMenuRecord {
    MenuRef menu;
    CTabHandle table;
    SInt16 markItem;
};
typedef ColourMenuRecord** ColourMenuHandle;

// The colour shown by StandardColourUserItem.
extern RGBColor gCurrentPopUpColour;

ColourGrid ColourGridOf(CTabHandle table);
// The cell of item (from 1) in a menu rectangle.
Rect ColourCellRect(const Rect& menuRect, const ColourGrid& grid, short item);
// The item whose cell holds the point, 0 outside the grid or on a cell without a colour.
short ColourItemAt(const Rect& menuRect, const ColourGrid& grid, Point point);

// A custom menu with the colour menu definition, sized; a failure raises its error.
ColourMenuHandle NewColourMenu(short menuID, CTabHandle table);
// Disposes of the menu, its definition and the record (not the table).
void DisposeColourMenu(ColourMenuHandle record);
// The menu definition of colour menus.
void ColourMenuDefinition(short message, MenuRef menu, Rect* rect, Point point, short* item);

// Pops up the colours of table with its top-left at where (global), on item 1, markItem marked. Answers the menu
// choice (menu id in the high half, item in the low half, 0 when nothing was chosen); with a table and a choice of
// this menu, chosen receives the colour.
long PopUpColourTable(Point where, CTabHandle table, RGBColor* chosen, short markItem);
// The same for the colour table of that id, loaded for the pop-up; 0 when it is missing.
long PopUpColourPalette(Point where, short tableID, RGBColor* chosen, short markItem);
// A pop-up button over r whose box, inset 6 pixels and 20 short of the right for the arrow, shows the colour.
void DrawStandardColourSelector(const Rect* r, const RGBColor* colour, bool pressed, bool enabled);
void InvertStandardColourSelector(const Rect* r);
// A dialog user item: a colour box in gCurrentPopUpColour, active while the window is highlighted and the item's
// control enabled.
void StandardColourUserItem(DialogRef dialog, DialogItemIndex item);
// Redraws one dialog item now.
void UpdateDialogItem(DialogRef dialog, DialogItemIndex item);
