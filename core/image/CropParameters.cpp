#include "image/CropParameters.h"

#include "imageops/CropParametersDialog.h"

namespace {

CropParametersAsker sAsker = AskCropParametersInDialog;

} // namespace

Boolean GetCropParametersFromUser(
    bool singleLayer, bool copy, short size, ConstStr255Param name, CropParam* choice, bool* all)
{
    return sAsker(singleLayer, copy, size, name, choice, all);
}

void SetCropParametersAsker(CropParametersAsker asker)
{
    sAsker = asker ? asker : AskCropParametersInDialog;
}
