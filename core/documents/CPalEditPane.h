#pragma once

// The colour table of the palette editor as a grid of cells, drawn into the dialog's port inside the frame of
// its dialog item. Entry i sits in column i mod n, row i div n, with n = ceil(sqrt(number of entries)); cells
// past the last entry are blank. The user selects one entry or a contiguous range; each change of the
// selection is broadcast as 'TAB0'. The pane holds its own copy of the table.

#include "foundation/CCollaborator.h"
#include "foundation/CRegion.h"
#include "toolbox/quickdraw/QuickDraw.h"

class CPalEditTableDragger;

enum : long { kTableSelectionChanged = 'TAB0' };
enum : short { kAntsPatternID = 128 };

class CPalEditPane : public CCollaborator {
public:
    // The pane covers frame in the port it draws into (null: it draws nothing).
    CPalEditPane(CGrafPtr port, const Rect& frame);
    ~CPalEditPane() override;
    CPalEditPane(const CPalEditPane&) = delete;
    CPalEditPane& operator=(const CPalEditPane&) = delete;

    // Keeps a copy of the table (nothing when it is the table held already) and lays the cells out for it.
    void SetColourTable(CTabHandle table);
    CTabHandle GetColourTable() const { return table; }
    long CountEntries() const;
    short GetDimension() const { return dimension; }

    // Orders the two ends and clamps them to the table (a range wholly below 0 selects nothing), then
    // broadcasts the change.
    void SelectRange(long first, long last);
    long GetSelStart() const { return selStart; }
    long GetSelEnd() const { return selEnd; }
    long CountSelected() const { return selStart < 0 ? 0 : selEnd - selStart + 1; }

    // Cells as points: v is the row, h the column.
    long CellToIndex(Point cell) const;
    void IndexToCell(long index, Point* cell) const;
    // The cell under a point of the port, clamped to the grid.
    Point FindHitCell(Point where) const;
    void GetCellRect(Point cell, Rect* r) const;

    CPalEditTableDragger* MakeMouseTask(short modifiers);
    void Draw() const;
    void DrawCell(Point cell, const Rect& r) const;
    // Moves the marching ants round the selection, at most once a tick.
    void AnimateAnts();

    const CRegion& GetAntsRegion() const { return antsRegion; }
    const Pattern& GetAntsPattern() const { return antsPattern; }

private:
    void BuildAntsRegion();
    Boolean IsSelected(long index) const { return selStart >= 0 && index >= selStart && index <= selEnd; }

    CGrafPtr itsPort;
    Rect frame;
    CTabHandle table;
    SInt32 selStart;
    SInt32 selEnd;
    CRegion antsRegion;
    Pattern antsPattern;
    UInt32 nextAntsTick;
    short dimension;
};
