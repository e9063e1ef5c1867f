#pragma once

// The points window's list: one row per stored point (the rows show the window's point list, a CArray of
// XYPointInfoRec) with its coloured marker, a mark when it is visible on the map, and its name.

#include "controls/CBetterArrayPane.h"

#include <memory>

class XYPointIcons;

class CXYPointArrayPane : public CBetterArrayPane {
public:
    enum : short { kVisibleMark = 11710 };

    // Loads the point markers: a missing picture fails with the resource error (or -192).
    CXYPointArrayPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing);
    ~CXYPointArrayPane() override;

    virtual void PlotNthIcon(short n, Point centre);

    // The table as drawn by the base, with the stage plug-in's resources at hand.
    void Draw(const Rect* area) override;
    void DrawCell(Point cell, const Rect* rect) override;
    void DoClick(Point hitPt, short modifiers, long when) override;
    // The selection look on a white background.
    void HiliteRgn(RgnHandle cells, Boolean active, RgnHandle clip) override;

private:
    std::unique_ptr<XYPointIcons> itsIcons;
};
