#pragma once

// The base of the image dialogs that change the current layer or every selected layer (depth, colour balance):
// the document and its layer manager, the pair of scope radio buttons, and the change carried out on OK.

#include "controls/CToolboxDialogDirector.h"
#include "imageops/ApplyToLayers.h"

class CBenchMainDocument;
class CLayer;
class CLayerManager;

class CImageLayersDialog : public CToolboxDialogDirector {
public:
    // topItem and selectedItem: the scope radio buttons.
    CImageLayersDialog(CBenchMainDocument* document, short dialogID, short topItem, short selectedItem);

    // True when every selected layer is to change.
    bool SelectedScope() const;

protected:
    // The current layer; -108 without one.
    CLayer* TopLayer() const;
    // The selected layers are chosen when there is any, else their button is disabled.
    void SetupScope(long selectedLayers);
    // On the current layer as one undoable edit, or on the selected layers matching criteria.
    void Apply(const LayerChange& change, short taskName, unsigned long criteria, short progressList);
    // The scope buttons act as a radio pair; other items go to the base.
    void DoItemHit(short item) override;

    CBenchMainDocument* itsDocument;
    CLayerManager* layerManager;

private:
    short topItem;
    short selectedItem;
};
