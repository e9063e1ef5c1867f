#pragma once

#include "controls/CStringListBox.h"
#include "toolbox/quickdraw/Icons.h"

#include <vector>

// A checklist: a tick column (column 0) before the strings (column 1). A click anywhere on a row toggles that row's
// selection, and the selection shows as tick icons, never as a hilite. The four colour icons are, from iconBaseID:
// selected, selected and pressed, not selected, not selected and pressed.
class CTickTable : public CStringListBox {
public:
    enum : short { kNoHotRow = -1 };

    // Only for creation by name; an initialiser follows.
    CTickTable();
    // A missing icon fails with the Resource Manager's error (-192 when it reports none).
    CTickTable(CView* enclosure, CBureaucrat* supervisor, short iconBaseID, short cursorID);
    ~CTickTable() override;

    // The string list box's template, then the icon base id (bytes 68-69) and the cursor id (70-71).
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;
    // At least two columns, the four icons, the tick column as wide as a row is tall and the strings the rest.
    virtual void Setup();
    // Draws the tick cells of the block's rows (at least its top row), without hilite.
    virtual void RedrawCells(const Rect* cells);

    // Follows the mouse while the button is down, showing the row's tick pressed while the mouse is on the row,
    // and toggles the row when released on it.
    void DoClick(Point hitPt, short modifiers, long when) override;
    void AdjustCursor(Point where, RgnHandle mouseRgn) override;
    // Both act on whole rows, then redraw the rows' ticks.
    void SelectRect(const Rect* cells, Boolean extend, Boolean redraw) override;
    void DeselectRect(const Rect* cells, Boolean redraw) override;
    void DrawCell(Point cell, const Rect* rect) override;
    void Hilite(const Rect* cells, Boolean on) override;
    void HiliteCellRegion(RgnHandle cells, Boolean on) override;
    void HiliteRgn(RgnHandle cells, Boolean active, RgnHandle clip) override;

    short GetHotRow() const { return hotRow; }
    short GetIconBaseID() const { return iconBaseID; }
    short GetCursorID() const { return cursorID; }

protected:
    // Shows or stops showing the row's tick pressed.
    void SetHotRow(short row);
    // The block widened to whole rows.
    Rect WholeRows(const Rect* cells) const;
    // Whether the mouse is now over row (any column inside the table).
    bool MouseOnRow(short row);

    std::vector<CIconHandle> icons;
    short iconBaseID;
    short cursorID;
    short hotRow;
};

TCL_DECLARE_CLASS_INFO(CTickTable)
