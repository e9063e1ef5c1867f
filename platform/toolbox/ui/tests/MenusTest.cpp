/*
 * Exercises the menu calls under GoogleTest with a virtual clock and a scripted event queue, then
 * checks returned choices, menu state and pixels of the screen. The tracking tests queue a gesture
 * first, take its press off with WaitNextEvent and hand over to MenuSelect or PopUpMenuSelect,
 * which consume the rest. A choice packs the menu ID into the high 16 bits and the item into the
 * low 16, and 0 means no choice. Fixtures reset events and menus before a test and dispose the
 * menus registered with Keep after it. Since tracking blocks until the gesture ends, anything that
 * must be seen while a menu is open is looked at from an event loop timer.
 */
#include "toolbox/ui/Menus.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/EventLoopTimers.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/Fonts.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/MenuBox.h"
#include "toolbox/ui/MenuPainter.h"
#include "toolbox/ui/Windows.h"

#include "support/CompiledResources.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The standard look: titles from 10 pixels in, boxes below the bar, 18-pixel text items and 9-pixel
// separators starting one pixel inside the box.
constexpr short kItemHeight = 18;

// Takes the horizontal coordinate first, while Point stores the vertical one first, so the two are
// swapped here. At(20, 10) is 20 pixels across and 10 down.
Point At(int h, int v)
{
    return Point { SInt16(v), SInt16(h) };
}

// A Pascal string: one length byte, then the characters. The text must not exceed 255 bytes,
// because the length byte holds no more and the copy uses the full size. The converted pointer
// refers into this object, so a temporary serves for the call it is passed to and no longer.
struct PString {
    explicit PString(const std::string& text)
    {
        bytes[0] = UInt8(text.size());
        std::memcpy(bytes + 1, text.data(), text.size());
    }
    operator ConstStr255Param() const { return bytes; }
    Str255 bytes {};
};

std::string Text(MenuRef menu, short item)
{
    Str255 s;
    // The length byte of s is read straight afterwards, so this relies on the call setting it even
    // for an item past the end; the insertion test expects empty text there.
    GetMenuItemText(menu, item, s);
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

// The items string goes through AppendMenu and is therefore parsed for metacharacters. The caller
// owns the menu and normally hands it to Keep.
MenuRef MakeMenu(MenuID id, const std::string& title, const std::string& items)
{
    MenuRef menu = NewMenu(id, PString(title));
    AppendMenu(menu, PString(items));
    return menu;
}

// The centre of an item of the box whose top is top, left at left, counting only text items above it.
Point ItemCentre(int left, int top, int item)
{
    // The extra pixel is the box's frame. ItemCentre(10, 22, 2) gives 30 across and 22 + 1 + 18 +
    // 9 = 50 down. An item below a separator needs its own sum, since a separator takes 9 pixels
    // and not 18.
    return At(left + 20, top + 1 + (item - 1) * kItemHeight + kItemHeight / 2);
}

// Owns the menus a test makes and supplies the common bar and gestures. Derived fixtures must call
// this SetUp and TearDown as well.
class MenusTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Time is virtual during a test, so tracking that waits for silence and timers that fire
        // at intervals do not depend on the machine's speed. Queued events and inserted menus are
        // dropped so that nothing carries over between tests.
        toolbox::UseVirtualClock(true);
        toolbox::ResetEvents();
        toolbox::ResetMenus();
    }

    void TearDown() override
    {
        // The bar is emptied before its menus are disposed, so its lists do not refer to a menu
        // that is going away.
        ClearMenuBar();
        for (MenuRef m : made)
            DisposeMenu(m);
        toolbox::UseVirtualClock(false);
    }

    // Registers a menu for disposal in TearDown and passes it through, so calls can be nested.
    // Keep a menu once; a test that disposes it itself must also take it out of made, or it would
    // be disposed twice.
    MenuRef Keep(MenuRef menu)
    {
        made.push_back(menu);
        return menu;
    }

    // A custom menu with that definition, sized; null when it cannot be made.
    MenuRef KeepCustom(MenuDefProcPtr definition, MenuID id)
    {
        MenuDefSpec spec {};
        spec.defType = kMenuDefProcPtr;
        spec.u.defProc = NewMenuDefUPP(definition);
        MenuRef custom = nullptr;
        if (CreateCustomMenu(&spec, id, 0, &custom) != noErr)
            return nullptr;
        // Sizing makes the definition set the menu's width and height, which a new custom menu
        // needs before its box is placed. Keep comes after the error check, so a failed creation
        // registers nothing.
        CalcMenuSize(Keep(custom));
        return custom;
    }

    // File | Edit, Edit holding a submenu 130.
    void MakeBar()
    {
        // The parenthesis disables Dimmed and the hyphen makes a separator, so the items are New
        // 1, Open 2, Dimmed 3, the separator 4 and Quit 5. Expected choices count the separator
        // too.
        file = Keep(MakeMenu(128, "File", "New/N;Open/O;(Dimmed/D;-;Quit/Q"));
        // The byte 0x1B in the place of a command key marks a submenu, and the mark byte then
        // holds its ID: 0x82 is 130, the menu made next.
        edit = Keep(MakeMenu(129, "Edit", "Undo/Z;More/\x1B!\x82"));
        sub = Keep(MakeMenu(130, "More", "One;Two"));
        InsertMenu(file, 0);
        InsertMenu(edit, 0);
        // Inserting with hierMenu makes the submenu findable by ID without giving it a title in
        // the bar.
        InsertMenu(sub, hierMenu);
        DrawMenuBar();
    }

    // Takes the press from the queue as the event loop would and tracks it.
    static SInt32 Select(const std::vector<Point>& path)
    {
        // The complete drag is queued beforehand: press at the first point, moves through the
        // others, release at the last. MenuSelect does not return until the tracking ends, so
        // nothing could be posted from here later.
        toolbox::PostDrag(path);
        EventRecord event;
        EXPECT_TRUE(WaitNextEvent(everyEvent, &event, 0, nullptr));
        EXPECT_EQ(event.what, mouseDown);
        SInt32 choice = MenuSelect(event.where);
        // Tracking must have used up the release. A button event left behind would be taken for
        // part of the next gesture.
        EXPECT_FALSE(EventAvail(mDownMask | mUpMask, &event)) << "the release stays queued";
        return choice;
    }

    static SInt32 KeyChoice(UInt16 keyCode, UInt16 modifiers)
    {
        toolbox::PostKey(keyCode, modifiers);
        EventRecord event;
        // Events ahead of the key-down are read and dropped. If the queue runs dry first, the loop
        // ends and the test fails with a choice of 0.
        while (WaitNextEvent(everyEvent, &event, 0, nullptr)) {
            if (event.what == keyDown)
                return SInt32(MenuEvent(&event));
        }
        ADD_FAILURE() << "no key-down";
        return 0;
    }

    // Menus to dispose at the end of the test, including the three below, which stay null until
    // MakeBar runs.
    std::vector<MenuRef> made;
    MenuRef file = nullptr;
    MenuRef edit = nullptr;
    MenuRef sub = nullptr;
};

TEST_F(MenusTest, MetacharactersBecomeItemAttributes)
{
    struct Case {
        const char* data;
        const char* text;
        bool enabled;
        UInt8 icon;
        UInt8 key;
        UInt8 mark;
        Style style;
    };
    // A slash introduces the command key, an exclamation mark the mark, a caret the icon, a
    // less-than sign a style letter, and an opening parenthesis disables the item. "(All^1!*<I/K"
    // thus leaves the text "All", disabled, marked with an asterisk, italic, with key K. An
    // unknown style letter or a slash with nothing after it is dropped from the text without
    // effect, and data starting with a hyphen becomes a plain separator.
    const Case cases[] = {
        { "Open/O", "Open", true, 0, 'O', 0, 0 },
        { "Bold<B<U", "Bold", true, 0, 0, 0, bold | underline },
        { "Checked!\x12", "Checked", true, 0, 0, checkMark, 0 },
        { "Picture^3", "Picture", true, 3, 0, 0, 0 },
        { "Dimmed(", "Dimmed", false, 0, 0, 0, 0 },
        { "(All^1!*<I/K", "All", false, 1, 'K', '*', italic },
        { "-", "-", false, 0, 0, 0, 0 },
        { "--- rule", "-", false, 0, 0, 0, 0 },
        { "Trailing/", "Trailing", true, 0, 0, 0, 0 },
        { "Odd<Z", "Odd", true, 0, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        // The menus share ID 1, which does no harm because none is inserted into the bar and they
        // are addressed by reference.
        MenuRef menu = Keep(MakeMenu(1, "M", c.data));
        ASSERT_EQ(CountMenuItems(menu), 1) << c.data;
        CharParameter key = 0, mark = 0;
        Style style = 0;
        GetItemCmd(menu, 1, &key);
        GetItemMark(menu, 1, &mark);
        GetItemStyle(menu, 1, &style);
        EXPECT_EQ(Text(menu, 1), c.text) << c.data;
        EXPECT_EQ(IsMenuItemEnabled(menu, 1), c.enabled) << c.data;
        EXPECT_EQ(key, c.key) << c.data;
        EXPECT_EQ(mark, c.mark) << c.data;
        EXPECT_EQ(style, c.style) << c.data;
    }
}

TEST_F(MenusTest, SeparatorsSplitItemsAndInsertionFollowsTheGivenItem)
{
    MenuRef menu = Keep(MakeMenu(1, "M", "A;B\rC"));
    ASSERT_EQ(CountMenuItems(menu), 3);
    // The number is the item to insert after. From A, B, C, "Top" after 0 comes first; X and Y
    // after 2 follow A in the order written; 99 is past the end and appends; -5 counts as 0 and
    // goes to the front.
    InsertMenuItem(menu, PString("Top"), 0);
    InsertMenuItem(menu, PString("X;Y"), 2);
    InsertMenuItem(menu, PString("End"), 99);
    InsertMenuItem(menu, PString("Negative"), -5);
    std::vector<std::string> texts;
    for (short i = 1; i <= CountMenuItems(menu); ++i)
        texts.push_back(Text(menu, i));
    EXPECT_EQ(texts, (std::vector<std::string> { "Negative", "Top", "A", "X", "Y", "B", "C", "End" }));

    // Removes "Negative", which leaves seven items; 0 and 99 name no item and change nothing. The
    // range from 6 for 10 items is cut at the end, so C and End go and Top, A, X, Y, B remain.
    DeleteMenuItem(menu, 1);
    DeleteMenuItem(menu, 0);
    DeleteMenuItem(menu, 99);
    EXPECT_EQ(DeleteMenuItems(menu, 6, 10), noErr);
    EXPECT_EQ(CountMenuItems(menu), 5);
    EXPECT_EQ(Text(menu, 5), "B");
    EXPECT_EQ(Text(menu, 6), "") << "past the last item";
}

TEST_F(MenusTest, LiteralTextKeepsMetacharacters)
{
    MenuRef menu = Keep(MakeMenu(1, "M", "x;y"));
    // Setting text takes the characters as they are, unlike AppendMenu, so this stays one item,
    // enabled and without a command key.
    SetMenuItemText(menu, 1, PString("Save/S;(As<B"));
    EXPECT_EQ(CountMenuItems(menu), 2);
    EXPECT_EQ(Text(menu, 1), "Save/S;(As<B");
    EXPECT_TRUE(IsMenuItemEnabled(menu, 1));
    // Starts at 1 so that the expected 0 must have been written by the call.
    CharParameter key = 1;
    GetItemCmd(menu, 1, &key);
    EXPECT_EQ(key, 0);

    // AppendMenu would turn data with a leading hyphen into a separator. Literal text does so just
    // when it is the hyphen alone, which also disables the item.
    SetMenuItemText(menu, 2, PString("-3 dB"));
    EXPECT_TRUE(IsMenuItemEnabled(menu, 2)) << "a leading hyphen alone is no separator";
    SetMenuItemText(menu, 2, PString("-"));
    EXPECT_FALSE(IsMenuItemEnabled(menu, 2)) << "\"-\" is a separator";
    EXPECT_EQ(AppendMenuItemText(menu, PString("a;b")), noErr);
    EXPECT_EQ(CountMenuItems(menu), 3);
    EXPECT_EQ(Text(menu, 3), "a;b");
}

TEST_F(MenusTest, AFontMenuListsTheInstalledFontsByName)
{
    MenuRef menu = Keep(MakeMenu(1, "Font", ""));
    // Fonts are counted from what the menu already holds, so the checks cover what AppendResMenu
    // adds.
    const UInt16 before = CountMenuItems(menu);
    AppendResMenu(menu, 'FONT');
    ASSERT_EQ(CountMenuItems(menu), before + 7);
    EXPECT_EQ(Text(menu, before + 1), "Courier");
    EXPECT_EQ(Text(menu, before + 2), "Geneva");
    EXPECT_EQ(Text(menu, before + 7), "Times");
    // Looks each listed name up again. GetFNum gives 0, the system font's number, for a name it
    // does not know, so this check catches both an unknown name and the system font being listed.
    for (UInt16 item = before + 1; item <= CountMenuItems(menu); ++item) {
        Str255 name;
        GetMenuItemText(menu, short(item), name);
        short number = -1;
        GetFNum(name, &number);
        EXPECT_NE(number, systemFont) << Text(menu, item);
    }
    AppendResMenu(menu, 'SND ');
    EXPECT_EQ(CountMenuItems(menu), before + 7);
}

TEST_F(MenusTest, EnablingMarksAndItemZero)
{
    MenuRef menu = Keep(MakeMenu(5, "M", "A;B;C"));
    DisableMenuItem(menu, 2);
    EXPECT_TRUE(IsMenuItemEnabled(menu, 1));
    EXPECT_FALSE(IsMenuItemEnabled(menu, 2));
    // Item 0 stands for the menu as a whole and has its own flag, so disabling it and enabling it
    // again keeps the states of the separate items.
    DisableMenuItem(menu, 0);
    EXPECT_FALSE(IsMenuItemEnabled(menu, 0));
    EXPECT_TRUE(IsMenuItemEnabled(menu, 1)) << "item 0 leaves the items' own states";
    EnableMenuItem(menu, 0);
    EnableMenuItem(menu, 2);
    EXPECT_TRUE(IsMenuItemEnabled(menu, 2));
    // This pair reaches the menu's flag and the items together, unlike the calls with item 0.
    DisableAllMenuItems(menu);
    EXPECT_FALSE(IsMenuItemEnabled(menu, 0));
    EXPECT_FALSE(IsMenuItemEnabled(menu, 3));
    EnableAllMenuItems(menu);
    EXPECT_TRUE(IsMenuItemEnabled(menu, 3));
    EXPECT_FALSE(IsMenuItemEnabled(menu, 4)) << "no such item";

    CharParameter mark = 0;
    CheckMenuItem(menu, 1, true);
    GetItemMark(menu, 1, &mark);
    EXPECT_EQ(mark, checkMark);
    CheckMenuItem(menu, 1, false);
    GetItemMark(menu, 1, &mark);
    EXPECT_EQ(mark, noMark);
    // The last argument becomes the character this menu uses to check items in place of checkMark.
    // It must read back as 0xC3, that is 195, and not sign-extended to -61.
    SetMenuFont(menu, 0, 0, char(0xC3));
    CheckMenuItem(menu, 3, true);
    GetItemMark(menu, 3, &mark);
    EXPECT_EQ(mark, 0xC3);

    UInt32 refCon = 0;
    EXPECT_EQ(SetMenuItemRefCon(menu, 2, 0xCAFEF00D), noErr);
    EXPECT_EQ(GetMenuItemRefCon(menu, 2, &refCon), noErr);
    EXPECT_EQ(refCon, 0xCAFEF00Du);
    // The menu has three items, so item 4 is refused with an error; the enabling and marking calls
    // have no result to report one with.
    EXPECT_EQ(SetMenuItemRefCon(menu, 4, 1), paramErr);

    // Calls on no menu do nothing.
    EnableMenuItem(nullptr, 1);
    CheckMenuItem(nullptr, 1, true);
    AppendMenu(nullptr, PString("x"));
    EXPECT_EQ(CountMenuItems(nullptr), 0);
}

TEST_F(MenusTest, SubmenuItemsCarryTheSubmenuID)
{
    MenuRef menu = Keep(MakeMenu(5, "M", "Sub/\x1B!\x82;Plain"));
    MenuID id = 0;
    EXPECT_EQ(GetMenuItemHierarchicalID(menu, 1, &id), noErr);
    EXPECT_EQ(id, 130);
    // Setting the key to hMenuCmd and the mark to an ID by hand gives the same submenu link as
    // parsed text does. Assigning ID 0 removes the link and clears the command key.
    SetItemCmd(menu, 2, hMenuCmd);
    SetItemMark(menu, 2, 140);
    EXPECT_EQ(GetMenuItemHierarchicalID(menu, 2, &id), noErr);
    EXPECT_EQ(id, 140);
    EXPECT_EQ(SetMenuItemHierarchicalID(menu, 2, 0), noErr);
    CharParameter key = 1;
    GetItemCmd(menu, 2, &key);
    EXPECT_EQ(key, 0);
}

TEST_F(MenusTest, BarKeepsOrderAndFindsMenusByID)
{
    MenuRef a = Keep(NewMenu(1, PString("A")));
    MenuRef b = Keep(NewMenu(2, PString("B")));
    MenuRef c = Keep(NewMenu(3, PString("C")));
    MenuRef s = Keep(NewMenu(4, PString("S")));
    // The second argument is the ID of the menu to insert before, and 0 appends. A and C are
    // appended, then B goes before ID 3, which gives A, B, C.
    InsertMenu(a, 0);
    InsertMenu(c, 0);
    InsertMenu(b, 3);
    InsertMenu(s, hierMenu);
    InsertMenu(Keep(NewMenu(1, PString("Again"))), 0);
    EXPECT_EQ(GetMenuHandle(1), a) << "the first of an id stays";
    EXPECT_EQ(GetMenuRef(4), s);

    // The list is a copy that the caller owns: B is still in it after being deleted from the bar.
    // SetMenuBar copies it back in, so the handle can be disposed right after.
    Handle list = GetMenuBar();
    ASSERT_NE(list, nullptr);
    DeleteMenu(2);
    EXPECT_EQ(GetMenuHandle(2), nullptr);
    ClearMenuBar();
    EXPECT_EQ(GetMenuHandle(1), nullptr);
    SetMenuBar(list);
    DisposeHandle(list);
    EXPECT_EQ(GetMenuHandle(2), b);
    EXPECT_EQ(GetMenuHandle(4), s);

    // B sits before C: its title lies left of C's.
    DrawMenuBar();
    // Highlighting turns a title's background black, so the first black pixel on row 2 is the
    // title's left edge. If none is found the answer is -1, and the comparisons below then fail
    // for either title.
    auto highlightedLeft = [](MenuID id) {
        HiliteMenu(id);
        for (short h = 0; h < 400; ++h) {
            if (toolbox::ScreenPixel(h, 2) == 0)
                return h;
        }
        return short(-1);
    };
    short bLeft = highlightedLeft(2);
    short cLeft = highlightedLeft(3);
    EXPECT_GT(bLeft, 0);
    EXPECT_LT(bLeft, cLeft);
    HiliteMenu(0);

    DisposeMenu(s);
    // The menu is gone already, so TearDown must not see it again.
    made.erase(std::find(made.begin(), made.end(), s));
    EXPECT_EQ(GetMenuHandle(4), nullptr) << "a disposed menu leaves the lists";
}

TEST_F(MenusTest, MenuBarPixels)
{
    MakeBar();
    const UInt32 white = 0xFFFFFF, black = 0;
    EXPECT_EQ(toolbox::ScreenPixel(3, 3), white);
    EXPECT_EQ(toolbox::ScreenPixel(300, 21), black) << "the line under the bar";
    // Counts the pixels that are not white on rows 4 to 17, inside the bar and clear of the line
    // at row 21.
    auto inkIn = [](int left, int right) {
        int ink = 0;
        for (int v = 4; v < 18; ++v)
            for (int h = left; h < right; ++h)
                ink += toolbox::ScreenPixel(SInt16(h), SInt16(v)) != 0xFFFFFF;
        return ink;
    };
    EXPECT_GT(inkIn(20, 45), 10) << "the title \"File\"";
    EXPECT_EQ(inkIn(400, 600), 0);

    HiliteMenu(128);
    // Column 12 lies within File's highlight, whose title begins at 10, and rows 2 and 19 are near
    // its top and bottom.
    EXPECT_EQ(toolbox::ScreenPixel(12, 2), black);
    EXPECT_EQ(toolbox::ScreenPixel(12, 19), black);
    HiliteMenu(0);
    EXPECT_EQ(toolbox::ScreenPixel(12, 2), white);

    HideMenuBar();
    EXPECT_FALSE(IsMenuBarVisible());
    EXPECT_EQ(toolbox::ScreenPixel(30, 10), toolbox::DesktopPixel()) << "the strip is desktop while hidden";
    ShowMenuBar();
    EXPECT_GT(inkIn(20, 45), 10);
}

TEST_F(MenusTest, MenuSelectAnswersTheItemUnderTheRelease)
{
    MakeBar();
    // A point within File's title; its box then opens at left 10, top 22.
    Point fileTitle = At(20, 10);
    struct Case {
        const char* what;
        std::vector<Point> path;
        SInt32 choice;
    };
    // The last point of a path is where the button is released. The separator follows three text
    // items, so its pixels run from 22 + 1 + 54 = 77 to 85, and the release at 81 falls in its
    // middle. Column 70 is over Edit, whose box opens at 60. Menu 128 with item 2 is expected as
    // 128 * 65536 + 2 = 8388610.
    const Case cases[] = {
        { "second item", { fileTitle, At(25, 40), ItemCentre(10, 22, 2) }, (128 << 16) | 2 },
        { "first item straight down", { fileTitle, ItemCentre(10, 22, 1) }, (128 << 16) | 1 },
        { "disabled item", { fileTitle, ItemCentre(10, 22, 3) }, 0 },
        { "separator", { fileTitle, At(30, 22 + 1 + 3 * kItemHeight + 4) }, 0 },
        { "outside", { fileTitle, ItemCentre(10, 22, 1), At(700, 500) }, 0 },
        { "across to the next menu", { fileTitle, At(70, 10), At(75, 10), ItemCentre(60, 22, 1) }, (129 << 16) | 1 },
    };
    for (const Case& c : cases) {
        SInt32 choice = Select(c.path);
        EXPECT_EQ(choice, c.choice) << c.what;
        // A choice leaves the title highlighted until the caller clears it, as an application does
        // once it has handled the command.
        HiliteMenu(0);
    }
}

TEST_F(MenusTest, MenuSelectRestoresTheScreenAndHonoursDisabledMenus)
{
    MakeBar();
    // Gives the area under File's box a colour that menus do not draw, so finding it at the probe
    // after tracking shows that the covered pixels were put back.
    toolbox::FillScreenRect(Rect { 22, 0, 200, 300 }, 0x123456);
    Point probe = ItemCentre(10, 22, 2);
    EXPECT_EQ(Select({ At(20, 10), probe }), (128 << 16) | 2);
    EXPECT_EQ(toolbox::ScreenPixel(probe.h, probe.v), 0x123456u);
    HiliteMenu(0);

    // Disabling the menu itself makes the same gesture yield nothing, although item 2 keeps its
    // own enabled state.
    DisableMenuItem(file, 0);
    EXPECT_EQ(Select({ At(20, 10), probe }), 0);
    EXPECT_EQ(toolbox::ScreenPixel(12, 2), 0xFFFFFFu) << "no choice: the title is unhighlighted";
}

// A hand that stops moving with the button held: timers keep firing while the menu is open, and the
// long stillness ends the tracking instead of hanging it.
TEST_F(MenusTest, TimersFireWhileAMenuIsHeldOpen)
{
    MakeBar();
    int fired = 0;
    EventLoopTimerRef timer = nullptr;
    auto count = [](EventLoopTimerRef, void* data) { ++*static_cast<int*>(data); };
    ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0.05, 0.05, count, &fired, &timer), noErr);
    toolbox::PostMouseDown(At(20, 10));
    // No release follows. When nothing more happens, tracking ends with the item under the held
    // button, whereas a menu left open by a click ends with no choice.
    toolbox::PostMouseMove(ItemCentre(10, 22, 2));
    EventRecord event;
    ASSERT_TRUE(WaitNextEvent(everyEvent, &event, 0, nullptr));
    EXPECT_EQ(MenuSelect(event.where), (128 << 16) | 2);
    EXPECT_GT(fired, 0);
    // The timer holds a pointer to the local counter, so it must be removed before the function
    // returns.
    RemoveEventLoopTimer(timer);
}

// A window under the menus that a timer paints while they are open, as a live picture does: the open menu stays on
// top of it, and once the menu closes the window draws where it was again (its update) and paints there from then on.
TEST_F(MenusTest, WindowDrawingWhileAMenuIsOpenStaysBehindIt)
{
    MakeBar();
    MenuRef popUp = Keep(MakeMenu(200, "Pop", "Red;Green;Blue"));
    InsertMenu(popUp, hierMenu);
    constexpr UInt32 kRed = 0xFF0000;
    // Shared between the test and the timer callback, which records what the screen shows just
    // after it has painted the window.
    struct Painter {
        WindowRef window = nullptr;
        Point inMenu {};
        Point outside {};
        int frames = 0;
        UInt32 seenInMenu = 0;
        UInt32 seenOutside = 0;
    } painter;
    const Rect content = { 40, 0, 400, 500 };
    ASSERT_EQ(
        CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &content, &painter.window), noErr);
    ShowWindow(painter.window);
    EventLoopTimerRef timer = nullptr;
    // Captures nothing so that it can serve as a plain callback; its state comes through data. It
    // runs in the middle of menu tracking, so it puts back the port it found.
    auto paint = [](EventLoopTimerRef, void* data) {
        auto* p = static_cast<Painter*>(data);
        GrafPtr saved;
        GetPort(&saved);
        SetPortWindowPort(p->window);
        const RGBColor red { 0xFFFF, 0, 0 };
        RGBForeColor(&red);
        Rect all;
        GetPortBounds(GetWindowPort(p->window), &all);
        PaintRect(&all);
        SetPort(saved);
        ++p->frames;
        p->seenInMenu = toolbox::ScreenPixel(p->inMenu.h, p->inMenu.v);
        p->seenOutside = toolbox::ScreenPixel(p->outside.h, p->outside.v);
    };
    ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0.05, 0.05, paint, &painter, &timer), noErr);

    struct Case {
        const char* what;
        bool bar;
        Point press;
        Point item;
        SInt32 choice;
    };
    // Item 2 of the pop-up is at 300 + 18 + 5 = 323, as item 1 starts at the given top of 300.
    const Case cases[] = {
        { "the bar's menu", true, At(20, 10), ItemCentre(10, 22, 2), (128 << 16) | 2 },
        { "a pop-up", false, At(305, 305), At(310, 300 + kItemHeight + 5), (200 << 16) | 2 },
    };
    for (const Case& c : cases) {
        toolbox::ResetEvents();
        painter.frames = 0;
        // Beside the item chosen, inside the box, and well away from the box.
        painter.inMenu = At(c.item.h + 5, c.item.v + kItemHeight);
        // The probe in the menu is one row below the chosen item, so item 3's row, not the
        // highlight, is sampled: 50 + 18 = 68 for the bar's menu. The outside probe lies in the
        // window's content and must turn red, which shows that painting went on while the menu was
        // open.
        painter.outside = At(480, 380);
        toolbox::PostMouseDown(c.press);
        toolbox::PostMouseMove(c.item);
        EventRecord event;
        ASSERT_TRUE(WaitNextEvent(mDownMask, &event, 0, nullptr)) << c.what;
        SInt32 choice = c.bar ? MenuSelect(event.where) : PopUpMenuSelect(popUp, 300, 300, 1);
        EXPECT_EQ(choice, c.choice) << c.what;
        HiliteMenu(0);
        ASSERT_GT(painter.frames, 0) << c.what;
        EXPECT_EQ(painter.seenOutside, kRed) << c.what;
        EXPECT_NE(painter.seenInMenu, kRed) << c.what << ": the window painted over the open menu";

        RgnHandle update = NewRgn();
        GetWindowRegion(painter.window, kWindowUpdateRgn, update);
        // The window's update region is in global coordinates, so the screen point can be tested
        // directly.
        EXPECT_TRUE(PtInRgn(painter.inMenu, update)) << c.what << ": what the menu covered is drawn again";
        DisposeRgn(update);
        paint(timer, &painter);
        EXPECT_EQ(painter.seenInMenu, kRed) << c.what << ": the window draws there again once the menu is gone";
        // This pair empties the update region, so the next case finds in it just what its own menu
        // covered.
        BeginUpdate(painter.window);
        EndUpdate(painter.window);
    }
    // The callback paints the window, so the timer goes before the window does.
    RemoveEventLoopTimer(timer);
    DisposeWindow(painter.window);
}

// A click on a title leaves its menu open: the mouse then moves with the button up, and the next click
// chooses an item, or closes the menu when it falls on the title or off the menus; escape and
// command-period close it too. Only a choice leaves the title highlighted.
TEST_F(MenusTest, AClickedMenuStaysOpenUntilTheNextClick)
{
    MakeBar();
    Point fileTitle = At(20, 10);
    Point more = ItemCentre(60, 22, 2);
    Point editTitle = At(more.h - 10, 10);
    // The width is needed to find the submenu and is not valid until the menu has been sized. The
    // submenu opens to the right of Edit's box with its first item level with More, so its second
    // item is one row further down.
    CalcMenuSize(edit);
    Point inSubmenu = At(60 + GetMenuWidth(edit) + 20, more.v + kItemHeight);
    struct Case {
        const char* what;
        std::function<void()> post;
        SInt32 choice;
    };
    const Case cases[] = {
        { "an item", [&] { toolbox::PostClick(ItemCentre(10, 22, 2)); }, (128 << 16) | 2 },
        { "after moving across to another menu",
            [&] {
                toolbox::PostMouseMove(At(40, 10));
                toolbox::PostMouseMove(editTitle);
                toolbox::PostClick(ItemCentre(60, 22, 1));
            },
            (129 << 16) | 1 },
        { "a held drag between items",
            [&] {
                toolbox::PostDrag({ ItemCentre(10, 22, 1), ItemCentre(10, 22, 2) });
            },
            (128 << 16) | 2 },
        { "a disabled item first",
            [&] {
                toolbox::PostClick(ItemCentre(10, 22, 3));
                toolbox::PostClick(ItemCentre(10, 22, 1));
            },
            (128 << 16) | 1 },
        { "a submenu's item",
            [&] {
                toolbox::PostMouseMove(editTitle);
                toolbox::PostClick(more);
                // Enters the submenu level with More and goes down from there, without crossing
                // other items of Edit.
                toolbox::PostMouseMove(At(inSubmenu.h, more.v));
                toolbox::PostClick(inSubmenu);
            },
            (130 << 16) | 2 },
        { "off the menus", [&] { toolbox::PostClick(At(700, 500)); }, 0 },
        { "the title again", [&] { toolbox::PostClick(fileTitle); }, 0 },
        { "escape", [] { toolbox::PostKey(kVKEscape); }, 0 },
        { "command-period", [] { toolbox::PostKey(kVKPeriod, cmdKey); }, 0 },
        { "a hand that goes away", [] {}, 0 },
    };
    // Each case starts with the click that opens File, then adds what the hand does next. The last
    // one adds nothing, so the silence has to close the menu.
    for (const Case& c : cases) {
        toolbox::PostClick(fileTitle);
        c.post();
        EventRecord event;
        ASSERT_TRUE(WaitNextEvent(mDownMask, &event, 0, nullptr));
        EXPECT_EQ(MenuSelect(event.where), c.choice) << c.what;
        EXPECT_FALSE(EventAvail(mDownMask | mUpMask, &event)) << c.what << ": the clicks went to the menu";
        bool titleLit = false;
        for (short h = 0; h < 300; ++h)
            titleLit = titleLit || toolbox::ScreenPixel(h, 2) == 0;
        // A lit title is black on row 2. It must stay lit exactly when there is a choice.
        EXPECT_EQ(titleLit, c.choice != 0) << c.what;
        HiliteMenu(0);
        // Clears what a case may leave behind, such as moves or key events, before the next click
        // is posted.
        FlushEvents(everyEvent, 0);
    }
    // Unlike a click, a press that has been out to an item and comes back to the title closes the
    // menu on release.
    EXPECT_EQ(Select({ fileTitle, ItemCentre(10, 22, 1), fileTitle }), 0) << "a drag back onto the title";
}

// While a clicked menu is open, the item under the mouse is highlighted and every shortcut is drawn as this
// desktop writes it, right-aligned, with room between it and the item's text.
TEST_F(MenusTest, AnOpenMenuShowsTheHighlightAndTheShortcuts)
{
    MakeBar();
    CalcMenuSize(file);
    // The last column of the box, which opens at 10 and is as wide as the menu.
    const short right = short(10 + GetMenuWidth(file) - 1);
    struct Row {
        const char* label;
        short top;
    };
    // Three text rows and the separator lie above Quit, which gives 22 + 1 + 54 + 9 = 86.
    const short quitTop = 22 + 1 + 3 * kItemHeight + 9;
    // Open, under the mouse, is highlighted: its row is all ink.
    const Row rows[] = { { "Ctrl+N", 23 }, { "Ctrl+D", 23 + 2 * kItemHeight }, { "Ctrl+Q", quitTop } };
    // The ink columns of an item's row, left to right, as runs [first, last].
    auto inkRuns = [&](short top) {
        std::vector<std::pair<int, int>> runs;
        for (int h = 11; h < right; ++h) {
            bool ink = false;
            for (int v = top + 2; v < top + kItemHeight - 2 && !ink; ++v)
                ink = toolbox::ScreenPixel(SInt16(h), SInt16(v)) != 0xFFFFFF;
            if (ink && !runs.empty() && runs.back().second == h - 1)
                runs.back().second = h;
            else if (ink)
                runs.emplace_back(h, h);
        }
        return runs;
    };
    // The colours start at 1, neither black nor white, so values that were never filled in cannot
    // pass.
    struct Seen {
        bool open = false;
        UInt32 hilited = 1;
        UInt32 plain = 1;
        std::vector<std::vector<std::pair<int, int>>> rowRuns;
    } seen;
    // Runs from the timer while MenuSelect is tracking, the one time the box is on the screen. It
    // posts escape at the end so that the tracking returns.
    std::function<void()> look = [&] {
        seen.open = true;
        Point second = ItemCentre(10, 22, 2);
        seen.hilited = toolbox::ScreenPixel(12, second.v);
        seen.plain = toolbox::ScreenPixel(12, SInt16(second.v - kItemHeight));
        for (const Row& row : rows)
            seen.rowRuns.push_back(inkRuns(row.top));
        toolbox::PostKey(kVKEscape);
    };
    EventLoopTimerRef timer = nullptr;
    auto fire = [](EventLoopTimerRef, void* data) { (*static_cast<std::function<void()>*>(data))(); };
    // An interval of 0 makes the timer fire once. The half second lets the click and the move be
    // handled first, and must stay shorter than the silence that closes a menu.
    ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0.5, 0, fire, &look, &timer), noErr);
    toolbox::PostClick(At(20, 10));
    toolbox::PostMouseMove(ItemCentre(10, 22, 2));
    EventRecord event;
    ASSERT_TRUE(WaitNextEvent(mDownMask, &event, 0, nullptr));
    EXPECT_EQ(MenuSelect(event.where), 0);
    RemoveEventLoopTimer(timer);

    ASSERT_TRUE(seen.open);
    EXPECT_EQ(seen.hilited, 0u);
    EXPECT_EQ(seen.plain, 0xFFFFFFu);
    ASSERT_EQ(seen.rowRuns.size(), std::size(rows));
    toolbox::MenuFont font;
    // Works backwards from the right edge, where the shortcut must end, using its measured width.
    // Two pixels of tolerance cover glyphs whose ink does not fill their width.
    for (size_t i = 0; i < std::size(rows); ++i) {
        const auto& runs = seen.rowRuns[i];
        ASSERT_GE(runs.size(), 2u) << rows[i].label;
        // The shortcut ends the margin before the right edge and starts its width before that.
        int labelRight = right - 9;
        int labelLeft = labelRight - toolbox::MenuPainter::Width(rows[i].label, font);
        EXPECT_NEAR(runs.back().second, labelRight - 1, 2) << rows[i].label;
        // The first run that reaches the expected start belongs to the shortcut and the one before
        // it to the item's text. With labelLeft at 100, a run [60, 66] is passed over and [101,
        // 107] is taken; the gap is then 101 - 66 = 35.
        auto first = std::find_if(runs.begin(), runs.end(), [&](auto& run) { return run.second >= labelLeft - 2; });
        ASSERT_NE(first, runs.end()) << rows[i].label;
        EXPECT_NEAR(first->first, labelLeft, 2) << rows[i].label;
        ASSERT_NE(first, runs.begin()) << rows[i].label;
        EXPECT_GE(first->first - std::prev(first)->second, 12) << rows[i].label << ": the gap after the text";
    }
}

TEST_F(MenusTest, ShortcutsAreWrittenWithTheDesktopsModifierNames)
{
    struct Case {
        UInt8 key;
        UInt8 modifiers;
        const char* text;
    };
    // With no modifiers the key goes with command, which is written as Ctrl, and option is written
    // as Alt. When control is wanted too, it takes the name Ctrl and command becomes Super, so the
    // two stay distinct. The no-command flag drops the command part. Letters are shown in upper
    // case, and neither a zero key nor the submenu code has a shortcut.
    const Case cases[] = {
        { 'Q', kMenuNoModifiers, "Ctrl+Q" },
        { 'q', kMenuNoModifiers, "Ctrl+Q" },
        { 'S', kMenuShiftModifier, "Ctrl+Shift+S" },
        { 'W', kMenuOptionModifier, "Ctrl+Alt+W" },
        { 'W', kMenuOptionModifier | kMenuShiftModifier, "Ctrl+Alt+Shift+W" },
        { 'K', kMenuControlModifier, "Super+Ctrl+K" },
        { 'K', kMenuNoCommandModifier | kMenuShiftModifier, "Shift+K" },
        { ',', kMenuNoModifiers, "Ctrl+," },
        { 0, kMenuNoModifiers, "" },
        { hMenuCmd, kMenuNoModifiers, "" },
    };
    for (const Case& c : cases) {
        toolbox::MenuItemRecord item;
        item.command = c.key;
        item.modifiers = c.modifiers;
        EXPECT_EQ(toolbox::MenuBox::ShortcutText(item), c.text) << c.text;
    }
}

TEST_F(MenusTest, HierarchicalChoice)
{
    MakeBar();
    // Edit's title lies after File's: find it by its highlight.
    Point more = ItemCentre(60, 22, 2);
    // This local point hides the fixture's edit menu, which is why the menu is reached through
    // this.
    Point edit = At(more.h - 10, 10);
    CalcMenuSize(this->edit);
    short inSubmenu = short(60 + GetMenuWidth(this->edit) + 20);
    SInt32 choice
        = Select({ edit, ItemCentre(60, 22, 1), more, At(inSubmenu, more.v), At(inSubmenu, more.v + kItemHeight) });
    EXPECT_EQ(choice, (130 << 16) | 2);
    HiliteMenu(0);
    // Releasing on an item that opens a submenu is no command, so the answer is 0.
    EXPECT_EQ(Select({ edit, more }), 0) << "the submenu's own item is no choice";
}

TEST_F(MenusTest, CommandKeys)
{
    MakeBar();
    MenuRef save = Keep(MakeMenu(140, "Save", "Save/S;Save As/S"));
    // Both items have the key S and differ only in the shift modifier, so a match must take the
    // modifiers into account.
    ASSERT_EQ(SetMenuItemModifiers(save, 2, kMenuShiftModifier), noErr);
    InsertMenu(save, 0);

    // MenuKey gets a character alone, in either case. The checks further down go through
    // MenuEvent, which also sees the modifiers of the key event.
    EXPECT_EQ(MenuKey('n'), (128 << 16) | 1);
    EXPECT_EQ(MenuKey('N'), (128 << 16) | 1);
    EXPECT_EQ(MenuKey('z'), (129 << 16) | 1);
    EXPECT_EQ(MenuKey('d'), 0) << "a disabled item";
    EXPECT_EQ(MenuKey('x'), 0);
    DisableMenuItem(file, 0);
    EXPECT_EQ(MenuKey('n'), 0) << "a disabled menu";
    EnableMenuItem(file, 0);

    const UInt16 kS = 1;
    EXPECT_EQ(KeyChoice(kS, cmdKey), (140 << 16) | 1);
    EXPECT_EQ(KeyChoice(kS, cmdKey | shiftKey), (140 << 16) | 2);
    // Modifiers must match exactly: option is in neither shortcut, so the press does not fall back
    // to plain Save.
    EXPECT_EQ(KeyChoice(kS, cmdKey | optionKey), 0);
    EXPECT_EQ(KeyChoice(kS, 0), 0) << "no command key";
}

// Rows of 20 pixels, 40 wide; the placement message puts the top in h and the left in v.
void GridDefinition(short message, MenuRef menu, Rect* menuRect, Point hitPt, short* whichItem)
{
    // Answers the four messages the tests need. The size message comes from CalcMenuSize, the
    // others while the menu is popped up and tracked.
    switch (message) {
    case kMenuSizeMsg:
        SetMenuWidth(menu, 40);
        SetMenuHeight(menu, 60);
        break;
    // For a pop-up at top 200, left 100, the point arrives with h = 200 and v = 100, and the box
    // becomes 200 to 260 down and 100 to 140 across.
    case kMenuPopUpMsg:
        *menuRect = Rect { hitPt.h, hitPt.v, SInt16(hitPt.h + 60), SInt16(hitPt.v + 40) };
        break;
    case kMenuFindItemMsg: {
        // In this message the last argument points to a tracking record rather than to an item
        // number.
        auto data = reinterpret_cast<MDEFFindItemData*>(whichItem);
        bool inside = hitPt.h >= menuRect->left && hitPt.h < menuRect->right && hitPt.v >= menuRect->top
            && hitPt.v < menuRect->bottom;
        // The bounds exclude the right and bottom edges, so the row stays within 1 to 3. A hit at
        // 245 in a box with its top at 200 gives 45 / 20 + 1 = 3, and a point outside gives 0.
        data->trackingData.itemSelected = inside ? MenuItemIndex((hitPt.v - menuRect->top) / 20 + 1) : 0;
        break;
    }
    case kMenuDrawMsg:
        toolbox::FillScreenRect(*menuRect, 0x00FF00);
        break;
    default:
        break;
    }
}

TEST_F(MenusTest, PopUpMenus)
{
    MenuRef menu = Keep(MakeMenu(200, "", "Red;Green;Blue"));
    // The release is at 300 + 36 + 5 = 341, in the third row, which covers 336 to 353.
    toolbox::PostDrag({ At(305, 305), At(310, 300 + kItemHeight * 2 + 5) });
    EventRecord event;
    ASSERT_TRUE(WaitNextEvent(everyEvent, &event, 0, nullptr));
    // Item 1 lies at the given top: item 3 two rows lower.
    EXPECT_EQ(PopUpMenuSelect(menu, 300, 300, 1), (200 << 16) | 3);

    MenuRef custom = KeepCustom(GridDefinition, 300);
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(GetMenuWidth(custom), 40);
    EXPECT_EQ(GetMenuHeight(custom), 60);
    // PopUpMenuSelect takes top before left, so the box below starts at 200 down and 100 across.
    // The press falls in row 1 and the release in row 3.
    toolbox::PostDrag({ At(105, 205), At(110, 245) });
    ASSERT_TRUE(WaitNextEvent(everyEvent, &event, 0, nullptr));
    EXPECT_EQ(PopUpMenuSelect(custom, 200, 100, 1), (300 << 16) | 3);
    EXPECT_NE(toolbox::ScreenPixel(110, 245), 0x00FF00u) << "what the box covered is back";

    // The specification names a procedure but leaves the pointer null, and the call must reject
    // it.
    MenuDefSpec spec {};
    spec.defType = kMenuDefProcPtr;
    EXPECT_EQ(CreateCustomMenu(&spec, 301, 0, &custom), paramErr);
    EXPECT_EQ(PopUpMenuSelect(nullptr, 0, 0, 1), 0);
}

// A click on a pop-up (released where it went down, over the item it pops at) leaves the menu open as a click on a
// title does: the next click chooses an item, or closes the menu off it; a press dragged to an item chooses it at
// once, even when the caller followed the drag before popping the menu.
TEST_F(MenusTest, AClickedPopUpStaysOpenUntilTheNextClick)
{
    MakeBar();
    MenuRef popUp = Keep(MakeMenu(200, "", "Red;(Green;Blue"));
    // Item 1 starts exactly at the top passed to PopUpMenuSelect, without the frame pixel that
    // ItemCentre adds for a box.
    auto item = [](int n) { return At(310, 300 + (n - 1) * kItemHeight + kItemHeight / 2); };
    const Point press = At(305, 305);
    struct Case {
        const char* what;
        std::function<void()> post;
        SInt32 choice;
        bool followedFirst = false; // the caller took the hand's first movement before popping the menu
    };
    const Case cases[] = {
        { "dragged to an item",
            [&] {
                toolbox::PostDrag({ press, item(3) });
            },
            (200 << 16) | 3 },
        { "dragged off the menu",
            [&] {
                toolbox::PostDrag({ press, At(700, 500) });
            },
            0 },
        { "dragged away and back to where it went down",
            [&] {
                // The press point lies over item 1. Having left it once, the gesture is a drag and
                // no longer a click, so the release there chooses item 1.
                toolbox::PostDrag({ press, item(3), press });
            },
            (200 << 16) | 1 },
        { "followed by the caller, then released on an item",
            [&] {
                toolbox::PostDrag({ press, item(3) });
            },
            (200 << 16) | 3, true },
        { "a click, then a click on an item",
            [&] {
                toolbox::PostClick(press);
                toolbox::PostClick(item(3));
            },
            (200 << 16) | 3 },
        { "a click that shook a pixel, then a click on the item under it",
            [&] {
                // One pixel of movement still counts as a click, so the menu stays open and the
                // second click makes the choice.
                toolbox::PostDrag({ press, At(306, 306) });
                toolbox::PostClick(item(1));
            },
            (200 << 16) | 1 },
        { "a click, a disabled item, then an item",
            [&] {
                toolbox::PostClick(press);
                // A click on the disabled item is swallowed without closing the menu; the click
                // after it decides.
                toolbox::PostClick(item(2));
                toolbox::PostClick(item(3));
            },
            (200 << 16) | 3 },
        { "a click, then a held drag between items",
            [&] {
                toolbox::PostClick(press);
                toolbox::PostMouseMove(item(3));
                toolbox::PostDrag({ item(3), item(1) });
            },
            (200 << 16) | 1 },
        { "a click, then one off the menu",
            [&] {
                toolbox::PostClick(press);
                toolbox::PostClick(At(700, 500));
            },
            0 },
        { "a click, then one on a title of the bar",
            [&] {
                toolbox::PostClick(press);
                // The click closes the pop-up and is used up by that; it does not go on to open
                // the File menu.
                toolbox::PostClick(At(20, 10));
            },
            0 },
        { "a click, then escape",
            [&] {
                toolbox::PostClick(press);
                toolbox::PostKey(kVKEscape);
            },
            0 },
        { "a click, then command-period",
            [&] {
                toolbox::PostClick(press);
                toolbox::PostKey(kVKPeriod, cmdKey);
            },
            0 },
        { "a click, then a hand that goes away", [&] { toolbox::PostClick(press); }, 0 },
    };
    for (const Case& c : cases) {
        toolbox::ResetEvents();
        c.post();
        EventRecord event;
        ASSERT_TRUE(WaitNextEvent(mDownMask, &event, 0, nullptr)) << c.what;
        if (c.followedFirst) {
            // The caller's own check for a held button takes the first movement out of the queue.
            // The pop-up must still recognise the drag, though it no longer sees that movement.
            EXPECT_TRUE(StillDown()) << c.what;
        }
        // Read before the menu opens and compared afterwards, which shows that the box was removed
        // and what it covered restored.
        const UInt32 under = toolbox::ScreenPixel(item(3).h, item(3).v);
        EXPECT_EQ(PopUpMenuSelect(popUp, 300, 300, 1), c.choice) << c.what;
        EXPECT_FALSE(EventAvail(mDownMask | mUpMask, &event)) << c.what << ": the clicks went to the menu";
        EXPECT_EQ(toolbox::ScreenPixel(item(3).h, item(3).v), under) << c.what << ": the menu closed";
    }
}

// Escape or command-period while the button holds a menu open closes it with no choice, even when the release
// then falls on an item; the release stays for the event loop. A release queued before the tracking began (behind
// a key) ends it at once, with the choice under it.
TEST_F(MenusTest, EscapeOrAnEarlyReleaseEndsAHeldMenu)
{
    MakeBar();
    MenuRef popUp = Keep(MakeMenu(200, "", "Red;Green;Blue"));
    Point green = At(310, 300 + kItemHeight + 5);
    Point fileItem = ItemCentre(10, 22, 2);
    // The press moves onto the second item and a key comes; with a release, it falls on that item.
    struct Case {
        const char* what;
        bool bar;
        UInt16 key;
        UInt16 modifiers;
        bool release;
        SInt32 choice;
    };
    // A key of 0 without modifiers is an ordinary key and does not cancel, so the release queued
    // behind it still chooses item 2. In the second case no release is posted at all, and the
    // cancelling key has to end the tracking by itself.
    const Case cases[] = {
        { "escape in a pop-up", false, kVKEscape, 0, true, 0 },
        { "command-period in a pop-up, the button still held", false, kVKPeriod, cmdKey, false, 0 },
        { "escape in the bar's menu", true, kVKEscape, 0, true, 0 },
        { "a pop-up's release behind a key", false, 0, 0, true, (200 << 16) | 2 },
        { "the bar's release behind a key", true, 0, 0, true, (128 << 16) | 2 },
    };
    for (const Case& c : cases) {
        toolbox::ResetEvents();
        toolbox::PostMouseDown(c.bar ? At(20, 10) : At(305, 305));
        Point item = c.bar ? fileItem : green;
        toolbox::PostMouseMove(item);
        toolbox::PostKey(c.key, c.modifiers);
        if (c.release)
            toolbox::PostMouseUp(item);
        EventRecord event;
        ASSERT_TRUE(WaitNextEvent(mDownMask, &event, 0, nullptr));
        UInt32 under = toolbox::ScreenPixel(item.h, item.v);
        UInt32 start = TickCount();
        SInt32 choice = c.bar ? MenuSelect(event.where) : PopUpMenuSelect(popUp, 300, 300, 1);
        EXPECT_EQ(choice, c.choice) << c.what;
        // Ten ticks are a sixth of a second. Tracking that missed the cancel or the early release
        // would go on until the silence ended it.
        EXPECT_LT(TickCount() - start, 10u) << c.what << ": no wait for the silence";
        EXPECT_EQ(toolbox::ScreenPixel(item.h, item.v), under) << c.what << ": the menu closed";
        HiliteMenu(0);
    }

    // An escape after the release is no part of the tracking: it stays for whoever reads the events next.
    toolbox::ResetEvents();
    toolbox::PostDrag({ At(305, 305), green });
    toolbox::PostKey(kVKEscape);
    EventRecord event;
    ASSERT_TRUE(WaitNextEvent(mDownMask, &event, 0, nullptr));
    EXPECT_EQ(PopUpMenuSelect(popUp, 300, 300, 1), (200 << 16) | 2);
    // The escape was posted after the release, so tracking must have stopped before reaching it
    // and left it in the queue to be found here.
    EXPECT_TRUE(CheckEventQueueForUserCancel());
}

// What a definition that draws with QuickDraw saw of its box on the screen.
UInt32 sPaintedPixel = 0;

void QuickDrawGridDefinition(short message, MenuRef menu, Rect* menuRect, Point hitPt, short* whichItem)
{
    // Sizing, placing and hit testing are shared with the other definition; drawing alone differs.
    if (message != kMenuDrawMsg) {
        GridDefinition(message, menu, menuRect, hitPt, whichItem);
        return;
    }
    const RGBColor green { 0, 0xFFFF, 0 };
    // Sets no port of its own, so the paint lands in the box just when the menu code has made a
    // port covering the whole screen current.
    RGBForeColor(&green);
    PaintRect(menuRect);
    // The middle of the box, which is 40 wide and 60 high.
    sPaintedPixel = toolbox::ScreenPixel(SInt16(menuRect->left + 20), SInt16(menuRect->top + 30));
}

// A custom menu draws in global coordinates on the whole screen, whatever port is current (a dialog's, moved and
// clipped), and that port is current again afterwards.
TEST_F(MenusTest, CustomMenusDrawOnTheScreenWhateverPortIsCurrent)
{
    CGrafPtr dialogLike = CreateNewPort();
    ASSERT_NE(dialogLike, nullptr);
    SetPort(dialogLike);
    // Moves the port's origin and clips it to 10 by 10 pixels. Had the menu drawn through this
    // port, the box would be shifted or cut away and the pixel read back would not be green.
    SetOrigin(-60, -60);
    Rect small { 0, 0, 10, 10 };
    ClipRect(&small);
    MenuRef custom = KeepCustom(QuickDrawGridDefinition, 302);
    ASSERT_NE(custom, nullptr);
    sPaintedPixel = 0;
    toolbox::PostDrag({ At(105, 205), At(110, 245) });
    EventRecord event;
    ASSERT_TRUE(WaitNextEvent(everyEvent, &event, 0, nullptr));
    EXPECT_EQ(PopUpMenuSelect(custom, 200, 100, 1), (302 << 16) | 3);
    // The top byte is masked off, so just the red, green and blue parts are compared.
    EXPECT_EQ(sPaintedPixel & 0x00FFFFFF, 0x00FF00u);
    GrafPtr current = nullptr;
    GetPort(&current);
    EXPECT_EQ(current, dialogLike);
    // The port is current again at this point, so it is deselected before being disposed.
    SetPort(nullptr);
    DisposePort(dialogLike);
}

// A resource file compiled by the resource compiler, open while the test runs.
class MenuResources : public MenusTest {
protected:
    void SetUp() override
    {
        MenusTest::SetUp();
        // The counter gives each test of the process its own folder, so their compiled files do
        // not meet.
        std::string folder = quorvex_test::TestHome().MakeFolder("menus-" + std::to_string(++sCount));
        // In the mask of enabled items the lowest bit is item 1. 0x7FFFFFFD ends in binary 1101,
        // so item 2, Close, is disabled; the menu's own state is the separate word after the mask.
        // Menu bar 129 names a menu 999 that the file does not contain.
        const std::string source
            = "resource 'MENU' (128) { 128, textMenuProc, 0x7FFFFFFD, enabled, \"File\", {\n"
              "  \"New\", noIcon, \"N\", noMark, plain;\n"
              "  \"Close\", noIcon, \"W\", noMark, plain;\n"
              "  \"-\", noIcon, noKey, noMark, plain;\n"
              "  \"Recent\", noIcon, hierarchicalMenu, 131, bold; } };\n"
              "resource 'MENU' (129) { 129, 0, allEnabled, disabled, \"Edit\", { \"Copy\", noIcon, \"C\", noMark, "
              "plain; } };\n"
              "resource 'MENU' (131) { 131, 0, allEnabled, enabled, \"Recent\", { \"a.tif\", noIcon, noKey, "
              "noMark, plain; } };\n"
              "resource 'MBAR' (128) { 128, 129 };\n"
              "resource 'MBAR' (129) { 128, 999 };\n"
              "resource 'MENU' (130) $\"0082 0000 0000 0000 0000 FFFFFFFF 04 4669\";\n"
              "resource 'MENU' (132) $\"0084 0000 0000 0000 0000 FFFFFFFF 01 41 03 4E65\";\n"
              "resource 'MBAR' (130) $\"0003 0080\";\n";
        file = OpenCompiledResources(folder, "Menus", source);
        ASSERT_NE(file, kResFileNotOpened);
    }

    void TearDown() override
    {
        // TearDown also runs when SetUp has failed, so the file is closed only if it was opened.
        if (file != kResFileNotOpened)
            CloseResFile(file);
        MenusTest::TearDown();
    }

    // Hides the File menu reference of the base fixture: within this class and its tests the name
    // means the open resource file.
    ResFileRefNum file = kResFileNotOpened;
    static inline int sCount = 0;
};

TEST_F(MenuResources, MenuBarFromResources)
{
    // Loads the menus the bar lists as well as the list itself. They are then found by ID and
    // passed to Keep for disposal.
    Handle list = GetNewMBar(128);
    ASSERT_NE(list, nullptr);
    SetMenuBar(list);
    DisposeHandle(list);
    MenuRef fileMenu = Keep(GetMenuHandle(128));
    MenuRef editMenu = Keep(GetMenuHandle(129));
    ASSERT_NE(fileMenu, nullptr);
    ASSERT_NE(editMenu, nullptr);
    // Submenu 131 is not in the bar's list, so it has to be loaded and inserted separately before
    // the Recent item can open it.
    MenuRef recent = Keep(GetMenu(131));
    ASSERT_NE(recent, nullptr);
    InsertMenu(recent, hierMenu);

    Str255 title;
    GetMenuTitle(fileMenu, title);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "File");
    EXPECT_EQ(CountMenuItems(fileMenu), 4);
    EXPECT_TRUE(IsMenuItemEnabled(fileMenu, 1));
    EXPECT_FALSE(IsMenuItemEnabled(fileMenu, 2)) << "enable flag of item 2 clear";
    EXPECT_FALSE(IsMenuItemEnabled(fileMenu, 3)) << "separator";
    MenuID hier = 0;
    GetMenuItemHierarchicalID(fileMenu, 4, &hier);
    EXPECT_EQ(hier, 131);
    Style style = 0;
    GetItemStyle(fileMenu, 4, &style);
    EXPECT_EQ(style, bold);
    EXPECT_FALSE(IsMenuItemEnabled(editMenu, 0));
    EXPECT_GT(GetMenuWidth(fileMenu), 0);
    // One pixel of frame above and below, three text rows and a separator: 2 + 54 + 9 = 65.
    EXPECT_EQ(GetMenuHeight(fileMenu), 2 + 3 * kItemHeight + 9);

    EXPECT_EQ(MenuKey('n'), (128 << 16) | 1);
    EXPECT_EQ(MenuKey('w'), 0);
    EXPECT_EQ(MenuKey('c'), 0) << "Edit is disabled";
    DrawMenuBar();
    // Recent comes after two text items and the separator, so its centre is at 22 + 1 + 36 + 9 + 9
    // = 77. The submenu's first item is level with it, so the last move is purely sideways.
    Point recentItem = At(30, 22 + 1 + 2 * kItemHeight + 9 + kItemHeight / 2);
    Point inSubmenu = At(10 + GetMenuWidth(fileMenu) + 20, recentItem.v);
    EXPECT_EQ(Select({ At(20, 10), recentItem, inSubmenu }), (131 << 16) | 1);
}

TEST_F(MenuResources, BrokenOrMissingResourcesGiveNoMenu)
{
    EXPECT_EQ(GetMenu(500), nullptr);
    EXPECT_EQ(ResError(), resNotFound);
    // Lengths read from a resource are checked against the data it really holds. A title, item or
    // menu count that runs past the end makes the whole load fail rather than give a partial menu
    // or bar.
    EXPECT_EQ(GetMenu(130), nullptr) << "title cut short";
    EXPECT_EQ(GetMenu(132), nullptr) << "item cut short";
    EXPECT_EQ(GetNewMBar(129), nullptr) << "a missing menu";
    EXPECT_EQ(GetNewMBar(130), nullptr) << "count beyond the data";
    EXPECT_EQ(GetNewMBar(131), nullptr);
    // Menu 128 is listed first in the bar whose load failed, yet it was not inserted: loading a
    // bar does not install it.
    EXPECT_EQ(GetMenuHandle(128), nullptr) << "the current bar is unchanged";
}

} // namespace
