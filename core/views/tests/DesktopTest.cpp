/*
 * Exercises the desktop's window list, its click and cursor dispatch, and the decorator's placing
 * of windows, using toolbox windows made through directors. A click test builds a mouse-down
 * event, hands it to DispatchClick and, where activation matters, calls DeliverActivates before
 * looking at the windows. Drags and menu choices are posted to the event queue instead: the test
 * takes the press with GetNextEvent and leaves the release for the tracking code. Desktop,
 * bartender and decorator are reached through globals, so a test that needs its own object sets
 * the global first.
 */
#include "MemoryWindowSaver.h"
#include "WindowWorld.h"

#include "support/CompiledResources.h"
#include "support/TemporaryHome.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/ui/Menus.h"
#include "views/CBartender.h"
#include "views/CDecorator.h"

namespace {

class DesktopTest : public WindowWorld { };

Rect GrayBounds()
{
    Rect bounds;
    GetRegionBounds(GetGrayRgn(), &bounds);
    return bounds;
}

// The content rectangle is in global coordinates, so it can be compared with screen positions and
// with the rectangles the windows were made with.
Rect ContentOf(CWindow* window)
{
    Rect content;
    GetWindowBounds(window->GetMacWindow(), kWindowContentRgn, &content);
    return content;
}

TEST_F(DesktopTest, TheBoundsAreTheGrayRegionsSoWindowsCanBeDragged)
{
    Rect bounds;
    gDesktop->GetBounds(&bounds);
    Rect gray = GrayBounds();
    EXPECT_EQ(bounds.top, gray.top);
    EXPECT_EQ(bounds.left, gray.left);
    EXPECT_EQ(bounds.bottom, gray.bottom);
    EXPECT_EQ(bounds.right, gray.right);
    EXPECT_LT(bounds.top, bounds.bottom);
    EXPECT_TRUE(gDesktop->Contains(Point { short(gray.top + 1), short(gray.left + 1) }));
    // The row just above the gray region belongs to the menu bar, so the desktop must not claim
    // it.
    EXPECT_FALSE(gDesktop->Contains(Point { short(gray.top - 1), short(gray.left + 1) }));

    CWindow* window = NewFrontDocument("doc")->GetWindow();
    Rect before = ContentOf(window);
    // Five pixels above the content lies the title bar, the part that drags the window.
    Point title { short(before.top - 5), short(before.left + 60) };
    toolbox::PostDrag({ title, Point { short(title.v + 40), short(title.h + 30) } });
    EventRecord event;
    // Only the press is taken here. The release stays queued, and the drag loop started by
    // DispatchClick ends on it, having moved the window by the full 40 down and 30 right.
    ASSERT_TRUE(GetNextEvent(mDownMask, &event));
    gDesktop->DispatchClick(&event);
    Rect after = ContentOf(window);
    EXPECT_EQ(after.top - before.top, 40);
    EXPECT_EQ(after.left - before.left, 30);
}

TEST_F(DesktopTest, TheWindowListCountsFromOne)
{
    CWindow* first = NewDirector("a")->MakeWindow();
    CWindow* second = NewDirector("b")->MakeWindow();
    LoggingDirector stranger(nullptr, "stranger", &log);
    CWindow* elsewhere = stranger.MakeWindow();
    // Taking this window off the list leaves a live window the desktop does not know, for the
    // lookups below that must fail.
    gDesktop->RemoveWind(elsewhere);

    EXPECT_EQ(gDesktop->GetNumWindows(), 2);
    // Valid indexes run from 1 to the count, and both neighbours of that range give null.
    // GetWindowIndex answers 0 for an unknown window, which can therefore never be mistaken for a
    // position.
    EXPECT_EQ(gDesktop->NthWindow(0), nullptr);
    EXPECT_EQ(gDesktop->NthWindow(1), first);
    EXPECT_EQ(gDesktop->NthWindow(2), second);
    EXPECT_EQ(gDesktop->NthWindow(3), nullptr);
    EXPECT_EQ(gDesktop->GetWindowIndex(second), 2);
    EXPECT_EQ(gDesktop->GetWindowIndex(elsewhere), 0);
    // The search passes its long argument through to the test function unchanged, so a window
    // pointer can travel in it.
    auto isWindow = [](CWindow* window, long wanted) -> Boolean { return reinterpret_cast<long>(window) == wanted; };
    EXPECT_EQ(gDesktop->FirstSuccessWindow(isWindow, reinterpret_cast<long>(second)), second);
    EXPECT_EQ(gDesktop->FirstSuccessWindow(isWindow, reinterpret_cast<long>(elsewhere)), nullptr);
}

TEST_F(DesktopTest, RemovingAVisibleWindowHidesIt)
{
    CWindow* window = NewFrontDocument("doc")->GetWindow();
    gDesktop->RemoveWind(window);
    EXPECT_FALSE(IsWindowVisible(window->GetMacWindow()));
    EXPECT_EQ(gDesktop->GetNumWindows(), 0);
    // Back on the list, the window is again among those the desktop deletes when it is destroyed.
    gDesktop->AddWind(window);
}

TEST_F(DesktopTest, TheTopWindowIsTheFrontDocumentOrModalWindowNeverAPalette)
{
    EXPECT_EQ(gDesktop->GetTopWindow(), nullptr);
    CWindow* document = NewFrontDocument("doc")->GetWindow();
    // The palette floats in front of the document, so taking simply the frontmost window would
    // give the wrong answer here.
    NewDirector("palette")->MakeWindow(kFloatingWindowClass, Rect { 40, 500, 140, 600 })->Show();
    EXPECT_EQ(gDesktop->GetTopWindow(), document);
    EXPECT_FALSE(gDesktop->GetTopWindowIsModal());

    CWindow* modal = NewDirector("modal")->MakeWindow(kMovableModalWindowClass, Rect { 150, 150, 250, 350 });
    modal->Select();
    EXPECT_EQ(gDesktop->GetTopWindow(), modal);
    EXPECT_TRUE(gDesktop->GetTopWindowIsModal());

    // A toolbox window that is no framework window in front: no top window at all.
    modal->Hide();
    Rect bounds { 60, 60, 120, 200 };
    WindowRef foreign = nullptr;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &bounds, &foreign), noErr);
    ShowWindow(foreign);
    SelectWindow(foreign);
    EXPECT_EQ(gDesktop->GetTopWindow(), nullptr);
    // The framework has no object for this window, so the test disposes of it directly.
    DisposeWindow(foreign);
}

TEST_F(DesktopTest, AModalWindowInFrontBlocksClicksElsewhereButNotTheMenuBar)
{
    LoggingDirector* document = NewFrontDocument("doc", Rect { 100, 100, 300, 400 });
    // The pane is 300 by 200, the whole content of the document window, so a click let through to
    // that content would be counted.
    auto* pane = new ClickPane(document->GetWindow(), document, 300, 200, 0, 0);
    LoggingDirector* dialog = NewDirector("dialog");
    CWindow* modal = dialog->MakeWindow(kMovableModalWindowClass, Rect { 400, 500, 500, 700 });
    modal->Select();
    DeliverActivates();
    ASSERT_TRUE(modal->IsActive());

    // Beeps are compared with the count at this point, since earlier code may already have raised
    // it.
    UInt32 beeps = toolbox::BeepCount();
    EventRecord inDocument = MouseDownAt(ContentPoint(document->GetWindow(), 20, 20));
    gDesktop->DispatchClick(&inDocument);
    // Activation is delivered before the checks, so a window wrongly selected by the blocked click
    // would show up as active.
    DeliverActivates();
    EXPECT_EQ(toolbox::BeepCount(), beeps + 1);
    EXPECT_EQ(pane->clicks, 0);
    EXPECT_FALSE(document->GetWindow()->IsActive());
    EXPECT_EQ(gDesktop->GetTopWindow(), modal);

    // The corner of the gray region is clear of both windows, so this is a press on the bare desk,
    // and it beeps as well.
    EventRecord onDesk = MouseDownAt(Point { short(GrayBounds().bottom - 2), short(GrayBounds().right - 2) });
    gDesktop->DispatchClick(&onDesk);
    EXPECT_EQ(toolbox::BeepCount(), beeps + 2);

    EventRecord inMenuBar = MouseDownAt(Point { 5, 5 });
    gDesktop->DispatchClick(&inMenuBar);
    EXPECT_EQ(toolbox::BeepCount(), beeps + 2);
}

// One menu, File, whose only item closes (command 4).
class DesktopMenuTest : public WindowWorld {
protected:
    // The resource file has to be open before the bartender is made, because the bartender builds
    // its menus from menu bar 1 in it. The global is set last, once there is an object to point
    // to.
    void SetUp() override
    {
        WindowWorld::SetUp();
        toolbox::ResetMenus();
        std::string folder = quorvex_test::TestHome().MakeFolder("desktop-menus");
        file = OpenCompiledResources(folder, "Menus", R"(
resource 'MBAR' (1) { 1 };
resource 'MENU' (1) { 1, textMenuProc, allEnabled, enabled, "File", { "Close#4", noIcon, noKey, noMark, plain; } };
)");
        ASSERT_NE(file, kResFileNotOpened);
        bartender = std::make_unique<CBartender>(1);
        gBartender = bartender.get();
    }
    // Undoes SetUp in reverse: menus leave the bar while the bartender still exists, the global is
    // cleared before its object goes, and the file closes after its menus are out of use. The
    // checks on bartender and file matter when SetUp stopped early, since TearDown still runs
    // then.
    void TearDown() override
    {
        while (bartender && bartender->FindMenuIndex(1) >= 0)
            bartender->RemoveMenu(1);
        gBartender = nullptr;
        bartender.reset();
        toolbox::ResetMenus();
        if (file != kResFileNotOpened)
            CloseResFile(file);
        WindowWorld::TearDown();
    }

    ResFileRefNum file = kResFileNotOpened;
    std::unique_ptr<CBartender> bartender;
};

TEST_F(DesktopMenuTest, TheMenuBarWorksWithAModalWindowInFrontAndItsDirectorEnablesClose)
{
    NewFrontDocument("doc");
    LoggingDirector* dialog = NewDirector("dialog");
    dialog->MakeWindow(kMovableModalWindowClass, Rect { 400, 500, 500, 700 })->Select();
    DeliverActivates();
    // The dialog must be the gopher, because the menu command starts its way there and not at the
    // document behind.
    ASSERT_EQ(gGopher, dialog);

    UInt32 beeps = toolbox::BeepCount();
    // Press on the File title, release on its first item.
    toolbox::PostDrag({ Point { 10, 20 }, Point { 32, 30 } });
    EventRecord event;
    ASSERT_TRUE(GetNextEvent(mDownMask, &event));
    gDesktop->DispatchClick(&event);

    EXPECT_EQ(toolbox::BeepCount(), beeps);
    // Close reached the dialog alone: its director is the one deletion logged, and the document's
    // window is the one left.
    EXPECT_EQ(log, (std::vector<std::string> { "dialog deleted" }));
    EXPECT_EQ(gDesktop->GetNumWindows(), 1);
}

TEST_F(DesktopTest, AClickInAnInactiveWindowSelectsItAndActsOnlyWhenItTakesActivatingClicks)
{
    LoggingDirector* back = NewFrontDocument("back", Rect { 100, 100, 300, 400 });
    auto* pane = new ClickPane(back->GetWindow(), back, 300, 200, 0, 0);
    NewFrontDocument("front", Rect { 120, 450, 300, 700 });
    ASSERT_FALSE(back->GetWindow()->IsActive());

    // The same event is dispatched three times below. The first selects the window and is used up
    // by that, the second finds it active and reaches the pane at h 30, v 40.
    EventRecord click = MouseDownAt(ContentPoint(back->GetWindow(), 30, 40));
    gDesktop->DispatchClick(&click);
    DeliverActivates();
    EXPECT_EQ(FrontWindow(), back->GetWindow()->GetMacWindow());
    EXPECT_TRUE(back->IsActive());
    EXPECT_EQ(pane->clicks, 0);

    gDesktop->DispatchClick(&click);
    EXPECT_EQ(pane->clicks, 1);
    EXPECT_EQ(pane->lastHit.h, 30);
    EXPECT_EQ(pane->lastHit.v, 40);
    EXPECT_EQ(gLastViewHit, pane);

    NewFrontDocument("again", Rect { 120, 450, 300, 700 });
    // Once the window takes activating clicks, a single dispatch both activates it and reaches the
    // pane, taking the count from 1 to 2. No DeliverActivates is needed in between.
    back->GetWindow()->SetActClick(true);
    gDesktop->DispatchClick(&click);
    EXPECT_TRUE(back->GetWindow()->IsActive());
    EXPECT_EQ(pane->clicks, 2);
}

TEST_F(DesktopTest, FloatingWindowsTakeClicksWhenInFrontAndAreSelectedWhenBehind)
{
    NewFrontDocument("doc");
    LoggingDirector* lower = NewDirector("lower");
    lower->MakeWindow(kFloatingWindowClass, Rect { 100, 500, 200, 650 })->Show();
    auto* lowerPane = new ClickPane(lower->GetWindow(), lower, 150, 100, 0, 0);
    // The two palettes overlap, but the point 10, 10 inside the lower one is at v 110, h 510,
    // outside the upper one, which starts at v 150, h 550. Both can thus be clicked whatever their
    // order.
    LoggingDirector* upper = NewDirector("upper");
    upper->MakeWindow(kFloatingWindowClass, Rect { 150, 550, 250, 700 })->Show();
    auto* upperPane = new ClickPane(upper->GetWindow(), upper, 150, 100, 0, 0);
    ASSERT_EQ(FrontWindow(), upper->GetWindow()->GetMacWindow());

    EventRecord onUpper = MouseDownAt(ContentPoint(upper->GetWindow(), 10, 10));
    gDesktop->DispatchClick(&onUpper);
    EXPECT_EQ(upperPane->clicks, 1);

    EventRecord onLower = MouseDownAt(ContentPoint(lower->GetWindow(), 10, 10));
    gDesktop->DispatchClick(&onLower);
    EXPECT_EQ(FrontWindow(), lower->GetWindow()->GetMacWindow());
    // The click that brings a palette forward is used up by that, and a second one is needed to
    // reach its pane.
    EXPECT_EQ(lowerPane->clicks, 0);
    gDesktop->DispatchClick(&onLower);
    EXPECT_EQ(lowerPane->clicks, 1);
}

TEST_F(DesktopTest, OverTheDeskTheCursorIsTheArrowAndTheRegionAllButTheTopWindowsContent)
{
    CWindow* window = NewFrontDocument("doc")->GetWindow();
    // Starting from the watch makes the change to the arrow visible.
    SetThemeCursor(kThemeWatchCursor);
    RgnHandle mouseRgn = NewRgn();
    Rect gray = GrayBounds();
    Point desk { short(gray.bottom - 3), short(gray.right - 3) };
    gDesktop->DispatchCursor(desk, mouseRgn);

    EXPECT_EQ(toolbox::CurrentCursor().kind, toolbox::CursorState::Arrow);
    RgnHandle expected = NewRgn();
    RgnHandle content = NewRgn();
    window->GetWindowContentRegion(content);
    // The region tells how far the mouse may move before the cursor must be worked out again. Over
    // the desk that is the gray region less the top window's content, where the window chooses its
    // own cursor.
    DiffRgn(GetGrayRgn(), content, expected);
    EXPECT_TRUE(EqualRgn(mouseRgn, expected));

    // Over the menu bar the region shrinks to the strip from the top of the screen to the bar's
    // height.
    gDesktop->DispatchCursor(Point { 3, 3 }, mouseRgn);
    Rect strip;
    GetRegionBounds(mouseRgn, &strip);
    EXPECT_EQ(strip.top, 0);
    EXPECT_EQ(strip.bottom, GetMBarHeight());

    // In the background nothing changes.
    gInBackground = true;
    SetThemeCursor(kThemeWatchCursor);
    gDesktop->DispatchCursor(desk, mouseRgn);
    EXPECT_EQ(toolbox::CurrentCursor().kind, toolbox::CursorState::Theme);
    DisposeRgn(mouseRgn);
    DisposeRgn(expected);
    DisposeRgn(content);
}

TEST_F(DesktopTest, SetIndexNeverPutsAPlainWindowInAModalOnesPlace)
{
    LoggingDirector* dialog = NewDirector("dialog");
    // Made first, the modal window has index 1, and the three documents follow at 2, 3 and 4. It
    // is never shown, so its place in the list alone must protect it.
    CWindow* modal = dialog->MakeWindow(kMovableModalWindowClass, Rect { 400, 500, 500, 700 });
    CWindow* first = NewFrontDocument("first", Rect { 100, 100, 200, 200 })->GetWindow();
    CWindow* second = NewFrontDocument("second", Rect { 100, 300, 200, 400 })->GetWindow();
    CWindow* third = NewFrontDocument("third", Rect { 100, 500, 200, 600 })->GetWindow();

    // A refusal has to leave the screen order untouched too: the third document, shown last, is
    // still in front.
    EXPECT_FALSE(gDesktop->SetIndex(first, 1));
    EXPECT_EQ(FrontNonFloatingWindow(), third->GetMacWindow());

    // Index 3 lies before the window's own: it goes behind the window at index 2. The list keeps its order.
    EXPECT_TRUE(gDesktop->SetIndex(third, 3));
    EXPECT_EQ(FrontNonFloatingWindow(), second->GetMacWindow());
    // From front to back the order is now second, first, third, although the list still has third
    // at index 4.
    EXPECT_EQ(GetNextWindowOfClass(first->GetMacWindow(), kDocumentWindowClass, true), third->GetMacWindow());
    EXPECT_EQ(gDesktop->NthWindow(1), modal);
    EXPECT_EQ(gDesktop->GetWindowIndex(third), 4);

    // Asking for the index a window already has counts as success.
    EXPECT_TRUE(gDesktop->SetIndex(third, 4));
}

TEST_F(DesktopTest, GetLastModalStopsAtTheFirstWindowThatIsNotModal)
{
    // Starting from true proves that the flag is written even when no modal window is found.
    Boolean visible = true;
    EXPECT_EQ(gDesktop->GetLastModal(&visible), nullptr);
    EXPECT_FALSE(visible);

    CWindow* outer = NewDirector("outer")->MakeWindow(kMovableModalWindowClass, Rect { 100, 100, 200, 300 });
    CWindow* inner = NewDirector("inner")->MakeWindow(kModalWindowClass, Rect { 120, 120, 200, 300 });
    NewDirector("doc")->MakeWindow();
    // This one is modal and visible but comes after a plain document, so it must affect neither
    // the result nor the flag.
    NewDirector("late")->MakeWindow(kModalWindowClass, Rect { 140, 140, 200, 300 })->Show();
    EXPECT_EQ(gDesktop->GetLastModal(&visible), inner);
    EXPECT_FALSE(visible);
    outer->Show();
    EXPECT_EQ(gDesktop->GetLastModal(&visible), inner);
    // The flag covers the whole leading run of modal windows: showing the outer one sets it, while
    // the window returned is still the hidden inner one.
    EXPECT_TRUE(visible);
}

TEST_F(DesktopTest, HitSamePartAllowsFourPixelsEachWay)
{
    struct Case {
        short dh, dv;
        bool same;
    };
    // Each axis is tested on its own and the limit is included: 4 and 4 pass together, though the
    // straight distance is above 5, while 5 on one axis alone fails.
    const Case cases[]
        = { { 0, 0, true }, { 4, 4, true }, { -4, -4, true }, { 5, 0, false }, { 0, -5, false }, { 4, 5, false } };
    Point origin { 100, 100 };
    for (const Case& c : cases) {
        Point other { short(origin.v + c.dv), short(origin.h + c.dh) };
        EXPECT_EQ(bool(gDesktop->HitSamePart(origin, other)), c.same) << c.dh << "," << c.dv;
    }
}

TEST_F(DesktopTest, DestroyingTheDesktopDeletesItsWindowsAndTheirDirectorsForgetThem)
{
    LoggingDirector* director = NewFrontDocument("doc");
    delete gDesktop;
    gDesktop = nullptr;
    EXPECT_EQ(director->GetWindow(), nullptr);
    // With its window gone, the director falls back to being its own gopher and keeps no pointer
    // into the deleted window.
    EXPECT_EQ(director->GetGopher(), director);
    // The global gets a live desktop again for the rest of the fixture's life.
    gDesktop = new CDesktop(application.get());
}

class DecoratorTest : public WindowWorld { };

TEST_F(DecoratorTest, StaggersInCyclesOfFiveOnceThreeWindowsAreOpen)
{
    NewDirector("a")->MakeWindow();
    NewDirector("b")->MakeWindow();
    NewDirector("c")->MakeWindow();
    CDecorator decorator;
    short menuBar = GetMBarHeight();
    // Points list v before h. Each step goes 16 down and 8 right, so the fifth place is 22 + 4 *
    // 16 = 86 below the menu bar and 4 + 4 * 8 = 36 from the left. The sixth starts again at the
    // corner.
    const Point expected[] = { { short(menuBar + 22), 4 }, { short(menuBar + 38), 12 }, { short(menuBar + 54), 20 },
        { short(menuBar + 70), 28 }, { short(menuBar + 86), 36 }, { short(menuBar + 22), 4 } };
    CWindow* window = NewDirector("placed")->MakeWindow();
    for (const Point& place : expected) {
        decorator.StaggerWindow(window);
        Rect content = ContentOf(window);
        EXPECT_EQ(content.left, place.h);
        EXPECT_EQ(content.top, place.v);
    }
    // The count goes on past the cycle: it is 6 although the position has wrapped to the first
    // place.
    EXPECT_EQ(decorator.GetWCount(), 6);
}

TEST_F(DecoratorTest, WithFewerThanThreeWindowsEveryWindowStartsAtTheCorner)
{
    CDecorator decorator;
    CWindow* window = NewDirector("only")->MakeWindow();
    // Two calls are needed, as the first place is the corner in either case. Only the second shows
    // that no staggering takes place.
    for (int n = 0; n < 2; ++n) {
        decorator.StaggerWindow(window);
        EXPECT_EQ(ContentOf(window).left, 4);
        EXPECT_EQ(ContentOf(window).top, GetMBarHeight() + 22);
    }
}

TEST_F(DecoratorTest, NewWindowsGetTheDefaultSize)
{
    CDecorator decorator;
    CWindow* window = NewDirector("new")->MakeWindow();
    decorator.PlaceNewWindow(window);
    Rect screen;
    CDecorator::GetMainScreenBoundsRect(&screen);
    Rect content = ContentOf(window);
    EXPECT_EQ(content.right - content.left, screen.right - screen.left - 40);
    // The screen rectangle includes the menu bar, so its height is taken off together with the
    // fixed 90.
    EXPECT_EQ(content.bottom - content.top, screen.bottom - screen.top - GetMBarHeight() - 90);
}

// A window waiting to be placed is placed by the decorator once, when it is first shown, however it is shown; a
// window saver that puts it back where it stood takes the placing's place.
TEST_F(DecoratorTest, AWindowWaitingToBePlacedIsPlacedOnceWhenFirstShownUnlessASaverPutsItBack)
{
    // Recording the windows instead of moving them lets the test count the placings.
    struct PlacingDecorator : CDecorator {
        std::vector<CWindow*> placed;
        void PlaceDocumentWindow(CWindow* window) override { placed.push_back(window); }
    } decorator;
    gDecorator = &decorator;
    struct Case {
        const char* what;
        void (*show)(CWindow*);
    } const cases[] = {
        { "selected", [](CWindow* window) { window->Select(); } },
        { "shown", [](CWindow* window) { window->Show(); } },
        { "shown or hidden", [](CWindow* window) { window->ShowOrHide(true); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        decorator.placed.clear();
        CWindow* window = NewDirector(c.what)->MakeWindow();
        // This call just marks the window. The placing waits until it is shown, by any of the
        // three routes in the table.
        window->PlaceWhenShown();
        EXPECT_TRUE(decorator.placed.empty()) << "not while it is hidden";
        c.show(window);
        EXPECT_EQ(decorator.placed, std::vector<CWindow*> { window });
        // Hiding must not renew the mark, or a window the user had moved would jump back when
        // shown again.
        window->Hide();
        c.show(window);
        EXPECT_EQ(decorator.placed.size(), 1u) << "only the first time";
    }

    decorator.placed.clear();
    MemoryWindowSaver saver;
    CWindow* stored = NewDirector("stored")->MakeWindow(kDocumentWindowClass, Rect { 200, 300, 300, 500 });
    saver.SaveWindow(stored, 1);
    CWindow* window = NewDirector("restored")->MakeWindow();
    window->PlaceWhenShown();
    // Restoring puts the content at the stored top 200 and left 300 and drops the mark, so the
    // Select that follows must not place the window again.
    saver.RestoreWindow(window, 1);
    window->Select();
    EXPECT_TRUE(decorator.placed.empty());
    EXPECT_EQ(ContentOf(window).top, 200);
    EXPECT_EQ(ContentOf(window).left, 300);
    CWindow* forgotten = NewDirector("forgotten")->MakeWindow();
    forgotten->PlaceWhenShown();
    // Passing false withdraws a mark before it has had any effect.
    forgotten->PlaceWhenShown(false);
    forgotten->Select();
    EXPECT_TRUE(decorator.placed.empty());
}

TEST_F(DecoratorTest, CentringPutsModalWindowsAThirdOfTheWayDown)
{
    Rect screen;
    CDecorator::GetMainScreenBoundsRect(&screen);
    short menuBar = GetMBarHeight();
    for (WindowClass windowClass : { kDocumentWindowClass, kMovableModalWindowClass }) {
        CWindow* window = NewDirector("centred")->MakeWindow(windowClass, Rect { 100, 100, 201, 301 });
        CDecorator().CenterWindow(window);
        Rect structure, frame;
        CDecorator::GetWindowStructBoundsRect(window, &structure);
        CDecorator::GetWindowFrameSizes(window, &frame);
        int structureHeight = structure.bottom - structure.top;
        // The free height is the screen less the menu bar and the window's whole structure, frame
        // included. A document has half of it above and a modal window a third: of 300 free
        // pixels, 150 or 100.
        int divisor = windowClass == kDocumentWindowClass ? 2 : 3;
        EXPECT_EQ(structure.left - screen.left, (screen.right - screen.left - (structure.right - structure.left)) / 2);
        EXPECT_EQ(
            structure.top - screen.top - menuBar, (screen.bottom - screen.top - menuBar - structureHeight) / divisor);
        short h, v;
        CDecorator::GetWindowGlobalLocation(window, &h, &v);
        // The global location is the corner of the content, not of the structure that was centred.
        EXPECT_EQ(h, ContentOf(window).left);
        EXPECT_EQ(v, ContentOf(window).top);
    }
}

} // namespace
