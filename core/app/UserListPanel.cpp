// The users panel of the preferences dialog: the people who log in, each with a name and an optional password.
// Its items work only after the owner panel has been unlocked.

#include "app/PasswordFields.h"
#include "app/PreferencePanelItems.h"
#include "app/UserLogIn.h"
#include "foundation/Preferences.h"
#include "plugin-host/PlugInPrefsHandler.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/ui/Lists.h"
#include "views/DialogUtils.h"
#include "views/DrawingUtilities.h"

#include <algorithm>
#include <cstring>

namespace {

enum : short { kNewButton = 1, kDeleteButton = 2, kListItem = 3, kNameText = 4, kSetPasswordButton = 5 };
enum : SInt16 { kUserListDescriptor = 136 };
enum : short { kScrollBarWidth = 15, kLongestName = 31 };
constexpr const char* kNewUserName = "New User";

// Null while the panel is not shown or when the list could not be created.
ListHandle sUserList = nullptr;

// Users count from 1 and rows from 0: a selection in row 0 is user 1, and 0 means none.
SInt16 SelectedUser()
{
    Cell cell { 0, 0 };
    return sUserList && LGetSelect(true, &cell, sUserList) ? SInt16(cell.v + 1) : 0;
}

void ShowName(DialogRef dialog, void* panel, Handle list, SInt16 user)
{
    Str255 name = { 0 };
    GetListUserName(list, user, name);
    BetterSetIText(dialog, PanelItem(panel, kNameText), name);
    SelectDialogItemText(dialog, PanelItem(panel, kNameText), 0, 32767);
}

// The old row is deselected by hand, because LSetSelect leaves other cells as they are. User 0
// just clears the selection.
void Select(DialogRef dialog, void* panel, Handle list, SInt16 user)
{
    if (SInt16 old = SelectedUser())
        LSetSelect(false, Cell { SInt16(old - 1), 0 }, sUserList);
    if (user > 0)
        LSetSelect(true, Cell { SInt16(user - 1), 0 }, sUserList);
    ShowName(dialog, panel, list, user);
}

void SetRow(Handle list, SInt16 user)
{
    Str255 name = { 0 };
    GetListUserName(list, user, name);
    LSetCell(name + 1, name[0], Cell { SInt16(user - 1), 0 }, sUserList);
}

void ListUserItem(DialogRef dialog, DialogItemIndex item)
{
    if (sUserList)
        LUpdate(nullptr, sUserList);
    Rect box = DialogItemBox(dialog, item);
    InsetRect(&box, -1, -1);
    FrameRect(&box);
}

void Enter(DialogRef dialog, void* panel, Handle list)
{
    Rect view = DialogItemBox(dialog, PanelItem(panel, kListItem));
    // The List Manager puts the scroll bar outside the view: a 200-wide item leaves 185 for names
    // and 15 for the bar.
    view.right = SInt16(view.right - kScrollBarWidth);
    // One column and no rows yet; LAddRow below makes one row per user.
    ListBounds rows { 0, 0, 0, 1 };
    ListDefSpec spec {};
    spec.defType = kListDefUserProcType;
    spec.u.userProc = DrawTextListCell;
    if (CreateCustomList(
            &view, &rows, Point { 0, 0 }, &spec, GetDialogWindow(dialog), true, false, false, true, &sUserList)
        != noErr)
        sUserList = nullptr;
    if (sUserList) {
        SetListSelectionFlags(sUserList, lOnlyOne);
        SInt16 users = CountListUsers(list);
        LAddRow(users, 0, sUserList);
        for (SInt16 user = 1; user <= users; ++user)
            SetRow(list, user);
        if (users > 0)
            Select(dialog, panel, list, 1);
    }
    // Set up even when there is no list; ListUserItem then draws just the frame.
    SetUniversalUserItem(dialog, PanelItem(panel, kListItem), ListUserItem);
    for (short item : { kNewButton, kDeleteButton, kNameText, kSetPasswordButton })
        EnablePanelItem(dialog, panel, item, !gRegistrationPanelLocked);
}

void Leave(DialogRef dialog, void* panel, Handle)
{
    // The drawing procedure goes before the list it draws, and the null keeps later calls off the
    // freed one.
    DisposeUserItem(dialog, PanelItem(panel, kListItem));
    if (sUserList)
        LDispose(sUserList);
    sUserList = nullptr;
}

// The record changes first and the list follows, so a refusal leaves both alone. The new user
// counts as the last: with three users now, the row is inserted at index 2. Selecting it also
// selects the name text, ready to be typed over.
short AddUser(DialogRef dialog, void* panel, Handle list)
{
    Str255 name;
    name[0] = UInt8(std::strlen(kNewUserName));
    std::memcpy(name + 1, kNewUserName, name[0]);
    if (!AddListUser(list, name))
        return paramErr;
    SInt16 user = CountListUsers(list);
    LAddRow(1, SInt16(user - 1), sUserList);
    SetRow(list, user);
    Select(dialog, panel, list, user);
    return noErr;
}

short DeleteUser(DialogRef dialog, void* panel, Handle list)
{
    SInt16 user = SelectedUser();
    if (user == 0)
        return paramErr;
    DeleteListUser(list, user);
    LDelRow(1, SInt16(user - 1), sUserList);
    // The user before the deleted one is selected: 2 after deleting 3, 1 after deleting 1 with
    // others left, and 0 when no one remains.
    SInt16 next = CountListUsers(list) == 0 ? 0 : std::max<SInt16>(1, SInt16(user - 1));
    Select(dialog, panel, list, next);
    return noErr;
}

// LClick tracks the mouse until the button is released and sets the selection, which the name
// field then follows. Choosing a user changes nothing stored, hence paramErr.
short ClickList(DialogRef dialog, void* panel, Handle list)
{
    Point where;
    GetMouse(&where);
    LClick(where, 0, sUserList);
    ShowName(dialog, panel, list, SelectedUser());
    return paramErr;
}

short Rename(DialogRef dialog, void* panel, Handle list)
{
    SInt16 user = SelectedUser();
    if (user == 0)
        return paramErr;
    Str255 name;
    BetterGetIText(dialog, PanelItem(panel, kNameText), name);
    // A longer name is cut by lowering its length byte, so 35 characters become 31, and the field
    // is updated to show what is stored.
    if (name[0] > kLongestName) {
        SysBeep(1);
        name[0] = kLongestName;
        BetterSetIText(dialog, PanelItem(panel, kNameText), name);
    }
    SetListUserName(list, user, name);
    SetRow(list, user);
    return noErr;
}

short SetPassword(Handle list)
{
    SInt16 user = SelectedUser();
    if (user == 0)
        return paramErr;
    // The old password is asked for only if the first check fails. An entry that CheckListPassword
    // refuses is still accepted if MustRenewListPassword says yes; otherwise an alert ends it and
    // nothing is changed.
    if (!CheckListPassword(list, user, "")) {
        std::string old;
        if (!GetPassword(old, true, -1))
            return paramErr;
        if (!CheckListPassword(list, user, old) && !MustRenewListPassword(list, user, old)) {
            StopAlert(kWrongPasswordAlert, nullptr);
            return paramErr;
        }
    }
    std::string password;
    if (!GetPassword(password, false, -1) || !SetListPassword(list, user, password))
        return paramErr;
    return noErr;
}

short Hit(DialogRef dialog, void* panel, Handle list, short item)
{
    // Functions called below pass sUserList to the List Manager untested, so a null list must stop
    // here.
    if (gRegistrationPanelLocked || !sUserList)
        return paramErr;
    switch (item) {
    case kNewButton:
        return AddUser(dialog, panel, list);
    case kDeleteButton:
        return DeleteUser(dialog, panel, list);
    case kListItem:
        return ClickList(dialog, panel, list);
    case kNameText:
        return Rename(dialog, panel, list);
    case kSetPasswordButton:
        return SetPassword(list);
    }
    return paramErr;
}

Handle DefaultRecord()
{
    // The count, and room for no one.
    return NewHandleClear(2);
}

} // namespace

short UserLogInPrefsHandler(DialogRef dialog, short item, short message, Handle record, void* data)
{
    // The 2 matches the two-byte record that DefaultRecord makes.
    static const PanelSteps steps { 2, Enter, Hit, Leave };
    short answer = noErr;
    if (RunPanelStep(steps, dialog, item, message, record, data, &answer))
        return answer;
    if (message == kPrefActionUpdated) {
        ForgetUnusedPasswords();
        return noErr;
    }
    return CommonPanelMessage(kUserListDescriptor, message, data, DefaultRecord);
}
