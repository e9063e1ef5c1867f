/*
 * Lets the user edit a list of x/y points in a table with an edit field for the current cell.
 * Typed text reaches ProviderChanged, which validates it and stores it through SetCellValue;
 * broadcasts then tell others what changed and whether a point may be added. Row n shows
 * points[n], so code that adds, removes or replaces points must bring the row count along.
 */
#include "shared/widgets/CDoublePointTable.h"

#include "shared/widgets/CNANValidatedText.h"

#include "foundation/FailureReporting.h"
#include "views/RedrawPane.h"

#include <cmath>
#include <limits>

namespace {

constexpr char kReturn = 13;
constexpr char kTab = 9;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// NaN equals nothing, not even itself, so a missing coordinate has to be tested with isnan.
constexpr CDoublePoint kEmptyPoint { kNaN, kNaN };

bool IsComplete(const CDoublePoint& p)
{
    return !std::isnan(p.x) && !std::isnan(p.y);
}

} // namespace

TCL_DEFINE_CLASS_INFO(CDoublePointTable)

CDoublePointTable::CDoublePointTable()
{
    ResetToOneEmptyPoint();
}

CDoublePointTable::CDoublePointTable(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl,
    short vEncl, SizingOption hSizing, SizingOption vSizing)
    : CValidatedTextTable(enclosure, supervisor, width, height, hEncl, vEncl, hSizing, vSizing)
{
    ResetToOneEmptyPoint();
}

void CDoublePointTable::ResetToOneEmptyPoint()
{
    points.clear();
    points.push_back(kEmptyPoint);
}

void CDoublePointTable::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    CValidatedTextTable::IViewTemp(enclosure, supervisor, viewTemplate);
    // The constructor filled the list before the template set up the table, so the rows are
    // matched to it here.
    UpdateNumberOfRows();
    UpdateTextBox();
}

bool CDoublePointTable::HasPoint(int n) const
{
    return n >= 0 && size_t(n) < points.size();
}

// Writing through this reference sends no broadcast, unlike SetCellValue.
CDoublePoint& CDoublePointTable::GetNthPoint(int n)
{
    QX_ASSERT(HasPoint(n));
    return points[size_t(n)];
}

const CDoublePoint& CDoublePointTable::GetNthPoint(int n) const
{
    QX_ASSERT(HasPoint(n));
    return points[size_t(n)];
}

CDoublePoint CDoublePointTable::GetSelectedPoint()
{
    return GetNthPoint(currentCell.v);
}

bool CDoublePointTable::IsOKToAddPoint()
{
    for (const CDoublePoint& p : points)
        if (!IsComplete(p))
            return false;
    return true;
}

double CDoublePointTable::GetCellValue(Point cell)
{
    // Cells outside the table or the list read as NaN, the same as a coordinate not entered yet.
    if (points.empty() || cell.h >= GetColCount() || cell.v >= GetRowCount() || cell.v < 0
        || size_t(cell.v) >= points.size())
        return kNaN;
    if (cell.h == 0)
        return points[size_t(cell.v)].x;
    if (cell.h == 1)
        return points[size_t(cell.v)].y;
    return kNaN;
}

bool CDoublePointTable::CanStoreInto(Point cell)
{
    return HasPoint(cell.v);
}

void CDoublePointTable::SetCellValue(Point cell, double value)
{
    QX_ASSERT(HasPoint(cell.v));
    if (cell.h == 0 || cell.h == 1) {
        CDoublePoint& p = points[size_t(cell.v)];
        double& coordinate = cell.h == 0 ? p.x : p.y;
        const double other = cell.h == 0 ? p.y : p.x;
        // Storing the number already there changes nothing, so no broadcast goes out.
        if (!std::isnan(coordinate) && coordinate == value)
            return;
        bool wasEmpty = std::isnan(coordinate);
        coordinate = value;
        // A number in the second coordinate completes the row: with x 1.5 and y missing, storing
        // 0.8 in y sends this. It looks at this row only; for typed text ProviderChanged follows
        // with the answer for the whole list.
        if (wasEmpty && !std::isnan(other))
            BroadcastChange(kPointMayBeAdded, nullptr);
    }
    HandleDataChanged();
}

void CDoublePointTable::HandleDataChanged()
{
    BroadcastChange(kPointsChanged, nullptr);
}

void CDoublePointTable::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (reason != kValidatedTextChanged) {
        CValidatedTextTable::ProviderChanged(provider, reason, info);
        return;
    }
    // Text that fails validation is not stored and the point keeps its old value, but the
    // broadcast below is sent in either case.
    if (editField && editField->Validate())
        SetCellValue(currentCell, editField->GetFPValue());
    BroadcastChange(IsOKToAddPoint() ? kPointMayBeAdded : kNoPointMayBeAdded, nullptr);
}

void CDoublePointTable::DoKeyDown(char theChar, UInt8 keyCode, EventRecord* event)
{
    short lastRow = short(GetRowCount() - 1);
    if (theChar == kReturn) {
        if (IsOKToAddPoint()) {
            AddPoint();
            return;
        }
        // With a point still incomplete, Return moves to the x of the next row and wraps at the
        // end: of 3 rows, row 2 leads to row 0.
        Point next { short(currentCell.v >= lastRow ? 0 : currentCell.v + 1), 0 };
        SelectCell(next, false, true);
        return;
    }
    // Without an event the shift key counts as up.
    bool backwards = event && (event->modifiers & shiftKey);
    // Tab in the very last cell, the y of the last row, opens a new point; elsewhere, or with
    // shift, the base class moves the selection.
    if (theChar == kTab && !backwards && currentCell.v == lastRow && currentCell.h == 1 && IsOKToAddPoint()) {
        AddPoint();
        return;
    }
    CValidatedTextTable::DoKeyDown(theChar, keyCode, event);
}

void CDoublePointTable::AddPoint()
{
    short rows = GetRowCount();
    // The old row count is the index of the new row: with rows 0 to 2, row 3 is selected. The
    // table row and its point must both exist before SelectCell goes there.
    AddRow(1, short(rows - 1));
    points.push_back(kEmptyPoint);
    SelectCell(Point { rows, 0 }, false, true);
    RedrawPane(this);
    if (editField)
        editField->BecomeGopher(true);
    BroadcastChange(kPointMayBeRemoved, nullptr);
    // The new point is empty, so no further one may be added until it is filled in.
    BroadcastChange(kNoPointMayBeAdded, nullptr);
}

void CDoublePointTable::RemoveCurrentPoint()
{
    short row = currentCell.v;
    QX_ASSERT(HasPoint(row));
    points.erase(points.begin() + row);
    // Removing the only point leaves an empty one in its place, and the single table row stays.
    if (points.empty())
        points.push_back(kEmptyPoint);
    // The last table row goes whichever point was removed, since the points behind it have moved
    // up: removing point 1 of 3 puts point 2 in row 1.
    if (GetRowCount() > 1)
        DeleteRow(1, short(GetRowCount() - 1));
    // What the field holds is the removed point's: it must not be written into the point that took its row.
    if (editField)
        editField->SetTextPtr("", 0);
    short lastRow = short(GetRowCount() - 1);
    if (row > lastRow) {
        // The removed point was the last: the current row follows it back, so that typing still has a point to
        // go to even while another point is incomplete.
        if (IsOKToAddPoint())
            BroadcastChange(kPointMayBeAdded, nullptr);
        row = lastRow;
    }
    SelectCell(Point { row, 0 }, false, true);
    UpdateTextBox();
    HandleDataChanged();
    RedrawPane(this);
}

void CDoublePointTable::CopyList(const CDoublePointList* list)
{
    points = list ? *list : CDoublePointList {};
    if (points.empty())
        points.push_back(kEmptyPoint);
    // The rows come first, so that the current cell is inside the table when the text box is
    // updated.
    UpdateNumberOfRows();
    UpdateTextBox();
}

void CDoublePointTable::UpdateNumberOfRows()
{
    int n = int(points.size());
    if (GetRowCount() == n)
        return;
    SetRows(n > 0 ? n : 1);
    // A shorter list can leave the current cell past the end: going from 5 rows to 2 with row 4
    // current selects the first cell, while row 1 would stay current.
    if (currentCell.v >= GetRowCount() || currentCell.h >= GetColCount())
        SelectCell(Point { 0, 0 }, false, true);
}

void CDoublePointTable::ChangeSize(const Rect* delta, Boolean redraw)
{
    CValidatedTextTable::ChangeSize(delta, redraw);
    if (delta->left == 0 && delta->right == 0)
        return;
    // Extra columns are dropped, so that the two coordinates can share the width equally.
    if (GetColCount() > 2)
        DeleteCol(short(GetColCount() - 2), 1);
    short width = short((frame.right - frame.left) / 2);
    SetColWidth(0, width);
    SetColWidth(1, width);
    if (editField) {
        LongRect fieldFrame;
        editField->GetFrame(&fieldFrame);
        // Half the difference goes to each side: a column of 100 and a field of 80 give d = 10, so
        // the left edge moves by -10 and the right by 10. An odd difference leaves the field one
        // pixel off.
        short d = short((width - (fieldFrame.right - fieldFrame.left)) / 2);
        const Rect change { 0, short(-d), 0, d };
        editField->ChangeSize(&change, true);
        // The column edges have moved, so the field must be placed over its cell again.
        MoveBoxTo(currentCell);
    }
    AdjustBounds();
    RedrawPane(this);
}
