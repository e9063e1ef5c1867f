#pragma once

// The object measuring dialog: the objects of the binary layers themselves or of a mask layer, on the top layer
// or on every selected layer, leaving out objects touching the edge and those below a smallest area. OK stores
// the choice in the private preferences.

#include "CMeasureLayerChoiceDlg.h"

enum : short {
    kObjectsDirectItem = 4,
    kObjectsMaskItem = 5,
    kObjectsTopLayerItem = 6,
    kObjectsAllSelectedItem = 7,
    kObjectsSkipEdgeItem = 8,
    kObjectsMinAreaItem = 9,
    kObjectsMaskGroupItem = 10,
    kObjectsMaskPopupItem = 11,
    kObjectsMaskPreviewItem = 12
};

class CMeasureObjectsDlg : public CMeasureLayerChoiceDlg {
public:
    // The popup or the preview missing fails -108.
    CMeasureObjectsDlg(short dialogID, CAdvMeasureDirector* director);

    // The items into the private preferences, stored.
    void StoreSettings() override;
};
