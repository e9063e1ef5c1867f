/*
 * Checks how views behave inside a window: which one gets a click, how clicks are counted, how
 * deletion spreads, and how updates and drawing in long coordinates reach the screen. Panes are
 * made with new and join their enclosure, which deletes them, so the tests rarely delete one.
 * Clicks and drawing go through globals such as gLastViewHit, gClicks and CView::cPreparedView,
 * and several tests check those. The fixture clears leftover windows and events before each test
 * and makes a new document window. Pixel checks add window coordinates to the content area's place
 * on the screen.
 */
#include "foundation/CException.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/ui/Windows.h"
#include "views/CDirector.h"
#include "views/CPane.h"
#include "views/CSwitchboard.h"
#include "views/CViewEnvironment.h"
#include "views/CWindow.h"
#include "views/LongQuickDraw.h"
#include "views/RedrawPane.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A pane that counts its deletions and may decline clicks. The enclosure serves as its supervisor
// too.
class RecordingPane : public CPane {
public:
    RecordingPane(CView* enclosure, short width, short height, short h, short v, bool wants = true)
        : CPane(enclosure, enclosure, width, height, h, v)
    {
        SetWantsClicks(wants);
    }
    ~RecordingPane() override { ++deleted; }
    // Shared by all instances and set to 0 in SetUp, so a count covers one test.
    static int deleted;
};
int RecordingPane::deleted = 0;

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        RecordingPane::deleted = 0;
        // The rectangle is 300 wide and 200 high; the bounds in the tests below, such as the area
        // marked for an update, depend on it.
        window = std::make_unique<CWindow>(kDocumentWindowClass, Rect { 100, 100, 300, 400 }, nullptr, nullptr);
    }
    void TearDown() override
    {
        // The CWindow goes first, while its Mac window still exists. The call after it then
        // removes what a test left behind.
        window.reset();
        toolbox::DisposeAllWindows();
    }

    // Turns window coordinates into the global ones an event carries. With the content at left 100
    // and top 100, h 45 and v 60 become 145 and 160. Point takes v first.
    EventRecord ClickAt(short h, short v, UInt32 when)
    {
        Rect content;
        GetWindowBounds(window->GetMacWindow(), kWindowContentRgn, &content);
        return EventRecord { mouseDown, 0, when, Point { short(content.top + v), short(content.left + h) }, 0 };
    }

    std::unique_ptr<CWindow> window;
};

TEST_F(ViewTest, AClickGoesToTheDeepestVisiblePaneThatWantsIt)
{
    auto* outer = new RecordingPane(window.get(), 200, 150, 10, 10);
    auto* passive = new RecordingPane(outer, 100, 100, 20, 20, false);
    auto* inner = new RecordingPane(passive, 40, 40, 10, 10);
    // Its frame is (35, 35)-(65, 65) in the window, so it covers two of the clicked points, but
    // being hidden it doesn't take them.
    auto* hidden = new RecordingPane(outer, 30, 30, 25, 25);
    hidden->Hide();

    // The outer pane reaches from (10, 10) to (210, 160), so (250, 150) and (5, 5) miss it and go
    // to the window.
    struct Case {
        short h, v;
        CView* taker;
    };
    // Window coordinates: inner's frame is (40, 40)-(80, 80), passive's (30, 30)-(130, 130). The passive pane
    // shields everything under it, its own subviews too.
    const Case cases[] = { { 45, 45, outer }, { 100, 100, outer }, { 35, 35, outer }, { 5, 5, window.get() },
        { 250, 150, window.get() }, { 200, 15, outer } };
    (void)inner;
    for (const Case& c : cases) {
        EventRecord click = ClickAt(c.h, c.v, 1000);
        window->DispatchClick(&click);
        EXPECT_EQ(gLastViewHit, c.taker) << c.h << "," << c.v;
    }
}

TEST_F(ViewTest, ClicksCountOnOneViewWithinTheDoubleClickTime)
{
    auto* left = new RecordingPane(window.get(), 50, 50, 0, 0);
    auto* right = new RecordingPane(window.get(), 50, 50, 100, 0);
    // Event times are in ticks, as GetDblTime is. Every step adds to the time of the one before:
    // the first clicks come at 5000, 5001 and 5002.
    UInt32 t = 5000;
    struct Step {
        short h, v;
        UInt32 after;
        short clicks;
    };
    const Step steps[] = {
        { 10, 10, 0, 1 }, { 10, 10, 1, 2 }, // same place at once: a double click
        { 10, 10, 1, 3 }, { 40, 40, 1, 4 }, // anywhere on the same pane counts as the same place
        { 110, 10, 1, 1 }, // another pane starts again
        { 110, 10, GetDblTime() + 1, 1 }, // too late
    };
    for (const Step& step : steps) {
        // The last step waits one tick longer than the double-click time, so the count falls back
        // to 1 on the same pane.
        t += step.after;
        EventRecord click = ClickAt(step.h, step.v, t);
        window->DispatchClick(&click);
        EXPECT_EQ(gClicks, step.clicks) << step.h << " at " << t;
        // As the switchboard records them: the press, and a release at once.
        gLastMouseDown = click;
        gLastMouseUp = click;
    }
    EXPECT_EQ(gLastViewHit, right);
    (void)left;
}

TEST_F(ViewTest, DeletingAViewDeletesItsSubviewsAndLeavesItsEnclosure)
{
    auto* outer = new RecordingPane(window.get(), 200, 150, 10, 10);
    new RecordingPane(outer, 10, 10, 0, 0);
    new RecordingPane(outer, 10, 10, 20, 0);
    auto* sibling = new RecordingPane(window.get(), 10, 10, 0, 0);
    EXPECT_EQ(window->CountSubviews(), 2);
    EXPECT_EQ(window->GetNthSubview(2), sibling);
    // Subviews count from 1, and a number outside the range gives null.
    EXPECT_EQ(window->GetNthSubview(0), nullptr);
    EXPECT_EQ(window->GetNthSubview(3), nullptr);

    delete outer;
    // The outer pane and its two subviews. The sibling then moves up from place 2 to 1.
    EXPECT_EQ(RecordingPane::deleted, 3);
    EXPECT_EQ(window->CountSubviews(), 1);
    EXPECT_EQ(window->GetNthSubview(1), sibling);
    EXPECT_EQ(sibling->GetWindow(), window.get());
}

// Paints its frame black and notes the port it drew into.
class BlackPane : public CPane {
public:
    using CPane::CPane;
    // Draws the whole frame whatever area is passed. The frame is in long coordinates and has to
    // be converted for QuickDraw.
    void Draw(const Rect*) override
    {
        GetPort(&drawnInto);
        Rect r;
        LongToQDRect(&frame, &r);
        ForeColor(blackColor);
        PaintRect(&r);
    }
    // Null means Draw hasn't been called yet.
    GrafPtr drawnInto = nullptr;
};

TEST_F(ViewTest, AnUpdateDrawsThePanesDirectlyOrThroughAnOffscreenBuffer)
{
    auto* pane = new BlackPane(window.get(), window.get(), 20, 20, 10, 10);
    window->Show();
    Rect content;
    GetWindowBounds(window->GetMacWindow(), kWindowContentRgn, &content);
    for (bool buffered : { false, true }) {
        window->bufferedUpdate = buffered;
        Rect all { 0, 0, 200, 300 };
        // Marks the whole content again in each round, as the update before has left nothing to
        // draw.
        InvalWindowRect(window->GetMacWindow(), &all);
        window->Update();
        // With buffering the pane draws into some other port, yet the pixels below must still
        // arrive on the screen. The pane covers 10 to 30 both ways, so (15, 15) is black and (45,
        // 15) white.
        EXPECT_EQ(pane->drawnInto == GetWindowPort(window->GetMacWindow()), !buffered);
        EXPECT_EQ(toolbox::ScreenPixel(short(content.left + 15), short(content.top + 15)), 0u) << buffered;
        EXPECT_EQ(toolbox::ScreenPixel(short(content.left + 45), short(content.top + 15)), 0xFFFFFFu) << buffered;
    }
}

TEST_F(ViewTest, OnlyFrameworkWindowsHaveAWindowObject)
{
    EXPECT_EQ(GetTCLWindowFromMacWindow(window->GetMacWindow()), window.get());
    EXPECT_EQ(GetWindowKind(window->GetMacWindow()), kFrameworkWindowKind);
    EXPECT_EQ(GetTCLWindowFromMacWindow(nullptr), nullptr);

    Rect bounds { 50, 50, 100, 100 };
    WindowRef foreign = nullptr;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &bounds, &foreign), noErr);
    EXPECT_EQ(GetTCLWindowFromMacWindow(foreign), nullptr);
    // The framework's kind with a reference constant that names another window, or none.
    SetWindowKind(foreign, kFrameworkWindowKind);
    // The constant now leads to a valid window object, but one that belongs to another Mac window.
    // The lookup must compare the two and not rely on the kind and the constant alone.
    SetWRefCon(foreign, GetWRefCon(window->GetMacWindow()));
    EXPECT_EQ(GetTCLWindowFromMacWindow(foreign), nullptr);
    SetWRefCon(foreign, 0);
    EXPECT_EQ(GetTCLWindowFromMacWindow(foreign), nullptr);
    DisposeWindow(foreign);
}

TEST_F(ViewTest, AWindowFromAMissingTemplateFails)
{
    CDirector director;
    EXPECT_THROW(CWindow(32000, false, &director), CException);
    // Without a supervisor nothing is made, so nothing fails.
    CWindow unmade(32000, false, nullptr);
    EXPECT_EQ(unmade.GetMacWindow(), nullptr);
}

TEST_F(ViewTest, AFloatingWindowIsActiveWhileShownAndHidesWhileSuspended)
{
    CWindow palette(kFloatingWindowClass, Rect { 40, 500, 140, 600 }, nullptr, nullptr);
    EXPECT_TRUE(palette.IsFloating());
    EXPECT_FALSE(palette.IsModal());
    palette.Show();
    // A floating window counts as active from being shown until it is hidden.
    EXPECT_TRUE(palette.IsActive());
    // HideSuspend takes the palette off the screen while the application is in the background, and
    // ShowResume brings it back.
    palette.HideSuspend();
    EXPECT_FALSE(IsWindowVisible(palette.GetMacWindow()));
    palette.ShowResume();
    EXPECT_TRUE(IsWindowVisible(palette.GetMacWindow()));
    palette.Hide();
    EXPECT_FALSE(palette.IsActive());

    // Document windows stay up in the background.
    window->Show();
    window->HideSuspend();
    EXPECT_TRUE(IsWindowVisible(window->GetMacWindow()));
}

} // namespace

namespace {

TEST_F(ViewTest, FindViewByIDSearchesEachSubtreeBeforeTheNextSibling)
{
    auto* first = new RecordingPane(window.get(), 50, 50, 0, 0);
    auto* nested = new RecordingPane(first, 10, 10, 0, 0);
    auto* second = new RecordingPane(window.get(), 50, 50, 60, 0);
    nested->SetID('same');
    second->SetID('same');
    // The nested pane is found before its aunt, although it lies deeper.
    EXPECT_EQ(window->FindViewByID('same'), nested);
    window->SetID('same');
    // A view is compared before its subviews, so the window itself now wins.
    EXPECT_EQ(window->FindViewByID('same'), window.get());
    EXPECT_EQ(window->FindViewByID('none'), nullptr);
}

TEST_F(ViewTest, AnInnerEnvironmentIsAppliedAfterTheOuterOne)
{
    auto* pane = new RecordingPane(window.get(), 50, 50, 0, 0);
    auto* outer = new CViewEnvironment();
    outer->SetFont(4);
    outer->SetFontSize(18);
    window->AttachEnvironment(outer);
    pane->Prepare(true);
    EXPECT_EQ(GetPortTextFont(window->GetMacPort()), 4);
    auto* inner = new CViewEnvironment();
    // Sets the font but no size, so the pane should end with font 22 from here and size 18 from
    // the window's environment.
    inner->SetFont(22);
    pane->AttachEnvironment(inner);
    pane->Prepare(true);
    EXPECT_EQ(GetPortTextFont(window->GetMacPort()), 22);
    EXPECT_EQ(GetPortTextSize(window->GetMacPort()), 18);
}

TEST_F(ViewTest, DeletingAWindowLeavesNoGlobalOnItsPanes)
{
    auto* pane = new RecordingPane(window.get(), 50, 50, 0, 0);
    EventRecord click = ClickAt(10, 10, 100);
    window->DispatchClick(&click);
    // Both globals must point at the pane first, or the null checks after the deletion would prove
    // nothing.
    ASSERT_EQ(gLastViewHit, pane);
    ASSERT_EQ(CView::cPreparedView, pane);
    window.reset();
    EXPECT_EQ(gLastViewHit, nullptr);
    EXPECT_EQ(CView::cPreparedView, nullptr);
    EXPECT_EQ(RecordingPane::deleted, 1);
}

TEST_F(ViewTest, RedrawPaneDrawsAVisiblePaneAtOnceAndLeavesAHiddenOneAlone)
{
    auto* pane = new BlackPane(window.get(), window.get(), 20, 20, 10, 10);
    // The window hasn't been shown yet, so its pane isn't visible and Draw isn't called.
    RedrawPane(pane);
    EXPECT_EQ(pane->drawnInto, nullptr);

    window->Show();
    window->Update();
    // The update has drawn the pane already, so the port is cleared to show that RedrawPane draws
    // by itself.
    pane->drawnInto = nullptr;
    RedrawPane(pane);
    EXPECT_EQ(pane->drawnInto, GetWindowPort(window->GetMacWindow()));
    Rect content;
    GetWindowBounds(window->GetMacWindow(), kWindowContentRgn, &content);
    EXPECT_EQ(toolbox::ScreenPixel(short(content.left + 15), short(content.top + 15)), 0u);
    RedrawPane(nullptr);
}

TEST_F(ViewTest, LongDrawingCallsConvertThroughThePreparedView)
{
    auto* pane = new RecordingPane(window.get(), 50, 50, 10, 10);
    pane->UseLongCoordinates(true);
    window->Show();
    window->Update();
    // The calls starting with L take no view; they convert through the one prepared last.
    pane->Prepare(true);
    LongRect inside;
    pane->GetFrame(&inside);
    // Top, left, bottom, right: 6 high and 7 wide, with different offsets so that swapped
    // coordinates would show.
    LongRect frame { inside.top + 1, inside.left + 2, inside.top + 7, inside.left + 9 };
    Rect expected;
    pane->FrameToQDR(&frame, &expected);
    toolbox::OwnedRegion rgn;
    LRectRgn(rgn.get(), &frame);
    Rect bounds;
    GetRegionBounds(rgn.get(), &bounds);
    EXPECT_TRUE(EqualRect(&bounds, &expected));

    // LMoveTo takes h before v, while the LongPt below is filled with v first.
    LMoveTo(inside.left + 3, inside.top + 4);
    Point pen;
    GetPen(&pen);
    LongPt corner { inside.top + 4, inside.left + 3 };
    Point qdCorner;
    pane->FrameToQD(&corner, &qdCorner);
    EXPECT_EQ(pen.h, qdCorner.h);
    EXPECT_EQ(pen.v, qdCorner.v);

    ForeColor(blackColor);
    // The top five rows of the pane, which starts 10 down in the window, are rows 10 to 14. Row 12
    // is therefore black and row 17 still white.
    LongRect square { inside.top, inside.left, inside.top + 5, inside.right };
    LPaintRect(&square);
    // Drawing may wait in the port's buffer, so it is flushed before pixels are read from the
    // screen.
    QDFlushPortBuffer(GetWindowPort(window->GetMacWindow()), nullptr);
    Rect content;
    GetWindowBounds(window->GetMacWindow(), kWindowContentRgn, &content);
    EXPECT_EQ(toolbox::ScreenPixel(short(content.left + 12), short(content.top + 12)), 0u);
    EXPECT_EQ(toolbox::ScreenPixel(short(content.left + 12), short(content.top + 17)), 0xFFFFFFu);

    // A window's frame is its port: coordinates are only clamped.
    window->Prepare(true);
    // Both values lie beyond 16 bits and stop at the nearest limit; plain truncation would turn
    // 70000 into 4464.
    LMoveTo(70000, -70000);
    GetPen(&pen);
    EXPECT_EQ(pen.h, 32767);
    EXPECT_EQ(pen.v, -32768);
}

} // namespace
