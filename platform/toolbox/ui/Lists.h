#pragma once

// The List Manager: a grid of cells, each holding bytes, shown in a rectangle of a window and drawn cell by cell by
// a list definition procedure; a vertical scroll bar beside it when asked for; cells selected one at a time or
// several. Coordinates are the window's local ones.

#include "toolbox/ui/Controls.h"
#include "toolbox/ui/Windows.h"

typedef Point Cell;
typedef Rect ListBounds;
struct ListRec;
typedef ListRec* ListPtr;
typedef ListPtr* ListHandle;
typedef ListHandle ListRef;

enum : SInt16 { lInitMsg = 0, lDrawMsg = 1, lHiliteMsg = 2, lCloseMsg = 3 };
// Selection flags: lOnlyOne keeps one cell selected at most.
enum : SInt8 { lOnlyOne = -128 };

// Draws (lDrawMsg) or highlights (lHiliteMsg) the cell in cellRect, the port set and clipped to the cell; lInitMsg
// and lCloseMsg come once each, with an empty rectangle. dataLen bytes of the cell's data are at dataOffset of
// LGetCellData.
typedef void (*ListDefProcPtr)(SInt16 message, Boolean selected, Rect* cellRect, Cell theCell, SInt16 dataOffset,
    SInt16 dataLen, ListHandle theList);
typedef ListDefProcPtr ListDefUPP;

enum : UInt32 { kListDefUserProcType = 0 };
struct ListDefSpec {
    UInt32 defType;
    union {
        ListDefUPP userProc;
    } u;
};

// dataBounds gives the columns and rows the list starts with (left/top 0); cellSize a zero coordinate takes the
// view's width, or 16 pixels of height. paramErr for a missing rectangle, window or procedure.
OSErr CreateCustomList(const Rect* rView, const ListBounds* dataBounds, Point cellSize, const ListDefSpec* theSpec,
    WindowRef theWindow, Boolean drawIt, Boolean hasGrow, Boolean scrollHoriz, Boolean scrollVert, ListHandle* outList);
// Sends lCloseMsg, then frees the list and its scroll bar.
void LDispose(ListHandle list);

// Inserts count rows before rowNum (past the end: at the end); answers the first new row.
SInt16 LAddRow(SInt16 count, SInt16 rowNum, ListHandle list);
// count 0 removes every row.
void LDelRow(SInt16 count, SInt16 rowNum, ListHandle list);
// Cells outside the list are left alone.
void LSetCell(const void* dataPtr, SInt16 dataLen, Cell theCell, ListHandle list);
// Copies at most *dataLen bytes and sets *dataLen to the number copied; 0 outside the list.
void LGetCell(void* dataPtr, SInt16* dataLen, Cell theCell, ListHandle list);
// The cell's bytes in place (valid until the cell changes), or null outside the list or for an empty cell.
const void* LGetCellData(Cell theCell, ListHandle list, SInt16* dataLen);

void LSetSelect(Boolean setIt, Cell theCell, ListHandle list);
// With next, the first selected cell at or after *theCell (rows, then columns); else whether *theCell is selected.
Boolean LGetSelect(Boolean next, Cell* theCell, ListHandle list);
// A click at pt: in the scroll bar it scrolls, in a cell it selects that cell (shift or command add to the
// selection unless lOnlyOne). True for the second click on the same cell within the double-click time.
Boolean LClick(Point pt, EventModifiers modifiers, ListHandle list);
Cell LLastClick(ListHandle list);

void LDraw(Cell theCell, ListHandle list);
// Draws every visible cell and the scroll bar.
void LUpdate(RgnHandle theRgn, ListHandle list);
// While off, nothing is drawn; turning it on does not redraw.
void LSetDrawingMode(Boolean drawIt, ListHandle list);
// Scrolls by rows, kept within the list.
void LScroll(SInt16 dCols, SInt16 dRows, ListHandle list);
// Scrolls the first selected cell into view.
void LAutoScroll(ListHandle list);
void LActivate(Boolean act, ListHandle list);
// The cell's rectangle as it is placed now (empty outside the list).
void LRect(Rect* cellRect, Cell theCell, ListHandle list);

Rect* GetListViewBounds(ListHandle list, Rect* view);
ListBounds* GetListDataBounds(ListHandle list, ListBounds* bounds);
ListBounds* GetListVisibleCells(ListHandle list, ListBounds* visible);
Point* GetListCellSize(ListHandle list, Point* size);
CGrafPtr GetListPort(ListHandle list);
ControlRef GetListVerticalScrollBar(ListHandle list);
SRefCon GetListRefCon(ListHandle list);
void SetListRefCon(ListHandle list, SRefCon refCon);
void SetListSelectionFlags(ListHandle list, SInt8 flags);
Boolean GetListActive(ListHandle list);
