/*
 * Puts a modal question about fitting layers to a document and turns the radio button chosen into
 * a CropParam. The texts are set before the dialog is made, a scope guard takes the dialog down
 * however the function ends, and the caller's variables are written only after OK. A static
 * initialiser registers the function through SetCropParametersDialog.
 */
#include "imageops/CropParametersDialog.h"

#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "image/CropParameters.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Dialogs.h"
#include "views/BusyCursors.h"
#include "views/CApplication.h"
#include "views/DialogUtils.h"
#include "views/QXModalDialog.h"

namespace {

enum : short { kSingleDialog = 540, kSeveralDialog = 539, kOKItem = 1, kCancelItem = 2 };
// The texts of the size comparisons 1, 2 and 3: the layer inside the document, the document inside the layer,
// neither.
const short kSizeTexts[] = { 13, 12, 14 };
// Indexed by the radio's offset from kFitFirstRadioItem, so the order must agree with RadioOfFit:
// radio 7 gives kFits[2], which is kCropFit.
const CropParam kFits[] = { kCropScale, kCropCentre, kCropFit, kCropAsk };
constexpr short kBeepTicks = 1;
constexpr short kNoErrorMessage = 0;

short RadioCount(bool singleLayer)
{
    // Item 8 is the fourth radio with several layers but the check box with one, so the one-layer
    // count must stop at item 7 or SetRadio would clear the check box.
    return singleLayer ? 3 : 4;
}

short RadioOfFit(CropParam fit, bool singleLayer)
{
    switch (fit) {
    case kCropFit:
        return kFitFirstRadioItem + 2;
    case kCropAsk:
        return short(singleLayer ? kFitFirstRadioItem : kFitFirstRadioItem + 3);
    case kCropCentre:
        return kFitFirstRadioItem + 1;
    default:
        return kFitFirstRadioItem;
    }
}

void SetRadio(DialogRef dialog, short on, bool singleLayer)
{
    for (short n = 0; n < RadioCount(singleLayer); ++n) {
        const short item = short(kFitFirstRadioItem + n);
        SetItemValue(dialog, item, item == on ? 1 : 0);
    }
}

// The question's two placeholders: the layer's name or whether layers are moved or copied, then how the sizes
// compare.
void SetTexts(bool singleLayer, bool copy, short size, ConstStr255Param name)
{
    static const unsigned char kEmpty[] = { 0 };
    Str255 first, second;
    // The + 1 copies the length byte along with the characters; a null name becomes an empty
    // string.
    if (singleLayer)
        BlockMoveData(name ? name : kEmpty, first, (name ? name[0] : 0) + 1);
    else
        GetIndString(first, kFitTextsList, copy ? kFitCopiedText : kFitMovedText);
    // Any size outside 1 to 3 leaves this placeholder empty; without the zero length the string
    // would be uninitialised.
    second[0] = 0;
    if (size >= 1 && size <= 3)
        GetIndString(second, kFitTextsList, kSizeTexts[size - 1]);
    ParamText(first, second, nullptr, nullptr);
}

} // namespace

Boolean AskCropParametersInDialog(
    bool singleLayer, bool copy, short size, ConstStr255Param name, CropParam* fit, bool* checked)
{
    SetTexts(singleLayer, copy, size, name);
    // WindowRef(-1) puts the dialog in front of all other windows.
    DialogRef dialog = GetNewDialog(singleLayer ? kSingleDialog : kSeveralDialog, nullptr, WindowRef(-1));
    if (!dialog)
        Failure(memFullErr, kNoErrorMessage);
    bool up = false;
    // Runs on OK, on Cancel and when an exception passes through; up keeps DialogDown from being
    // sent when DialogUp was not reached.
    ScopeGuard close([&] {
        if (up && gApplication)
            gApplication->DialogDown();
        DisposeUserItem(dialog, kFitFrameItem);
        DisposeDialog(dialog);
        SetWatchCursor();
    });
    if (singleLayer && !checked)
        HideDialogItem(dialog, kFitLayerCheckItem);
    SetUniversalUserItem(dialog, kFitFrameItem, FrameGrayRectUserItem);
    SetDialogDefaultItem(dialog, kOKItem);
    SetDialogCancelItem(dialog, kCancelItem);
    short chosen = RadioOfFit(*fit, singleLayer);
    SetRadio(dialog, chosen, singleLayer);
    if (gApplication)
        gApplication->DialogUp();
    up = true;
    ShowWindow(GetDialogWindow(dialog));
    SelectWindow(GetDialogWindow(dialog));
    SysBeep(kBeepTicks);
    StopCursorAnimation();

    DialogItemIndex hit = 0;
    while (hit != kOKItem && hit != kCancelItem) {
        // Cleared each round so that the previous item is not handled again if the call reports
        // none.
        hit = 0;
        QXModalDialog(nullptr, &hit);
        if (singleLayer && hit == kFitLayerCheckItem) {
            HandleCheckBoxes(dialog, hit);
        } else if (hit >= kFitFirstRadioItem && hit < kFitFirstRadioItem + RadioCount(singleLayer)) {
            // The choice is kept here as an item number, so after OK the fit comes from chosen and
            // the radios need not be read back.
            chosen = hit;
            SetRadio(dialog, chosen, singleLayer);
        }
    }
    if (hit == kCancelItem)
        return false;
    *fit = kFits[chosen - kFitFirstRadioItem];
    if (singleLayer && checked)
        *checked = GetItemValue(dialog, kFitLayerCheckItem) != 0;
    return true;
}

namespace {

// The layer manager asks through this dialog from the moment the framework is loaded.
[[maybe_unused]] const bool kDialogInstalled = [] {
    SetCropParametersDialog(AskCropParametersInDialog);
    return true;
}();

} // namespace
