// The small services of the shell: menu commands, the New sub-menu, the splash window, the system facts and the
// modifier keys.

#include "AppTestResources.h"
#include "app/CDoranthApp.h"
#include "app/CQuorvexBartender.h"
#include "app/CSplashWindow.h"
#include "app/SystemChecks.h"
#include "foundation/CBetterString.h"
#include "toolbox/base/Clock.h"
#include "toolbox/base/Gestalt.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/ui/Menus.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

const char* const kMenus = R"(
resource 'MBAR' (1) { 1, 2 };
resource 'MENU' (1) { 1, textMenuProc, allEnabled, enabled, "Quorvex", { "About", noIcon, noKey, noMark, plain } };
resource 'MENU' (2) { 2, textMenuProc, allEnabled, enabled, "File", {
    "New#2", noIcon, "N", noMark, plain;
    "Plain", noIcon, noKey, noMark, plain;
    "Quit#1", noIcon, "Q", noMark, plain } };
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
        toolbox::ResetGestalt();
    }
};

// Items with a '#' number issue it; others issue -(menu id × 65536 + item), also outside the bar.
TEST_F(ShellServicesTest, EveryMenuItemIssuesACommand)
{
    CQuorvexBartender bartender(1);
    EXPECT_EQ(bartender.FindCmdNumber(2, 1), 2);
    EXPECT_EQ(bartender.FindCmdNumber(2, 3), 1);
    EXPECT_EQ(bartender.FindCmdNumber(2, 2), -(2 * 65536 + 2));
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
        CDoranthApp app;
        app.MakeHelpers();
        CSplashWindow splash(528, &app);
        splash.Show();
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
    for (const Case& c : { Case { 0x1040, 1 }, Case { 0x0922, 0 }, Case { 0x1000, 1 }, Case { 0x0FFF, 0 } }) {
        ASSERT_EQ(ReplaceGestaltValue(gestaltSystemVersion, c.version), noErr);
        dllFlags flags = {};
        CheckDynamicLinking(&flags);
        EXPECT_EQ(flags.onMacOSX, c.onMacOSX) << std::hex << c.version;
        EXPECT_EQ(flags.systemVersion, UInt16(c.version));
        EXPECT_EQ(flags.dragAvailable + flags.libraryFlag2 + flags.libraryFlag3, 3);
        EXPECT_EQ(flags.aquaMenuLayout, 2);
    }
}

TEST_F(ShellServicesTest, ToolboxVersionsArePackedByDigit)
{
    EXPECT_EQ(PackHIToolboxVersion("1.2.3"), 0x123u);
    EXPECT_EQ(PackHIToolboxVersion("2.5"), 0x250u);
    EXPECT_EQ(PackHIToolboxVersion("3"), 0x300u);
    EXPECT_EQ(PackHIToolboxVersion("beta"), 0u);
    EXPECT_EQ(PackHIToolboxVersion(nullptr), 0u);
}

TEST_F(ShellServicesTest, ModifiersAreReadFromTheKeyboard)
{
    EXPECT_EQ(GetModifiers(), btnState);
    toolbox::PostKey(0, cmdKey | optionKey);
    EventRecord event;
    ASSERT_TRUE(GetNextEvent(keyDownMask, &event));
    EXPECT_EQ(GetModifiers(), 0x0980);
}

} // namespace
