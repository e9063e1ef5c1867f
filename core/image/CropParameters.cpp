#include "image/CropParameters.h"

#include "foundation/Failure.h"
#include "toolbox/Controls.h"
#include "toolbox/Dialogs.h"
#include "toolbox/MacErrors.h"

namespace {

// Dialog items: OK, Cancel, then one radio button per answer in the order scale, crop, fit, ask each.
enum : short { kItemOK = 1, kItemCancel = 2, kFirstChoiceItem = 3 };
const CropParam kChoices[] = { kCropScale, kCropCentre, kCropFit, kCropAsk };
const short kChoiceCount = short(sizeof(kChoices) / sizeof(kChoices[0]));

short ItemOfChoice(CropParam choice)
{
    for (short n = 0; n < kChoiceCount; ++n) {
        if (kChoices[n] == choice)
            return short(kFirstChoiceItem + n);
    }
    return kFirstChoiceItem;
}

void SetRadio(DialogRef dialog, short chosen)
{
    for (short n = 0; n < kChoiceCount; ++n) {
        ControlRef control = nullptr;
        if (GetDialogItemAsControl(dialog, short(kFirstChoiceItem + n), &control) == noErr && control)
            SetControlValue(control, short(kFirstChoiceItem + n) == chosen ? 1 : 0);
    }
}

Boolean AskWithDialog(bool singleLayer, bool, short, ConstStr255Param, CropParam* choice, bool* all)
{
    DialogRef dialog = GetNewDialog(singleLayer ? kCropDialogSingle : kCropDialogSeveral, nullptr, WindowRef(-1));
    if (!dialog)
        Failure(resNotFound, 0);
    short chosen = ItemOfChoice(*choice);
    SetRadio(dialog, chosen);
    SetDialogDefaultItem(dialog, kItemOK);
    SetDialogCancelItem(dialog, kItemCancel);
    DialogItemIndex hit = 0;
    while (hit != kItemOK && hit != kItemCancel) {
        ModalDialog(nullptr, &hit);
        if (hit >= kFirstChoiceItem && hit < kFirstChoiceItem + kChoiceCount) {
            chosen = hit;
            SetRadio(dialog, chosen);
        }
    }
    DisposeDialog(dialog);
    if (hit == kItemCancel)
        return false;
    *choice = kChoices[chosen - kFirstChoiceItem];
    if (all)
        *all = *choice != kCropAsk;
    return true;
}

CropParametersAsker sAsker = AskWithDialog;

} // namespace

Boolean GetCropParametersFromUser(
    bool singleLayer, bool copy, short size, ConstStr255Param name, CropParam* choice, bool* all)
{
    return sAsker(singleLayer, copy, size, name, choice, all);
}

void SetCropParametersAsker(CropParametersAsker asker)
{
    sAsker = asker ? asker : AskWithDialog;
}
