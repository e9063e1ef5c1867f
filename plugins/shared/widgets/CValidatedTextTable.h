#pragma once

// A table of numbers edited in place by one validated field that moves from cell to cell: the current cell shows
// the field, every other cell its value as text. A subclass says where the values live; not-a-number is an empty
// cell.

#include "controls/CTable.h"

class CNANValidatedText;

// Broadcast when the current cell changes, with a Point holding the 1-based row (v) and column (h).
enum : long { kCurrentCellChanged = 'TAB0' };

class CValidatedTextTable : public CTable {
public:
    CValidatedTextTable();
    CValidatedTextTable(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing);

    // The table template, then the field over cell (0, 0).
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;
    void DoKeyDown(char theChar, UInt8 keyCode, EventRecord* event) override;
    void DoClick(Point hitPt, short modifiers, long when) override;
    void Draw(const Rect* area) override;
    // Moves the field to the cell; the two flags are not used.
    void SelectCell(Point cell, Boolean extend, Boolean redraw) override;
    void DrawCell(Point cell, const Rect* rect) override;

    // Adds or deletes rows (columns) at the end until the table has n.
    virtual void SetRows(int n);
    virtual void SetCols(int n);
    // Shows the current cell's value in the field, or empties it.
    virtual void UpdateTextBox();
    // Keeps what the field holds in the cell it leaves, then puts the field over the cell.
    virtual void MoveBoxTo(Point cell);
    // The cell's rectangle in drawing coordinates, inside the grid lines.
    virtual void GetCellArea(Point cell, Rect* area);
    virtual double GetCellValue(Point cell) = 0;
    virtual void SetCellValue(Point cell, double value) = 0;

    CNANValidatedText* GetEditField() const { return editField; }
    Point GetCurrentCell() const { return currentCell; }

protected:
    // Whether the value the field leaves may be written to the cell.
    virtual bool CanStoreInto(Point cell);
    // The next or previous cell in reading order, wrapping at the ends.
    Point NextCellOf(Point cell, bool backwards) const;
    void MakeEditField();

    CNANValidatedText* editField = nullptr;
    Point currentCell { 0, 0 };
};
