#pragma once

#include "foundation/CMouseTask.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"

class CTable;

// One click-and-drag selection in a table. Command toggles the clicked cell, Shift (or the table's always-extend-
// by-rectangle flag) selects the rectangle from an anchor cell to the cell under the mouse.
class CTableDragger : public CMouseTask {
public:
    enum : short { kCommandKey = 0x0100, kShiftKey = 0x0200 };

    CTableDragger(CTable* table, short modifiers, long selectionFlags);

    void ITableDragger(CTable* table, short modifiers, long selectionFlags);

    void BeginTracking(LongPt* startPt) override;
    void KeepTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) override;
    void EndTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) override;
    // Without Shift, or with nothing selected, the clicked cell. With Shift, the selection's top-left cell when
    // the click is below and right of it, else its bottom-right cell.
    virtual void CalcAnchorCell(const LongPt* point, Point cell);

    Point GetAnchorCell() const { return anchorCell; }

protected:
    Point CellUnder(const LongPt* point) const;
    // The block from the anchor to cell, both included.
    Rect AnchorBlock(Point cell) const;

    CTable* itsTable;
    Point anchorCell;
    Point lastCell;
    long selectionFlags;
    short modifiers;
    Boolean extend;
    Boolean extendRect;
    Boolean toggle;
    Boolean deselecting;
};
