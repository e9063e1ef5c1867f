// Pop-up menus that keep their current item and marks: selecting by program in single and multiple select mode,
// the mouse choices that broadcast again, radio style marking only while open, submenu items left alone, the
// mark character taken from the menu, and keyboard equivalents.

#include "WidgetTestSupport.h"

#include "controls/CPopupMenu.h"
#include "views/CBartender.h"

#include <optional>

namespace {

using namespace widgettest;

// The item height must equal the height of a row in the open menu, because ChooseWithMouse works
// out its mouse points from it.
enum : short { kColoursMenu = 610, kDiamondMenu = 611, kMixedMenu = 612, kItemHeight = 18 };
// The same number as the mark of "Square" in menu 611 below.
constexpr short kDiamond = 19;

class PopupMenuTest : public Fixture {
protected:
    // Compiles the menus and sets up the bartender, but makes no pop-up: each test picks its own
    // menu and modes through Make. "Green#700" carries a command number, which a choice sends in
    // place of one built from menu and item.
    void SetUp() override
    {
        Fixture::SetUp();
        std::string folder = quorvex_test::TestHome().MakeFolder("popup-menu");
        menus = OpenCompiledResources(folder, "Menus",
            "resource 'MENU' (610) { 610, textMenuProc, allEnabled, enabled, \"Colour\", {\n"
            "  \"Red\", noIcon, \"R\", noMark, plain;\n"
            "  \"Green#700\", noIcon, \"G\", noMark, plain;\n"
            "  \"Blue\", noIcon, noKey, noMark, plain;\n"
            "  \"Cyan\", noIcon, noKey, noMark, plain;\n"
            "} };\n"
            "resource 'MENU' (611) { 611, textMenuProc, allEnabled, enabled, \"Shape\", {\n"
            "  \"Round\", noIcon, noKey, noMark, plain;\n"
            "  \"Square\", noIcon, noKey, 19, plain;\n"
            "  \"Star\", noIcon, noKey, noMark, plain;\n"
            "} };\n"
            "resource 'MENU' (612) { 612, textMenuProc, allEnabled, enabled, \"Mixed\", {\n"
            "  \"One\", noIcon, noKey, noMark, plain;\n"
            "  \"More\", noIcon, hierarchicalMenu, 213, plain;\n"
            "  \"Three\", noIcon, noKey, noMark, plain;\n"
            "} };\n"
            "resource 'MENU' (213) { 213, textMenuProc, allEnabled, enabled, \"Sub\", {\n"
            "  \"Inner\", noIcon, noKey, noMark, plain;\n"
            "} };\n");
        bartender.emplace();
        menu = nullptr;
    }
    // Goes backwards through the set-up: the pop-up is deleted while the bartender and the
    // resource file are still there.
    void TearDown() override
    {
        delete menu;
        bartender.reset();
        if (menus != kResFileNotOpened)
            CloseResFile(menus);
        Fixture::TearDown();
    }
    // The log is attached after construction, so a mark set by the constructor is not logged. The
    // pointer to an earlier menu is overwritten without a delete, so a test that makes a second
    // menu must delete the first itself.
    CPopupMenu* Make(short id, Boolean autoSelect, Boolean multiSelect, Boolean radioStyle)
    {
        menu = new CPopupMenu(id, director, autoSelect, multiSelect, radioStyle);
        menu->AddDependent(&log);
        return menu;
    }
    std::vector<short> Marked()
    {
        std::vector<short> marked;
        for (short item = 1; item <= menu->GetNumItems(); ++item)
            if (menu->ItemIsChecked(item))
                marked.push_back(item);
        return marked;
    }
    // Releases the mouse over item (0: outside the menu) of a menu popped up at (100, 100), where the current
    // item (or item 1) opens.
    long ChooseWithMouse(short item)
    {
        // A menu without a current item opens on item 1. With item 2 current, item 1 is one row
        // up, at 100 - 18 + 5 = 87; with none current, item 2 is at 100 + 18 + 5 = 123.
        short opensOn = std::max<short>(menu->GetHighlightSelection(), 1);
        Point at = item ? Point { short(100 + (item - opensOn) * kItemHeight + 5), 120 } : Point { 20, 20 };
        toolbox::PostDrag({ Point { 105, 105 }, at });
        EventRecord down;
        // Takes the press off the queue, as an event loop would have done before calling
        // PopupSelect; the rest of the drag stays queued for the menu to follow.
        EXPECT_TRUE(WaitNextEvent(mDownMask, &down, 0, nullptr));
        return menu->PopupSelect(Point { 100, 100 }, 0);
    }

    ResFileRefNum menus = kResFileNotOpened;
    std::optional<TestBartender> bartender;
    CPopupMenu* menu = nullptr;
    ChangeLog log;
};

TEST_F(PopupMenuTest, SingleSelectMovesTheMarkAndIsSilentForTheCurrentItem)
{
    Make(kColoursMenu, true, false, false);
    EXPECT_EQ(menu->GetHighlightSelection(), 1) << "auto select marks item 1";
    EXPECT_EQ(Marked(), std::vector<short> { 1 });
    // None of these four calls changes anything: item 1 is already current and toggling does not
    // clear it, item 3 has no mark to lose, and 0 and 5 lie outside the four items.
    menu->SelectItem(1, kPMToggleItem);
    menu->SelectItem(3, kPMUnmarkItem);
    menu->SelectItem(0, kPMMarkItem);
    menu->SelectItem(5, kPMMarkItem);
    EXPECT_TRUE(log.changes.empty());
    menu->SelectItem(3, kPMToggleItem);
    EXPECT_EQ(Marked(), std::vector<short> { 3 });
    EXPECT_EQ(log.Values('POP0'), std::vector<double> { 3 });
    // The name matches whatever its case and without the "#700" of the resource; a name that is
    // not in the menu leaves the mark alone.
    menu->SelectItemName(PStr("GREEN"), kPMMarkItem);
    menu->SelectItemName(PStr("Purple"), kPMMarkItem);
    EXPECT_EQ(Marked(), std::vector<short> { 2 });
    EXPECT_EQ(log.Values('POP0'), (std::vector<double> { 3, 2 }));
}

TEST_F(PopupMenuTest, MultipleSelectTogglesAndAlwaysBroadcastsTheLowestMarkedItem)
{
    Make(kColoursMenu, false, true, false);
    EXPECT_EQ(menu->GetHighlightSelection(), 0);
    menu->SelectItem(3, kPMToggleItem);
    menu->SelectItem(2, kPMMarkItem);
    menu->SelectItem(2, kPMMarkItem);
    menu->SelectItem(2, kPMToggleItem);
    menu->SelectItem(3, kPMUnmarkItem);
    // The marked sets after the five calls are {3}, {2, 3}, {2, 3}, {3} and {}. Marking item 2 a
    // second time changes nothing and still broadcasts, and an empty set is sent as 0.
    EXPECT_EQ(log.Values('POP0'), (std::vector<double> { 3, 2, 2, 3, 0 }));
    EXPECT_TRUE(Marked().empty());
}

TEST_F(PopupMenuTest, AMouseChoiceSendsItsCommandAndBroadcastsEvenTheCurrentItem)
{
    Make(kColoursMenu, false, false, false);
    EXPECT_EQ(ChooseWithMouse(2), 700);
    EXPECT_EQ(director->commands, std::vector<long> { 700 });
    // "Red" has no number of its own, so its command is the negative of the menu ID in the high
    // word and the item in the low: -(610 * 65536 + 1) = -39976961.
    EXPECT_EQ(ChooseWithMouse(1), -(long(kColoursMenu) * 65536 + 1));
    EXPECT_EQ(ChooseWithMouse(1), -(long(kColoursMenu) * 65536 + 1));
    EXPECT_EQ(log.Values('POP0'), (std::vector<double> { 2, 1, 1 }));
    EXPECT_EQ(menu->GetLastCommand(), -(long(kColoursMenu) * 65536 + 1));
    EXPECT_EQ(ChooseWithMouse(0), 0) << "released outside";
    EXPECT_EQ(log.Values('POP0').size(), 3u);
    // A release outside returns 0 but leaves the last command as it was.
    EXPECT_EQ(menu->GetLastCommand(), -(long(kColoursMenu) * 65536 + 1));
}

TEST_F(PopupMenuTest, RadioStyleMarksTheCurrentItemOnlyWhileOpen)
{
    Make(kColoursMenu, false, false, true);
    menu->SelectItem(4, kPMToggleItem);
    // Takes the mark out of the menu itself, so the next check can pass only through the current
    // item.
    menu->CheckMenuItemSelf(4, false);
    EXPECT_EQ(menu->GetCheckedItem(), 4) << "radio style: the current item counts as marked";
    EXPECT_EQ(ChooseWithMouse(3), -(long(kColoursMenu) * 65536 + 3));
    EXPECT_TRUE(Marked().empty()) << "the mark went with the menu";
    EXPECT_EQ(menu->GetCheckedItem(), 3);
}

TEST_F(PopupMenuTest, TheMenusMarkBecomesTheMarkCharacterAndSubmenuItemsAreLeftAlone)
{
    Make(kDiamondMenu, false, false, false);
    EXPECT_EQ(menu->GetMarkChar(), kDiamond);
    // The item that bore the mark in the resource also becomes the current one.
    EXPECT_EQ(menu->GetHighlightSelection(), 2);
    menu->SelectItem(3, kPMToggleItem);
    CharParameter mark = 0;
    GetItemMark(menu->GetMacMenu(), 3, &mark);
    EXPECT_EQ(mark, kDiamond);
    // Make is about to replace the pointer.
    delete menu;

    Make(kMixedMenu, false, true, false);
    EXPECT_FALSE(menu->ItemIsChecked(2)) << "a submenu's id in the mark field is no mark";
    // A hierarchical item keeps its submenu's ID, 213 or 0xD5, in the mark field, so writing a
    // mark there would cut the link to the submenu.
    menu->SelectItem(2, kPMMarkItem);
    GetItemMark(menu->GetMacMenu(), 2, &mark);
    EXPECT_EQ(mark, 0xD5) << "the submenu link stays";
    EXPECT_EQ(menu->GetCheckedItem(), 0);
}

TEST_F(PopupMenuTest, CommandKeysFindTheirItemWhateverTheCase)
{
    Make(kColoursMenu, false, false, false);
    EventRecord event {};
    event.modifiers = cmdKey;
    // Neither start value is a possible answer, so a result that was not written would show.
    long command = -1;
    short item = -1;
    menu->CheckCmdKey('g', 0, &event, &command, &item);
    EXPECT_EQ(command, 700);
    EXPECT_EQ(item, 2);
    menu->CheckCmdKey(27, 0, &event, &command, &item);
    EXPECT_EQ(item, 0);
    event.modifiers = 0;
    // "Red" does have the key R, but without the command key in the modifiers both results are set
    // to 0.
    menu->CheckCmdKey('r', 0, &event, &command, &item);
    EXPECT_EQ(command, 0);
    EXPECT_EQ(item, 0);
}

TEST_F(PopupMenuTest, AMissingMenuFailsWithResNotFound)
{
    EXPECT_EQ(quorvex_test::FailureOf([] { CPopupMenu missing(31000, nullptr, false, false, false); }), resNotFound);
}

} // namespace
