/*
 * Collects layers as they are added and removes and deletes them on destruction, unless the list
 * was emptied first.
 */
#include "image/CAddedLayers.h"

#include "foundation/Failure.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"

CAddedLayers::CAddedLayers(CLayerManager& manager)
    : itsManager(manager)
    , itsWasChanged(manager.GetChanged())
{
}

CAddedLayers::~CAddedLayers()
{
    if (itsLayers.empty())
        return;
    try {
        for (auto layer = itsLayers.rbegin(); layer != itsLayers.rend(); ++layer) {
            itsManager.RemoveLayer(*layer, false);
            delete *layer;
        }
        // Comes after the removals, so that whatever they do to the changed flag is overwritten.
        itsManager.SetChanged(itsWasChanged);
    } catch (...) {
        // Already unwinding from the operation's failure, which is the one to report.
    }
}

CLayer* CAddedLayers::Add(CLayer* layer)
{
    FailIfNull(layer);
    itsLayers.push_back(layer);
    return layer;
}
