#pragma once

#include "foundation/CMouseTask.h"

class CBetterArrayPane;

// Drags the right edge of one column of a table: a dotted line follows the mouse once it has moved 4 pixels, and
// the column takes the width up to where the mouse is let go.
class CDragColumnTask : public CMouseTask {
public:
    CDragColumnTask(CBetterArrayPane* table, short column, short taskIndex);

    void KeepTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) override;
    void EndTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) override;
    // Inverts a vertical line across the table's aperture at the frame point's h: drawing it twice removes it.
    virtual void DrawLine(const LongPt* framePt);

    Boolean HasMoved() const { return moved; }

protected:
    CBetterArrayPane* itsTable;
    Boolean moved;
    long colStart;
    short column;
};
