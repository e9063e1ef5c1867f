/*
 * Rebuilds stale layer thumbnails in small steps on a thread. Each Do pass serves the visible rows
 * first, then perhaps one row of the cyclic pass, and stops the thread when HasWork finds nothing.
 * The idle flag ties Do to Wake: Wake acts only while it is set, so it must be true whenever the
 * thread is stopped.
 */
#include "documents/CThumbUpdateThread.h"

#include "documents/CLayerManagerPane.h"
#include "foundation/CException.h"
#include "foundation/LongCoordinates.h"
#include "foundation/ScopeGuard.h"
#include "image/CLayer.h"
#include "views/CWindow.h"

CThumbUpdateThread::CThumbUpdateThread(CLayerManagerPane* list, long period, long stackSize)
    : CThread(period, stackSize)
    , itsList(list)
    , nextRow(0)
    , idle(true)
{
}

void CThumbUpdateThread::Wake()
{
    if (!idle)
        return;
    // A start that fails leaves the thread idle, so the next stale thumbnail tries again.
    idle = false;
    ScopeGuard stayIdle([this] { idle = true; });
    if (GetThreadID() == kNoThreadID)
        Start();
    else
        FailIfOSErr(Restart());
    stayIdle.Dismiss();
}

void CThumbUpdateThread::Do()
{
    try {
        UpdateOneVisibleRow();
        if (itsList->GetUpdateThumbsInBackground())
            UpdateNextCyclicRow();
    } catch (const CException&) {
        // The next pass tries again.
        return;
    }
    // Not reached after a failure, so the thread keeps running and tries again.
    if (!HasWork()) {
        idle = true;
        Stop();
    }
}

Boolean CThumbUpdateThread::GetVisibleRows(Rect* cells)
{
    LongRect frame, bounds, visible;
    itsList->GetFrame(&frame);
    itsList->GetBounds(&bounds);
    if (!SectLongRect(&frame, &bounds, &visible))
        return false;
    // The right and bottom edges lie just outside the rectangle. With rows 20 pixels high and a
    // bottom of 100, pixel 100 would name row 5, though row 4 is the last one visible.
    visible.right -= 1;
    visible.bottom -= 1;
    return itsList->PixelsToCells(&visible, cells);
}

Boolean CThumbUpdateThread::IsRowStale(short row)
{
    CLayer* layer = itsList->GetLayerFromCell(Point { row, 0 });
    return layer && layer->IsThumbnailStale();
}

Boolean CThumbUpdateThread::HasWork()
{
    // The visible rows' bottom is the last row on screen; the table's is one past its last row.
    Rect cells;
    // Without background updating only visible rows count, so the thread may stop while rows out
    // of sight are stale.
    if (itsList->GetUpdateThumbsInBackground())
        itsList->GetTableBounds(&cells);
    else if (GetVisibleRows(&cells))
        ++cells.bottom;
    else
        return false;
    for (short row = std::max<short>(cells.top, 0); row < cells.bottom; ++row)
        if (IsRowStale(row))
            return true;
    return false;
}

void CThumbUpdateThread::UpdateOneVisibleRow()
{
    Rect cells;
    if (!GetVisibleRows(&cells))
        return;
    for (short row = std::max<short>(cells.top, 0); row <= cells.bottom; ++row) {
        if (ThumbnailUpdate(row)) {
            // The cyclic pass goes on below the row just rebuilt.
            nextRow = short(row + 1);
            return;
        }
    }
}

void CThumbUpdateThread::UpdateNextCyclicRow()
{
    Rect cells;
    itsList->GetTableBounds(&cells);
    if (nextRow >= cells.bottom)
        nextRow = 0;
    ThumbnailUpdate(nextRow);
    ++nextRow;
}

Boolean CThumbUpdateThread::ThumbnailUpdate(short row)
{
    if (!IsRowStale(row))
        return false;
    itsList->GetLayerFromCell(Point { row, 0 })->UpdateThumbnail();
    itsList->RefreshCell(Point { row, 0 });
    if (CWindow* window = itsList->GetWindow())
        window->Update();
    return true;
}
