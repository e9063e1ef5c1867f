// Tool sets and pop-out tool menus on the headless desktop: reading 'TLST' and 'IMNU', layouts (against a Python
// model of the fitting rules), hit testing, click result codes with tracking and pop-ups, selection by command.

#include "ToolBarFixture.h"
#include "controls/ColourShades.h"
#include "controls/PopOutMenus.h"
#include "controls/ToolSets.h"
#include "support/ExternalTools.h"
#include "toolbox/base/Clock.h"
#include "toolbox/storage/MacMemory.h"

#include <sstream>

namespace {

using namespace toolbartest;

// A 32-bit result code as the functions hand it out, sign-extended.
constexpr long Code(UInt32 bits)
{
    // Going through SInt32 makes bit 31 the sign, so 0x80020000 becomes a negative long even where
    // long has 64 bits and compares equal to a sign-extended result.
    return long(SInt32(bits));
}

CharParameter Mark(MenuRef menu, short item)
{
    CharParameter mark = 0;
    GetItemMark(menu, item, &mark);
    return mark;
}

// The commands in link order, so that one comparison checks both which buttons a list holds and
// how they are ordered. A null list gives an empty vector.
std::vector<short> Commands(button** list)
{
    std::vector<short> commands;
    for (button** b = list; b; b = GetNextButton(b))
        commands.push_back((**b).command);
    return commands;
}

// Opens a window and loads the seven-button set kTools into it for each test. The helpers give a
// button's place in the two forms a click needs: global for the posted mouse events, local for the
// point handed to ClickInToolset.
class ToolSetTest : public ToolBarFixture {
protected:
    void SetUp() override
    {
        ToolBarFixture::SetUp();
        window = NewCWindow(nullptr, &kContent, nullptr, true, documentProc, WindowRef(-1), false, 0);
        ASSERT_NE(window, nullptr);
        SetPortWindowPort(window);
        ts = GetNewToolset(kTools);
        ASSERT_NE(ts, nullptr);
        (**ts).port = GetWindowPort(window);
    }
    void TearDown() override
    {
        // The set goes before the base fixture is torn down, since its buttons and menus were made
        // on top of what that fixture set up.
        DisposeToolset(ts);
        ToolBarFixture::TearDown();
    }

    // Places count from 1 and include disabled buttons. The helpers below dereference the result
    // unchecked, so n must be from 1 to 7 here.
    button** Nth(short n) const { return GetButton(n, (**ts).buttons); }
    // The centre of the n-th button, global.
    Point Centre(short n) const
    {
        // Button 1 has the bounds 2, 2, 22, 22 and so the local centre 12, 12. Global takes the
        // horizontal coordinate first, unlike Point, which starts with the vertical one.
        const Rect& r = (**Nth(n)).bounds;
        return Global(window, short((r.left + r.right) / 2), short((r.top + r.bottom) / 2));
    }
    // A local point inside the n-th button.
    Point Inside(short n) const
    {
        const Rect& r = (**Nth(n)).bounds;
        // Two pixels in from the top-left corner: button 1 gives 4, 4.
        return Point { short(r.top + 2), short(r.left + 2) };
    }
    // A click released where it was pressed; when is the press's time.
    long Click(short n, UInt16 modifiers = 0, long when = 0)
    {
        Point at = Centre(n);
        EventRecord press = Press(at, modifiers);
        // The release is queued before the call because ClickInToolset tracks the mouse until it
        // comes up and does not return to the test in between.
        toolbox::PostMouseUp(at, modifiers);
        // A when of 0 stands for the time of the posted press, so a test that sets its own times
        // must use others than 0.
        return ClickInToolset(ts, Inside(n), short(press.modifiers), when ? when : long(press.when));
    }

    // Rect lists top, left, bottom, right: the content is 300 wide and 200 high.
    static constexpr Rect kContent { 100, 100, 300, 400 };
    WindowRef window = nullptr;
    toolSet** ts = nullptr;
};

TEST_F(ToolSetTest, ReadsTheButtonsInResourceOrderWithTheirMenus)
{
    const toolSet& set = **ts;
    EXPECT_EQ(set.buttonCount, 7);
    // These are the buttons of the bar itself. Commands 51 to 53 belong to the pop-out menu of
    // button 6 and are checked through its own list.
    EXPECT_EQ(Commands(set.buttons), (std::vector<short> { 10, 12, 20, 30, 40, 50, 60 }));
    // The title is a Pascal string: byte 0 holds the length and the text starts at byte 1.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(*set.title + 1), (*set.title)[0]), "Drawing tools");
    EXPECT_EQ(set.submenuDelay, 20);
    // Seven buttons in four columns need a second row, which is left with one empty cell.
    EXPECT_EQ(set.rows, 2);
    EXPECT_EQ(set.columns, 4);
    EXPECT_EQ(set.secondColour.green, 0x2222);
    EXPECT_LT(set.shade.red, set.background.red);

    button** sizes = Nth(5);
    EXPECT_EQ((**sizes).flags, kButtonEnabled | kButtonHasMenu | kButtonMarksMenuItem);
    // Buttons are made from the last to the first: the pop-out menu took the first ID.
    EXPECT_EQ((**sizes).menuID, savedSeed + 1);
    EXPECT_EQ((**sizes).menuItem, 1);
    EXPECT_EQ(GetMenuHandle((**sizes).menuID), (**sizes).menu);

    button** shapes = Nth(6);
    EXPECT_EQ((**shapes).flags, kButtonEnabled | kButtonHasMenu | kButtonPopOutMenu);
    // A pop-out menu's ID is kept negated in its button. The menu took savedSeed, the ordinary
    // menu savedSeed + 1, and the seed ends at savedSeed + 2.
    EXPECT_EQ((**shapes).menuID, -savedSeed);
    POMenuInfo** info = (**shapes).popOut;
    ASSERT_NE(info, nullptr);
    // The links run both ways: the button leads to the menu's record, and the record leads back to
    // its button and set. A swap of tools needs the way back.
    EXPECT_EQ((**info).owner, shapes);
    EXPECT_EQ((**info).owningSet, ts);
    EXPECT_EQ(Commands((**info).buttons), (std::vector<short> { 51, 52, 53 }));
    EXPECT_EQ(PopOutMenuInfo((**info).menu), info);
    EXPECT_EQ(gMenuIDSeed, savedSeed + 2);
    CalcPOMenuRect(info);
    // Three cells of 22 in a single row plus a closing gap of 2 make 68 by 24.
    EXPECT_EQ(GetMenuWidth((**info).menu), 3 * 22 + 2);
    EXPECT_EQ(GetMenuHeight((**info).menu), 22 + 2);

    EXPECT_FALSE((**Nth(7)).flags & kButtonEnabled);

    // Buttons fill rows of four from (gap, gap), one cell of 22 apart.
    const Rect expected[]
        = { { 2, 2, 22, 22 }, { 2, 24, 22, 44 }, { 2, 68, 22, 88 }, { 24, 2, 44, 22 }, { 24, 46, 44, 66 } };
    // Places counted from 1, matched with the rectangles above. Button 4 starts at 2 + 3 * 22 =
    // 68; button 5 begins the second row at 2 + 22 = 24; button 7 is third there, at 2 + 2 * 22 =
    // 46.
    const short which[] = { 1, 2, 4, 5, 7 };
    for (int i = 0; i < 5; ++i) {
        const Rect& r = (**Nth(which[i])).bounds;
        EXPECT_TRUE(EqualRect(&r, &expected[i])) << which[i] << ": " << r.left << "," << r.top;
    }
}

TEST_F(ToolSetTest, MissingOrCutShortResourcesGiveNoRecord)
{
    EXPECT_EQ(GetNewToolset(999), nullptr);
    // This resource exists but ends too early. It must give null like a missing one, not a set
    // with only some of its buttons.
    EXPECT_EQ(GetNewToolset(kCutShortTools), nullptr);
    EXPECT_EQ(GetPopOutMenu(999), nullptr);
}

TEST_F(ToolSetTest, HitTestingSkipsDisabledButtonsButCountsThem)
{
    EXPECT_EQ(GetButton(1, nullptr), nullptr);
    EXPECT_EQ(GetButton(8, (**ts).buttons), nullptr);
    // Point is vertical first. 30 down lies in the second row, 24 to 44, and 30 across in the
    // second column, also 24 to 44: place 4 + 2 = 6.
    EXPECT_EQ(FindButton(Point { 30, 30 }, (**ts).buttons), 6);
    EXPECT_EQ(FindButton(Point { 30, 50 }, (**ts).buttons), 0) << "button 7 is disabled";
    // The first cell's button ends at 22 and the next begins at 24, in both directions.
    EXPECT_EQ(FindButton(Point { 23, 23 }, (**ts).buttons), 0) << "in a gap";
    (**Nth(7)).flags |= kButtonEnabled;
    EXPECT_EQ(FindButton(Point { 30, 50 }, (**ts).buttons), 7);

    button** list = nullptr;
    Rect r { 0, 0, 10, 10 };
    button** a = NewButton(1, 1, &r, kPushButton);
    button** b = NewButton(2, 2, &r, kPushButton);
    // Linking puts a button at the head, so the one linked last comes first. That is why a set
    // built from its last button to its first ends up in resource order.
    LinkButton(a, &list);
    LinkButton(b, &list);
    EXPECT_EQ(Commands(list), (std::vector<short> { 2, 1 }));
    // The 2 acts as a place in the list, not as the number given to NewButton: the second button
    // is a, so b with command 2 remains.
    UnlinkButtonByID(2, &list);
    EXPECT_EQ(Commands(list), (std::vector<short> { 2 }));
    // Button a is already out of the list; unlinking it again must leave the list as it is.
    UnlinkButton(a, &list);
    EXPECT_EQ(Commands(list), (std::vector<short> { 2 }));
    DeleteButton(b, &list);
    EXPECT_EQ(list, nullptr);
    // Unlinking only took a out of the list, so it still has to be disposed of by itself.
    DisposeButton(a);
}

TEST(ToolSetGeometry, IconBoxesAndCentring)
{
    struct Case {
        short side, icon;
    };
    // An icon size needs a side larger than itself: 17 takes the 16-pixel icon, while 16 falls
    // back to 12.
    for (Case c : { Case { 24, 16 }, Case { 40, 32 }, Case { 14, 12 }, Case { 16, 12 }, Case { 17, 16 } }) {
        Rect buttonRect { 10, 20, short(10 + c.side), short(20 + c.side) };
        Rect icon;
        SetOptimumRect(&buttonRect, &icon);
        EXPECT_EQ(icon.right - icon.left, c.icon) << c.side;
        EXPECT_EQ(icon.bottom - icon.top, c.icon) << c.side;
        // Integer division puts an odd spare pixel on the far side: a 17-pixel button with a
        // 16-pixel icon has a left margin of 0.
        EXPECT_EQ(icon.left - buttonRect.left, (c.side - c.icon) / 2) << c.side;
    }
    // The smaller of the two sides' choices.
    Rect wide { 0, 0, 24, 60 };
    Rect icon;
    // The height of 24 allows a 16-pixel icon and the width of 60 a larger one. The smaller must
    // win or the icon would stick out of the button.
    SetOptimumRect(&wide, &icon);
    EXPECT_EQ(icon.right - icon.left, 16);
}

TEST(ToolSetGeometry, ClosestRectanglesAgreeWithTheModel)
{
    std::string log = quorvex_test::CommandOutput(
        "python3 '" + quorvex_test::TestDataPath("closest_rect_model.py") + "' 500 20261216");
    // Empty output means that the model did not run. Without this stop the loop below would
    // compare nothing.
    ASSERT_FALSE(log.empty());
    // A bare record without buttons, port or menus is enough for the layout arithmetic, so it is
    // freed as a plain handle at the end.
    auto ts = reinterpret_cast<toolSet**>(NewHandleClear(sizeof(toolSet)));
    // Seven 20 × 20 buttons with 2-pixel gaps in 100 × 30: four columns leave 12 ≥ 11, so five columns of two rows.
    **ts = toolSet {};
    (**ts).buttonCount = 7;
    (**ts).buttonRect = Rect { 0, 0, 20, 20 };
    (**ts).hGap = (**ts).vGap = 2;
    Rect wide { 0, 0, 30, 100 };
    // The rectangle goes in as the size asked for and comes out as the size of the layout: 5 * 22
    // + 2 = 112 wide and 2 * 22 + 2 = 46 high, here larger than the 100 by 30 wanted.
    CalcClosestRect(ts, &wide);
    EXPECT_EQ((**ts).columns, 5);
    EXPECT_EQ((**ts).rows, 2);
    EXPECT_EQ(wide.right, 112);
    EXPECT_EQ(wide.bottom, 46);

    std::istringstream lines(log);
    std::string line;
    int checked = 0;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        short n, bw, bh, hgap, vgap, rows, columns, width, height, wantRows, wantColumns, right, bottom;
        std::string bar;
        // Each line holds nine inputs, a separator word that bar takes up, and the four results
        // expected. The order must match what the script prints.
        words >> n >> bw >> bh >> hgap >> vgap >> rows >> columns >> width >> height >> bar >> wantRows >> wantColumns
            >> right >> bottom;
        toolSet& set = **ts;
        set.buttonCount = n;
        set.buttonRect = Rect { 0, 0, bh, bw };
        set.hGap = hgap;
        set.vGap = vgap;
        // The layout before the call is an input too. CalcClosestRect overwrites both fields, so
        // without this each line would start from the previous line's result.
        set.rows = rows;
        set.columns = columns;
        Rect r { 0, 0, height, width };
        CalcClosestRect(ts, &r);
        EXPECT_EQ(set.rows, wantRows) << line;
        EXPECT_EQ(set.columns, wantColumns) << line;
        EXPECT_EQ(r.right, right) << line;
        EXPECT_EQ(r.bottom, bottom) << line;
        ++checked;
    }
    EXPECT_GT(checked, 0);
    DisposeHandle(reinterpret_cast<Handle>(ts));
}

TEST(ColourShades, LighterAndDarker)
{
    struct Case {
        void (*shade)(RGBColor*);
        RGBColor in, out;
    };
    // The old functions shift each channel and stop at the ends: 0x1000 + 0x3333 = 0x4333, while
    // 0xE000 + 0x3333 would overflow and gives 0xFFFF. Darker, 0x8000 - 0x6666 = 0x199A, and
    // 0x1000 stops at 0.
    const Case cases[] = {
        { OldMakeLighterShade, { 0x1000, 0xE000, 0xFFFF }, { 0x4333, 0xFFFF, 0xFFFF } },
        { OldMakeDarkerShade, { 0x1000, 0x8000, 0xFFFF }, { 0x0000, 0x199A, 0x9999 } },
        { MakeDarkerShade, { 0x8000, 0x8000, 0x8000 }, { 0x199A, 0x199A, 0x199A } },
        { MakeLighterShade, { 0xFFFF, 0xFFFF, 0xFFFF }, { 0xFFFF, 0xFFFF, 0xFFFF } },
    };
    for (const Case& c : cases) {
        RGBColor colour = c.in;
        c.shade(&colour);
        // A difference of 1 is let through for the rounding of 16-bit channels.
        EXPECT_NEAR(colour.red, c.out.red, 1) << c.in.red;
        EXPECT_NEAR(colour.green, c.out.green, 1) << c.in.green;
        EXPECT_NEAR(colour.blue, c.out.blue, 1) << c.in.blue;
    }
    // Hue and saturation stay: a darker red is still pure red.
    RGBColor red { 0xFFFF, 0, 0 };
    MakeDarkerShade(&red);
    EXPECT_LT(red.red, 0xFFFF);
    EXPECT_EQ(red.green, 0);
    EXPECT_EQ(red.blue, 0);
}

TEST_F(ToolSetTest, ClickResultCodes)
{
    // The low word is the command and bit 17 says the button is left pressed. The modifiers are
    // shifted up by 10, so the option key's 0x0800 becomes 0x00200000 and the whole code
    // 0x8022000C.
    EXPECT_EQ(Click(2, optionKey), Code(0x80020000 | (0x0800 << 10) | 12));
    EXPECT_EQ((**ts).currentTool, 2);
    EXPECT_EQ((**ts).lastClicked, 2);
    EXPECT_EQ((**Nth(2)).state, kButtonPressed);

    // Another tool: the first one goes up.
    EXPECT_EQ(Click(1), Code(0x80020000 | 10));
    EXPECT_EQ((**ts).currentTool, 1);
    EXPECT_EQ((**Nth(2)).state, kButtonUp);

    // A push button comes back up: not pressed.
    EXPECT_EQ(Click(3), Code(0x80000000 | 20));
    // A toggle flips on each click.
    EXPECT_EQ(Click(4), Code(0x80020000 | 30));
    EXPECT_EQ((**Nth(4)).state, kButtonPressed);
    EXPECT_EQ(Click(4), Code(0x80000000 | 30));
    EXPECT_EQ((**Nth(4)).state, kButtonUp);

    // A disabled button and a gap are no hits.
    Point at = Centre(7);
    Press(at);
    toolbox::PostMouseUp(at);
    EXPECT_EQ(ClickInToolset(ts, Inside(7), 0, long(TickCount())), 0);
}

TEST_F(ToolSetTest, AClickOnTheCurrentToolWithinTheDoubleClickTimeIsADoubleClick)
{
    // A fixed start time makes the distances between clicks exact, whatever the clock does during
    // the test.
    long t = 100000;
    EXPECT_EQ(Click(1, 0, t), Code(0x80020000 | 10));
    // Bit 16 joins the pressed bit to report the double click.
    EXPECT_EQ(Click(1, 0, t + 1), Code(0x80030000 | 10));
    // The time runs from the previous click at t + 1, so this one comes a single tick after the
    // double-click time has passed.
    EXPECT_EQ(Click(1, 0, t + 2 + long(GetDblTime())), Code(0x80020000 | 10));
}

TEST_F(ToolSetTest, ReleasingOutsideTheButtonIsNoClick)
{
    EventRecord press = Press(Centre(3));
    // 150, 150 is inside the window but clear of the set, which covers only 90 by 46.
    toolbox::PostMouseMove(Global(window, 150, 150));
    toolbox::PostMouseUp(Global(window, 150, 150));
    EXPECT_EQ(ClickInToolset(ts, Inside(3), 0, long(press.when)), 0);
    EXPECT_EQ((**Nth(3)).state, kButtonUp);
    // A press that is abandoned must not be remembered, or the next click could count as the
    // second half of a double click.
    EXPECT_EQ((**ts).lastClicked, 0);

    // A toggle dragged off keeps the state it had.
    (**Nth(4)).state = kButtonPressed;
    press = Press(Centre(4));
    toolbox::PostMouseMove(Global(window, 150, 150));
    toolbox::PostMouseUp(Global(window, 150, 150));
    EXPECT_EQ(ClickInToolset(ts, Inside(4), 0, long(press.when)), 0);
    EXPECT_EQ((**Nth(4)).state, kButtonPressed);
}

TEST_F(ToolSetTest, AMenuButtonPopsItsMenuAtOnceAndAnswersTheChoice)
{
    button** sizes = Nth(5);
    const Rect& r = (**sizes).bounds;
    // The menu pops with item 1 at the button's bottom - 16; items of the 9-point menu font are 15 high.
    Point top = Global(window, short(r.right - 2), short(r.bottom - 16));
    // Two items of 15 and then 7 more pixels reach the middle of the third item, which spans 30 to
    // 45.
    Point third { short(top.v + 2 * 15 + 7), short(top.h + 20) };
    EventRecord press = Press(Centre(5));
    toolbox::PostMouseMove(third);
    toolbox::PostMouseUp(third);
    long result = ClickInToolset(ts, Inside(5), 0, long(press.when));
    // A choice from an ordinary menu answers as MenuSelect does, with the menu ID in the high word
    // and the item in the low one. The button's own command does not appear.
    EXPECT_EQ(result, (long((**sizes).menuID) << 16) | 3);
    EXPECT_EQ((**sizes).menuItem, 3);
    EXPECT_EQ(Mark((**sizes).menu, 1), 0xA5) << "marked when it popped up";

    // Left without a choice: the command with the dismissed bit.
    press = Press(Centre(5));
    Point away = Global(window, 280, 180);
    toolbox::PostMouseMove(away);
    toolbox::PostMouseUp(away);
    result = ClickInToolset(ts, Inside(5), 0, long(press.when));
    // The mask keeps the two top bits and the command and ignores the bits between them.
    EXPECT_EQ(result & Code(0xC000FFFF), Code(0xC0000000 | 40));
    // The chosen item is marked the next time it pops up.
    press = Press(Centre(5));
    toolbox::PostMouseMove(away);
    toolbox::PostMouseUp(away);
    ClickInToolset(ts, Inside(5), 0, long(press.when));
    // Marks are set from menuItem as the menu pops up, so a choice shows only at the following
    // pop-up, and the old mark is then taken away.
    EXPECT_EQ(Mark((**sizes).menu, 3), 0xA5);
    EXPECT_EQ(Mark((**sizes).menu, 1), 0);
}

TEST_F(ToolSetTest, ChoosingFromAPopOutMenuSwapsTheToolIntoTheButton)
{
    button** shapes = Nth(6);
    const Rect& r = (**shapes).bounds;
    // The menu opens beside the button, its top at the button's top: the second tool is its second cell.
    Point corner = Global(window, short(r.right + 1), r.top);
    // A gap of 2 and half a button of 20 lead 12 pixels down. Across, one more cell of 22 leads to
    // 34, the centre of the second cell at 24 to 44.
    Point second { short(corner.v + 2 + 10), short(corner.h + 2 + 22 + 10) };
    // Held past the submenu delay (the press is long ago).
    EventRecord press = Press(Centre(6));
    toolbox::PostMouseMove(second);
    toolbox::PostMouseUp(second);
    // Moving the press 100 ticks back exceeds the set's submenu delay of 20, so the test need not
    // wait for the menu.
    long result = ClickInToolset(ts, Inside(6), 0, long(press.when) - 100);
    EXPECT_EQ(result, Code(0x80020000 | 52));
    EXPECT_EQ((**shapes).command, 52);
    // The button's old tool takes the exact slot of the chosen one, so the menu keeps its length
    // and the order of the others.
    EXPECT_EQ(Commands((**(**shapes).popOut).buttons), (std::vector<short> { 51, 50, 53 }));
}

TEST_F(ToolSetTest, SelectingByCommandFindsToolsInPopOutMenusToo)
{
    EXPECT_TRUE(SelectTSButton(ts, 12, false));
    EXPECT_EQ((**ts).currentTool, 2);
    EXPECT_EQ((**Nth(2)).state, kButtonPressed);

    // A tool of the pop-out menu takes the owner button's place.
    EXPECT_TRUE(SelectTSButton(ts, 53, true));
    // The current tool is the owner's place in the bar. Tools inside a pop-out menu have no place
    // number of their own there.
    EXPECT_EQ((**ts).currentTool, 6);
    EXPECT_EQ((**Nth(2)).state, kButtonUp);
    EXPECT_EQ((**Nth(6)).command, 53);

    // Menu buttons and unknown commands select nothing and leave no current tool.
    EXPECT_FALSE(SelectTSButton(ts, 40, true));
    // The failed selection still cleared the earlier one; 0 means that no tool is current.
    EXPECT_EQ((**ts).currentTool, 0);
    EXPECT_FALSE(SelectTSButton(ts, 999, true));
    EXPECT_FALSE(SelectTSButton(nullptr, 10, true));
}

TEST_F(ToolSetTest, AToolWindowFitsItsLayoutAndTakesClicks)
{
    WindowRef tools = NewCWindow(nullptr, &kContent, nullptr, true, documentProc, WindowRef(-1), false, 0);
    SizeWindow(tools, 100, 30, false);
    InstallToolset(tools, kTools);
    ASSERT_TRUE(IsToolWindow(tools));
    // The set keeps rows: its four columns stay, two rows.
    Rect content;
    GetPortBounds(GetWindowPort(tools), &content);
    // Four cells of 22 and a gap of 2 make 90, and two rows make 46: the window is narrowed and
    // made taller than the 100 by 30 it had.
    EXPECT_EQ(content.right - content.left, 4 * 22 + 2);
    EXPECT_EQ(content.bottom - content.top, 2 * 22 + 2);
    Str255 title;
    GetWTitle(tools, title);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(title + 1), title[0]), "Drawing tools");

    // The same call folds and unfolds the window: the first takes the content to a height of 0,
    // the second restores 46.
    IconiseWindow(tools);
    GetPortBounds(GetWindowPort(tools), &content);
    EXPECT_EQ(content.bottom - content.top, 0);
    IconiseWindow(tools);
    GetPortBounds(GetWindowPort(tools), &content);
    EXPECT_EQ(content.bottom - content.top, 46);

    UpdateTools(tools);
    button** second = GetTWButton(tools, 2);
    Point at = Global(tools, short((**second).bounds.left + 5), short((**second).bounds.top + 5));
    EventRecord press = Press(at);
    toolbox::PostMouseUp(at);
    EXPECT_EQ(ClickInToolWindow(tools, &press), Code(0x80020000 | 12));
    // The button itself is returned, not its place, so a hit on the first one equals the head of
    // the list.
    EXPECT_EQ(FindTWButton(tools, Point { 5, 5 }), GetTWButtonList(tools));
    EXPECT_TRUE(SelectTWButton(tools, 10));
    // Disposing of the set must also detach it from its window, which stays open and would
    // otherwise hand out a dead handle.
    DisposeToolset(GetToolWindowSet(tools));
    EXPECT_EQ(GetToolWindowSet(tools), nullptr);
}

} // namespace
