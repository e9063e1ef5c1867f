#pragma once

// What the kernel and median dialogs share: the front image document and its current layer, a preview of that
// layer in a region preview pane, the choice between the current layer and the selected layers, the limit to
// the selection, and the run over the layers chosen when the user confirms.

#include "controls/CQuorvexDLOGDirector.h"
#include "foundation/CRegion.h"

#include <memory>

class CBenchMainDocument;
class CGWorld;
class CGWorldPreviewViewSwitcher;
class CImageSelection;
class CLayer;
class CLayerManager;
class CROIPreviewPane;
class CStagedProcess;

class CFiltersDlgDirector : public CQuorvexDLOGDirector {
public:
    enum : short { kPreviewItem = 5, kWithinSelectionItem = 6, kCurrentLayerItem = 7, kSelectedLayersItem = 8 };
    // Selected layers of every type but selected markers (2) and type 15, which the filters refuse.
    enum : unsigned long { kFilteredLayers = 0x800037FD };
    enum : short { kSelectedLayersAlert = 1001 };

    // The document must have a current layer (else the failure gRB + kErrNoCurrentLayer).
    CFiltersDlgDirector(short dialogID, CDirectorOwner* owner, CBenchMainDocument* document);
    ~CFiltersDlgDirector() override;

    CBenchMainDocument* GetDocument() const { return document; }
    CLayer* GetCurrentLayer() const { return currentLayer; }
    CGWorld* GetPreviewImage() const { return previewImage.get(); }
    CROIPreviewPane* GetPreviewPane() const { return previewPane; }

protected:
    // The preview pane and its switcher (either missing: -108) and the preview image, a copy of the layer's.
    void MakePreview(short paneItem, short switcherItem);
    // Items 5 and 7 on; item 8 on instead of 7 when a layer the filters take is selected, else disabled. The
    // selection's region goes to the preview pane; without a selection item 6 is disabled.
    void SetUpChoices();
    // The selection's region clipped to the image when item 6 is on, else none.
    std::unique_ptr<CRegion> RegionToFilter(const CGWorld& image) const;
    bool WithinSelection() { return GetControlValue(kWithinSelectionItem) != 0; }
    // Copies the current layer's image into the preview image.
    void RefreshPreviewImage();
    // Filters the current layer with an undo step named by entry undoName of 'STR#' gRB + 1, or, with item 8
    // on, every selected layer the filters take after alert 1001, without undo (a cancelled alert fails with
    // 1). stageProcess, when given, drives the progress within each layer; else the progress counts layers and
    // stopping it fails with 1.
    void ProcessLayers(short undoName, CStagedProcess* stageProcess);
    virtual void DoLayer(CLayer* layer) = 0;

    CBenchMainDocument* document;
    CLayer* currentLayer;
    CImageSelection* selection = nullptr;
    std::unique_ptr<CGWorld> previewImage;
    CROIPreviewPane* previewPane = nullptr;
    CGWorldPreviewViewSwitcher* switcher = nullptr;

private:
    void ProcessSelectedLayers(CLayerManager* manager, CStagedProcess* stageProcess);
    void FinishProcessing(CLayerManager* manager);
};
