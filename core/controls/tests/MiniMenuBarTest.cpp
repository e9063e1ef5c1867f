// The mini menu bar in a window on the headless desktop: menus from 'MBXR' (or 'MBAR'), submenus renumbered
// from the shared table, titles that pop their menus on posted clicks, and commands sent to the supervisor.

#include "ToolBarFixture.h"
#include "controls/CMiniMBarPane.h"
#include "foundation/CException.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

using namespace toolbartest;

constexpr short kMiniBar = 130;
constexpr short kPlainBar = 131;

class MiniMenuBarTest : public WindowFixture {
protected:
    void SetUp() override
    {
        ClearTable();
        WindowFixture::SetUp();
        // What the bar's menus offer, enabled through the bartender being updated.
        director->enabled
            = { 1, 4, 19, 60, -(211L * 65536 + 2), -(210L * 65536 + 2), -(205L * 65536 + 1), -(205L * 65536 + 2) };
    }
    void TearDown() override
    {
        WindowFixture::TearDown();
        ClearTable();
    }
    static void ClearTable()
    {
        std::fill(
            std::begin(CMiniMBarPane::gHierMenuPIInsertTable), std::end(CMiniMBarPane::gHierMenuPIInsertTable), 0L);
    }

    CMiniMBarPane* MakeBar(short id) { return new CMiniMBarPane(window, director, 300, 20, 0, 10, id, true); }
    // A pane point (frame coordinates) of the bar at (0, 10), global.
    Point GlobalOf(short h, short v) { return Global(window->GetMacWindow(), h, short(10 + v)); }
    // Presses on the title, moves to the menu item (items of the 9-point menu font are 15 high) and releases.
    void Choose(CMiniMBarPane* bar, short title, short item)
    {
        Rect r;
        bar->GetTitleRect(title, &r);
        Point press = GlobalOf(short(r.left + 5), 5);
        // The menu drops 4 pixels below the title's bottom-left.
        Point top = GlobalOf(r.left, short(r.bottom + 4));
        Point at { short(top.v + (item - 1) * 15 + 7), short(top.h + 10) };
        toolbox::PostMouseDown(press);
        toolbox::PostMouseMove(at);
        toolbox::PostMouseUp(at);
        Pump();
    }
};

TEST_F(MiniMenuBarTest, SubmenusAreRenumberedFromTheSharedTable)
{
    CMiniMBarPane* bar = MakeBar(kMiniBar);
    EXPECT_EQ(bar->GetBarCount(), 2);
    // File's item 2 refers to 5: menu 205 with the offset, the first free entry.
    EXPECT_EQ(CMiniMBarPane::gHierMenuPIInsertTable[0], (150L << 16) | 205);
    EXPECT_EQ(CMiniMBarPane::gHierMenuPIInsertTable[1], (151L << 16) | 206);
    EXPECT_EQ(bar->GetRealMenuID(205), 150);
    EXPECT_EQ(bar->GetRealMenuID(210), 210);
    MenuHandle file = bar->GetRealMenu(210);
    ASSERT_NE(file, nullptr);
    MenuID hierID = 0;
    GetMenuItemHierarchicalID(file, 2, &hierID);
    EXPECT_EQ(hierID, 150);
    MenuHandle shapes = bar->GetRealMenu(205);
    ASSERT_NE(shapes, nullptr);
    EXPECT_EQ(GetMenuID(shapes), 150);
    EXPECT_EQ(GetMenuHandle(150), shapes) << "among the hierarchical menus";
    EXPECT_GE(bar->FindMenuIndex(205), 0);

    // A second bar takes the next entries; deleting the first frees its own.
    CMiniMBarPane* second = MakeBar(kMiniBar);
    EXPECT_EQ(CMiniMBarPane::gHierMenuPIInsertTable[2], (152L << 16) | 205);
    EXPECT_EQ(second->GetRealMenuID(205), 152);
    delete bar;
    EXPECT_EQ(CMiniMBarPane::gHierMenuPIInsertTable[0], 0);
    EXPECT_EQ(CMiniMBarPane::gHierMenuPIInsertTable[1], 0);
    EXPECT_EQ(GetMenuHandle(150), nullptr);
    EXPECT_EQ(CMiniMBarPane::gHierMenuPIInsertTable[2], (152L << 16) | 205);
}

TEST_F(MiniMenuBarTest, ASixtyFifthSubmenuFailsAndGivesBackWhatTheBarTook)
{
    // 63 entries taken by other bars: the bar's first submenu gets the last one, its second has none.
    for (int k = 0; k < 63; ++k)
        CMiniMBarPane::gHierMenuPIInsertTable[k] = (long(150 + k) << 16) | 999;
    try {
        MakeBar(kMiniBar);
        ADD_FAILURE() << "made with 65 submenus";
    } catch (const CException& e) {
        EXPECT_EQ(e.error, 361);
    }
    EXPECT_EQ(CMiniMBarPane::gHierMenuPIInsertTable[63], 0);
    EXPECT_EQ(GetMenuHandle(213), nullptr);
    EXPECT_EQ(window->CountSubviews(), 0);

    // With two entries free it is made.
    CMiniMBarPane::gHierMenuPIInsertTable[10] = 0;
    CMiniMBarPane* bar = MakeBar(kMiniBar);
    EXPECT_EQ(bar->GetRealMenuID(205), 160);
    EXPECT_EQ(bar->GetRealMenuID(206), 213);
}

TEST_F(MiniMenuBarTest, AnOrdinaryMenuBarHasNoOffsetAndNoBarResourceGivesNoTitles)
{
    // 'MBAR' 131: the references 5 and 6 are menus 5 and 6, which do not exist.
    try {
        MakeBar(kPlainBar);
        ADD_FAILURE() << "made without its submenus";
    } catch (const CException& e) {
        EXPECT_NE(e.error, 0);
    }
    EXPECT_TRUE(std::all_of(std::begin(CMiniMBarPane::gHierMenuPIInsertTable),
        std::end(CMiniMBarPane::gHierMenuPIInsertTable), [](long entry) { return entry == 0; }));
    // No bar resource at all: a bar without titles.
    CMiniMBarPane* empty = MakeBar(999);
    EXPECT_EQ(empty->GetBarCount(), 0);
    Rect r { 1, 2, 3, 4 };
    EXPECT_EQ(empty->GetPtInIndex(Point { 5, 20 }, &r), -1);
}

TEST_F(MiniMenuBarTest, TitlesLieSideBySideFromTheLeft)
{
    CMiniMBarPane* bar = MakeBar(kMiniBar);
    Rect file, edit;
    bar->GetTitleRect(0, &file);
    bar->GetTitleRect(1, &edit);
    EXPECT_EQ(file.left, 8);
    EXPECT_EQ(file.top, 0);
    EXPECT_EQ(file.bottom, 20);
    EXPECT_GT(file.right - file.left, 25);
    EXPECT_EQ(edit.left, file.right);
    Rect found;
    EXPECT_EQ(bar->GetPtInIndex(Point { 5, short(edit.left + 2) }, &found), 1);
    EXPECT_TRUE(EqualRect(&found, &edit));
    EXPECT_EQ(bar->GetPtInIndex(Point { 5, 2 }, &found), -1);
    EXPECT_EQ(bar->BarIndexToMenuIndex(1), bar->FindMenuIndex(211));
    EXPECT_EQ(bar->BarIndexToMenuIndex(2), 0);
}

TEST_F(MiniMenuBarTest, ChosenItemsGoToTheSupervisor)
{
    CMiniMBarPane* bar = MakeBar(kMiniBar);
    struct Case {
        short title, item;
        long command;
    };
    const Case cases[] = {
        { 0, 1, 1 }, // "Open#1"
        { 1, 1, 19 }, // "Copy#19"
        { 1, 2, -(211L * 65536 + 2) }, // "Stamp" is sent as itself
        { 0, 3, 4 },
    };
    for (const Case& c : cases) {
        director->commands.clear();
        Choose(bar, c.title, c.item);
        EXPECT_EQ(director->commands, (std::vector<long> { c.command })) << c.title << "/" << c.item;
        EXPECT_EQ(bar->GetCurrentTitle(), c.title);
    }
    // A dialog opened by the command zooms from the last title.
    Rect file;
    bar->GetTitleRect(0, &file);
    EXPECT_EQ(gDialogZoomRect.left, GlobalOf(file.left, 0).h);
    EXPECT_EQ(gDialogZoomRect.right, GlobalOf(file.right, 0).h);

    // Released outside every item: nothing is sent.
    director->commands.clear();
    toolbox::PostMouseDown(GlobalOf(short(file.left + 5), 5));
    toolbox::PostMouseMove(GlobalOf(250, 150));
    toolbox::PostMouseUp(GlobalOf(250, 150));
    Pump();
    EXPECT_TRUE(director->commands.empty());
}

// A bar at the foot of the screen opens its menus above the titles: the menu never covers the title, so clicking
// the title to open the menu and again to close it runs nothing, and the menu's items are reached upwards.
TEST_F(MiniMenuBarTest, AtTheFootOfTheScreenMenusOpenAboveTheirTitlesAndClicksOnTheTitleRunNothing)
{
    CMiniMBarPane* bar = MakeBar(kMiniBar);
    const Rect& screen = (**GetMainDevice()).gdRect;
    // The bar's bottom 10 pixels above the screen's.
    Rect content;
    window->GetBounds(&content);
    window->Move(content.left, short(screen.bottom - 40));
    Pump();
    Rect r;
    bar->GetTitleRect(0, &r);
    const Point title = GlobalOf(short(r.left + 5), 5);
    director->commands.clear();
    toolbox::PostClick(title);
    toolbox::PostClick(title);
    Pump();
    EXPECT_TRUE(director->commands.empty());

    // "File" holds three items of 15 pixels: the last, "Close#4", lies just above the title's top.
    const Point top = GlobalOf(r.left, r.top);
    const Point close { short(top.v - 4 - 8), short(top.h + 10) };
    const Point open { short(close.v - 2 * 15), close.h };
    for (const auto& [at, command] : { std::pair { close, 4L }, std::pair { open, 1L } }) {
        director->commands.clear();
        toolbox::PostMouseDown(title);
        toolbox::PostMouseMove(at);
        toolbox::PostMouseUp(at);
        Pump();
        EXPECT_EQ(director->commands, (std::vector<long> { command })) << command;
    }
}

TEST_F(MiniMenuBarTest, AnUnnumberedSubmenuItemIsSentWithTheSubmenusResourceID)
{
    CMiniMBarPane* bar = MakeBar(kMiniBar);
    MenuHandle file = bar->GetRealMenu(210);
    ::SetMenuFont(file, 3, 9);
    CalcMenuSize(file);
    Rect title;
    bar->GetTitleRect(0, &title);
    Point top = GlobalOf(title.left, short(title.bottom + 4));
    // "Shapes" is item 2; its submenu opens beside it, one pixel higher, its items 18 high.
    Point shapes { short(top.v + 15 + 7), short(top.h + 10) };
    Point square { short(top.v + 15 - 1 + 18 + 9), short(top.h + GetMenuWidth(file) - 2 + 10) };
    toolbox::PostMouseDown(GlobalOf(short(title.left + 5), 5));
    toolbox::PostMouseMove(shapes);
    toolbox::PostMouseMove(square);
    toolbox::PostMouseUp(square);
    Pump();
    EXPECT_EQ(director->commands, (std::vector<long> { -(205L * 65536 + 2) }));
}

TEST_F(MiniMenuBarTest, MarksCommandsWithItsOwnCheckMark)
{
    CMiniMBarPane* bar = MakeBar(kMiniBar);
    MenuHandle edit = bar->GetRealMenu(211);
    CharParameter mark = 0;
    bar->CheckMarkCmd(19, true);
    GetItemMark(edit, 1, &mark);
    EXPECT_EQ(mark, 0xC3);
    bar->SetMenuFont(3, 9, char(0x12));
    bar->CheckMarkCmd(19, true);
    GetItemMark(edit, 1, &mark);
    EXPECT_EQ(mark, 0x12);
    bar->CheckMarkCmd(19, false);
    GetItemMark(edit, 1, &mark);
    EXPECT_EQ(mark, 0);
}

TEST_F(MiniMenuBarTest, RemovingAMenuKeepsTheOtherTitlesAndFreesItsSubmenus)
{
    CMiniMBarPane* bar = MakeBar(kMiniBar);
    bar->RemoveMenu(210);
    EXPECT_EQ(bar->GetBarCount(), 1);
    EXPECT_EQ(bar->GetRealMenu(210), nullptr);
    EXPECT_EQ(CMiniMBarPane::gHierMenuPIInsertTable[0], 0) << "menu 205 went with File";
    EXPECT_EQ(bar->BarIndexToMenuIndex(0), bar->FindMenuIndex(211));
    director->commands.clear();
    Choose(bar, 0, 1);
    EXPECT_EQ(director->commands, (std::vector<long> { 19 }));

    bar->AddMenu(210, true, 0);
    EXPECT_EQ(bar->GetBarCount(), 2);
    EXPECT_EQ(CMiniMBarPane::gHierMenuPIInsertTable[0], (150L << 16) | 205);
}

} // namespace
