// A small program on the headless desktop: two windows and a menu bar, driven only by posted events, with the
// program's own event loop dispatching them as an application does.

#include "toolbox/base/Clock.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/ui/Menus.h"
#include "toolbox/ui/Windows.h"

#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

Point At(int h, int v)
{
    return Point { SInt16(v), SInt16(h) };
}

struct Outcome {
    std::vector<WindowRef> updated;
    std::vector<SInt32> menuChoices;
    std::vector<std::pair<WindowRef, WindowPartCode>> clicks;
};

class DesktopScenario : public testing::Test {
protected:
    void SetUp() override
    {
        toolbox::UseVirtualClock(true);
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        toolbox::ResetMenus();
        a = MakeWindow(Rect { 100, 100, 300, 400 });
        b = MakeWindow(Rect { 150, 250, 350, 550 });
        file = NewMenu(128, reinterpret_cast<ConstStr255Param>("\4File"));
        AppendMenu(file, reinterpret_cast<ConstStr255Param>("\x0DNew/N;Close/W"));
        InsertMenu(file, 0);
        DrawMenuBar();
        Run();
    }
    void TearDown() override
    {
        ClearMenuBar();
        DisposeMenu(file);
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        toolbox::UseVirtualClock(false);
    }

    static WindowRef MakeWindow(const Rect& content)
    {
        WindowRef window = nullptr;
        EXPECT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &content, &window), noErr);
        ShowWindow(window);
        return window;
    }

    // The event loop of the program: runs until the queue is empty.
    Outcome Run()
    {
        Outcome outcome;
        EventRecord event;
        while (WaitNextEvent(everyEvent, &event, 0, nullptr)) {
            auto window = reinterpret_cast<WindowRef>(event.message);
            if (event.what == mouseDown)
                Click(event, &outcome);
            else if (event.what == keyDown && (event.modifiers & cmdKey)) {
                outcome.menuChoices.push_back(MenuKey(char(event.message & charCodeMask)));
                HiliteMenu(0);
            }
            else if (event.what == updateEvt) {
                BeginUpdate(window);
                EndUpdate(window);
                outcome.updated.push_back(window);
            }
        }
        return outcome;
    }

    void Click(const EventRecord& event, Outcome* outcome)
    {
        WindowRef window = nullptr;
        WindowPartCode part = FindWindow(event.where, &window);
        outcome->clicks.push_back({ window, part });
        if (part == inMenuBar) {
            outcome->menuChoices.push_back(MenuSelect(event.where));
            HiliteMenu(0);
        }
        else if (part == inDrag)
            DragWindow(window, event.where, nullptr);
        else if (part == inContent && window != FrontWindow())
            SelectWindow(window);
        else
            WaitMouseUp();
    }

    WindowRef a = nullptr;
    WindowRef b = nullptr;
    MenuRef file = nullptr;
};

TEST_F(DesktopScenario, PostedEventsDriveWindowsAndMenus)
{
    // A click where only A shows, then one in the menu bar's File menu on "New", then command-W.
    toolbox::PostClick(At(120, 200));
    toolbox::PostDrag({ At(20, 10), At(30, 32) });
    toolbox::PostKey(0x0D, cmdKey); // the W key
    Outcome outcome = Run();
    ASSERT_GE(outcome.clicks.size(), 2u);
    EXPECT_EQ(outcome.clicks[0], std::make_pair(a, WindowPartCode(inContent)));
    EXPECT_EQ(outcome.clicks[1].second, inMenuBar);
    EXPECT_EQ(FrontWindow(), a) << "the click brought A to the front";
    EXPECT_EQ(outcome.menuChoices, (std::vector<SInt32> { (128 << 16) | 1, (128 << 16) | 2 }));
    EXPECT_EQ(outcome.updated, (std::vector<WindowRef> { a })) << "A shows what B covered";

    // Dragging A by its title bar away uncovers B, which gets its update event.
    Rect before;
    GetWindowBounds(a, kWindowContentRgn, &before);
    toolbox::PostDrag({ At(200, 90), At(260, 300), At(300, 400) });
    outcome = Run();
    Rect after;
    GetWindowBounds(a, kWindowContentRgn, &after);
    EXPECT_EQ(after.left - before.left, 100);
    EXPECT_EQ(after.top - before.top, 310);
    EXPECT_EQ(outcome.updated, (std::vector<WindowRef> { b }));

    // And the screen shows it all: the menu bar, the desktop where A was, and B's frame.
    std::string png = quorvex_test::TestHome().MakeFolder("desktop") + "/screen.png";
    ASSERT_EQ(toolbox::WriteScreenPNG(png.c_str()), noErr);
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
    EXPECT_EQ(toolbox::ScreenPixel(600, 5), 0xFFFFFFu) << "the menu bar";
    EXPECT_EQ(toolbox::ScreenPixel(12, 3), 0xFFFFFFu) << "no title left highlighted";
    EXPECT_EQ(toolbox::ScreenPixel(120, 120), toolbox::DesktopPixel()) << "where A was";
    EXPECT_EQ(toolbox::ScreenPixel(249, 200), 0x000000u) << "B's frame";
}

} // namespace
