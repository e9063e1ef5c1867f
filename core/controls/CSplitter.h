#pragma once

#include "views/CPane.h"

#include <vector>

// A pane divided into a row (or, vertical, a column) of sub-panes separated by split bars three pixels thick.
// Pane i (1-based) ends at its split position, where its bar begins; the last pane ends at the splitter's length.
// The user drags a bar to move a boundary; each pane keeps within its minimum and maximum size; hidden panes give
// their space to their neighbours; a resized splitter gives the change to its last visible pane.
class CSplitter : public CPane {
public:
    // numPanes of at least 1 (else the assertion fails); the sub-panes are plain panes for the caller to fill.
    CSplitter(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing, Boolean vertical, short cursorID, short numPanes);

    // Stores the position of pane index (1 ... numPanes, unchecked against the limits) and lays the panes out.
    virtual void SetSplitPosition(short position, Boolean refresh, short index);
    virtual short GetSplitPosition(short index);
    virtual void SetMinimumSplits(short index, short size);
    // A size of 0 or less leaves the maximum as it is; both setters adjust the splits.
    virtual void SetMaximumSplits(short index, short size);
    virtual short GetMaximumSplits(short index);
    virtual short GetMinimumSplits(short index);
    virtual void SetMinSplitForAll(short size);
    virtual void SetMaxSplitForAll(short size);
    virtual CPane* GetNthPane(short index);
    virtual CPane* GetLeftPane();
    virtual CPane* GetRightPane();
    virtual CPane* GetTopPane();
    virtual CPane* GetBottomPane();
    virtual void ShowSplitPane(short index);
    virtual void HideSplitPane(short index);
    virtual Boolean IsSplitPaneVisible(short index);
    virtual short CountVisPanes();
    // The pane's limits with the space that belongs with it: its bar (when a visible pane follows) and the
    // thickness of a scroll bar inside it.
    virtual short GetAdjMinSplit(short index);
    virtual short GetAdjMaxSplit(short index);
    virtual void SizeSplitPanes(Boolean refresh);
    virtual void AdjustSplits(Boolean refresh);
    virtual void DrawSplitBar(short index);
    // The bar under point (frame coordinates); 0 for none.
    virtual short PtInWhichSplitBar(Point point);
    // numPanes + 2 when no visible pane follows index.
    virtual short GetNextVisPane(short index);
    // 0 when no visible pane comes before index.
    virtual short GetPrevVisPane(short index);
    // Takes the size box from the first scroll pane inside pane index; false when it had none.
    virtual Boolean RemoveSizeBox(short index);
    virtual void AddSizeBox(short index);

    void DoClick(Point hitPt, short modifiers, long when) override;
    void AdjustCursor(Point where, RgnHandle mouseRgn) override;
    void ChangeSize(const Rect* delta, Boolean redraw) override;
    void Draw(const Rect* area) override;

protected:
    short Length() const { return vertical ? height : width; }
    // Where pane index begins: after the previous visible pane's bar.
    short PaneStart(short index);
    // The size of a pane along the split axis.
    short PaneSize(CPane* pane) const;
    short ScrollBarThickness(CPane* pane) const;
    // The first scroll pane among the pane's subviews; null for none.
    static class CScrollPane* FirstScrollPane(CPane* pane);
    // Along the split axis of a point or of frame coordinates h, v.
    short Along(Point p) const { return vertical ? p.v : p.h; }
    // The rectangle of bar index's three lines, across the whole splitter (QuickDraw coordinates).
    Rect BarRect(short position);
    // Draws the grey bar of a drag at position in pattern-XOR mode.
    void DrawDragBar(short position);
    // Draws (or, with bic, clears) the pixel of the enclosing frame just outside the splitter at a bar's middle.
    void TouchFramePixel(short position, short penMode);
    // Moves the split of index by delta through SetSplitPosition.
    void MoveSplit(short index, short delta, Boolean refresh);

    Boolean vertical;
    std::vector<short> splits;
    std::vector<short> minimums;
    std::vector<short> maximums;
    short cursorID;
    short numPanes;
};
