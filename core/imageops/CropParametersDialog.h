#pragma once

// The dialog that asks how layers of another size are fitted to the document they are moved or copied into,
// made directly from dialog 540 (one named layer) or 539 (several layers).

#include "image/CropParam.h"
#include "toolbox/base/MacTypes.h"

// Items: the fits 0, 1, 2 and (several layers) 4 on radios 5 to 8; in the one-layer form check box 8, shown only
// when its answer is asked for; user item 9 is a frame.
enum : short {
    kFitFirstRadioItem = 5,
    kFitLayerCheckItem = 8,
    kFitFrameItem = 9,
    kFitTextsList = 149,
    kFitMovedText = 10,
    kFitCopiedText = 11
};

// Shows the dialog with the radio of *fit on (fit 4 offers radio 5 in the one-layer form), beeping once; on OK
// writes the fit chosen and, when checked is given (one-layer form), the check box's state. False on Cancel,
// leaving both. A missing dialog resource fails with -108.
Boolean AskCropParametersInDialog(
    bool singleLayer, bool copy, short size, ConstStr255Param name, CropParam* fit, bool* checked);
