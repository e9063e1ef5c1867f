/*
 * Asks for one number in a modal dialog and returns it, or -1 on Cancel. FieldNumber never gives a
 * negative result, so -1 cannot be mistaken for an entry.
 */
#include "documents/NumberDialog.h"

#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/ui/Dialogs.h"
#include "views/CApplication.h"
#include "views/DialogUtils.h"
#include "views/QXModalDialog.h"

#include <limits>

namespace {

enum : short { kOKItem = 1, kCancelItem = 2 };
constexpr short kWholeText = 32767;

// The field's digits as a number; a number too long for 16 bits stays at the largest one rather than wrapping.
short FieldNumber(DialogRef dialog, short item)
{
    Str255 text;
    BetterGetIText(dialog, item, text);
    long value = 0;
    // Byte 0 of the Pascal string is its length. "12a" gives 12, an empty field 0, and "40000"
    // stops at 32767.
    for (int n = 1; n <= text[0]; ++n) {
        if (text[n] < '0' || text[n] > '9')
            break;
        value = value * 10 + (text[n] - '0');
        if (value >= std::numeric_limits<short>::max())
            return std::numeric_limits<short>::max();
    }
    return short(value);
}

} // namespace

short AskNumberInDialog(short dialogID, short fieldItem, short decoratorItem, long initial)
{
    DialogRef dialog = GetNewDialog(dialogID, nullptr, WindowRef(-1));
    FailIfNoResource(dialog);
    bool up = false;
    // Cleans up on every way out, failures included. The flag up keeps DialogDown from running
    // unless the code got past DialogUp.
    ScopeGuard close([&] {
        if (up && gApplication)
            gApplication->DialogDown();
        DisposeFieldInfo();
        DisposeDialog(dialog);
    });
    NewFieldInfo();
    SetEditFieldType(dialog, fieldItem, kFieldDigits);
    // A negative initial leaves the field as the dialog resource has it.
    if (initial >= 0)
        SetItemValue(dialog, fieldItem, initial);
    EditFieldDecorator(dialog, decoratorItem);
    SelectDialogItemText(dialog, fieldItem, 0, kWholeText);
    SetDialogDefaultItem(dialog, kOKItem);
    SetDialogCancelItem(dialog, kCancelItem);
    if (gApplication)
        gApplication->DialogUp();
    up = true;
    ZoomToDialog(dialog, nullptr);
    ShowWindow(GetDialogWindow(dialog));
    SelectWindow(GetDialogWindow(dialog));

    DialogItemIndex hit = 0;
    while (hit != kOKItem && hit != kCancelItem) {
        hit = 0;
        QXModalDialog(gDialogFilter, &hit);
    }
    ZoomFromDialog(dialog, nullptr);
    // The field is read before the guard disposes of the dialog, which happens as the function
    // returns.
    return hit == kOKItem ? FieldNumber(dialog, fieldItem) : short(-1);
}
