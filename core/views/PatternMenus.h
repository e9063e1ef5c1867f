#pragma once

// Pop-up menus drawn by the program itself that offer patterns as a grid of 32-pixel swatches: the system's
// black-and-white patterns, those of a 'PAT#' list (plain or in a fore and a back colour), or the colour
// patterns named by a 'PPT#' list (a count, then that many 'ppat' ids).

#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/ui/Menus.h"

enum : UInt16 { kSystemPatternMenu = 0, kListPatternMenu = 1, kColourPatternMenu = 2, kColourisedPatternMenu = 3 };
enum : short { kPatternMenuID = 1067 };

// What a pattern menu's definition draws from. Kept in memory only: its menu and list fields are
// pointer-sized, and the menu definition finds the record through a table keyed by the menu.
struct CPatMenuRecord {
    MenuRef menu;
    UInt16 kind;
    SInt16 listID;
    // The 'PPT#' resource, kind 2 only; released with the menu.
    Handle colourPatternList;
    // Given to NewPatMenu and kept; the definition does not read it.
    SInt16 value;
    RGBColor fore;
    RGBColor back;
};

// A new pattern menu with its record, or null when memory runs out; a failure to make the menu raises.
CPatMenuRecord** NewPatMenu(short menuID, unsigned short kind, short listID, short value);
// The menu definition of pattern menus.
void CPatMDEFFunction(short message, MenuRef menu, Rect* rect, Point point, short* item);
void DrawPatMenu(CPatMenuRecord** record, Rect* menuRect, short columns, short rows);
// Nothing for none.
void DisposePatMenu(CPatMenuRecord** record);
void SetPatForeColour(CPatMenuRecord** record, RGBColor* colour);
void SetPatBackColour(CPatMenuRecord** record, RGBColor* colour);

// Each pops up menu 1067 at where (global, item 1 there) and answers the choice: the menu id in the high half,
// the item in the low half; 0 when nothing was chosen or the menu could not be made.
long PopUpBWPatternMenu(Point where, short listID, short value);
long PopUpCPatternMenu(Point where, short listID, short value);
long PopUpBWColourisedMenu(Point where, short listID, short value, RGBColor* fore, RGBColor* back);

Handle GetCPatternList(short id);
// The index-th id of the list; 0 when the list is missing or index lies outside 1 to its count.
short GetIndCPatternID(short listID, short index);
PixPatHandle GetIndCPattern(short listID, short index);
// The closed look of a pattern pop-up.
void DrawPatternPopUpBox(Rect* r, short listID, short index, bool pressed, bool enabled);
