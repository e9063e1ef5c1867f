/*
 * Implements a scrollable grid of cells with rows and columns of varying size, a selection,
 * keyboard and mouse handling, printing and streaming. Sizes live in two run arrays, from which
 * cell positions are summed, and AdjustBounds must follow each change to them so that the
 * panorama's bounds match. The selection is a region whose points are cells, not pixels: h is the
 * column and v the row. Hiliting is done by inversion, so drawing, selecting and activating must
 * agree on which cells are inverted at the moment. Subclasses supply the contents through DrawCell
 * or GetCellText.
 */
#include "controls/CTable.h"

#include "controls/CTableBorder.h"
#include "controls/CTableDragger.h"
#include "foundation/CStream.h"
#include "foundation/Failure.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Appearance.h"
#include "views/CApplication.h"
#include "views/CBartender.h"
#include "views/CPrinter.h"
#include "views/CRunArray.h"
#include "views/CScrollPane.h"
#include "views/CWindow.h"
#include "views/ToolboxUtilities.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

TCL_DEFINE_CLASS_INFO(CTable)

RgnHandle CTable::cDeselection = nullptr;
// The scratch regions are shared by all tables. They hold something only while a selection change
// is being worked out and are emptied before dependants hear of it.
RgnHandle CTable::cNewSelection = nullptr;
RgnHandle CTable::cCurrHilite = nullptr;

namespace {

constexpr UInt8 kLeftArrowKey = 0x7B;
constexpr UInt8 kRightArrowKey = 0x7C;
constexpr UInt8 kDownArrowKey = 0x7D;
constexpr UInt8 kUpArrowKey = 0x7E;
constexpr char kLeftArrowChar = 0x1C;
constexpr char kRightArrowChar = 0x1D;
constexpr char kUpArrowChar = 0x1E;
constexpr char kDownArrowChar = 0x1F;

RgnHandle NewRegionOrFail()
{
    RgnHandle region = NewRgn();
    if (!region)
        Failure(memFullErr, 0);
    return region;
}

// A border pattern of a template: black for id 0, else the 'PAT ' resource.
Pattern TemplatePattern(short id)
{
    Pattern pattern;
    GetQDGlobalsBlack(&pattern);
    if (id == 0)
        return pattern;
    PatHandle loaded = GetPattern(id);
    FailIfNoResource(loaded);
    pattern = **loaded;
    return pattern;
}

// Blocks of cells are half-open: bottom and right name the first row and column that no longer
// belong.
Boolean InBlock(Point cell, const Rect& block)
{
    return cell.v >= block.top && cell.v < block.bottom && cell.h >= block.left && cell.h < block.right;
}

} // namespace

CTable::CTable()
    : CPanorama()
    , tableBounds {}
    , cellOrigin {}
    , selectionRgn(nullptr)
    , rowHeights(nullptr)
    , colWidths(nullptr)
    , drawOrder(kDrawByRows)
    , defRowHeight(0)
    , defColWidth(0)
    , selectionFlags(0)
    , fontInfo {}
    , textIndent {}
    , dblClickCmd(0)
    , drawActiveBorder(false)
    , clipToAperture(false)
    , apertureRect {}
    , savedBorder(nullptr)
    , rowBorderWidth(0)
    , rowBorderMode(0)
    , rowBorderPattern {}
    , colBorderWidth(0)
    , colBorderMode(0)
    , colBorderPattern {}
{
    // The handles and pointers start out null, so ITableX, GetFrom and the destructor can tell
    // what there is to release.
    SetWantsClicks(true);
}

CTable::CTable(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl, short vEncl,
    SizingOption aHSizing, SizingOption aVSizing)
    : CTable()
{
    IPanorama(enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, aHSizing, aVSizing);
    ITableX();
}

CTable::~CTable()
{
    if (selectionRgn)
        DisposeRgn(selectionRgn);
    delete rowHeights;
    delete colWidths;
    delete savedBorder;
}

void CTable::ITable(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl, short vEncl,
    SizingOption aHSizing, SizingOption aVSizing)
{
    IPanorama(enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, aHSizing, aVSizing);
    ITableX();
}

// Makes just the regions that are still missing, so it can be called for each table set up or read
// from a stream.
void CTable::MakeScratchRegions()
{
    for (RgnHandle* scratch : { &cDeselection, &cNewSelection, &cCurrHilite }) {
        if (!*scratch)
            *scratch = NewRegionOrFail();
    }
}

void CTable::ITableX()
{
    MakeScratchRegions();
    UseLongCoordinates(true);
    SetWantsClicks(true);
    tableBounds = Rect { 0, 0, 0, 0 };
    if (selectionRgn)
        DisposeRgn(selectionRgn);
    // Set to null before the allocation that may fail, so that a failure leaves no handle to a
    // disposed region for the destructor. The two size arrays below are treated the same way.
    selectionRgn = nullptr;
    selectionRgn = NewRegionOrFail();
    delete rowHeights;
    rowHeights = nullptr;
    rowHeights = new CRunArray(3);
    delete colWidths;
    colWidths = nullptr;
    colWidths = new CRunArray(3);
    drawOrder = kDrawByRows;
    clipToAperture = false;
    selectionFlags = 0;
    SetCanBeGopher(true);
    drawActiveBorder = false;
    dblClickCmd = 0;

    fontInfo = FontInfo {};
    // Without a port there is no font to measure; the zeroed info then gives a baseline of 1 and a
    // row height of 2.
    if (GetMacPort()) {
        Prepare(true);
        GetFontInfo(&fontInfo);
    }
    // The vertical indent is the baseline's distance from the cell's top, because DrawCell moves
    // the pen to it.
    textIndent = Point { short(fontInfo.ascent + 1), 3 };
    SetDefaults(width ? width : 50, short(fontInfo.ascent + fontInfo.descent + fontInfo.leading + 2));
    Pattern black;
    GetQDGlobalsBlack(&black);
    SetRowBorders(0, 0, &black);
    SetColBorders(0, 0, &black);
    LongRect interior;
    GetInterior(&interior);
    cellOrigin = Point { short(interior.top), short(interior.left) };
}

void CTable::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    CPanorama::IViewTemp(enclosure, supervisor, viewTemplate);
    ITableX();
    auto word = [viewTemplate](int offset) { return toolbox::LoadSignedBE16(viewTemplate + offset); };
    auto longWord = [viewTemplate](int offset) { return toolbox::LoadSignedBE32(viewTemplate + offset); };
    // The defaults have to be in place before rows and columns are added, as the first line
    // inserted into an empty table takes its size from them.
    SetDefaults(word(44), word(40));
    if (short rows = word(38))
        AddRow(rows, -1);
    if (short cols = word(42))
        AddCol(cols, -1);
    SetSelectionFlags(longWord(46));
    SetDblClickCmd(longWord(50));
    SetDrawActiveBorder(word(54) != 0);
    if (short rowWidth = word(56)) {
        Pattern pattern = TemplatePattern(word(60));
        SetRowBorders(rowWidth, word(58), &pattern);
    }
    if (short colWidth = word(62)) {
        Pattern pattern = TemplatePattern(word(66));
        SetColBorders(colWidth, word(64), &pattern);
    }
}

// ---- Layout --------------------------------------------------------------------------------------------------

void CTable::SetDefaults(short colWidth, short rowHeight)
{
    // A size of 0 or less leaves the present default as it is, so one of the two can be changed
    // alone.
    if (colWidth > 0)
        defColWidth = colWidth;
    if (rowHeight > 0)
        defRowHeight = rowHeight;
    if (CScrollPane* scrollPane = GetScrollPane()) {
        scrollPane->SetSteps(defColWidth, defRowHeight);
        scrollPane->SetOverlaps(defColWidth, defRowHeight);
    }
}

void CTable::SetScrollPane(CScrollPane* scrollPane)
{
    CPanorama::SetScrollPane(scrollPane);
    // The scroll pane may be attached after the defaults were set, so its steps are passed on here
    // as well as in SetDefaults.
    if (scrollPane) {
        scrollPane->SetSteps(defColWidth, defRowHeight);
        scrollPane->SetOverlaps(defColWidth, defRowHeight);
    }
}

void CTable::SetDrawOrder(tTblDrawOrder order)
{
    drawOrder = order;
}

short CTable::InsertLines(CRunArray* sizes, short* count, short defaultSize, short insert, short after)
{
    after = short(std::clamp<int>(after, -1, *count - 1));
    short source = after < 0 ? 0 : after;
    long size = source < *count ? sizes->GetValue(source + 1) : defaultSize;
    sizes->InsertValue(after + 2, size, insert);
    *count = short(*count + insert);
    return after;
}

void CTable::AddRow(short count, short afterRow)
{
    if (count < 1)
        return;
    afterRow = InsertLines(rowHeights, &tableBounds.bottom, defRowHeight, count, afterRow);
    // The bounds must include the new rows before the refresh, which starts at the first new row
    // because everything below has moved down.
    AdjustBounds();
    Rect changed { short(afterRow + 1), 0, tableBounds.bottom, tableBounds.right };
    RefreshCellRect(&changed);
}

void CTable::AddCol(short count, short afterCol)
{
    if (count < 1)
        return;
    afterCol = InsertLines(colWidths, &tableBounds.right, defColWidth, count, afterCol);
    AdjustBounds();
    Rect changed { 0, short(afterCol + 1), tableBounds.bottom, tableBounds.right };
    RefreshCellRect(&changed);
}

short CTable::RemoveLines(CRunArray* sizes, short* count, short remove, short start)
{
    // The same position is deleted each time, since the following lines move up into it.
    for (short n = 0; n < remove; ++n)
        sizes->DeleteValue(start + 1);
    *count = short(std::max(0, *count - remove));
    return *count;
}

void CTable::DeleteRow(short count, short startRow)
{
    short rows = GetRowCount();
    if (count < 1 || rows == 0)
        return;
    startRow = short(std::clamp<int>(startRow, 0, rows - 1));
    // Limits the count to the rows that exist: of 10 rows, deleting 5 from row 8 removes 2.
    count = short(std::min<int>(count, rows - startRow));
    Rect gone { startRow, 0, short(startRow + count), tableBounds.right };
    // Deselecting and refreshing come before the removal because both clip to the table's present
    // cells and need the old sizes to find the pixels.
    DeselectRect(&gone, true);
    Rect changed { startRow, 0, rows, tableBounds.right };
    RefreshCellRect(&changed);
    RemoveLines(rowHeights, &tableBounds.bottom, count, startRow);
    AdjustBounds();
}

void CTable::DeleteCol(short count, short startCol)
{
    short cols = GetColCount();
    if (count < 1 || cols == 0)
        return;
    startCol = short(std::clamp<int>(startCol, 0, cols - 1));
    count = short(std::min<int>(count, cols - startCol));
    Rect gone { 0, startCol, tableBounds.bottom, short(startCol + count) };
    DeselectRect(&gone, true);
    RemoveLines(colWidths, &tableBounds.right, count, startCol);
    AdjustBounds();
    Refresh();
}

void CTable::SetRowHeight(short row, short height)
{
    if (row < 0 || row >= GetRowCount())
        return;
    Rect changed { row, 0, tableBounds.bottom, tableBounds.right };
    // Refreshed before and after the change: the first covers the old extent, the second the new
    // one, and the rows below move in either case.
    RefreshCellRect(&changed);
    rowHeights->SetValue(row + 1, height);
    AdjustBounds();
    RefreshCellRect(&changed);
}

void CTable::SetColWidth(short col, short colWidth)
{
    if (col < 0 || col >= GetColCount())
        return;
    Rect changed { 0, col, tableBounds.bottom, tableBounds.right };
    RefreshCellRect(&changed);
    colWidths->SetValue(col + 1, colWidth);
    AdjustBounds();
    RefreshCellRect(&changed);
}

void CTable::GetTableBounds(Rect* cells) const
{
    *cells = tableBounds;
}

short CTable::GetRowCount() const
{
    return tableBounds.bottom;
}

short CTable::GetColCount() const
{
    return tableBounds.right;
}

short CTable::GetRowHeight(short row) const
{
    // Answers -1 for a row outside the table, which cannot be mistaken for a height.
    return row < 0 || row >= GetRowCount() ? -1 : short(rowHeights->GetValue(row + 1));
}

short CTable::GetColWidth(short col) const
{
    return col < 0 || col >= GetColCount() ? -1 : short(colWidths->GetValue(col + 1));
}

// Sums the heights of the rows before this one. The row count itself is a valid argument and gives
// the end of the last row, on which CellsToPixels relies; with three rows of 16 and an origin of
// 0, row 3 starts at 48.
long CTable::GetRowStart(short row) const
{
    return cellOrigin.v + rowHeights->SumRange(1, row);
}

long CTable::GetColStart(short col) const
{
    return cellOrigin.h + colWidths->SumRange(1, col);
}

// Derives the panorama's bounds from the cells. The rectangle is stretched to begin at 0, so the
// margin in front of the cell origin belongs to it, and an empty table gets empty bounds.
void CTable::AdjustBounds()
{
    LongRect pixels;
    Rect all = tableBounds;
    CellsToPixels(&all, &pixels);
    pixels.top = 0;
    pixels.left = 0;
    LongPt position;
    GetPosition(&position);
    // When the table has shrunk past the scroll position, the view is brought back before the
    // smaller bounds are set.
    LongPt clamped { std::min<SInt32>(position.v, pixels.bottom), std::min<SInt32>(position.h, pixels.right) };
    if (!EqualLongPt(&clamped, &position))
        ScrollTo(&clamped, true);
    SetBounds(&pixels);
}

// ---- Geometry and hit testing ----------------------------------------------------------------------------------

RgnHandle CTable::GetSelection() const
{
    return selectionRgn;
}

long CTable::GetSelectionFlags() const
{
    return selectionFlags;
}

void CTable::GetCellRect(Point cell, LongRect* rect) const
{
    if (!InBlock(cell, tableBounds)) {
        *rect = LongRect { 0, 0, 0, 0 };
        return;
    }
    rect->top = GetRowStart(cell.v);
    rect->left = GetColStart(cell.h);
    rect->bottom = rect->top + rowHeights->GetValue(cell.v + 1);
    rect->right = rect->left + colWidths->GetValue(cell.h + 1);
}

Boolean CTable::IsSelected(Point cell) const
{
    return PtInRgn(cell, selectionRgn);
}

// Steps to the next cell, along the row with hNext, down the column with vNext, row by row with
// both. In a table of 2 rows and 3 columns, both flags lead from row 0, column 2 to row 1, column
// 0. At the end it answers false and leaves the cell unchanged.
Boolean CTable::NextCell(Boolean hNext, Boolean vNext, Point* cell) const
{
    if (!InBlock(*cell, tableBounds) || (!hNext && !vNext))
        return false;
    if (hNext) {
        if (cell->h + 1 < GetColCount()) {
            ++cell->h;
            return true;
        }
        if (!vNext || cell->v + 1 >= GetRowCount())
            return false;
        cell->h = 0;
        ++cell->v;
        return true;
    }
    if (cell->v + 1 >= GetRowCount())
        return false;
    ++cell->v;
    return true;
}

// Without next it tests the given cell itself; with next it looks for the first selected cell
// after it, row by row. To visit the whole selection, a caller must therefore test the starting
// cell separately. The cell is changed only when one is found.
Boolean CTable::GetSelect(Boolean next, Point* cell) const
{
    if (EmptyRgn(selectionRgn) || !InBlock(*cell, tableBounds))
        return false;
    if (!next)
        return IsSelected(*cell);
    Point walk = *cell;
    while (NextCell(true, true, &walk)) {
        if (IsSelected(walk)) {
            *cell = walk;
            return true;
        }
    }
    return false;
}

short CTable::FindLine(const CRunArray* sizes, long coordinate, long origin, long pixelEnd)
{
    if (coordinate < 0 || coordinate >= pixelEnd)
        return -1;
    // Adding 1 turns a pixel position, which counts from 0, into a number of pixels: pixel 15 asks
    // for the sum 16, pixel 16 for 17. Taking 1 off the result turns the array's item number into
    // a line number.
    long item = sizes->FindSum(coordinate - origin + 1) - 1;
    return item < 0 ? short(-1) : short(item);
}

short CTable::FindRow(long v) const
{
    return FindLine(rowHeights, v, cellOrigin.v, bounds.bottom);
}

short CTable::FindCol(long h) const
{
    return FindLine(colWidths, h, cellOrigin.h, bounds.right);
}

void CTable::FindHitCell(const LongPt* framePt, Point* cell) const
{
    cell->v = FindRow(framePt->v);
    cell->h = FindCol(framePt->h);
}

// Unlike the half-open blocks elsewhere, the result names the last row and column touched, so 1
// has to be added to bottom and right before it is used as a block.
Boolean CTable::PixelsToCells(const LongRect* pixels, Rect* cells) const
{
    LongRect clipped;
    if (!SectLongRect(pixels, &bounds, &clipped)) {
        *cells = Rect { 0, 0, 0, 0 };
        return false;
    }
    // The cell under the last pixel inside the rectangle.
    *cells
        = Rect { FindRow(clipped.top), FindCol(clipped.left), FindRow(clipped.bottom - 1), FindCol(clipped.right - 1) };
    return true;
}

void CTable::ClipBlock(const Rect* cells, Rect* clipped) const
{
    if (!SectRect(cells, &tableBounds, clipped))
        *clipped = Rect { 0, 0, 0, 0 };
}

// Converts a half-open block, clipped to the table, into frame pixels. An empty or outside block
// gives a zero rectangle and false, which callers use to skip drawing.
Boolean CTable::CellsToPixels(const Rect* cells, LongRect* pixels) const
{
    Rect block;
    ClipBlock(cells, &block);
    if (EmptyRect(&block)) {
        *pixels = LongRect { 0, 0, 0, 0 };
        return false;
    }
    pixels->top = GetRowStart(block.top);
    pixels->left = GetColStart(block.left);
    pixels->bottom = GetRowStart(block.bottom);
    pixels->right = GetColStart(block.right);
    return true;
}

Point CTable::CellAt(const LongPt& framePt) const
{
    Point cell;
    FindHitCell(&framePt, &cell);
    return cell;
}

// ---- Clicks ----------------------------------------------------------------------------------------------------

void CTable::DoClick(Point hitPt, short modifiers, long when)
{
    LongPt framePt;
    QDToFrame(hitPt, &framePt);
    if (!PtInLongRect(&framePt, &bounds)) {
        ClickOutsideBounds(hitPt, modifiers, when);
        return;
    }
    // A double click runs the command and starts no tracking, so the selection made by the first
    // click stays.
    if (gClicks == 2) {
        DoDblClick(CellAt(framePt), modifiers, when);
        return;
    }
    // The task belongs to this function and is deleted after tracking; an override of
    // MakeMouseTask must answer a new object each time.
    std::unique_ptr<CMouseTask> task(MakeMouseTask(modifiers));
    LongRect pin = bounds;
    // Keeps the tracked point at least one pixel inside the bounds, where it can still be matched
    // to a cell.
    InsetLongRect(&pin, 1, 1);
    TrackMouse(task.get(), &framePt, &pin);
}

void CTable::ClickOutsideBounds(Point, short, long)
{
    DeselectAll(true);
}

void CTable::DoDblClick(Point, short, long)
{
    if (dblClickCmd != 0)
        DoCommand(dblClickCmd);
}

CMouseTask* CTable::MakeMouseTask(short modifiers)
{
    return new CTableDragger(this, modifiers, selectionFlags);
}

Point CTable::WindowPointToCell(Point windowPt)
{
    LongPt framePt;
    WindToFrame(windowPt, &framePt);
    return CellAt(framePt);
}

Boolean CTable::HitSamePart(Point pointA, Point pointB)
{
    // The click counter hands over the earlier press as the event recorded it, in global coordinates.
    Point earlier = pointA;
    // Taking off the content's corner makes the point local: a press at h 120, v 80 in a window
    // whose content starts at 100, 50 becomes 20, 30. The second point is already in window
    // coordinates.
    if (CWindow* window = GetWindow()) {
        Rect content;
        window->GetBounds(&content);
        earlier.h = short(earlier.h - content.left);
        earlier.v = short(earlier.v - content.top);
    }
    Point a = WindowPointToCell(earlier), b = WindowPointToCell(pointB);
    // Two points outside the cells both give -1 and would compare equal, hence the test that the
    // first is in the table.
    return InBlock(a, tableBounds) && a.v == b.v && a.h == b.h;
}

// ---- Selection -------------------------------------------------------------------------------------------------

void CTable::SetSelectionFlags(long flags)
{
    selectionFlags = flags;
}

void CTable::SetDblClickCmd(long command)
{
    dblClickCmd = command;
}

void CTable::SelectCell(Point cell, Boolean extend, Boolean redraw)
{
    Rect block { cell.v, cell.h, short(cell.v + 1), short(cell.h + 1) };
    SelectRect(&block, extend, redraw);
}

void CTable::EmptyScratchRegions()
{
    for (RgnHandle scratch : { cDeselection, cNewSelection, cCurrHilite }) {
        if (scratch)
            SetEmptyRgn(scratch);
    }
}

// Selects a block, replacing the old selection unless extend is set. The change is split into
// cells that go, stay and come, so that only real changes are inverted. With columns 0 and 1 of a
// row selected, choosing 1 and 2 gives removed = 0, kept = 1, added = 2. A block wholly outside
// the table changes nothing, not even with extend off.
void CTable::SelectRect(const Rect* cells, Boolean extend, Boolean redraw)
{
    Rect block;
    ClipBlock(cells, &block);
    if (EmptyRect(&block))
        return;
    RgnHandle added = cNewSelection, removed = cDeselection, kept = cCurrHilite;
    RectRgn(added, &block);
    SetEmptyRgn(removed);
    if (!extend && !EmptyRgn(selectionRgn)) {
        // What lies outside the new block is removed; subtracting that from the selection leaves
        // the part both have in common.
        DiffRgn(selectionRgn, added, removed);
        DiffRgn(selectionRgn, removed, selectionRgn);
    }
    DiffRgn(added, selectionRgn, added);
    CopyRgn(selectionRgn, kept);
    UnionRgn(selectionRgn, added, selectionRgn);
    // Without redraw the changed cells are only marked for a later update. With it they are
    // inverted now, but just in an active table, since an inactive one shows no hiliting.
    if (!redraw) {
        for (RgnHandle changed : { removed, added }) {
            Rect box;
            GetRegionBounds(changed, &box);
            if (!EmptyRgn(changed))
                RefreshCellRect(&box);
        }
    } else if (IsActive()) {
        Prepare(true);
        HiliteSelectionChange(removed, added);
    }
    // Emptied before the broadcast, because a dependant may change a selection in its turn and
    // would use the same regions.
    EmptyScratchRegions();
    BroadcastChange(kTableSelectionChanged, nullptr);
}

// Hilites the change with as few whole-rectangle inversions as possible: when the removed cells and those that
// stay selected make one rectangle, inverting it clears both, and the kept cells come back with the added ones.
void CTable::HiliteSelectionChange(RgnHandle removed, RgnHandle added)
{
    RgnHandle kept = cCurrHilite;
    // Worth it only when neither part is a rectangle and both would go cell by cell. If three
    // cells of a selected 2 by 2 block are dropped, the whole block is inverted once and the kept
    // cell inverted back: two inversions instead of three.
    if (!EmptyRgn(removed) && !IsRegionRectangular(removed) && (EmptyRgn(added) || !IsRegionRectangular(added))
        && !EmptyRgn(kept)) {
        toolbox::OwnedRegion joined;
        UnionRgn(removed, kept, joined.get());
        if (IsRegionRectangular(joined.get())) {
            CopyRgn(joined.get(), removed);
            UnionRgn(added, kept, added);
        }
    }
    HiliteCellRegion(removed, false);
    HiliteCellRegion(added, true);
}

void CTable::DeselectCell(Point cell, Boolean redraw)
{
    Rect block { cell.v, cell.h, short(cell.v + 1), short(cell.h + 1) };
    DeselectRect(&block, redraw);
}

void CTable::DeselectRect(const Rect* cells, Boolean redraw)
{
    Rect block;
    ClipBlock(cells, &block);
    if (EmptyRect(&block))
        return;
    RgnHandle gone = cDeselection;
    RectRgn(gone, &block);
    // Narrowed to cells that really are selected; inverting others would hilite them. Dependants
    // are told even when none were.
    SectRgn(gone, selectionRgn, gone);
    if (!EmptyRgn(gone)) {
        DiffRgn(selectionRgn, gone, selectionRgn);
        if (redraw)
            RedrawDeselected(gone);
    }
    EmptyScratchRegions();
    BroadcastChange(kTableSelectionChanged, nullptr);
}

// A rectangle is cleared with one inversion; another shape has its bounding box erased and drawn
// again. The caller must have taken the cells out of the selection first, as Draw hilites whatever
// is still in it.
void CTable::RedrawDeselected(RgnHandle gone)
{
    Rect box;
    GetRegionBounds(gone, &box);
    if (IsRegionRectangular(gone)) {
        if (IsActive()) {
            Prepare(true);
            Hilite(&box, false);
        }
        return;
    }
    LongRect pixels;
    Rect visible;
    if (!CellsToPixels(&box, &pixels) || !SectAperture(&pixels, &visible))
        return;
    Prepare(true);
    ClipRect(&visible);
    EraseRect(&visible);
    Draw(&visible);
    // The clipping was narrowed above; forcing the next Prepare sets the port up anew.
    ForceNextPrepare();
    Prepare(true);
}

void CTable::DeselectAll(Boolean redraw)
{
    if (EmptyRgn(selectionRgn))
        return;
    Rect box;
    GetRegionBounds(selectionRgn, &box);
    DeselectRect(&box, redraw);
}

// ---- Drawing ---------------------------------------------------------------------------------------------------

void CTable::Draw(const Rect* area)
{
    LongRect frameArea, visible;
    QDToFrameR(area, &frameArea);
    if (!SectLongRect(&frameArea, &bounds, &visible)) {
        EraseRect(area);
        return;
    }
    // Starting no earlier than the cell origin finds the first cell even when the area begins in
    // the margin in front of it.
    LongPt first { std::max<SInt32>(visible.top, cellOrigin.v), std::max<SInt32>(visible.left, cellOrigin.h) };
    // The last pixel inside the area, not the edge after it, decides the last cell; 1 is added
    // again below to make a half-open block.
    LongPt last { visible.bottom - 1, visible.right - 1 };
    Point firstCell = CellAt(first), lastCell = CellAt(last);
    if (firstCell.v < 0 || firstCell.h < 0 || lastCell.v < 0 || lastCell.h < 0) {
        EraseRect(area);
        return;
    }
    Rect block { firstCell.v, firstCell.h, short(lastCell.v + 1), short(lastCell.h + 1) };
    // Only the part outside the cells is erased here; the ground under the cells is left to the
    // update or the caller.
    EraseOutsideCells(area, block);
    DrawBorders(&block);

    Boolean active = IsActive();
    bool rectangular = !EmptyRgn(selectionRgn) && IsRegionRectangular(selectionRgn);
    LongRect aperture;
    GetAperture(&aperture);
    // DrawOneCell clips to this rectangle when clipToAperture is set, so it has to be renewed
    // before the cells are drawn.
    FrameToQDR(&aperture, &apertureRect);
    // A rectangular selection is hilited in one go after the cells, any other cell by cell while
    // drawing. Doing both would invert the cells twice and cancel the hiliting.
    DrawCellsOfBlock(block, active && !rectangular);
    if (active && rectangular) {
        Rect selected, drawn;
        GetRegionBounds(selectionRgn, &selected);
        if (SectRect(&selected, &block, &drawn))
            Hilite(&drawn, true);
    }
}

void CTable::EraseOutsideCells(const Rect* area, const Rect& block)
{
    LongRect pixels;
    CellsToPixels(&block, &pixels);
    Rect cellsRect;
    FrameToQDR(&pixels, &cellsRect);
    toolbox::OwnedRegion outside, cellsRgn;
    RectRgn(outside.get(), area);
    RectRgn(cellsRgn.get(), &cellsRect);
    DiffRgn(outside.get(), cellsRgn.get(), outside.get());
    EraseRgn(outside.get());
}

void CTable::DrawCellsOfBlock(const Rect& block, Boolean hiliteCells)
{
    if (drawOrder == kDrawByColumns) {
        for (short col = block.left; col < block.right; ++col)
            DrawCol(col, block.top, short(block.bottom - 1), hiliteCells);
    } else {
        for (short row = block.top; row < block.bottom; ++row)
            DrawRow(row, block.left, short(block.right - 1), hiliteCells);
    }
    // Each cell has set its own clipping, which must not carry over to the hiliting and drawing
    // that follow.
    if (clipToAperture) {
        ForceNextPrepare();
        Prepare(true);
    }
}

void CTable::DrawOneCell(Point cell, Boolean hiliteCells)
{
    LongRect frameRect;
    GetCellRect(cell, &frameRect);
    Rect rect;
    FrameToQDR(&frameRect, &rect);
    if (clipToAperture) {
        Rect inside;
        // A cell wholly outside the aperture is not drawn at all; one that is partly inside is
        // clipped to its visible part.
        if (!SectRect(&rect, &apertureRect, &inside))
            return;
        ClipRect(&inside);
    }
    DrawCell(cell, &rect);
    if (hiliteCells && IsSelected(cell)) {
        Rect one { cell.v, cell.h, short(cell.v + 1), short(cell.h + 1) };
        Hilite(&one, true);
    }
}

void CTable::DrawRow(short row, short firstCol, short lastCol, Boolean hiliteCells)
{
    for (short col = firstCol; col <= lastCol; ++col)
        DrawOneCell(Point { row, col }, hiliteCells);
}

void CTable::DrawCol(short col, short firstRow, short lastRow, Boolean hiliteCells)
{
    for (short row = firstRow; row <= lastRow; ++row)
        DrawOneCell(Point { row, col }, hiliteCells);
}

void CTable::DrawCell(Point cell, const Rect* rect)
{
    Str255 text;
    GetCellText(cell, short(rect->right - rect->left - textIndent.h), text);
    if (text[0] == 0)
        return;
    MoveTo(short(rect->left + textIndent.h), short(rect->top + textIndent.v));
    SetThemeTextColor(kThemeTextColorDialogActive, sBitDepth, sDeviceHasColor);
    DrawString(text);
}

// Default text for a table whose subclass gives none: row and column, so row 2, column 5 reads
// "2,5". The text is a Pascal string with its length, here 3, in byte 0. Two 16-bit numbers and a
// comma take at most 13 characters and fit the buffer.
void CTable::GetCellText(Point cell, short, StringPtr text)
{
    char digits[16];
    int length = std::snprintf(digits, sizeof digits, "%d,%d", cell.v, cell.h);
    text[0] = UInt8(length);
    std::memcpy(text + 1, digits, size_t(length));
}

void CTable::SetRowBorders(short lineWidth, short mode, const Pattern* pattern)
{
    rowBorderWidth = lineWidth;
    rowBorderMode = mode;
    rowBorderPattern = *pattern;
}

void CTable::SetColBorders(short lineWidth, short mode, const Pattern* pattern)
{
    colBorderWidth = lineWidth;
    colBorderMode = mode;
    colBorderPattern = *pattern;
}

void CTable::DrawBorders(const Rect* cells)
{
    LongRect pixels;
    if (!CellsToPixels(cells, &pixels))
        return;
    Rect span;
    FrameToQDR(&pixels, &span);
    LongPt corner;
    Point qd;
    if (colBorderWidth > 0) {
        PenPat(&colBorderPattern);
        PenMode(colBorderMode);
        PenSize(colBorderWidth, colBorderWidth);
        for (short col = std::max<short>(cells->left, 1); col < cells->right; ++col) {
            SetLongPt(&corner, GetColStart(col), pixels.top);
            FrameToQD(&corner, &qd);
            MoveTo(qd.h, span.top);
            LineTo(qd.h, short(span.bottom - 1));
        }
    }
    if (rowBorderWidth > 0) {
        PenPat(&rowBorderPattern);
        PenMode(rowBorderMode);
        PenSize(rowBorderWidth, rowBorderWidth);
        for (short row = std::max<short>(cells->top, 1); row <= cells->bottom; ++row) {
            SetLongPt(&corner, pixels.left, GetRowStart(row));
            FrameToQD(&corner, &qd);
            MoveTo(span.left, qd.v);
            LineTo(short(span.right - 1), qd.v);
        }
    }
    // Restores the pen's size, mode and pattern, which would otherwise affect what the cells draw
    // next.
    PenNormal();
}

void CTable::RefreshCell(Point cell)
{
    if (!InBlock(cell, tableBounds))
        return;
    Rect one { cell.v, cell.h, short(cell.v + 1), short(cell.h + 1) };
    RefreshCellRect(&one);
}

void CTable::RefreshCellRect(const Rect* cells)
{
    LongRect pixels;
    if (!CellsToPixels(cells, &pixels))
        return;
    // The grid line under a block's last row belongs to the block.
    ++pixels.bottom;
    RefreshLongRect(&pixels);
}

// Turns hiliting on or off by inverting the cells' visible part. The on or off flag is not looked
// at: a second call undoes the first, so callers must pass just the cells whose state is to
// change. Nothing is inverted while printing.
void CTable::Hilite(const Rect* cells, Boolean)
{
    if (IsPrinting())
        return;
    LongRect pixels;
    Rect visible;
    if (!CellsToPixels(cells, &pixels) || !SectAperture(&pixels, &visible))
        return;
    TCLSetHiliteMode();
    InvertRect(&visible);
}

void CTable::HiliteCellRegion(RgnHandle cells, Boolean on)
{
    if (EmptyRgn(cells))
        return;
    Rect box;
    GetRegionBounds(cells, &box);
    if (IsRegionRectangular(cells)) {
        Hilite(&box, on);
        return;
    }
    // A region of another shape is taken cell by cell, since inverting its bounding box would also
    // hit cells that are not in it.
    for (short row = box.top; row < box.bottom; ++row) {
        for (short col = box.left; col < box.right; ++col) {
            if (PtInRgn(Point { row, col }, cells)) {
                Rect one { row, col, short(row + 1), short(col + 1) };
                Hilite(&one, on);
            }
        }
    }
}

void CTable::SetupThemeState()
{
    SetThemeBackground(kThemeBrushListViewBackground, kThemeBrushListViewBackground);
}

// ---- Activation and focus --------------------------------------------------------------------------------------

void CTable::Activate()
{
    // Must come before the base call, while IsActive still tells the old state. An already active
    // table is skipped, as a second inversion would remove the hiliting.
    if (!IsActive() && ReallyVisible()) {
        Prepare(true);
        HiliteCellRegion(selectionRgn, true);
    }
    CPanorama::Activate();
}

void CTable::Deactivate()
{
    // The reverse of Activate: the hiliting is taken off while the table still counts as active,
    // and not a second time when it is inactive.
    if (IsActive() && ReallyVisible()) {
        Prepare(true);
        HiliteCellRegion(selectionRgn, false);
    }
    CPanorama::Deactivate();
}

void CTable::SetDrawActiveBorder(Boolean draw)
{
    drawActiveBorder = draw;
}

Boolean CTable::BecomeGopher(Boolean become)
{
    // Noted before the base call changes the gopher, so the focus border is installed only when
    // the table newly gets the focus.
    bool wasGopher = gGopher == this;
    if (!CPanorama::BecomeGopher(become))
        return false;
    if (drawActiveBorder && GetScrollPane()) {
        if (become && !wasGopher)
            InstallFocusBorder();
        else if (!become)
            RemoveFocusBorder();
    }
    return true;
}

void CTable::InstallFocusBorder()
{
    CScrollPane* scrollPane = GetScrollPane();
    // The scroll pane's own border is released to the table, which keeps it until the focus goes
    // and deletes it if it is destroyed before that. One already saved is not overwritten.
    if (!savedBorder)
        savedBorder = scrollPane->ReleaseBorder();
    auto* focus = new CTableBorder();
    focus->SetBorderFlags(CPaneBorder::kFramed);
    focus->SetPenSize(2, 2);
    Rect margin { -1, -1, 1, 1 };
    focus->SetMargin(&margin);
    scrollPane->SetBorder(focus);
}

void CTable::RemoveFocusBorder()
{
    CScrollPane* scrollPane = GetScrollPane();
    // Nothing saved means the scroll pane had no border before, so the focus border is simply
    // taken away.
    if (!savedBorder) {
        scrollPane->SetBorder(nullptr);
        return;
    }
    // Before the old border goes back, the present one must be the focus border; if something else
    // has been put there, this fails instead of replacing it.
    if (!dynamic_cast<CTableBorder*>(scrollPane->GetBorder()))
        Failure(kAssertionFailure, 0);
    CPaneBorder* restored = savedBorder;
    // Cleared before the border is handed over, so that the destructor does not delete what the
    // scroll pane holds by then.
    savedBorder = nullptr;
    scrollPane->SetBorder(restored);
}

// ---- Keys and commands -----------------------------------------------------------------------------------------

bool CTable::MoveSelectionByArrow(char theChar, UInt8 keyCode)
{
    short dv = 0, dh = 0;
    if (keyCode == kLeftArrowKey || theChar == kLeftArrowChar)
        dh = -1;
    else if (keyCode == kRightArrowKey || theChar == kRightArrowChar)
        dh = 1;
    else if (keyCode == kUpArrowKey || theChar == kUpArrowChar)
        dv = -1;
    else if (keyCode == kDownArrowKey || theChar == kDownArrowChar)
        dv = 1;
    else
        return false;
    Prepare(true);
    Point target { 0, 0 };
    if (!EmptyRgn(selectionRgn)) {
        Rect box;
        GetRegionBounds(selectionRgn, &box);
        if (!IsRegionRectangular(selectionRgn) || box.bottom - box.top != 1 || box.right - box.left != 1)
            return true;
        target = Point { short(box.top + dv), short(box.left + dh) };
    }
    if (InBlock(target, tableBounds)) {
        SelectCell(target, false, true);
        ScrollToSelection();
    }
    return true;
}

void CTable::DoKeyDown(char theChar, UInt8 keyCode, EventRecord* event)
{
    if (!MoveSelectionByArrow(theChar, keyCode))
        CPanorama::DoKeyDown(theChar, keyCode, event);
}

void CTable::DoAutoKey(char theChar, UInt8 keyCode, EventRecord* event)
{
    if (!MoveSelectionByArrow(theChar, keyCode))
        CPanorama::DoAutoKey(theChar, keyCode, event);
}

void CTable::DoCommand(long command)
{
    // Passing extend keeps the cells already selected, so only the rest is inverted.
    if (command == kSelectAllCommand)
        SelectRect(&tableBounds, true, true);
    else
        CPanorama::DoCommand(command);
}

void CTable::UpdateMenus()
{
    CPanorama::UpdateMenus();
    // Selecting all makes no sense where a single cell is the limit, so the command stays disabled
    // there.
    if (!(selectionFlags & kSingleCellOnly) && gBartender)
        gBartender->EnableCmd(kSelectAllCommand);
}

// ---- Scrolling and printing ------------------------------------------------------------------------------------

void CTable::ScrollToSelection()
{
    LongRect aperture;
    GetAperture(&aperture);
    if (EmptyRgn(selectionRgn) || EmptyLongRect(&aperture))
        return;
    Rect box;
    GetRegionBounds(selectionRgn, &box);
    LongRect first, last;
    GetCellRect(Point { box.top, box.left }, &first);
    GetCellRect(Point { short(box.bottom - 1), short(box.right - 1) }, &last);
    LongPt position;
    GetPosition(&position);
    short hSpan, vSpan;
    GetFrameSpan(&hSpan, &vSpan);
    // Answers the nearest position that shows the range. With a view of 200 at position 0, a cell
    // from 240 to 256 gives 56; from 56, a cell at 16 gives 16. The end is tested first, so a
    // selection longer than the view shows its end.
    auto keepInView = [](SInt32 position, long span, long firstStart, long lastEnd) -> SInt32 {
        if (lastEnd >= position + span)
            return SInt32(lastEnd - span);
        if (firstStart < position)
            return SInt32(firstStart);
        return position;
    };
    LongPt wanted { keepInView(position.v, vSpan, first.top, last.bottom),
        keepInView(position.h, hSpan, first.left, last.right) };
    if (!EqualLongPt(&wanted, &position))
        ScrollTo(&wanted, true);
}

void CTable::Paginate(CPrinter* printer, short pageWidth, short pageHeight)
{
    // Old breaks are dropped first, so an empty table ends up with none.
    printer->ResetPagination();
    if (GetRowCount() == 0 || GetColCount() == 0)
        return;
    PaginateOneWay(printer, true, pageWidth);
    PaginateOneWay(printer, false, pageHeight);
}

// Sets page breaks in one direction so that lines are not split where they fit a page. With 10
// rows of 16 and pages of 100, the edge at 100 falls in row 6, so the break moves up to 96; the
// next edge, 196, lies past the end, so the last break is 160. The page size must be above 0 for
// the loop to advance.
void CTable::PaginateOneWay(CPrinter* printer, bool horizontal, short pageSize)
{
    long end = horizontal ? bounds.right : bounds.bottom;
    short lastLine = short((horizontal ? GetColCount() : GetRowCount()) - 1);
    long pageBreak = 0;
    for (short n = 1; pageBreak < end; ++n) {
        long edge = pageBreak + pageSize;
        short line = horizontal ? FindCol(edge) : FindRow(edge);
        // An edge past the last line belongs to no line; the last one stands in, and its end
        // becomes the final break.
        if (line < 0)
            line = lastLine;
        long start = horizontal ? GetColStart(line) : GetRowStart(line);
        long stop = start + (horizontal ? GetColWidth(line) : GetRowHeight(line));
        long next = edge < stop ? start : stop;
        // A cell larger than a page is cut at the page's edge.
        if (next <= pageBreak)
            next = std::min(edge, end);
        if (horizontal)
            printer->SetHorizPageBreak(n, next);
        else
            printer->SetVertPageBreak(n, next);
        pageBreak = next;
    }
}

// ---- Streams ---------------------------------------------------------------------------------------------------

void CTable::PutTo(CStream& stream)
{
    // GetFrom must read exactly this sequence and these widths, with the size arrays after the
    // base class's data. The selection is not written.
    stream << tableBounds.bottom << tableBounds.right << cellOrigin.v << cellOrigin.h << SInt16(drawOrder);
    stream << defRowHeight << defColWidth << SInt32(selectionFlags) << textIndent.v << textIndent.h;
    stream << SInt32(dblClickCmd) << drawActiveBorder << clipToAperture;
    stream << rowBorderWidth << rowBorderMode;
    stream.PutRaw(&rowBorderPattern, sizeof rowBorderPattern);
    stream << colBorderWidth << colBorderMode;
    stream.PutRaw(&colBorderPattern, sizeof colBorderPattern);
    CPanorama::PutTo(stream);
    PutObject(stream, rowHeights);
    PutObject(stream, colWidths);
}

void CTable::GetFrom(CStream& stream)
{
    // A table read from a stream does not pass through ITableX, so its regions are made here and
    // its selection starts empty.
    MakeScratchRegions();
    if (selectionRgn)
        DisposeRgn(selectionRgn);
    selectionRgn = nullptr;
    selectionRgn = NewRegionOrFail();
    SInt16 rows, cols, order;
    SInt32 flags, command;
    stream >> rows >> cols >> cellOrigin.v >> cellOrigin.h >> order;
    stream >> defRowHeight >> defColWidth >> flags >> textIndent.v >> textIndent.h;
    stream >> command >> drawActiveBorder >> clipToAperture;
    stream >> rowBorderWidth >> rowBorderMode;
    stream.GetRaw(&rowBorderPattern, sizeof rowBorderPattern);
    stream >> colBorderWidth >> colBorderMode;
    stream.GetRaw(&colBorderPattern, sizeof colBorderPattern);
    tableBounds = Rect { 0, 0, rows, cols };
    drawOrder = tTblDrawOrder(order);
    selectionFlags = flags;
    dblClickCmd = command;
    CPanorama::GetFrom(stream);
    // The arrays are checked against the row and column counts read earlier, because rows and
    // columns are looked up in them by those counts.
    ReadSizes(stream, rowHeights, rows);
    ReadSizes(stream, colWidths, cols);
}

// Reads one size array into the member itself, which is why the pointer is passed by reference. It
// must hold exactly one size per line.
void CTable::ReadSizes(CStream& stream, CRunArray*& sizes, short count)
{
    delete sizes;
    sizes = nullptr;
    GetObject(stream, sizes);
    if (!sizes || sizes->GetNumItems() != count) {
        // The wrong array is replaced by an empty one before failing, so the member still points
        // to a valid object that the destructor can delete.
        delete sizes;
        sizes = new CRunArray(3);
        Failure(kObjectStreamFailure, 0);
    }
}
