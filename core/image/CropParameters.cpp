#include "image/CropParameters.h"

#include "foundation/Failure.h"
#include "image/CLayerManager.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Controls.h"
#include "toolbox/ui/Dialogs.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

const unsigned char kNoText[] = { 0 };

// Dialog items: OK, Cancel, then one radio button per answer in the order scale, crop, fit and (in the dialog
// about several layers) ask each, then the question.
enum : short { kItemOK = 1, kItemCancel = 2, kFirstChoiceItem = 3 };
const CropParam kChoices[] = { kCropScale, kCropCentre, kCropFit, kCropAsk };
const short kSeveralChoiceCount = short(sizeof(kChoices) / sizeof(kChoices[0]));
const short kSingleChoiceCount = kSeveralChoiceCount - 1;
// The question's texts: its lead for one layer (naming it as ^0) and for several, then one per way the sizes
// compare (fits inside, contains, differs).
enum : short { kSingleLeadText = 10, kSeveralLeadText = 11, kFirstSizeText = 12 };

// The choice's button; a choice the dialog does not offer selects the first.
short ItemOfChoice(CropParam choice, short choiceCount)
{
    for (short n = 0; n < choiceCount; ++n) {
        if (kChoices[n] == choice)
            return short(kFirstChoiceItem + n);
    }
    return kFirstChoiceItem;
}

void SetRadio(DialogRef dialog, short chosen, short choiceCount)
{
    for (short n = 0; n < choiceCount; ++n) {
        ControlRef control = nullptr;
        if (GetDialogItemAsControl(dialog, short(kFirstChoiceItem + n), &control) == noErr && control)
            SetControlValue(control, short(kFirstChoiceItem + n) == chosen ? 1 : 0);
    }
}

std::string ListText(short index)
{
    Str255 text;
    GetIndString(text, kCropTextsList, index);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// The lead with the layer's name put in, and what the sizes say.
void SetQuestion(DialogRef dialog, short item, bool singleLayer, short size, ConstStr255Param name)
{
    std::string question = ListText(singleLayer ? kSingleLeadText : kSeveralLeadText);
    size_t mark = question.find("^0");
    if (mark != std::string::npos)
        question.replace(mark, 2, reinterpret_cast<const char*>(name + 1), name[0]);
    if (size >= kFitsInside && size <= kSizesDiffer)
        question += " " + ListText(short(kFirstSizeText + size - kFitsInside));
    Str255 text;
    text[0] = UInt8(std::min<size_t>(question.size(), 255));
    std::memcpy(text + 1, question.data(), text[0]);
    DialogItemType kind = 0;
    Handle handle = nullptr;
    Rect box;
    GetDialogItem(dialog, item, &kind, &handle, &box);
    if (handle)
        SetDialogItemText(handle, text);
}

Boolean AskWithDialog(bool singleLayer, bool, short size, ConstStr255Param name, CropParam* choice, bool* all)
{
    DialogRef dialog = GetNewDialog(singleLayer ? kCropDialogSingle : kCropDialogSeveral, nullptr, WindowRef(-1));
    if (!dialog)
        Failure(resNotFound, 0);
    short choiceCount = singleLayer ? kSingleChoiceCount : kSeveralChoiceCount;
    SetQuestion(dialog, short(kFirstChoiceItem + choiceCount), singleLayer, size, name ? name : kNoText);
    short chosen = ItemOfChoice(*choice, choiceCount);
    SetRadio(dialog, chosen, choiceCount);
    SetDialogDefaultItem(dialog, kItemOK);
    SetDialogCancelItem(dialog, kItemCancel);
    DialogItemIndex hit = 0;
    while (hit != kItemOK && hit != kItemCancel) {
        ModalDialog(nullptr, &hit);
        if (hit >= kFirstChoiceItem && hit < kFirstChoiceItem + choiceCount) {
            chosen = hit;
            SetRadio(dialog, chosen, choiceCount);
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
