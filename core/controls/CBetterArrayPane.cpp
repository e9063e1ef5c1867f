/*
 * Extends the array table with columns that can be hidden or dragged wider, its own selection
 * drawing and a focus look. hiddenWidths runs beside colWidths with one entry per column, 0 for a
 * visible one or else the width to give back, so adding or deleting columns must change both.
 * SelectRect and DeselectRect update selectionRgn and then the screen. HiliteRgn turns cells into
 * pixels and inverts them, so applying the same look twice removes it; much of the order of steps
 * below follows from that.
 */
#include "controls/CBetterArrayPane.h"

#include "controls/CDragColumnTask.h"
#include "controls/CTableBorder.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CApplication.h"
#include "views/CBartender.h"
#include "views/CDrawingEnvironment.h"
#include "views/CRunArray.h"
#include "views/CScrollPane.h"
#include "views/ToolboxUtilities.h"

#include <algorithm>

TCL_DEFINE_CLASS_INFO(CBetterArrayPane)

namespace {

constexpr UInt8 kDownArrowKey = 0x7D;
constexpr UInt8 kUpArrowKey = 0x7E;
constexpr char kDownArrowChar = 31;
constexpr char kUpArrowChar = 30;
constexpr char kBackspaceChar = 8;
constexpr short kOutlineWidth = 2;
constexpr long kFocusRingFlags = CTableBorder::kFramedWithFocus;
constexpr long kNoFocusRingFlags = CTableBorder::kFramedNoFocus;

} // namespace

CBetterArrayPane::CBetterArrayPane()
    : CArrayPane()
    , lastClick {}
    , colDragArea(0)
    , minColWidth(20)
    , maxColWidth(1000)
    , hCursorID(-1)
    , hDragHelpID(0)
    , cursorRect {}
    , hiddenWidths(nullptr)
    , paneDeactivated(false)
{
    CommonInit();
}

CBetterArrayPane::CBetterArrayPane(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl,
    short vEncl, SizingOption aHSizing, SizingOption aVSizing)
    : CBetterArrayPane()
{
    // IArrayPane adds the first column; by now the delegated constructor has made hiddenWidths.
    IArrayPane(enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, aHSizing, aVSizing);
}

CBetterArrayPane::~CBetterArrayPane()
{
    delete hiddenWidths;
}

void CBetterArrayPane::CommonInit()
{
    colDragArea = 0;
    hCursorID = -1;
    minColWidth = 20;
    maxColWidth = 1000;
    delete hiddenWidths;
    // Cleared between delete and new, so that a failed allocation does not leave the destructor a
    // pointer to the deleted array.
    hiddenWidths = nullptr;
    hiddenWidths = new CRunArray(3);
}

void CBetterArrayPane::AdjustCursorCell(Point)
{
    InitCursor();
}

Boolean CBetterArrayPane::HasSelectedCells()
{
    return !EmptyRgn(selectionRgn);
}

void CBetterArrayPane::SetColDragArea(long area)
{
    colDragArea = area;
}

long CBetterArrayPane::GetColDragArea()
{
    return colDragArea;
}

void CBetterArrayPane::SetMinColWidth(long minimum)
{
    minColWidth = minimum;
}

long CBetterArrayPane::GetMinColWidth()
{
    return minColWidth;
}

void CBetterArrayPane::SetMaxColWidth(long maximum)
{
    maxColWidth = maximum;
}

long CBetterArrayPane::GetMaxColWidth()
{
    return maxColWidth;
}

void CBetterArrayPane::SetHCursorID(short id)
{
    hCursorID = id;
}

void CBetterArrayPane::SetHDragHelp(short id)
{
    hDragHelpID = id;
}

// ---- Columns ---------------------------------------------------------------------------------------------------

void CBetterArrayPane::AddCol(short count, short afterCol)
{
    if (count < 1)
        return;
    // Clamped to the range from -1, ahead of the first column, to the last column. The run arrays
    // count from 1, so with after = 2 the first new column is 3 and its entry is 4.
    short after = short(std::max(std::min<int>(afterCol, GetColCount() - 1), -1));
    hiddenWidths->InsertValue(after + 2, 0, count);
    colWidths->InsertValue(after + 2, defColWidth, count);
    tableBounds.right = short(tableBounds.right + count);
    AdjustBounds();
    // Everything from the first new column rightwards is refreshed, since the later columns have
    // shifted.
    Rect changed { 0, short(after + 1), tableBounds.bottom, tableBounds.right };
    RefreshCellRect(&changed);
}

void CBetterArrayPane::DeleteCol(short count, short startCol)
{
    if (GetColCount() == 0)
        return;
    short start = std::min<short>(startCol, short(GetColCount() - 1));
    // With 5 columns, a request for 4 from column 3 is cut to 2.
    short n = std::min<short>(count, short(GetColCount() - start));
    CArrayPane::DeleteCol(n, start);
    // Each deletion moves the following entries down, so the same position is deleted n times.
    for (short k = 0; k < n; ++k)
        hiddenWidths->DeleteValue(start + 1);
}

void CBetterArrayPane::ShowHideCol(short col, Boolean show)
{
    if (col < 0 || col >= GetColCount())
        return;
    bool visible = IsColVisible(col);
    // Hiding a column 80 wide stores 80 in hiddenWidths and sets the table's width to 0; showing
    // it puts 80 back and clears the entry. Each branch reads the width before overwriting it.
    if (show && !visible) {
        SetColWidth(col, short(hiddenWidths->GetValue(col + 1)));
        hiddenWidths->SetValue(col + 1, 0);
    } else if (!show && visible) {
        hiddenWidths->SetValue(col + 1, GetColWidth(col));
        SetColWidth(col, 0);
    }
}

Boolean CBetterArrayPane::IsColVisible(short col)
{
    return hiddenWidths->GetValue(col + 1) == 0;
}

void CBetterArrayPane::SetTrueColWidth(short col, short colWidth)
{
    // A hidden column only has its stored width changed, so it stays hidden and comes back with
    // the new width.
    if (IsColVisible(col))
        SetColWidth(col, colWidth);
    else
        hiddenWidths->SetValue(col + 1, colWidth);
}

short CBetterArrayPane::GetTrueColWidth(short col)
{
    return IsColVisible(col) ? GetColWidth(col) : short(hiddenWidths->GetValue(col + 1));
}

void CBetterArrayPane::SaveViewState(CStream&)
{
}

void CBetterArrayPane::RestoreViewState(CStream&)
{
}

void CBetterArrayPane::SelectAll(Boolean highlight)
{
    SelectRect(&tableBounds, false, highlight);
}

// ---- Column dragging and the cursor ----------------------------------------------------------------------------

short CBetterArrayPane::PointOverColumnDragArea(const LongPt* framePt)
{
    long d = framePt->h;
    short candidate = -1;
    // After the subtraction d is the distance from the column's right edge. With widths 50 and 60
    // and an area of 4, h = 52 leaves 2 and picks column 0; h = 48 leaves -2, picks it too and
    // ends the loop. Where edges lie close together the rightmost one in reach wins. Hidden
    // columns are passed over, so the visible column before them can still be grabbed.
    for (short col = 0; col < GetColCount(); ++col) {
        if (d < 1)
            break;
        d -= GetColWidth(col);
        if (IsColVisible(col) && -colDragArea < d && d < colDragArea)
            candidate = col;
    }
    return candidate;
}

void CBetterArrayPane::AdjustCursor(Point where, RgnHandle)
{
    LongPt framePt;
    WindToFrame(where, &framePt);
    // cursorRect holds the stretch of the frame the current cursor was chosen for; while the
    // pointer stays inside it there is nothing to decide.
    if (PtInLongRect(&framePt, &cursorRect))
        return;
    short col = colDragArea != 0 ? PointOverColumnDragArea(&framePt) : short(-1);
    if (col >= 0) {
        if (hCursorID == -1)
            return;
        if (CursHandle cursor = GetCursor(hCursorID)) {
            // SetCursor receives a pointer into the handle's block, so the block is locked for the
            // call.
            HLock(reinterpret_cast<Handle>(cursor));
            SetCursor(*cursor);
            HUnlock(reinterpret_cast<Handle>(cursor));
        }
        // A column that starts at 100 and is 50 wide, with an area of 4, gives a zone from 146 to
        // 154.
        long edge = GetColStart(col) + GetColWidth(col);
        SetLongRect(&cursorRect, edge - colDragArea, 0, edge + colDragArea, height);
        return;
    }
    Point cell;
    FindHitCell(&framePt, &cell);
    GetCellRect(cell, &cursorRect);
    // Narrowed by half the drag area on both sides, so the edge test runs again before the pointer
    // reaches the column's boundary.
    InsetLongRect(&cursorRect, colDragArea / 2, 0);
    AdjustCursorCell(cell);
}

void CBetterArrayPane::DoClick(Point hitPt, short modifiers, long when)
{
    short col = -1;
    LongPt framePt;
    // framePt is filled in only when dragging is enabled, which is also the one case where col can
    // become 0 or more.
    if (colDragArea != 0) {
        QDToFrame(hitPt, &framePt);
        col = PointOverColumnDragArea(&framePt);
    }
    if (col >= 0)
        DoDragColumnWidth(&framePt, col);
    else
        CArrayPane::DoClick(hitPt, modifiers, when);
    // Kept in QuickDraw coordinates for HitSamePart, which compares it with a later click.
    lastClick = hitPt;
}

void CBetterArrayPane::DoDragColumnWidth(const LongPt* framePt, short col)
{
    CDragColumnTask task(this, col, 0);
    long start = GetColStart(col);
    LongRect pin;
    // Bounds the tracking by the width limits: for a column starting at 100 the defaults allow 120
    // to 1100.
    SetLongRect(&pin, start + minColWidth, 0, start + maxColWidth, height);
    LongPt startPt = *framePt;
    TrackMouse(&task, &startPt, &pin);
}

Boolean CBetterArrayPane::HitSamePart(Point, Point pointB)
{
    LongPt first, second;
    // The two points need different conversions: lastClick is in QuickDraw coordinates, pointB in
    // window coordinates. The first parameter is ignored, and two points outside the cells do not
    // count as the same part.
    QDToFrame(lastClick, &first);
    WindToFrame(pointB, &second);
    Point a, b;
    FindHitCell(&first, &a);
    FindHitCell(&second, &b);
    auto inside
        = [this](Point cell) { return cell.v >= 0 && cell.v < GetRowCount() && cell.h >= 0 && cell.h < GetColCount(); };
    return inside(a) && inside(b) && a.v == b.v && a.h == b.h;
}

void CBetterArrayPane::DoDblClick(Point cell, short modifiers, long when)
{
    Rect saved = gDialogZoomRect;
    // gDialogZoomRect is global, so the guard puts the old value back on leaving, even by an
    // exception. While the base class handles the double click it holds the cell's rectangle in
    // screen coordinates.
    ScopeGuard restore([&saved] { gDialogZoomRect = saved; });
    LongRect frameRect;
    GetCellRect(cell, &frameRect);
    Prepare(true);
    Rect qd;
    FrameToQDR(&frameRect, &qd);
    Point topLeft { qd.top, qd.left }, bottomRight { qd.bottom, qd.right };
    LocalToGlobal(&topLeft);
    LocalToGlobal(&bottomRight);
    gDialogZoomRect = Rect { topLeft.v, topLeft.h, bottomRight.v, bottomRight.h };
    CArrayPane::DoDblClick(cell, modifiers, when);
}

// ---- Drawing ---------------------------------------------------------------------------------------------------

void CBetterArrayPane::Draw(const Rect* area)
{
    LongRect frameArea, inside;
    QDToFrameR(area, &frameArea);
    bool any = SectLongRect(&frameArea, &bounds, &inside);
    toolbox::OwnedRegion blank, cellsArea;
    // Becomes the part of the area outside the table's bounds, the only part erased here.
    RectRgn(blank.get(), area);
    if (any) {
        Rect qdInside;
        FrameToQDR(&inside, &qdInside);
        RectRgn(cellsArea.get(), &qdInside);
        DiffRgn(blank.get(), cellsArea.get(), blank.get());
    }
    EraseRgn(blank.get());
    // Set up before the first return, so each way out from here prepares the pane anew and the
    // clip set below does not outlast the drawing.
    ScopeGuard restore([this] {
        ForceNextPrepare();
        Prepare(true);
    });
    if (!any)
        return;
    inside.top = std::max<SInt32>(inside.top, cellOrigin.v);
    inside.left = std::max<SInt32>(inside.left, cellOrigin.h);
    // Bottom and right lie just outside the area, hence the - 1: with rows 16 high, an area from 0
    // to 32 ends in row 1, while testing 32 itself would bring in row 2.
    LongPt topLeft { inside.top, inside.left }, bottomRight { inside.bottom - 1, inside.right - 1 };
    Point first, last;
    FindHitCell(&topLeft, &first);
    FindHitCell(&bottomRight, &last);
    if (first.v < 0 || first.h < 0 || last.v < 0 || last.h < 0)
        return;
    Rect cells { first.v, first.h, short(last.v + 1), short(last.h + 1) };
    DrawBorders(&cells);
    LongRect aperture;
    GetAperture(&aperture);
    FrameToQDR(&aperture, &apertureRect);
    // Cells are drawn without highlighting; the whole selection is inverted once, after the last
    // of them.
    if (drawOrder == kDrawByColumns) {
        for (short col = first.h; col <= last.h; ++col)
            DrawCol(col, first.v, last.v, false);
    } else {
        for (short row = first.v; row <= last.v; ++row)
            DrawRow(row, first.h, last.h, false);
    }
    LongRect pixels;
    Rect visible;
    if (CellsToPixels(&cells, &pixels) && SectAperture(&pixels, &visible)) {
        // Confines the inversion to the block of cells just drawn. Elsewhere the highlight is
        // already on the screen and a second inversion would remove it.
        ClipRect(&visible);
        HiliteRgn(selectionRgn, IsActive(), nullptr);
    }
}

void CBetterArrayPane::DrawRow(short row, short firstCol, short lastCol, Boolean hiliteCells)
{
    for (short col = firstCol; col <= lastCol; ++col) {
        if (IsColVisible(col))
            DrawOneCell(Point { row, col }, hiliteCells);
    }
}

void CBetterArrayPane::DrawCol(short col, short firstRow, short lastRow, Boolean hiliteCells)
{
    if (IsColVisible(col))
        CArrayPane::DrawCol(col, firstRow, lastRow, hiliteCells);
}

void CBetterArrayPane::Hilite(const Rect*, Boolean)
{
}

void CBetterArrayPane::HiliteCellRegion(RgnHandle, Boolean)
{
}

// Turns a region whose points are cells, v for the row and h for the column, into the pixels those
// cells cover within the aperture.
void CBetterArrayPane::CalcUpdateRgn(RgnHandle cells, RgnHandle pixels)
{
    // Emptied first, so an empty or fully scrolled-out selection yields an empty region.
    SetEmptyRgn(pixels);
    if (EmptyRgn(cells))
        return;
    Rect box;
    GetRegionBounds(cells, &box);
    LongRect cellPixels;
    Rect visible;
    // A rectangular block becomes a single rectangle, which spares the union cell by cell.
    if (IsRegionRectangular(cells)) {
        if (CellsToPixels(&box, &cellPixels) && SectAperture(&cellPixels, &visible))
            RectRgn(pixels, &visible);
        return;
    }
    toolbox::OwnedRegion one;
    for (short row = box.top; row < box.bottom; ++row) {
        for (short col = box.left; col < box.right; ++col) {
            Point cell { row, col };
            // The loops cover the bounding box: with rows 2 and 5 selected, rows 3 and 4 are
            // visited as well and skipped here.
            if (!PtInRgn(cell, cells))
                continue;
            GetCellRect(cell, &cellPixels);
            if (SectAperture(&cellPixels, &visible)) {
                RectRgn(one.get(), &visible);
                UnionRgn(pixels, one.get(), pixels);
            }
        }
    }
}

void CBetterArrayPane::HiliteRgn(RgnHandle cells, Boolean active, RgnHandle clip)
{
    Prepare(false);
    CDrawingEnvironment saved;
    if (EmptyRgn(cells))
        return;
    toolbox::OwnedRegion pixels;
    CalcUpdateRgn(cells, pixels.get());
    if (EmptyRgn(pixels.get()))
        return;
    // QuickDraw's highlight mode lasts for one inversion, so it is set again on each call.
    TCLSetHiliteMode();
    // An inactive selection shows as an outline, the region less a copy inset by 2: a block of 100
    // by 16 loses its inner 96 by 12.
    if (!active) {
        toolbox::OwnedRegion inner;
        CopyRgn(pixels.get(), inner.get());
        InsetRgn(inner.get(), kOutlineWidth, kOutlineWidth);
        DiffRgn(pixels.get(), inner.get(), pixels.get());
    }
    // Clipping comes after the outline is formed; done earlier, the clip's own edges would be
    // outlined too.
    if (clip)
        SectRgn(pixels.get(), clip, pixels.get());
    InvertRgn(pixels.get());
}

// ---- Selection -------------------------------------------------------------------------------------------------

void CBetterArrayPane::RefreshBlockOf(RgnHandle cells)
{
    if (EmptyRgn(cells))
        return;
    // Refreshes the bounding box, so scattered cells bring in those lying between them.
    Rect box;
    GetRegionBounds(cells, &box);
    RefreshCellRect(&box);
}

// Inverts the old look away and the new look in, both limited to the changed cells. In an active
// pane a newly selected cell is inverted by the second call alone and a dropped one by the first
// alone. The caller must have copied oldLook before altering selectionRgn.
void CBetterArrayPane::ShowSelectionChange(RgnHandle oldLook, RgnHandle changed)
{
    Prepare(true);
    CDrawingEnvironment saved;
    toolbox::OwnedRegion pixels;
    CalcUpdateRgn(changed, pixels.get());
    Boolean active = IsActive();
    HiliteRgn(oldLook, active, pixels.get());
    HiliteRgn(selectionRgn, active, pixels.get());
}

void CBetterArrayPane::SelectRect(const Rect* cells, Boolean extend, Boolean redraw)
{
    Rect block;
    // A block wholly outside the table changes nothing and sends no broadcast.
    if (!SectRect(cells, &tableBounds, &block))
        return;
    RgnHandle added = cNewSelection, removed = cDeselection, oldLook = cCurrHilite;
    RectRgn(added, &block);
    CopyRgn(selectionRgn, oldLook);
    SetEmptyRgn(removed);
    // Without extend, what lies outside the block is dropped. With rows 1 to 3 selected and 3 to 5
    // asked for, removed becomes 1 to 2, the selection shrinks to 3, added becomes 4 to 5 and the
    // result is 3 to 5; row 3 is not redrawn.
    if (!extend && !EmptyRgn(selectionRgn)) {
        DiffRgn(selectionRgn, added, removed);
        DiffRgn(selectionRgn, removed, selectionRgn);
    }
    DiffRgn(added, selectionRgn, added);
    UnionRgn(selectionRgn, added, selectionRgn);
    // Without redraw the cells are only marked for a later update; with it the highlight changes
    // at once.
    if (!redraw) {
        RefreshBlockOf(removed);
        RefreshBlockOf(added);
    } else {
        toolbox::OwnedRegion changed;
        UnionRgn(removed, added, changed.get());
        ShowSelectionChange(oldLook, changed.get());
    }
    EmptyScratchRegions();
    // Sent last, when the scratch regions are no longer needed, so a receiver may select again.
    BroadcastChange(kTableSelectionChanged, nullptr);
}

void CBetterArrayPane::DeselectRect(const Rect* cells, Boolean redraw)
{
    Rect block;
    if (!SectRect(cells, &tableBounds, &block))
        return;
    RgnHandle gone = cDeselection, oldLook = cCurrHilite;
    RectRgn(gone, &block);
    // Reduced to the cells that are in fact selected, so that unselected ones are not inverted.
    SectRgn(gone, selectionRgn, gone);
    if (!EmptyRgn(gone)) {
        CopyRgn(selectionRgn, oldLook);
        DiffRgn(selectionRgn, gone, selectionRgn);
        if (redraw)
            ShowSelectionChange(oldLook, gone);
    }
    EmptyScratchRegions();
    // Also sent when none of the cells in the block was selected.
    BroadcastChange(kTableSelectionChanged, nullptr);
}

// ---- Activation and focus --------------------------------------------------------------------------------------

Boolean CBetterArrayPane::IsActive()
{
    return !paneDeactivated && CArrayPane::IsActive();
}

// From outline to full, for example: the first inversion fills the inside and clears the outline,
// the second restores the outline. This works only if the other look is on the screen, so callers
// check the state first.
void CBetterArrayPane::SwapLook(Boolean toActive)
{
    if (!ReallyVisible())
        return;
    // Inverting one look and then the other leaves the second.
    HiliteRgn(selectionRgn, toActive, nullptr);
    HiliteRgn(selectionRgn, !toActive, nullptr);
}

void CBetterArrayPane::Activate()
{
    // Read before the flag is cleared, because IsActive depends on it. A pane already active keeps
    // its look, since swapping again would spoil it.
    bool wasActive = IsActive();
    paneDeactivated = false;
    if (!wasActive)
        SwapLook(true);
    CArrayPane::Activate();
}

void CBetterArrayPane::Deactivate()
{
    // Must come before the flag is set; a second Deactivate then finds the pane inactive and
    // leaves the outline alone.
    if (IsActive())
        SwapLook(false);
    paneDeactivated = true;
    CArrayPane::Deactivate();
}

Boolean CBetterArrayPane::BecomeGopher(Boolean become)
{
    // Calls CBureaucrat's version directly; the border and the activation are handled below, once
    // the change of focus has been accepted.
    if (!CBureaucrat::BecomeGopher(become))
        return false;
    CScrollPane* scrollPane = GetScrollPane();
    auto* border = scrollPane ? dynamic_cast<CTableBorder*>(scrollPane->GetBorder()) : nullptr;
    if (drawActiveBorder && border) {
        // Refreshed before and after the flags change, so the areas of both the old and the new
        // border are redrawn.
        scrollPane->RefreshBorder();
        border->SetBorderFlags(become ? kFocusRingFlags : kNoFocusRingFlags);
        scrollPane->RefreshBorder();
    }
    if (become)
        Activate();
    else
        Deactivate();
    return true;
}

void CBetterArrayPane::SetDrawActiveBorder(Boolean draw)
{
    CArrayPane::SetDrawActiveBorder(draw);
    if (!draw)
        return;
    // BecomeGopher changes the focus ring only on a CTableBorder, so one is installed here when a
    // scroll pane directly encloses the table.
    if (auto* scrollPane = dynamic_cast<CScrollPane*>(GetEnclosure()))
        scrollPane->SetBorder(new CTableBorder());
}

// ---- Keys and commands -----------------------------------------------------------------------------------------

void CBetterArrayPane::DoKeyDown(char theChar, UInt8 keyCode, EventRecord* event)
{
    short step = 0;
    if (keyCode == kDownArrowKey || theChar == kDownArrowChar)
        step = 1;
    else if (keyCode == kUpArrowKey || theChar == kUpArrowChar)
        step = -1;
    if (step != 0) {
        Prepare(true);
        Point target { 0, 0 };
        // With nothing selected, either arrow picks the first cell. Otherwise the selection must
        // be a block one row high; for any other shape the key is used up without effect.
        if (HasSelectedCells()) {
            Rect box;
            GetRegionBounds(selectionRgn, &box);
            if (!IsRegionRectangular(selectionRgn) || box.bottom - box.top != 1)
                return;
            // From row 4 the up arrow gives row 3, in the block's leftmost column. A target beyond
            // the first or last row leaves the selection as it is.
            target = Point { short(box.top + step), box.left };
        }
        if (target.v >= 0 && target.v < GetRowCount() && target.h >= 0 && target.h < GetColCount()) {
            SelectCell(target, false, true);
            ScrollToSelection();
        }
        return;
    }
    if (theChar == kBackspaceChar) {
        DoCommand(kClearCommand);
        return;
    }
    CArrayPane::DoKeyDown(theChar, keyCode, event);
}

void CBetterArrayPane::DoCommand(long command)
{
    if (command == kDeselectAllCommand)
        DeselectRect(&tableBounds, true);
    else
        CArrayPane::DoCommand(command);
}

void CBetterArrayPane::UpdateMenus()
{
    CArrayPane::UpdateMenus();
    if (HasSelectedCells() && gBartender)
        gBartender->EnableCmd(kDeselectAllCommand);
}

// ---- Streams ---------------------------------------------------------------------------------------------------

void CBetterArrayPane::GetFrom(CStream& stream)
{
    CArrayPane::GetFrom(stream);
    // The hidden widths are not read from the stream. Once the base class has restored the
    // columns, so that GetColCount is right, each gets an entry of 0 and counts as visible.
    hiddenWidths->DisposeAll();
    hiddenWidths->InsertValue(1, 0, GetColCount());
}
