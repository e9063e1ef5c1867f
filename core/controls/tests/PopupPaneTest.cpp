/*
 * Builds pop-up panes from code, from menu resources and from template bytes, and follows the
 * selection through calls, mouse drags, remade controls and streams. A change log attached to the
 * pane collects the broadcasts and the director collects the commands, so a test attaches the log
 * or clears both just before the step it measures. Panes without a menu resource start empty and
 * are filled item by item.
 */
#include "WidgetTestSupport.h"

#include "controls/CBetterPopupPane.h"
#include "controls/CFixedWidthPopupPane.h"
#include "controls/CMicroPopupPane.h"
#include "foundation/Failure.h"
#include "support/CompiledResources.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/BigEndian.h"

namespace {

using namespace widgettest;

// Must equal the height of a row in the open menu, since the drags below aim by it.
constexpr short kItemHeight = 18;
constexpr short kUnitsMenu = 600;
// A menu whose title is a single blank.
constexpr short kBlankTitleMenu = 601;
constexpr long kChosen = 777;

class PopupPaneTest : public Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        std::string folder = quorvex_test::TestHome().MakeFolder("popup-menus");
        menus = OpenCompiledResources(folder, "Menus",
            "resource 'MENU' (600) { 600, textMenuProc, allEnabled, enabled, \"Units\", {\n"
            "  \"microns\", noIcon, noKey, noMark, plain;\n"
            "  \"pixels\", noIcon, noKey, noMark, plain;\n"
            "  \"nm\", noIcon, noKey, noMark, plain;\n"
            "} };\n"
            "resource 'MENU' (601) { 601, textMenuProc, allEnabled, enabled, \" \", {\n"
            "  \"one\", noIcon, noKey, noMark, plain;\n"
            "} };\n");
    }
    void TearDown() override
    {
        if (menus != kResFileNotOpened)
            CloseResFile(menus);
        Fixture::TearDown();
    }

    // A pane of an empty menu at (20, 20) in the window, 150 wide, holding the given items.
    template <class Pane = CBetterPopupPane> Pane* MakeFilled(const std::vector<std::string>& items)
    {
        // Menu ID 0 asks for no resource: the pane makes an empty menu of its own.
        auto* pane = new Pane(0, window, director, 150, 20, 20, 20);
        for (const std::string& item : items)
            pane->AppendMenuItem(PStr(item));
        return pane;
    }

    // Also used with item numbers outside the menu, which give an empty string.
    std::string ItemText(CBetterPopupPane* pane, short item)
    {
        Str255 text;
        pane->GetItemString(item, text);
        return Text(text);
    }

    ResFileRefNum menus = kResFileNotOpened;
};

TEST_F(PopupPaneTest, AnEmptyMenuTakesItemTextsLiterally)
{
    CBetterPopupPane* pane = MakeFilled({});
    ASSERT_NE(pane->GetMacMenu(), nullptr);
    EXPECT_EQ(GetMenuID(pane->GetMacMenu()), CBetterPopupPane::kNoResourceMenuID);
    EXPECT_EQ(pane->GetTitleWidth(), 0) << "an empty title takes no room";

    // The Menu Manager's AppendMenu would read these characters as instructions: a semicolon
    // starts a new item, a parenthesis disables, and ^, <, / and ! set icon, style, key and mark.
    // Three items with unchanged texts show that none of this happens.
    for (const char* item : { "Red", "(Dim;Grey", "^0 <B/x!" })
        pane->AppendMenuItem(PStr(item));
    EXPECT_EQ(pane->GetItemCount(), 3);
    EXPECT_EQ(pane->GetMaxValue(), 3);
    EXPECT_EQ(pane->GetMinValue(), 0);
    EXPECT_EQ(ItemText(pane, 2), "(Dim;Grey");
    EXPECT_EQ(ItemText(pane, 3), "^0 <B/x!");
    EXPECT_TRUE(IsMenuItemEnabled(pane->GetMacMenu(), 2)) << "an opening parenthesis does not disable the item";
    EXPECT_EQ(ItemText(pane, 0), "");
    EXPECT_EQ(ItemText(pane, 4), "");

    // The number is the item to insert after, so 0 puts the text in front and 99, past the end,
    // puts it last.
    pane->InsertMenuItem(PStr("First"), 0);
    pane->InsertMenuItem(PStr("Last"), 99);
    EXPECT_EQ(pane->GetItemCount(), 5);
    EXPECT_EQ(ItemText(pane, 1), "First");
    EXPECT_EQ(ItemText(pane, 5), "Last");
    pane->RemoveMenuItem(1);
    EXPECT_EQ(ItemText(pane, 1), "Red");
    EXPECT_EQ(pane->GetMaxValue(), 4);

    // With "First" gone, item 2 is "(Dim;Grey" again.
    pane->SetItemState(2, false);
    EXPECT_FALSE(IsMenuItemEnabled(pane->GetMacMenu(), 2));
    pane->SetItemStateAll(true);
    EXPECT_TRUE(IsMenuItemEnabled(pane->GetMacMenu(), 2));

    pane->RemoveAllItems();
    EXPECT_EQ(pane->GetItemCount(), 0);
    EXPECT_EQ(pane->GetMaxValue(), 0);
    EXPECT_EQ(pane->GetSelectedItem(), 0);
}

TEST_F(PopupPaneTest, CodeMadeSelectionsAreClampedAndAnnouncedOnlyWhenTheyChange)
{
    CBetterPopupPane* pane = MakeFilled({ "a", "b", "c", "d", "e" });
    pane->SetClickCmd(kChosen);
    ChangeLog log;
    log.DependUpon(pane);
    struct Case {
        short asked;
        short selected;
        bool announced;
    };
    // The cases build on one another: 99 is cut to 5, so asking for 5 next changes nothing and is
    // silent, while -3 is raised to 1 and announced. The first case is announced as well, since
    // filling the menu has not yet selected item 1.
    for (Case c : { Case { 0, 1, true }, Case { 99, 5, true }, Case { 5, 5, false }, Case { -3, 1, true },
             Case { 3, 3, true } }) {
        log.changes.clear();
        director->commands.clear();
        // The flag is false for 0 and true for the odd numbers; the announcements do not depend on
        // it.
        pane->SetSelectedItem(c.asked, c.asked % 2 != 0);
        EXPECT_EQ(pane->GetSelectedItem(), c.selected) << c.asked;
        EXPECT_EQ(log.Values('POP0'), c.announced ? std::vector<double> { double(c.selected) } : std::vector<double> {})
            << c.asked;
        EXPECT_EQ(director->commands, c.announced ? std::vector<long> { kChosen } : std::vector<long> {}) << c.asked;
    }

    pane->SetClickCmd(0);
    director->commands.clear();
    pane->SetSelectedItem(4, false);
    EXPECT_TRUE(director->commands.empty()) << "no command when none is set";
}

TEST_F(PopupPaneTest, ChoosingWithTheMouseAnnouncesEveryChoiceEvenTheSameItem)
{
    CBetterPopupPane* pane = MakeFilled({ "a", "b", "c" });
    // Done before the command is set and the log attached, so this selection leaves no trace in
    // either.
    pane->SetSelectedItem(2, false);
    pane->SetClickCmd(kChosen);
    ChangeLog log;
    log.DependUpon(pane);
    Redraw();

    // The menu pops up with the selected item over the control's top (20), as wide as its texts (a few pixels
    // here): each row is kItemHeight.
    auto row = [](short rowsBelow) { return short(20 + 1 + rowsBelow * kItemHeight + kItemHeight / 2); };
    // Item 2 lies over the control, so row(0) = 20 + 1 + 9 = 30 is item 2 and row(1) = 48 is item
    // 3. The mouse visits item 3 and comes back, choosing the item that was already selected.
    Drag({ Point { 30, 30 }, Point { row(1), 30 }, Point { row(0), 30 } });
    EXPECT_EQ(pane->GetSelectedItem(), 2);
    EXPECT_EQ(log.Values('POP0'), std::vector<double> { 2 });
    EXPECT_EQ(director->commands, std::vector<long> { kChosen });

    Drag({ Point { 30, 30 }, Point { row(1), 30 }, Point { row(1), 30 } });
    EXPECT_EQ(pane->GetSelectedItem(), 3);
    EXPECT_EQ(log.Values('POP0'), (std::vector<double> { 2, 3 }));

    // The point is far below and to the right of the menu, so the release chooses nothing and the
    // counts stay as they were.
    Drag({ Point { 30, 30 }, Point { 250, 380 }, Point { 250, 380 } });
    EXPECT_EQ(pane->GetSelectedItem(), 3) << "released off the menu";
    EXPECT_EQ(log.Values('POP0').size(), 2u);
}

TEST_F(PopupPaneTest, MenusFromResourcesAndTheirTitles)
{
    auto* units = new CFixedWidthPopupPane(kUnitsMenu, window, director, 200, 20, 20, 20);
    Str255 title;
    units->GetMenuTitle(title);
    EXPECT_EQ(Text(title), "Units");
    EXPECT_EQ(units->GetItemCount(), 3);
    // A menu read from a resource starts with its first item selected, unlike one filled by hand.
    EXPECT_EQ(units->GetSelectedItem(), 1);
    EXPECT_GT(units->GetMenuWidth(), 0);

    // Changing the title remakes the control and keeps the selection.
    units->SetSelectedItem(3, false);
    units->SetTitleWidth(40);
    units->SetTitleAlign(-1);
    EXPECT_EQ(units->GetTitleWidth(), 40);
    EXPECT_EQ(units->GetTitleAlign(), -1);
    EXPECT_EQ(units->GetSelectedItem(), 3);
    // The remade control must still use the pane's own menu, or the items and the selection would
    // drift apart.
    EXPECT_EQ(GetControlPopupMenuHandle(units->GetMacControl()), units->GetMacMenu());

    auto* blank = new CBetterPopupPane(kBlankTitleMenu, window, director, 100, 20, 20, 60);
    blank->SetTitleWidth(40);
    EXPECT_EQ(blank->GetTitleWidth(), 0) << "a title of one blank shows none";

    // A menu ID other than 0 must have a resource; without one the constructor fails.
    EXPECT_EQ(FailureOf([&] { new CBetterPopupPane(4321, window, director, 100, 20, 20, 100); }), resNotFound);
}

TEST_F(PopupPaneTest, TheMicroPaneSelectsTheFirstItemWheneverItsControlIsRemade)
{
    auto* micro = MakeFilled<CMicroPopupPane>({ "a", "b", "c" });
    micro->SetSelectedItem(3, false);
    // Remakes the control, which puts the selection back from 3 to 1. The width itself is not
    // taken, and the items survive.
    micro->SetTitleWidth(30);
    EXPECT_EQ(micro->GetSelectedItem(), 1);
    EXPECT_EQ(micro->GetTitleWidth(), 0);
    EXPECT_EQ(micro->GetItemCount(), 3);
}

TEST_F(PopupPaneTest, TheFixedWidthTemplateGivesTheTitleBeforeTheMenuIsMade)
{
    char bytes[34] = {};
    // Template fields are big-endian 16-bit words at fixed byte offsets; those not set here stay
    // zero.
    auto word = [&](int offset, SInt16 value) { toolbox::StoreBE16(bytes + offset, UInt16(value)); };
    word(0, 1); // visible
    word(4, 1); // wants clicks
    word(6, 180);
    word(8, 20);
    word(10, 30);
    word(12, 40);
    word(14, sizFIXEDSTICKY);
    word(16, sizFIXEDSTICKY);
    word(22, kUnitsMenu);
    // The title's width, followed by its alignment.
    word(30, 44);
    word(32, 1);
    auto* pane = new CFixedWidthPopupPane;
    pane->IViewTemp(window, director, bytes);
    EXPECT_EQ(pane->GetTitleWidth(), 44);
    EXPECT_EQ(pane->GetTitleAlign(), 1);
    EXPECT_EQ(pane->GetItemCount(), 3);
    ASSERT_NE(pane->GetMacControl(), nullptr);
    Rect bounds;
    GetControlBounds(pane->GetMacControl(), &bounds);
    EXPECT_EQ(bounds.left, 30);
    // The left edge 30 plus the width 180: the title's 44 pixels lie inside the control and do not
    // widen it.
    EXPECT_EQ(bounds.right, 210);
}

TEST_F(PopupPaneTest, StreamRoundTripsAreByteIdentical)
{
    _TCLForceReferenceCBetterPopupPane();
    _TCLForceReferenceCFixedWidthPopupPane();
    _TCLForceReferenceCMicroPopupPane();
    std::vector<CBetterPopupPane*> panes { MakeFilled({ "a", "(b;c", "d" }),
        new CFixedWidthPopupPane(kUnitsMenu, window, director, 200, 20, 20, 60), MakeFilled<CMicroPopupPane>({ "x" }) };
    // Moves selection, command, item state and title width off their starting values, so that a
    // field lost in the stream would show.
    panes[0]->SetSelectedItem(2, false);
    panes[0]->SetClickCmd(kChosen);
    panes[0]->SetItemState(3, false);
    panes[1]->SetTitleWidth(50);
    panes[1]->SetSelectedItem(3, false);
    for (CBetterPopupPane* pane : panes) {
        std::string written = StreamBytes(pane);
        std::unique_ptr<CBetterPopupPane> read(ReadBack<CBetterPopupPane>(written, window, director));
        ASSERT_NE(read, nullptr);
        // The stream is read back through the base class, so the concrete class has to come from
        // the stream itself.
        EXPECT_EQ(typeid(*read), typeid(*pane));
        EXPECT_EQ(read->GetSelectedItem(), pane->GetSelectedItem());
        EXPECT_EQ(read->GetItemCount(), pane->GetItemCount());
        EXPECT_EQ(read->GetClickCmd(), pane->GetClickCmd());
        // Writing the copy again also compares what the getters above do not ask for, such as the
        // disabled third item and the title width.
        EXPECT_EQ(StreamBytes(read.get()), written);
    }
}

} // namespace
