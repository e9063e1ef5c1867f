/*
 * Keeps a clone of the layer's whole image taken at construction and, on undo, trades it with the
 * layer's live image, so the same exchange serves redo. The task owns whichever image the layer is
 * not using and deletes that one at the end.
 */
#include "image/CImageEditTask.h"

#include "foundation/Failure.h"
#include "image/CGWorld.h"
#include "image/CImageView.h"
#include "image/CLayer.h"

CImageEditTask::CImageEditTask(ConstStr255Param name, CLayer* layer)
    : CBetterTask(name)
    , savedImage(nullptr)
    , itsLayer(layer)
    , canUndo(false)
{
    FailIfNull(layer);
    CImageEditTask::InitTask();
}

CImageEditTask::CImageEditTask(short stringListID, short index, CLayer* layer)
    : CBetterTask(stringListID, index)
    , savedImage(nullptr)
    , itsLayer(layer)
    , canUndo(false)
{
    FailIfNull(layer);
    CImageEditTask::InitTask();
}

CImageEditTask::~CImageEditTask()
{
    delete savedImage;
}

void CImageEditTask::InitTask()
{
    SetOwner(itsLayer);
    DependUpon(itsLayer);
    if (itsLayer->PrepareToDrawFromImage()) {
        try {
            savedImage = itsLayer->GetImage()->Clone(nullptr);
        } catch (...) {
            savedImage = nullptr;
        }
        itsLayer->FinishDrawing();
    }
    canUndo = savedImage != nullptr;
}

Boolean CImageEditTask::CanUndo() const
{
    return canUndo;
}

void CImageEditTask::ProviderChanged(CCollaborator* provider, long reason, void*)
{
    // The provider is matched by address. Nothing may touch a member after the delete, so it stays
    // the last statement.
    if (reason == kLayerDeleted && provider == static_cast<CCollaborator*>(itsLayer))
        delete this;
}

void CImageEditTask::Undo()
{
    SwapImages();
    RedrawLayerView();
    CBetterTask::Undo();
}

void CImageEditTask::SwapImages()
{
    if (!savedImage || !itsLayer->PrepareToDrawToImage())
        return;
    CGWorld* current = itsLayer->GetImage();
    itsLayer->FinishDrawing();
    itsLayer->SetLayerImage(savedImage);
    // Ownership crosses over here: the layer has the former clone, and the task must now delete
    // the former live image.
    savedImage = current;
}

void CImageEditTask::RedrawLayerView() const
{
    if (CImageView* view = itsLayer->GetPanorama())
        view->RedrawVisiblePortion();
}
