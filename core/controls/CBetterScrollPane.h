#pragma once

#include "views/CScrollPane.h"

// A scroll pane that keeps its panorama's visible area inside the panorama's bounds whenever the pane changes
// size: a panorama narrower (shorter) than the pane sits at its left (top) edge, and a frame that would show
// past the bounds' right (bottom) is moved back until the edges meet.
class CBetterScrollPane : public CScrollPane {
public:
    CBetterScrollPane();
    CBetterScrollPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing, Boolean hasHoriz, Boolean hasVert, Boolean hasSizeBox);

    void ChangeSize(const Rect* delta, Boolean redraw) override;
};

TCL_DECLARE_CLASS_INFO(CBetterScrollPane)
