#pragma once

// What the object and field dialogs share: measure the binary layers directly or through a mask layer, the top
// layer only or all selected layers, with the mask picked from the document's binary layers beside its preview.
// The choices the document does not allow are greyed; OK stores the settings.

#include "controls/CQuorvexDLOGDirector.h"

class CAdvMeasureDirector;
class CLayerManager;

// The radio buttons' commands, counted from the resource base.
enum : short { kMeasureChoiceCommand = 70, kMeasureLayersCommand = 71 };

class CMeasureLayerChoiceDlg : public CQuorvexDLOGDirector {
public:
    struct Items {
        short direct, mask, topLayer, allSelected, maskGroup, maskPopup, maskPreview;
    };

    CMeasureLayerChoiceDlg(short dialogID, CAdvMeasureDirector* director, const Items& items);

    // Enables what the document allows and moves a choice it does not allow to one it does.
    virtual void UpdateButtons();
    virtual void StoreSettings() = 0;
    void DoCommand(long command) override;

protected:
    // The popup lists the binary layers and shows the stored mask layer when it exists and is binary; the
    // preview shows the popup's layer. A popup or preview missing fails -108.
    void SetupMaskChoice(long maskID);
    // The identifier of the popup's layer, or keep when it shows none.
    long ChosenMaskID(long keep);
    CLayerManager* Layers() const;

    CAdvMeasureDirector* director;
    Items items;
};
