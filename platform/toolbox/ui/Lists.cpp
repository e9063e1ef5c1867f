/*
 * Keeps a scrolling grid of cells holding raw bytes and a selected flag, and leaves their drawing
 * to a procedure supplied by the caller. A ListHandle leads to a ListRec, which owns the cells and
 * is freed by LDispose. Changes to rows, cell data, selection or scroll position update the record
 * first and then redraw through DrawCell or LUpdate, which do nothing while drawing is switched
 * off. The first visible row is the shared scroll state: ScrollTo and LDelRow keep it in range and
 * copy it to the scroll bar.
 */
#include "toolbox/ui/Lists.h"

#include "toolbox/base/Clock.h"
#include "toolbox/quickdraw/QuickDraw.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr SInt16 kScrollBarWidth = 16;
constexpr SInt16 kDefaultCellHeight = 16;
constexpr SInt16 kLiveScrollBarProc = 386;
constexpr unsigned char kNoTitle[1] = { 0 };

struct ListCell {
    std::vector<UInt8> data;
    bool selected = false;
};

} // namespace

// The handle is the address of the self field, so a record must stay where it was allocated: a
// copy or a move would leave self pointing at the old one.
struct ListRec {
    ListRec* self = this; // the master pointer that a ListHandle points at
    Rect rView {};
    WindowRef window = nullptr;
    Point cellSize {};
    SInt16 columns = 0;
    SInt16 rows = 0;
    SInt16 topRow = 0; // the first visible row
    ControlRef vScroll = nullptr;
    SRefCon refCon = 0;
    ListDefUPP proc = nullptr;
    bool drawIt = true;
    bool active = true;
    SInt8 selFlags = 0;
    // No cell has negative coordinates, so the first click in a list cannot pass for the second
    // half of a double click.
    Cell lastClick { -1, -1 };
    UInt32 lastClickTicks = 0;
    std::vector<ListCell> cells; // row by row

    ListHandle Handle() { return &self; }
    bool Holds(Cell c) const { return c.h >= 0 && c.h < columns && c.v >= 0 && c.v < rows; }
    // The caller must have checked Holds first. With 3 columns, row 2 and column 1 give index 2 *
    // 3 + 1 = 7.
    ListCell& At(Cell c) { return cells[size_t(c.v) * size_t(columns) + size_t(c.h)]; }
    // Rounds up, so a row cut off by the bottom edge counts and gets drawn: a view 100 high with
    // cells of 16 gives 115 / 16 = 7.
    SInt16 VisibleRows() const
    {
        return cellSize.v > 0 ? SInt16((rView.bottom - rView.top + cellSize.v - 1) / cellSize.v) : 0;
    }
    // Rounds down, counting whole rows only: the same view gives 6. Scrolling limits use this
    // count, so that the last row can be brought fully into view.
    SInt16 FullyVisibleRows() const { return cellSize.v > 0 ? SInt16((rView.bottom - rView.top) / cellSize.v) : 0; }
    // With 20 rows of which 6 fit, the last scroll position is 14; a list shorter than its view
    // gives 0 and cannot scroll.
    SInt16 MaxTopRow() const { return SInt16(std::max(0, rows - FullyVisibleRows())); }
};

namespace {

ListRec* Rec(ListHandle list)
{
    return list ? *list : nullptr;
}

// Sets the port to the list's window and clips to the part of the cell inside the view for the duration.
class CellDrawing {
public:
    CellDrawing(ListRec* rec, const Rect& cell)
    {
        GetPort(&savedPort);
        // The port must be switched before the clip is saved, because GetClip reads the clip of
        // the current port.
        SetPortWindowPort(rec->window);
        savedClip = NewRgn();
        GetClip(savedClip);
        Rect clip {};
        // A row cut off by the view's edge is drawn only up to that edge, and cannot spill over
        // what lies beside the list.
        SectRect(&cell, &rec->rView, &clip);
        ClipRect(&clip);
    }
    ~CellDrawing()
    {
        // The clip goes back while the list's port is still current; restoring the port first
        // would put this clip into the caller's port.
        SetClip(savedClip);
        DisposeRgn(savedClip);
        SetPort(savedPort);
    }
    CellDrawing(const CellDrawing&) = delete;
    CellDrawing& operator=(const CellDrawing&) = delete;

private:
    GrafPtr savedPort = nullptr;
    RgnHandle savedClip = nullptr;
};

// Only the draw and highlight messages carry a rectangle; for others it is empty. A cell the list
// does not hold, such as { 0, 0 } in an empty list at the init message, is reported as unselected
// with length 0.
void Send(ListRec* rec, SInt16 message, Cell cell)
{
    Rect rect {};
    if (message == lDrawMsg || message == lHiliteMsg)
        LRect(&rect, cell, rec->Handle());
    bool inList = rec->Holds(cell);
    SInt16 length = inList ? SInt16(rec->At(cell).data.size()) : 0;
    Boolean selected = inList && rec->At(cell).selected;
    rec->proc(message, selected, &rect, cell, 0, length, rec->Handle());
}

void DrawCell(ListRec* rec, Cell cell, SInt16 message)
{
    // Cells scrolled out of view are skipped here, so callers may ask for any cell after changing
    // it. The last row accepted may be only partly visible.
    if (!rec->drawIt || !rec->Holds(cell) || cell.v < rec->topRow || cell.v >= rec->topRow + rec->VisibleRows())
        return;
    Rect rect {};
    LRect(&rect, cell, rec->Handle());
    CellDrawing drawing(rec, rect);
    Send(rec, message, cell);
}

void UpdateScrollBar(ListRec* rec)
{
    if (!rec->vScroll)
        return;
    // The maximum is set before the value, since a control keeps its value within its range and a
    // stale maximum could cut the new one short.
    SetControlMaximum(rec->vScroll, rec->MaxTopRow());
    SetControlViewSize(rec->vScroll, rec->FullyVisibleRows());
    SetControlValue(rec->vScroll, rec->topRow);
}

// Takes any row and limits it to the scrollable range, so callers may step past either end. If the
// limited row is the current one, nothing is redrawn.
void ScrollTo(ListRec* rec, SInt16 topRow)
{
    topRow = std::clamp<SInt16>(topRow, 0, rec->MaxTopRow());
    if (topRow == rec->topRow)
        return;
    rec->topRow = topRow;
    UpdateScrollBar(rec);
    LUpdate(nullptr, rec->Handle());
}

// Called by TrackControl while the mouse is held in the scroll bar. It finds its list through the
// control's reference, which CreateCustomList sets to the record.
void ScrollAction(ControlRef control, ControlPartCode part)
{
    auto* rec = reinterpret_cast<ListRec*>(GetControlReference(control));
    if (!rec)
        return;
    // A page is one row less than what fits, so one row of the old page stays in view: 6 whole
    // rows scroll by 5. The minimum of 1 keeps paging moving in very low views.
    SInt16 page = std::max<SInt16>(1, SInt16(rec->FullyVisibleRows() - 1));
    switch (part) {
    case kControlUpButtonPart:
        ScrollTo(rec, SInt16(rec->topRow - 1));
        break;
    case kControlDownButtonPart:
        ScrollTo(rec, SInt16(rec->topRow + 1));
        break;
    case kControlPageUpPart:
        ScrollTo(rec, SInt16(rec->topRow - page));
        break;
    case kControlPageDownPart:
        ScrollTo(rec, SInt16(rec->topRow + page));
        break;
    case kControlIndicatorPart:
        ScrollTo(rec, GetControlValue(control));
        break;
    }
}

// Deselects through LSetSelect so that each changed cell is redrawn. This cannot recurse, because
// LSetSelect calls back here only when it is setting a selection. The kept cell is neither
// selected nor redrawn here.
void SelectOnly(ListRec* rec, Cell keep)
{
    for (SInt16 v = 0; v < rec->rows; ++v) {
        for (SInt16 h = 0; h < rec->columns; ++h) {
            Cell c { v, h };
            if ((c.h != keep.h || c.v != keep.v) && rec->At(c).selected)
                LSetSelect(false, c, rec->Handle());
        }
    }
}

} // namespace

// Accepts only lists drawn by a caller's procedure. The three unnamed flags are ignored. On
// failure outList, if given, holds null.
OSErr CreateCustomList(const Rect* rView, const ListBounds* dataBounds, Point cellSize, const ListDefSpec* theSpec,
    WindowRef theWindow, Boolean drawIt, Boolean, Boolean, Boolean scrollVert, ListHandle* outList)
{
    if (!outList)
        return paramErr;
    *outList = nullptr;
    if (!rView || !dataBounds || !theSpec || theSpec->defType != kListDefUserProcType || !theSpec->u.userProc
        || !theWindow)
        return paramErr;
    auto* rec = new ListRec;
    rec->rView = *rView;
    rec->window = theWindow;
    // A cell width of zero or less takes the full width of the view, which suits a single column;
    // a height of zero or less takes the default.
    rec->cellSize.h = cellSize.h > 0 ? cellSize.h : SInt16(rView->right - rView->left);
    rec->cellSize.v = cellSize.v > 0 ? cellSize.v : kDefaultCellHeight;
    rec->columns = SInt16(std::max(0, dataBounds->right - dataBounds->left));
    rec->rows = SInt16(std::max(0, dataBounds->bottom - dataBounds->top));
    rec->cells.resize(size_t(rec->columns) * size_t(rec->rows));
    rec->proc = theSpec->u.userProc;
    rec->drawIt = drawIt;
    if (scrollVert) {
        // The bar lies just outside the right edge of the view, so the window needs 16 free pixels
        // there.
        Rect bar { rView->top, rView->right, rView->bottom, SInt16(rView->right + kScrollBarWidth) };
        rec->vScroll
            = NewControl(theWindow, &bar, kNoTitle, true, 0, 0, 0, kLiveScrollBarProc, reinterpret_cast<SRefCon>(rec));
        UpdateScrollBar(rec);
    }
    // Sent once the record is complete, so the procedure can use the list at once. It must use the
    // handle it is passed, as outList is still null at this point.
    Send(rec, lInitMsg, Cell { 0, 0 });
    *outList = rec->Handle();
    return noErr;
}

void LDispose(ListHandle list)
{
    ListRec* rec = Rec(list);
    if (!rec)
        return;
    // The procedure hears of the closing while the cells and the refCon can still be read. The
    // scroll bar goes before the record, because its reference points at the record.
    Send(rec, lCloseMsg, Cell { 0, 0 });
    if (rec->vScroll)
        DisposeControl(rec->vScroll);
    delete rec;
}

// Inserts empty, unselected rows and returns the row where they went: asking for row 99 in a list
// of 5 appends at 5. The top row number stays, so rows inserted above it push the visible ones
// down.
SInt16 LAddRow(SInt16 count, SInt16 rowNum, ListHandle list)
{
    ListRec* rec = Rec(list);
    if (!rec || count <= 0)
        return rowNum;
    rowNum = std::clamp<SInt16>(rowNum, 0, rec->rows);
    auto at = rec->cells.begin() + ptrdiff_t(rowNum) * rec->columns;
    rec->cells.insert(at, size_t(count) * size_t(rec->columns), ListCell {});
    rec->rows = SInt16(rec->rows + count);
    UpdateScrollBar(rec);
    LUpdate(nullptr, list);
    return rowNum;
}

// A count of zero or less deletes every row, though rowNum must still name an existing row. A
// count reaching past the end is cut: from row 8 of 10, a count of 5 removes 2.
void LDelRow(SInt16 count, SInt16 rowNum, ListHandle list)
{
    ListRec* rec = Rec(list);
    if (!rec || rowNum < 0 || rowNum >= rec->rows)
        return;
    if (count <= 0 || rowNum + count > rec->rows)
        count = SInt16(count <= 0 ? rec->rows : rec->rows - rowNum);
    // When all rows go, the erase has to start at the first one, whatever rowNum was; otherwise it
    // would run past the end of the cells.
    if (count == rec->rows)
        rowNum = 0;
    auto at = rec->cells.begin() + ptrdiff_t(rowNum) * rec->columns;
    rec->cells.erase(at, at + ptrdiff_t(count) * rec->columns);
    rec->rows = SInt16(rec->rows - count);
    // With fewer rows the old top row may lie beyond the new limit. It is lowered before the
    // scroll bar and the cells are brought up to date from it.
    rec->topRow = std::min(rec->topRow, rec->MaxTopRow());
    UpdateScrollBar(rec);
    LUpdate(nullptr, list);
}

void LSetCell(const void* dataPtr, SInt16 dataLen, Cell theCell, ListHandle list)
{
    ListRec* rec = Rec(list);
    if (!rec || !rec->Holds(theCell))
        return;
    auto bytes = static_cast<const UInt8*>(dataPtr);
    std::vector<UInt8>& data = rec->At(theCell).data;
    // A null pointer or a length of zero or less gives an empty range, which clears the cell.
    data.assign(bytes, bytes && dataLen > 0 ? bytes + dataLen : bytes);
    DrawCell(rec, theCell, lDrawMsg);
}

void LGetCell(void* dataPtr, SInt16* dataLen, Cell theCell, ListHandle list)
{
    SInt16 length = 0;
    const void* data = LGetCellData(theCell, list, &length);
    // On entry dataLen is the room in the buffer, on return the number of bytes copied. A cell of
    // 40 bytes read into room for 32 gives its first 32 and sets dataLen to 32.
    SInt16 copied = data && dataLen ? std::min(*dataLen, length) : SInt16(0);
    if (copied > 0 && dataPtr)
        std::memcpy(dataPtr, data, size_t(copied));
    if (dataLen)
        *dataLen = copied;
}

// The pointer leads into the cell's own storage, so it holds only until the cell is set again or
// rows are added or deleted. An empty cell gives null, just as a missing one does.
const void* LGetCellData(Cell theCell, ListHandle list, SInt16* dataLen)
{
    ListRec* rec = Rec(list);
    if (dataLen)
        *dataLen = 0;
    if (!rec || !rec->Holds(theCell) || rec->At(theCell).data.empty())
        return nullptr;
    if (dataLen)
        *dataLen = SInt16(rec->At(theCell).data.size());
    return rec->At(theCell).data.data();
}

void LSetSelect(Boolean setIt, Cell theCell, ListHandle list)
{
    ListRec* rec = Rec(list);
    if (!rec || !rec->Holds(theCell))
        return;
    // The others are cleared even if this cell is selected already, so selecting it again also
    // removes extra selections left from before the flag was set.
    if (setIt && (rec->selFlags & lOnlyOne))
        SelectOnly(rec, theCell);
    ListCell& cell = rec->At(theCell);
    if (bool(setIt) == cell.selected)
        return;
    cell.selected = setIt;
    DrawCell(rec, theCell, lHiliteMsg);
}

Boolean LGetSelect(Boolean next, Cell* theCell, ListHandle list)
{
    ListRec* rec = Rec(list);
    if (!rec || !theCell)
        return false;
    // Without next, only the given cell is tested. With it, the search starts at that cell and
    // includes it, so a caller walking the selection must step past each cell found. When nothing
    // is found, theCell is left as it was.
    if (!next)
        return rec->Holds(*theCell) && rec->At(*theCell).selected;
    for (SInt16 v = std::max<SInt16>(theCell->v, 0); v < rec->rows; ++v) {
        // Only the starting row begins at the given column: from row 1, column 2, the search goes
        // on at row 2, column 0.
        for (SInt16 h = v == theCell->v ? std::max<SInt16>(theCell->h, 0) : SInt16(0); h < rec->columns; ++h) {
            if (rec->At(Cell { v, h }).selected) {
                *theCell = Cell { v, h };
                return true;
            }
        }
    }
    return false;
}

// Returns true for the second of two quick clicks on the same cell. Clicks in the scroll bar or
// outside the cells return false and leave the selection and the last click alone.
Boolean LClick(Point pt, EventModifiers modifiers, ListHandle list)
{
    ListRec* rec = Rec(list);
    if (!rec)
        return false;
    if (rec->vScroll && TestControl(rec->vScroll, pt) != kControlNoPart) {
        TrackControl(rec->vScroll, pt, ScrollAction);
        return false;
    }
    if (!PtInRect(pt, &rec->rView) || rec->cellSize.v <= 0 || rec->cellSize.h <= 0)
        return false;
    // With the view's top at 10, cells 16 high and row 3 on top, a click at 45 gives 3 + 35 / 16 =
    // row 5.
    Cell cell { SInt16(rec->topRow + (pt.v - rec->rView.top) / rec->cellSize.v),
        SInt16((pt.h - rec->rView.left) / rec->cellSize.h) };
    if (!rec->Holds(cell))
        return false;
    // Shift and Command both toggle the clicked cell and keep the rest; neither extends a range.
    // In a list limited to one selection they count as a plain click.
    bool adds = !(rec->selFlags & lOnlyOne) && (modifiers & (shiftKey | cmdKey));
    if (adds) {
        LSetSelect(!rec->At(cell).selected, cell, list);
    } else {
        SelectOnly(rec, cell);
        LSetSelect(true, cell, list);
    }
    UInt32 now = TickCount();
    // The subtraction is unsigned, so the interval stays right when the tick counter wraps. The
    // last click is not reset after a match, so a quick third click also returns true.
    bool twice = cell.h == rec->lastClick.h && cell.v == rec->lastClick.v && now - rec->lastClickTicks <= GetDblTime();
    rec->lastClick = cell;
    rec->lastClickTicks = now;
    return twice;
}

Cell LLastClick(ListHandle list)
{
    ListRec* rec = Rec(list);
    return rec ? rec->lastClick : Cell { -1, -1 };
}

void LDraw(Cell theCell, ListHandle list)
{
    if (ListRec* rec = Rec(list))
        DrawCell(rec, theCell, lDrawMsg);
}

// The part of the view below the last row and right of the last column, which no cell draws: erased, so that rows
// scrolled away or removed leave nothing behind there.
void EraseBeyondCells(ListRec* rec)
{
    const Rect& view = rec->rView;
    // Computed as int, because long lists exceed 16 bits: 3000 rows of 16 make 48000. Clamping to
    // the view then makes the result fit a Rect again. With 20 rows, row 14 on top and a view from
    // 0 to 100, the rows end at 96 and the last 4 pixels are erased.
    const int rowsEnd = view.top + (rec->rows - rec->topRow) * int(rec->cellSize.v);
    const int columnsEnd = view.left + rec->columns * int(rec->cellSize.h);
    Rect below = view;
    below.top = SInt16(std::clamp<int>(rowsEnd, view.top, view.bottom));
    Rect right = view;
    right.left = SInt16(std::clamp<int>(columnsEnd, view.left, view.right));
    for (const Rect& blank : { below, right }) {
        if (EmptyRect(&blank))
            continue;
        CellDrawing drawing(rec, blank);
        EraseRect(&blank);
    }
}

// Ignores the region and redraws all visible cells, the blank area and the scroll bar.
void LUpdate(RgnHandle, ListHandle list)
{
    ListRec* rec = Rec(list);
    if (!rec || !rec->drawIt)
        return;
    for (SInt16 v = rec->topRow; v < rec->rows && v < rec->topRow + rec->VisibleRows(); ++v) {
        for (SInt16 h = 0; h < rec->columns; ++h)
            DrawCell(rec, Cell { v, h }, lDrawMsg);
    }
    EraseBeyondCells(rec);
    if (rec->vScroll)
        Draw1Control(rec->vScroll);
}

// Switching drawing back on repaints nothing; call LUpdate afterwards to show the changes made
// meanwhile.
void LSetDrawingMode(Boolean drawIt, ListHandle list)
{
    if (ListRec* rec = Rec(list))
        rec->drawIt = drawIt;
}

void LScroll(SInt16, SInt16 dRows, ListHandle list)
{
    if (ListRec* rec = Rec(list))
        ScrollTo(rec, SInt16(rec->topRow + dRows));
}

// Moves no further than needed to show the first selected cell: a row above the view becomes the
// top row, one below becomes the last whole row. For row 10 with 6 whole rows, the top row becomes
// 5.
void LAutoScroll(ListHandle list)
{
    ListRec* rec = Rec(list);
    Cell first { 0, 0 };
    if (!rec || !LGetSelect(true, &first, list))
        return;
    if (first.v < rec->topRow)
        ScrollTo(rec, first.v);
    else if (first.v >= rec->topRow + rec->FullyVisibleRows())
        ScrollTo(rec, SInt16(first.v - rec->FullyVisibleRows() + 1));
}

// Changes the flag and the scroll bar only; the cells are not redrawn.
void LActivate(Boolean act, ListHandle list)
{
    ListRec* rec = Rec(list);
    if (!rec || bool(act) == rec->active)
        return;
    rec->active = act;
    if (rec->vScroll)
        act ? ActivateControl(rec->vScroll) : DeactivateControl(rec->vScroll);
}

// A cell scrolled out of view still gets a rectangle, lying outside the view: with row 3 on top
// and cells 16 high, row 1 starts 32 above it. Cells the list does not hold give an empty
// rectangle.
void LRect(Rect* cellRect, Cell theCell, ListHandle list)
{
    ListRec* rec = Rec(list);
    if (!cellRect)
        return;
    *cellRect = Rect {};
    if (!rec || !rec->Holds(theCell))
        return;
    cellRect->top = SInt16(rec->rView.top + (theCell.v - rec->topRow) * rec->cellSize.v);
    cellRect->left = SInt16(rec->rView.left + theCell.h * rec->cellSize.h);
    cellRect->bottom = SInt16(cellRect->top + rec->cellSize.v);
    cellRect->right = SInt16(cellRect->left + rec->cellSize.h);
}

Rect* GetListViewBounds(ListHandle list, Rect* view)
{
    ListRec* rec = Rec(list);
    *view = rec ? rec->rView : Rect {};
    return view;
}

ListBounds* GetListDataBounds(ListHandle list, ListBounds* bounds)
{
    ListRec* rec = Rec(list);
    *bounds = rec ? ListBounds { 0, 0, rec->rows, rec->columns } : ListBounds {};
    return bounds;
}

// The bottom is one past the last visible row, counting a row that shows only in part.
ListBounds* GetListVisibleCells(ListHandle list, ListBounds* visible)
{
    ListRec* rec = Rec(list);
    *visible = rec ? ListBounds { rec->topRow, 0, SInt16(std::min<int>(rec->rows, rec->topRow + rec->VisibleRows())),
        rec->columns }
                   : ListBounds {};
    return visible;
}

Point* GetListCellSize(ListHandle list, Point* size)
{
    ListRec* rec = Rec(list);
    *size = rec ? rec->cellSize : Point {};
    return size;
}

CGrafPtr GetListPort(ListHandle list)
{
    ListRec* rec = Rec(list);
    return rec ? GetWindowPort(rec->window) : nullptr;
}

ControlRef GetListVerticalScrollBar(ListHandle list)
{
    ListRec* rec = Rec(list);
    return rec ? rec->vScroll : nullptr;
}

SRefCon GetListRefCon(ListHandle list)
{
    ListRec* rec = Rec(list);
    return rec ? rec->refCon : 0;
}

void SetListRefCon(ListHandle list, SRefCon refCon)
{
    if (ListRec* rec = Rec(list))
        rec->refCon = refCon;
}

// Takes effect from the next selection on; cells already selected stay so.
void SetListSelectionFlags(ListHandle list, SInt8 flags)
{
    if (ListRec* rec = Rec(list))
        rec->selFlags = flags;
}

Boolean GetListActive(ListHandle list)
{
    ListRec* rec = Rec(list);
    return rec && rec->active;
}
