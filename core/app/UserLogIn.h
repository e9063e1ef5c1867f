#pragma once

// Users and the log-in. The user information record ('Regi' 128, machine file) holds the owner's name and
// organisation, the log-in options and the panel and guest passwords; the user list ('ULOG' 128, machine file,
// in native order once its flipper has read it) holds the people who log in. A named user works in a preference
// folder of their own inside the preferences folder, seeded with copies of the shared preference files.
//
// User information record, big-endian: byte 8 the options (bit 0 guests may log in, bit 1 guests need the guest
// password, bit 2 ask for a log-in at start-up), 18 the number of data items, 24 the items, each a u32 length L
// and L bytes: 1 user name, 2 organisation (scrambled length-prefixed texts), 3 panel password, 4 guest password
// (a 0 byte then the password's hash text; an empty item is no password; an older scrambled text is still read).
//
// User list entry (58 bytes from offset 2 + 58 × i): 32 the name (length-prefixed, at most 31 characters), 16 an
// older scrambled password, s16 at 48 its byte count (0: none), u32 at 50 the key of the user's password hash
// record ('ULPH' key, machine file; 0: none), u32 at 54 zero.

#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/Menus.h"

#include <string>

enum : ResType { kUserInfoType = 'Regi', kUserListType = 'ULOG', kUserPasswordType = 'ULPH' };
enum : SInt16 { kUserInfoID = 128, kUserListID = 128, kLastLogInID = 129 };
enum : short { kLogInDialogID = 538 };
enum : short { kUserNameItem = 1, kOrganisationItem = 2, kPanelPasswordItem = 3, kGuestPasswordItem = 4 };
enum : UInt8 { kGuestsMayLogIn = 1, kGuestsNeedPassword = 2, kAskAtStartUp = 4 };
enum : short { kGuestUser = -1 };

enum LogInType : short {
    kNoLogIn = 0,
    kGuestPasswordLogIn = 1,
    kUsersOnlyLogIn = 2,
    kUsersOrGuestLogIn = 3,
    kUsersOrGuestWithPasswordLogIn = 4
};

// 0 until the log-in has run, then -1 for the guest or the number of the logged-in user.
extern SInt16 gCurrentUserID;
extern Boolean gRegistrationPanelLocked;

// The start-up log-in: false when the user refused to log in, and the application must end at once.
Boolean DoUserLogInDialog();
// The chosen user number, -1 for the guest, 0 for Cancel.
SInt16 UserLogInDialog(short dialogID, short logInType);
// Makes user's folder the current preferences folder, creating and seeding it at the first log-in; a file
// system error leaves the shared folder current.
void SetupUserPreferences(SInt16 user);
short GetLogInType();

// ---- The user list ------------------------------------------------------------------------------------------
SInt16 CountUsers();
// Leaves name unchanged unless 1 <= user <= the number of users.
void GetUserName(SInt16 user, Str255 name);
// The name of user's own folder: the user name with '/', ':', control characters and leading dots made '_', so
// that it names one folder inside the preferences folder; "User n" when nothing of the name is left.
void GetUserFolderName(SInt16 user, Str255 name);
// Adds a user without a password at the end; answers the new user's number, 0 when it could not be written.
SInt16 AddUser(ConstStr255Param name);
Boolean UserHasPassword(SInt16 user);
// Whether the typed password is user's; a user without a password takes any text. An older scrambled password
// that matches as a whole is replaced by its hash; one that was cut when it was stored never matches here (see
// MustRenewListPassword).
Boolean CheckUserPassword(SInt16 user, const std::string& typed);
// Hashes and stores the password (an empty one removes it); false when it could not be written.
Boolean SetUserPassword(SInt16 user, const std::string& password);
// Removes the stored password hashes that no user of the stored list has any more (users deleted, passwords
// changed or cleared, or set in a dialog that was cancelled).
void ForgetUnusedPasswords();
// ---- A user list in memory (a copy of 'ULOG' 128 in native order) ------------------------------------------------
SInt16 CountListUsers(Handle list);
// Leaves name unchanged outside the list.
void GetListUserName(Handle list, SInt16 user, Str255 name);
// At most 31 characters are kept.
void SetListUserName(Handle list, SInt16 user, ConstStr255Param name);
// A user without a password at the end; false when memory is short or the list is full.
Boolean AddListUser(Handle list, ConstStr255Param name);
// Later users move up.
void DeleteListUser(Handle list, SInt16 user);
// Whether the typed password is user's; a user without a password takes any text.
Boolean CheckListPassword(Handle list, SInt16 user, const std::string& typed);
// Whether user's password is an older scrambled one that was cut to its first 14 characters when it was stored and
// typed agrees with what was kept (and has its length): the whole password cannot be checked, so it counts only
// for choosing a new one at once.
Boolean MustRenewListPassword(Handle list, SInt16 user, const std::string& typed);
// Stores the password's hash under a key of its own, which the entry takes (an empty password: none); the user's
// former hash stays stored until ForgetUnusedPasswords after the list is written. False when the hash could not be
// stored.
Boolean SetListPassword(Handle list, SInt16 user, const std::string& password);

// Empties the menu, then the user names, and with the guest a separator (when there are users) and "Guest".
void BuildUserNameMenu(MenuRef menu, Boolean withGuest);

// ---- The user information record ----------------------------------------------------------------------------
// The owner panel and the users panel of the preferences dialog.
short RegiPrefsHandler(DialogRef dialog, short item, short message, Handle record, void* data);
short UserLogInPrefsHandler(DialogRef dialog, short item, short message, Handle record, void* data);
// Enables the owner panel's items for the lock state.
void SetPanelLock(DialogRef dialog, short itemBase, Boolean locked);
// While locked, grey frames around the name and organisation.
void RegPUserItem(DialogRef dialog, DialogItemIndex item);

// A new record: guests may log in, the default owner text as name and organisation, no passwords.
Handle NewUserInfoRecord();
// -1 / 0 when there is no such item.
long GetRegIndexOffset(Handle record, short item);
long GetRegIndexSize(Handle record, short item);
// -50 when the item is missing or empty; data may be null to learn the length.
SInt16 GetRegData(Handle record, void* data, long* length, short item);
// Adds empty items up to item when the record has fewer.
void InsertRegData(Handle record, const void* data, long length, short item);
// The unscrambled text of item 1 or 2; empty when missing.
void GetRegText(Handle record, short item, Str255 text);
void SetRegText(Handle record, short item, ConstStr255Param text);
// Item 3 or 4: stores the password's hash, or no password for an empty one.
void SetRegPassword(Handle record, const std::string& password, short item);
// Item 3 or 4 against the password, case- and diacritical-sensitive; an empty item is the empty password. False
// for other items or a missing item.
Boolean VerifyPassword(Handle record, const std::string& password, short item);
// Items 2 and 1 of the record; nothing when it is missing.
void GetOrganisationName(Str255 text);
void GetUserRegistrationName(Str255 text);
