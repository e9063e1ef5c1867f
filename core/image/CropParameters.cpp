/*
 * Passes the crop question to a registered function, the asker before the dialog; with neither it
 * returns false and leaves choice and all untouched.
 */
#include "image/CropParameters.h"

namespace {

CropParametersAsker sDialog = nullptr;
CropParametersAsker sAsker = nullptr;

} // namespace

Boolean GetCropParametersFromUser(
    bool singleLayer, bool copy, short size, ConstStr255Param name, CropParam* choice, bool* all)
{
    if (CropParametersAsker asker = sAsker ? sAsker : sDialog)
        return asker(singleLayer, copy, size, name, choice, all);
    return false;
}

void SetCropParametersAsker(CropParametersAsker asker)
{
    // Null brings the dialog back.
    sAsker = asker;
}

void SetCropParametersDialog(CropParametersAsker dialog)
{
    sDialog = dialog;
}
