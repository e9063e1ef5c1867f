#pragma once

#include "controls/CBetterArrayPane.h"

// A table whose cells are views: each subview added becomes the content of one cell, in row-major order, and
// the table keeps its subviews placed in their cells, sizes each row to its subview and scrolls them as one
// list. It never has a selection.
class CViewArrayPane : public CBetterArrayPane {
public:
    CViewArrayPane();
    // The last two arguments are handed on as the base's place in the enclosure, with fixed sizing.
    CViewArrayPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing);

    // Places every subview in its cell and sizes the rows to them.
    virtual void PositionSubviews();

    void AddSubview(CView* view) override;
    void RemoveSubview(CView* view) override;
    void SetupThemeState() override;
    void DrawAll(Rect* area) override;
    void Scroll(long hDelta, long vDelta, Boolean redraw) override;
    void SelectRect(const Rect* cells, Boolean extend, Boolean redraw) override;
    void DeselectRect(const Rect* cells, Boolean redraw) override;
    void DrawCell(Point cell, const Rect* rect) override;

private:
    CView* SubviewOfCell(Point cell) const;
};

TCL_DECLARE_CLASS_INFO(CViewArrayPane)
