#pragma once

// The dialog of the interpolation command: the number of layers to make between every two consecutive selected
// layers of the front document. Once accepted, it hides and runs through the pairs with a progress window that
// the user may stop; pairs it cannot interpolate are logged and counted for an alert at the end.

#include "controls/CQuorvexDLOGDirector.h"

class CBenchMainDocument;
class CLayerManager;

enum : short { kLayerCountItem = 3 };

class CLinearInterpolationDlg : public CQuorvexDLOGDirector {
public:
    CLinearInterpolationDlg(short dialogID, CDirectorOwner* owner, CBenchMainDocument* front);
    ~CLinearInterpolationDlg() override;

    void DoCommand(long command) override;
    // The pairs of the front document's selected layers, each with count new layers between them.
    virtual void LoopThruSelectedLayers();

    // The document of the desktop's top window when it is an image document, else null.
    static CBenchMainDocument* FrontDocument();
    // The pairs of count layers each: returns the number of pairs skipped; stops at a cancel. count must be at least
    // 1. The progress total is counted in 32 bits.
    static long InterpolateSelectedLayers(CLayerManager* manager, long count);

private:
    CBenchMainDocument* frontDocument;
};
