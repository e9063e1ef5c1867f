// The Windows and Palettes menus: entries that follow registration, titles and the front window, choosing an entry;
// and the window stacker's staggering, stacking, tiling and its dialog.

#include "app/CDoranthApp.h"
#include "app/CWindowStacker.h"
#include "app/CWindowsMenu.h"
#include "app/tests/AppTestResources.h"
#include "controls/CDocker.h"
#include "controls/CKVPalette.h"
#include "controls/CPaletteDock.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "image/CLayer.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/ui/Menus.h"
#include "views/CBartender.h"
#include "views/CDesktop.h"
#include "views/CDirector.h"
#include "views/CWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

enum : UInt16 { kKeyReturn = 0x24, kKeyEscape = 0x35 };

const char* const kTestResources = R"(
resource 'MBAR' (1) { 1 };
resource 'MENU' (1) { 1, textMenuProc, allEnabled, enabled, "File", { "Quit#1", noIcon, "Q", noMark, plain } };
)";

// Owns one window, as a document does.
class WindowOwner : public CDirector {
public:
    using CDirector::CDirector;
    CWindow* Make(const char* title, Rect content, WindowClass kind)
    {
        Str255 name;
        CopyCStringToPascal(title, name);
        itsWindow = new CWindow(kind, content, name, this);
        itsWindow->Select();
        return itsWindow;
    }
};

// The application with the docker that start-up gives it (and its exit deletes).
class DockingApp : public CDoranthApp {
public:
    CDocker* MakeDocker(short count)
    {
        itsDocker = new CDocker(this, count, 130);
        return itsDocker;
    }
};

class WindowsMenuTest : public AppResourcesTest {
protected:
    static void SetUpTestSuite() { OpenResources("windows-menu", kTestResources); }

    void SetUp() override
    {
        AppResourcesTest::SetUp();
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        toolbox::ResetMenus();
        ClearPreferences();
        app = std::make_unique<DockingApp>();
        gDesktop = new CDesktop(app.get());
        gBartender = new CBartender(1);
        menu = std::make_unique<CWindowsMenu>(app.get());
    }
    void TearDown() override
    {
        menu.reset();
        delete gBartender;
        gBartender = nullptr;
        app.reset();
        delete gDesktop;
        gDesktop = nullptr;
        gGopher = nullptr;
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        ClearPreferences();
    }

    static std::vector<std::string> Items(MenuHandle handle)
    {
        std::vector<std::string> items;
        for (short item = 1; item <= short(CountMenuItems(handle)); ++item) {
            Str255 text;
            GetMenuItemText(handle, item, text);
            items.emplace_back(reinterpret_cast<const char*>(text + 1), text[0]);
        }
        return items;
    }
    std::vector<std::string> WindowItems() const { return Items(menu->GetWindowMenu()); }

    // A shown window with its own director, in front.
    CWindow* MakeWindow(
        const char* title, Rect content = { 100, 100, 300, 400 }, WindowClass kind = kDocumentWindowClass)
    {
        return (new WindowOwner(app.get()))->Make(title, content, kind);
    }

    std::unique_ptr<DockingApp> app;
    std::unique_ptr<CWindowsMenu> menu;
};

TEST_F(WindowsMenuTest, BothMenusAreInTheBar)
{
    ASSERT_NE(menu->GetWindowMenu(), nullptr);
    ASSERT_NE(menu->GetPaletteMenu(), nullptr);
    EXPECT_GE(gBartender->FindMenuIndex(CWindowsMenu::kWindowMenuID), 0);
    EXPECT_GE(gBartender->FindMenuIndex(CWindowsMenu::kPaletteMenuID), 0);
    EXPECT_EQ(WindowItems(), (std::vector<std::string> { "Arrange Windows\xC9", "Session Log" }));
}

TEST_F(WindowsMenuTest, EntriesFollowRegistrationWithTheSeparatorOnlyWhileThereAreAny)
{
    const std::vector<std::string> fixed = { "Arrange Windows\xC9", "Session Log" };
    CWindow* first = MakeWindow("Cells; (1)");
    CWindow* second = MakeWindow("Nuclei");
    menu->RegisterWindow(first);
    menu->RegisterWindow(first);
    menu->RegisterWindow(second);
    EXPECT_EQ(WindowItems(), (std::vector<std::string> { fixed[0], fixed[1], "-", "Cells; (1)", "Nuclei" }));

    Str255 title;
    CopyCStringToPascal("Nuclei 2", title);
    second->SetTitle(title);
    menu->UpdateWindowEntry(second);
    // A title changed without a word to the menu (a save under another name) shows at the next menu update.
    CopyCStringToPascal("Cells saved", title);
    first->SetTitle(title);
    menu->UpdateMenus();
    EXPECT_EQ(WindowItems(), (std::vector<std::string> { fixed[0], fixed[1], "-", "Cells saved", "Nuclei 2" }));
    menu->UnregisterWindow(first);
    EXPECT_EQ(WindowItems(), (std::vector<std::string> { fixed[0], fixed[1], "-", "Nuclei 2" }));
    menu->UnregisterWindow(second);
    menu->UnregisterWindow(second);
    EXPECT_EQ(WindowItems(), fixed);
    menu->RegisterWindow(second);
    EXPECT_EQ(WindowItems(), (std::vector<std::string> { fixed[0], fixed[1], "-", "Nuclei 2" }));
}

TEST_F(WindowsMenuTest, ChoosingAnEntryBringsItsWindowForwardAndTheFrontWindowIsChecked)
{
    CWindow* first = MakeWindow("Cells");
    CWindow* second = MakeWindow("Nuclei");
    menu->RegisterWindow(first);
    menu->RegisterWindow(second);
    ASSERT_EQ(gDesktop->GetTopWindow(), second);
    menu->DoCommand(-(500L * 65536 + 4));
    EXPECT_EQ(gDesktop->GetTopWindow(), first);
    // Items outside the list and palette items that name no palette do nothing.
    menu->DoCommand(-(500L * 65536 + 9));
    menu->DoCommand(-(500L * 65536 + 1));
    menu->DoCommand(-(240L * 65536 + 5));
    EXPECT_EQ(gDesktop->GetTopWindow(), first);

    menu->UpdateMenus();
    EXPECT_EQ(menu->GetMarkedItem(), 4);
    CharParameter mark = 0;
    GetItemMark(menu->GetWindowMenu(), 4, &mark);
    EXPECT_NE(mark, 0);
    second->Select();
    menu->UpdateMenus();
    EXPECT_EQ(menu->GetMarkedItem(), 5);
    GetItemMark(menu->GetWindowMenu(), 4, &mark);
    EXPECT_EQ(mark, 0);
    menu->SetWindowCheckedItem(MakeWindow("Unlisted"));
    EXPECT_EQ(menu->GetMarkedItem(), 0);
}

TEST_F(WindowsMenuTest, PaletteEntriesFollowTheirTitles)
{
    auto* docker = new CDocker(app.get(), 2, 130);
    CPaletteDock* dock = docker->GetDockFromPool();
    ASSERT_NE(dock, nullptr);
    auto* palette = new CKVPalette(dock);
    dock->AddPalette(palette);
    Str255 title;
    CopyCStringToPascal("Layers", title);
    palette->SetPaletteTitle(title);
    menu->RegisterPalette(palette);
    std::vector<std::string> items = Items(menu->GetPaletteMenu());
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[3], "-");
    EXPECT_EQ(items[4], "Layers");
    CopyCStringToPascal("Histogram", title);
    palette->SetPaletteTitle(title);
    EXPECT_EQ(Items(menu->GetPaletteMenu())[4], "Histogram");
    menu->UnregisterPalette(palette);
    EXPECT_EQ(Items(menu->GetPaletteMenu()).size(), 3u);
    delete docker;
}

TEST_F(WindowsMenuTest, ShownDocksHideWhileTheApplicationIsInTheBackground)
{
    CDocker* docker = app->MakeDocker(3);
    CPaletteDock* shown = docker->GetDockFromPool();
    CPaletteDock* hidden = docker->GetDockFromPool();
    ASSERT_NE(hidden, nullptr);
    for (CPaletteDock* dock : { shown, hidden })
        dock->AddPalette(new CKVPalette(dock));
    docker->MakeDockVisible(shown);
    WindowRef shownWindow = shown->GetWindow()->GetMacWindow();
    WindowRef hiddenWindow = hidden->GetWindow()->GetMacWindow();
    ASSERT_TRUE(IsWindowVisible(shownWindow));
    ASSERT_FALSE(IsWindowVisible(hiddenWindow));

    app->Suspend();
    EXPECT_TRUE(gInBackground);
    EXPECT_FALSE(IsWindowVisible(shownWindow)) << "hidden while in the background";
    app->Suspend();
    app->Resume();
    EXPECT_FALSE(gInBackground);
    EXPECT_TRUE(IsWindowVisible(shownWindow)) << "back on resume";
    EXPECT_FALSE(IsWindowVisible(hiddenWindow)) << "a dock the user hid stays hidden";
    EXPECT_FALSE(docker->AllAreVisible());
}

// Every dock starts at the same place: shown for the first time, they stand below one another instead of on top.
TEST_F(WindowsMenuTest, DocksShownForTheFirstTimeStandApart)
{
    CDocker* docker = app->MakeDocker(3);
    std::vector<Rect> frames;
    for (int n = 0; n < 3; ++n) {
        CPaletteDock* dock = docker->GetDockFromPool();
        ASSERT_NE(dock, nullptr);
        auto* palette = new CKVPalette(dock);
        dock->AddPalette(palette);
        if (n == 2)
            palette->MakeAvailableToUser(false);
        else
            docker->MakeDockVisible(dock);
        Rect frame;
        CDecorator::GetWindowStructBoundsRect(dock->GetWindow(), &frame);
        frames.push_back(frame);
    }
    for (size_t a = 0; a < frames.size(); ++a) {
        for (size_t b = a + 1; b < frames.size(); ++b) {
            Rect common;
            EXPECT_FALSE(SectRect(&frames[a], &frames[b], &common)) << a << " and " << b;
        }
    }
    EXPECT_EQ(frames[1].left, frames[0].left) << "the second below the first";
    EXPECT_GT(frames[1].top, frames[0].bottom);
}

// On a screen too small for today's walk below and beside the others, every new dock still stands wholly on the
// screen: in a free place when there is one, else where it covers the least; the docks placed while there was room
// stand apart as before.
TEST_F(WindowsMenuTest, DocksShownForTheFirstTimeStayWhollyOnASmallScreen)
{
    struct Case {
        const char* name;
        short screenWidth, screenHeight, dockWidth, dockHeight;
        int count, apart; // the first apart docks cover none of the others
    };
    const Case cases[] = {
        { "columns fill the screen", 1024, 768, 300, 280, 9, 6 },
        { "taller than the room below the start", 640, 480, 200, 420, 3, 3 },
        { "larger than the screen", 640, 480, 800, 600, 2, 1 },
    };
    ScopeGuard restore([] { toolbox::ResizeScreen(kMainDeviceWidth, kMainDeviceHeight); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        toolbox::DisposeAllWindows();
        ASSERT_TRUE(toolbox::ResizeScreen(c.screenWidth, c.screenHeight));
        Rect screen;
        GetAvailableWindowPositioningBounds(GetMainDevice(), &screen);
        auto docker = std::make_unique<CDocker>(app.get(), short(c.count), 130);
        std::vector<Rect> frames;
        for (int n = 0; n < c.count; ++n) {
            CPaletteDock* dock = docker->GetDockFromPool();
            ASSERT_NE(dock, nullptr);
            dock->AddPalette(new CKVPalette(dock));
            SizeWindow(dock->GetWindow()->GetMacWindow(), c.dockWidth, c.dockHeight, false);
            docker->MakeDockVisible(dock);
            Rect frame, inside;
            CDecorator::GetWindowStructBoundsRect(dock->GetWindow(), &frame);
            if (c.dockWidth < c.screenWidth)
                EXPECT_TRUE(SectRect(&frame, &screen, &inside) && EqualRect(&inside, &frame)) << n;
            else
                EXPECT_TRUE(frame.left == screen.left && frame.top == screen.top) << n << ": its top-left in reach";
            frames.push_back(frame);
        }
        for (int a = 0; a < c.apart; ++a) {
            for (int b = a + 1; b < c.apart; ++b) {
                Rect common;
                EXPECT_FALSE(SectRect(&frames[size_t(a)], &frames[size_t(b)], &common)) << a << " and " << b;
            }
        }
    }
}

// A palette without a saved dock, made while a restored dock waits at its saved place for start-up to show it,
// keeps clear of that place too.
TEST_F(WindowsMenuTest, ADockShownForTheFirstTimeKeepsClearOfDocksStartUpWillShow)
{
    CDocker* docker = app->MakeDocker(2);
    CPaletteDock* restored = docker->GetDockFromPool();
    restored->AddPalette(new CKVPalette(restored));
    // As the restore leaves it: at its saved place, hidden, to be shown at the end of start-up.
    restored->GetWindow()->Move(restored->normalLocation.h, restored->normalLocation.v);
    restored->showAtStartUp = true;
    CPaletteDock* fresh = docker->GetDockFromPool();
    auto* palette = new CKVPalette(fresh);
    fresh->AddPalette(palette);
    palette->MakeAvailableToUser(false);
    docker->ShowDocksAtStartUp();
    Rect first, second, common;
    CDecorator::GetWindowStructBoundsRect(restored->GetWindow(), &first);
    CDecorator::GetWindowStructBoundsRect(fresh->GetWindow(), &second);
    EXPECT_TRUE(IsWindowVisible(restored->GetWindow()->GetMacWindow()));
    Rect content;
    restored->GetWindow()->GetBounds(&content);
    EXPECT_TRUE(content.left == restored->normalLocation.h && content.top == restored->normalLocation.v)
        << "the restored dock keeps its saved place";
    EXPECT_FALSE(SectRect(&first, &second, &common));
}

class WindowStackerTest : public WindowsMenuTest {
protected:
    struct Place {
        short h, v, width, height;
    };
    static Place PlaceOf(CWindow* window)
    {
        Rect content;
        window->GetBounds(&content);
        return { content.left, content.top, short(content.right - content.left), short(content.bottom - content.top) };
    }
    // count document windows, the last made in front.
    std::vector<CWindow*> MakeWindows(int count)
    {
        std::vector<CWindow*> windows;
        for (int n = 0; n < count; ++n)
            windows.push_back(MakeWindow(("Image " + std::to_string(n + 1)).c_str()));
        return windows;
    }
    // A new window placed by the stacker, which the test checks stands inside room and clear of every palette.
    CWindow* PlaceNewWindow(const Rect& room, const std::vector<Rect>& palettes)
    {
        CWindow* window = MakeWindow("Image", { 46, 40, 446, 672 });
        stacker.PlaceDocumentWindow(window);
        Rect frame, common;
        CDecorator::GetWindowStructBoundsRect(window, &frame);
        for (const Rect& palette : palettes)
            EXPECT_FALSE(SectRect(&frame, &palette, &common));
        EXPECT_GE(frame.left, room.left);
        EXPECT_LE(frame.right, room.right);
        EXPECT_GE(frame.top, room.top);
        EXPECT_LE(frame.bottom, room.bottom);
        return window;
    }
    CWindowStacker stacker;
};

// The screen leaves 1280 x 832 below the 22-pixel menu bar.
TEST_F(WindowStackerTest, TenWindowsTileInThreeColumnsOfFourRows)
{
    std::vector<CWindow*> windows = MakeWindows(10);
    StackingInfo info {};
    info.mode = StackingInfo::kTileBeside;
    stacker.StackWindows(&info);
    EXPECT_EQ(info.columns, 3);
    EXPECT_EQ(info.rows, 4);
    EXPECT_EQ(info.width, (1280 - 9 - 3) / 3);
    EXPECT_EQ(info.height, (832 - 12 - 3) / 4 - 20);
    EXPECT_EQ(info.placed, 10);
    // Front first (the last made): three to a row.
    for (int n = 0; n < 10; ++n) {
        Place place = PlaceOf(windows[size_t(9 - n)]);
        EXPECT_EQ(place.h, 3 + (n % 3) * (info.width + 3)) << n;
        EXPECT_EQ(place.v, 22 + 23 + (n / 3) * (info.height + 23)) << n;
        EXPECT_EQ(place.width, info.width) << n;
        EXPECT_EQ(place.height, info.height) << n;
    }
}

TEST_F(WindowStackerTest, TilingPlansAGridForAnyCountOnAnyScreen)
{
    struct Case {
        SInt16 mode;
        short count;
        Rect area;
        short columns, rows;
    } const cases[] = {
        { StackingInfo::kTileBeside, 3, { 22, 0, 854, 1280 }, 3, 1 },
        { StackingInfo::kTileAbove, 3, { 22, 0, 854, 1280 }, 1, 3 },
        { StackingInfo::kTileAbove, 4, { 22, 0, 854, 1280 }, 2, 2 },
        { StackingInfo::kTileBeside, 5, { 22, 0, 854, 1280 }, 2, 3 },
        // Narrower than one tiled column: one column, never a division by zero.
        { StackingInfo::kTileBeside, 7, { 22, 0, 854, 200 }, 7, 1 },
        { StackingInfo::kTileBeside, 0, { 22, 0, 854, 200 }, 1, 1 },
    };
    for (const Case& c : cases) {
        StackingInfo info {};
        info.mode = c.mode;
        CWindowStacker::PlanTiling(&info, c.count, c.area);
        EXPECT_EQ(info.columns, c.columns) << c.count << " in " << c.area.right;
        EXPECT_EQ(info.rows, c.rows) << c.count << " in " << c.area.right;
    }
}

TEST_F(WindowStackerTest, StackingTwelveStartsAgainAtTheTopAfterEightAndLeavesFloatersAlone)
{
    std::vector<CWindow*> windows = MakeWindows(12);
    CWindow* floater = MakeWindow("Tools", { 300, 900, 400, 1000 }, kFloatingWindowClass);
    const Place floaterBefore = PlaceOf(floater);
    StackingInfo info {};
    info.mode = StackingInfo::kStackAndResize;
    stacker.StackWindows(&info);
    EXPECT_EQ(info.placed, 12);
    // The back-most window (made first) is placed first.
    const Place first = PlaceOf(windows[0]);
    EXPECT_EQ(first.h, 3);
    EXPECT_EQ(first.v, 45);
    EXPECT_EQ(PlaceOf(windows[7]).v, 45 + 7 * 16);
    const Place ninth = PlaceOf(windows[8]);
    EXPECT_EQ(ninth.v, first.v);
    EXPECT_EQ(ninth.h, first.h + 8 * 18);
    EXPECT_EQ(first.width, 1280 - 18 * 12 - 9);
    EXPECT_EQ(first.height, 832 - 16 * 8 - 9);
    const Place floaterAfter = PlaceOf(floater);
    EXPECT_EQ(floaterAfter.h, floaterBefore.h);
    EXPECT_EQ(floaterAfter.v, floaterBefore.v);
}

TEST_F(WindowStackerTest, NewWindowsAreStaggeredInColumnsOfFive)
{
    std::vector<CWindow*> windows = MakeWindows(3);
    std::vector<Place> places;
    for (int n = 0; n < 7; ++n) {
        CWindow* window = MakeWindow("New");
        stacker.PlaceNewWindow(window);
        places.push_back(PlaceOf(window));
    }
    // A document window: 22-pixel title bar, 1-pixel borders.
    EXPECT_EQ(places[0].h, 3);
    EXPECT_EQ(places[0].v, 22 + 22 + 2);
    EXPECT_EQ(places[1].h, 3 + 9);
    EXPECT_EQ(places[1].v, 46 + 16);
    EXPECT_EQ(places[4].v, 46 + 4 * 16);
    EXPECT_EQ(places[5].h, 13);
    EXPECT_EQ(places[5].v, 46);
    EXPECT_EQ(places[6].h, 13 + 9);
    EXPECT_EQ(places[0].width, 300) << "the window keeps its size";
    EXPECT_EQ(stacker.GetWCount(), 7);
}

// A new document window stands beside the shown palettes, never under them: centred in the room they leave when the
// new-window preferences ask for it, else where it was staggered as far as that is clear, and smaller when it
// does not fit.
TEST_F(WindowStackerTest, NewDocumentWindowsKeepClearOfShownPalettes)
{
    Handle saved = std::exchange(gNewWinPrefsH, NewHandleClear(26));
    CWindow* left = MakeWindow("Layers", { 100, 10, 500, 210 }, kFloatingWindowClass);
    CWindow* right = MakeWindow("Camera", { 100, 1100, 300, 1270 }, kFloatingWindowClass);
    CWindow* hidden = MakeWindow("Hidden", { 100, 300, 300, 900 }, kFloatingWindowClass);
    hidden->Hide();
    Rect leftFrame, rightFrame;
    CDecorator::GetWindowStructBoundsRect(left, &leftFrame);
    CDecorator::GetWindowStructBoundsRect(right, &rightFrame);
    const Rect room = CWindowStacker::RoomBesidePalettes();
    EXPECT_EQ(room.left, leftFrame.right + 6);
    EXPECT_EQ(room.right, rightFrame.left - 6);
    EXPECT_EQ(room.top, 22 + 4);

    struct Case {
        const char* what;
        bool centre;
        Rect content;
        short width, height; // the content size after
    } const cases[] = {
        { "centred", true, { 46, 3, 446, 503 }, 500, 400 },
        { "staggered under a palette", false, { 46, 3, 446, 503 }, 500, 400 },
        { "larger than the room", true, { 46, 3, 1000, 1200 }, short(room.right - room.left - 2),
            short(room.bottom - room.top - 23) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        (*gNewWinPrefsH)[1] = c.centre ? 1 : 0;
        CWindow* window = MakeWindow("Image", c.content);
        stacker.PlaceDocumentWindow(window);
        Rect frame;
        CDecorator::GetWindowStructBoundsRect(window, &frame);
        Rect common;
        EXPECT_FALSE(SectRect(&frame, &leftFrame, &common));
        EXPECT_FALSE(SectRect(&frame, &rightFrame, &common));
        EXPECT_GE(frame.top, room.top);
        EXPECT_LE(frame.bottom, room.bottom);
        EXPECT_EQ(PlaceOf(window).width, c.width);
        EXPECT_EQ(PlaceOf(window).height, c.height);
        if (c.centre) {
            EXPECT_LE(std::abs((frame.left - room.left) - (room.right - frame.right)), 1);
            EXPECT_LE(std::abs((frame.top - room.top) - (room.bottom - frame.bottom)), 1);
        } else {
            EXPECT_EQ(frame.left, room.left) << "moved just clear of the palette";
            EXPECT_EQ(frame.top, room.top) << "and no further";
        }
        window->Hide();
    }
    // Before any preferences were saved, the new-window panel's default (centre new windows) holds.
    DisposeHandle(gNewWinPrefsH);
    gNewWinPrefsH = nullptr;
    CWindow* first = MakeWindow("First", { 46, 3, 446, 503 });
    stacker.PlaceDocumentWindow(first);
    Rect frame;
    CDecorator::GetWindowStructBoundsRect(first, &frame);
    EXPECT_LE(std::abs((frame.left - room.left) - (room.right - frame.right)), 1);
    gNewWinPrefsH = saved;
}

// Palettes side by side in rows leave no room between them: a new window opens in the largest band they leave
// clear, below them when they span the width, beside them when they stand in a block at one side.
TEST_F(WindowStackerTest, NewDocumentWindowsOpenInTheLargestBandThePaletteRowsLeave)
{
    Handle saved = std::exchange(gNewWinPrefsH, NewHandleClear(26));
    struct Layout {
        const char* what;
        std::vector<short> rows, lefts;
        short width, height; // of each palette's content
        bool below; // else right of them
        short windowWidth; // the new window's content width after
    } const layouts[] = {
        { "across the width", { 90, 370 }, { 10, 330, 660, 980 }, 290, 250, true, 632 },
        { "a block at the left", { 50, 320, 590 }, { 10, 250, 490, 730 }, 230, 240, false, 0 },
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.what);
        std::vector<CWindow*> palettes;
        std::vector<Rect> frames;
        short rightmost = 0;
        for (short row : layout.rows)
            for (short left : layout.lefts) {
                palettes.push_back(MakeWindow("Palette",
                    { row, left, short(row + layout.height), short(left + layout.width) }, kFloatingWindowClass));
                frames.emplace_back();
                CDecorator::GetWindowStructBoundsRect(palettes.back(), &frames.back());
                rightmost = std::max(rightmost, frames.back().right);
            }
        const Rect room = CWindowStacker::RoomBesidePalettes();
        EXPECT_EQ(room.right, 1276);
        if (layout.below) {
            EXPECT_EQ(room.top, frames.back().bottom + 6);
            EXPECT_EQ(room.left, 4);
        } else {
            EXPECT_EQ(room.top, 22 + 4);
            EXPECT_EQ(room.left, rightmost + 6);
        }

        CWindow* window = PlaceNewWindow(room, frames);
        Rect frame;
        CDecorator::GetWindowStructBoundsRect(window, &frame);
        EXPECT_EQ(frame.top, room.top);
        if (layout.windowWidth) {
            EXPECT_EQ(PlaceOf(window).width, layout.windowWidth) << "only as much smaller as the room needs";
        }
        window->Hide();
        // One that cannot be made as narrow as the room still stands whole on the screen.
        CWindow* wide = MakeWindow("Wide", { 46, 40, 446, 672 });
        const Rect limits { 100, 400, 2048, 2048 };
        wide->SetSizeRect(&limits);
        stacker.PlaceDocumentWindow(wide);
        CDecorator::GetWindowStructBoundsRect(wide, &frame);
        EXPECT_EQ(PlaceOf(wide).width, std::max(400, std::min(632, room.right - room.left - 2)));
        EXPECT_LE(frame.right, 1280);
        EXPECT_GE(frame.left, 0);
        wide->Hide();
        for (CWindow* palette : palettes)
            palette->Hide();
    }
    gNewWinPrefsH = saved;
}

// Documents opened one after another, as files named at start-up are, cascade beside the palettes however large
// they are: each further window stands at least a title bar (centred) or a stagger step down and right of the one
// before, made smaller where the room is too small for the step, so that every title bar stays in sight.
TEST_F(WindowStackerTest, DocumentWindowsOpenedOneAfterAnotherCascadeBesideThePalettes)
{
    Handle saved = std::exchange(gNewWinPrefsH, NewHandleClear(26));
    CWindow* layers = MakeWindow("Layers", { 100, 10, 500, 210 }, kFloatingWindowClass);
    Rect palette;
    CDecorator::GetWindowStructBoundsRect(layers, &palette);
    const Rect room = CWindowStacker::RoomBesidePalettes();
    for (bool centre : { true, false }) {
        SCOPED_TRACE(centre ? "centred" : "staggered");
        (*gNewWinPrefsH)[1] = centre ? 1 : 0;
        std::vector<CWindow*> windows;
        std::vector<Rect> frames;
        for (int n = 0; n < 3; ++n) {
            // As large as a camera's frame at full size: larger than the room.
            CWindow* window = MakeWindow("Image", { 46, 3, 1100, 1400 });
            if (!centre)
                stacker.StaggerWindow(window);
            stacker.PlaceDocumentWindow(window);
            windows.push_back(window);
            frames.emplace_back();
            CDecorator::GetWindowStructBoundsRect(window, &frames.back());
            Rect common;
            EXPECT_FALSE(SectRect(&frames.back(), &palette, &common)) << n;
            EXPECT_GE(frames.back().left, room.left) << n;
            EXPECT_GE(frames.back().top, room.top) << n;
            EXPECT_LE(frames.back().right, room.right) << n;
            EXPECT_LE(frames.back().bottom, room.bottom) << n;
        }
        for (size_t n = 1; n < frames.size(); ++n) {
            EXPECT_GE(frames[n].left - frames[n - 1].left, centre ? 16 : 9) << n;
            EXPECT_GE(frames[n].top - frames[n - 1].top, 16) << n;
        }
        for (CWindow* window : windows)
            window->Hide();
    }
    gNewWinPrefsH = saved;
}

// Rows of palettes across the whole width with more below them at both sides, as they first show on a small screen,
// leave no band: a new window opens in the largest gap among them instead of under them.
TEST_F(WindowStackerTest, NewDocumentWindowsOpenInTheLargestGapAmongPalettesThatLeaveNoBand)
{
    Handle saved = std::exchange(gNewWinPrefsH, NewHandleClear(26));
    std::vector<Rect> contents;
    for (short top : { 100, 380 })
        for (short left : { 10, 260, 510, 760, 1010 })
            contents.push_back(Rect { top, left, short(top + 240), short(left + 230) });
    contents.push_back(Rect { 640, 10, 840, 240 });
    contents.push_back(Rect { 640, 1040, 840, 1270 });
    std::vector<CWindow*> palettes;
    std::vector<Rect> frames;
    for (const Rect& content : contents) {
        palettes.push_back(MakeWindow("Palette", content, kFloatingWindowClass));
        frames.emplace_back();
        CDecorator::GetWindowStructBoundsRect(palettes.back(), &frames.back());
    }
    const Rect room = CWindowStacker::RoomBesidePalettes();
    EXPECT_EQ(room.top, frames[5].bottom + 6) << "below the second row";
    EXPECT_EQ(room.left, frames[10].right + 6);
    EXPECT_EQ(room.right, frames[11].left - 6);
    EXPECT_EQ(room.bottom, 854 - 4);

    PlaceNewWindow(room, frames);
    for (CWindow* palette : palettes)
        palette->Hide();
    gNewWinPrefsH = saved;
}

// The icons of iconised palettes, in a row along the bottom edge as they first start, take only their strip off the
// room: a window beside the shown palettes keeps its width instead of being squeezed right of the row's end.
TEST_F(WindowStackerTest, ARowOfPaletteIconsAlongTheBottomTakesOnlyItsStrip)
{
    Handle saved = std::exchange(gNewWinPrefsH, NewHandleClear(26));
    std::vector<CWindow*> palettes { MakeWindow("Layers", { 330, 10, 700, 230 }, kFloatingWindowClass) };
    for (short left = 10; left < 1000; left += 52)
        palettes.push_back(MakeWindow("Icon", { 790, left, 846, short(left + 46) }, kFloatingWindowClass));
    std::vector<Rect> frames;
    for (CWindow* palette : palettes) {
        frames.emplace_back();
        CDecorator::GetWindowStructBoundsRect(palette, &frames.back());
    }
    const Rect room = CWindowStacker::RoomBesidePalettes();
    EXPECT_EQ(room.left, frames[0].right + 6);
    EXPECT_EQ(room.right, 1276);
    EXPECT_EQ(room.top, 22 + 4);
    EXPECT_EQ(room.bottom, frames[1].top - 6);

    CWindow* window = MakeWindow("Task Runner", { 46, 40, 526, 820 });
    stacker.PlaceDocumentWindow(window);
    EXPECT_EQ(PlaceOf(window).width, 780) << "kept";
    Rect frame;
    CDecorator::GetWindowStructBoundsRect(window, &frame);
    for (const Rect& palette : frames) {
        Rect common;
        EXPECT_FALSE(SectRect(&frame, &palette, &common));
    }
    window->Hide();
    for (CWindow* palette : palettes)
        palette->Hide();
    gNewWinPrefsH = saved;
}

TEST_F(WindowStackerTest, DialogKeepsTheModeOnOKAndChangesNothingOnCancel)
{
    StackingInfo info {};
    info.mode = StackingInfo::kTileAbove;
    info.stackFloaters = 1;
    toolbox::PostKey(kKeyReturn);
    EXPECT_TRUE(stacker.DoStackingDialog(512, &info));
    EXPECT_EQ(info.mode, StackingInfo::kTileAbove);
    EXPECT_EQ(info.stackFloaters, 0);
    info.stackFloaters = 1;
    toolbox::PostKey(kKeyEscape);
    EXPECT_FALSE(stacker.DoStackingDialog(512, &info));
    EXPECT_EQ(info.stackFloaters, 1);
    EXPECT_EQ(app->CountDialogsUp(), 0);
    EXPECT_FALSE(stacker.DoStackingDialog(9999, &info)) << "a missing dialog";
}

} // namespace
