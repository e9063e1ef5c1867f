/*
 * Runs the menu table of CBartender against a real resource file and the Menu Manager calls,
 * checking command numbers, enabling, checking, insertion, removal and bar redraws. The fixture
 * compiles the menu text to a file, opens it, and builds a bartender on bar 1, which reads its
 * menus through the open file. Updates then travel from UpdateAllMenus to the gopher, a stub whose
 * callback acts on the bartender through the global pointer. The menu list, gBartender and gGopher
 * are shared by the whole process, so setup and teardown both reset them. The last fixture adds an
 * application, which must exist for redraw chores to be run.
 */
#include "foundation/CBureaucrat.h"
#include "foundation/CException.h"
#include "support/CompiledResources.h"
#include "support/TemporaryHome.h"
#include "toolbox/ui/Menus.h"
#include "views/CApplication.h"
#include "views/CBartender.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// Bar 1: the application menu (1), File (2, with the submenu 200) and Edit (3); menus 4 and 5 stay out of it.
const char* const kMenus = R"(
resource 'MBAR' (1) { 1, 2, 3 };
resource 'MBAR' (2) { 1, 99 };
resource 'MBAR' (3) $"0005 0001";
resource 'MBAR' (4) $"00";
resource 'MENU' (1) { 1, textMenuProc, allEnabled, enabled, "Q", { "About#-1", noIcon, noKey, noMark, plain; } };
resource 'MENU' (2) { 2, textMenuProc, allEnabled, enabled, "File", {
    "Open...#3", noIcon, "O", noMark, plain;
    "Save As...#6", noIcon, noKey, noMark, plain;
    "Revert", noIcon, noKey, noMark, plain;
    "Recent", noIcon, hierarchicalMenu, 200, plain;
    "Copy Path#19", noIcon, noKey, noMark, plain; } };
resource 'MENU' (200) { 200, textMenuProc, allEnabled, enabled, "Recent", {
    "One#40", noIcon, noKey, noMark, plain;
    "Two#41", noIcon, noKey, noMark, plain; } };
resource 'MENU' (3) { 3, textMenuProc, allEnabled, enabled, "Edit", {
    "Undo#16", noIcon, "Z", noMark, plain;
    "Cut#18", noIcon, "X", noMark, plain;
    "Copy#19", noIcon, "C", noMark, plain; } };
resource 'MENU' (4) { 4, textMenuProc, allEnabled, enabled, "Image", { "Crop#60", noIcon, noKey, noMark, plain; } };
resource 'MENU' (5) { 5, textMenuProc, allEnabled, enabled, "Tools", { "Ruler#70", noIcon, noKey, noMark, plain; } };
)";

// A length-prefixed copy of text.
struct P {
    // The text may hold at most 255 characters: the length goes into one byte, and the array has
    // room for 255 bytes after it. "Redo" becomes 4 followed by its four letters.
    explicit P(const std::string& text)
    {
        s[0] = UInt8(text.size());
        std::copy(text.begin(), text.end(), s + 1);
    }
    // Lets a temporary P be passed straight to a call that takes a Pascal string. The pointer dies
    // with the temporary at the end of the full expression, so it must not be kept.
    operator const UInt8*() const { return s; }
    Str255 s;
};

// Takes the length from the first byte, not from a terminator, so a zero length gives an empty
// string.
std::string Text(ConstStr255Param s)
{
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

std::string ItemText(MenuRef menu, short item)
{
    Str255 s;
    GetMenuItemText(menu, item, s);
    return Text(s);
}

// Compares with the check mark itself, so an item with some other mark, such as a submenu item's,
// counts as unchecked.
bool Checked(MenuRef menu, short item)
{
    CharParameter mark = 0;
    GetItemMark(menu, item, &mark);
    return mark == checkMark;
}

// A gopher whose menu update is the test's.
class MenuUpdater : public CBureaucrat {
public:
    // With no callback set this does nothing, so a test that never assigns one can still run an
    // update.
    void UpdateMenus() override
    {
        if (update)
            update();
    }
    std::function<void()> update;
};

// Gives each test a fresh bartender on menu bar 1, with menus 1, 2, 3 and submenu 200 in its
// table. Menus 4 and 5 are in the file for tests that add them.
class Bartender : public testing::Test {
protected:
    void SetUp() override
    {
        // The order matters: the menu list is emptied first, then the file is opened, because the
        // constructor of the bartender loads bar 1 and its menus from it. The counter gives each
        // test its own folder, so no test meets the file of an earlier one.
        toolbox::ResetMenus();
        std::string folder = quorvex_test::TestHome().MakeFolder("bartender-" + std::to_string(++sCount));
        file = OpenCompiledResources(folder, "Menus", kMenus);
        ASSERT_NE(file, kResFileNotOpened);
        bartender = std::make_unique<CBartender>(1);
        gBartender = bartender.get();
        gGopher = &updater;
    }

    void TearDown() override
    {
        // A menu added twice needs two removals, hence the inner loop until its index turns
        // negative. The bartender is null here if setup stopped at its assertion or the test
        // destroyed it. A menu with an id outside this list has to be removed by its own test.
        for (short id : { 1, 2, 3, 4, 5, 200 })
            while (bartender && bartender->FindMenuIndex(id) >= 0)
                bartender->RemoveMenu(id);
        // Both globals are cleared before the objects they point to go away. The resource file is
        // closed last, once the bartender and the menu list are done with it.
        gBartender = nullptr;
        gGopher = nullptr;
        bartender.reset();
        toolbox::ResetMenus();
        if (file != kResFileNotOpened)
            CloseResFile(file);
    }

    MenuRef Menu(short id) { return bartender->FindMacMenu(id); }

    // Holds this value until the open succeeds, which tells teardown whether there is a file to
    // close.
    ResFileRefNum file = kResFileNotOpened;
    std::unique_ptr<CBartender> bartender;
    MenuUpdater updater;
    // Static, because a new fixture object is built for every test and the number has to go on
    // rising across them.
    static inline int sCount = 0;
};

TEST(BartenderParsing, NumberSignCutsTheCommandOffTheText)
{
    struct Case {
        const char* text;
        const char* shown;
        long command;
    } cases[] = {
        { "Save As...#6", "Save As...", 6 },
        { "Revert", "Revert", 0 },
        { "About#-1", "About", -1 },
        { "#12", "", 12 },
        { "", "", 0 },
    };
    CBartender bartender(0);
    for (const Case& c : cases) {
        P text(c.text);
        // Starts at a value no case expects, so a parse that left the command unset would show up
        // even where 0 is the answer.
        long command = 99;
        // The string is edited in place: "Save As...#6" goes in with length 12 and comes out with
        // length 10, the 6 having moved to the command.
        bartender.ParseItemString(text.s, &command);
        EXPECT_EQ(command, c.command) << c.text;
        EXPECT_EQ(Text(text), c.shown) << c.text;
    }
}

TEST_F(Bartender, TheMenuBarResourceGivesMenusWithCommandNumbers)
{
    EXPECT_EQ(GetMenuHandle(1), Menu(1));
    EXPECT_EQ(GetMenuHandle(2), Menu(2));
    EXPECT_EQ(GetMenuHandle(3), Menu(3));
    ASSERT_NE(Menu(200), nullptr) << "the submenu comes with its parent";
    EXPECT_EQ(GetMenuHandle(200), Menu(200));
    EXPECT_EQ(ItemText(Menu(2), 1), "Open...");
    EXPECT_EQ(ItemText(Menu(2), 2), "Save As...");
    EXPECT_EQ(ItemText(Menu(200), 2), "Two");

    EXPECT_EQ(bartender->FindCmdNumber(2, 1), 3);
    EXPECT_EQ(bartender->FindCmdNumber(2, 2), 6);
    EXPECT_EQ(bartender->FindCmdNumber(2, 3), 0) << "no number sign";
    EXPECT_EQ(bartender->FindCmdNumber(200, 1), 40);
    // The item itself: a negative number, a missing item, item 0, a menu outside the table.
    EXPECT_EQ(bartender->FindCmdNumber(1, 1), -(1 * 65536 + 1));
    EXPECT_EQ(bartender->FindCmdNumber(2, 6), -(2 * 65536 + 6));
    EXPECT_EQ(bartender->FindCmdNumber(2, 0), -(2 * 65536));
    EXPECT_EQ(bartender->FindCmdNumber(77, 2), -(77 * 65536 + 2));

    short menuID = 0, item = 0;
    MenuHandle menu = nullptr;
    // The way back from the packed form: -131078 splits into menu 2 and item 6, although File has
    // only five items. The item is not checked against the menu.
    bartender->FindMenuItem(-(2 * 65536 + 6), &menuID, &menu, &item);
    EXPECT_EQ(menuID, 2);
    EXPECT_EQ(menu, Menu(2));
    EXPECT_EQ(item, 6);
    // Command 19 belongs to File item 5 and Edit item 3. The search stops at the first match in
    // table order, so File answers.
    bartender->FindMenuItem(19, &menuID, &menu, &item);
    EXPECT_EQ(menuID, 2) << "a command in two menus is the earlier row's";
    EXPECT_EQ(item, 5);
    // A failed search overwrites all three results with zero or null, so the values left from the
    // search before do not survive.
    bartender->FindMenuItem(12345, &menuID, &menu, &item);
    EXPECT_EQ(menuID, 0);
    EXPECT_EQ(menu, nullptr);
    EXPECT_EQ(item, 0);

    EXPECT_EQ(bartender->FindItemText(2, P("Revert")), 3);
    EXPECT_EQ(bartender->FindItemText(2, P("revert")), 0) << "case counts";
    EXPECT_EQ(bartender->FindItemText(9, P("Revert")), 0);
}

TEST_F(Bartender, UpdateDimsEverythingThenTheChainEnablesAndChecks)
{
    // Menus 1 and 3 get explicit dim options while File and its submenu keep the default, so one
    // update shows all three behaviours. Disabling About and checking Save As beforehand gives the
    // update a state to keep and a state to clear.
    bartender->SetDimOption(1, dimNONE);
    bartender->SetDimOption(3, dimSOME);
    bartender->SetUnchecking(2, true);
    DisableMenuItem(Menu(1), 1);
    CheckMenuItem(Menu(2), 2, true);
    // Appended through the Menu Manager, behind the bartender, so the table holds no command for
    // this fourth item of Edit.
    AppendMenuItemText(Menu(3), P("Paste Special")); // an item without a command number
    updater.update = [] {
        gBartender->EnableCmd(3);
        // Addresses item 2 of the submenu by its packed number, without using its command 41.
        gBartender->EnableCmd(-(200 * 65536 + 2));
        gBartender->CheckMarkCmd(18, true);
        gBartender->EnableCmd(999); // in no menu: nothing
        gBartender->EnableCmd(19); // in two menus: both
    };

    bartender->UpdateAllMenus();

    EXPECT_FALSE(IsMenuCommandEnabled(nullptr, kHICommandQuit));
    EXPECT_FALSE(IsMenuCommandEnabled(nullptr, kHICommandPreferences));
    EXPECT_FALSE(IsMenuItemEnabled(Menu(1), 1)) << "dim option 0 leaves items as they were";
    EXPECT_TRUE(IsMenuItemEnabled(Menu(2), 1));
    for (short item : { 2, 3, 4 })
        EXPECT_FALSE(IsMenuItemEnabled(Menu(2), item)) << item;
    EXPECT_TRUE(IsMenuItemEnabled(Menu(2), 5)) << "a command two menus carry is enabled in both";
    EXPECT_TRUE(IsMenuItemEnabled(Menu(3), 3));
    EXPECT_FALSE(IsMenuItemEnabled(Menu(200), 1));
    EXPECT_TRUE(IsMenuItemEnabled(Menu(200), 2));
    EXPECT_FALSE(Checked(Menu(2), 2)) << "unchecked at the update";
    // The Menu Manager marks a submenu item with the submenu's id, so clearing every mark in File
    // would cut Recent off from menu 200.
    MenuID submenu = 0;
    GetMenuItemHierarchicalID(Menu(2), 4, &submenu);
    EXPECT_EQ(submenu, 200) << "unchecking keeps the submenu item's mark";
    EXPECT_FALSE(IsMenuItemEnabled(Menu(3), 1));
    EXPECT_TRUE(Checked(Menu(3), 2));
    EXPECT_TRUE(IsMenuItemEnabled(Menu(3), 4)) << "dim option 1 spares items without a command";
    // Item 0 stands for the menu as a whole, so this asks about the title, not an item.
    for (short id : { 1, 2, 3 })
        EXPECT_TRUE(IsMenuItemEnabled(Menu(id), 0)) << "the titles stay available: " << id;
}

TEST_F(Bartender, AFailureInTheChainLeavesTheMenusAsFarAsUpdated)
{
    updater.update = [] {
        gBartender->EnableCmd(16);
        // Undo was enabled before the throw and stays so. Cut was dimmed ahead of the chain and
        // never reached, so it stays dim. The exception ends inside UpdateAllMenus.
        throw CException { -50, 0 };
    };
    EXPECT_NO_THROW(bartender->UpdateAllMenus());
    EXPECT_TRUE(IsMenuItemEnabled(Menu(3), 1));
    EXPECT_FALSE(IsMenuItemEnabled(Menu(3), 2));
}

TEST_F(Bartender, TextsAndMarksByCommandNumber)
{
    bartender->SetCmdText(16, P("Redo"));
    Str255 text;
    bartender->GetCmdText(16, text);
    EXPECT_EQ(Text(text), "Redo");
    EXPECT_EQ(ItemText(Menu(3), 1), "Redo");
    bartender->CheckMarkCmd(41, true);
    EXPECT_TRUE(Checked(Menu(200), 2));
    // Puts a known length in the buffer to prove that a lookup that finds nothing does not write
    // to it.
    text[0] = 3;
    bartender->GetCmdText(999, text);
    EXPECT_EQ(text[0], 3) << "a command in no menu leaves the text alone";
}

TEST_F(Bartender, CommandsAreInsertedAndRemovedWithTheirNumbers)
{
    // The position names the item to insert after. Edit begins as 16, 18, 19, so inserting after
    // item 2 gives 16, 18, 20, 19.
    bartender->InsertMenuCmd(20, P("Paste"), 3, 2);
    EXPECT_EQ(ItemText(Menu(3), 3), "Paste");
    EXPECT_EQ(bartender->FindCmdNumber(3, 3), 20);
    EXPECT_EQ(bartender->FindCmdNumber(3, 4), 19) << "later numbers move up";
    bartender->InsertMenuCmd(21, P("First"), 3, -4);
    EXPECT_EQ(bartender->FindCmdNumber(3, 1), 21) << "a negative position inserts at the top";
    bartender->InsertMenuCmd(22, P("Last"), 3, 99);
    EXPECT_EQ(bartender->FindCmdNumber(3, 6), 22) << "past the end appends";
    // The Menu Manager's own append would read the parenthesis as a request to disable the item.
    // Here only the trailing slash and letter are taken out of the text.
    bartender->InsertMenuCmd(23, P("Show (all)/M"), 3, 99);
    CharParameter key = 0;
    GetItemCmd(Menu(3), 7, &key);
    EXPECT_EQ(ItemText(Menu(3), 7), "Show (all)") << "a trailing key is the item's command key";
    EXPECT_EQ(key, 'M');
    EXPECT_TRUE(IsMenuItemEnabled(Menu(3), 7)) << "other metacharacters are text";
    bartender->RemoveMenuCmd(23);

    bartender->RemoveMenuCmd(20);
    bartender->RemoveMenuCmd(21);
    // An unknown command removes nothing, so after the removals the menu reads 16, 18, 19, 22.
    bartender->RemoveMenuCmd(12345);
    EXPECT_EQ(CountMenuItems(Menu(3)), 4);
    EXPECT_EQ(bartender->FindCmdNumber(3, 1), 16);
    EXPECT_EQ(bartender->FindCmdNumber(3, 3), 19);
    EXPECT_EQ(bartender->FindCmdNumber(3, 4), 22);
    EXPECT_EQ(bartender->FindCmdNumber(3, 5), -(3 * 65536 + 5));

    // A menu made in memory starts without commands.
    bartender->NewMenu(6, P("View"), true, 0);
    bartender->InsertMenuCmd(80, P("Zoom"), 6, 0);
    EXPECT_EQ(bartender->FindCmdNumber(6, 1), 80);
    // Removed here because teardown does not list menu 6.
    bartender->RemoveMenu(6);
    EXPECT_EQ(GetMenuHandle(6), nullptr);
}

TEST_F(Bartender, HierarchicalMenusComeAndGoWithTheirParent)
{
    bartender->InsertHierMenu(5, 90, 4, 1); // parent not in the table: nothing
    EXPECT_LT(bartender->FindMenuIndex(5), 0);

    bartender->AddMenu(4, true, 0);
    // Menu 4 has one item, so position 7 is brought back to the end and the new item becomes
    // number 2.
    bartender->InsertHierMenu(5, 90, 4, 7);
    ASSERT_EQ(CountMenuItems(Menu(4)), 2);
    EXPECT_EQ(ItemText(Menu(4), 2), "Tools") << "after the last commanded item";
    EXPECT_EQ(bartender->FindCmdNumber(4, 2), 90);
    MenuID submenu = 0;
    GetMenuItemHierarchicalID(Menu(4), 2, &submenu);
    EXPECT_EQ(submenu, 5);
    EXPECT_EQ(GetMenuHandle(5), Menu(5));

    // This menu is made by the Menu Manager call and belongs to the test, so it still has to be
    // disposed of after the bartender drops it.
    MenuRef made = NewMenu(300, P("Sizes"));
    bartender->InsertHierMenu(made, 300, 91, 4, 0);
    EXPECT_EQ(ItemText(Menu(4), 1), "Sizes");
    GetMenuItemHierarchicalID(Menu(4), 1, &submenu);
    // 300 does not fit in the one byte of an item mark, so the submenu id must be carried by the
    // item's hierarchical id.
    EXPECT_EQ(submenu, 300) << "an id beyond one mark character";

    // A second addition of the same menu is counted, not duplicated: the first removal takes the
    // count back to one, and the second takes the menu and both its submenus out.
    bartender->AddMenu(4, true, 0);
    bartender->RemoveMenu(4);
    EXPECT_NE(GetMenuHandle(4), nullptr) << "added twice, removed once";
    bartender->RemoveMenu(4);
    EXPECT_EQ(GetMenuHandle(4), nullptr);
    EXPECT_LT(bartender->FindMenuIndex(4), 0);
    EXPECT_LT(bartender->FindMenuIndex(5), 0) << "the submenu goes with its parent";
    EXPECT_EQ(GetMenuHandle(5), nullptr);
    EXPECT_LT(bartender->FindMenuIndex(300), 0);
    EXPECT_EQ(bartender->FindCmdNumber(3, 1), 16) << "rows after the removed ones still answer";
    DisposeMenu(made);
}

// A menu handed in by reference stays the caller's, whether it is removed or the bartender goes: a plug-in
// disposes of its own menus.
TEST_F(Bartender, AMenuHandedInByReferenceStaysTheCallers)
{
    MenuRef removed = NewMenu(301, P("Removed"));
    AppendMenuItemText(removed, P("Item#95"));
    MenuRef kept = NewMenu(302, P("Kept"));
    bartender->AddMenu(removed, 301, true, 0);
    bartender->AddMenu(kept, 302, true, 0);
    EXPECT_EQ(GetMenuHandle(301), removed);
    bartender->RemoveMenu(301);
    EXPECT_EQ(GetMenuHandle(301), nullptr);
    // Reading the id and text through the reference shows that the menu outlived its removal. The
    // text is "Item" because adding the menu cut "#95" off in the menu itself.
    EXPECT_EQ(GetMenuID(removed), 301);
    EXPECT_EQ(ItemText(removed, 1), "Item");

    bartender.reset();
    gBartender = nullptr;
    EXPECT_EQ(GetMenuHandle(302), nullptr) << "the menu left the bar with the bartender";
    EXPECT_EQ(GetMenuID(kept), 302);
    DisposeMenu(removed);
    DisposeMenu(kept);
}

TEST_F(Bartender, MenuBarStateIsSavedAndRestored)
{
    DisableMenuItem(Menu(2), 0);
    // Applies the new state and returns the old one, one bit per menu in bar order from the
    // lowest. With File disabled that is 1 + 4 = 5.
    long saved = bartender->SetMenuBarState(0);
    EXPECT_EQ(saved, 0b101) << "menus 1 and 3 enabled; the submenu does not count";
    for (short id : { 1, 2, 3 })
        EXPECT_FALSE(IsMenuItemEnabled(Menu(id), 0)) << id;
    EXPECT_TRUE(IsMenuItemEnabled(Menu(200), 0));
    // The returned 0 confirms that all three were off. Restoring 5 turns menus 1 and 3 on again
    // and leaves File disabled as it was found.
    EXPECT_EQ(bartender->SetMenuBarState(saved), 0);
    EXPECT_TRUE(IsMenuItemEnabled(Menu(1), 0));
    EXPECT_FALSE(IsMenuItemEnabled(Menu(2), 0));
    EXPECT_TRUE(IsMenuItemEnabled(Menu(3), 0));
}

TEST_F(Bartender, MissingResourcesFailAndLeaveTheTableAlone)
{
    short before = bartender->GetNumMenus();
    // Caught by hand, not with EXPECT_THROW, so that the error code can be checked as well.
    try {
        bartender->AddMenu(77, true, 0);
        ADD_FAILURE() << "no failure";
    } catch (const CException& e) {
        EXPECT_EQ(e.error, resNotFound);
    }
    EXPECT_EQ(bartender->GetNumMenus(), before);
    EXPECT_THROW(bartender->AddMenu(nullptr, 8, true, 0), CException);
    EXPECT_EQ(bartender->GetNumMenus(), before);
    EXPECT_THROW(CBartender(55), CException) << "no such menu bar";
    // Bar 2 lists menus 1 and 99, and the file has no menu 99, so the constructor fails partway
    // through the list.
    EXPECT_THROW(CBartender(2), CException) << "a menu of the bar is missing";
    for (short cut : { 3, 4 }) {
        try {
            CBartender bar(cut);
            ADD_FAILURE() << "a menu bar cut short: " << cut;
        } catch (const CException& e) {
            EXPECT_EQ(e.error, paramErr) << cut;
        }
    }
}

// Menu changes ask for one redraw of the bar, after the event, through an urgent chore.
class BartenderChores : public Bartender {
protected:
    void SetUp() override
    {
        // The application is built before the bartender and destroyed after it, so it is there for
        // redraw requests made while the menus are set up or taken down.
        application = std::make_unique<CApplication>(0, 0, 0, 0);
        Bartender::SetUp();
    }
    void TearDown() override
    {
        Bartender::TearDown();
        application.reset();
    }
    std::unique_ptr<CApplication> application;
};

TEST_F(BartenderChores, ManyChangesDrawTheBarOnce)
{
    // Runs whatever setup left pending, so the count taken next starts from a settled bar.
    application->DoUrgentChores();
    UInt32 draws = toolbox::MenuBarDrawCount();
    bartender->DisableMenu(3);
    bartender->AddMenu(4, true, 0);
    bartender->EnableMenu(3);
    bartender->DisableMenu(2);
    EXPECT_EQ(toolbox::MenuBarDrawCount(), draws) << "nothing drawn during the event";
    application->DoUrgentChores();
    EXPECT_EQ(toolbox::MenuBarDrawCount(), draws + 1);

    // Asks for an update without naming a menu of the bar. Since no enable state or menu has
    // changed since the last draw, the count stays put.
    bartender->DeleteFromBar(0);
    bartender->EnableMenu(1); // already enabled: no change
    application->DoUrgentChores();
    EXPECT_EQ(toolbox::MenuBarDrawCount(), draws + 1) << "nothing changed, nothing drawn";

    // Disables the title directly, so the bartender is not told. The following call finds the
    // difference and asks for the second draw.
    DisableMenuItem(Menu(1), 0);
    bartender->DeleteFromBar(0);
    application->DoUrgentChores();
    EXPECT_EQ(toolbox::MenuBarDrawCount(), draws + 2) << "an enable state changed behind the bartender's back";
}

} // namespace
