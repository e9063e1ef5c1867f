/*
 * Runs the part of a filter dialog that does not depend on the filter: it finds the layer, builds
 * the preview, sets the controls and applies the filter on confirmation. MakePreview has to come
 * before SetUpChoices, which hands the selection's outline to the preview pane, and before
 * RefreshPreviewImage, which copies into the image made there. ProcessLayers calls the subclass's
 * DoLayer for one layer or, through ProcessSelectedLayers, for several. Both paths end in
 * FinishProcessing when they complete, but only the single-layer path hands the document an undo
 * task.
 */
#include "CFiltersDlgDirector.h"

#include "CFilters.h"
#include "CROIPreviewPane.h"
#include "FiltersResources.h"

#include "controls/CProgress.h"
#include "controls/CStagedProcess.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CGWorldPreviewViewSwitcher.h"
#include "documents/CLayerPanorama.h"
#include "foundation/CBetterString.h"
#include "foundation/Failure.h"
#include "image/CGWorld.h"
#include "image/CImageEditTask.h"
#include "image/CImageSelection.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "views/BusyCursors.h"
#include "views/QXModalDialog.h"

namespace {

enum : short { kProgressTitle = 1, kLayerMessage = 2 };
enum : short { kProgressDelay = 180 };

// Entry 2 of the text list that also names the undo steps, with the layer's name put in place of
// its %1.
CBetterString LayerMessage(CLayer* layer)
{
    CBetterString message(short(gRB + kMedianDialogOffset), kLayerMessage);
    CBetterString name;
    layer->GetLayerName(name);
    message.Replace("%1", name);
    return message;
}

} // namespace

CFiltersDlgDirector::CFiltersDlgDirector(short dialogID, CDirectorOwner* owner, CBenchMainDocument* document)
    : CQuorvexDLOGDirector(dialogID, owner, gFilters ? gFilters->GetPlugIn() : nullptr,
          gFilters ? gFilters->GetClassRegistry() : nullptr)
    , document(document)
    , currentLayer(document && document->GetLayerManager() ? document->GetLayerManager()->GetTopLayer() : nullptr)
{
    // A null document leaves currentLayer null too, so this failure comes before document is
    // dereferenced below.
    if (!currentLayer)
        Failure(gRB + kErrNoCurrentLayer, 0);
    selection = document->GetPanorama() ? document->GetPanorama()->GetSelection() : nullptr;
}

CFiltersDlgDirector::~CFiltersDlgDirector() = default;

void CFiltersDlgDirector::MakePreview(short paneItem, short switcherItem)
{
    previewPane = dynamic_cast<CROIPreviewPane*>(FindViewByID(paneItem));
    switcher = dynamic_cast<CGWorldPreviewViewSwitcher*>(FindViewByID(switcherItem));
    if (!previewPane || !switcher)
        Failure(memFullErr, 0);
    switcher->SetPreviewPane(previewPane);
    {
        // The preview gets an image of its own, so what is drawn into it stays out of the layer;
        // the lock is needed just for the copying.
        CLayerLocker lock(currentLayer, false);
        previewImage.reset(currentLayer->GetImage()->Clone(nullptr));
    }
    FailIfNull(previewImage.get());
    previewPane->SetGWorld(previewImage.get());
}

void CFiltersDlgDirector::SetUpChoices()
{
    SetControlValue(kPreviewItem, 1);
    SetControlValue(kCurrentLayerItem, 1);
    CLayerManager* manager = currentLayer->GetManager();
    if (manager && manager->CountLayers(kFilteredLayers) > 0) {
        SetControlValue(kCurrentLayerItem, 0);
        SetControlState(kSelectedLayersItem, true);
        SetControlValue(kSelectedLayersItem, 1);
    } else {
        SetControlState(kSelectedLayersItem, false);
    }
    if (!selection)
        Failure(memFullErr, 0);
    if (selection->SelectionNotEmpty()) {
        toolbox::OwnedRegion outline(selection->GetSelectionRgn());
        previewPane->SetROI(outline.get());
    } else
        SetControlState(kWithinSelectionItem, false);
}

std::unique_ptr<CRegion> CFiltersDlgDirector::RegionToFilter(const CGWorld& image) const
{
    // GetControlValue is called through a const_cast because this method is const and only reads
    // the check box.
    if (!selection || !selection->SelectionNotEmpty()
        || !const_cast<CFiltersDlgDirector*>(this)->GetControlValue(kWithinSelectionItem))
        return nullptr;
    toolbox::OwnedRegion outline(selection->GetSelectionRgn());
    auto region = std::make_unique<CRegion>(outline.get());
    Rect bounds;
    image.GetSize(&bounds);
    region->SectWith(CRegion(bounds));
    return region;
}

void CFiltersDlgDirector::RefreshPreviewImage()
{
    CLayerLocker lock(currentLayer, false);
    previewImage->Copy(currentLayer->GetImage(), srcCopy);
}

void CFiltersDlgDirector::ProcessLayers(short undoName, CStagedProcess* stageProcess)
{
    CLayerManager* manager = currentLayer->GetManager();
    FailIfNull(manager);
    if (GetControlValue(kSelectedLayersItem)) {
        try {
            ProcessSelectedLayers(manager, stageProcess);
        } catch (...) {
            // The layers done so far stay filtered and are shown so.
            FinishProcessing(manager);
            throw;
        }
        FinishProcessing(manager);
        return;
    }
    SetWatchCursor();
    CLayer* layer = manager->GetTopLayer();
    FailIfNull(layer);
    // Made before DoLayer changes the pixels and owned here until the work is done: if DoLayer
    // fails, the task is deleted and the document is not told of it.
    auto undo = std::make_unique<CImageEditTask>(short(gRB + kMedianDialogOffset), undoName, layer);
    {
        // The inner block destroys the progress window before the document is refreshed.
        std::unique_ptr<CProgress> progress;
        if (stageProcess) {
            progress = std::make_unique<CProgress>(100, gRB, kProgressTitle, 0, kProgressDelay);
            progress->SetStageProcess(stageProcess);
            progress->SetMessage(LayerMessage(layer));
        }
        DoLayer(layer);
    }
    FinishProcessing(manager);
    document->Notify(undo.release());
}

void CFiltersDlgDirector::ProcessSelectedLayers(CLayerManager* manager, CStagedProcess* stageProcess)
{
    if (QXAlert(kSelectedLayersAlert) == 2)
        Failure(kSilentFailure, 0);
    SetWatchCursor();
    const long count = manager->CountLayers(kFilteredLayers);
    // Stage 1 stands for the layers already done and stage 2 for the one being filtered, with the
    // filter's own stages nested inside it.
    CStagedProcess layers;
    if (stageProcess) {
        layers.AddStage();
        layers.AddStage();
        layers.SetSubStage(2, stageProcess);
    }
    CProgress progress(stageProcess ? 100 : count, gRB, kProgressTitle, 0, kProgressDelay);
    if (stageProcess)
        progress.SetStageProcess(&layers);
    long n = 0;
    for (CLayer* layer = manager->GetLayerBelow(nullptr, kFilteredLayers); layer;
         layer = manager->GetLayerBelow(layer, kFilteredLayers)) {
        ++n;
        if (stageProcess) {
            // With four layers, the third (n = 3) has stage 1 cover 0 to 50, already full, and
            // stage 2 cover 50 to 75.
            layers.SetStageRange(1, 0, 100 * (n - 1) / count);
            layers.SetStageProgress(1, 100, true);
            layers.SetStageRange(2, 100 * (n - 1) / count, 100 * n / count);
            // The same stage object serves each layer in turn, so it has to start again from
            // nothing.
            stageProcess->ResetAllStages();
        }
        progress.SetMessage(LayerMessage(layer));
        DoLayer(layer);
        // Without stages the bar counts finished layers, so a stop is noticed here, between two
        // layers.
        if (!stageProcess && !progress.Update(n))
            Failure(kSilentFailure, 0);
    }
}

void CFiltersDlgDirector::FinishProcessing(CLayerManager* manager)
{
    manager->NotifyLayersModified(CBenchMainDocument::kLayersModified);
    manager->RefreshEnclosure();
    document->SetChanged(true);
}
