#pragma once

#include "views/CPanorama.h"

class CPaneBorder;
class CRunArray;
class CScrollPane;

// How a table walks its cells when it draws them.
enum tTblDrawOrder : SInt32 { kDrawByRows = 0, kDrawByColumns = 1 };

// Broadcast by a table after every change of its selection; no data.
enum : long { kTableSelectionChanged = 'TAB0' };

// A grid of individually sized cells on a panorama. A cell is a Point with v = row and h = column, from 0; a block
// of cells is a Rect in cell units whose bottom and right are one past its last row and column. The selection is a
// region in the same cell space. Row heights and column widths are run arrays (value n is row or column n - 1), so
// a uniform table of many rows costs one run. Cell rectangles are in frame coordinates (32-bit); the panorama's
// bounds always cover exactly the cells, in pixels.
class CTable : public CPanorama {
public:
    // Selection behaviour bits.
    enum : long {
        kSingleCellOnly = 1, // clicks and drags never extend; Select All disabled
        kFirstClickReplaces = 2, // the first cell of a drag replaces the selection even when the drag extends
        kAlwaysExtend = 4, // a click adds to the selection as Command does, without toggling
        kAlwaysExtendRect = 8 // a drag selects the rectangle from its anchor as Shift does
    };
    enum : long { kSelectAllCommand = 23 };

    // Only for creation by name; an initialiser follows.
    CTable();
    CTable(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing);
    ~CTable() override;

    void ITable(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing);
    // The panorama's part, then bytes 38-67: row count, row height, column count, column width, selection flags,
    // double-click command, focus border flag, then width, mode and 'PAT ' id of the row and the column lines.
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;

    // Values of 0 or less keep the present default.
    virtual void SetDefaults(short colWidth, short rowHeight);
    virtual void SetDrawOrder(tTblDrawOrder order);
    // Inserts count rows after afterRow (clamped to -1 .. the last row), as tall as the row they follow (row 0
    // for -1; the default height in an empty table).
    virtual void AddRow(short count, short afterRow);
    virtual void AddCol(short count, short afterCol);
    virtual void DeleteRow(short count, short startRow);
    virtual void DeleteCol(short count, short startCol);
    virtual void SetRowHeight(short row, short height);
    virtual void SetColWidth(short col, short width);
    virtual void GetTableBounds(Rect* cells) const;
    virtual short GetRowCount() const;
    virtual short GetColCount() const;
    // -1 outside the table.
    virtual short GetRowHeight(short row) const;
    virtual short GetColWidth(short col) const;
    // The frame coordinate of the top of the row (left of the column).
    virtual long GetRowStart(short row) const;
    virtual long GetColStart(short col) const;
    // The region itself: the caller must not dispose of it.
    virtual RgnHandle GetSelection() const;
    virtual long GetSelectionFlags() const;
    // Frame coordinates; all zeros outside the table.
    virtual void GetCellRect(Point cell, LongRect* rect) const;
    virtual Boolean IsSelected(Point cell) const;
    // Steps to the next cell along the row (hNext, wrapping to the next row when vNext) or down the column.
    virtual Boolean NextCell(Boolean hNext, Boolean vNext, Point* cell) const;
    // Without next: whether cell is selected. With next: the first selected cell after cell.
    virtual Boolean GetSelect(Boolean next, Point* cell) const;
    // The row (column) under a frame coordinate, or -1.
    virtual short FindRow(long v) const;
    virtual short FindCol(long h) const;
    virtual Boolean PixelsToCells(const LongRect* pixels, Rect* cells) const;
    // The frame rectangle from the first to the last cell of the block clipped to the table; false and zeros when
    // nothing is left.
    virtual Boolean CellsToPixels(const Rect* cells, LongRect* pixels) const;
    virtual void DoDblClick(Point cell, short modifiers, long when);
    virtual void FindHitCell(const LongPt* framePt, Point* cell) const;
    virtual void SetDblClickCmd(long command);
    virtual void RefreshCell(Point cell);
    virtual void RefreshCellRect(const Rect* cells);
    virtual void SetDrawActiveBorder(Boolean draw);
    virtual void SetRowBorders(short width, short mode, const Pattern* pattern);
    virtual void SetColBorders(short width, short mode, const Pattern* pattern);
    virtual void SetSelectionFlags(long flags);
    virtual void SelectCell(Point cell, Boolean extend, Boolean redraw);
    virtual void SelectRect(const Rect* cells, Boolean extend, Boolean redraw);
    virtual void DeselectCell(Point cell, Boolean redraw);
    virtual void DeselectRect(const Rect* cells, Boolean redraw);
    virtual void DeselectAll(Boolean redraw);
    virtual void AdjustBounds();
    virtual CMouseTask* MakeMouseTask(short modifiers);
    virtual void ClickOutsideBounds(Point hitPt, short modifiers, long when);
    virtual void DrawRow(short row, short firstCol, short lastCol, Boolean hiliteCells);
    virtual void DrawCol(short col, short firstRow, short lastRow, Boolean hiliteCells);
    // rect in QuickDraw coordinates.
    virtual void DrawCell(Point cell, const Rect* rect);
    virtual void DrawBorders(const Rect* cells);
    virtual void Hilite(const Rect* cells, Boolean on);
    virtual void HiliteCellRegion(RgnHandle cells, Boolean on);
    // "row,column" by default.
    virtual void GetCellText(Point cell, short width, StringPtr text);

    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;
    void DoKeyDown(char theChar, UInt8 keyCode, EventRecord* event) override;
    void DoAutoKey(char theChar, UInt8 keyCode, EventRecord* event) override;
    void DoCommand(long command) override;
    void UpdateMenus() override;
    Boolean BecomeGopher(Boolean become) override;
    void Activate() override;
    void Deactivate() override;
    void DoClick(Point hitPt, short modifiers, long when) override;
    Boolean HitSamePart(Point pointA, Point pointB) override;
    void SetupThemeState() override;
    void Draw(const Rect* area) override;
    void Paginate(CPrinter* printer, short pageWidth, short pageHeight) override;
    void SetScrollPane(CScrollPane* scrollPane) override;
    void ScrollToSelection() override;

    Point GetCellOrigin() const { return cellOrigin; }
    Point GetTextIndent() const { return textIndent; }
    short GetDefRowHeight() const { return defRowHeight; }
    short GetDefColWidth() const { return defColWidth; }
    tTblDrawOrder GetDrawOrder() const { return drawOrder; }
    long GetDblClickCmd() const { return dblClickCmd; }
    Boolean GetDrawActiveBorder() const { return drawActiveBorder; }

    // Made by the first table initialised, kept for the life of the process; empty between selection changes.
    static RgnHandle cDeselection;
    static RgnHandle cNewSelection;
    static RgnHandle cCurrHilite;

protected:
    // Initialisation shared by every way of making a table.
    void ITableX();
    // The part of the table that lies under a point of the window, or (-1, -1).
    Point WindowPointToCell(Point windowPt);
    // The cell under a frame point, or (-1, -1) outside the table.
    Point CellAt(const LongPt& framePt) const;
    // Moves a one-cell selection by an arrow key; false when the key is no arrow.
    bool MoveSelectionByArrow(char theChar, UInt8 keyCode);
    void HiliteSelectionChange(RgnHandle removed, RgnHandle added);
    void EmptyScratchRegions();
    // Draws one cell in its place (clipped to the aperture when the table asks for it) and hilites it when asked
    // and selected.
    void DrawOneCell(Point cell, Boolean hiliteCells);

    Rect tableBounds;
    Point cellOrigin;
    RgnHandle selectionRgn;
    CRunArray* rowHeights;
    CRunArray* colWidths;
    tTblDrawOrder drawOrder;
    short defRowHeight;
    short defColWidth;
    long selectionFlags;
    FontInfo fontInfo;
    Point textIndent;
    long dblClickCmd;
    Boolean drawActiveBorder;
    Boolean clipToAperture;
    Rect apertureRect;
    CPaneBorder* savedBorder;
    short rowBorderWidth;
    short rowBorderMode;
    Pattern rowBorderPattern;
    short colBorderWidth;
    short colBorderMode;
    Pattern colBorderPattern;

private:
    static void MakeScratchRegions();
    void ClipBlock(const Rect* cells, Rect* clipped) const;
    void DrawCellsOfBlock(const Rect& block, Boolean hiliteCells);
    void EraseOutsideCells(const Rect* area, const Rect& block);
    void RedrawDeselected(RgnHandle gone);
    // Rows and columns alike: sizes holds one value per line, count is the table's number of lines.
    static short InsertLines(CRunArray* sizes, short* count, short defaultSize, short insert, short after);
    static short RemoveLines(CRunArray* sizes, short* count, short remove, short start);
    static short FindLine(const CRunArray* sizes, long coordinate, long origin, long pixelEnd);
    // Reads a size array that must hold count values.
    static void ReadSizes(CStream& stream, CRunArray*& sizes, short count);
    void InstallFocusBorder();
    void RemoveFocusBorder();
    void PaginateOneWay(CPrinter* printer, bool horizontal, short pageSize);
};

TCL_DECLARE_CLASS_INFO(CTable)
