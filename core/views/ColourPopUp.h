#pragma once

// Colour pop-up menus over colour tables, and the colour box that shows one colour.

#include "toolbox/quickdraw/QuickDraw.h"

enum : short { kColourPopUpMenuID = 1066 };

// Pops up the colours of table (item n is entry n - 1) with its top-left at where (global). Answers the menu
// choice: the menu id in the high half, the item in the low half, 0 when nothing was chosen or there is no table;
// a chosen colour is stored in chosen. currentItem is the item of the colour shown now.
long PopUpColourTable(Point where, CTabHandle table, RGBColor* chosen, short currentItem);
// The same for the colour table of that id, loaded for the pop-up; 0 when it is missing.
long PopUpColourPalette(Point where, short tableID, RGBColor* chosen, short currentItem);
// A pop-up button over r whose box, inset 6 pixels and short of the arrow, is filled with the colour.
void DrawStandardColourSelector(const Rect* r, const RGBColor* colour, bool pressed, bool enabled);
