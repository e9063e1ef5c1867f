// The owner panel of the preferences dialog: the owner's name and organisation, the log-in options and the
// update check, locked behind the panel password until it is unlocked.

#include "app/MSoftwareUpdateChecker.h"
#include "app/PasswordFields.h"
#include "app/PreferencePanelItems.h"
#include "app/UserLogIn.h"
#include "foundation/CException.h"
#include "foundation/Preferences.h"
#include "plugin-host/PlugInPrefsHandler.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "views/DialogUtils.h"

namespace {

// Item numbers count from the panel's own base. kSecondFrame must stay the highest, because
// SetPanelLock uses it as the item count.
enum : short {
    kNameText = 1,
    kOrganisationText = 2,
    kFirstFrame = 5,
    kGuestsBox = 6,
    kGuestPasswordBox = 7,
    kAskBox = 8,
    kUpdateBox = 10,
    kUnlockButton = 11,
    kLockLook = 12,
    kSetPasswordButton = 13,
    kSecondFrame = 14
};
enum : SInt16 { kUserInfoDescriptor = 133 };
enum : long { kOptionsOffset = 8 };
enum : short { kLockFrameOutset = 3 };

// User item procedures get only the dialog and an item number, so the panel is kept here for
// LockLookUserItem. It counts only while sShown is true.
PrefPanelRecord sShownPanel {};
bool sShown = false;

// A record of 8 bytes or fewer has no options byte and reads as all options off.
UInt8 Options(Handle record)
{
    return GetHandleSize(record) > kOptionsOffset ? UInt8((*record)[kOptionsOffset]) : 0;
}

void LockLookUserItem(DialogRef dialog, DialogItemIndex)
{
    if (!gRegistrationPanelLocked || !sShown)
        return;
    PenState pen;
    GetPenState(&pen);
    Pattern grey;
    GetQDGlobalsGray(&grey);
    PenPat(&grey);
    for (short item : { kNameText, kOrganisationText }) {
        Rect box = DialogItemBox(dialog, PanelItem(&sShownPanel, item));
        InsetRect(&box, -kLockFrameOutset, -kLockFrameOutset);
        FrameRect(&box);
    }
    SetPenState(&pen);
}

void SelectName(DialogRef dialog, void* panel)
{
    SelectDialogItemText(dialog, PanelItem(panel, kNameText), 0, 32767);
}

void Show(DialogRef dialog, void* panel, short item, ConstStr255Param text)
{
    BetterSetIText(dialog, PanelItem(panel, item), text);
}

void StoreText(DialogRef dialog, void* panel, Handle record, short item, short dataItem)
{
    Str255 text;
    BetterGetIText(dialog, PanelItem(panel, item), text);
    SetRegText(record, dataItem, text);
}

void Enter(DialogRef dialog, void* panel, Handle record)
{
    // A copy: the caller's panel record does not outlive this message.
    sShownPanel = *static_cast<PrefPanelRecord*>(panel);
    sShown = true;
    SetUniversalUserItem(dialog, PanelItem(panel, kFirstFrame), FrameGrayRectUserItem);
    SetUniversalUserItem(dialog, PanelItem(panel, kSecondFrame), FrameGrayRectUserItem);
    SetUniversalUserItem(dialog, PanelItem(panel, kLockLook), LockLookUserItem);
    Str255 text = { 0 };
    GetRegText(record, kUserNameItem, text);
    Show(dialog, panel, kNameText, text);
    // Emptied again, so that the owner's name cannot turn up as the organisation if the lookup
    // stores nothing.
    text[0] = 0;
    GetRegText(record, kOrganisationItem, text);
    Show(dialog, panel, kOrganisationText, text);
    UInt8 options = Options(record);
    SetPanelValue(dialog, panel, kGuestsBox, (options & kGuestsMayLogIn) ? 1 : 0);
    SetPanelValue(dialog, panel, kGuestPasswordBox, (options & kGuestsNeedPassword) ? 1 : 0);
    SetPanelValue(dialog, panel, kAskBox, (options & kAskAtStartUp) ? 1 : 0);
    SetPanelValue(dialog, panel, kUpdateBox, MSoftwareUpdateChecker::GetShouldCheck() ? 1 : 0);
    // Must follow the check boxes: SetPanelLock reads the guests box to decide whether the guest
    // password box is enabled.
    SetPanelLock(dialog, static_cast<PrefPanelRecord*>(panel)->descriptor.itemBase, gRegistrationPanelLocked);
}

void Leave(DialogRef dialog, void* panel, Handle record)
{
    StoreText(dialog, panel, record, kNameText, kUserNameItem);
    StoreText(dialog, panel, record, kOrganisationText, kOrganisationItem);
    // Clears just the three bits this panel shows; the others go back into the record as they
    // were.
    UInt8 options = Options(record) & UInt8(~(kGuestsMayLogIn | kGuestsNeedPassword | kAskAtStartUp));
    if (PanelValue(dialog, panel, kGuestsBox))
        options |= kGuestsMayLogIn;
    if (PanelValue(dialog, panel, kGuestPasswordBox))
        options |= kGuestsNeedPassword;
    if (PanelValue(dialog, panel, kAskBox))
        options |= kAskAtStartUp;
    if (GetHandleSize(record) > kOptionsOffset)
        (*record)[kOptionsOffset] = char(options);
    MSoftwareUpdateChecker::SetShouldCheck(PanelValue(dialog, panel, kUpdateBox) != 0);
    for (short item : { kFirstFrame, kSecondFrame, kLockLook })
        DisposeUserItem(dialog, PanelItem(panel, item));
    sShown = false;
}

// Asks for a password only if the first check fails. Cancelling ends quietly and a wrong entry
// beeps twice; both leave the panel locked. The flag is cleared before SetPanelLock, whose redraw
// reads it through LockLookUserItem.
short Unlock(DialogRef dialog, void* panel, Handle record)
{
    if (!VerifyPassword(record, "", kPanelPasswordItem)) {
        std::string typed;
        if (!GetPassword(typed, true, -1))
            return paramErr;
        if (!VerifyPassword(record, typed, kPanelPasswordItem)) {
            SysBeep(1);
            SysBeep(1);
            return paramErr;
        }
    }
    gRegistrationPanelLocked = false;
    SetPanelLock(dialog, static_cast<PrefPanelRecord*>(panel)->descriptor.itemBase, false);
    // Unlocking changes nothing that is stored.
    return paramErr;
}

short SetNewPassword(Handle record, short item, short dialogID)
{
    std::string password;
    if (!GetPassword(password, false, dialogID))
        return paramErr;
    SetRegPassword(record, password, item);
    return noErr;
}

// The answer tells whether something to store changed: noErr for yes, paramErr for no. So a
// cancelled password, a click on a locked item and a successful unlock all give paramErr.
short Hit(DialogRef dialog, void* panel, Handle record, short item)
{
    // While locked only Unlock and the update check answer.
    if (gRegistrationPanelLocked && item != kUnlockButton && item != kUpdateBox)
        return paramErr;
    switch (item) {
    case kUnlockButton:
        return gRegistrationPanelLocked ? Unlock(dialog, panel, record) : short(paramErr);
    case kSetPasswordButton:
        return SetNewPassword(record, kPanelPasswordItem, -1);
    case kGuestPasswordBox:
        // The box is ticked only after a new password was entered; cancelling returns paramErr and
        // leaves it clear. Unticking leaves the stored password in the record.
        if (PanelValue(dialog, panel, item) == 0) {
            if (short answer = SetNewPassword(record, kGuestPasswordItem, kGuestPasswordDialogID))
                return answer;
            SetPanelValue(dialog, panel, item, 1);
            return noErr;
        }
        SetPanelValue(dialog, panel, item, 0);
        return noErr;
    case kGuestsBox:
        // Toggled first, as the guest password box follows the new value.
        TogglePanelCheckBox(dialog, panel, item);
        EnablePanelItem(dialog, panel, kGuestPasswordBox, PanelValue(dialog, panel, item) != 0);
        return noErr;
    case kNameText:
    case kOrganisationText:
        return noErr;
    }
    // The ask and update boxes end here; their values reach the record or the update checker only
    // in Leave.
    return TogglePanelCheckBox(dialog, panel, item) ? short(noErr) : short(paramErr);
}

Handle DefaultRecord()
{
    try {
        return NewUserInfoRecord();
    } catch (const CException&) {
        return nullptr;
    }
}

} // namespace

// Enables the items for the locked or unlocked state but leaves gRegistrationPanelLocked alone, so
// callers set that first. Knowing only the item base, it builds a small panel record for the
// helpers. The unlock button works the opposite way to the rest, and the guest password box also
// needs the guests box to be ticked.
void SetPanelLock(DialogRef dialog, short itemBase, Boolean locked)
{
    PrefPanelRecord panel {};
    panel.descriptor.itemBase = itemBase;
    panel.descriptor.itemCount = kSecondFrame;
    for (short item : { kGuestsBox, kAskBox, kSetPasswordButton, kNameText, kOrganisationText })
        EnablePanelItem(dialog, &panel, item, !locked);
    EnablePanelItem(dialog, &panel, kUnlockButton, locked);
    EnablePanelItem(dialog, &panel, kGuestPasswordBox, !locked && PanelValue(dialog, &panel, kGuestsBox) != 0);
    if (!locked)
        SelectName(dialog, &panel);
    if (GetDialogWindow(dialog)) {
        // The grey frames are not drawn here: invalidating the lock item's box, one pixel larger
        // all round, has the next update draw or remove them.
        Rect box = DialogItemBox(dialog, DialogItemIndex(itemBase + kLockLook));
        InsetRect(&box, -1, -1);
        InvalWindowRect(GetDialogWindow(dialog), &box);
    }
}

void RegPUserItem(DialogRef dialog, DialogItemIndex item)
{
    LockLookUserItem(dialog, item);
}

// Messages go first to RunPanelStep with this panel's Enter, Hit and Leave; what it does not
// handle falls to CommonPanelMessage. The describe message relocks beforehand, which also blocks
// the users panel, since both read the same flag.
short RegiPrefsHandler(DialogRef dialog, short item, short message, Handle record, void* data)
{
    static const PanelSteps steps { kOptionsOffset + 1, Enter, Hit, Leave };
    if (message == kPrefActionDescribe)
        gRegistrationPanelLocked = true; // the panel opens locked each time the dialog adds it
    short answer = noErr;
    if (RunPanelStep(steps, dialog, item, message, record, data, &answer))
        return answer;
    return CommonPanelMessage(kUserInfoDescriptor, message, data, DefaultRecord);
}
