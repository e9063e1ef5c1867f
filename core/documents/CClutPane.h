#pragma once

#include "views/CPane.h"

// Shows a colour table as a strip, entry 0 at the left, each entry a band of its colour stretched over the
// pane; it can rotate its table, also by a drag when it is editable.
class CClutPane : public CPane {
public:
    // Rotation directions: entries move towards index 0, or towards the end.
    enum : short { kShiftTowardsStart = 0, kShiftTowardsEnd = 1 };

    CClutPane();
    CClutPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing, CTabHandle table, bool ownsTable);
    ~CClutPane() override;
    CClutPane(const CClutPane&) = delete;
    CClutPane& operator=(const CClutPane&) = delete;

    virtual void IClutPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl,
        short vEncl, SizingOption hSizing, SizingOption vSizing, CTabHandle table, bool ownsTable);
    // A table of -1 shows the placeholder picture; copy keeps (and owns) a copy of the table.
    virtual void SetCTable(CTabHandle table, bool copy);
    virtual CTabHandle GetColourTable() const;
    // A copy owned by the caller, null without a table.
    virtual CTabHandle GetColourTableCopy() const;
    // The standard table of a depth, or with grey its grey ramp (the 8-bit ramp for deep grey); -50 when missing.
    virtual void SetStandardCTableForDepth(short depth, bool grey);
    // Answers whether the table moved.
    virtual bool DragClut(Point start);
    // Rotates count times and broadcasts 'ctsh'.
    virtual void ShiftCTable(short direction, short count);

    void Draw(const Rect* area) override;
    void DoClick(Point hitPt, short modifiers, long when) override;
    void AdjustCursor(Point where, RgnHandle mouseRgn) override;

    bool ShowsPlaceholder() const { return placeholder; }
    bool IsEditable() const { return editable; }

private:
    void DisposeTable();
    void Rotate(short direction);
    void RedrawNow();

    CTabHandle table;
    bool ownsTable;
    bool placeholder;
    bool editable;
};

TCL_DECLARE_CLASS_INFO(CClutPane)
