#pragma once

// The mouse task of a drag-and-drop array pane: a click on a selected row (without Shift or Command) that is
// followed by a move drags the selected rows; any other click selects as in every table.

#include "controls/CTableDragger.h"

class CDragDropArrayPane;
class CDragMgrSender;

class CDragDropTableDragger : public CTableDragger {
public:
    CDragDropTableDragger(CDragDropArrayPane* table, short modifiers, long selectionFlags);
    ~CDragDropTableDragger() override;

    void BeginTracking(LongPt* startPt) override;
    void KeepTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) override;
    virtual void InitiateDrag(const LongPt* point);
    // Drags the selected rows from point (frame coordinates); returns when the drag ends.
    virtual void DoTableDrag(const LongPt* point);
    // A one-pixel frame around each selected row on screen, and a plus sign beside them when more rows are
    // selected than are on screen.
    virtual void BuildDragOutlineRegion();

    Boolean DragStarted() const { return dragStarted; }

protected:
    CDragDropArrayPane* itsDragTable;
    Boolean dragStarted;
    // The drag is over: the rest of the click tracks nothing.
    Boolean dragDone;
    // The sender of the drag under way, null otherwise.
    CDragMgrSender* itsSender;
};
