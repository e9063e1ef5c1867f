/*
 * Turns one mouse drag into selection calls on a table. ITableDragger reduces the modifiers and
 * the table's flags to a few switches, BeginTracking fixes the anchor and handles the first cell,
 * and KeepTracking acts again when the cell under the mouse changes. BeginTracking has to come
 * first, because it sets anchorCell, lastCell and deselecting for the rest of the drag.
 */
#include "controls/CTableDragger.h"

#include "controls/CTable.h"
#include "toolbox/quickdraw/Regions.h"

#include <algorithm>

CTableDragger::CTableDragger(CTable* table, short clickModifiers, long flags)
    : CMouseTask(0)
    , itsTable(nullptr)
    , anchorCell {}
    , lastCell {}
    , selectionFlags(0)
    , modifiers(0)
    , extend(false)
    , extendRect(false)
    , toggle(false)
    , deselecting(false)
{
    ITableDragger(table, clickModifiers, flags);
}

void CTableDragger::ITableDragger(CTable* table, short clickModifiers, long flags)
{
    itsTable = table;
    modifiers = clickModifiers;
    selectionFlags = flags;
    bool command = modifiers & kCommandKey;
    bool shift = modifiers & kShiftKey;
    bool single = flags & CTable::kSingleCellOnly;
    toggle = command;
    // Command wins over Shift, and a single-cell table gets neither rectangles nor extension.
    extendRect = (flags & CTable::kAlwaysExtendRect || shift) && !command && !single;
    extend = !single && (command || flags & CTable::kAlwaysExtend);
    anchorCell = Point { 0, 0 };
    lastCell = Point { -1, -1 };
    deselecting = false;
}

Point CTableDragger::CellUnder(const LongPt* point) const
{
    Point cell;
    itsTable->FindHitCell(point, &cell);
    return cell;
}

Rect CTableDragger::AnchorBlock(Point cell) const
{
    // The far edges of a Rect are exclusive, hence the + 1: anchor (3, 1) and cell (1, 2), as row
    // and column, give top 1, left 1, bottom 4, right 3.
    return Rect { std::min(anchorCell.v, cell.v), std::min(anchorCell.h, cell.h),
        short(std::max(anchorCell.v, cell.v) + 1), short(std::max(anchorCell.h, cell.h) + 1) };
}

void CTableDragger::CalcAnchorCell(const LongPt*, Point cell)
{
    RgnHandle selection = itsTable->GetSelection();
    if (!(modifiers & kShiftKey) || EmptyRgn(selection)) {
        anchorCell = cell;
        return;
    }
    Rect box;
    GetRegionBounds(selection, &box);
    // For a selection with top 2, left 1, bottom 5, right 4, a click at row 6, column 3 anchors at
    // (2, 1), while a click on (2, 1) itself anchors at (4, 3).
    bool belowRight = cell.v >= box.top && cell.h >= box.left && !(cell.v == box.top && cell.h == box.left);
    anchorCell = belowRight ? Point { box.top, box.left } : Point { short(box.bottom - 1), short(box.right - 1) };
}

void CTableDragger::BeginTracking(LongPt* startPt)
{
    Point cell = CellUnder(startPt);
    CalcAnchorCell(startPt, cell);
    Boolean firstExtend = extend && !(selectionFlags & CTable::kFirstClickReplaces);
    if (extendRect && modifiers & kShiftKey) {
        Rect block = AnchorBlock(cell);
        itsTable->SelectRect(&block, firstExtend, true);
    } else if (toggle && (deselecting = itsTable->IsSelected(cell))) {
        // The first cell settles the direction of the whole drag: deselecting stays set, so
        // KeepTracking clears cells instead of toggling each one.
        itsTable->DeselectCell(cell, true);
    } else {
        itsTable->SelectCell(cell, firstExtend, true);
    }
    lastCell = cell;
}

void CTableDragger::KeepTracking(LongPt* currPt, LongPt*, LongPt*)
{
    Point cell = CellUnder(currPt);
    itsTable->AutoScroll(currPt);
    if (cell.v == lastCell.v && cell.h == lastCell.h)
        return;
    if (extendRect) {
        Rect block = AnchorBlock(cell);
        itsTable->SelectRect(&block, extend, true);
    } else if (toggle && deselecting) {
        itsTable->DeselectCell(cell, true);
    } else {
        itsTable->SelectCell(cell, extend, true);
    }
    lastCell = cell;
}

void CTableDragger::EndTracking(LongPt*, LongPt*, LongPt*)
{
}
