/*
 * Keeps a table of numbers in which a single edit field travels with the current cell while the
 * other cells are painted as text. Clicks and tabs lead to SelectCell, which has MoveBoxTo store
 * the field's number in the cell it leaves and then broadcasts the new cell. Numbers pass through
 * the subclass's GetCellValue and SetCellValue, with NaN for an empty cell. The field must be made
 * before the first move.
 */
#include "shared/widgets/CValidatedTextTable.h"

#include "shared/widgets/CNANValidatedText.h"

#include "controls/MUtils.h"
#include "foundation/CBureaucrat.h"
#include "foundation/CRect.h"
#include "views/C3DPaneBorder.h"
#include "views/CDrawingEnvironment.h"
#include "views/CViewEnvironment.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr char kTab = 9;
constexpr long kFieldBorderFlags = 207;
constexpr long kSelectEverything = 32767;
constexpr short kNumberFieldType = 2;
constexpr short kFieldDecimals = 2;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr RGBColor kUltraLightGrey { 0xEEEE, 0xEEEE, 0xEEEE };

bool SameCell(Point a, Point b)
{
    return a.h == b.h && a.v == b.v;
}

} // namespace

CValidatedTextTable::CValidatedTextTable()
{
    // The keyboard belongs to the edit field, which DoClick makes the gopher.
    SetCanBeGopher(false);
}

CValidatedTextTable::CValidatedTextTable(CView* enclosure, CBureaucrat* supervisor, short width, short height,
    short hEncl, short vEncl, SizingOption hSizing, SizingOption vSizing)
    : CTable(enclosure, supervisor, width, height, hEncl, vEncl, hSizing, vSizing)
{
    SetCanBeGopher(false);
}

void CValidatedTextTable::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    CTable::IViewTemp(enclosure, supervisor, viewTemplate);
    SetCanBeGopher(false);
    SetDrawOrder(kDrawByColumns);
    MakeEditField();
    MoveBoxTo(Point { 0, 0 });
}

void CValidatedTextTable::MakeEditField()
{
    auto* border = new C3DPaneBorder(kFieldBorderFlags);
    const Rect margin { -2, -2, 2, 2 };
    border->SetMargin(&margin);
    // A height or width of zero gives way to the table's default, so the field does not start out
    // with no area.
    short height = GetRowHeight(1) > 0 ? GetRowHeight(1) : GetDefRowHeight();
    short width = GetColWidth(0) > 0 ? GetColWidth(0) : GetDefColWidth();
    editField = new CNANValidatedText(this, this, width, height, 0, 0, sizFIXEDSTICKY, sizFIXEDSTICKY, -1, true, false,
        32767, -2147483648.0, 2147483647.0, 0.0, false, kFieldDecimals, kNumberFieldType);
    DependUpon(editField);
    editField->SetBorder(border);
    clipToAperture = false;
    editField->SetAlignment(0);
    editField->SetFieldType(kNumberFieldType);
    editField->SetFPValue(kNaN);
    editField->AttachEnvironment(new CViewEnvironment(CViewEnvironment::kPresetSmall));
}

void CValidatedTextTable::SetRows(int n)
{
    short count = GetRowCount();
    // Going from 3 rows to 5 passes 2 new rows and row 2, the last one; an empty table passes -1.
    if (n > count)
        AddRow(short(n - count), short(count - 1));
    else if (n < count)
        DeleteRow(short(count - n), short(n - 1));
}

void CValidatedTextTable::SetCols(int n)
{
    short count = GetColCount();
    if (n > count)
        AddCol(short(n - count), short(count - 1));
    else if (n < count)
        DeleteCol(short(count - n), short(n - 1));
}

void CValidatedTextTable::UpdateTextBox()
{
    if (!editField)
        return;
    double value = GetCellValue(currentCell);
    // The empty text has length zero, which MoveBoxTo takes as nothing to store.
    if (std::isnan(value))
        editField->SetTextPtr("", 0);
    else
        editField->SetFPValue(value);
}

void CValidatedTextTable::GetCellArea(Point cell, Rect* area)
{
    const Rect one { cell.v, cell.h, short(cell.v + 1), short(cell.h + 1) };
    LongRect pixels {};
    CellsToPixels(&one, &pixels);
    FrameToQDR(&pixels, area);
    // Leaves out the grid line at the top and left, so that erasing the area does not wipe it.
    area->top += 1;
    area->left += 1;
}

bool CValidatedTextTable::CanStoreInto(Point)
{
    return true;
}

void CValidatedTextTable::MoveBoxTo(Point cell)
{
    if (!editField)
        return;
    // This must come before currentCell changes, as the field still holds the number of the cell
    // being left.
    if (editField->GetLength() > 0 && CanStoreInto(currentCell)) {
        double value = editField->GetFPValue();
        double old = GetCellValue(currentCell);
        // An equal number is not written again; NaN on either side counts as a change.
        if (old != value || std::isnan(old) || std::isnan(value))
            SetCellValue(currentCell, value);
    }
    Prepare(true);
    Rect area;
    GetCellArea(cell, &area);
    if (!SameCell(cell, currentCell)) {
        currentCell = cell;
        const Rect one { cell.v, cell.h, short(cell.v + 1), short(cell.h + 1) };
        // The selection region is counted in cells. It is filled just for ScrollToSelection to
        // bring the cell into view, then emptied again.
        RectRgn(selectionRgn, &one);
        ScrollToSelection();
        SetEmptyRgn(selectionRgn);
        // Scrolling can shift the table's origin, so the area worked out above may be stale and is
        // computed again before the erase.
        Prepare(true);
        GetCellArea(cell, &area);
        EraseRect(&area);
    }
    UpdateTextBox();
    // With everything selected, the next typing replaces the old number.
    editField->SetSelection(0, kSelectEverything, false);
    LongRect pixels;
    GetCellRect(cell, &pixels);
    // The offset of 1 matches the inset in GetCellArea, so the field stays off the grid lines.
    editField->PlaceLong(pixels.left + 1, pixels.top + 1, true);
    Prepare(true);
    DrawCell(cell, &area);
}

void CValidatedTextTable::SelectCell(Point cell, Boolean, Boolean)
{
    // Choosing the current cell again neither stores the field nor broadcasts.
    if (SameCell(cell, currentCell))
        return;
    MoveBoxTo(cell);
    // With the table's bounds starting at (0, 0), row 2, column 0 is broadcast as v 3, h 1.
    Point oneBased { short(cell.v - tableBounds.top + 1), short(cell.h - tableBounds.left + 1) };
    BroadcastChange(kCurrentCellChanged, &oneBased);
}

void CValidatedTextTable::DoClick(Point hitPt, short, long)
{
    LongPt framePt;
    QDToFrame(hitPt, &framePt);
    if (!PtInLongRect(&framePt, &bounds)) {
        DeselectAll(true);
        return;
    }
    Point cell;
    FindHitCell(&framePt, &cell);
    SelectCell(cell, false, true);
    // Done even when SelectCell returned early, so a click on the current cell still gives the
    // field the keyboard.
    if (editField)
        editField->BecomeGopher(true);
}

Point CValidatedTextTable::NextCellOf(Point cell, bool backwards) const
{
    short rows = GetRowCount();
    short cols = GetColCount();
    if (rows <= 0 || cols <= 0)
        return cell;
    // Cells are numbered row by row: with 3 columns, row 0, column 2 is 2, and the next, 3, is row
    // 1, column 0.
    int index = cell.v * cols + cell.h + (backwards ? -1 : 1);
    int total = rows * cols;
    // The remainder of a negative number is negative in C++, hence the added total: stepping back
    // from 0 among 6 cells gives -1, then 5, the last cell.
    index = (index % total + total) % total;
    return Point { short(index / cols), short(index % cols) };
}

void CValidatedTextTable::DoKeyDown(char theChar, UInt8 keyCode, EventRecord* event)
{
    if (theChar != kTab) {
        CTable::DoKeyDown(theChar, keyCode, event);
        return;
    }
    // Without an event the shift key is unknown and the move goes forwards.
    bool backwards = event && (event->modifiers & shiftKey);
    SelectCell(NextCellOf(currentCell, backwards), false, true);
}

void CValidatedTextTable::Draw(const Rect* area)
{
    CTable::Draw(area);
    LongRect frameArea;
    QDToFrameR(area, &frameArea);
    Rect inBounds;
    FrameToQDR(&bounds, &inBounds);
    RGBBackColor(&kUltraLightGrey);
    RgnHandle outside = NewRgn();
    RgnHandle table = NewRgn();
    RectRgn(outside, area);
    RectRgn(table, &inBounds);
    // What remains is the part of the update area beyond the table, so the grey erase leaves the
    // cells alone.
    DiffRgn(outside, table, outside);
    EraseRgn(outside);
    DisposeRgn(table);
    DisposeRgn(outside);
    // Closes the table with a line along its last pixel row, clipped to the update area and
    // skipped when the bottom edge lies outside it.
    if (inBounds.bottom >= area->top && inBounds.bottom <= area->bottom) {
        MoveTo(std::max(area->left, inBounds.left), short(inBounds.bottom - 1));
        LineTo(std::min<short>(short(area->right - 1), short(inBounds.right - 1)), short(inBounds.bottom - 1));
    }
}

void CValidatedTextTable::DrawCell(Point cell, const Rect* rect)
{
    CDrawingEnvironment saved;
    Rect area;
    GetCellArea(cell, &area);
    EraseRect(&area);
    if (SameCell(cell, currentCell) && editField) {
        // The field draws in its own coordinates, so it is prepared first and the table again
        // afterwards; otherwise later table drawing would land in the wrong place.
        editField->Prepare(true);
        Rect fieldArea;
        LongRect fieldFrame;
        editField->GetFrame(&fieldFrame);
        editField->FrameToWindR(&fieldFrame, &fieldArea);
        editField->DrawAll(&fieldArea);
        Prepare(true);
        return;
    }
    double value = GetCellValue(cell);
    // The area is already erased, so an empty cell simply stays blank.
    if (std::isnan(value))
        return;
    CBetterString text(value, CBetterString::kGeneralFormat, 0);
    MoveTo(short(rect->left + textIndent.h + 2), short(rect->top + textIndent.v + 1));
    MUtils::DrawThemeText(text, kThemeStateActive, false);
}
