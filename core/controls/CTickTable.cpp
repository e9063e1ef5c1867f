/*
 * Shows a string list with a tick icon before each row and toggles a row when it is clicked. Setup
 * must run before any drawing, since it loads the icons and divides the width between the columns;
 * the constructor with arguments and IViewTemp both finish with it. While the button is down,
 * DoClick keeps the pressed row in hotRow, and DrawCell picks the icon from that and the
 * selection. SelectRect and DeselectRect widen to whole rows, so the tick cell can stand for its
 * row.
 */
#include "controls/CTickTable.h"

#include "controls/ColourIcons.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"

#include <algorithm>

TCL_DEFINE_CLASS_INFO(CTickTable)

namespace {

constexpr size_t kSelectedIcon = 0;
constexpr size_t kPressedOffset = 1;
constexpr size_t kUnselectedIcon = 2;
constexpr size_t kIconCount = 4;
constexpr short kTickColumn = 0;
constexpr short kDefaultTickWidth = 16;
constexpr int kTemplateIconBase = 68;
constexpr int kTemplateCursor = 70;

} // namespace

CTickTable::CTickTable()
    : iconBaseID(0)
    , cursorID(0)
    , hotRow(kNoHotRow)
{
}

CTickTable::CTickTable(CView* enclosure, CBureaucrat* supervisor, short anIconBaseID, short aCursorID)
    : CStringListBox(enclosure, supervisor)
    , iconBaseID(anIconBaseID)
    , cursorID(aCursorID)
    , hotRow(kNoHotRow)
{
    Setup();
}

CTickTable::~CTickTable()
{
    DisposeColourIcons(icons);
}

void CTickTable::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    CStringListBox::IViewTemp(enclosure, supervisor, viewTemplate);
    iconBaseID = toolbox::LoadSignedBE16(viewTemplate + kTemplateIconBase);
    cursorID = toolbox::LoadSignedBE16(viewTemplate + kTemplateCursor);
    Setup();
}

void CTickTable::Setup()
{
    if (GetColCount() < 2)
        AddCol(short(2 - GetColCount()), short(GetColCount() - 1));
    std::vector<short> ids;
    for (size_t n = 0; n < kIconCount; ++n)
        ids.push_back(short(iconBaseID + short(n)));
    // The new set is loaded before the old one is disposed, so a load that fails leaves icons as
    // it was.
    std::vector<CIconHandle> loaded = LoadColourIcons(ids);
    DisposeColourIcons(icons);
    icons = std::move(loaded);
    short tickWidth = defRowHeight != 0 ? defRowHeight : kDefaultTickWidth;
    SetColWidth(kTickColumn, tickWidth);
    SetColWidth(kTickColumn + 1, short(width - tickWidth));
    hotRow = kNoHotRow;
}

// ---- Drawing -------------------------------------------------------------------------------------------------

void CTickTable::DrawCell(Point cell, const Rect* rect)
{
    if (cell.h != kTickColumn) {
        CStringListBox::DrawCell(cell, rect);
        return;
    }
    EraseRect(rect);
    // The selection gives 0 or 2 and the hot row adds 1, so a pressed row that is not selected
    // uses icon 3.
    size_t which = (IsSelected(cell) ? kSelectedIcon : kUnselectedIcon) + (cell.v == hotRow ? kPressedOffset : 0);
    if (which >= icons.size() || !icons[which])
        return;
    const Rect& mask = (**icons[which]).iconMask.bounds;
    short iconWidth = short(mask.right - mask.left), iconHeight = short(mask.bottom - mask.top);
    short left = short((rect->left + rect->right - iconWidth) / 2);
    short top = short((rect->top + rect->bottom - iconHeight) / 2);
    Rect box { top, left, short(top + iconHeight), short(left + iconWidth) };
    PlotCIconHandle(&box, kAlignAbsoluteCenter, kTransformNone, icons[which]);
}

void CTickTable::RedrawCells(const Rect* cells)
{
    Prepare(true);
    // An empty block still redraws its top row. The column loop below ends after column 0, because
    // the strings look the same whether selected or not.
    short last = std::max<short>(cells->bottom, short(cells->top + 1));
    for (short row = cells->top; row < last; ++row) {
        for (short col = cells->left; col < std::min<short>(cells->right, kTickColumn + 1); ++col)
            DrawOneCell(Point { row, col }, false);
    }
}

void CTickTable::Hilite(const Rect*, Boolean)
{
}

void CTickTable::HiliteCellRegion(RgnHandle, Boolean)
{
}

void CTickTable::HiliteRgn(RgnHandle, Boolean, RgnHandle)
{
}

// ---- Selection -----------------------------------------------------------------------------------------------

Rect CTickTable::WholeRows(const Rect* cells) const
{
    return Rect { cells->top, 0, cells->bottom, GetColCount() };
}

void CTickTable::SelectRect(const Rect* cells, Boolean extend, Boolean redraw)
{
    Rect rows = WholeRows(cells);
    CStringListBox::SelectRect(&rows, extend, redraw);
    // The hilite methods are empty, so the ticks drawn here are what shows the new selection.
    RedrawCells(&rows);
}

void CTickTable::DeselectRect(const Rect* cells, Boolean redraw)
{
    Rect rows = WholeRows(cells);
    CStringListBox::DeselectRect(&rows, redraw);
    RedrawCells(&rows);
}

// ---- Clicks --------------------------------------------------------------------------------------------------

bool CTickTable::MouseOnRow(short row)
{
    // GetMouse answers in the current port's coordinates, so this pane's port is set again on each
    // poll.
    ForceNextPrepare();
    Prepare(true);
    Point mouse;
    GetMouse(&mouse);
    LongPt framePt;
    QDToFrame(mouse, &framePt);
    Point cell;
    FindHitCell(&framePt, &cell);
    return cell.v == row && cell.h >= 0;
}

void CTickTable::SetHotRow(short row)
{
    if (row == hotRow)
        return;
    short previous = hotRow;
    // Set before the redraw, because DrawCell reads hotRow.
    hotRow = row;
    // One row is redrawn: the new one, or the old one when the mark is cleared, so going from row
    // 3 to kNoHotRow redraws row 3. A jump straight from one row to another would leave the old
    // tick drawn pressed; DoClick avoids that by passing only its own row or kNoHotRow.
    short shown = row != kNoHotRow ? row : previous;
    Rect tick { shown, kTickColumn, short(shown + 1), kTickColumn + 1 };
    RedrawCells(&tick);
}

void CTickTable::DoClick(Point hitPt, short, long)
{
    LongPt framePt;
    QDToFrame(hitPt, &framePt);
    Point cell;
    FindHitCell(&framePt, &cell);
    if (cell.v < 0)
        return;
    try {
        while (StillDown())
            SetHotRow(MouseOnRow(cell.v) ? cell.v : short(kNoHotRow));
    } catch (...) {
        // Without this, an exception during tracking would leave the tick drawn pressed.
        SetHotRow(kNoHotRow);
        throw;
    }
    // Where the release happened, read while it is still queued.
    bool pressed = MouseOnRow(cell.v);
    WaitMouseUp();
    // Cleared before the toggle, so that the row's new tick is drawn in its unpressed form.
    SetHotRow(kNoHotRow);
    if (!pressed)
        return;
    Point tick { cell.v, kTickColumn };
    if (IsSelected(tick))
        DeselectCell(tick, true);
    else
        SelectCell(tick, true, true);
}

void CTickTable::AdjustCursor(Point, RgnHandle)
{
    if (CursHandle cursor = GetCursor(cursorID))
        SetCursor(*cursor);
}
