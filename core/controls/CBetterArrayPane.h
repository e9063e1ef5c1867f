#pragma once

#include "controls/CArrayPane.h"

// The array table of dialogs and palettes. Dragging the right edge of a column changes its width between a
// minimum and a maximum; columns can be hidden and shown again with their widths kept; the selection shows
// solidly while the pane is active and as a 2-pixel outline while it is not; the up and down arrows move a
// one-row selection, command 65 deselects everything, and a double-click leaves the cell's rectangle in
// gDialogZoomRect for the dialog it opens.
class CBetterArrayPane : public CArrayPane {
public:
    enum : long { kDeselectAllCommand = 65, kClearCommand = 21 };

    // Only for creation by name; an initialiser follows.
    CBetterArrayPane();
    CBetterArrayPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing);
    ~CBetterArrayPane() override;

    virtual void CommonInit();
    // The cursor over an ordinary cell: the arrow.
    virtual void AdjustCursorCell(Point cell);
    virtual Boolean HasSelectedCells();
    // Half the width of the zone around a column's right edge in which a click drags the edge; 0: no dragging.
    virtual void SetColDragArea(long area);
    virtual long GetColDragArea();
    virtual void SetMinColWidth(long minimum);
    virtual long GetMinColWidth();
    virtual void SetMaxColWidth(long maximum);
    virtual long GetMaxColWidth();
    // The cursor shown over a drag zone; -1 keeps the cursor as it is.
    virtual void SetHCursorID(short id);
    virtual void SetHDragHelp(short id);
    // A hidden column keeps its width for when it is shown again; out-of-range columns are ignored.
    virtual void ShowHideCol(short col, Boolean show);
    // A column of width 0 that was never hidden counts as visible.
    virtual Boolean IsColVisible(short col);
    virtual void SetTrueColWidth(short col, short width);
    virtual short GetTrueColWidth(short col);
    // For subclasses that keep their column layout in a stream; nothing here.
    virtual void SaveViewState(CStream& stream);
    virtual void RestoreViewState(CStream& stream);
    virtual void SelectAll(Boolean highlight);
    // The column whose right-edge zone holds the frame point, or -1; the later column wins where zones meet.
    virtual short PointOverColumnDragArea(const LongPt* framePt);
    virtual void DoDragColumnWidth(const LongPt* framePt, short col);
    // Inverts the selection look of a region of cells: solid when active, its 2-pixel outline when not.
    virtual void HiliteRgn(RgnHandle cells, Boolean active, RgnHandle clip);
    // The pixels (QuickDraw coordinates, inside the aperture) of a region of cells.
    virtual void CalcUpdateRgn(RgnHandle cells, RgnHandle pixels);

    void DoKeyDown(char theChar, UInt8 keyCode, EventRecord* event) override;
    void DoCommand(long command) override;
    void UpdateMenus() override;
    Boolean BecomeGopher(Boolean become) override;
    void Activate() override;
    void Deactivate() override;
    // The pane's own look follows its activation: it shows the inactive look after Deactivate, also while its
    // window stays active, until Activate.
    Boolean IsActive() override;
    void DoClick(Point hitPt, short modifiers, long when) override;
    Boolean HitSamePart(Point pointA, Point pointB) override;
    void AdjustCursor(Point where, RgnHandle mouseRgn) override;
    void Draw(const Rect* area) override;
    void AddCol(short count, short afterCol) override;
    void DeleteCol(short count, short startCol) override;
    void DoDblClick(Point cell, short modifiers, long when) override;
    void SetDrawActiveBorder(Boolean draw) override;
    void SelectRect(const Rect* cells, Boolean extend, Boolean redraw) override;
    void DeselectRect(const Rect* cells, Boolean redraw) override;
    void DrawRow(short row, short firstCol, short lastCol, Boolean hiliteCells) override;
    void DrawCol(short col, short firstRow, short lastRow, Boolean hiliteCells) override;
    void Hilite(const Rect* cells, Boolean on) override;
    void HiliteCellRegion(RgnHandle cells, Boolean on) override;
    // The stream holds no hidden widths: every column read back is visible.
    void GetFrom(CStream& stream) override;

    Point GetLastClick() const { return lastClick; }
    short GetHCursorID() const { return hCursorID; }
    short GetHDragHelp() const { return hDragHelpID; }
    const LongRect& GetCursorRect() const { return cursorRect; }

protected:
    // Turns the old look into the selection's look within the pixels of the changed cells.
    void ShowSelectionChange(RgnHandle oldLook, RgnHandle changed);
    void SwapLook(Boolean toActive);
    void RefreshBlockOf(RgnHandle cells);

    Point lastClick;
    long colDragArea;
    long minColWidth;
    long maxColWidth;
    short hCursorID;
    short hDragHelpID;
    LongRect cursorRect;
    CRunArray* hiddenWidths;

private:
    Boolean paneDeactivated;
};

TCL_DECLARE_CLASS_INFO(CBetterArrayPane)
