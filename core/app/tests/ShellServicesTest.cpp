// The small services of the shell: menu commands, the New sub-menu, the splash window, the system facts and the
// modifier keys.

#include "AppTestResources.h"
#include "app/CDoranthApp.h"
#include "app/CQuorvexBartender.h"
#include "app/CSplashWindow.h"
#include "app/MBuildDateTime.h"
#include "foundation/CBetterString.h"
#include "foundation/Failure.h"
#include "foundation/SystemChecks.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/Clock.h"
#include "toolbox/base/Gestalt.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Menus.h"
#include "views/BusyCursors.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

namespace {

// 'acur' 200 is the good one: two frames, cursors 0xC8 and 0xC9, which are 'CURS' 200 and 201.
// 'acur' 201 counts three frames but lists two, and 'acur' 202 lists cursor 0xCA (202), for which
// there is no 'CURS' here. In the File menu only "Plain" has no '#' number, so it is the item that
// falls back to a computed command.
const char* const kMenus = R"(
resource 'MBAR' (1) { 1, 2 };
resource 'MENU' (1) { 1, textMenuProc, allEnabled, enabled, "Quorvex", { "About", noIcon, noKey, noMark, plain } };
resource 'MENU' (2) { 2, textMenuProc, allEnabled, enabled, "File", {
    "New#2", noIcon, "N", noMark, plain;
    "Plain", noIcon, noKey, noMark, plain;
    "Quit#1", noIcon, "Q", noMark, plain } };
resource 'acur' (200) $"0002 0000 00C8 0000 00C9 0000";
resource 'acur' (201) $"0003 0000 00C8 0000 00C9 0000";
resource 'acur' (202) $"0002 0000 00C8 0000 00CA 0000";
resource 'CURS' (200) {
    $"0100 0380 07C0 0100 1110 3118 7FFC 3118 1110 0100 07C0 0380 0100 0000 0000 0000",
    $"0380 07C0 0FE0 17D0 3BB8 7FFC FFFE 7FFC 3BB8 17D0 0FE0 07C0 0380 0100 0000 0000",
    {6, 7}
};
resource 'CURS' (201) {
    $"0000 0000 0000 0000 1008 300C 7FFE 7FFE 300C 1008 0000 0000 0000 0000 0000 0000",
    $"0000 0000 0000 1008 381C 7FFE FFFF FFFF 7FFE 381C 1008 0000 0000 0000 0000 0000",
    {7, 7}
};
)";

class ShellServicesTest : public AppResourcesTest {
protected:
    static void SetUpTestSuite() { OpenResources("shell", kMenus); }
    void SetUp() override
    {
        AppResourcesTest::SetUp();
        toolbox::ResetEvents();
        toolbox::ResetMenus();
    }
    void TearDown() override
    {
        toolbox::ResetEvents();
        // Undoes the system version that a test put in place with ReplaceGestaltValue; the last
        // case there leaves 0x0FFF, which later tests would otherwise see.
        toolbox::ResetGestalt();
    }
};

// Items with a '#' number issue it; others issue -(menu id × 65536 + item), also outside the bar.
TEST_F(ShellServicesTest, EveryMenuItemIssuesACommand)
{
    CQuorvexBartender bartender(1);
    EXPECT_EQ(bartender.FindCmdNumber(2, 1), 2);
    EXPECT_EQ(bartender.FindCmdNumber(2, 3), 1);
    // For item 2 of menu 2 this is -131074. A menu's ID can be recovered from the high part and
    // the item from the low part once the sign is taken off.
    EXPECT_EQ(bartender.FindCmdNumber(2, 2), -(2 * 65536 + 2));
    // Menu 500 is not in the bar, yet 500 × 65536 + 3 = 32768003 is still issued, negated.
    EXPECT_EQ(bartender.FindCmdNumber(500, 3), -32768003);
}

// The New item opens the New sub-menu and itself issues command 99; without a New item nothing changes.
TEST_F(ShellServicesTest, TheNewItemBecomesTheNewSubMenu)
{
    CQuorvexBartender bartender(1);
    bartender.RejigNewMenu();
    MenuHandle file = bartender.FindMacMenu(2);
    ASSERT_NE(file, nullptr);
    CharParameter key = 0;
    CharParameter mark = 0;
    GetItemCmd(file, 1, &key);
    GetItemMark(file, 1, &mark);
    // In the Menu Manager, the command key 0x1B marks an item that opens a sub-menu, and the
    // item's mark then holds that sub-menu's ID, here 134. The ID is above 127, so the cast to
    // UInt8 keeps a signed character from changing the comparison.
    EXPECT_EQ(key, 0x1B);
    EXPECT_EQ(UInt8(mark), 134);
    EXPECT_EQ(bartender.FindCmdNumber(2, 1), 99);
    bartender.RejigNewMenu();
    EXPECT_EQ(bartender.FindCmdNumber(2, 1), 99) << "a second time finds no New item";
    EXPECT_EQ(bartender.FindCmdNumber(2, 3), 1);
}

TEST_F(ShellServicesTest, TheSplashWindowShowsTheVersionAndTheMessage)
{
    toolbox::UseVirtualClock(true);
    {
        // The inner block ends the splash window and then the application while the virtual clock
        // is still in use.
        CDoranthApp app;
        app.MakeHelpers();
        CSplashWindow splash(528, &app);
        splash.Show();
        // A Pascal string written by hand: the length byte 5, then the text. The hex escape stops
        // at 'R' because that is no hex digit; a text starting with A to F would be swallowed by
        // the escape and need a split literal.
        splash.SetMessage(const_cast<unsigned char*>(reinterpret_cast<const unsigned char*>("\x05Ready")));
        CBetterString text;
        splash.GetTextItemText(3, text);
        EXPECT_EQ(text, "Ready");
        splash.GetTextItemText(2, text);
        EXPECT_EQ(text, "1.0.0");
        splash.Redraw();
    }
    toolbox::UseVirtualClock(false);
}

TEST_F(ShellServicesTest, SystemFactsFollowTheSystemVersion)
{
    struct Case {
        SInt32 version;
        UInt8 onMacOSX;
    };
    // The version is packed by digit, so 0x0922 is 9.2.2 and 0x1040 is 10.4.0. The last two cases
    // sit on either side of the limit at 0x1000.
    for (const Case& c : { Case { 0x1040, 1 }, Case { 0x0922, 0 }, Case { 0x1000, 1 }, Case { 0x0FFF, 0 } }) {
        ASSERT_EQ(ReplaceGestaltValue(gestaltSystemVersion, c.version), noErr);
        dllFlags flags = {};
        CheckDynamicLinking(&flags);
        EXPECT_EQ(flags.onMacOSX, c.onMacOSX) << std::hex << c.version;
        EXPECT_EQ(flags.systemVersion, UInt16(c.version));
        // With flags of 0 or 1, a sum of 3 means that all three are set, whichever system version
        // is reported.
        EXPECT_EQ(flags.dragAvailable + flags.libraryFlag2 + flags.libraryFlag3, 3);
        EXPECT_EQ(flags.aquaMenuLayout, 2);
    }
}

TEST_F(ShellServicesTest, ToolboxVersionsArePackedByDigit)
{
    // Each part takes four bits, major first: 1, 2, 3 give 0x123. Missing parts count as zero, so
    // "2.5" gives 0x250, and text without a number or a null pointer gives 0.
    EXPECT_EQ(PackHIToolboxVersion("1.2.3"), 0x123u);
    EXPECT_EQ(PackHIToolboxVersion("2.5"), 0x250u);
    EXPECT_EQ(PackHIToolboxVersion("3"), 0x300u);
    EXPECT_EQ(PackHIToolboxVersion("beta"), 0u);
    EXPECT_EQ(PackHIToolboxVersion(nullptr), 0u);
}

TEST_F(ShellServicesTest, ModifiersAreReadFromTheKeyboard)
{
    // The btnState bit is set while the mouse button is up, so it is present even with no key
    // held.
    EXPECT_EQ(GetModifiers(), btnState);
    toolbox::PostKey(0, cmdKey | optionKey);
    EventRecord event;
    ASSERT_TRUE(GetNextEvent(keyDownMask, &event));
    // The sum of cmdKey (0x0100), optionKey (0x0800) and btnState (0x0080) for the button that is
    // up.
    EXPECT_EQ(GetModifiers(), 0x0980);
}

// An animated cursor holds its frames' cursors once loaded; one that names more frames than it holds, or a cursor
// that is missing, gives none. The busy cursors animate only where the system shows none of its own.
TEST_F(ShellServicesTest, BusyCursorsStepThroughTheirFramesWhereTheSystemHasNone)
{
    EXPECT_EQ(InitAnimatedCursor(201), nullptr);
    EXPECT_EQ(InitAnimatedCursor(202), nullptr);
    EXPECT_EQ(InitAnimatedCursor(203), nullptr);
    Handle spinner = InitAnimatedCursor(200);
    ASSERT_NE(spinner, nullptr);
    auto* cursor = reinterpret_cast<Acur*>(*spinner);
    ASSERT_EQ(cursor->frameCount, 2);
    EXPECT_EQ(cursor->currentFrame, 0);
    // Frame 1 is 'CURS' 201, whose hot spot is {7, 7}. The loaded cursor keeps the big-endian
    // order of the resource, so its fields must be read with LoadBE16.
    EXPECT_EQ(toolbox::LoadBE16(&(**reinterpret_cast<CursHandle>(cursor->frames[1])).hotSpot.h), 7) << "as stored";

    Handle kept = std::exchange(gWatchSpinner, spinner);
    const dllFlags flags = gImportFlags;
    for (UInt8 onMacOSX : { 1, 0 }) {
        gImportFlags.onMacOSX = onMacOSX;
        SetWatchCursor();
        EXPECT_EQ(CursorAnimating(), onMacOSX == 0);
        StopCursorAnimation();
        EXPECT_FALSE(CursorAnimating());
    }
    // One step on from frame 0 after both passes: the pass with onMacOSX set left the frame alone.
    EXPECT_EQ(cursor->currentFrame, 1);
    gImportFlags = flags;
    gWatchSpinner = kept;
    // The frames' handles are held inside the spinner's block, so they are disposed before the
    // spinner itself. The global spinner was put back above and no longer refers to either.
    for (short frame = 0; frame < 2; ++frame)
        DisposeHandle(cursor->frames[frame]);
    DisposeHandle(spinner);
}

// The application keeps a port of its own that code which must draw nowhere can make current; it lives as long as
// the application does.
TEST_F(ShellServicesTest, TheSafePortIsTheApplicationsOwn)
{
    CGrafPtr port;
    GDHandle device;
    {
        CDoranthApp application;
        ASSERT_NE(gSafePort, nullptr);
        // Another port is made current first, so that the check below can pass only if SetSafePort
        // really switches.
        CGrafPtr elsewhere = CreateNewPort();
        SetGWorld(elsewhere, nullptr);
        CDoranthApp::SetSafePort();
        GetGWorld(&port, &device);
        EXPECT_EQ(port, gSafePort);
        EXPECT_EQ(device, GetMainDevice());
        DisposePort(elsewhere);
    }
    EXPECT_EQ(gSafePort, nullptr);
    CGrafPtr before;
    GetGWorld(&before, &device);
    CDoranthApp::SetSafePort(); // without one, nothing happens
    GetGWorld(&port, &device);
    EXPECT_EQ(port, before);
}

// Build dates in the compiler's form count days from 1 January 1904.
TEST_F(ShellServicesTest, BuildDatesAreDaysSince1904)
{
    // The form is that of __DATE__, where a day below ten is padded with a second space. March 1,
    // 2000 is 96 × 365 days, 24 leap days from 1904 to 1996, and 60 days of January and February:
    // 35124. The form with a comma after the day is read as well.
    EXPECT_EQ(MBuildDateTime::DaysOfDateText("Jan  1 1904"), 0);
    EXPECT_EQ(MBuildDateTime::DaysOfDateText("Jan  2 1904"), 1);
    EXPECT_EQ(MBuildDateTime::DaysOfDateText("Mar  1 2000"), 35124);
    EXPECT_EQ(MBuildDateTime::DaysOfDateText("Dec 16, 2026"), 44910);
    // The build date changes with each build, so only a lower bound is checked; day 44000 falls in
    // June 2024.
    EXPECT_GT(MBuildDateTime::GetBuildDate(), 44000);
    try {
        MBuildDateTime::DaysOfDateText("Foo 1 2000");
        ADD_FAILURE() << "an unknown month";
    } catch (const CException& failure) {
        EXPECT_EQ(failure.error, kAssertionFailure);
    }
}

} // namespace
