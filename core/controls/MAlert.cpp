#include "controls/MAlert.h"

#include "foundation/CApplication.h"
#include "foundation/Failure.h"
#include "toolbox/ui/Controls.h"
#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/Windows.h"

namespace {

enum : DialogItemIndex { kOKItem = 1, kCancelItem = 2 };

void SetButtonTitle(DialogRef dialog, DialogItemIndex item, const CBetterString& title)
{
    ControlRef button = nullptr;
    if (GetDialogItemAsControl(dialog, item, &button) != noErr || !button)
        return;
    Str255 text;
    title.GetPStr(text);
    SetControlTitle(button, text);
}

// The menu bar stays disabled while the question is up, whichever way it ends.
class DialogUpScope {
public:
    DialogUpScope()
    {
        if (gApplication)
            gApplication->DialogUp();
    }
    ~DialogUpScope()
    {
        if (gApplication)
            gApplication->DialogDown();
    }
    DialogUpScope(const DialogUpScope&) = delete;
    DialogUpScope& operator=(const DialogUpScope&) = delete;
};

} // namespace

MAlert::MAlert(const CBetterString& message, const CBetterString& okTitle, const CBetterString& cancelTitle)
    : mCancelled(true)
{
    Str255 text;
    message.GetPStr(text);
    ParamText(text, nullptr, nullptr, nullptr);
    DialogRef dialog = GetNewDialog(kMAlertDialogID, nullptr, WindowRef(-1));
    FailIfNoResource(dialog);
    struct Disposer {
        DialogRef dialog;
        ~Disposer() { DisposeDialog(dialog); }
    } disposer { dialog };
    SetButtonTitle(dialog, kOKItem, okTitle);
    if (cancelTitle.length() == 0)
        HideDialogItem(dialog, kCancelItem);
    else
        SetButtonTitle(dialog, kCancelItem, cancelTitle);
    SetDialogDefaultItem(dialog, kOKItem);
    SetDialogCancelItem(dialog, kCancelItem);
    DialogUpScope dialogUp;
    ShowWindow(GetDialogWindow(dialog));
    DialogItemIndex hit = 0;
    while (hit != kOKItem && hit != kCancelItem)
        ModalDialog(nullptr, &hit);
    mCancelled = hit != kOKItem;
}
