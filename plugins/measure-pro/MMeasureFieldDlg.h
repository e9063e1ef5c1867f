#pragma once

// The field measuring dialog: all set pixels of the binary layers themselves or of a mask layer, on the top
// layer or on every selected layer. OK stores the choice as the field settings; measuring again builds the
// dialog without showing it to read the choice the document allows.

#include "CMeasureLayerChoiceDlg.h"

enum : short {
    kFieldDirectItem = 3,
    kFieldMaskItem = 4,
    kFieldTopLayerItem = 5,
    kFieldAllSelectedItem = 6,
    kFieldMaskGroupItem = 7,
    kFieldMaskPopupItem = 9,
    kFieldMaskPreviewItem = 10
};

class MMeasureFieldDlg : public CMeasureLayerChoiceDlg {
public:
    MMeasureFieldDlg(short dialogID, CAdvMeasureDirector* director);

    void StoreSettings() override;

    Boolean GetUsingMask();
    Boolean GetMeasureSelectedLayers();
    // The mask layer of the stored settings.
    long GetMaskLayerID() const { return maskLayerID; }

private:
    long maskLayerID = 0;
};
