/*
 * Drives the window calls the way an application would and checks what the screen, the regions and
 * the events say afterwards. The fixture opens two overlapping documents; a test posts clicks or
 * drags, RunLoop takes events until none is left, and HandleClick hands a press to the call for
 * the window part it hit. What was handled comes back as a list of Seen entries, in order.
 * Windows, events and the clock outlive a test, so the fixture resets them before and after. Other
 * tests build windows from procedure IDs and resource templates, or compare an exported PNG with
 * the screen.
 */
#include "toolbox/ui/Windows.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Menus.h"

#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Takes h before v, the reverse of the order in Point, so that positions here read as x, y; Box
// does the same for rectangles, starting with left.
Point At(int h, int v)
{
    return Point { SInt16(v), SInt16(h) };
}

Rect Box(int left, int top, int right, int bottom)
{
    return Rect { SInt16(top), SInt16(left), SInt16(bottom), SInt16(right) };
}

bool SameRect(const Rect& a, const Rect& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

Rect ContentOf(WindowRef window)
{
    Rect r {};
    GetWindowBounds(window, kWindowContentRgn, &r);
    return r;
}

Point Centre(const Rect& r)
{
    return At((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// Fills the window's whole port with one colour through CopyBits, as a program draws into a window.
void PaintContent(WindowRef window, UInt32 rgb)
{
    GWorldPtr world = nullptr;
    Rect all;
    GetPortBounds(GetWindowPort(window), &all);
    ASSERT_EQ(NewGWorld(&world, 32, &all, nullptr, nullptr, 0), noErr);
    const PixMap& map = **GetGWorldPixMap(world);
    for (int v = 0; v < all.bottom - all.top; ++v) {
        // Rows are rowBytes apart, which may be more than the width. The mask drops the top bit, a
        // QuickDraw flag and not part of the length.
        auto row = reinterpret_cast<UInt32*>(map.baseAddr + v * (map.rowBytes & 0x7FFF));
        std::fill(row, row + (all.right - all.left), rgb);
    }
    // CopyBits draws through the window's own port, so a covered part of the window is left alone;
    // the port that was current is put back afterwards.
    GrafPtr saved;
    GetPort(&saved);
    SetPortWindowPort(window);
    CopyBits(
        GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(GetWindowPort(window)), &all, &all, srcCopy, nullptr);
    SetPort(saved);
    DisposeGWorld(world);
}

constexpr UInt32 kBlack = 0x000000;
constexpr UInt32 kWhite = 0xFFFFFF;

// What the little program below saw, one line per event it handled.
struct Seen {
    EventKind what;
    WindowRef window;
    WindowPartCode part;
    bool active;
};

// Two document windows, A behind B, overlapping: A's content 100..400 x 100..300, B's 250..550 x
// 150..350 (global h x v).
class WindowsTest : public ::testing::Test {
protected:
    // Leftover windows and events go first, so nothing from another test is seen. The loop at the
    // end handles the activate and update events that showing the two windows causes; without it
    // they would turn up in the first list a test collects.
    void SetUp() override
    {
        toolbox::UseVirtualClock(true);
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        a = MakeWindow(Box(100, 100, 400, 300));
        b = MakeWindow(Box(250, 150, 550, 350));
        RunLoop();
    }
    void TearDown() override
    {
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        toolbox::UseVirtualClock(false);
    }

    // CreateNewWindow leaves the window hidden, so it has to be shown here. The later of two
    // documents lies in front, which is why B, made second, covers A.
    static WindowRef MakeWindow(const Rect& content, WindowClass windowClass = kDocumentWindowClass)
    {
        WindowRef window = nullptr;
        EXPECT_EQ(CreateNewWindow(windowClass, kWindowStandardDocumentAttributes, &content, &window), noErr);
        ShowWindow(window);
        return window;
    }

    // The program's own loop: handles events until a null event, as an application would.
    std::vector<Seen> RunLoop()
    {
        std::vector<Seen> seen;
        EventRecord event;
        while (WaitNextEvent(everyEvent, &event, 0, nullptr)) {
            // Update and activate events carry their window in message. For a mouse-down this
            // value isn't used: HandleClick finds the window from the position.
            auto window = reinterpret_cast<WindowRef>(event.message);
            switch (event.what) {
            case mouseDown:
                seen.push_back(HandleClick(event));
                break;
            case updateEvt:
                // The pair clears the update region even though nothing is drawn; without it the
                // same update would be reported again and the loop wouldn't end.
                BeginUpdate(window);
                EndUpdate(window);
                seen.push_back({ event.what, window, 0, false });
                break;
            case activateEvt:
                seen.push_back({ event.what, window, 0, bool(event.modifiers & activeFlag) });
                break;
            default:
                break;
            }
        }
        return seen;
    }

    // Handles one press to its release. The tracking calls follow the mouse themselves; other
    // parts fall to WaitMouseUp, so that no press is left half handled. It doesn't call
    // SelectWindow, so a click in A's content leaves B in front.
    Seen HandleClick(const EventRecord& event)
    {
        WindowRef window = nullptr;
        WindowPartCode part = FindWindow(event.where, &window);
        switch (part) {
        case inDrag:
            DragWindow(window, event.where, nullptr);
            break;
        case inGrow: {
            // Not a place on the screen but size limits: width from 80 to 400, height from 60 to
            // 300.
            Rect limits = Box(80, 60, 400, 300);
            ResizeWindow(window, event.where, &limits, nullptr);
            break;
        }
        case inGoAway:
            closed = TrackGoAway(window, event.where);
            break;
        case inZoomIn:
        case inZoomOut:
            if (TrackBox(window, event.where, part))
                ZoomWindow(window, part, false);
            break;
        default:
            WaitMouseUp();
            break;
        }
        return { mouseDown, window, part, false };
    }

    // Keeps order and repeats, so comparing with { a } proves that A was updated exactly once and
    // B not at all.
    static std::vector<WindowRef> UpdatedWindows(const std::vector<Seen>& seen)
    {
        std::vector<WindowRef> windows;
        for (const Seen& s : seen) {
            if (s.what == updateEvt)
                windows.push_back(s.window);
        }
        return windows;
    }

    WindowRef a = nullptr;
    WindowRef b = nullptr;
    bool closed = false;
};

TEST_F(WindowsTest, ClicksLandInTheRightWindowPart)
{
    Rect close;
    ASSERT_EQ(GetWindowBounds(b, kWindowCloseBoxRgn, &close), noErr);
    Rect zoom;
    ASSERT_EQ(GetWindowBounds(b, kWindowZoomBoxRgn, &zoom), noErr);
    Rect collapse;
    ASSERT_EQ(GetWindowBounds(b, kWindowCollapseBoxRgn, &collapse), noErr);
    struct Case {
        Point where;
        WindowPartCode part;
        WindowRef window;
    };
    // 545, 345 lies 5 pixels in from B's right and bottom edges and hits the grow box; 530, 345,
    // 20 pixels in from the right, is already plain content. 200, 90 is above A's content, which
    // starts at 100, so it falls in the title bar.
    const Case cases[] = {
        { At(5, 10), inMenuBar, nullptr },
        { At(1000, 700), inDesk, nullptr },
        { At(120, 120), inContent, a },
        { At(300, 200), inContent, b }, // where the two overlap: B is in front
        { At(200, 90), inDrag, a },
        { At(400, 140), inDrag, b },
        { At(262, 139), inGoAway, b }, // the close box sits 8 pixels in from the frame's left
        { Centre(zoom), inZoomOut, b },
        { Centre(collapse), inCollapseBox, b },
        { At(545, 345), inGrow, b },
        { At(530, 345), inContent, b },
    };
    EXPECT_TRUE(SameRect(close, Box(257, 133, 269, 145)));
    for (const Case& c : cases) {
        // Starts as a value that is not null, so a null result for the menu bar and the desktop
        // must have been written by FindWindow.
        WindowRef window = reinterpret_cast<WindowRef>(1);
        EXPECT_EQ(FindWindow(c.where, &window), c.part) << "at " << c.where.h << "," << c.where.v;
        EXPECT_EQ(window, c.window) << "at " << c.where.h << "," << c.where.v;
    }

    // The same through the program's loop, driven by posted clicks.
    toolbox::PostClick(At(120, 120));
    toolbox::PostClick(At(300, 200));
    std::vector<Seen> seen = RunLoop();
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0].window, a);
    EXPECT_EQ(seen[0].part, inContent);
    EXPECT_EQ(seen[1].window, b);
}

TEST_F(WindowsTest, ADragMovesTheWindowAndUncoversWhatWasBelow)
{
    PaintContent(b, 0x00FF00);
    Rect before = ContentOf(b);
    // From 400, 140 to the release at 450, 170 is 50 right and 30 down, which moves B's content to
    // 300..600 by 180..380.
    toolbox::PostDrag({ At(400, 140), At(420, 150), At(450, 170) });
    std::vector<Seen> seen = RunLoop();
    Rect after = ContentOf(b);
    EXPECT_EQ(after.left - before.left, 50);
    EXPECT_EQ(after.top - before.top, 30);
    EXPECT_EQ(UpdatedWindows(seen), (std::vector<WindowRef> { a })) << "B keeps its pixels as it moves";
    // This point was inside B before the move. Now it is left of B's frame at 299 and below A,
    // whose content ends at 300, so only desktop can show.
    EXPECT_EQ(toolbox::ScreenPixel(280, 320), toolbox::DesktopPixel()) << "uncovered desktop is repainted";
    EXPECT_EQ(toolbox::ScreenPixel(after.left - 1, after.top + 40), kBlack) << "the frame moved along";
    EXPECT_EQ(toolbox::ScreenPixel(after.right - 20, after.bottom - 30), 0x00FF00u) << "and the content with it";
    EXPECT_EQ(toolbox::ScreenPixel(after.left + 5, after.top + 5), 0x00FF00u);
    RgnHandle update = NewRgn();
    GetWindowRegion(a, kWindowUpdateRgn, update);
    EXPECT_TRUE(EmptyRgn(update)) << "the update was handled";
    DisposeRgn(update);
}

TEST_F(WindowsTest, AReleaseOutsideTheDesktopLeavesTheWindowWhereItWas)
{
    Rect before = ContentOf(b);
    // The drag passes over the desktop but ends at v 5, in the menu bar; the release point
    // decides, so the whole move is dropped.
    toolbox::PostDrag({ At(400, 140), At(400, 60), At(400, 5) });
    RunLoop();
    EXPECT_TRUE(SameRect(ContentOf(b), before));
}

TEST_F(WindowsTest, SelectWindowDeactivatesThenActivates)
{
    EXPECT_TRUE(IsWindowHilited(b));
    EXPECT_FALSE(IsWindowHilited(a));
    SelectWindow(a);
    std::vector<Seen> seen = RunLoop();
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0].what, activateEvt);
    EXPECT_EQ(seen[0].window, b);
    EXPECT_FALSE(seen[0].active);
    EXPECT_EQ(seen[1].what, activateEvt);
    EXPECT_EQ(seen[1].window, a);
    EXPECT_TRUE(seen[1].active);
    EXPECT_EQ(UpdatedWindows(seen), (std::vector<WindowRef> { a })) << "A's hidden part came into view";
    EXPECT_EQ(FrontWindow(), a);
    EXPECT_EQ(GetNextWindow(a), b);
    WindowRef hit = nullptr;
    EXPECT_EQ(FindWindow(At(300, 200), &hit), inContent);
    EXPECT_EQ(hit, a);
    EXPECT_TRUE(IsWindowHilited(a));
    EXPECT_FALSE(IsWindowHilited(b));
}

TEST_F(WindowsTest, HidingAWindowGivesTheOneBelowItsUpdate)
{
    HideWindow(b);
    Rect update;
    RgnHandle region = NewRgn();
    GetWindowRegion(a, kWindowUpdateRgn, region);
    GetRegionBounds(region, &update);
    DisposeRgn(region);
    // The update is global: B's structure starts one pixel left of its content and 22 above it, at
    // 249, 128, and A's content cuts it off at 400, 300. The region must be read before RunLoop,
    // which empties it.
    EXPECT_TRUE(SameRect(update, Box(249, 128, 400, 300))) << "B's structure over A's content";
    std::vector<Seen> seen = RunLoop();
    EXPECT_EQ(UpdatedWindows(seen), (std::vector<WindowRef> { a }));
    EXPECT_EQ(FrontNonFloatingWindow(), a);
    EXPECT_EQ(toolbox::ScreenPixel(500, 300), toolbox::DesktopPixel());
}

TEST_F(WindowsTest, AWindowInvalidAgainAfterEveryDrawDoesNotStarveTheOnesBehind)
{
    // B redraws like a live video window: each update leaves it invalid again. A, uncovered behind it, must
    // still get its turn.
    Rect whole = Box(0, 0, 300, 200);
    InvalWindowRect(a, &whole);
    InvalWindowRect(b, &whole);
    bool aDrawn = false;
    EventRecord event;
    // Ten rounds are more than enough if updates take turns. If the front window were always
    // chosen, B would come back each time and aDrawn would stay false.
    for (int i = 0; i < 10 && !aDrawn; ++i) {
        ASSERT_TRUE(WaitNextEvent(everyEvent, &event, 0, nullptr));
        ASSERT_EQ(event.what, updateEvt);
        auto window = reinterpret_cast<WindowRef>(event.message);
        BeginUpdate(window);
        EndUpdate(window);
        if (window == b)
            InvalWindowRect(b, &whole);
        aDrawn = window == a;
    }
    EXPECT_TRUE(aDrawn);
}

TEST_F(WindowsTest, BeginUpdateLimitsDrawingToTheUpdateRegion)
{
    Rect local = Box(10, 10, 20, 30);
    InvalWindowRect(a, &local);
    BeginUpdate(a);
    Rect vis;
    GetRegionBounds(GetWindowPort(a)->visRgn, &vis);
    EXPECT_TRUE(SameRect(vis, local));
    // EndUpdate puts back the full visible region: A's content of 300 by 200 minus B's structure,
    // whose corner at 249, 128 is 149, 28 from A's origin.
    EndUpdate(a);
    RgnHandle expected = NewRgn();
    SetRectRgn(expected, 0, 0, 300, 200);
    RgnHandle covered = NewRgn();
    SetRectRgn(covered, 149, 28, 300, 200); // B's structure, in A's local coordinates
    DiffRgn(expected, covered, expected);
    EXPECT_TRUE(EqualRgn(GetWindowPort(a)->visRgn, expected));
    DisposeRgn(expected);
    DisposeRgn(covered);
    EventRecord event;
    EXPECT_FALSE(EventAvail(updateMask, &event));
}

TEST_F(WindowsTest, DrawingIntoACoveredWindowStopsAtTheWindowInFront)
{
    PaintContent(a, 0xFF0000);
    EXPECT_EQ(toolbox::ScreenPixel(120, 120), 0xFF0000u);
    EXPECT_EQ(toolbox::ScreenPixel(300, 200), kWhite) << "B covers this part of A";
    EXPECT_EQ(toolbox::ScreenPixel(99, 120), kBlack) << "A's frame is left alone";
}

TEST_F(WindowsTest, ZoomGoesToTheStandardStateAndBack)
{
    Rect user = ContentOf(b);
    Rect zoom;
    GetWindowBounds(b, kWindowZoomBoxRgn, &zoom);
    toolbox::PostClick(Centre(zoom));
    RunLoop();
    EXPECT_TRUE(IsWindowInStandardState(b, nullptr, nullptr));
    Rect standard = ContentOf(b);
    EXPECT_GT(standard.right - standard.left, user.right - user.left);
    EXPECT_GE(standard.top, GetMBarHeight());
    WindowRef hit = nullptr;
    // The box moved with the window, so its rectangle is fetched again. Its part code also
    // changes: in the standard state a click asks for inZoomIn, the way back to the user's
    // rectangle.
    GetWindowBounds(b, kWindowZoomBoxRgn, &zoom);
    EXPECT_EQ(FindWindow(Centre(zoom), &hit), inZoomIn);
    toolbox::PostClick(Centre(zoom));
    RunLoop();
    EXPECT_TRUE(SameRect(ContentOf(b), user));

    // The ideal size is passed as a point: h is the width 200, v the height 100.
    Point ideal = At(200, 100);
    EXPECT_EQ(ZoomWindowIdeal(b, inZoomOut, &ideal), noErr);
    Rect sized = ContentOf(b);
    EXPECT_EQ(sized.right - sized.left, 200);
    EXPECT_EQ(sized.bottom - sized.top, 100);
}

TEST_F(WindowsTest, GrowingFollowsTheDragWithinItsLimits)
{
    // The release is 155 right of and 155 below the press, which would give 455 by 355; the limits
    // in HandleClick cut that to 400 by 300.
    toolbox::PostDrag({ At(545, 345), At(600, 380), At(700, 500) });
    RunLoop();
    Rect content = ContentOf(b);
    EXPECT_EQ(content.right - content.left, 400) << "limited to the maximum width";
    EXPECT_EQ(content.bottom - content.top, 300);
    Rect port;
    GetPortBounds(GetWindowPort(b), &port);
    EXPECT_TRUE(SameRect(port, Box(0, 0, 400, 300)));
}

TEST_F(WindowsTest, TheCloseBoxCountsOnlyWhenReleasedInside)
{
    // TrackGoAway only reports; HandleClick doesn't dispose of the window, so B's box is still
    // there for the second drag. That one ends at h 300, outside the box's 257..269, and closed
    // goes back to false.
    toolbox::PostDrag({ At(262, 139), At(263, 140) });
    RunLoop();
    EXPECT_TRUE(closed);
    toolbox::PostDrag({ At(262, 139), At(300, 139) });
    RunLoop();
    EXPECT_FALSE(closed);
}

TEST_F(WindowsTest, FloatingWindowsStayInFrontOfDocuments)
{
    WindowRef palette = MakeWindow(Box(700, 100, 800, 200), kFloatingWindowClass);
    SelectWindow(a);
    EXPECT_EQ(FrontWindow(), palette);
    EXPECT_EQ(FrontNonFloatingWindow(), a);
    EXPECT_EQ(GetFrontWindowOfClass(kDocumentWindowClass, true), a);
    EXPECT_EQ(GetNextWindowOfClass(a, kDocumentWindowClass, true), b);
    Rect widths;
    ASSERT_EQ(GetWindowStructureWidths(palette, &widths), noErr);
    EXPECT_EQ(widths.top, 16);
    HideWindow(palette);
    EXPECT_EQ(FrontWindow(), a);
    // The false lets hidden windows count, so the palette is found though it no longer shows.
    EXPECT_EQ(GetFrontWindowOfClass(kFloatingWindowClass, false), palette);
}

TEST_F(WindowsTest, AnOverlayWindowCoversTheFloatingWindowsAndIsActive)
{
    WindowRef palette = MakeWindow(Box(700, 100, 800, 200), kFloatingWindowClass);
    Point inBoth { 150, 750 };
    WindowRef hit = nullptr;
    ASSERT_EQ(FindWindow(inBoth, &hit), inContent);
    EXPECT_EQ(hit, palette);
    // a covers the palette once it takes the overlay class; a modal window made after it comes in front.
    SizeWindow(a, 900, 300, false);
    EXPECT_EQ(HIWindowChangeClass(a, 99), paramErr);
    // A now spans 100..1000 and so reaches under the palette; the new class, not the size, is what
    // puts it in front.
    ASSERT_EQ(HIWindowChangeClass(a, kOverlayWindowClass), noErr);
    EXPECT_EQ(FrontWindow(), a);
    EXPECT_EQ(FrontNonFloatingWindow(), a);
    EXPECT_TRUE(IsWindowHilited(a));
    ASSERT_EQ(FindWindow(inBoth, &hit), inContent);
    EXPECT_EQ(hit, a);
    WindowRef modal = MakeWindow(Box(720, 120, 760, 160), kModalWindowClass);
    EXPECT_EQ(FrontWindow(), modal);
    EXPECT_EQ(GetNextWindow(modal), a);
    DisposeWindow(modal);
}

TEST_F(WindowsTest, AHiddenMenuBarGivesItsStripToTheWindowBelow)
{
    // A window over the whole screen, as a full-screen show makes it: the strip is its own once the bar hides.
    const Rect screen = toolbox::ScreenBounds();
    WindowRef whole = nullptr;
    // The content takes in the bar's strip from the start; while the bar shows, the strip is left
    // out of the window's visible part, so painting at v 5 has no effect.
    ASSERT_EQ(CreateNewWindow(kOverlayWindowClass, kWindowNoAttributes, &screen, &whole), noErr);
    ShowWindow(whole);
    PaintContent(whole, 0x102030);
    const Point inStrip = At(300, 5);
    WindowRef hit = nullptr;
    EXPECT_EQ(FindWindow(inStrip, &hit), inMenuBar);
    EXPECT_EQ(toolbox::ScreenPixel(300, 5), kWhite);
    HideMenuBar();
    EXPECT_EQ(FindWindow(inStrip, &hit), inContent);
    EXPECT_EQ(hit, whole);
    EXPECT_TRUE(PtInRgn(inStrip, GetGrayRgn()));
    // The strip comes to the window as an update; drawn, it shows there.
    const std::vector<Seen> seen = RunLoop();
    EXPECT_TRUE(std::any_of(
        seen.begin(), seen.end(), [whole](const Seen& one) { return one.what == updateEvt && one.window == whole; }));
    PaintContent(whole, 0x102030);
    EXPECT_EQ(toolbox::ScreenPixel(300, 5), 0x102030u);
    ShowMenuBar();
    EXPECT_EQ(FindWindow(inStrip, &hit), inMenuBar);
    EXPECT_FALSE(PtInRgn(inStrip, GetGrayRgn()));
    EXPECT_EQ(toolbox::ScreenPixel(300, 5), kWhite);
    EXPECT_EQ(toolbox::ScreenPixel(300, short(toolbox::kMenuBarHeight - 1)), kBlack);
    PaintContent(whole, 0x102030);
    EXPECT_EQ(toolbox::ScreenPixel(300, 5), kWhite) << "the bar's strip is not the window's again";
    DisposeWindow(whole);
}

TEST_F(WindowsTest, PropertiesAreRememberedAndDeadWindowsRefused)
{
    SetWRefCon(a, 0x12345678);
    SetWindowKind(a, 1001);
    // A Pascal string: the first byte is the length, 5, and the characters follow. Reading back
    // therefore starts at title + 1 and takes title[0] bytes instead of looking for a terminator.
    SetWTitle(a, reinterpret_cast<ConstStr255Param>("\x05Hello"));
    Str255 title;
    GetWTitle(a, title);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "Hello");
    EXPECT_EQ(GetWRefCon(a), 0x12345678);
    EXPECT_EQ(GetWindowKind(a), 1001);
    EXPECT_EQ(GetWindowFromPort(GetWindowPort(a)), a);
    EXPECT_EQ(SetWindowModified(a, true), noErr);
    EXPECT_TRUE(IsWindowModified(a));
    FSSpec spec {};
    EXPECT_EQ(GetWindowProxyFSSpec(a, &spec), errWindowDoesNotHaveProxy);
    spec.parID = 77;
    EXPECT_EQ(SetWindowProxyFSSpec(a, &spec), noErr);
    FSSpec back {};
    EXPECT_EQ(GetWindowProxyFSSpec(a, &back), noErr);
    EXPECT_EQ(back.parID, 77);
    WindowAttributes attributes = 0;
    EXPECT_EQ(ChangeWindowAttributes(a, 0, kWindowResizableAttribute), noErr);
    GetWindowAttributes(a, &attributes);
    EXPECT_FALSE(attributes & kWindowResizableAttribute);
    WindowRef hit = nullptr;
    EXPECT_EQ(FindWindow(At(395, 295), &hit), inContent) << "no grow box without the attribute";

    // The port is fetched while B is alive and used after DisposeWindow only to ask for its
    // window. Both stale values have to be recognised: the port finds no window and b gives
    // errInvalidWindowRef.
    CGrafPtr port = GetWindowPort(b);
    DisposeWindow(b);
    EXPECT_EQ(GetWindowFromPort(port), nullptr);
    EXPECT_EQ(GetWindowAttributes(b, &attributes), errInvalidWindowRef);
    EXPECT_EQ(GetWindowRegion(a, 99, NewRgn()), errWindowRegionCodeInvalid);
    Rect bad = Box(10, 50, 5, 60);
    WindowRef none = nullptr;
    EXPECT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &bad, &none), paramErr);
    EXPECT_EQ(CreateNewWindow(77, 0, &bad, &none), paramErr);
    EXPECT_EQ(FrontWindow(), a) << "the window behind becomes the front one";
    EXPECT_TRUE(IsWindowHilited(a));
}

TEST_F(WindowsTest, NewCWindowTakesItsLookFromTheProcID)
{
    struct Case {
        short procID;
        Boolean goAway;
        WindowClass windowClass;
        WindowAttributes attributes;
    };
    // The close box comes from the goAway argument; the other attributes come from the procID.
    // documentProc gives collapse and resize, zoomNoGrow gives collapse and zoom without resize,
    // and the two dialog kinds give none of these.
    const Case cases[] = {
        { documentProc, true, kDocumentWindowClass,
            kWindowCloseBoxAttribute | kWindowCollapseBoxAttribute | kWindowResizableAttribute },
        { zoomNoGrow, false, kDocumentWindowClass, kWindowCollapseBoxAttribute | kWindowFullZoomAttribute },
        { dBoxProc, false, kModalWindowClass, 0 },
        { movableDBoxProc, false, kMovableModalWindowClass, 0 },
        { floatGrowProc, true, kFloatingWindowClass, kWindowCloseBoxAttribute | kWindowResizableAttribute },
    };
    Rect bounds = Box(600, 400, 700, 500);
    for (const Case& c : cases) {
        WindowRef window = NewCWindow(nullptr, &bounds, reinterpret_cast<ConstStr255Param>("\x01x"), false, c.procID,
            reinterpret_cast<WindowRef>(-1), c.goAway, 9);
        ASSERT_NE(window, nullptr);
        WindowClass windowClass = 0;
        WindowAttributes attributes = 0;
        GetWindowClass(window, &windowClass);
        GetWindowAttributes(window, &attributes);
        EXPECT_EQ(windowClass, c.windowClass) << c.procID;
        EXPECT_EQ(attributes, c.attributes) << c.procID;
        EXPECT_FALSE(IsWindowVisible(window));
        EXPECT_EQ(GetWRefCon(window), 9);
        DisposeWindow(window);
    }
}

// The screen as an outside PNG reader decodes it (netpbm's pngtopnm).
class ScreenImage {
public:
    // Converts the PNG to a binary PPM beside it and loads that. A failed conversion leaves mValid
    // false, so Valid must be checked before a pixel is read.
    explicit ScreenImage(const std::string& png)
    {
        std::string ppm = png + ".ppm";
        std::string command = "pngtopnm '" + png + "' > '" + ppm + "' 2>/dev/null";
        if (std::system(command.c_str()) != 0)
            return;
        std::ifstream in(ppm, std::ios::binary);
        std::string magic;
        in >> magic >> mWidth >> mHeight >> mMax;
        // Skips the single whitespace byte between the header and the pixels, which >> leaves
        // unread. Without this the pixels would be shifted by one byte and the length check would
        // fail.
        in.get();
        mBytes.assign(std::istreambuf_iterator<char>(in), {});
        mValid = magic == "P6" && mMax == 255 && mBytes.size() == size_t(mWidth) * mHeight * 3;
    }
    bool Valid() const { return mValid; }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    UInt32 Pixel(int h, int v) const
    {
        // Three bytes per pixel, row after row. There is no range check here, so h and v must lie
        // within Width and Height.
        size_t at = (size_t(v) * mWidth + h) * 3;
        // char may be signed, so each byte goes through UInt8 first; otherwise 0xFF would widen to
        // a negative number and fill the bits of the other colours.
        return (UInt32(UInt8(mBytes[at])) << 16) | (UInt32(UInt8(mBytes[at + 1])) << 8) | UInt8(mBytes[at + 2]);
    }

private:
    bool mValid = false;
    int mWidth = 0;
    int mHeight = 0;
    int mMax = 0;
    std::string mBytes;
};

TEST_F(WindowsTest, TheScreenPNGShowsDesktopMenuBarAndWindows)
{
    if (std::system("command -v pngtopnm > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "pngtopnm (netpbm) is not installed";
    toolbox::PostDrag({ At(400, 140), At(450, 170) });
    RunLoop();
    std::string path = quorvex_test::TestHome().MakeFolder("screen") + "/screen.png";
    ASSERT_EQ(toolbox::WriteScreenPNG(path.c_str()), noErr);
    ScreenImage image(path);
    ASSERT_TRUE(image.Valid());
    EXPECT_FALSE(toolbox::SetScreenSize(800, 600)) << "the screen exists already";
    EXPECT_EQ(image.Width(), kMainDeviceWidth);
    EXPECT_EQ(image.Height(), kMainDeviceHeight);
    EXPECT_EQ(image.Pixel(600, 5), kWhite) << "menu bar";
    EXPECT_EQ(image.Pixel(600, GetMBarHeight() - 1), kBlack) << "menu bar's bottom line";
    EXPECT_EQ(image.Pixel(1000, 700), toolbox::DesktopPixel()) << "desktop";
    EXPECT_EQ(image.Pixel(99, 200), kBlack) << "A's left border";
    EXPECT_EQ(image.Pixel(120, 200), kWhite) << "A's content";
    EXPECT_EQ(image.Pixel(299, 250), kBlack) << "B's left border after the drag";
    // Compares 56 points, 8 across and 7 down, between the file and the screen in memory; ASSERT
    // stops at the first difference.
    for (int h = 0; h < 1280; h += 160) {
        for (int v = 0; v < 854; v += 122)
            ASSERT_EQ(image.Pixel(h, v), toolbox::ScreenPixel(SInt16(h), SInt16(v))) << h << "," << v;
    }
    EXPECT_EQ(toolbox::WriteScreenPNG("/nonexistent-folder/x.png"), fnfErr);
}

} // namespace

namespace {

// A 'WIND' template: bounds, proc ID, visible, go-away flag, refCon, title; big-endian.
Handle WindTemplate(
    const Rect& bounds, short procID, bool visible, bool goAway, SInt32 refCon, const std::string& title)
{
    std::string bytes;
    auto word = [&](int value) {
        bytes.push_back(char((value >> 8) & 0xFF));
        bytes.push_back(char(value & 0xFF));
    };
    // The refCon is 32 bits and goes out as two words: 0x01020304 becomes 0x0102 and 0x0304. These
    // nine words take 18 bytes, then come the title's length byte and its characters.
    for (int value : { int(bounds.top), int(bounds.left), int(bounds.bottom), int(bounds.right), int(procID),
             int(visible), int(goAway), int(refCon >> 16), int(refCon & 0xFFFF) })
        word(value);
    bytes.push_back(char(title.size()));
    bytes += title;
    Handle handle = NewHandle(Size(bytes.size()));
    std::memcpy(*handle, bytes.data(), bytes.size());
    return handle;
}

TEST_F(WindowsTest, GetNewCWindowReadsItsTemplate)
{
    std::string folder = quorvex_test::TestHome().MakeFolder("wind");
    FSRef folderRef;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(folder.c_str()), &folderRef, nullptr), noErr);
    const UniChar name[] = { 'w', '.', 'r', 's', 'r', 'c' };
    FSRef fileRef;
    ASSERT_EQ(FSCreateResourceFile(&folderRef, 6, name, kFSCatInfoNone, nullptr, 0, nullptr, &fileRef, nullptr), noErr);
    ResFileRefNum refNum = kResFileNotOpened;
    // Opening the file makes it the current one, so the resources added next go into it and
    // GetNewCWindow can find them.
    ASSERT_EQ(FSOpenResourceFile(&fileRef, 0, nullptr, fsRdWrPerm, &refNum), noErr);
    AddResource(
        WindTemplate(Box(600, 400, 800, 500), floatProc, true, true, 0x01020304, "Tools"), 'WIND', 300, nullptr);
    Handle truncated = WindTemplate(Box(600, 400, 800, 500), documentProc, true, false, 0, "Long title");
    // The title starts at byte 19 and needs 10 bytes, 29 in all; cut to 22, the length byte still
    // says 10 while only 3 characters are left. GetNewCWindow has to notice and return null.
    SetHandleSize(truncated, 22);
    AddResource(truncated, 'WIND', 301, nullptr);

    WindowRef window = GetNewCWindow(300, nullptr, reinterpret_cast<WindowRef>(-1));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(SameRect(ContentOf(window), Box(600, 400, 800, 500)));
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(GetWRefCon(window), 0x01020304);
    WindowClass windowClass = 0;
    GetWindowClass(window, &windowClass);
    EXPECT_EQ(windowClass, kFloatingWindowClass);
    Str255 title;
    GetWTitle(window, title);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "Tools");
    EXPECT_EQ(GetNewCWindow(301, nullptr, nullptr), nullptr) << "a title running past the end";
    EXPECT_EQ(GetNewCWindow(302, nullptr, nullptr), nullptr) << "missing";
    CloseResFile(refNum);
}

} // namespace

namespace {

TEST_F(WindowsTest, SendBehindAndCollapseChangeWhatShows)
{
    // Sending the front window back has the effect of selecting A: it becomes highlighted and
    // needs an update for the part B covered.
    SendBehind(b, a);
    std::vector<Seen> seen = RunLoop();
    EXPECT_EQ(FrontWindow(), a);
    EXPECT_TRUE(IsWindowHilited(a));
    EXPECT_EQ(UpdatedWindows(seen), (std::vector<WindowRef> { a }));

    EXPECT_EQ(CollapseWindow(a, true), noErr);
    EXPECT_TRUE(IsWindowCollapsed(a));
    Rect structure;
    GetWindowBounds(a, kWindowStructureRgn, &structure);
    // A's content starts at 100, so a structure ending there holds no content, and the visible
    // region is empty as well.
    EXPECT_EQ(structure.bottom, 100) << "only the title bar is left";
    WindowRef hit = nullptr;
    EXPECT_EQ(FindWindow(At(300, 200), &hit), inContent);
    EXPECT_EQ(hit, b) << "B shows where A's content was";
    EXPECT_TRUE(EmptyRgn(GetWindowPort(a)->visRgn));
    RunLoop();
    EXPECT_EQ(CollapseWindow(a, false), noErr);
    seen = RunLoop();
    EXPECT_EQ(UpdatedWindows(seen), (std::vector<WindowRef> { a }));
    EXPECT_EQ(FindWindow(At(300, 200), &hit), inContent);
    EXPECT_EQ(hit, a);
}

} // namespace
