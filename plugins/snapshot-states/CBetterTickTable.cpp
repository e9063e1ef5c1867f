/*
 * Gives a tick list a keyboard focus row, kept in focusRow, which holds kNoHotRow until an arrow
 * key or a click on a row sets it. Both key handlers go through TakeKey, which sends Up and Down
 * to MoveFocus, and whatever it declines goes on to CTickTable.
 */
#include "CBetterTickTable.h"

#include "foundation/LongCoordinates.h"

#include <algorithm>

TCL_DEFINE_CLASS_INFO(CBetterTickTable)

namespace {

enum : UInt8 { kUpArrowKey = 0x7E, kDownArrowKey = 0x7D, kLeftArrowKey = 0x7B, kRightArrowKey = 0x7C };
enum : char { kUpArrowChar = 0x1E, kDownArrowChar = 0x1F, kLeftArrowChar = 0x1C, kRightArrowChar = 0x1D };

} // namespace

void CBetterTickTable::RedrawRow(short row)
{
    const Rect cells { row, 0, short(row + 1), 1 };
    RedrawCells(&cells);
}

void CBetterTickTable::TickAll()
{
    for (short row = 0; row < GetRowCount(); ++row) {
        const Point cell { row, 1 };
        if (!IsSelected(cell))
            SelectCell(cell, true, true);
        RedrawRow(row);
    }
}

void CBetterTickTable::UntickAll()
{
    for (short row = 0; row < GetRowCount(); ++row) {
        const Point cell { row, 1 };
        if (IsSelected(cell))
            DeselectCell(cell, true);
        RedrawRow(row);
    }
}

void CBetterTickTable::MoveFocus(short step)
{
    // With no rows, the clamp below would get an upper bound of -1 under its lower bound of 0,
    // which std::clamp does not allow.
    if (GetRowCount() == 0)
        return;
    // With no focus yet, Down starts at the first row and Up at the last. Otherwise the ends hold:
    // with 5 rows, a step of 1 from row 4 gives 5, clamped to 4.
    const short row = focusRow == kNoHotRow ? short(step > 0 ? 0 : GetRowCount() - 1)
                                            : std::clamp<short>(short(focusRow + step), 0, short(GetRowCount() - 1));
    const short previous = focusRow;
    focusRow = row;
    SetHotRow(row);
    if (previous != kNoHotRow && previous != row)
        RedrawRow(previous);
    // The focus row comes into view.
    LongRect cell;
    GetCellRect(Point { row, 0 }, &cell);
    LongPt position;
    GetPosition(&position);
    short hSpan, vSpan;
    GetFrameSpan(&hSpan, &vSpan);
    LongPt wanted = position;
    // With rows 20 high, a span of 100 and position 0, row 5 covers 100 to 120, so wanted.v
    // becomes 20. The top is tested last, so a row taller than the frame shows its start.
    if (cell.bottom > position.v + vSpan)
        wanted.v = cell.bottom - vSpan;
    if (cell.top < wanted.v)
        wanted.v = cell.top;
    if (!EqualLongPt(&wanted, &position))
        ScrollTo(&wanted, true);
}

bool CBetterTickTable::TakeKey(char theChar, UInt8 keyCode)
{
    if (keyCode == kUpArrowKey || theChar == kUpArrowChar) {
        MoveFocus(-1);
        return true;
    }
    if (keyCode == kDownArrowKey || theChar == kDownArrowChar) {
        MoveFocus(1);
        return true;
    }
    // Sideways there is nowhere to go: the keys are the table's all the same, so that nothing ticks.
    if (keyCode == kLeftArrowKey || keyCode == kRightArrowKey || theChar == kLeftArrowChar
        || theChar == kRightArrowChar)
        return true;
    // focusRow is not adjusted when the row count shrinks, hence the range test; without a usable
    // row, Space is left to CTickTable.
    if (theChar != ' ' || focusRow == kNoHotRow || focusRow >= GetRowCount())
        return false;
    const Point cell { focusRow, 0 };
    if (IsSelected(cell))
        DeselectCell(cell, true);
    else
        SelectCell(cell, true, true);
    RedrawRow(focusRow);
    return true;
}

void CBetterTickTable::DoClick(Point hitPt, short modifiers, long when)
{
    LongPt framePt;
    QDToFrame(hitPt, &framePt);
    Point cell;
    FindHitCell(&framePt, &cell);
    const short previous = focusRow;
    CTickTable::DoClick(hitPt, modifiers, when);
    // The keys go on from the row clicked.
    if (cell.v >= 0)
        focusRow = cell.v;
    if (previous != kNoHotRow && previous != focusRow)
        RedrawRow(previous);
}

void CBetterTickTable::DoKeyDown(char theChar, UInt8 keyCode, EventRecord* event)
{
    if (!TakeKey(theChar, keyCode))
        CTickTable::DoKeyDown(theChar, keyCode, event);
}

void CBetterTickTable::DoAutoKey(char theChar, UInt8 keyCode, EventRecord* event)
{
    if (!TakeKey(theChar, keyCode))
        CTickTable::DoAutoKey(theChar, keyCode, event);
}
