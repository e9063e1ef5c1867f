/*
 * Asks how an image of another size is placed and turns the answer into an option number. Clicks
 * only change the controls; OK reads them into mOption, which GetOption then returns.
 */
#include "files/CSFSizeDialog.h"

#include "toolbox/ui/Dialogs.h"
#include "views/CApplication.h"

namespace {
constexpr short kRadioItems[] = { kSizeCentreItem, kSizeStretchItem, kSizeAskEachItem };
}

CSFSizeDialog::CSFSizeDialog(unsigned char severalFiles, CBetterString* message)
    : CToolboxDialogDirector(kSizeDialogID, gApplication, nullptr, nullptr)
    , mOption(3)
{
    // Matches the initial mOption of 3, which is also what GetOption returns after Cancel.
    SetControlValue(kSizeCentreItem, 1);
    if (message)
        SetTextItemText(kSizeMessageItem, *message);
    if (severalFiles)
        ShowDialogItem(itsDialog, kSizeAskEachItem);
    else
        HideDialogItem(itsDialog, kSizeAskEachItem);
}

void CSFSizeDialog::DoItemHit(short item)
{
    for (short radio : kRadioItems) {
        if (radio == item) {
            // The whole group is set at each click, so exactly one of the three is on afterwards.
            for (short other : kRadioItems)
                SetControlValue(other, other == item ? 1 : 0);
            return;
        }
    }
    CToolboxDialogDirector::DoItemHit(item);
}

void CSFSizeDialog::DoCommand(long command)
{
    if (command == kOKCommand) {
        // Each test may overwrite the one before, so the order matters: the scale box comes last
        // and overrides the radio buttons.
        if (GetControlValue(kSizeCentreItem))
            mOption = 3;
        if (GetControlValue(kSizeStretchItem))
            mOption = 1;
        if (GetControlValue(kSizeAskEachItem))
            mOption = 0;
        if (GetControlValue(kSizeScaleItem))
            mOption = 2;
        EndDialog(kOKCommand, true);
    } else if (command == kCancelCommand) {
        CDialogDirector::DoCommand(command);
    }
}

CSFSizeOption CSFSizeDialog::GetOption()
{
    return mOption;
}
