#pragma once

// The layer list's background thread: every pass (a third of a second apart) it rebuilds at most one stale
// thumbnail among the rows on screen and, when the list asks for it, one from a cyclic pass over all rows.
// The list never builds thumbnails while it draws. With nothing left to rebuild the thread stops, so an idle
// program wakes for nothing; the list wakes it when a row may have gone stale.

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
    // Starts the passes again (the first time: starts the thread) unless they run already.
    void Wake();
    Boolean IsIdle() const { return idle; }

    short GetNextRow() const { return nextRow; }

private:
    void UpdateOneVisibleRow();
    void UpdateNextCyclicRow();
    Boolean GetVisibleRows(Rect* cells);
    Boolean IsRowStale(short row);
    Boolean HasWork();

    CLayerManagerPane* itsList;
    short nextRow;
    Boolean idle;
};
