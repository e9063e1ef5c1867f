#pragma once

// The kernel dialog's grid: 21 x 21 cells whose centred active area holds the kernel's cells; one cell at a
// time is edited in a small numeric field laid over it. Tab and Shift-Tab move through the active area in
// reading order and wrap. The table tells its dependants 'TAB0' when a cell is selected (data: the cell's
// kernel row and column from 1) or the kernel changed from outside (no data), and 'FrEd' when an edit changed
// a kernel value.

#include "controls/CTable.h"

class CBetterKernelFilter;
class CValidatedText;

enum : long { kKernelValueEdited = 'FrEd' };

class CKernelFilterTable : public CTable {
public:
    enum : short { kGridCells = 21, kCentre = 10 };

    // A selected cell in kernel terms, from 1.
    struct KernelCell {
        SInt16 y;
        SInt16 x;
    };

    CKernelFilterTable();

    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;
    void DoClick(Point hitPt, short modifiers, long when) override;
    void DoKeyDown(char theChar, UInt8 keyCode, EventRecord* event) override;
    void DrawCell(Point cell, const Rect* rect) override;
    void DrawBorders(const Rect* cells) override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    // The cell editor follows its cell.
    void Scroll(long hDelta, long vDelta, Boolean redraw) override;

    void SetKernelFilter(CBetterKernelFilter& kernel);
    // After the kernel was replaced: the grid follows it from its centre cell.
    void NewFilterHasBeenLoaded();
    // After the kernel's size or values changed from outside.
    void FilterHasChanged();
    void Update();
    // Odd sizes only; the selection is kept inside the new area.
    void SetSize(long rows, long columns);
    void ScrollToCentre();
    // Commits the cell being left, moves the editor and tells the dependants.
    void SelectKernelCell(Point cell);
    void MoveBoxTo(Point cell);
    // Writes the editor's value into the kernel; true when it differed.
    bool MakeFilterUpToDate();
    // The cell's drawing rectangle (QuickDraw coordinates), kept clear of the active area's outline.
    void GetCellArea(Point cell, Rect* area);

    // The text a kernel value shows in the grid: %g, at most 5 characters, no trailing point.
    static void CellText(double value, Str255 text);

    const Rect& GetActiveArea() const { return activeArea; }
    Point GetSelectedCell() const { return selectedCell; }
    KernelCell GetSelectedKernelCell() const;
    CValidatedText* GetCellEditor() const { return cellEditor; }

private:
    // The next (or, backwards, the previous) cell of the active area in reading order, wrapping.
    Point NextActiveCell(Point cell, bool backwards) const;
    bool InActiveArea(Point cell) const;
    void PlaceEditor();

    Rect activeArea { 9, 9, 12, 12 };
    Point selectedCell { kCentre, kCentre };
    CBetterKernelFilter* kernel = nullptr;
    CValidatedText* cellEditor = nullptr;
    bool edited = false;
};

TCL_DECLARE_CLASS_INFO(CKernelFilterTable)
