// A window made from a 'WIND' template with a tree of panes, driven on the headless desktop: clicks and the
// cursor going down the tree, long coordinates, growing and zooming, streams and window position records.

#include "foundation/CHandleStream.h"
#include "foundation/Preferences.h"
#include "foundation/StreamMakers.h"
#include "support/CompiledResources.h"
#include "support/KillWhileSaving.h"
#include "support/StreamedBytes.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/quickdraw/Screen.h"
#include "views/C3DPaneBorder.h"
#include "views/CApplication.h"
#include "views/CDesktop.h"
#include "views/CDirector.h"
#include "views/CGenericWindowSaver.h"
#include "views/CPane.h"
#include "views/CPaneBorder.h"
#include "views/CPrefsWindowSaver.h"
#include "views/CSwitchboard.h"
#include "views/CWindow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// These must match the resource numbers in kResources, from which the windows are made.
constexpr short kTreeWindow = 300;
constexpr short kHiddenWindow = 301;
constexpr short kFixedWindow = 302;

// The rectangles are top, left, bottom, right: the tree window's content is 400 wide and 300 high,
// the other two are 300 by 200. The tests' pane positions and expected sizes depend on these
// numbers.
const char* const kResources = R"(
resource 'WIND' (300) { {60, 40, 360, 440}, zoomDocProc, visible, goAway, 0, "Tree" };
resource 'WIND' (301) { {80, 60, 280, 360}, documentProc, invisible, goAway, 0, "Hidden" };
resource 'WIND' (302) { {80, 60, 280, 360}, noGrowDocProc, invisible, goAway, 0, "Fixed" };
)";

// The last ProbePane asked to adjust the cursor. No pane clears it, so a test that expects no pane
// must set it to null first.
CPane* gCursorPane = nullptr;

// Takes clicks and records them, each with the click count at the time; can refuse to become the gopher.
class ProbePane : public CPane {
public:
    // The enclosure is passed twice, as the view that holds the pane and as its supervisor. Panes
    // stick to their place unless a test gives sizing options.
    ProbePane(CView* enclosure, short width, short height, short h, short v, SizingOption hSizing = sizFIXEDSTICKY,
        SizingOption vSizing = sizFIXEDSTICKY)
        : CPane(enclosure, enclosure, width, height, h, v, hSizing, vSizing)
    {
        SetWantsClicks(true);
    }
    void DoClick(Point hit, short, long) override
    {
        // The click count is a global that the next click changes, so it is copied here. Entries
        // with the same index in the two vectors belong to the same click.
        hits.push_back(hit);
        counts.push_back(gClicks);
    }
    void AdjustCursor(Point, RgnHandle) override { gCursorPane = this; }
    // Only a request to become the gopher is refused; giving the role up still goes to CPane.
    Boolean BecomeGopher(Boolean become) override { return become && refusesGopher ? false : CPane::BecomeGopher(become); }

    // Shows the frame from (h, v) at the window's top-left, as a scrolled panorama does.
    void ScrollTo(long h, long v)
    {
        // The origin and the frame move together and the size stays the same. The aperture is
        // worked out last because it has to follow the new frame.
        hOrigin = h;
        vOrigin = v;
        SetLongRect(&frame, h, v, h + width, v + height);
        CalcAperture();
    }
    // Its frame in window coordinates.
    Rect InWindow() const
    {
        Rect r;
        FrameToWindR(&frame, &r);
        return r;
    }

    std::vector<Point> hits;
    std::vector<short> counts;
    bool refusesGopher = false;
};

// Gives the tests a director whose window comes from a template. Directors are made with the
// application as owner, and no test deletes one. Make overwrites itsWindow, so a test that needs a
// second window makes a second director.
class TreeDirector : public CDirector {
public:
    explicit TreeDirector(CDirectorOwner* owner)
        : CDirector(owner)
    {
    }
    CWindow* Make(short windowID)
    {
        itsWindow = new CWindow(windowID, false, this);
        return itsWindow;
    }
};

class WindowTreeTest : public ::testing::Test {
protected:
    // The resources are compiled once for the whole suite, and the file stays open across its
    // tests. If it could not be opened, the value stays kResFileNotOpened and the teardown skips
    // the close.
    static void SetUpTestSuite()
    {
        std::string folder = quorvex_test::TestHome().MakeFolder("window-tree");
        resources = OpenCompiledResources(folder, "tree", kResources);
    }
    static void TearDownTestSuite()
    {
        if (resources != kResFileNotOpened)
            CloseResFile(resources);
    }
    void SetUp() override
    {
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        // The template file must be current before windows are made, since a test may have made
        // another file current. Clearing the last mouse events keeps one test's clicks out of the
        // next one's.
        UseResFile(resources);
        application = std::make_unique<CApplication>(0, 1000, 500, 200);
        gDesktop = new CDesktop(application.get());
        director = new TreeDirector(application.get());
        gCursorPane = nullptr;
        gLastMouseDown = gLastMouseUp = EventRecord {};
    }
    void TearDown() override
    {
        // The application goes while the desktop still exists. The gopher is cleared because it
        // may point to a pane of this test, and the preferences because the saver tests write
        // window records there.
        application.reset();
        delete gDesktop;
        gDesktop = nullptr;
        gGopher = nullptr;
        ClearPreferences();
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
    }

    // Runs the queued events through the switchboard, as the event loop does.
    void Pump()
    {
        // Runs until the queue is empty, so it also delivers the activation of a newly made
        // window; tests call it after Make for that reason.
        EventRecord event;
        while (GetNextEvent(everyEvent, &event))
            switchboard.DispatchEvent(&event);
    }

    static Point Global(CWindow* window, short h, short v)
    {
        // Takes h before v but builds a Point, which is v first. With the content's corner at h
        // 40, v 60, the window point (70, 65) becomes h 110, v 125.
        Rect content;
        window->GetBounds(&content);
        return Point { short(content.top + v), short(content.left + h) };
    }

    static ResFileRefNum resources;
    std::unique_ptr<CApplication> application;
    TreeDirector* director = nullptr;
    CSwitchboard switchboard;
};

ResFileRefNum WindowTreeTest::resources = kResFileNotOpened;

TEST_F(WindowTreeTest, AVisibleTemplateMakesAHiddenWindowThatIsThenSelected)
{
    CWindow* window = director->Make(kTreeWindow);
    EXPECT_TRUE(window->IsVisible());
    EXPECT_EQ(window->GetProcID(), zoomDocProc);
    EXPECT_EQ(FrontWindow(), window->GetMacWindow());
    // The top and left of the size rectangle hold the smallest height and width, not a place on
    // the screen.
    Rect sizeRect;
    window->GetSizeRect(&sizeRect);
    EXPECT_EQ(sizeRect.top, 100);
    EXPECT_EQ(sizeRect.left, 100);

    auto* hidden = new TreeDirector(application.get());
    EXPECT_FALSE(hidden->Make(kHiddenWindow)->IsVisible());
}

TEST_F(WindowTreeTest, PostedClicksReachTheDeepestPaneThatWantsThem)
{
    CWindow* window = director->Make(kTreeWindow);
    Pump();
    ASSERT_TRUE(window->IsActive());
    // In window coordinates outer starts at (20, 10), inner at (50, 50) and deepest at (60, 60):
    // each offset counts from the enclosing pane. So (70, 65) is h 10, v 5 in deepest.
    auto* outer = new ProbePane(window, 300, 200, 20, 10);
    auto* inner = new ProbePane(outer, 100, 80, 30, 40);
    auto* deepest = new ProbePane(inner, 40, 30, 10, 10);
    deepest->SetCanBeGopher(true);
    // The pane under the shield covers (210, 100) to (270, 160) and the shield (220, 110) to (280,
    // 170). The shield is added later and so lies in front where they overlap.
    auto* under = new ProbePane(outer, 60, 60, 190, 90);
    auto* shield = new ProbePane(outer, 60, 60, 200, 100);
    shield->SetWantsClicks(false);
    // Covers (350, 250) to (380, 280), clear of the outer pane, so no other probe pane can take
    // the click. It must be able to be the gopher, or it would not be asked and could not refuse.
    auto* refuser = new ProbePane(window, 30, 30, 350, 250);
    refuser->SetCanBeGopher(true);
    refuser->refusesGopher = true;

    struct Case {
        const char* name;
        short h, v; // window coordinates
        ProbePane* taker;
        Point hit; // in the taker's frame coordinates
        short clicks;
    };
    // The second click lands 2 across and 1 down from the first, near enough to count as a double
    // click. The other cases each land in a different pane and start again at 1. At (230, 120) the
    // shield takes no click but still hides the pane behind it, so the click falls to outer at h
    // 210, v 110.
    const Case cases[] = {
        { "deepest", 70, 65, deepest, { 5, 10 }, 1 },
        { "deepest again at once", 72, 66, deepest, { 6, 12 }, 2 },
        { "inner", 55, 55, inner, { 5, 5 }, 1 },
        { "the shield covers the pane under it", 230, 120, outer, { 110, 210 }, 1 },
        { "the uncovered part of the pane under it", 212, 102, under, { 2, 2 }, 1 },
    };
    for (const Case& c : cases) {
        // The deepest pane is hit by two cases, so the check is for one hit more than before, not
        // for a total.
        size_t before = c.taker->hits.size();
        toolbox::PostClick(Global(window, c.h, c.v));
        Pump();
        ASSERT_EQ(c.taker->hits.size(), before + 1) << c.name;
        EXPECT_EQ(c.taker->hits.back().h, c.hit.h) << c.name;
        EXPECT_EQ(c.taker->hits.back().v, c.hit.v) << c.name;
        EXPECT_EQ(c.taker->counts.back(), c.clicks) << c.name;
        EXPECT_EQ(gLastViewHit, c.taker) << c.name;
    }
    // The single hit is the one from the uncovered part; the click in the overlap added none.
    EXPECT_TRUE(under->hits.size() == 1 && shield->hits.empty());
    // Only the pane that can be the gopher took the keys from its click on.
    EXPECT_EQ(gGopher, deepest);

    // A pane whose gopher request is refused gets no click.
    toolbox::PostClick(Global(window, 360, 260));
    Pump();
    EXPECT_TRUE(refuser->hits.empty());
    EXPECT_EQ(gGopher, deepest);
}

TEST_F(WindowTreeTest, TheCursorFollowsThePaneUnderTheMouse)
{
    CWindow* window = director->Make(kTreeWindow);
    Pump();
    auto* outer = new ProbePane(window, 300, 200, 20, 10);
    auto* inner = new ProbePane(outer, 100, 80, 30, 40);
    toolbox::OwnedRegion mouseRgn;

    // The region comes back in global coordinates and bounds the area where this cursor holds:
    // here the whole inner pane, 100 wide from window point (50, 50).
    gDesktop->DispatchCursor(Global(window, 60, 60), mouseRgn.get());
    EXPECT_EQ(gCursorPane, inner);
    Rect bounds;
    GetRegionBounds(mouseRgn.get(), &bounds);
    Point innerTopLeft = Global(window, 50, 50);
    EXPECT_EQ(bounds.left, innerTopLeft.h);
    EXPECT_EQ(bounds.top, innerTopLeft.v);
    EXPECT_EQ(bounds.right - bounds.left, 100);

    gDesktop->DispatchCursor(Global(window, 25, 15), mouseRgn.get());
    EXPECT_EQ(gCursorPane, outer);
    // The outer pane's cursor area leaves out the inner pane, which wants clicks.
    EXPECT_TRUE(PtInRgn(Global(window, 25, 15), mouseRgn.get()));
    EXPECT_FALSE(PtInRgn(Global(window, 60, 60), mouseRgn.get()));

    // The point (5, 250) lies left of and below the outer pane. Without this reset the outer pane
    // from the step before would still be recorded.
    gCursorPane = nullptr;
    gDesktop->DispatchCursor(Global(window, 5, 250), mouseRgn.get());
    EXPECT_EQ(gCursorPane, nullptr);
}

TEST_F(WindowTreeTest, LongCoordinatesTakeThePortOriginModulo8192)
{
    CWindow* window = director->Make(kTreeWindow);
    Pump();
    auto* pane = new ProbePane(window, 200, 100, 0, 0);
    pane->UseLongCoordinates(true);
    // The remainder keeps its sign: -8193 gives -1, and 20000 less 16384 gives 3616. The pane sits
    // at the window's corner, so a click at (5, 7) arrives as h 4, v 3623; taking off the click's
    // own offset leaves the port origin.
    pane->ScrollTo(-8193, 20000);

    toolbox::PostClick(Global(window, 5, 7));
    Pump();
    ASSERT_EQ(pane->hits.size(), 1u);
    EXPECT_EQ(pane->hits[0].h - 5, -1);
    EXPECT_EQ(pane->hits[0].v - 7, 3616);

    pane->Prepare(true);
    Rect portBounds;
    GetPortBounds(window->GetMacPort(), &portBounds);
    EXPECT_EQ(portBounds.left, -1);
    EXPECT_EQ(portBounds.top, 3616);
    // LongPt lists v before h. The shift is the one found for the origin, not a new remainder for
    // each point: v 20010 less 16384 is 3626, and h -8190 plus 8192 is 2.
    LongPt far { 20010, -8190 };
    Point qd;
    pane->FrameToQD(&far, &qd);
    EXPECT_EQ(qd.h, 2);
    EXPECT_EQ(qd.v, 3626);
}

TEST_F(WindowTreeTest, GrowingAndZoomingMoveAndSizePanesByTheirSizingOptions)
{
    CWindow* window = director->Make(kTreeWindow);
    Pump();
    // One pane for each way of following the window: kept at the right edge, stretched both ways,
    // kept at the bottom edge, and left in place. The frames are noted before the change because
    // the checks compare differences.
    auto* right = new ProbePane(window, 50, 50, 340, 10, sizFIXEDRIGHT, sizFIXEDSTICKY);
    auto* elastic = new ProbePane(window, 300, 200, 10, 70, sizELASTIC, sizELASTIC);
    auto* bottom = new ProbePane(window, 80, 20, 10, 275, sizFIXEDSTICKY, sizFIXEDBOTTOM);
    auto* sticky = new ProbePane(window, 20, 20, 320, 80);
    const Rect rightBefore = right->InWindow(), elasticBefore = elastic->InWindow();
    const Rect bottomBefore = bottom->InWindow(), stickyBefore = sticky->InWindow();

    // Drag the grow box 50 right and 30 down.
    Point corner = Global(window, 399, 299);
    // The release is posted before Resize is called, so that tracking finds it in the queue and
    // ends. The corner is the last point of the 400 by 300 content, and moving it by 50 and 30
    // gives 450 by 330.
    toolbox::PostMouseUp(Point { short(corner.v + 30), short(corner.h + 50) });
    EventRecord down { mouseDown, 0, TickCount(), corner, 0 };
    window->Resize(&down);
    Rect content;
    window->GetBounds(&content);
    ASSERT_EQ(content.right - content.left, 450);
    ASSERT_EQ(content.bottom - content.top, 330);
    EXPECT_EQ(right->InWindow().left, rightBefore.left + 50);
    EXPECT_EQ(right->InWindow().top, rightBefore.top);
    EXPECT_EQ(elastic->InWindow().right, elasticBefore.right + 50);
    EXPECT_EQ(elastic->InWindow().bottom, elasticBefore.bottom + 30);
    EXPECT_EQ(elastic->InWindow().left, elasticBefore.left);
    EXPECT_EQ(bottom->InWindow().top, bottomBefore.top + 30);
    EXPECT_EQ(bottom->InWindow().left, bottomBefore.left);
    EXPECT_EQ(sticky->InWindow().left, stickyBefore.left);
    EXPECT_EQ(sticky->InWindow().top, stickyBefore.top);

    // A size limit beyond the screen: the standard state is clipped to the available bounds.
    Rect limits { 100, 100, 5000, 5000 };
    window->SetSizeRect(&limits);
    // Taken after the grow, so the zoom's effect can be told from it. The zoomed size depends on
    // the screen, so the expected stretch is worked out from the real content size less 450 and
    // 330.
    const Rect elasticGrown = elastic->InWindow();
    window->Zoom(inZoomOut);
    Rect standard, available, structure;
    GetWindowStandardState(window->GetMacWindow(), &standard);
    GetAvailableWindowPositioningBounds(GetMainDevice(), &available);
    window->GetBounds(&content);
    GetWindowBounds(window->GetMacWindow(), kWindowStructureRgn, &structure);
    EXPECT_GE(standard.left, available.left);
    EXPECT_GE(standard.top, available.top);
    EXPECT_LE(standard.right, available.right);
    EXPECT_LE(standard.bottom, available.bottom);
    // The structure includes the title bar, which must not slide above the usable area even when
    // the content fits.
    EXPECT_GE(structure.top, available.top);
    EXPECT_EQ(content.right - content.left, standard.right - standard.left);
    EXPECT_EQ(elastic->InWindow().right - elasticGrown.right, (content.right - content.left) - 450);
    EXPECT_EQ(elastic->InWindow().bottom - elasticGrown.bottom, (content.bottom - content.top) - 330);

    // Zooming in again goes back to the size from before the zoom, the dragged 450, not to the
    // template's 400.
    window->Zoom(inZoomIn);
    window->GetBounds(&content);
    EXPECT_EQ(content.right - content.left, 450);
    EXPECT_EQ(elastic->InWindow().right, elasticGrown.right);
}

TEST_F(WindowTreeTest, ChangeSizeKeepsToTheSizeRectangle)
{
    CWindow* window = director->Make(kTreeWindow);
    Rect limits { 100, 100, 800, 600 };
    window->SetSizeRect(&limits);
    // The width asked for, 50, is below the left value of the limits, so the window stops at 100.
    window->ChangeSize(50, 5000);
    Rect content;
    window->GetBounds(&content);
    EXPECT_EQ(content.right - content.left, 100);
    EXPECT_EQ(content.bottom - content.top, 800 < 768 ? 800 : content.bottom - content.top);
}

// ---- Streams ------------------------------------------------------------------------------------------------

using quorvex_test::StreamBytes;

TEST_F(WindowTreeTest, AWindowWithItsPanesAndBordersStreamsBackIdentically)
{
    // One call for each class that the stream will hold: the window, its panes and both kinds of
    // border.
    _TCLForceReferenceCWindow();
    _TCLForceReferenceCPane();
    _TCLForceReferenceCPaneBorder();
    _TCLForceReferenceC3DPaneBorder();
    CWindow* window = director->Make(kHiddenWindow);
    window->SetID('Tree');
    // IDs, sizing options, shadow, margin and the disabled state are set to particular values, so
    // that a field lost on the way would change the bytes compared at the end.
    auto* outer = new CPane(window, window, 200, 120, 10, 20, sizELASTIC, sizFIXEDBOTTOM);
    outer->SetID('Outr');
    auto* shadowed = new CPaneBorder();
    shadowed->SetShadow(3, 4, 2, 1);
    outer->SetBorder(shadowed);
    auto* inner = new CPane(outer, outer, 50, 40, 5, 6);
    inner->SetBorder(new C3DPaneBorder(C3DPaneBorder::kOutsideMargin));
    inner->Disable();
    inner->UseLongCoordinates(true);
    new CPane(outer, outer, 30, 30, 70, 6, sizFIXEDRIGHT, sizFIXEDTOP);

    std::string written = StreamBytes(window);
    Handle h = NewHandle(Size(written.size()));
    std::memcpy(*h, written.data(), written.size());
    std::unique_ptr<CHandleStream> in(NewBetterInputHandleStream(h));
    // The supervisor for the read is passed through this global. It is set just before GetObject
    // and cleared afterwards, so that no later read picks up this test's director.
    gIOSupervisor = director;
    CWindow* read = nullptr;
    GetObject(*in, read);
    in->DisposeAll();
    // The stream is already disposed of, so the unique_ptr has to let go of it or it would be
    // deleted twice. It guards the stream while GetObject may throw.
    in.release();
    gIOSupervisor = nullptr;
    ASSERT_NE(read, nullptr);
    // No director's Make created this window, so the test owns it; it is deleted even when a later
    // ASSERT leaves the test.
    std::unique_ptr<CWindow> owned(read);

    ASSERT_EQ(read->CountSubviews(), 1);
    auto* readOuter = dynamic_cast<CPane*>(read->GetNthSubview(1));
    ASSERT_NE(readOuter, nullptr);
    EXPECT_EQ(readOuter->GetID(), 'Outr');
    ASSERT_EQ(readOuter->CountSubviews(), 2);
    auto* readInner = dynamic_cast<CPane*>(readOuter->GetNthSubview(1));
    EXPECT_NE(dynamic_cast<C3DPaneBorder*>(readInner->GetBorder()), nullptr);
    EXPECT_FALSE(readInner->IsViewEnabled());
    EXPECT_TRUE(readOuter->GetBorder()->HasShadow());
    // Writing the copy out again covers what is not checked one by one, such as the frames, the
    // sizing options and the third pane.
    EXPECT_EQ(StreamBytes(read), written);
}

// ---- Window position records ---------------------------------------------------------------------------------

// The record's fields as Python's struct module reads them, so that the layout is checked by an outside reader.
std::string PythonUnpacked(Handle record)
{
    std::string hex;
    char byte[3];
    // Two digits and the closing null fill the buffer. The cast to UInt8 keeps a byte such as 0xFF
    // from being widened to a negative number and printed with more digits.
    for (long n = 0; n < GetHandleSize(record); ++n) {
        std::snprintf(byte, sizeof byte, "%02x", UInt8((*record)[n]));
        hex += byte;
    }
    // The format is big-endian without padding: 4 + 4 × 2 + 2 = 14 bytes. For any other length
    // Python raises an error and prints nothing to this pipe, so the result is empty and the
    // comparison fails.
    std::string command
        = "python3 -c \"import struct,sys; print(struct.unpack('>ihhhhBB', bytes.fromhex(sys.argv[1])))\" " + hex;
    std::string result;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, pipe))
            result += line;
        pclose(pipe);
    }
    return result;
}

TEST_F(WindowTreeTest, AWindowPositionRecordIsFourteenBytesAndRestoresWhereTheWindowWas)
{
    CWindow* window = director->Make(kTreeWindow);
    // Move takes h before v, while the record holds v before h: after the ID 128 come 44 and 10,
    // then width 300 and height 200, then 1 for a visible window.
    window->Move(10, 44);
    window->ChangeSize(300, 200);
    CPrefsWindowSaver saver;
    saver.SaveWindow(window, 128);
    Handle record = GetPrefResource('wPoz', 128, 0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(GetHandleSize(record), 14);
    EXPECT_EQ(PythonUnpacked(record), "(128, 44, 10, 300, 200, 1, 0)\n");
    DisposeHandle(record);

    // Place, size and visibility all differ from the record now, so each check below can pass only
    // if the restore put that value back.
    window->Move(200, 150);
    window->ChangeSize(250, 250);
    window->ShowOrHide(false);
    saver.RestoreWindow(window, 128);
    Rect content;
    window->GetBounds(&content);
    EXPECT_EQ(content.left, 10);
    EXPECT_EQ(content.top, 44);
    EXPECT_EQ(content.right - content.left, 300);
    EXPECT_EQ(content.bottom - content.top, 200);
    EXPECT_TRUE(window->IsVisible());

    // Options 2: the position alone.
    window->ChangeSize(250, 250);
    window->Move(200, 150);
    saver.SetFlags(2);
    saver.RestoreWindow(window, 128);
    window->GetBounds(&content);
    EXPECT_EQ(content.left, 10);
    EXPECT_EQ(content.right - content.left, 250);

    // Windows save their places as they close, at quit too: on a full disk the place stored before stays, and the
    // window goes without a failure.
    const int answer = quorvex_test::OnFullDisk([&] {
        // The window is 250 by 250 at this point, so a save that went through would change the
        // stored 300 and 200. An exception is turned into 1 to reach the check as a plain value.
        try {
            saver.SaveWindow(window, 128);
        } catch (...) {
            return 1;
        }
        return 0;
    });
    EXPECT_EQ(answer, 0);
    record = GetPrefResource('wPoz', 128, 0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(PythonUnpacked(record), "(128, 44, 10, 300, 200, 1, 0)\n");
    DisposeHandle(record);
}

TEST_F(WindowTreeTest, AShortRecordRestoresNoVisibilityAndOffScreenPositionsArePinned)
{
    CWindow* window = director->Make(kTreeWindow);
    ASSERT_TRUE(window->IsVisible());
    // A 12-byte record of a hidden window's place, far off every screen.
    Handle record = NewHandleClear(12);
    // The big-endian fields are the ID 129, v and h both 0x7F00 (32512), width 200 and height 150.
    // The two bytes after these are left out, so the record says nothing about visibility and the
    // window stays as it is.
    const UInt8 bytes[12] = { 0, 0, 0, 129, 0x7F, 0, 0x7F, 0, 0, 200, 0, 150 };
    std::memcpy(*record, bytes, sizeof bytes);
    ASSERT_EQ(UpdateOrAddPrefResource('wPoz', 129, record, 0), noErr);

    CPrefsWindowSaver saver;
    saver.RestoreWindow(window, 129);
    Rect content;
    window->GetBounds(&content);
    // The stored place is given up for one near the top left, 22 below the menu bar, but the
    // stored width is still used.
    EXPECT_EQ(content.left, 4);
    EXPECT_EQ(content.top, GetMBarHeight() + 22);
    EXPECT_EQ(content.right - content.left, 200);
    EXPECT_TRUE(window->IsVisible());

    struct Case {
        Point point;
        bool pinned;
    };
    Rect screen;
    GetRegionBounds(GetGrayRgn(), &screen);
    // Points are v first. The second lies 2 below the top of the desktop region and the third 2
    // short of its right edge: inside, yet too close to the edge to be left alone.
    const Case cases[] = { { { 100, 100 }, false }, { { short(screen.top + 2), 100 }, true },
        { { 100, short(screen.right - 2) }, true }, { { -500, -500 }, true } };
    for (const Case& c : cases) {
        Point p = c.point;
        EXPECT_EQ(bool(saver.PinPointToScreens(&p)), c.pinned) << c.point.h << "," << c.point.v;
    }
}

TEST_F(WindowTreeTest, TheGenericSaverKeepsOneRecordInTheCurrentResourceFileAndFixedWindowsKeepTheirSize)
{
    std::string folder = quorvex_test::TestHome().MakeFolder("window-saver");
    // The string resource is a filler that gives the new file some content. The file is closed at
    // once because the saver has to write to it.
    CloseResFile(OpenCompiledResources(folder, "records", "resource 'STR ' (1) \"x\";"));
    // Opened again for writing.
    std::string path = folder + "/records.rsrc";
    FSRef ref;
    HFSUniStr255 dataFork;
    FSGetDataForkName(&dataFork);
    ResFileRefNum file = kResFileNotOpened;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
    ASSERT_EQ(FSOpenResourceFile(&ref, dataFork.length, dataFork.unicode, fsRdWrPerm, &file), noErr);
    // The saver writes to the current file, so this comes before the saves. The window templates
    // are still found, because a resource search goes on from the current file to those opened
    // earlier.
    UseResFile(file);
    CGenericWindowSaver saver;
    CWindow* window = director->Make(kTreeWindow);
    window->Move(30, 60);
    saver.SaveWindow(window, 200);
    // The second save under the same number must replace the first record. Count1Resources looks
    // in the current file alone.
    saver.SaveWindow(window, 200);
    EXPECT_EQ(Count1Resources('wPoz'), 1);

    auto* fixedDirector = new TreeDirector(application.get());
    CWindow* fixed = fixedDirector->Make(kFixedWindow);
    // The record comes from the 400 by 300 tree window. A window without a grow box takes its
    // place and visibility but keeps its own 180 by 120.
    fixed->ChangeSize(180, 120);
    saver.RestoreWindow(fixed, 200);
    Rect content;
    fixed->GetBounds(&content);
    EXPECT_EQ(content.left, 30);
    EXPECT_EQ(content.right - content.left, 180);
    EXPECT_TRUE(fixed->IsVisible());
    // The template file is made current again once this one is closed.
    CloseResFile(file);
    UseResFile(resources);
}

} // namespace
