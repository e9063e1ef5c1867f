#include "documents/CThumbUpdateThread.h"

#include "documents/CLayerManagerPane.h"
#include "foundation/CException.h"
#include "foundation/LongCoordinates.h"
#include "image/CLayer.h"
#include "views/CWindow.h"

CThumbUpdateThread::CThumbUpdateThread(CLayerManagerPane* list, long period, long stackSize)
    : CThread(period, stackSize)
    , itsList(list)
    , nextRow(0)
{
}

void CThumbUpdateThread::Do()
{
    try {
        UpdateOneVisibleRow();
        if (itsList->GetUpdateThumbsInBackground())
            UpdateNextCyclicRow();
    } catch (const CException&) {
        // The next pass tries again.
    }
}

void CThumbUpdateThread::UpdateOneVisibleRow()
{
    LongRect frame, bounds, visible;
    itsList->GetFrame(&frame);
    itsList->GetBounds(&bounds);
    if (!SectLongRect(&frame, &bounds, &visible))
        return;
    visible.right -= 1;
    visible.bottom -= 1;
    Rect cells;
    if (!itsList->PixelsToCells(&visible, &cells))
        return;
    for (short row = std::max<short>(cells.top, 0); row <= cells.bottom; ++row) {
        if (ThumbnailUpdate(row)) {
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
    CLayer* layer = itsList->GetLayerFromCell(Point { row, 0 });
    if (!layer || !layer->IsThumbnailStale())
        return false;
    layer->UpdateThumbnail();
    itsList->RefreshCell(Point { row, 0 });
    if (CWindow* window = itsList->GetWindow())
        window->Update();
    return true;
}
