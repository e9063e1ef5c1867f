// The password dialogs and the owner and users panels of the preferences dialog, driven by posted events.

#include "app/PasswordFields.h"
#include "app/UserLogIn.h"

#include "AppTestResources.h"
#include "ShownPanel.h"

#include "app/MUserLoginPrefsFlipper.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/storage/CoreEndian.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/ui/Windows.h"

namespace {

// Drives the password dialogs and two preference panels the way a user would: keystrokes are
// queued first, then a call that opens a dialog runs and consumes them. A test obtains a record or
// list handle, wraps it with its handler in a ShownPanel, then sends enter, clicks and exit, and
// checks the results through functions such as VerifyPassword and CheckListPassword. The global
// gRegistrationPanelLocked decides whether clicks may change anything, so the fixture sets it
// before and after each test. Since input must already be waiting when a dialog opens, the order
// of the PostText calls is the order of the dialogs.
class UserPanelsTest : public CleanPrefsTest {
protected:
    static void SetUpTestSuite()
    {
        OpenResources("user-panels",
            FrameworkResourceSource("PreferencePanels.r") + FrameworkResourceSource("UserLogIn.r"));
    }
    void SetUp() override
    {
        CleanPrefsTest::SetUp();
        flipper.Install(kUserListType);
        toolbox::ResetEvents();
        gRegistrationPanelLocked = true;
    }
    void TearDown() override
    {
        // SetUp registered a flipper for the list type, and the flipper member dies with the
        // fixture, so the registration is cleared here instead of outliving it.
        CoreEndianInstallFlipper(kCoreEndianResourceManagerDomain, kUserListType, nullptr, nullptr);
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        gRegistrationPanelLocked = true;
        CleanPrefsTest::TearDown();
    }
    static std::string Name(Handle list, SInt16 user)
    {
        // A Pascal string keeps its length in byte 0 and its text from byte 1, without a
        // terminator. Zeroing it makes the result empty if nothing is written.
        Str255 name = { 0 };
        GetListUserName(list, user, name);
        return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
    }

    MUserLoginPrefsFlipper flipper;
};

TEST_F(UserPanelsTest, APasswordIsAskedOnceOrUntilItsConfirmationAgrees)
{
    std::string password;
    toolbox::PostText("Secret\r");
    EXPECT_TRUE(GetPassword(password, true, -1));
    EXPECT_EQ(password, "Secret");

    const std::string longest(40, 'p');
    // Tab moves to the confirmation field. The two entries differ, so an alert follows and the
    // dialog asks again within the same GetPassword call, which is why three inputs are queued.
    toolbox::PostText("one\ttwo\r");
    toolbox::PostText("\r"); // the alert that they differ
    toolbox::PostText(longest + "\t" + longest + "\r");
    EXPECT_TRUE(GetPassword(password, false, -1));
    EXPECT_EQ(password, longest);

    // Escape must leave the caller's string as it was, so it starts with a value that would show
    // an overwrite.
    password = "kept";
    toolbox::PostKey(kVKEscape);
    EXPECT_FALSE(GetPassword(password, false, kGuestPasswordDialogID));
    EXPECT_EQ(password, "kept");
}

TEST_F(UserPanelsTest, TheOwnerPanelUnlocksAndTakesAGuestPassword)
{
    // Unlocked on purpose, so that the check after ShownPanel is built proves that describing the
    // panel set the lock.
    gRegistrationPanelLocked = false;
    Handle record = nullptr;
    ASSERT_EQ(RegiPrefsHandler(nullptr, 0, kPrefActionInit, nullptr, &record), 0);
    EXPECT_TRUE(VerifyPassword(record, "", kPanelPasswordItem)) << "no built-in password";
    EXPECT_TRUE(VerifyPassword(record, "", kGuestPasswordItem));
    ShownPanel panel(RegiPrefsHandler, record);
    EXPECT_TRUE(gRegistrationPanelLocked) << "describing the panel locks it";
    ASSERT_EQ(panel.Send(kPrefActionEnter), 0);
    EXPECT_FALSE(panel.Enabled(1));
    EXPECT_FALSE(panel.Enabled(13));
    EXPECT_TRUE(panel.Enabled(11));
    EXPECT_NE(panel.Send(kPrefActionClick, 13), 0) << "locked";

    EXPECT_NE(panel.Send(kPrefActionClick, 11), 0) << "unlocking is no change";
    EXPECT_FALSE(gRegistrationPanelLocked) << "no panel password: unlocked at once";
    EXPECT_TRUE(panel.Enabled(1));
    EXPECT_TRUE(panel.Enabled(7)) << "guests may log in";

    toolbox::PostText("guest pass\tguest pass\r");
    EXPECT_EQ(panel.Send(kPrefActionClick, 7), 0);
    EXPECT_EQ(panel.Value(7), 1);
    toolbox::PostText("owner\towner\r");
    EXPECT_EQ(panel.Send(kPrefActionClick, 13), 0);
    panel.SetText(1, "Ann Example");
    ASSERT_EQ(panel.Send(kPrefActionExit), 0);
    // The mask looks at the two low bits of byte 8, which must both be set; the other bits are
    // ignored.
    EXPECT_EQ((*panel.record.prefs)[8] & 3, 3);
    EXPECT_TRUE(VerifyPassword(panel.record.prefs, "guest pass", kGuestPasswordItem));
    // Differs from the stored password in the case of its first letter alone, so the comparison
    // must be case-sensitive.
    EXPECT_FALSE(VerifyPassword(panel.record.prefs, "Guest pass", kGuestPasswordItem));
    EXPECT_TRUE(VerifyPassword(panel.record.prefs, "owner", kPanelPasswordItem));
    Str255 name = { 0 };
    GetRegText(panel.record.prefs, kUserNameItem, name);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name + 1), name[0]), "Ann Example");
}

TEST_F(UserPanelsTest, TheUsersPanelAddsRenamesDeletesAndSetsPasswordsOnlyWhenUnlocked)
{
    Handle list = nullptr;
    ASSERT_EQ(UserLogInPrefsHandler(nullptr, 0, kPrefActionInit, nullptr, &list), 0);
    ShownPanel panel(UserLogInPrefsHandler, list);
    ASSERT_EQ(panel.Send(kPrefActionEnter), 0);
    EXPECT_NE(panel.Send(kPrefActionClick, 1), 0) << "locked";
    EXPECT_EQ(CountListUsers(list), 0);
    ASSERT_EQ(panel.Send(kPrefActionExit), 0);

    gRegistrationPanelLocked = false;
    ASSERT_EQ(panel.Send(kPrefActionEnter), 0);
    EXPECT_EQ(panel.Send(kPrefActionClick, 1), 0);
    EXPECT_EQ(panel.Send(kPrefActionClick, 1), 0);
    ASSERT_EQ(CountListUsers(list), 2);
    EXPECT_EQ(panel.Text(4), "New User");
    // Adding selects the new user, so this renames user 2. The stored name is cut to 31
    // characters, ending in "thirt".
    panel.SetText(4, "../x and a name well over thirty-one characters");
    EXPECT_EQ(panel.Send(kPrefActionClick, 4), 0);
    EXPECT_EQ(Name(list, 2), "../x and a name well over thirt");

    const std::string first(15, 'a'), second(40, 'b');
    // User 2 has no password yet, so no old one is asked for: a single dialog takes the new
    // password and its confirmation.
    toolbox::PostText(first + "\t" + first + "\r");
    EXPECT_EQ(panel.Send(kPrefActionClick, 5), 0);
    EXPECT_TRUE(CheckListPassword(list, 2, first));
    toolbox::PostText("wrong\r");
    toolbox::PostText("\r"); // the alert that it is not the user's
    EXPECT_NE(panel.Send(kPrefActionClick, 5), 0) << "a wrong old password";
    EXPECT_TRUE(CheckListPassword(list, 2, first));
    // With a password set, two dialogs open in turn: the old password alone, then the new one
    // twice.
    toolbox::PostText(first + "\r");
    toolbox::PostText(second + "\t" + second + "\r");
    EXPECT_EQ(panel.Send(kPrefActionClick, 5), 0);
    EXPECT_TRUE(CheckListPassword(list, 2, second));
    // 39 of the 40 characters must not match, so the full length counts.
    EXPECT_FALSE(CheckListPassword(list, 2, second.substr(1)));
    EXPECT_TRUE(CheckListPassword(list, 1, "anything")) << "no password";

    // Deletes the selected user 2. The selection falls back to user 1, still "New User", and the
    // next delete empties both the list and the name field.
    EXPECT_EQ(panel.Send(kPrefActionClick, 2), 0);
    ASSERT_EQ(CountListUsers(list), 1);
    EXPECT_EQ(panel.Text(4), "New User");
    EXPECT_EQ(panel.Send(kPrefActionClick, 2), 0);
    EXPECT_EQ(CountListUsers(list), 0);
    EXPECT_EQ(panel.Text(4), "");
    ASSERT_EQ(panel.Send(kPrefActionExit), 0);
}

// A user's password hash goes with the user, and a replaced hash with its password, once the list is saved.
TEST_F(UserPanelsTest, HashesNoUserHasAreRemovedWhenTheListIsSaved)
{
    for (const char* name : { "Ann", "Bob" }) {
        Str255 pname;
        CopyCStringToPascal(name, pname);
        ASSERT_NE(AddUser(pname), 0);
    }
    ASSERT_TRUE(SetUserPassword(1, "ann's"));
    ASSERT_TRUE(SetUserPassword(2, "bob's"));
    // The replacement is stored under the new key 3 instead of overwriting key 2, so hash keys and
    // user numbers are separate: Bob is user 2 with hash 3.
    ASSERT_TRUE(SetUserPassword(2, "bob's new"));
    auto stored = [](SInt16 key) {
        Handle hash = GetPrefResource(kUserPasswordType, key, kMachinePrefLevel);
        DisposeHandle(hash);
        // The handle is already disposed, so its value is compared with null but its contents are
        // not touched.
        return hash != nullptr;
    };
    EXPECT_TRUE(stored(1));
    EXPECT_FALSE(stored(2)) << "replaced";
    EXPECT_TRUE(stored(3));

    gRegistrationPanelLocked = false;
    ShownPanel panel(UserLogInPrefsHandler, GetPrefResource(kUserListType, kUserListID, kMachinePrefLevel));
    ASSERT_EQ(panel.Send(kPrefActionEnter), 0);
    EXPECT_EQ(panel.Send(kPrefActionClick, 2), 0) << "Ann, selected first, deleted";
    ASSERT_EQ(panel.Send(kPrefActionExit), 0);
    EXPECT_TRUE(stored(1)) << "kept until the list is saved";
    Handle saved = panel.record.prefs;
    // HandToHand replaces saved with a duplicate, so the handle passed to the preferences is not
    // the one the panel still holds.
    ASSERT_EQ(HandToHand(&saved), noErr);
    ASSERT_EQ(UpdateOrAddPrefResource(kUserListType, kUserListID, saved, kMachinePrefLevel), 0);
    // Must follow the save, because the cleanup goes by the saved list: Ann is gone from it, so
    // hash 1 goes, while Bob's hash 3 stays.
    EXPECT_EQ(panel.Send(kPrefActionUpdated), 0);
    EXPECT_FALSE(stored(1));
    EXPECT_TRUE(stored(3));
    // Bob has moved up from user 2 to user 1, and his password must move with him although its key
    // is still 3.
    EXPECT_TRUE(CheckUserPassword(1, "bob's new"));
    EXPECT_FALSE(CheckUserPassword(1, "ann's"));
}

} // namespace
