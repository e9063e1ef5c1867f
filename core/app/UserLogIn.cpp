/*
 * Reads and edits the owner's information record and the list of people who log in, and runs the
 * start-up log-in on top of both. DoUserLogInDialog turns the stored options into a log-in type,
 * asks for a user when that type calls for it, sets gCurrentUserID and points the preferences at a
 * named user's own folder. A list entry holds just a key to a separate hash record, so a new hash
 * is stored first, the list naming it is written next, and unused hashes are removed last. A
 * user's number is the 1-based position in the list and also the item number in the pop-up menu,
 * so the two orders must agree.
 */
#include "app/UserLogIn.h"

#include "app/PasswordFields.h"
#include "app/UserPasswords.h"
#include "foundation/CStream.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/events/Events.h"
#include "toolbox/events/Processes.h"
#include "toolbox/storage/MoreFilesExtras.h"
#include "toolbox/ui/Controls.h"
#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/TextEdit.h"
#include "views/CApplication.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

SInt16 gCurrentUserID = 0;
Boolean gRegistrationPanelLocked = true;

namespace {

// The user information record.
enum : long { kOptionsOffset = 8, kItemCountOffset = 18, kItemsOffset = 24, kHeaderSize = 26 };
constexpr UInt8 kHashedItemTag = 0;
constexpr const char* kDefaultOwnerText = "Quorvex User";

// The user list.
enum : long { kEntriesOffset = 2, kEntrySize = 58, kNameSize = 32, kOldPasswordOffset = 32, kOldPasswordSize = 16 };
enum : long { kOldPasswordCountOffset = 48, kPasswordKeyOffset = 50 };
// The 32-byte name field less its length byte.
enum : short { kLongestUserName = 31 };
enum : SInt16 { kMostUsers = 0x7FFF };
// A key doubles as the signed 16-bit id of the hash record, so a larger one would turn negative
// when narrowed.
enum : SInt16 { kLargestPasswordKey = 32767 };
constexpr ScriptCode kCurrentScript = -1;
// The last log-in record.
enum : long { kLastLogInSize = 44 };

// The log-in dialog.
enum : DialogItemIndex { kOKItem = 1, kCancelItem = 2, kFrameItem = 4, kPasswordItem = 5, kUserMenuItem = 6 };

// Disposes of its handle at the end of the scope. Set h to null once something else has taken the
// handle over, and do not copy the struct, since both copies would dispose of the same handle.
struct OwnedHandle {
    Handle h = nullptr;
    ~OwnedHandle() { DisposeHandle(h); }
};

std::string TextOf(ConstStr255Param text)
{
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

void SetPString(Str255 out, const std::string& text)
{
    // Longer text is cut: 300 characters store a length byte of 255 and the first 255 characters.
    // Bytes of out beyond the text keep their old values.
    size_t length = std::min<size_t>(text.size(), 255);
    out[0] = UInt8(length);
    std::memcpy(out + 1, text.data(), length);
}

// A length-prefixed copy of a text.
struct PText {
    explicit PText(const std::string& text) { SetPString(bytes, text); }
    // The pointer leads into this object, so a temporary PText is good only for the call it is
    // written in.
    operator ConstStr255Param() const { return bytes; }
    Str255 bytes;
};

// ---- The user information record ----------------------------------------------------------------------------

short RegItemCount(Handle record)
{
    // A record shorter than its header counts as having no items, which lets InsertRegData start
    // it afresh.
    if (!record || GetHandleSize(record) < kHeaderSize)
        return 0;
    return toolbox::LoadSignedBE16(*record + kItemCountOffset);
}

// The caller owns the handle, which is null when there is no record.
Handle ReadUserInfo()
{
    return GetPrefResource(kUserInfoType, kUserInfoID, kMachinePrefLevel);
}

std::string ItemBytes(Handle record, short item)
{
    long length = 0;
    // The first call, with no buffer, learns the length; the second fills a string of that size. A
    // missing item and an empty one both come back as an empty string, so a caller that must tell
    // them apart asks GetRegIndexOffset.
    if (GetRegData(record, nullptr, &length, item) != noErr)
        return {};
    std::string bytes(size_t(length), '\0');
    GetRegData(record, bytes.data(), &length, item);
    return bytes;
}

// A scrambled length-prefixed text, unscrambled; empty when it is not one.
std::string Unscrambled(const std::string& bytes)
{
    if (bytes.empty())
        return {};
    std::string plain(bytes.size(), '\0');
    EncryptData(bytes.data(), plain.data(), long(bytes.size()), true);
    // The length byte is held to the bytes really present: 5 bytes whose first one unscrambles to
    // 9 yield 4 characters.
    size_t length = std::min<size_t>(UInt8(plain[0]), plain.size() - 1);
    return plain.substr(1, length);
}

// The length byte is scrambled together with the text. An empty text therefore still takes one
// byte, and its item is not an empty item.
std::string Scrambled(const std::string& text)
{
    std::string bytes = std::string(1, char(std::min<size_t>(text.size(), 255))) + text.substr(0, 255);
    EncryptData(bytes.data(), bytes.data(), long(bytes.size()), false);
    return bytes;
}

// ---- The user list ------------------------------------------------------------------------------------------

Handle ReadUserList()
{
    Handle list = GetPrefResource(kUserListType, kUserListID, kMachinePrefLevel);
    if (!list)
        return nullptr;
    Size size = GetHandleSize(list);
    // A record too small to hold even the count gets -1 and is turned down by the next test.
    SInt16 count = size >= kEntriesOffset ? toolbox::LoadSignedHost16(*list) : -1;
    // Entry trusts the count, so a count the block cannot hold must be rejected here: 3 users need
    // 2 + 3 * 58 = 176 bytes. Bytes after the last entry are tolerated. Callers see the same null
    // for a damaged list as for a missing one.
    if (count < 0 || kEntriesOffset + count * kEntrySize > size) {
        DisposeHandle(list);
        return nullptr;
    }
    return list;
}

SInt16 UserCount(Handle list)
{
    return list ? toolbox::LoadSignedHost16(*list) : 0;
}

// User 2 starts at 2 + 58 = 60. There is no range check, so callers test user against the count
// first, and the pointer must not be kept across a SetHandleSize, which may move the block.
Ptr Entry(Handle list, SInt16 user)
{
    return *list + kEntriesOffset + (user - 1) * kEntrySize;
}

// The entries' fields sit at any alignment: 58-byte entries after a 2-byte count.
UInt32 PasswordKey(Handle list, SInt16 user)
{
    return toolbox::LoadHost32(Entry(list, user) + kPasswordKeyOffset);
}

void SetPasswordKey(Handle list, SInt16 user, UInt32 key)
{
    toolbox::StoreHost32(Entry(list, user) + kPasswordKeyOffset, key);
}

SInt16 OldPasswordCount(Handle list, SInt16 user)
{
    return toolbox::LoadSignedHost16(Entry(list, user) + kOldPasswordCountOffset);
}

void SetOldPasswordCount(Handle list, SInt16 user, SInt16 count)
{
    toolbox::StoreHost16(Entry(list, user) + kOldPasswordCountOffset, UInt16(count));
}

// On success the preferences take the handle over; the caller disposes of it only when this
// answers false.
Boolean WriteUserList(Handle list)
{
    return TryUpdateOrAddPrefResource(kUserListType, kUserListID, list, kMachinePrefLevel) == noErr;
}

std::string StoredHash(UInt32 key)
{
    if (key == 0)
        return {};
    OwnedHandle record { GetPrefResource(kUserPasswordType, SInt16(key), kMachinePrefLevel) };
    if (!record.h)
        return {};
    const char* text = *record.h;
    // The record is filled up with zeros behind the hash text, so the text ends at the first zero,
    // or at the record's end if there is none.
    return std::string(text, strnlen(text, size_t(GetHandleSize(record.h))));
}

bool KeyUsed(Handle list, UInt32 key)
{
    // A null list uses no keys, which lets FreePasswordKey pass a stored list that could not be
    // read.
    for (SInt16 user = 1; list && user <= UserCount(list); ++user) {
        if (PasswordKey(list, user) == key)
            return true;
    }
    return false;
}

// A key no user of either list uses yet.
UInt32 FreePasswordKey(Handle list, Handle other)
{
    // Takes the lowest gap: with 1, 2 and 4 in use the answer is 3. The search starts at 1 because
    // 0 in an entry means no hash, which also frees 0 to report that no key is left.
    for (UInt32 key = 1; key <= kLargestPasswordKey; ++key) {
        if (!KeyUsed(list, key) && !KeyUsed(other, key))
            return key;
    }
    return 0;
}

// An older scrambled password: its length byte and at most 14 characters, P bytes in all. A list written by the
// program always has P = min(length + 1, 15); any other count is damage, and matches nothing.
struct OldPassword {
    bool wellFormed = false;
    bool cut = false;  // longer than 14 characters: only its length and its first 14 characters were kept
    std::string kept;  // the characters kept
    size_t length = 0; // the password's length
};

OldPassword StoredOldPassword(Handle list, SInt16 user)
{
    OldPassword old;
    SInt16 count = OldPasswordCount(list, user);
    // Anything above 15 cannot be a valid count and is refused before the bytes are unscrambled
    // into the 16-byte buffer.
    if (count <= 0 || count > kOldPasswordSize - 1)
        return old;
    UInt8 plain[kOldPasswordSize] = {};
    EncryptData(Entry(list, user) + kOldPasswordOffset, plain, count, true);
    old.length = plain[0];
    // A 6-character password has 7 bytes: min(7, 15) agrees and all 6 characters were kept. A
    // 20-character one has 15 bytes: min(21, 15) agrees, but 21 > 15 marks it as cut with 14
    // characters kept. At exactly 14 characters, 15 > 15 is false, so it still counts as whole.
    old.wellFormed = count == std::min<long>(long(old.length) + 1, kOldPasswordSize - 1);
    old.cut = old.length + 1 > size_t(count);
    old.kept.assign(reinterpret_cast<const char*>(plain + 1), size_t(count - 1));
    return old;
}

// Only the whole of a password that was kept whole matches.
Boolean MatchesOldPassword(Handle list, SInt16 user, const std::string& typed)
{
    OldPassword old = StoredOldPassword(list, user);
    return old.wellFormed && !old.cut && typed == old.kept;
}

// ---- Seeding a user's folder --------------------------------------------------------------------------------

bool IsSharedPrefFile(const FSCatalogInfo& info)
{
    // Folders are passed over, so the users' own folders beside the shared files are not taken for
    // preference files.
    if (info.nodeFlags & kFSNodeIsDirectoryMask)
        return false;
    const FileInfo* finder = reinterpret_cast<const FileInfo*>(info.finderInfo);
    return finder->fileType == kPrefFileType && finder->fileCreator == gSignature;
}

OSErr CopyPrefFiles(const FSSpec& from, const FSSpec& to)
{
    OSErr copyError = noErr;
    OSErr err = VisitFolderItems(from, [&](const FSCatalogInfo& info, const FSSpec& spec) {
        if (!IsSharedPrefFile(info))
            return true;
        OSErr copied = FSpFileCopy(&spec, &to, spec.name);
        // A file already present in the target is left as it is and does not count as an error.
        // Any other failure is kept in copyError and ends the visit.
        if (copied != noErr && copied != dupFNErr)
            copyError = copied;
        return copyError == noErr;
    });
    return err != noErr ? err : copyError;
}

// Whether the item is a link (or cannot be told): a link at a user folder's name could lead anywhere, and the
// user's records are never kept through one.
bool IsLinkOrUnknown(const FSSpec& spec)
{
    FSRef ref;
    std::string path;
    struct stat info;
    // lstat looks at the link itself, where stat would follow it and report the target. A failure
    // at any step counts as a link, so the caller stays out of the folder.
    return FSpMakeFSRef(&spec, &ref) != noErr || !toolbox::PathOfFSRef(&ref, &path) || lstat(path.c_str(), &info) != 0
        || S_ISLNK(info.st_mode);
}

// ---- The log-in dialog --------------------------------------------------------------------------------------

UInt32 RememberedItem()
{
    // This is the menu item last chosen, not a user number, so it can also stand for the guest. A
    // missing or short record gives 0, which preselects nobody.
    OwnedHandle record { GetPrefResource(kUserListType, kLastLogInID, kMachinePrefLevel) };
    return record.h && GetHandleSize(record.h) >= 4 ? toolbox::LoadBE32(*record.h) : 0;
}

void RememberItem(UInt32 item)
{
    Handle record = NewHandleClear(kLastLogInSize);
    if (!record)
        Failure(memFullErr, 0);
    toolbox::StoreBE32(*record, item);
    // A failed write is let pass, because all it costs is the preselection at the next log-in.
    if (TryUpdateOrAddPrefResource(kUserListType, kLastLogInID, record, kMachinePrefLevel) != noErr)
        DisposeHandle(record);
}

// A user whose older password was cut when it was stored, and who typed what was kept of it, logs in only once
// they have chosen a new password (and confirmed it).
bool RenewCutPassword(SInt16 user, const std::string& typed)
{
    {
        // The block ends the life of this copy of the list before the dialog opens;
        // SetUserPassword reads the stored list again for itself.
        OwnedHandle list { ReadUserList() };
        if (!MustRenewListPassword(list.h, user, typed))
            return false;
    }
    std::string renewed;
    // Nothing is stored unless GetPassword answers true, and the user is let in only if the new
    // password was really written.
    return GetPassword(renewed, false, kNewPasswordDialogID) && SetUserPassword(user, renewed);
}

// The answer for menu item chosen with the typed password: a user number, -1 for the guest, 0 for refused.
SInt16 Accepted(short chosen, const std::string& typed)
{
    SInt16 users = CountUsers();
    // Users come first in the menu, so item n is user n. With 3 users, items 1 to 3 are people, 4
    // is the separator and 5 is Guest, which falls through to the code below.
    if (chosen >= 1 && chosen <= users)
        return CheckUserPassword(chosen, typed) || RenewCutPassword(chosen, typed) ? chosen : 0;
    OwnedHandle info { ReadUserInfo() };
    if (!info.h)
        return 0;
    // The guest password is looked at only when the option asks for it; one that is stored while
    // the option is off has no effect.
    if ((UInt8((*info.h)[kOptionsOffset]) & kGuestsNeedPassword) && !VerifyPassword(info.h, typed, kGuestPasswordItem))
        return 0;
    return kGuestUser;
}

} // namespace

// ---- The user information record ----------------------------------------------------------------------------

long GetRegIndexOffset(Handle record, short item)
{
    short count = RegItemCount(record);
    if (item < 1 || item > count)
        return -1;
    long size = GetHandleSize(record);
    // Items have no index, so the walk adds up the ones before: with lengths 5 and 7, item 3 lies
    // at 24 + 9 + 11 = 44. A length prefix that would reach past the record's end gives -1, even
    // if the count promises the item.
    long offset = kItemsOffset;
    for (short n = 1; n < item; ++n) {
        if (offset + 4 > size)
            return -1;
        offset += 4 + long(toolbox::LoadBE32(*record + offset));
    }
    return offset + 4 <= size ? offset : -1;
}

long GetRegIndexSize(Handle record, short item)
{
    long offset = GetRegIndexOffset(record, item);
    if (offset < 0)
        return 0;
    long length = long(toolbox::LoadBE32(*record + offset));
    // GetRegIndexOffset vouches only for the four length bytes; here the data must fit too. An
    // item that runs past the end is reported as size 0, the same as a missing or empty one.
    return offset + 4 + length <= GetHandleSize(record) ? length : 0;
}

SInt16 GetRegData(Handle record, void* data, long* length, short item)
{
    // The length is written even when the call fails, so it must not be null. When data is given
    // it must have room for the whole item, as nothing here limits the copy.
    long size = GetRegIndexSize(record, item);
    *length = size;
    if (size == 0)
        return paramErr;
    if (data)
        std::memcpy(data, *record + GetRegIndexOffset(record, item) + 4, size_t(size));
    return noErr;
}

void InsertRegData(Handle record, const void* data, long length, short item)
{
    // data may be null when length is 0, which is how an item is emptied.
    if (!record || item < 1 || length < 0)
        Failure(paramErr, 0);
    if (GetHandleSize(record) < kHeaderSize) {
        SetHandleSize(record, kHeaderSize);
        FailIfOSErr(MemError());
        std::memset(*record, 0, kHeaderSize);
    }
    // Items start at 24 but the header takes 26 bytes, so two spare zero bytes always trail the
    // last item. Appending 4 zeros makes the old spare pair and the first two new bytes the new
    // item's length, and leaves two spare again: the first item takes bytes 24 to 27 of a record
    // grown from 26 to 30.
    while (RegItemCount(record) < item) {
        long end = GetHandleSize(record);
        SetHandleSize(record, end + 4);
        FailIfOSErr(MemError());
        toolbox::StoreBE32(*record + end, 0);
        toolbox::StoreBE16(*record + kItemCountOffset, UInt16(RegItemCount(record) + 1));
    }
    // Offsets rather than pointers are kept, because SetHandleSize may move the block.
    long offset = GetRegIndexOffset(record, item);
    long oldLength = GetRegIndexSize(record, item);
    long oldSize = GetHandleSize(record);
    long tail = oldSize - (offset + 4 + oldLength);
    // The bytes behind the item are copied out first, since shrinking the handle would cut them
    // off. Putting 6 bytes into empty item 1 of a 34-byte record saves the 6 bytes from 28, grows
    // the record to 40 and puts them back at 34.
    std::string after(*record + offset + 4 + oldLength, size_t(tail));
    SetHandleSize(record, oldSize - oldLength + length);
    FailIfOSErr(MemError());
    toolbox::StoreBE32(*record + offset, UInt32(length));
    if (length)
        std::memcpy(*record + offset + 4, data, size_t(length));
    std::memcpy(*record + offset + 4 + length, after.data(), after.size());
}

void GetRegText(Handle record, short item, Str255 text)
{
    SetPString(text, Unscrambled(ItemBytes(record, item)));
}

void SetRegText(Handle record, short item, ConstStr255Param text)
{
    std::string bytes = Scrambled(TextOf(text));
    InsertRegData(record, bytes.data(), long(bytes.size()), item);
}

void SetRegPassword(Handle record, const std::string& password, short item)
{
    // The item is kept with length 0 instead of being left out: VerifyPassword takes an empty item
    // as the empty password but refuses a missing one.
    if (password.empty()) {
        InsertRegData(record, nullptr, 0, item);
        return;
    }
    std::string hash = HashPassword(password);
    if (hash.empty())
        Failure(memFullErr, 0);
    // The leading 0 byte is what tells VerifyPassword that a hash follows and not an older
    // scrambled text.
    std::string bytes = std::string(1, char(kHashedItemTag)) + hash;
    InsertRegData(record, bytes.data(), long(bytes.size()), item);
}

Boolean VerifyPassword(Handle record, const std::string& password, short item)
{
    // The missing item has to be refused here, because ItemBytes would return the same empty
    // string for it as for an item without a password.
    if ((item != kPanelPasswordItem && item != kGuestPasswordItem) || GetRegIndexOffset(record, item) < 0)
        return false;
    std::string bytes = ItemBytes(record, item);
    if (bytes.empty())
        return password.empty();
    // A scrambled text never starts with 0 unless it is empty: the scrambler keeps 0 and a text is no longer
    // than its length byte says.
    if (bytes.size() > 1 && UInt8(bytes[0]) == kHashedItemTag)
        return VerifyHashedPassword(bytes.substr(1), password);
    return Unscrambled(bytes) == password;
}

Handle NewUserInfoRecord()
{
    // The caller owns the result. Starting from zeros gives an item count of 0, and the four calls
    // below then append items 1 to 4 in turn.
    Handle record = NewHandleClear(kHeaderSize);
    if (!record)
        Failure(memFullErr, 0);
    (*record)[kOptionsOffset] = char(kGuestsMayLogIn);
    Str255 owner;
    SetPString(owner, kDefaultOwnerText);
    SetRegText(record, kUserNameItem, owner);
    SetRegText(record, kOrganisationItem, owner);
    SetRegPassword(record, "", kPanelPasswordItem);
    SetRegPassword(record, "", kGuestPasswordItem);
    return record;
}

void GetOrganisationName(Str255 text)
{
    OwnedHandle record { ReadUserInfo() };
    if (record.h)
        GetRegText(record.h, kOrganisationItem, text);
}

void GetUserRegistrationName(Str255 text)
{
    OwnedHandle record { ReadUserInfo() };
    if (record.h)
        GetRegText(record.h, kUserNameItem, text);
}

short GetLogInType()
{
    OwnedHandle record { ReadUserInfo() };
    if (!record.h || GetHandleSize(record.h) <= kOptionsOffset)
        return kNoLogIn;
    // Other bits in the byte are masked off so that they cannot upset the exact matches below.
    UInt8 options = UInt8((*record.h)[kOptionsOffset]) & (kGuestsMayLogIn | kGuestsNeedPassword | kAskAtStartUp);
    // The guest password bit implies that guests are let in once the log-in is asked for, so 6 and
    // 7 mean the same. Without the asking bit, only guests allowed with a password (3) brings up a
    // log-in; 0, 1 and 2 do not.
    switch (options) {
    case kGuestsMayLogIn | kGuestsNeedPassword:
        return kGuestPasswordLogIn;
    case kAskAtStartUp:
        return kUsersOnlyLogIn;
    case kAskAtStartUp | kGuestsMayLogIn:
        return kUsersOrGuestLogIn;
    case kAskAtStartUp | kGuestsNeedPassword:
    case kAskAtStartUp | kGuestsNeedPassword | kGuestsMayLogIn:
        return kUsersOrGuestWithPasswordLogIn;
    default:
        return kNoLogIn;
    }
}

// ---- The user list ------------------------------------------------------------------------------------------

SInt16 CountUsers()
{
    OwnedHandle list { ReadUserList() };
    return UserCount(list.h);
}

void GetUserName(SInt16 user, Str255 name)
{
    OwnedHandle list { ReadUserList() };
    GetListUserName(list.h, user, name);
}

void GetUserFolderName(SInt16 user, Str255 name)
{
    // Starts empty because GetUserName leaves the name alone for a user outside the list; such a
    // user ends up with the "User n" form.
    Str255 userName = { 0 };
    GetUserName(user, userName);
    std::string folder = TextOf(userName);
    for (char& c : folder) {
        if (c == '/' || c == ':' || UInt8(c) < 32 || c == 127)
            c = '_';
    }
    // Runs after the separators are replaced: "../Ann" first becomes ".._Ann" and then "___Ann".
    // Dots further inside the name stay.
    for (size_t i = 0; i < folder.size() && folder[i] == '.'; ++i)
        folder[i] = '_';
    // A name left with nothing but underscores and spaces, such as "..", says nothing about its
    // owner, so user 3 gets "User 3".
    if (folder.find_first_not_of("_ ") == std::string::npos)
        folder = "User " + std::to_string(user);
    SetPString(name, folder);
}

// ---- A user list in memory ------------------------------------------------------------------------------------

SInt16 CountListUsers(Handle list)
{
    return UserCount(list);
}

void GetListUserName(Handle list, SInt16 user, Str255 name)
{
    if (!list || user < 1 || user > UserCount(list))
        return;
    const UInt8* stored = reinterpret_cast<const UInt8*>(Entry(list, user));
    // A damaged length byte above 31 would otherwise copy the bytes of the password field into the
    // name.
    name[0] = std::min<UInt8>(stored[0], kLongestUserName);
    std::memcpy(name + 1, stored + 1, name[0]);
}

void SetListUserName(Handle list, SInt16 user, ConstStr255Param name)
{
    if (!list || user < 1 || user > UserCount(list))
        return;
    Ptr entry = Entry(list, user);
    // Clearing the whole field leaves no rest of a longer former name behind. The password fields
    // after it are not touched, so renaming keeps the password.
    std::memset(entry, 0, kNameSize);
    entry[0] = char(std::min<UInt8>(name[0], kLongestUserName));
    std::memcpy(entry + 1, name + 1, UInt8(entry[0]));
}

Boolean AddListUser(Handle list, ConstStr255Param name)
{
    // The list must not be null here, although UserCount would accept that: AddUser creates an
    // empty list before it calls.
    SInt16 count = UserCount(list);
    if (count == kMostUsers)
        return false;
    // The handle grows before the count changes, so running out of memory leaves the list as it
    // was.
    SetHandleSize(list, kEntriesOffset + (count + 1) * kEntrySize);
    if (MemError() != noErr)
        return false;
    // The count goes up first because SetListUserName ignores a user beyond it. The new bytes are
    // then cleared, which gives the entry key 0 and no older password.
    toolbox::StoreHost16(*list, UInt16(count + 1));
    std::memset(Entry(list, SInt16(count + 1)), 0, kEntrySize);
    SetListUserName(list, SInt16(count + 1), name);
    return true;
}

void DeleteListUser(Handle list, SInt16 user)
{
    SInt16 count = UserCount(list);
    if (user < 1 || user > count)
        return;
    // Deleting user 2 of 5 moves 3 * 58 = 174 bytes down one place; for the last user nothing
    // moves. The handle may shrink only afterwards, or the last entry would be lost. The deleted
    // user's hash record stays until ForgetUnusedPasswords.
    std::memmove(Entry(list, user), Entry(list, SInt16(user + 1)), size_t(count - user) * kEntrySize);
    toolbox::StoreHost16(*list, UInt16(count - 1));
    SetHandleSize(list, kEntriesOffset + (count - 1) * kEntrySize);
}

Boolean CheckListPassword(Handle list, SInt16 user, const std::string& typed)
{
    if (!list || user < 1 || user > UserCount(list))
        return false;
    // A stored hash decides alone; the older scrambled bytes are consulted only when there is
    // none.
    std::string hash = StoredHash(PasswordKey(list, user));
    if (!hash.empty())
        return VerifyHashedPassword(hash, typed);
    if (OldPasswordCount(list, user) <= 0)
        return true;
    return MatchesOldPassword(list, user, typed);
}

Boolean MustRenewListPassword(Handle list, SInt16 user, const std::string& typed)
{
    if (!list || user < 1 || user > UserCount(list) || !StoredHash(PasswordKey(list, user)).empty())
        return false;
    OldPassword old = StoredOldPassword(list, user);
    // For a 20-character password the typed text must have 20 characters and agree in the first
    // 14; the last 6 are unknown, which is why this answer is not enough to log in.
    return old.wellFormed && old.cut && typed.size() == old.length && typed.compare(0, old.kept.size(), old.kept) == 0;
}

Boolean SetListPassword(Handle list, SInt16 user, const std::string& password)
{
    if (!list || user < 1 || user > UserCount(list))
        return false;
    // Key 0 stays for an empty password, so the entry simply stops naming a hash and no record is
    // written.
    UInt32 key = 0;
    if (!password.empty()) {
        // A key that neither this list nor the stored one uses, so that the stored password stays until the list
        // itself is written.
        OwnedHandle stored { ReadUserList() };
        key = FreePasswordKey(list, stored.h);
        std::string hash = HashPassword(password);
        // Zero-filled, so that StoredHash finds the end of a hash text shorter than the record.
        OwnedHandle record { NewHandleClear(Size(kPasswordHashSize)) };
        // Every failure returns before the entry is changed, so the user's former password stays
        // in force in this list.
        if (hash.empty() || key == 0 || !record.h)
            return false;
        std::memcpy(*record.h, hash.data(), hash.size());
        if (TryUpdateOrAddPrefResource(kUserPasswordType, SInt16(key), record.h, kMachinePrefLevel) != noErr)
            return false;
        // The preferences own the record now, so the destructor must not dispose of it.
        record.h = nullptr;
    }
    SetPasswordKey(list, user, key);
    // The older scrambled form goes with the new password.
    std::memset(Entry(list, user) + kOldPasswordOffset, 0, kOldPasswordSize);
    SetOldPasswordCount(list, user, 0);
    return true;
}

// ---- The stored user list -------------------------------------------------------------------------------------

SInt16 AddUser(ConstStr255Param name)
{
    Handle list = ReadUserList();
    if (!list) {
        // A cleared 2-byte handle is a valid list of no users.
        list = NewHandleClear(kEntriesOffset);
        if (!list)
            Failure(memFullErr, 0);
    }
    // The stored count has 15 bits: one more user would make the list unreadable, and every user lost.
    if (UserCount(list) == kMostUsers) {
        DisposeHandle(list);
        CStream::FailStream(kStreamCountTooLarge);
    }
    if (!AddListUser(list, name)) {
        DisposeHandle(list);
        Failure(memFullErr, 0);
    }
    // The count is read before the write, since a successful WriteUserList takes the handle away.
    SInt16 count = UserCount(list);
    if (!WriteUserList(list)) {
        DisposeHandle(list);
        return 0;
    }
    return count;
}

Boolean UserHasPassword(SInt16 user)
{
    OwnedHandle list { ReadUserList() };
    // A missing list counts as 0 users, so this also keeps the null handle from reaching Entry.
    if (user < 1 || user > UserCount(list.h))
        return false;
    return OldPasswordCount(list.h, user) > 0 || !StoredHash(PasswordKey(list.h, user)).empty();
}

Boolean CheckUserPassword(SInt16 user, const std::string& typed)
{
    OwnedHandle list { ReadUserList() };
    if (!CheckListPassword(list.h, user, typed))
        return false;
    // An older scrambled password that matched is replaced by its hash.
    if (OldPasswordCount(list.h, user) > 0 && StoredHash(PasswordKey(list.h, user)).empty())
        SetUserPassword(user, typed);
    // The user is let in even if storing the hash failed; the stored list then still has the older
    // form, and the next log-in tries again.
    return true;
}

Boolean SetUserPassword(SInt16 user, const std::string& password)
{
    Handle list = ReadUserList();
    // A list that cannot be read is null, and SetListPassword refuses it before anything is
    // written.
    if (!SetListPassword(list, user, password) || !WriteUserList(list)) {
        DisposeHandle(list);
        return false;
    }
    // Must follow the write: the clean-up goes by the stored list, which until then does not name
    // the new key, so the hash just saved would be removed.
    ForgetUnusedPasswords();
    return true;
}

// Hashes belonging to a list still being edited in memory look unused here, so call this after
// that list has been written or given up.
void ForgetUnusedPasswords()
{
    // Without a readable list no hash can be told unused: every one is kept.
    OwnedHandle list { ReadUserList() };
    if (!list.h)
        return;
    // Keys run from 1 to 32767, so an id of 0 or less belongs to no user. That is tested before
    // the id is widened, as -1 would become 4294967295.
    RemovePrefResources(
        kUserPasswordType, [&](SInt16 id) { return id <= 0 || !KeyUsed(list.h, UInt32(id)); }, kMachinePrefLevel);
}

void BuildUserNameMenu(MenuRef menu, Boolean withGuest)
{
    // The menu must be empty first, or the items appended below would not get the users' numbers.
    if (UInt16 items = CountMenuItems(menu))
        DeleteMenuItems(menu, 1, items);
    SInt16 users = CountUsers();
    for (SInt16 user = 1; user <= users; ++user) {
        Str255 name = { 0 };
        GetUserName(user, name);
        // Appended blank and then named, so that no character of the name acts as a menu metacharacter.
        AppendMenu(menu, PText(" "));
        SetMenuItemText(menu, user, name);
    }
    if (!withGuest)
        return;
    // "(-" is the Menu Manager's form for a dimmed dividing line. With no users there is none, and
    // Guest is item 1.
    if (users > 0)
        AppendMenu(menu, PText("(-"));
    AppendMenu(menu, PText("Guest"));
    SetItemStyle(menu, short(CountMenuItems(menu)), italic);
}

// ---- The log-in ---------------------------------------------------------------------------------------------

void SetupUserPreferences(SInt16 user)
{
    FSSpec prefs;
    if (GetMainPrefsFolderSpec(&prefs) != noErr)
        return;
    long prefsID = 0;
    Boolean isFolder = false;
    if (FSpGetDirectoryID(&prefs, &prefsID, &isFolder) != noErr || !isFolder)
        return;
    Str255 folderName;
    GetUserFolderName(user, folderName);
    FSSpec userFolder;
    // fnfErr still fills in the FSSpec for the name that does not exist yet, which is what
    // FSpDirCreate needs.
    OSErr err = FSMakeFSSpec(prefs.vRefNum, SInt32(prefsID), folderName, &userFolder);
    long userID = 0;
    if (err == fnfErr) {
        SInt32 created = 0;
        if (FSpDirCreate(&userFolder, kCurrentScript, &created) != noErr)
            return;
        // Seeding comes before the switch below, so a failed copy leaves the shared folder in use.
        if (CopyPrefFiles(prefs, userFolder) != noErr)
            return;
        userID = created;
    } else if (err != noErr || IsLinkOrUnknown(userFolder) || FSpGetDirectoryID(&userFolder, &userID, &isFolder) != noErr
        || !isFolder) {
        // Reached on a lookup error, a link, or an item that is not a folder. A proper existing
        // folder is used as it stands, without copying the shared files again.
        return;
    }
    // The current folder changes only at this point, with volume and directory set together, so
    // every earlier return leaves the shared preferences in place.
    gQuorvexPrefsVolume = prefs.vRefNum;
    gQuorvexPrefsDirID = SInt32(userID);
}

SInt16 UserLogInDialog(short dialogID, short logInType)
{
    UInt32 remembered = RememberedItem();
    DialogRef dialog = GetNewDialog(dialogID, nullptr, WindowRef(-1));
    FailIfNoResource(dialog);
    // Covers both returns inside the loop as well as a failure during set-up.
    ScopeGuard dispose([dialog] { DisposeDialog(dialog); });
    ControlRef userMenu = nullptr;
    GetDialogItemAsControl(dialog, kUserMenuItem, &userMenu);
    MenuRef menu = userMenu ? GetControlPopupMenuHandle(userMenu) : nullptr;
    if (!menu)
        Failure(resNotFound, 0);
    // Only the users-only type hides the guest; whether the guest needs a password is settled
    // later, in Accepted.
    BuildUserNameMenu(menu, logInType != kUsersOnlyLogIn);
    short items = short(CountMenuItems(menu));
    // Value 0 is no one chosen: a remembered item that no longer exists preselects nobody.
    SetControlMinimum(userMenu, 0);
    SetControlMaximum(userMenu, items);
    // The range is tested on the full 32 bits before narrowing, because 65537 cut down to a short
    // would pass for item 1.
    SetControlValue(userMenu, remembered >= 1 && remembered <= UInt32(items) ? short(remembered) : 0);
    if (items <= 1)
        HiliteControl(userMenu, kControlInactivePart);
    MaskPasswordField(dialog, kPasswordItem);
    SetDialogDefaultItem(dialog, kOKItem);
    SetDialogCancelItem(dialog, kCancelItem);
    ShowWindow(GetDialogWindow(dialog));
    ModalFilterUPP filter = NewModalFilterUPP(PasswordDialogFilter);
    // Ends only with Cancel or an accepted log-in; hits on other items just go round again.
    for (;;) {
        DialogItemIndex hit = 0;
        ModalDialog(filter, &hit);
        if (hit == kCancelItem)
            return 0;
        if (hit != kOKItem)
            continue;
        short chosen = GetControlValue(userMenu);
        SInt16 user = chosen >= 1 ? Accepted(chosen, TypedPassword(dialog, kPasswordItem)) : 0;
        if (user != 0) {
            // Stores the menu item and not the answer: with 2 users the guest is item 4 but user
            // -1, which could not be preselected.
            RememberItem(UInt32(chosen));
            return user;
        }
        SysBeep(0);
        // Only the password is cleared after a refusal; the chosen name stays for the next try.
        ClearPassword(dialog, kPasswordItem);
    }
}

namespace {

// The status of a run that could not start as it was asked to.
enum : int { kCannotStartUnattended = 2 };

// Nobody can type a password when no one is there: the run goes on as the guest when guests need none, and ends
// at once, naming the option that asks for the log-in, when they do.
void LogInUnattended(short type)
{
    // The one type reaching this point that lets someone in without a password; DoUserLogInDialog
    // has already dealt with kNoLogIn.
    if (type == kUsersOrGuestLogIn) {
        toolbox::NoteUnattendedAnswer("the log-in at start-up", "going on as Guest, who needs no password");
        gCurrentUserID = kGuestUser;
        return;
    }
    const char* option = type == kGuestPasswordLogIn ? "Guests need a password" : "Ask who is working at start-up";
    std::fprintf(stderr,
        "Quorvex: the preferences ask for a log-in with a password at start-up, which nobody can give to a run of a "
        "task list: clear \"%s\" in the Owner panel of the preferences (or let guests log in without a "
        "password)\n",
        option);
    // Does not return, so the caller's true after this function is reached only when the run goes
    // on as the guest.
    std::exit(kCannotStartUnattended);
}

} // namespace

Boolean DoUserLogInDialog()
{
    short type = GetLogInType();
    SInt16 users = CountUsers();
    // Users only, with no users, would show a menu with nobody to choose, so the program starts as
    // the guest instead.
    if (type == kNoLogIn || (users == 0 && type == kUsersOnlyLogIn)) {
        gCurrentUserID = kGuestUser;
        return true;
    }
    if (toolbox::Unattended()) {
        LogInUnattended(type);
        return true;
    }
    SInt16 user = UserLogInDialog(kLogInDialogID, type);
    if (user == 0)
        return false;
    // Set only after a successful log-in, so cancelling leaves the former value. The guest's -1
    // fails the test below and stays with the shared preferences folder.
    gCurrentUserID = user;
    if (user > 0)
        SetupUserPreferences(user);
    return true;
}
