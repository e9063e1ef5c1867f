#pragma once

// The layer list's background thread: every pass (a third of a second apart) it rebuilds at most one stale
// thumbnail among the rows on screen and, when the list asks for it, one from a cyclic pass over all rows.
// The list never builds thumbnails while it draws.

#include "foundation/CThread.h"

class CLayerManagerPane;

class CThumbUpdateThread : public CThread {
public:
    enum : long { kPassTicks = 20 };

    CThumbUpdateThread(CLayerManagerPane* list, long period, long stackSize);

    // One pass; a failure ends it quietly.
    void Do() override;
    // Rebuilds the row's thumbnail when it is stale: true when it did.
    virtual Boolean ThumbnailUpdate(short row);

    short GetNextRow() const { return nextRow; }

private:
    void UpdateOneVisibleRow();
    void UpdateNextCyclicRow();

    CLayerManagerPane* itsList;
    short nextRow;
};
