/*
 * Draws a kernel as a centred block of live cells in a larger grid and lets one cell at a time be
 * edited through a text field laid over it. SetSize derives activeArea from the kernel, MoveBoxTo
 * changes selectedCell and refills the field, and PlaceEditor keeps the field over its cell.
 * Typing arrives in ProviderChanged, passes through MakeFilterUpToDate into the kernel and goes
 * out to the dependants as a notification. The field exists only after IViewTemp and the values
 * only after SetKernelFilter, so later code tests for null.
 */
#include "CKernelFilterTable.h"

#include "CBetterKernelFilter.h"

#include "controls/CValidatedText.h"
#include "foundation/FailureReporting.h"
#include "views/C3DPaneBorder.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

TCL_DEFINE_CLASS_INFO(CKernelFilterTable)

namespace {

enum : short { kEditorChars = 5, kEditorBorder = 207, kEditorFont = 3, kEditorSize = 10, kFloatField = 2 };
enum : short { kEditorDecimals = 3 };
constexpr double kEditorLimit = 99999.0;
constexpr char kTab = 9;
const RGBColor kGridGrey { 0x8080, 0x8080, 0x8080 };
const RGBColor kUltraLightGrey { 0xEEEE, 0xEEEE, 0xEEEE };
const RGBColor kBlack { 0, 0, 0 };

} // namespace

CKernelFilterTable::CKernelFilterTable() = default;

void CKernelFilterTable::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    CTable::IViewTemp(enclosure, supervisor, viewTemplate);
    SetDrawOrder(kDrawByRows);
    SetCanBeGopher(false);
    const short cellWidth = short(GetColWidth(kCentre) - 1), cellHeight = GetRowHeight(kCentre);
    cellEditor = new CValidatedText(this, this, cellWidth, cellHeight, 0, 0, sizELASTIC, sizELASTIC, -1, false,
        false, kEditorChars, -kEditorLimit, kEditorLimit, 0.0, false, kEditorDecimals, kFloatField);
    cellEditor->SetBorder(new C3DPaneBorder(kEditorBorder));
    cellEditor->DisallowChar('e');
    cellEditor->DisallowChar('E');
    cellEditor->SetAlignCmd(CAbstractText::cmdCenter);
    cellEditor->SetFontNumber(kEditorFont);
    cellEditor->SetFontSize(kEditorSize);
    cellEditor->DependUpon(cellEditor);
    DependUpon(cellEditor);
}

// The table keeps only the address, so theKernel has to outlive the table's use of it.
void CKernelFilterTable::SetKernelFilter(CBetterKernelFilter& theKernel)
{
    kernel = &theKernel;
    Update();
    SelectKernelCell(Point { kCentre, kCentre });
}

void CKernelFilterTable::NewFilterHasBeenLoaded()
{
    // Update comes first because SelectKernelCell commits the editor to the cell being left: the
    // editor must already hold the new kernel's value, or the old kernel's number would be written
    // into the new one.
    Update();
    SelectKernelCell(Point { kCentre, kCentre });
    ScrollToCentre();
    Refresh();
}

void CKernelFilterTable::FilterHasChanged()
{
    Update();
    Refresh();
    BroadcastChange(kTableSelectionChanged, nullptr);
}

void CKernelFilterTable::Update()
{
    if (!kernel)
        return;
    SetSize(kernel->GetRows(), kernel->GetColumns());
    if (cellEditor) {
        // Read after SetSize, which may have moved the selection into a smaller area.
        const KernelCell cell = GetSelectedKernelCell();
        cellEditor->SetFPValue(kernel->GetValue(cell.x, cell.y));
    }
}

// The area is half open, with bottom and right one past the last cell, and extends equally on both
// sides of kCentre, which is why sizes must be odd. Five rows give top 10 - 2 = 8 and bottom 10 +
// 1 + 2 = 13, so rows 8 to 12.
void CKernelFilterTable::SetSize(long rows, long columns)
{
    const long width = columns, height = rows;
    QX_ASSERT((width % 2 == 1) && (height % 2 == 1));
    activeArea.top = SInt16(kCentre - (rows - 1) / 2);
    activeArea.left = SInt16(kCentre - (columns - 1) / 2);
    activeArea.bottom = SInt16(kCentre + 1 + (rows - 1) / 2);
    activeArea.right = SInt16(kCentre + 1 + (columns - 1) / 2);
    // The row is clamped before the column is tested, so a single MoveBoxTo settles both.
    // Shrinking to 3 x 3 with row 12, column 13 selected moves to row 11, column 11.
    Point clamped = selectedCell;
    clamped.v = std::clamp<SInt16>(selectedCell.v, activeArea.top, SInt16(activeArea.bottom - 1));
    if (selectedCell.h < activeArea.left)
        MoveBoxTo(Point { clamped.v, activeArea.left });
    else if (selectedCell.h >= activeArea.right)
        MoveBoxTo(Point { clamped.v, SInt16(activeArea.right - 1) });
    else if (clamped.v != selectedCell.v)
        MoveBoxTo(clamped);
}

void CKernelFilterTable::ScrollToCentre()
{
    long width = 0, height = 0;
    GetExtent(&width, &height);
    short spanH = 0, spanV = 0;
    GetFrameSpan(&spanH, &spanV);
    // An extent of 21 and a span of 9 give 12 / 2 + 1 = 7. A span larger than the extent can make
    // this negative, hence the limit to 0 below.
    LongPt position { SInt32((height - spanV) / 2 + 1), SInt32((width - spanH) / 2 + 1) };
    position.v = std::max<SInt32>(0, position.v);
    position.h = std::max<SInt32>(0, position.h);
    ScrollTo(&position, true);
}

CKernelFilterTable::KernelCell CKernelFilterTable::GetSelectedKernelCell() const
{
    return KernelCell { SInt16(selectedCell.v - activeArea.top + 1), SInt16(selectedCell.h - activeArea.left + 1) };
}

bool CKernelFilterTable::InActiveArea(Point cell) const
{
    return cell.v >= activeArea.top && cell.v < activeArea.bottom && cell.h >= activeArea.left
        && cell.h < activeArea.right;
}

void CKernelFilterTable::SelectKernelCell(Point cell)
{
    // The first selection has no edited cell before it, so nothing is committed; edited stays true
    // from then on.
    if (edited)
        MakeFilterUpToDate();
    MoveBoxTo(cell);
    KernelCell selected = GetSelectedKernelCell();
    // The data is a local variable, so a dependant may read it only during the broadcast.
    BroadcastChange(kTableSelectionChanged, &selected);
    edited = true;
}

void CKernelFilterTable::MoveBoxTo(Point cell)
{
    selectedCell = cell;
    // The base scrolls its selection into view; its own highlighting is not used.
    SetRectRgn(selectionRgn, cell.h, cell.v, SInt16(cell.h + 1), SInt16(cell.v + 1));
    CTable::ScrollToSelection();
    SetEmptyRgn(selectionRgn);
    if (!cellEditor)
        return;
    if (kernel) {
        const KernelCell at = GetSelectedKernelCell();
        cellEditor->SetFPValue(kernel->GetValue(at.x, at.y));
        Str255 text;
        cellEditor->GetTextString(text);
        if (text[0] > kEditorChars) {
            text[0] = kEditorChars;
            cellEditor->SetTextString(text);
        }
    }
    // The range reaches past the five characters kept above, so the whole number is selected and
    // typing replaces it.
    cellEditor->SetSelection(0, 7, false);
    PlaceEditor();
    Refresh();
}

void CKernelFilterTable::PlaceEditor()
{
    if (!cellEditor)
        return;
    // The editor stays where it is put while the grid scrolls under it: it goes where the cell is shown now.
    LongRect frame;
    GetCellRect(selectedCell, &frame);
    LongPt position;
    GetPosition(&position);
    short hScale = 1, vScale = 1;
    GetScales(&hScale, &vScale);
    // Takes the scroll position, multiplied by the scales, off the cell's place in the frame. At a
    // horizontal scale of 30, a position of 2 shifts the editor 60 to the left.
    cellEditor->PlaceLong(frame.left - position.h * hScale, frame.top - 1 - position.v * vScale, false);
}

void CKernelFilterTable::Scroll(long hDelta, long vDelta, Boolean redraw)
{
    CTable::Scroll(hDelta, vDelta, redraw);
    PlaceEditor();
    if (redraw)
        Refresh();
}

bool CKernelFilterTable::MakeFilterUpToDate()
{
    if (!kernel || !cellEditor)
        return false;
    const double typed = cellEditor->GetFPValue();
    const KernelCell at = GetSelectedKernelCell();
    // A NaN never reaches the kernel, and an unchanged value answers false, so ProviderChanged
    // stays silent when the editor was merely refilled.
    if (std::isnan(typed) || typed == kernel->GetValue(at.x, at.y))
        return false;
    kernel->SetValue(at.x, at.y, typed);
    return true;
}

void CKernelFilterTable::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (reason == kValidatedTextChanged && provider == cellEditor) {
        if (MakeFilterUpToDate())
            BroadcastChange(kKernelValueEdited, nullptr);
        return;
    }
    CTable::ProviderChanged(provider, reason, info);
}

void CKernelFilterTable::DoClick(Point hitPt, short, long)
{
    LongPt framePt;
    QDToFrame(hitPt, &framePt);
    const Point cell = CellAt(framePt);
    if (InActiveArea(cell))
        SelectKernelCell(cell);
    if (cellEditor)
        cellEditor->BecomeGopher(true);
}

// In a 3 x 3 area, rows and columns 9 to 11, forward from (9, 11) passes the right edge and gives
// (10, 9); forward from (11, 11) wraps to (9, 9), and backwards from (9, 9) returns to (11, 11).
Point CKernelFilterTable::NextActiveCell(Point cell, bool backwards) const
{
    if (!backwards) {
        if (++cell.h >= activeArea.right) {
            cell.h = activeArea.left;
            if (++cell.v >= activeArea.bottom)
                cell.v = activeArea.top;
        }
        return cell;
    }
    if (--cell.h < activeArea.left) {
        cell.h = SInt16(activeArea.right - 1);
        if (--cell.v < activeArea.top)
            cell.v = SInt16(activeArea.bottom - 1);
    }
    return cell;
}

void CKernelFilterTable::DoKeyDown(char theChar, UInt8 keyCode, EventRecord* event)
{
    if (theChar == kTab) {
        SelectKernelCell(NextActiveCell(selectedCell, event && (event->modifiers & shiftKey)));
        return;
    }
    CTable::DoKeyDown(theChar, keyCode, event);
}

// Makes a Pascal string, with its length in text[0]: 0.333333 shows as 0.333, while 1234.5 is
// first cut after the point and then loses the point too, leaving 1234.
void CKernelFilterTable::CellText(double value, Str255 text)
{
    char formatted[64];
    std::snprintf(formatted, sizeof formatted, "%g", value);
    size_t length = std::min<size_t>(std::strlen(formatted), kEditorChars);
    if (length > 0 && formatted[length - 1] == '.')
        --length;
    text[0] = UInt8(length);
    std::memcpy(text + 1, formatted, length);
}

void CKernelFilterTable::GetCellArea(Point cell, Rect* area)
{
    LongRect frame;
    GetCellRect(cell, &frame);
    FrameToQDR(&frame, area);
    ++area->top;
    ++area->left;
    // Cells bordering the active area give up one more pixel on the side facing it, since DrawCell
    // erases this rectangle and would otherwise wipe the outline that DrawBorders draws there.
    const bool besideRows = cell.v >= activeArea.top && cell.v < activeArea.bottom;
    const bool besideColumns = cell.h >= activeArea.left && cell.h < activeArea.right;
    if (besideColumns && cell.v == activeArea.top - 1)
        --area->bottom;
    if (besideColumns && cell.v == activeArea.bottom)
        ++area->top;
    if (besideRows && cell.h == activeArea.left - 1)
        --area->right;
    if (besideRows && cell.h == activeArea.right)
        ++area->left;
}

void CKernelFilterTable::DrawCell(Point cell, const Rect*)
{
    Rect area;
    GetCellArea(cell, &area);
    EraseRect(&area);
    if (cell.v == selectedCell.v && cell.h == selectedCell.h && cellEditor) {
        cellEditor->Draw(nullptr);
        // The editor has drawn in its own view, so the table's drawing state is set up again for
        // the cells that follow.
        Prepare(true);
        return;
    }
    if (!InActiveArea(cell)) {
        RGBColor saved;
        GetForeColor(&saved);
        RGBForeColor(&kUltraLightGrey);
        PaintRect(&area);
        RGBForeColor(&saved);
        return;
    }
    if (!kernel)
        return;
    Str255 text;
    // GetValue takes the column before the row, both from 1, while a Point holds v before h.
    CellText(kernel->GetValue(cell.h - activeArea.left + 1, cell.v - activeArea.top + 1), text);
    MoveTo(SInt16(area.left + textIndent.h + 2), SInt16(area.top + textIndent.v + 1));
    DrawString(text);
}

void CKernelFilterTable::DrawBorders(const Rect* cells)
{
    RGBColor saved;
    GetForeColor(&saved);
    RGBForeColor(&kGridGrey);
    CTable::DrawBorders(cells);
    RGBForeColor(&kBlack);
    LongRect frame;
    Rect first, last;
    GetCellRect(Point { activeArea.top, activeArea.left }, &frame);
    FrameToQDR(&frame, &first);
    GetCellRect(Point { SInt16(activeArea.bottom - 1), SInt16(activeArea.right - 1) }, &frame);
    FrameToQDR(&frame, &last);
    PenSize(colBorderWidth, rowBorderWidth);
    // The pen hangs to the right of and below its position, so a line starting one border width
    // before a cell fills the border on that cell's left.
    for (short column = activeArea.left; column < activeArea.right; ++column) {
        GetCellRect(Point { activeArea.top, column }, &frame);
        Rect r;
        FrameToQDR(&frame, &r);
        MoveTo(SInt16(r.left - colBorderWidth), first.top);
        LineTo(SInt16(r.left - colBorderWidth), last.bottom);
    }
    for (short row = activeArea.top; row < activeArea.bottom; ++row) {
        GetCellRect(Point { row, activeArea.left }, &frame);
        Rect r;
        FrameToQDR(&frame, &r);
        MoveTo(first.left, SInt16(r.top - rowBorderWidth));
        LineTo(last.right, SInt16(r.top - rowBorderWidth));
    }
    // Back to a one-pixel pen, so that the border widths set above do not decide the outline's
    // thickness.
    PenNormal();
    Rect outline { SInt16(first.top - 2), SInt16(first.left - 2), SInt16(last.bottom + 1), SInt16(last.right + 1) };
    FrameRect(&outline);
    RGBForeColor(&saved);
}
