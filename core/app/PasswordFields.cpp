/*
 * Runs modal password dialogs whose fields show bullets. Two text hooks replace the drawing and
 * the measuring of characters but leave the text alone, so reading the field back gives what was
 * typed. The dialog filter turns Backspace into clearing the focused field. GetPassword opens a
 * new dialog for each attempt until the entries agree or the user cancels.
 */
#include "app/PasswordFields.h"

#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/ui/TextEdit.h"
#include "toolbox/ui/Windows.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char kBackspace = 8;
constexpr char kBullet = char(0xA5);
enum : DialogItemIndex { kOKItem = 1, kCancelItem = 2, kPasswordItem = 5, kConfirmationItem = 8 };

void BulletsDrawHook(unsigned short, unsigned short drawLen, const void*, TEPtr, TEHandle)
{
    std::string bullets(drawLen, kBullet);
    DrawText(bullets.data(), 0, short(bullets.size()));
}

unsigned short BulletsWidthHook(unsigned short textLen, unsigned short, const void*, TEPtr, TEHandle)
{
    // Must agree with what the draw hook paints: five characters measure five bullets, whatever
    // was typed. Otherwise the caret would stand away from the text's end.
    return UInt16(TextWidth(&kBullet, 0, 1) * textLen);
}

Handle DialogItemHandle(DialogRef dialog, DialogItemIndex item)
{
    DialogItemType type = 0;
    Handle handle = nullptr;
    Rect box;
    GetDialogItem(dialog, item, &type, &handle, &box);
    return handle;
}

// One run of the dialog: the password typed, or false on Cancel.
Boolean AskOnce(short dialogID, Boolean single, std::string& password, std::string& confirmation)
{
    DialogRef dialog = GetNewDialog(dialogID, nullptr, WindowRef(-1));
    FailIfNoResource(dialog);
    // Disposes of the dialog on every way out, exceptions included.
    ScopeGuard dispose([dialog] { DisposeDialog(dialog); });
    // Masking comes before the window is shown, so no field appears unmasked.
    MaskPasswordField(dialog, kPasswordItem);
    if (!single)
        MaskPasswordField(dialog, kConfirmationItem);
    SetDialogDefaultItem(dialog, kOKItem);
    SetDialogCancelItem(dialog, kCancelItem);
    ShowWindow(GetDialogWindow(dialog));
    ModalFilterUPP filter = NewModalFilterUPP(PasswordDialogFilter);
    DialogItemIndex hit = 0;
    while (hit != kOKItem && hit != kCancelItem)
        ModalDialog(filter, &hit);
    if (hit != kOKItem)
        return false;
    // The texts must be copied here, while the dialog still exists.
    password = TypedPassword(dialog, kPasswordItem);
    if (!single)
        confirmation = TypedPassword(dialog, kConfirmationItem);
    return true;
}

} // namespace

void MaskPasswordField(DialogRef dialog, DialogItemIndex item)
{
    auto field = reinterpret_cast<TEHandle>(DialogItemHandle(dialog, item));
    if (!field)
        return;
    auto hook = reinterpret_cast<UniversalProcPtr>(NewTEDrawHookUPP(BulletsDrawHook));
    TECustomHook(intDrawHook, &hook, field);
    hook = reinterpret_cast<UniversalProcPtr>(NewTEWidthHookUPP(BulletsWidthHook));
    TECustomHook(intWidthHook, &hook, field);
    // Line breaks worked out with the real character widths no longer hold, so they are calculated
    // again.
    TECalText(field);
}

std::string TypedPassword(DialogRef dialog, DialogItemIndex item)
{
    Handle field = DialogItemHandle(dialog, item);
    if (!field)
        return {};
    Str255 text;
    GetDialogItemText(field, text);
    // The first byte of a Str255 is its length, which limits the result to 255 characters.
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

void ClearPassword(DialogRef dialog, DialogItemIndex item)
{
    static const unsigned char kEmpty[1] = { 0 };
    if (Handle field = DialogItemHandle(dialog, item))
        SetDialogItemText(field, kEmpty);
}

Boolean PasswordDialogFilter(DialogRef dialog, EventRecord* event, DialogItemIndex* item)
{
    // autoKey covers a Backspace that is held down.
    if ((event->what == keyDown || event->what == autoKey) && char(event->message & charCodeMask) == kBackspace) {
        if (DialogItemIndex focus = GetDialogKeyboardFocusItem(dialog))
            ClearPassword(dialog, focus);
        *item = 0;
        // True marks the event as handled; item 0 is neither OK nor Cancel, so the loop in AskOnce
        // goes on.
        return true;
    }
    return StdFilterProc(dialog, event, item);
}

Boolean GetPassword(std::string& password, Boolean single, short dialogID)
{
    if (dialogID == -1)
        dialogID = single ? kPasswordDialogID : kNewPasswordDialogID;
    for (;;) {
        // New strings for each attempt; the caller's password stays unchanged until one succeeds.
        std::string typed, confirmation;
        if (!AskOnce(dialogID, single, typed, confirmation))
            return false;
        if (single || typed == confirmation) {
            password = typed;
            return true;
        }
        StopAlert(kPasswordsDifferAlert, nullptr);
    }
}
