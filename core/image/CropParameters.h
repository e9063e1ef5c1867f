#pragma once

// The question put to the user when layers go to a document of another size: scale them, crop or pad them,
// fit them keeping their proportions, or ask for each layer.

#include "image/CropParam.h"
#include "toolbox/base/MacTypes.h"

// Dialog 540 asks about one layer, 539 about several; their texts come from string list 149 (items 10-14).
enum : short { kCropDialogSingle = 540, kCropDialogSeveral = 539, kCropTextsList = 149 };

// Shows the dialog with the button for *choice preselected and writes the chosen value (0, 1, 2 or 4) back;
// false when the user cancelled. size is how the two frames compare (0 same, 1 inside, 2 contains, 3 other);
// name (length-prefixed, may be empty) names the layer. *all (may be null; one layer only) receives the state of
// the dialog's check box, which is shown only when it is given.
Boolean GetCropParametersFromUser(
    bool singleLayer, bool copy, short size, ConstStr255Param name, CropParam* choice, bool* all);

// The function that puts the question; tests and scripted runs install their own answer here. Null restores
// the dialog.
typedef Boolean (*CropParametersAsker)(
    bool singleLayer, bool copy, short size, ConstStr255Param name, CropParam* choice, bool* all);
void SetCropParametersAsker(CropParametersAsker asker);
// The dialog that asks when no other answer is installed; the dialogs' layer installs it as the framework loads.
// Until then the question is answered as cancelled.
void SetCropParametersDialog(CropParametersAsker dialog);
