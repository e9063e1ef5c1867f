// Panoramas in scroll panes on the headless desktop: the scroll arithmetic of units, steps and overlaps, clicks and
// keys posted to the event queue, what a scroll moves and what it redraws, and the classes' stream records.

#include "foundation/CException.h"
#include "foundation/CHandleStream.h"
#include "foundation/Failure.h"
#include "foundation/StreamMakers.h"
#include "support/CompiledResources.h"
#include "support/QuickDrawTestSupport.h"
#include "support/StreamedBytes.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/quickdraw/Pictures.h"
#include "views/CApplication.h"
#include "views/CDesktop.h"
#include "views/CDirector.h"
#include "views/CPanorama.h"
#include "views/CPicture.h"
#include "views/CScrollBar.h"
#include "views/CScrollPane.h"
#include "views/CSizeBox.h"
#include "views/CSwitchboard.h"
#include "views/CWindow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Virtual key codes, as a key event carries them. Each fits in one byte, which the test that
// passes them to DoKeyDown as UInt8 depends on.
enum : UInt16 { kHomeKey = 0x73, kPageUpKey = 0x74, kEndKey = 0x77, kPageDownKey = 0x79 };

// The content row on which a striped panorama draws its black line.
constexpr short kLineRow = 50;

// Draws white content with one black line across content row kLineRow (frame coordinates equal content pixels
// for a panorama at scale 1 whose bounds start at 0), and records every rectangle it is asked to draw.
class StripedPanorama : public CPanorama {
public:
    StripedPanorama(CView* enclosure, CBureaucrat* supervisor, short width, short height, short h, short v)
        : CPanorama(enclosure, supervisor, width, height, h, v)
    {
    }
    void Draw(const Rect* area) override
    {
        // The rectangle is copied, since the caller's may not outlast the call. The list grows
        // until a test clears it, so tests clear it just before the scroll they measure.
        drawn.push_back(*area);
        // Erasing first removes pixels left by the previous position. The line is then asked for
        // at its fixed content row whatever the area is, so a strip that does not contain row 50
        // should show white.
        EraseRect(area);
        MoveTo(area->left, kLineRow);
        LineTo(area->right, kLineRow);
    }

    std::vector<Rect> drawn;
};

class ScrollDirector : public CDirector {
public:
    explicit ScrollDirector(CDirectorOwner* owner)
        : CDirector(owner)
    {
    }
    // Rectangles list top, left, bottom, right, so the window is 400 wide and 300 tall. That
    // leaves room beside and below the 200 × 120 scroll pane for points outside it and for other
    // views.
    CWindow* Make()
    {
        itsWindow = new CWindow(
            kDocumentWindowClass, Rect { 80, 60, 380, 460 }, reinterpret_cast<ConstStr255Param>(""), this);
        return itsWindow;
    }
};

// The fixture runs a whole application on the headless toolbox: tests post events, Pump passes
// them to the switchboard, and the views change their position, bars and pixels. MakeScrolled must
// be called before the helpers that use scrollPane, which is null until then.
class ScrollPaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Windows, events and the clock belong to the process and not to the fixture, so leftovers
        // of an earlier test are cleared before the application exists.
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        toolbox::UseVirtualClock(true);
        application = std::make_unique<CApplication>(0, 1000, 500, 200);
        gDesktop = new CDesktop(application.get());
        director = new ScrollDirector(application.get());
        window = director->Make();
        window->Select();
        // Selecting the window queues events of its own. They are handled here so that a test's
        // first Pump sees just what the test posted.
        Pump();
    }
    void TearDown() override
    {
        // The application goes before the desktop that was created with it as supervisor. The
        // globals are then set to null, because gDesktop and gGopher would otherwise still point
        // at destroyed objects when the next test starts.
        application.reset();
        delete gDesktop;
        gDesktop = nullptr;
        gGopher = nullptr;
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        toolbox::UseVirtualClock(false);
    }

    // Runs the queued events through the switchboard, as the event loop does.
    void Pump()
    {
        EventRecord event;
        // The loop runs until the queue has nothing to give, so events posted by the handlers
        // themselves, such as updates after a scroll, are handled in the same call.
        while (GetNextEvent(everyEvent, &event))
            switchboard.DispatchEvent(&event);
    }

    // A 200 × 120 scroll pane at the window's top-left with both bars and a size box, and a panorama filling
    // its interior (183 × 103 at 1, 1).
    template <class Panorama = CPanorama> Panorama* MakeScrolled()
    {
        // The interior follows from these numbers: the right bar takes 16 of the 200 pixels and
        // the bottom bar 16 of the 120, which leaves edges at 184 and 104. Less the one-pixel
        // border at the left and top, that is 183 × 103.
        scrollPane = new CScrollPane(window, window, 200, 120, 0, 0, sizFIXEDSTICKY, sizFIXEDSTICKY, true, true, true);
        auto* panorama = new Panorama(scrollPane, scrollPane, 183, 103, 1, 1);
        // Placing the panorama inside the pane does not connect it to the bars. Installing it
        // does, and from then on its bounds and position set their range and value.
        scrollPane->InstallPanorama(panorama);
        return panorama;
    }

    Point Global(short h, short v) const
    {
        Rect content;
        window->GetBounds(&content);
        // A Point lists v before h, while this helper takes h first. Mixing up the two still
        // compiles, so check the order when adding coordinates.
        return Point { short(content.top + v), short(content.left + h) };
    }

    // The bar's control rectangle, in window coordinates.
    static Rect BarBounds(CScrollBar* bar)
    {
        Rect r;
        GetControlBounds(bar->GetMacControl(), &r);
        return r;
    }

    // A point of the vertical bar (window coordinates) in the part.
    Point VerticalPart(ControlPartCode part)
    {
        Rect r = BarBounds(scrollPane->GetVScrollBar());
        // The search goes down the middle of the bar and asks the control itself about each row,
        // so no test depends on the size of arrows or thumb. An inactive control has no parts to
        // hit, so the bounds must already exceed the frame when this is called.
        for (short v = r.top; v < r.bottom; ++v) {
            Point p { v, short((r.left + r.right) / 2) };
            if (TestControl(scrollPane->GetVScrollBar()->GetMacControl(), p) == part)
                return p;
        }
        // A part that is not found is reported, but the caller goes on with (0, 0), so failures
        // that follow this message may be mere consequences of it.
        ADD_FAILURE() << "no point in part " << part;
        return Point { 0, 0 };
    }

    void ClickVertical(ControlPartCode part)
    {
        // The point is looked up again for each click, because the previous one may have moved the
        // thumb and with it the page areas.
        Point p = VerticalPart(part);
        toolbox::PostClick(Global(p.h, p.v));
        Pump();
    }

    bool BlackAt(short h, short v)
    {
        // The coordinates are those of the window and not of a pane, so the window's own port
        // setup is needed before the pixel is read. Afterwards the views are told to prepare again
        // and not rely on a setup made earlier.
        window->Prepare(true);
        RGBColor c;
        GetCPixel(h, v, &c);
        CView::ForceNextPrepare();
        return c.red == 0 && c.green == 0 && c.blue == 0;
    }

    static LongPt PositionOf(CPanorama* panorama)
    {
        LongPt p;
        panorama->GetPosition(&p);
        return p;
    }

    static void SetBounds(CPanorama* panorama, long left, long top, long right, long bottom)
    {
        // The arguments run left, top, right, bottom, unlike the top, left, bottom, right of a
        // Rect initializer.
        LongRect r;
        SetLongRect(&r, left, top, right, bottom);
        panorama->SetBounds(&r);
    }

    std::unique_ptr<CApplication> application;
    ScrollDirector* director = nullptr;
    CWindow* window = nullptr;
    CScrollPane* scrollPane = nullptr;
    CSwitchboard switchboard;
};

// ---- Arithmetic ----------------------------------------------------------------------------------------------

TEST_F(ScrollPaneTest, TheUnitMakesAnyExtentFitTheBarAndNeverDividesByZero)
{
    CPanorama* panorama = MakeScrolled();
    // A bar holds values up to 32767, so longer extents are counted in larger units. The expected
    // units fit extent ÷ 32767 + 1 in whole numbers, held at 32767: 32766 gives 1, 32767 gives 2,
    // 100000 gives 3 + 1 = 4. The maximum is the hidden part divided by the unit: 99897 ÷ 4 =
    // 24974.
    struct Case {
        const char* name;
        SInt32 extent;
        short unit;
        short maximum;
    };
    // The panorama shows 103 units vertically.
    const Case cases[] = {
        { "100000 units", 100000, 4, short((100000 - 103) / 4) },
        { "just below one bar value per unit", 32766, 1, 32766 - 103 },
        { "one bar value more", 32767, 2, (32767 - 103) / 2 },
        { "one pixel", 1, 1, 0 },
        { "empty", 0, 1, 0 },
        { "inverted", -40000, 1, 0 },
        { "as large as a long goes", 2147483647, 32767, 32767 },
    };
    for (const Case& c : cases) {
        // The steps are reset for each case, because setting the bounds raises a step that is
        // below the unit. Without this the 4 from the first case would still stand in the second,
        // which expects 1.
        scrollPane->SetSteps(1, 1);
        SetBounds(panorama, 0, 0, 183, c.extent);
        short hUnit, vUnit;
        scrollPane->GetUnits(&hUnit, &vUnit);
        EXPECT_EQ(vUnit, c.unit) << c.name;
        EXPECT_EQ(hUnit, 1) << c.name;
        EXPECT_EQ(scrollPane->GetVScrollBar()->GetMaxValue(), c.maximum) << c.name;
        short hStep, vStep;
        scrollPane->GetSteps(&hStep, &vStep);
        EXPECT_EQ(vStep, c.unit) << c.name << ": the step is never below the unit";
    }

    // Every arrow click in 100000 units scrolls at least the unit, and the thumb stands at position ÷ unit.
    scrollPane->SetSteps(1, 1);
    SetBounds(panorama, 0, 0, 183, 100000);
    // Two arrow clicks move 4 units each although the step was set to 1: the position becomes 8
    // and the bar 8 ÷ 4 = 2.
    ClickVertical(kControlDownButtonPart);
    ClickVertical(kControlDownButtonPart);
    EXPECT_EQ(PositionOf(panorama).v, 8);
    EXPECT_EQ(scrollPane->GetVScrollBar()->GetValue(), 2);
}

TEST_F(ScrollPaneTest, PageStepsKeepTheOverlapAndStopExactlyAtTheEnds)
{
    CPanorama* panorama = MakeScrolled();
    struct Case {
        const char* name;
        short scale; // the span is 103 ÷ scale units
        short overlap;
        SInt32 extent;
        SInt32 start;
        short part;
        SInt32 end;
    };
    // A page is the span less the overlap, and at least 1. With a scale of 10 the span is 103 ÷ 10
    // = 10, so a page is 9: 0 goes to 9 and 30 back to 21. With a scale of 103 the span is 1 and
    // the page would be 0, so it becomes 1. The last position is 100 - 10 = 90, which stops 85 +
    // 9.
    const Case cases[] = {
        { "span 10, overlap 1", 10, 1, 100, 0, kControlPageDownPart, 9 },
        { "span 10, overlap 1, back", 10, 1, 100, 30, kControlPageUpPart, 21 },
        { "span 1, overlap 1", 103, 1, 100, 0, kControlPageDownPart, 1 },
        { "span 1, overlap 1, back", 103, 1, 100, 5, kControlPageUpPart, 4 },
        { "page up at home", 10, 1, 100, 0, kControlPageUpPart, 0 },
        { "page down at the end", 10, 1, 100, 90, kControlPageDownPart, 90 },
        { "page down close to the end", 10, 1, 100, 85, kControlPageDownPart, 90 },
        { "an arrow close to home", 10, 1, 100, 1, kControlUpButtonPart, 0 },
        { "content smaller than the frame", 10, 1, 4, 0, kControlPageDownPart, 0 },
    };
    for (const Case& c : cases) {
        // Scale, overlap and step are set before the bounds and the start position, so that each
        // case begins from its own span and not from that of the case before.
        panorama->SetScales(1, c.scale);
        scrollPane->SetOverlaps(1, c.overlap);
        scrollPane->SetSteps(1, 3);
        SetBounds(panorama, 0, 0, 183, c.extent);
        LongPt start { c.start, 0 };
        panorama->ScrollTo(&start, false);
        // The scroll routine is called directly with a part code, so these cases test the
        // arithmetic without a click having to find that part on the bar.
        scrollPane->DoVertScroll(c.part);
        EXPECT_EQ(PositionOf(panorama).v, c.end) << c.name;
        EXPECT_EQ(PositionOf(panorama).h, 0) << c.name;
    }
}

TEST_F(ScrollPaneTest, APanoramaScrolledPastItsEndKeepsItsThumbUntilScrolledBack)
{
    CPanorama* panorama = MakeScrolled();
    SetBounds(panorama, 0, 0, 183, 1000);
    LongPt far { 800, 0 };
    panorama->ScrollTo(&far, false);
    // Shrinking the bounds to 500 puts the last regular position at 500 - 103 = 397, but the
    // panorama stays at 800. The bar's maximum stays at 800 too, so that the thumb can still show
    // the position.
    SetBounds(panorama, 0, 0, 183, 500);
    EXPECT_EQ(scrollPane->GetVScrollBar()->GetMaxValue(), 800);
    EXPECT_EQ(scrollPane->GetVScrollBar()->GetValue(), 800);
    scrollPane->DoVertScroll(kControlPageUpPart);
    // A page is 103 - 1 = 102 units, so the position becomes 698. It is still beyond 397, and the
    // maximum follows it down instead of falling to the regular end at once.
    EXPECT_EQ(PositionOf(panorama).v, 800 - 102);
    EXPECT_EQ(scrollPane->GetVScrollBar()->GetMaxValue(), 800 - 102);
}

TEST_F(ScrollPaneTest, BarsStopShortOfTheSizeBoxAndOfEachOther)
{
    struct Case {
        const char* name;
        Boolean horizontal, vertical, box;
        short vLength;
        SInt32 interiorRight, interiorBottom;
    };
    // A bar beside a size box or another bar is 15 shorter, 105 instead of 120. The interior loses
    // height only to a horizontal bar: with a vertical bar and a box its bottom stays at 119.
    // Without bars the length 0 is not compared, because there is no bar to measure.
    const Case cases[] = {
        { "a vertical bar alone", false, true, false, 120, 184, 119 },
        { "a vertical bar and a box", false, true, true, 105, 184, 119 },
        { "both bars", true, true, false, 105, 184, 104 },
        { "no bars", false, false, false, 0, 199, 119 },
    };
    for (const Case& c : cases) {
        auto* pane = new CScrollPane(
            window, window, 200, 120, 0, 0, sizFIXEDSTICKY, sizFIXEDSTICKY, c.horizontal, c.vertical, c.box);
        EXPECT_EQ(pane->GetSizeBox() != nullptr, bool(c.box)) << c.name;
        EXPECT_EQ(pane->GetHScrollBar() != nullptr, bool(c.horizontal)) << c.name;
        if (CScrollBar* bar = pane->GetVScrollBar()) {
            Rect r = BarBounds(bar);
            EXPECT_EQ(r.bottom - r.top, c.vLength) << c.name;
            EXPECT_EQ(r.right - r.left, 16) << c.name;
            EXPECT_EQ(r.right, 200) << c.name;
        }
        LongRect interior;
        pane->GetInterior(&interior);
        EXPECT_EQ(interior.left, 1) << c.name;
        EXPECT_EQ(interior.right, c.interiorRight) << c.name;
        EXPECT_EQ(interior.bottom, c.interiorBottom) << c.name;
        // Each pane is removed before the next is made, so the cases do not pile up in the same
        // window.
        delete pane;
    }
}

// ---- Panoramas on their own ----------------------------------------------------------------------------------

TEST_F(ScrollPaneTest, ScalesNeverGoBelowOneAndSpansCountWholeUnits)
{
    auto* panorama = new CPanorama(window, window, 100, 50, 0, 0);
    // Scales divide the frame into units, so 0 and negative values are raised to 1 here. The
    // template test below shows that a scale read from a template is not.
    panorama->SetScales(0, -3);
    short h, v;
    panorama->GetScales(&h, &v);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(v, 1);
    // Spans drop the remainder: 100 ÷ 30 gives 3 units and 50 ÷ 7 gives 7. The pixel extent
    // multiplies instead, 10 × 30 = 300 and 20 × 7 = 140.
    panorama->SetScales(30, 7);
    panorama->GetFrameSpan(&h, &v);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(v, 7);
    long hPixels, vPixels;
    SetBounds(panorama, 0, 0, 10, 20);
    panorama->GetPixelExtent(&hPixels, &vPixels);
    EXPECT_EQ(hPixels, 300);
    EXPECT_EQ(vPixels, 140);
}

TEST_F(ScrollPaneTest, AutoScrollStepsTowardsAMouseOutsideTheFrameAndNeverPastTheBounds)
{
    CPanorama* panorama = MakeScrolled();
    scrollPane->SetSteps(4, 6);
    SetBounds(panorama, 0, 0, 1000, 1000);
    struct Case {
        const char* name;
        SInt32 startH, startV;
        SInt32 mouseH, mouseV; // relative to the frame's top-left
        bool scrolls;
        SInt32 endH, endV;
    };
    // The mouse position tells just the direction, and the distance is one step however far
    // outside it lies: 300 and 200 give 4 and 6. Near home the step is cut short, from 2 to 0. The
    // right end is 1000 - 183 = 817, and a mouse beyond an edge already reached reports no scroll.
    const Case cases[] = {
        { "inside", 100, 100, 50, 50, false, 100, 100 },
        { "beyond both the right and the bottom edge", 100, 100, 300, 200, true, 104, 106 },
        { "beyond the left edge", 100, 100, -5, 50, true, 96, 100 },
        { "above the top near home", 2, 2, 50, -5, true, 2, 0 },
        { "already at the top", 0, 0, 50, -5, false, 0, 0 },
        { "already at the right end", 1000 - 183, 0, 300, 50, false, 1000 - 183, 0 },
    };
    for (const Case& c : cases) {
        LongPt start { c.startV, c.startH };
        panorama->ScrollTo(&start, false);
        // The frame is read after the scroll, because its coordinates move with the position. The
        // mouse is given relative to it, so the same offset means the same place on the screen in
        // each case.
        LongRect frame;
        panorama->GetFrame(&frame);
        LongPt mouse { frame.top + c.mouseV, frame.left + c.mouseH };
        EXPECT_EQ(bool(panorama->AutoScroll(&mouse)), c.scrolls) << c.name;
        EXPECT_EQ(PositionOf(panorama).h, c.endH) << c.name;
        EXPECT_EQ(PositionOf(panorama).v, c.endV) << c.name;
    }
    EXPECT_EQ(scrollPane->GetHScrollBar()->GetValue(), 1000 - 183);
}

TEST_F(ScrollPaneTest, AThumbTrackedByTheCallerGoesHomeAtTheMinimumAndToTheEndAtTheMaximum)
{
    CPanorama* panorama = MakeScrolled();
    SetBounds(panorama, 0, 0, 183, 100000);
    CScrollBar* bar = scrollPane->GetVScrollBar();
    struct Case {
        const char* name;
        short value; // the bar's value after the caller moved the thumb
        short delta;
        SInt32 end;
    };
    // The cases build on each other, starting at 0. A delta of 100 at unit 4 moves to 400. At the
    // maximum, 24974 × 4 is 99896, one short of the true end at 99897, so the end is taken
    // directly. At the minimum, five values back would move just 20 units, so home is taken
    // directly too.
    const Case cases[] = {
        { "within the bar: delta × unit", 100, 100, 400 },
        { "at the maximum: the very end", short((100000 - 103) / 4), 5, 100000 - 103 },
        { "at the minimum: home", 0, -5, 0 },
        { "no delta", 50, 0, 0 },
    };
    for (const Case& c : cases) {
        // The bar's value is set by hand because here the caller has moved the thumb already. The
        // scroll pane looks at that value to recognise the two ends and at the delta for what lies
        // between.
        bar->SetValue(c.value);
        scrollPane->DoThumbDrag(0, c.delta);
        EXPECT_EQ(PositionOf(panorama).v, c.end) << c.name;
    }
}

TEST_F(ScrollPaneTest, StretchingMovesTheSubviewsBelowAndEndsTheBoundsUnderTheLowest)
{
    CPanorama* panorama = MakeScrolled();
    panorama->SetScales(1, 2);
    auto* above = new CPane(panorama, panorama, 50, 20, 5, 10);
    auto* below = new CPane(panorama, panorama, 50, 20, 5, 60);
    // Stretching opens 30 pixels at row 50. The pane at 10 lies above that and stays, and the one
    // at 60 moves to 90. The 1 added in the checks is the panorama's own offset in the window.
    panorama->Stretch(50, 30);
    LongRect frame;
    Rect inWindow;
    above->GetFrame(&frame);
    above->FrameToWindR(&frame, &inWindow);
    EXPECT_EQ(inWindow.top, 1 + 10);
    below->GetFrame(&frame);
    below->FrameToWindR(&frame, &inWindow);
    EXPECT_EQ(inWindow.top, 1 + 90);
    LongRect bounds;
    panorama->GetBounds(&bounds);
    // The lowest subview now ends at pixel 90 + 20 = 110. At two pixels a unit that is 55, and
    // adding 1 before the division rounds an odd height up so that its last row stays within the
    // bounds.
    EXPECT_EQ(bounds.bottom, (110 + 1) / 2);
    EXPECT_EQ(bounds.right, 183);
}

TEST_F(ScrollPaneTest, APanoramaInNoWindowScrollsWithoutTouchingTheCurrentPort)
{
    CView holder;
    auto* panorama = new CPanorama(&holder, nullptr, 40, 40, 0, 0);
    SetBounds(panorama, 0, 0, 40, 400);
    // An unrelated port is made current and marked with a dot. A scroll that asks for redrawing
    // but has no window must not shift or erase pixels there, and the position has to change all
    // the same.
    qdtest::World world(32, Rect { 0, 0, 40, 40 });
    Rect dot { 20, 20, 21, 21 };
    PaintRect(&dot);
    UInt32 before = world.Pixel(20, 20);
    panorama->Scroll(0, 5, true);
    EXPECT_EQ(PositionOf(panorama).v, 5);
    EXPECT_EQ(world.Pixel(20, 20), before);
}

// ---- Posted clicks and keys ----------------------------------------------------------------------------------

TEST_F(ScrollPaneTest, AClickOnTheBarMovesThePixelsAndDrawsOnlyTheUncoveredStrip)
{
    auto* panorama = MakeScrolled<StripedPanorama>();
    SetBounds(panorama, 0, 0, 183, 1000);
    scrollPane->SetSteps(1, 5);
    // The first drawing is forced and handled here so that the line is on the screen before the
    // scroll. The pixel checks then guard against a test that would pass on an empty pane.
    scrollPane->Refresh();
    Pump();
    ASSERT_FALSE(panorama->drawn.empty());
    // The panorama's frame top is at window row 1.
    ASSERT_TRUE(BlackAt(60, 1 + kLineRow));
    ASSERT_FALSE(BlackAt(60, 1 + kLineRow - 5));
    panorama->drawn.clear();

    ClickVertical(kControlDownButtonPart);
    EXPECT_EQ(PositionOf(panorama).v, 5);
    EXPECT_EQ(scrollPane->GetVScrollBar()->GetValue(), 5);
    ASSERT_EQ(panorama->drawn.size(), 1u) << "one rectangle drawn";
    const Rect strip = panorama->drawn[0];
    LongRect frame;
    panorama->GetFrame(&frame);
    // The uncovered strip is as tall as the step and lies against the bottom of the frame. Content
    // row 50 moves from window row 51 to 46, and as the strip does not contain it, a black pixel
    // there must have been moved.
    EXPECT_EQ(strip.bottom - strip.top, 5);
    EXPECT_EQ(strip.bottom, frame.bottom);
    EXPECT_EQ(strip.right - strip.left, 183);
    // The line was moved up with the pixels, not drawn again.
    EXPECT_TRUE(BlackAt(60, 1 + kLineRow - 5));
    EXPECT_FALSE(BlackAt(60, 1 + kLineRow));

    // Back up: the strip at the top.
    panorama->drawn.clear();
    ClickVertical(kControlUpButtonPart);
    EXPECT_EQ(PositionOf(panorama).v, 0);
    ASSERT_EQ(panorama->drawn.size(), 1u);
    EXPECT_EQ(panorama->drawn[0].top, 0);
    EXPECT_EQ(panorama->drawn[0].bottom, 5);
    EXPECT_TRUE(BlackAt(60, 1 + kLineRow));

    // A jump of a whole frame or more redraws the whole pane.
    panorama->drawn.clear();
    // A scroll of 400 exceeds the 103 visible rows, so no pixels can be kept and the one rectangle
    // drawn is the full height of the pane.
    LongPt far { 400, 0 };
    panorama->ScrollTo(&far, true);
    ASSERT_EQ(panorama->drawn.size(), 1u);
    EXPECT_EQ(panorama->drawn[0].bottom - panorama->drawn[0].top, 103);
}

// A panorama scrolled where the application's shared work region does not exist (a tool, a benchmark) still draws
// the strip it uncovered.
TEST_F(ScrollPaneTest, AScrollDrawsTheUncoveredStripWithoutTheApplicationsWorkRegion)
{
    auto* panorama = MakeScrolled<StripedPanorama>();
    SetBounds(panorama, 0, 0, 183, 1000);
    scrollPane->Refresh();
    Pump();
    panorama->drawn.clear();
    // The shared region is taken away only around the scroll. It is put back before the ASSERT,
    // which leaves the test when it fails and would otherwise leave the global null for later
    // tests.
    RgnHandle shared = std::exchange(gUtilRgn, nullptr);
    panorama->Scroll(0, 1, true);
    gUtilRgn = shared;
    ASSERT_EQ(panorama->drawn.size(), 1u);
    EXPECT_EQ(panorama->drawn[0].bottom - panorama->drawn[0].top, 1);
}

TEST_F(ScrollPaneTest, DraggingTheLiveThumbScrollsByTheBarValuesTimesTheUnit)
{
    CPanorama* panorama = MakeScrolled();
    SetBounds(panorama, 0, 0, 183, 100000);
    Point thumb = VerticalPart(kControlIndicatorPart);
    toolbox::PostDrag(
        { Global(thumb.h, thumb.v), Global(thumb.h, short(thumb.v + 20)), Global(thumb.h, short(thumb.v + 30)) });
    Pump();
    // The bar's value after the drag depends on the size of its track, so it is not fixed here.
    // What must hold is the relation: the position is the value times the unit, 4 for these
    // bounds.
    short value = scrollPane->GetVScrollBar()->GetValue();
    EXPECT_GT(value, 0);
    EXPECT_EQ(PositionOf(panorama).v, long(value) * 4);
}

// Fails every scroll, as a panorama that runs out of memory while drawing would; the mouse is let go at the
// second try.
class FailingPanorama : public CPanorama {
public:
    using CPanorama::CPanorama;
    void Scroll(long, long, Boolean) override
    {
        // The release is posted from inside the second try because tracking runs within a single
        // call to Pump. Without it the held arrow would go on repeating.
        if (++tries == 2)
            toolbox::PostMouseUp(release);
        // The failure leaves before the inherited scroll could run, so the position never changes
        // and the test can expect 0 at the end.
        Failure(memFullErr, 0);
    }
    int tries = 0;
    Point release {};
};

TEST_F(ScrollPaneTest, AFailureWhileABarIsTrackedEndsThatStepAndTrackingGoesOn)
{
    auto* panorama = MakeScrolled<FailingPanorama>();
    SetBounds(panorama, 0, 0, 183, 1000);
    Point arrow = VerticalPart(kControlDownButtonPart);
    panorama->release = Global(arrow.h, arrow.v);
    // Only the press is posted, and the release comes from the panorama itself. Its point has to
    // be set before this, since the panorama may use it as soon as the events are handled.
    toolbox::PostMouseDown(panorama->release);
    EXPECT_NO_THROW(Pump());
    EXPECT_EQ(panorama->tries, 2) << "the held arrow repeats after the failed step";
    EXPECT_EQ(PositionOf(panorama).v, 0);
}

TEST_F(ScrollPaneTest, HomeEndAndPageKeysScrollAndEndIsAnAbsolutePoint)
{
    CPanorama* panorama = MakeScrolled();
    panorama->SetScales(1, 5); // 20 units tall
    scrollPane->SetOverlaps(1, 2);
    // Keys go to the gopher, so the panorama has to be it before any are posted.
    ASSERT_TRUE(panorama->BecomeGopher(true));
    struct Case {
        const char* name;
        SInt32 left, top; // the bounds' top-left; the extent is 50 × 100 units
        UInt16 key;
        SInt32 endH, endV;
    };
    // The cases run on from each other. The span is 103 ÷ 5 = 20 units and a page is 20 - 2 = 18,
    // so End goes to 100 - 20 = 80, page up to 62 and page down to 80 again. End takes extent less
    // span as a position, so bounds starting at 10 give 80 as well. Home goes to the bounds' own
    // corner.
    const Case cases[] = {
        { "end", 0, 0, kEndKey, 0, 80 },
        { "page up", 0, 0, kPageUpKey, 0, 62 },
        { "page down", 0, 0, kPageDownKey, 0, 80 },
        { "home", 0, 0, kHomeKey, 0, 0 },
        { "page down from home", 0, 0, kPageDownKey, 0, 18 },
        { "home of bounds away from (0, 0)", -30, 10, kHomeKey, -30, 10 },
        { "end of bounds away from (0, 0) is still (extent - span)", -30, 10, kEndKey, 0, 80 },
    };
    LongPt start { 0, 0 };
    panorama->ScrollTo(&start, false);
    for (const Case& c : cases) {
        SetBounds(panorama, c.left, c.top, c.left + 50, c.top + 100);
        toolbox::PostKey(c.key);
        Pump();
        EXPECT_EQ(PositionOf(panorama).h, c.endH) << c.name;
        EXPECT_EQ(PositionOf(panorama).v, c.endV) << c.name;
    }
}

TEST_F(ScrollPaneTest, WithoutAScrollPaneTheScrollingKeysDoNothing)
{
    auto* panorama = new CPanorama(window, window, 100, 50, 0, 0);
    SetBounds(panorama, 0, 0, 100, 500);
    LongPt middle { 200, 0 };
    panorama->ScrollTo(&middle, false);
    // The panorama lies directly in the window, with no scroll pane to supply steps and overlaps.
    // The keys are handed straight to it, so the unchanged position is its own doing and not a
    // matter of who gets the keys.
    for (UInt8 key : { kHomeKey, kEndKey, kPageUpKey, kPageDownKey })
        panorama->DoKeyDown(0, key, nullptr);
    EXPECT_EQ(PositionOf(panorama).v, 200);
}

// ---- Printing ------------------------------------------------------------------------------------------------

TEST_F(ScrollPaneTest, AfterPrintingAPanoramaIsBackWhereItWas)
{
    CPanorama* panorama = MakeScrolled();
    SetBounds(panorama, 0, 0, 183, 1000);
    LongPt where { 37, 0 };
    panorama->ScrollTo(&where, false);
    short first = 1, last = 1;
    // The position is remembered here and restored by DonePrinting, so scrolling in between, as
    // printing page by page would do, leaves no trace for the user.
    panorama->AboutToPrint(&first, &last);
    LongPt later { 600, 0 };
    panorama->ScrollTo(&later, false);
    panorama->DonePrinting();
    EXPECT_EQ(PositionOf(panorama).v, 37);
}

// ---- View templates ------------------------------------------------------------------------------------------

// A view template: the view and pane parts (a visible 120 × 90 pane at 10, 20 that wants clicks), then words.
std::vector<char> Template(std::initializer_list<short> words)
{
    std::vector<short> all { 1, 1, 0, 120, 90, 10, 20, sizFIXEDSTICKY, sizFIXEDSTICKY, 0, clipFRAME };
    all.insert(all.end(), words);
    std::vector<char> bytes;
    // Template words are stored high byte first, whatever the machine's own order: 300 becomes 01
    // 2C. The cast to unsigned keeps the sign of a negative word out of the shift.
    for (short w : all) {
        bytes.push_back(char(UInt16(w) >> 8));
        bytes.push_back(char(w & 0xFF));
    }
    return bytes;
}

TEST_F(ScrollPaneTest, TemplatesGiveBoundsScalesPositionStepsAndBars)
{
    auto* scroller = new CScrollPane();
    // Steps 3 and 4, overlaps 5 and 6, a vertical bar and a size box.
    scroller->IViewTemp(window, window, Template({ 3, 4, 5, 6, 0, 1, 1 }).data());
    EXPECT_EQ(scroller->GetHScrollBar(), nullptr);
    ASSERT_NE(scroller->GetVScrollBar(), nullptr);
    EXPECT_NE(scroller->GetSizeBox(), nullptr);
    short h, v;
    scroller->GetOverlaps(&h, &v);
    EXPECT_EQ(h, 5);
    EXPECT_EQ(v, 6);

    // Bounds (-5, 2)-(300, 400), a vertical scale read as it is, below 1, position (7, 9).
    auto* panorama = new CPanorama();
    panorama->IViewTemp(scroller, scroller, Template({ 2, -5, 300, 400, 2, -2, 9, 7 }).data());
    scroller->InstallPanorama(panorama);
    LongRect bounds;
    panorama->GetBounds(&bounds);
    EXPECT_EQ(bounds.top, 2);
    EXPECT_EQ(bounds.left, -5);
    EXPECT_EQ(bounds.bottom, 300);
    EXPECT_EQ(bounds.right, 400);
    panorama->GetScales(&h, &v);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(v, -2);
    EXPECT_EQ(PositionOf(panorama).v, 9);
    EXPECT_EQ(PositionOf(panorama).h, 7);
    panorama->GetFrameSpan(&h, &v);
    // The frame is 120 wide, which gives 60 units at a scale of 2. The vertical scale below 1
    // gives a span of 0 instead of a division, so the bar's maximum is the whole extent, 300 - 2 =
    // 298.
    EXPECT_EQ(h, 60);
    EXPECT_EQ(v, 0);
    scroller->GetSteps(&h, &v);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(v, 4);
    EXPECT_EQ(scroller->GetVScrollBar()->GetMaxValue(), 298);

    auto* picture = new CPicture();
    picture->IViewTemp(window, window, Template({ 0, 0, 10, 10, 1, 1, 0, 0, 0, 1 }).data());
    EXPECT_TRUE(picture->GetScaled());
    EXPECT_EQ(picture->GetMacPicture(), nullptr);
}

// ---- Streams -------------------------------------------------------------------------------------------------

using quorvex_test::StreamBytes;

template <class T> T* ReadBack(const std::string& bytes, CView* enclosure)
{
    Handle h = NewHandle(Size(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    std::unique_ptr<CHandleStream> in(NewBetterInputHandleStream(h));
    // Views in a stream do not say where they belong, so the reader takes enclosure and supervisor
    // from these globals. They are cleared afterwards so that a later read cannot attach its views
    // to this window by accident.
    gIOEnclosure = enclosure;
    gIOSupervisor = enclosure;
    T* read = nullptr;
    GetObject(*in, read);
    in->DisposeAll();
    // DisposeAll has already disposed of the stream, so the smart pointer must let go of it
    // without deleting it again. It serves to clean up when reading fails before this point.
    in.release();
    gIOEnclosure = nullptr;
    gIOSupervisor = nullptr;
    return read;
}

// A 40 × 30 picture, recorded off the screen.
PicHandle SmallPicture()
{
    Rect frame { 0, 0, 30, 40 };
    qdtest::World world(32, frame);
    OpenCPicParams params { frame, 0x00480000, 0x00480000, -2, 0, 0 };
    PicHandle picture = OpenCPicture(&params);
    Rect r { 5, 5, 20, 30 };
    PaintRect(&r);
    ClosePicture();
    // Recording took place in another port, so the views must prepare again before drawing. The
    // caller owns the returned picture and either gives it to a CPicture or kills it.
    CView::ForceNextPrepare();
    return picture;
}

TEST_F(ScrollPaneTest, EveryClassStreamsBackByteForByte)
{
    // Reading makes objects from the class names in the stream. These calls make sure that each
    // class is present in the program even where nothing else mentions it.
    _TCLForceReferenceCPanorama();
    _TCLForceReferenceCPicture();
    _TCLForceReferenceCScrollPane();
    _TCLForceReferenceCScrollBar();
    _TCLForceReferenceCSizeBox();

    // A scroll pane with its scrolled panorama, steps, overlaps and a small-icon size box.
    CPanorama* panorama = MakeScrolled();
    // Scales, bounds, position, steps and overlaps all get values unlike their defaults, so that a
    // field lost in writing or reading shows up in the comparison.
    panorama->SetScales(2, 3);
    SetBounds(panorama, -10, 5, 400, 900);
    LongPt where { 40, 7 };
    panorama->ScrollTo(&where, false);
    scrollPane->SetSteps(6, 7);
    scrollPane->SetOverlaps(3, 4);
    scrollPane->GetSizeBox()->SetSmallIcon(true);
    std::string written = StreamBytes(scrollPane);
    auto* read = ReadBack<CScrollPane>(written, window);
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->GetPanorama(), nullptr);
    // The copy's panorama must point at the copied pane. A link to the old one would still look
    // right in a check against null.
    EXPECT_EQ(read->GetPanorama()->GetScrollPane(), read) << "the panorama is installed again";
    EXPECT_TRUE(read->GetHScrollBar() && read->GetVScrollBar() && read->GetSizeBox());
    EXPECT_TRUE(read->GetSizeBox()->GetSmallIcon());
    EXPECT_EQ(PositionOf(read->GetPanorama()).v, 40);
    EXPECT_EQ(read->GetVScrollBar()->GetValue(), scrollPane->GetVScrollBar()->GetValue());
    short h, v;
    read->GetSteps(&h, &v);
    EXPECT_EQ(h, 6);
    EXPECT_EQ(v, 7);
    read->GetOverlaps(&h, &v);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(v, 4);
    // Writing the copy and comparing the bytes also covers fields that have no check of their own
    // above.
    EXPECT_EQ(StreamBytes(read), written) << "scroll pane";

    // Each class on its own.
    auto* picture = new CPicture(window, window, 60, 50, 220, 10);
    picture->SetMacPicture(SmallPicture());
    auto* empty = new CPicture(window, window, 60, 50, 220, 70);
    empty->SetScaled(true);
    auto* bar = new CScrollBar(window, window, VERTICAL, 80, 300, 10);
    auto* box = new CSizeBox(window, window);
    box->SetSmallIcon(true);
    struct Case {
        const char* name;
        CView* view;
    };
    const Case cases[] = { { "panorama", panorama }, { "picture", picture }, { "picture without one", empty },
        { "scroll bar", bar }, { "size box", box } };
    for (const Case& c : cases) {
        std::string bytes = StreamBytes(c.view);
        // The object is read through the base class, so its real class comes from the stream
        // alone. Comparing the types proves that the right one was made.
        CView* copy = ReadBack<CView>(bytes, window);
        ASSERT_NE(copy, nullptr) << c.name;
        EXPECT_EQ(typeid(*copy), typeid(*c.view)) << c.name;
        EXPECT_EQ(StreamBytes(copy), bytes) << c.name;
        delete copy;
    }
}

TEST_F(ScrollPaneTest, APictureTakesItsPicturesFrameAsBoundsOrTheFrameWhenScaled)
{
    auto* picture = new CPicture(window, window, 100, 80, 0, 0);
    EXPECT_FALSE(picture->GetScaled());
    // An unscaled picture has its own size as bounds, 40 × 30, whatever the frame is. Scaled, it
    // fills the frame, so the bounds become 100 × 80. The picture passes to the view, which then
    // owns it.
    picture->SetMacPicture(SmallPicture());
    EXPECT_TRUE(picture->OwnsPicture());
    EXPECT_FALSE(picture->IsFromResource());
    LongRect bounds;
    picture->GetBounds(&bounds);
    EXPECT_EQ(bounds.right, 40);
    EXPECT_EQ(bounds.bottom, 30);
    picture->SetScaled(true);
    picture->GetBounds(&bounds);
    EXPECT_EQ(bounds.right, 100);
    EXPECT_EQ(bounds.bottom, 80);
    picture->SetScaled(false);
    // This goes the other way: the frame takes the size of the bounds. Scaling is switched off
    // first, since the bounds would otherwise equal the frame already and nothing would change.
    picture->FrameToBounds();
    short width, height;
    picture->GetLengths(&width, &height);
    EXPECT_EQ(width, 40);
    EXPECT_EQ(height, 30);
    picture->SetMacPicture(nullptr);
    picture->GetBounds(&bounds);
    EXPECT_TRUE(EmptyLongRect(&bounds));

    SInt32 error = 0;
    try {
        picture->UsePICT(29999);
    } catch (const CException& e) {
        error = e.error;
    }
    EXPECT_EQ(error, resNotFound);
    EXPECT_EQ(picture->GetMacPicture(), nullptr);
}

TEST_F(ScrollPaneTest, APictureFromAResourceIsWrittenAsItsIdAndReadFromTheResource)
{
    _TCLForceReferenceCPicture();
    PicHandle recorded = SmallPicture();
    std::string hex;
    char digits[3];
    for (long n = 0; n < GetHandleSize(reinterpret_cast<Handle>(recorded)); ++n) {
        // The cast keeps bytes of 0x80 and above from being widened as negative numbers, which
        // would print as more than two digits. The buffer has room for two digits and the
        // terminator.
        std::snprintf(digits, sizeof digits, "%02X", UInt8((*reinterpret_cast<Handle>(recorded))[n]));
        hex += digits;
    }
    // The picture lives on as hex text in the resource source, so the recording is no longer
    // needed. This also means that the picture found later can come from the resource file alone.
    KillPicture(recorded);
    std::string folder = quorvex_test::TestHome().MakeFolder("scroll-pictures");
    ResFileRefNum file = OpenCompiledResources(folder, "pictures", "resource 'PICT' (200) $\"" + hex + "\";");
    ASSERT_NE(file, kResFileNotOpened);

    auto* picture = new CPicture(window, window, 60, 50, 0, 0);
    picture->UsePICT(200);
    EXPECT_TRUE(picture->IsFromResource());
    EXPECT_TRUE(picture->OwnsPicture());
    // The search below gives its length explicitly, because id 200 is the bytes 00 C8 and a string
    // made from the literal alone would end at the zero. The id is expected 13 bytes after the
    // start of the class name: the 8 letters and one more byte, then 4 for the flags.
    std::string bytes = StreamBytes(picture);
    // The flags, then id 200 and no picture bytes.
    EXPECT_EQ(bytes.find(std::string("\0\xC8", 2), 0), bytes.find("CPicture") + 9 + 4);
    CView* copy = ReadBack<CView>(bytes, window);
    auto* read = dynamic_cast<CPicture*>(copy);
    ASSERT_NE(read, nullptr);
    // The two handles must be the same one, not just equal in content. That shows that the copy
    // fetched the shared resource and did not make a picture of its own.
    EXPECT_EQ(read->GetMacPicture(), GetPicture(200));
    EXPECT_EQ(StreamBytes(read), bytes);
    delete copy;
    delete picture;
    // The file is closed last, because closing it releases its resources and with them the picture
    // handle both views refer to.
    CloseResFile(file);
}

} // namespace

namespace {

// ---- The mouse wheel -------------------------------------------------------------------------------------------

// The wheel scrolls the pane under the pointer by three arrow steps a notch, sideways with Shift (the X window sends
// Shift-turns as sideways turns), never past the ends; outside every scroll pane it does nothing.
TEST_F(ScrollPaneTest, TheWheelScrollsThePaneUnderThePointerByArrowSteps)
{
    CPanorama* panorama = MakeScrolled();
    scrollPane->SetSteps(4, 5);
    SetBounds(panorama, 0, 0, 1000, 1000);
    struct Case {
        const char* what;
        Point at; // window coordinates
        SInt16 notches;
        bool sideways;
        SInt32 h, v; // the position after
    } const cases[] = {
        { "down", { 50, 50 }, 1, false, 0, 15 },
        { "down two", { 50, 50 }, 2, false, 0, 45 },
        { "right", { 50, 50 }, 1, true, 12, 45 },
        { "up past home", { 50, 50 }, -9, false, 12, 0 },
        { "over the scroll bar", { 60, 192 }, 1, false, 12, 15 },
        { "outside the pane", { 200, 250 }, 3, false, 12, 15 },
    };
    for (const Case& c : cases) {
        toolbox::PostMouseWheel(Global(c.at.h, c.at.v), c.notches, c.sideways);
        EventRecord event;
        // Nothing is dispatched afterwards: the wheel turn takes effect within this call, while
        // the event is being fetched. The sleep of 0 makes it return at once when no event is
        // left.
        WaitNextEvent(everyEvent, &event, 0, nullptr);
        EXPECT_EQ(PositionOf(panorama).h, c.h) << c.what;
        EXPECT_EQ(PositionOf(panorama).v, c.v) << c.what;
    }
}

} // namespace
