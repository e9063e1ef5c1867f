/*
 * Adds a new layer to a manager and lets that be undone. Undo takes the layer out of the manager
 * without deleting it, and Redo puts the same object back, so its contents survive the round trip.
 * The task depends on the layer and deletes itself when the layer is deleted elsewhere.
 */
#include "documents/CCreateLayerTask.h"

#include "foundation/Failure.h"
#include "foundation/PascalStrings.h"
#include "image/CImageView.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"

CCreateLayerTask::CCreateLayerTask(
    short nameIndex, short type, short layerDepth, CLayerManager* manager, ConstStr255Param name)
    : CBetterTask(0, nameIndex)
    , layerType(type)
    , depth(layerDepth)
    , itsManager(manager)
    , createdLayer(nullptr)
    , layerName { 0 }
{
    if (name)
        CopyString(name, layerName);
    SetOwner(manager);
}

CCreateLayerTask::~CCreateLayerTask()
{
    // While undone, the layer is out of the manager and belongs to the task; otherwise the manager
    // has it and it must be left alone.
    if (undone && createdLayer) {
        // The layer's 'lyrx' must not reach this task while it is being destroyed.
        CancelDependency(createdLayer);
        delete createdLayer;
    }
}

void CCreateLayerTask::ProviderChanged(CCollaborator* provider, long reason, void*)
{
    if (reason == kLayerDeleted && createdLayer && provider == static_cast<CCollaborator*>(createdLayer))
        delete this;
}

void CCreateLayerTask::Do()
{
    if (!itsManager)
        return;
    createdLayer = itsManager->AddNewLayer(layerType, depth, layerName, true);
    FailIfNull(createdLayer);
    // Needed for ProviderChanged to hear of the layer's deletion.
    DependUpon(createdLayer);
}

void CCreateLayerTask::Undo()
{
    CBetterTask::Undo();
    if (createdLayer && itsManager) {
        itsManager->RemoveLayer(createdLayer, true);
        RedrawLayerView();
    }
}

void CCreateLayerTask::Redo()
{
    CBetterTask::Undo();
    if (createdLayer && itsManager) {
        // AddLayer and not Do, which would make a second layer.
        itsManager->AddLayer(createdLayer);
        RedrawLayerView();
    }
}

void CCreateLayerTask::RedrawLayerView() const
{
    if (CImageView* view = itsManager->GetPanorama())
        view->RedrawVisiblePortion();
}
