#pragma once

// A tick list that ticks or unticks every row at once; its dialog hears each row's change as the table's. The
// arrow keys move a focus row (its tick shown pressed) without ticking anything; Space toggles the focus row.

#include "controls/CTickTable.h"

class CBetterTickTable : public CTickTable {
public:
    using CTickTable::CTickTable;

    virtual void TickAll();
    virtual void UntickAll();

    void DoClick(Point hitPt, short modifiers, long when) override;
    void DoKeyDown(char theChar, UInt8 keyCode, EventRecord* event) override;
    void DoAutoKey(char theChar, UInt8 keyCode, EventRecord* event) override;

    short GetFocusRow() const { return focusRow; }

private:
    // Answers whether the key was the table's own.
    bool TakeKey(char theChar, UInt8 keyCode);
    void MoveFocus(short step);
    void RedrawRow(short row);

    short focusRow = kNoHotRow;
};

TCL_DECLARE_CLASS_INFO(CBetterTickTable)
