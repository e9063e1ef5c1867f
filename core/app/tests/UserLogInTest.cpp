// Users and the log-in: the log-in types, the log-in dialog driven by posted keys, passwords kept as hashes (an
// older scrambled one read once), user folders seeded with the preference files and named safely.

#include "AppTestResources.h"

#include "app/MUserLoginPrefsFlipper.h"
#include "app/UserLogIn.h"
#include "app/UserPasswords.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "foundation/Preferences.h"
#include "support/KillWhileSaving.h"
#include "support/PrefFileRecords.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/storage/CoreEndian.h"
#include "toolbox/ui/Windows.h"
#include "views/CApplication.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Stores users, options and passwords as preference records under a test signature, then calls the
// log-in code and checks its answers together with what was written. Dialogs run their own event
// loop, so a test posts the whole run of keys before it opens one. The user list has a count and
// 58-byte entries, kept in native order in memory and turned for the file by the flipper that
// SetUp installs. Several tests write this layout by hand, so a change to it must be made here
// too. Two last tests cover the record format and scrambler alone.
std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened gives empty text, not an error.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Disposes the handle when the scope ends, also when a failed ASSERT leaves the test early. It
// must not be copied, or both copies would dispose the same handle.
struct OwnedRecord {
    Handle h;
    ~OwnedRecord() { DisposeHandle(h); }
};

// These strings start with a length byte and have no terminator, so the length comes from text[0].
std::string Text(ConstStr255Param text)
{
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

class UserLogInTest : public AppResourcesTest {
protected:
    static void SetUpTestSuite()
    {
        OpenResources("user-log-in", ReadFile(quorvex_test::TestDataPath("../../resources/UserLogIn.r")));
    }
    void SetUp() override
    {
        AppResourcesTest::SetUp();
        savedSignature = gSignature;
        // The signature is set before the preferences are cleared, so that what is cleared belongs
        // to the tests.
        gSignature = 'KDVA';
        ClearPreferences();
        // The flipper has to be in place before the first user list is written or read, or the
        // list would go to the file in native order.
        flipper.Install(kUserListType);
        gCurrentUserID = 0;
        toolbox::ResetEvents();
    }
    void TearDown() override
    {
        // The registration outlasts the fixture, while the flipper is one of its members, so it is
        // taken out before the fixture goes.
        CoreEndianInstallFlipper(kCoreEndianResourceManagerDomain, kUserListType, nullptr, nullptr);
        ClearPreferences();
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        gSignature = savedSignature;
        gCurrentUserID = 0;
    }

    // Writes a new user information record with the options in byte 8. The panel password is left
    // as NewUserInfoRecord makes it, and a later test relies on that being none.
    static void WriteUserInfo(UInt8 options, const std::string& guestPassword = "")
    {
        Handle record = NewUserInfoRecord();
        (*record)[8] = char(options);
        SetRegPassword(record, guestPassword, kGuestPasswordItem);
        ASSERT_EQ(UpdateOrAddPrefResource(kUserInfoType, kUserInfoID, record, kMachinePrefLevel), noErr);
    }
    // A stored list of that many users, the first named Ann, the others without names.
    static void StoreUsers(SInt16 count)
    {
        // An entry has 32 bytes of name, 16 of older scrambled password, 2 for that password's
        // count and two 4-byte values, 58 in all; the 2 added below is the list's own count.
        constexpr long kEntryBytes = 58;
        Handle list = NewHandleClear(2 + count * kEntryBytes);
        // Cleared memory gives the other entries a name length of 0 and no password.
        ASSERT_NE(list, nullptr);
        *reinterpret_cast<SInt16*>(*list) = count;
        (*list)[2] = 3;
        std::memcpy(*list + 3, "Ann", 3);
        ASSERT_EQ(UpdateOrAddPrefResource(kUserListType, kUserListID, list, kMachinePrefLevel), noErr);
    }

    static SInt16 Add(const char* name, const std::string& password = "")
    {
        Str255 pname;
        pname[0] = UInt8(std::strlen(name));
        std::memcpy(pname + 1, name, pname[0]);
        // The answer is the user's number, counted from 1 in the order of adding. Tests rely on
        // that when they name users as 1, 2 or 3.
        SInt16 user = AddUser(pname);
        if (!password.empty()) {
            EXPECT_TRUE(SetUserPassword(user, password));
        }
        return user;
    }
    static void Remember(UInt32 item)
    {
        Handle record = NewHandleClear(44);
        // This number is stored big-endian by hand, whereas the user list under the same resource
        // type is filled in native order.
        toolbox::StoreBE32(*record, item);
        ASSERT_EQ(UpdateOrAddPrefResource(kUserListType, kLastLogInID, record, kMachinePrefLevel), noErr);
    }
    static std::string PrefsFolder() { return quorvex_test::TestHome().Path() + "/.config/Quorvex"; }

    MUserLoginPrefsFlipper flipper;
    OSType savedSignature = 0;
};

TEST_F(UserLogInTest, TheOptionsGiveTheLogInType)
{
    EXPECT_EQ(GetLogInType(), kNoLogIn) << "no user information record";
    struct Case {
        UInt8 options;
        short type;
    };
    // Only the low three bits count, so 0xF8 | 4 gives the same as 4. With 4 and 2 both set, the
    // guest is offered with a password whether or not 1 is set, so 6 and 7 agree.
    const Case cases[] = { { 0, kNoLogIn }, { 1, kNoLogIn }, { 2, kNoLogIn }, { 3, kGuestPasswordLogIn },
        { 4, kUsersOnlyLogIn }, { 5, kUsersOrGuestLogIn }, { 6, kUsersOrGuestWithPasswordLogIn },
        { 7, kUsersOrGuestWithPasswordLogIn }, { 0xF8 | 4, kUsersOnlyLogIn } };
    for (const Case& c : cases) {
        WriteUserInfo(c.options);
        EXPECT_EQ(GetLogInType(), c.type) << int(c.options);
    }
}

TEST_F(UserLogInTest, WithoutARecordOrWithoutUsersToChooseEveryoneIsTheGuestWithoutADialog)
{
    EXPECT_TRUE(DoUserLogInDialog());
    EXPECT_EQ(gCurrentUserID, kGuestUser);
    WriteUserInfo(kAskAtStartUp);
    // Set back so that the second check cannot pass on the value left by the first.
    gCurrentUserID = 0;
    EXPECT_TRUE(DoUserLogInDialog());
    EXPECT_EQ(gCurrentUserID, kGuestUser);
}

TEST_F(UserLogInTest, AUserLogsInWithTheirPasswordOfAnyLengthAndAWrongOneBeepsAndStays)
{
    WriteUserInfo(kAskAtStartUp | kGuestsMayLogIn);
    // Fifteen is one more than the 14 characters that the older form could hold, and forty is far
    // beyond it; both must now count in full.
    std::string fifteen = "Fifteen-chars15";
    std::string forty = "a password of forty characters, exactly!";
    ASSERT_EQ(fifteen.size(), 15u);
    ASSERT_EQ(forty.size(), 40u);
    Add("Ann");
    Add("Bob", fifteen);
    Add("Cat", forty);
    struct Case {
        UInt32 item;
        std::string wrong;
        std::string right;
        SInt16 user;
    };
    const Case cases[] = {
        { 2, "fifteen-chars15", fifteen, 2 }, // case counts
        { 3, forty.substr(0, 39), forty, 3 }, // every character counts
        { 3, forty + "?", forty, 3 },
        { 1, "", "anything at all", 1 }, // no password: any text, wrong never asked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        Remember(c.item);
        // The count runs on through the whole test, so only the difference belongs to this case.
        UInt32 beeps = toolbox::BeepCount();
        if (c.user != 1)
            toolbox::PostText(c.wrong + "\r");
        // The right text follows the wrong one with nothing to erase it, so the dialog has to drop
        // or replace the refused text itself. Otherwise the two would be joined and refused again.
        toolbox::PostText(c.right + "\r");
        EXPECT_EQ(UserLogInDialog(kLogInDialogID, kUsersOrGuestLogIn), c.user);
        EXPECT_EQ(toolbox::BeepCount() - beeps, c.user != 1 ? 1u : 0u);
    }
    EXPECT_TRUE(CheckUserPassword(1, ""));
}

// Ann is the only item, as guests are not allowed, so the remembered 3 selects nothing. Return
// then beeps and leaves the dialog open, and Escape ends it with false and no current user.
TEST_F(UserLogInTest, ARememberedItemNowOutOfRangeSelectsNobodyAndCancelRefusesTheLogIn)
{
    WriteUserInfo(kAskAtStartUp);
    Add("Ann");
    Remember(3); // two users were deleted since
    UInt32 beeps = toolbox::BeepCount();
    toolbox::PostText("\r");
    toolbox::PostKey(kVKEscape);
    EXPECT_FALSE(DoUserLogInDialog());
    EXPECT_EQ(toolbox::BeepCount() - beeps, 1u) << "OK without a chosen user";
    EXPECT_EQ(gCurrentUserID, 0);
}

TEST_F(UserLogInTest, TheGuestNeedsTheGuestPasswordOnlyWhenTheOptionsSaySo)
{
    WriteUserInfo(kGuestsMayLogIn | kGuestsNeedPassword, "Guest Pass");
    Remember(1); // without users, Guest is the only item
    // The first try differs only in its capitals and must be refused. The second works only if the
    // dialog stayed open for it.
    toolbox::PostText("guest pass\r");
    toolbox::PostText("Guest Pass\r");
    EXPECT_TRUE(DoUserLogInDialog());
    EXPECT_EQ(gCurrentUserID, kGuestUser);

    OwnedRecord record { GetPrefResource(kUserInfoType, kUserInfoID, kMachinePrefLevel) };
    EXPECT_TRUE(VerifyPassword(record.h, "Guest Pass", kGuestPasswordItem));
    EXPECT_TRUE(VerifyPassword(record.h, "", kPanelPasswordItem)) << "a new record has no panel password";
    // The right text checked against another item must fail: a password is tied to the item it was
    // stored under.
    EXPECT_FALSE(VerifyPassword(record.h, "Guest Pass", kUserNameItem));
    long length = 0;
    // The buffer takes its size from the record itself, so the stored bytes are searched in full
    // for the plain text.
    std::string stored(size_t(GetRegIndexSize(record.h, kGuestPasswordItem)), '\0');
    GetRegData(record.h, stored.data(), &length, kGuestPasswordItem);
    EXPECT_EQ(stored.find("Guest Pass"), std::string::npos) << "only a hash is kept";
}

// The older form of a user's password: the length byte and at most 14 characters, scrambled, and their count.
void StoreOldPassword(SInt16 user, const std::string& password, SInt16 count)
{
    Handle list = GetPrefResource(kUserListType, kUserListID, kMachinePrefLevel);
    ASSERT_NE(list, nullptr);
    // User numbers start at 1 and the list's count takes 2 bytes, so user 1's entry lies at offset
    // 2 and user 2's at 60.
    UInt8* entry = reinterpret_cast<UInt8*>(*list) + 2 + (user - 1) * 58;
    UInt8 old[16] = {};
    // The full length is kept even when the text is cut: a password of 26 characters stores 26 and
    // then only its first 14.
    old[0] = UInt8(password.size());
    std::memcpy(old + 1, password.data(), std::min<size_t>(password.size(), 14));
    // The count covers the length byte too, so "old secret" with 10 characters has 11, and the
    // most a real entry can have is 1 + 14 = 15.
    EncryptData(old, entry + 32, count, false);
    *reinterpret_cast<SInt16*>(entry + 48) = count;
    ASSERT_EQ(UpdateOrAddPrefResource(kUserListType, kUserListID, list, kMachinePrefLevel), noErr);
}

TEST_F(UserLogInTest, AnOlderScrambledPasswordIsReadOnceAndThenKeptAsAHash)
{
    std::string password = "old secret";
    SInt16 user = Add("Dan");
    StoreOldPassword(user, password, SInt16(password.size() + 1));
    EXPECT_TRUE(UserHasPassword(user));
    // One character short, one too many, wrong case, and nothing. None of these tries may convert
    // or erase the stored form, because the right password has to work after them.
    for (const std::string& wrong : { std::string("old secre"), password + "!", std::string("Old secret"), std::string() })
        EXPECT_FALSE(CheckUserPassword(user, wrong)) << wrong;
    EXPECT_TRUE(CheckUserPassword(user, password));

    OwnedRecord list { GetPrefResource(kUserListType, kUserListID, kMachinePrefLevel) };
    const UInt8* entry = reinterpret_cast<const UInt8*>(*list.h) + 2;
    EXPECT_EQ(*reinterpret_cast<const SInt16*>(entry + 48), 0) << "the scrambled form is gone";
    // The scrambled bytes must be wiped as well as their count, since the scrambler can be undone
    // and they would still give the password away.
    EXPECT_TRUE(std::all_of(entry + 32, entry + 48, [](UInt8 b) { return b == 0; }));
    // This second check can only use the hash, because the older form has just been seen to be
    // empty.
    EXPECT_TRUE(CheckUserPassword(user, password));
    EXPECT_FALSE(CheckUserPassword(user, "Old secret"));
}

// Of a password longer than 14 characters the older form kept its length and first 14 characters: any text that
// agrees with those is no proof of the whole, so it never logs in by itself; a count that the program never wrote
// matches nothing at all.
TEST_F(UserLogInTest, AnOlderPasswordMatchesOnlyOnTheWholeOfWhatWasStored)
{
    const std::string cut = "an old secret that is long";
    // Same first 14 characters and same length of 26, but a different end. The stored form cannot
    // tell it from the real password, so both cases expect the same answers.
    const std::string sameStart = cut.substr(0, 14) + std::string(cut.size() - 14, 'x');
    struct Case {
        const char* what;
        std::string stored;
        SInt16 count;
        std::string typed;
        bool matches;
        bool mustRenew;
    };
    // A count must be the length plus one, with 15 as the most: "fourteen chars" has 14 characters
    // and 15 is right. "ten chars!" would need 11, so 1, 5 and 16 match nothing, even with the
    // true password typed.
    const Case cases[] = {
        { "whole", "fourteen chars", 15, "fourteen chars", true, false },
        { "cut, typed whole", cut, 15, cut, false, true },
        { "cut, same start and length", cut, 15, sameStart, false, true },
        { "cut, its kept characters only", cut, 15, cut.substr(0, 14), false, false },
        { "cut, one character more", cut, 15, cut + "!", false, false },
        { "cut, a kept character wrong", cut, 15, "An" + cut.substr(2), false, false },
        { "count short of the length", "ten chars!", 1, "anything!!", false, false },
        { "count short of the length, typed whole", "ten chars!", 5, "ten chars!", false, false },
        { "count beyond the field", "ten chars!", 16, "ten chars!", false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case with no users, so that the list holds just the one entry made for it.
        ClearPreferences();
        SInt16 user = Add("Dan");
        StoreOldPassword(user, c.stored, c.count);
        OwnedRecord list { GetPrefResource(kUserListType, kUserListID, kMachinePrefLevel) };
        // Asked before the password check, because a check that succeeds replaces the older form
        // that this question is about.
        EXPECT_EQ(MustRenewListPassword(list.h, user, c.typed), c.mustRenew);
        EXPECT_EQ(CheckUserPassword(user, c.typed), c.matches);
    }
}

// A user whose older password was cut logs in by choosing a new one at once; cancelling that refuses the log-in.
TEST_F(UserLogInTest, AUserWithACutOlderPasswordChoosesANewOneToLogIn)
{
    WriteUserInfo(kAskAtStartUp);
    const std::string cut = "an old secret that is long";
    SInt16 user = Add("Dan");
    StoreOldPassword(user, cut, 15);
    Remember(UInt32(user));
    UInt32 beeps = toolbox::BeepCount();
    // The keys make two tries. The cut password opens the request for a new one, and Escape there
    // leads back to the log-in; the second try types the new password in both fields, with a tab
    // between them.
    toolbox::PostText(cut + "\r");
    toolbox::PostKey(kVKEscape); // no new password: refused
    toolbox::PostText(cut + "\r");
    toolbox::PostText("a new secret\ta new secret\r");
    EXPECT_EQ(UserLogInDialog(kLogInDialogID, kUsersOnlyLogIn), user);
    // One beep over both tries.
    EXPECT_EQ(toolbox::BeepCount() - beeps, 1u);
    EXPECT_TRUE(CheckUserPassword(user, "a new secret"));
    EXPECT_FALSE(CheckUserPassword(user, cut));
    OwnedRecord list { GetPrefResource(kUserListType, kUserListID, kMachinePrefLevel) };
    EXPECT_FALSE(MustRenewListPassword(list.h, user, cut)) << "the older form went with the new password";
}

// The copies hold every user's password hash as the shared files do: another account on the machine may read none
// of them, companions included, whatever the umask lets new files be.
TEST_F(UserLogInTest, EveryFileOfANewUsersFolderIsTheirsAlone)
{
    // Creates a preference file at user level first, so that the new user's folder has something
    // to be seeded from.
    ASSERT_EQ(WriteSInt32Pref('GENP', 128, 7, kUserPrefLevel), noErr);
    WriteUserInfo(kAskAtStartUp | kGuestsNeedPassword, "Guest Pass");
    SInt16 user = Add("Ann", "a secret");
    // With a mask of 0 nothing is taken away from the modes that files are created with, so the
    // narrow permissions must come from the program. The mask belongs to the whole process and is
    // put back right after.
    const mode_t savedMask = umask(0);
    SetupUserPreferences(user);
    umask(savedMask);
    const std::string folder = PrefsFolder() + "/Ann";
    ASSERT_TRUE(fs::exists(folder + "/Quorvex Preferences"));
    ASSERT_TRUE(fs::exists(folder + "/._Quorvex Preferences")) << "the copy has its companion";
    int files = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        ++files;
        EXPECT_EQ(entry.status().permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
            << entry.path();
    }
    // Without this the loop would also pass on an empty folder; two is the preference file and its
    // companion.
    EXPECT_GE(files, 2);
}

// A link at the user folder's name is no user folder: the user works in the shared folder and nothing is written
// where the link leads.
TEST_F(UserLogInTest, ALinkAtTheUsersFolderNameIsNotFollowed)
{
    SInt16 user = Add("Ann", "a secret");
    FSSpec shared;
    ASSERT_EQ(GetPrefsFolderSpec(&shared), noErr);
    const SInt32 sharedID = gQuorvexPrefsDirID;
    const std::string elsewhere = quorvex_test::TestHome().MakeFolder("elsewhere");
    // The link must exist before the user's preferences are set up, since it takes the name that
    // the user's own folder would have.
    fs::create_directory_symlink(elsewhere, PrefsFolder() + "/Ann");
    SetupUserPreferences(user);
    EXPECT_EQ(gQuorvexPrefsDirID, sharedID);
    // A write after the setup goes wherever the program now believes the user's folder is; had the
    // link been followed, the file would turn up in elsewhere.
    ASSERT_EQ(WriteSInt32Pref('GENP', 128, 9, kUserPrefLevel), noErr);
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST_F(UserLogInTest, AUserNameNeverLeadsOutOfThePreferencesFolder)
{
    struct Case {
        const char* name;
        const char* folder;
    };
    // Users pile up over the loop, so ".." is the second and the empty name the fifth; neither
    // gives a usable folder name, and the number is used instead. In "../x" both dots and the
    // slash become underscores, giving "___x".
    const Case cases[] = { { "../x", "___x" }, { "..", "User 2" }, { "a/b:c", "a_b_c" }, { ".hidden", "_hidden" },
        { "", "User 5" } };
    for (const Case& c : cases) {
        SInt16 user = Add(c.name);
        Str255 folder;
        GetUserFolderName(user, folder);
        EXPECT_EQ(Text(folder), c.folder) << c.name;
    }
    gQuorvexPrefsDirID = 0;
    SetupUserPreferences(1);
    EXPECT_TRUE(fs::is_directory(PrefsFolder() + "/___x"));
    EXPECT_FALSE(fs::exists(PrefsFolder() + "/../x"));
    EXPECT_FALSE(fs::exists(PrefsFolder() + "/x"));
}

TEST_F(UserLogInTest, TheUserMenuListsTheNamesLiterallyAndTheGuestAfterASeparator)
{
    // In the Menu Manager's AppendMenu text a semicolon starts a new item and a parenthesis
    // disables one. Taken that way, this name would become two items and the count below would be
    // off.
    Add("Ann;(x");
    Add("Bob");
    const unsigned char title[] = { 5, 'U', 's', 'e', 'r', 's' };
    MenuRef menu = NewMenu(600, title);
    BuildUserNameMenu(menu, true);
    ASSERT_EQ(CountMenuItems(menu), 4);
    Str255 text;
    GetMenuItemText(menu, 1, text);
    EXPECT_EQ(Text(text), "Ann;(x");
    GetMenuItemText(menu, 4, text);
    EXPECT_EQ(Text(text), "Guest");
    // Building again replaces the earlier items: the menu has the 2 names, not 4 + 2.
    BuildUserNameMenu(menu, false);
    EXPECT_EQ(CountMenuItems(menu), 2);
    DisposeMenu(menu);
}

// The list's count has 15 bits: a list that is full refuses one more user and stays readable, with every user.
// The user list lies big-endian in the machine file, turned by its flipper, and comes back as it was written.
TEST_F(UserLogInTest, TheUserListLiesBigEndianInTheFile)
{
    if (!quorvex_test::HaveTool("python3"))
        GTEST_SKIP() << "python3 is not installed";
    Add("Ann");
    Add("Bob", "secret");
    // The format is the count and then for each user a 32-byte name, 16 bytes skipped, the older
    // password's count and two 4-byte values. The first of those two is 1 for Bob, who has a
    // password, and 0 for Ann.
    EXPECT_EQ(quorvex_test::UnpackedPrefRecords(quorvex_test::PrefFilePath(true), "ULOG 128 h32p16xhII32p16xhII"),
        "2 b'Ann' 0 0 0 b'Bob' 0 1 0\n");
    EXPECT_EQ(CountUsers(), 2);
    Str255 name {};
    GetUserName(2, name);
    EXPECT_EQ(Text(name), "Bob");
    EXPECT_FALSE(UserHasPassword(1));
    EXPECT_TRUE(CheckUserPassword(2, "secret"));
    EXPECT_FALSE(CheckUserPassword(2, "Secret"));
}

TEST_F(UserLogInTest, AFullUserListRefusesOneMoreAndKeepsItsUsers)
{
    // 0x7FFF is 32767, the largest value of the signed 16-bit count; one more would turn it
    // negative.
    constexpr SInt16 kMostUsers = 0x7FFF;
    StoreUsers(kMostUsers);
    ASSERT_EQ(CountUsers(), kMostUsers);

    long error = 0;
    // A full list is reported by an exception, while a list that cannot be written makes AddUser
    // answer 0, as the next test expects.
    try {
        Add("Bob");
    } catch (const CException& failure) {
        error = failure.error;
    }
    EXPECT_EQ(error, kObjectStreamFailure);
    EXPECT_EQ(CountUsers(), kMostUsers);
    Str255 name;
    GetUserName(1, name);
    EXPECT_EQ(Text(name), "Ann");
}

// On a full disk, adding a user or setting a password answers failure; the stored users stay, all 400 of them.
TEST_F(UserLogInTest, AListThatCannotBeWrittenAnswersFailureAndKeepsItsUsers)
{
    constexpr SInt16 kUsers = 400;
    StoreUsers(kUsers);
    const std::string file = quorvex_test::PrefFilePath(true);
    const std::string companion = fs::path(file).parent_path() / ("._" + fs::path(file).filename().string());
    // The limit is taken from the companion, since that is where the records' bytes lie.
    const size_t size = fs::file_size(companion);
    // The size limit would hold for the whole process, so it is set in a child and the parent then
    // reads what is left on disk. The answer tells which step wrongly succeeded: 1 for adding the
    // user, 2 for setting the password.
    int answer = quorvex_test::InChild([&] {
        // Room for the file as it is, none for one more user or a password.
        quorvex_test::LimitFileSize(size + 16);
        Str255 name = { 3, 'Z', 'e', 'd' };
        // One more user takes 58 bytes, far over the 16 to spare.
        if (AddUser(name) != 0)
            return 1;
        return SetUserPassword(1, "secret") ? 2 : 0;
    });
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(CountUsers(), kUsers);
    Str255 name {};
    GetUserName(1, name);
    EXPECT_EQ(Text(name), "Ann");
    EXPECT_FALSE(UserHasPassword(1));
}

TEST(RegistrationData, ItemsAreFoundByWalkingTheLengthsAndGrowOnDemand)
{
    Handle record = NewHandleClear(26);
    // Writing item 3 first has to create items 1 and 2 before it as empty ones, because an item is
    // found only by stepping over those in front of it.
    InsertRegData(record, "abc", 3, 3);
    EXPECT_EQ(GetRegIndexSize(record, 1), 0);
    EXPECT_EQ(GetRegIndexSize(record, 3), 3);
    EXPECT_EQ(GetRegIndexOffset(record, 4), -1);
    long length = 0;
    // An empty item cannot be read as data: its size is 0 and the read answers an error.
    EXPECT_EQ(GetRegData(record, nullptr, &length, 1), paramErr);
    InsertRegData(record, "hello", 5, 1);
    char out[8] = {};
    ASSERT_EQ(GetRegData(record, out, &length, 3), noErr);
    EXPECT_EQ(std::string(out, size_t(length)), "abc");
    // The offset is that of the item's 4-byte length: a header of 24, then 4 + 5 for "hello" and 4
    // for the empty item 2, so 37. Item 3 has moved up by the 5 characters put in front of it and
    // kept its text.
    EXPECT_EQ(GetRegIndexOffset(record, 3), 24 + 4 + 5 + 4);
    // A length that runs past the record reads as missing, not past its end.
    toolbox::StoreBE32(*record + 24, 1000);
    EXPECT_EQ(GetRegIndexSize(record, 1), 0);
    // Item 3 is itself intact, but the way to it leads over item 1's length, so it can no longer
    // be found.
    EXPECT_EQ(GetRegIndexOffset(record, 3), -1);
    DisposeHandle(record);
}

TEST(RegistrationData, TheScramblerUndoesItselfAndKeepsZero)
{
    UInt8 bytes[256];
    // Each byte value occurs once, so the round trip is tried on all 256 of them.
    for (int i = 0; i < 256; ++i)
        bytes[i] = UInt8(i);
    UInt8 scrambled[256];
    EncryptData(bytes, scrambled, 256, false);
    EXPECT_EQ(scrambled[0], 0);
    EXPECT_NE(std::memcmp(bytes, scrambled, 256), 0);
    // Source and target are the same buffer here, so the scrambler must also work in place.
    EncryptData(scrambled, scrambled, 256, true);
    EXPECT_EQ(std::memcmp(bytes, scrambled, 256), 0);
}

} // namespace
