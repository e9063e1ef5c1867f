#include "CSliceLayersTask.h"

#include "image/CImageView.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"

#include <exception>

CSliceLayersTask::CSliceLayersTask(CLayerManager* manager, short listID, short index)
    : CListEditTask(manager ? manager->GetLayerList() : nullptr, true, listID, index)
    , itsManager(manager)
{
}

CSliceLayersTask::~CSliceLayersTask()
{
    for (void* layer : ReleaseHeldItems())
        delete static_cast<CLayer*>(layer);
}

void CSliceLayersTask::AddItemToTask(void* item)
{
    slices.reserve(slices.size() + 1);
    CListEditTask::AddItemToTask(item);
    slices.push_back(static_cast<CLayer*>(item));
}

void CSliceLayersTask::ListToTask()
{
    // A listener that fails over one slice does not keep the others in the document: the task holds them all,
    // and the first failure is passed on.
    std::exception_ptr failure;
    for (CLayer* layer : slices) {
        try {
            itsManager->RemoveLayer(layer, true);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    // Every slice is out of the list already (the manager takes a layer out before it tells anyone): this marks
    // them held.
    CListEditTask::ListToTask();
    RedrawDocument();
    if (failure)
        std::rethrow_exception(failure);
}

void CSliceLayersTask::TaskToList()
{
    CListEditTask::TaskToList();
    for (CLayer* layer : slices) {
        layer->IBureaucrat(itsManager);
        itsManager->BroadcastChange(kLayerAdded, layer);
    }
    // A document that the undo left without layers has no current one: the first slice becomes it.
    if (!itsManager->GetTopLayer() && !slices.empty())
        itsManager->SelectLayer(slices.front());
    itsManager->SetLayersMenuStale();
    itsManager->SetChanged(true);
    itsManager->NotifyLayersAdded();
    RedrawDocument();
}

void CSliceLayersTask::RedrawDocument() const
{
    if (CImageView* view = itsManager->GetPanorama())
        view->RedrawVisiblePortion();
}
