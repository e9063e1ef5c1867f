/*
 * Keeps the choice between the current layer and all selected layers in two radio buttons, and
 * runs a derived dialog's change on that scope. SetupScope sets the buttons from the count of
 * selected layers, DoItemHit keeps them exclusive, and Apply reads them when it is called, so no
 * separate flag has to be kept in step.
 */
#include "imageops/CImageLayersDialog.h"

#include "documents/CBenchMainDocument.h"
#include "foundation/Failure.h"
#include "image/CLayerManager.h"
#include "views/CApplication.h"

CImageLayersDialog::CImageLayersDialog(CBenchMainDocument* document, short dialogID, short topItem, short selectedItem)
    : CToolboxDialogDirector(dialogID, gApplication, nullptr, nullptr)
    , itsDocument(document)
    , layerManager(document ? document->GetLayerManager() : nullptr)
    , topItem(topItem)
    , selectedItem(selectedItem)
{
}

bool CImageLayersDialog::SelectedScope() const
{
    return GetControlValue(selectedItem) != 0;
}

CLayer* CImageLayersDialog::TopLayer() const
{
    return CurrentLayerOf(itsDocument);
}

void CImageLayersDialog::SetupScope(long selectedLayers)
{
    SetControlValue(selectedItem, selectedLayers > 0 ? 1 : 0);
    SetControlValue(topItem, selectedLayers > 0 ? 0 : 1);
    SetControlState(selectedItem, selectedLayers > 0);
}

void CImageLayersDialog::Apply(const LayerChange& change, short taskName, unsigned long criteria, short progressList)
{
    if (SelectedScope())
        ApplyToSelectedLayers(*itsDocument, criteria, progressList, change);
    else
        ApplyToTopLayer(*itsDocument, taskName, change);
}

void CImageLayersDialog::DoItemHit(short item)
{
    if (item == topItem || item == selectedItem) {
        // Both buttons are rewritten from the item hit, so exactly one is on afterwards, even when
        // the one already on is clicked again.
        SetControlValue(topItem, item == topItem ? 1 : 0);
        SetControlValue(selectedItem, item == selectedItem ? 1 : 0);
        return;
    }
    CToolboxDialogDirector::DoItemHit(item);
}
