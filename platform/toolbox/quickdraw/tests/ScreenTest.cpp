/*
 * Checks how the screen keeps track of its changed areas and how it takes on a new size. Two tests
 * feed rectangles straight into ScreenChanges and look at the list that Take hands back. The
 * fixture draws through a port set off from the screen's origin and compares what
 * TakeScreenChanges returns with global rectangles worked out by hand. The last test resizes the
 * screen and follows pixels, port and desktop. Screen and change list outlive a single test, so
 * the tests that use them empty the list and put back the port or the size they changed.
 */
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/quickdraw/ScreenChanges.h"

#include "support/QuickDrawTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qdtest::MakeRect;

// Writes each rectangle as (left,top)-(right,bottom) with a trailing space, so whole lists compare
// as one string and a failure shows the coordinates. The order of the list counts in such a
// comparison.
std::string Text(const std::vector<Rect>& rects)
{
    std::string text;
    for (const Rect& r : rects) {
        text += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + ","
            + std::to_string(r.bottom) + ") ";
    }
    return text;
}

TEST(ScreenChangesTest, JoinsWhatOverlapsOrTouchesAndKeepsTheRest)
{
    struct Case {
        const char* name;
        std::vector<Rect> added;
        std::string expected;
    };
    const Case cases[] = {
        { "nothing", {}, "" },
        { "empty rectangles", { MakeRect(5, 5, 5, 9), MakeRect(9, 9, 3, 3) }, "" },
        { "apart", { MakeRect(0, 0, 10, 10), MakeRect(20, 0, 30, 10) }, "(0,0)-(10,10) (20,0)-(30,10) " },
        { "overlapping", { MakeRect(0, 0, 10, 10), MakeRect(5, 5, 20, 12) }, "(0,0)-(20,12) " },
        { "touching", { MakeRect(0, 0, 10, 10), MakeRect(10, 0, 20, 4) }, "(0,0)-(20,10) " },
        { "inside", { MakeRect(0, 0, 10, 10), MakeRect(2, 2, 4, 4) }, "(0,0)-(10,10) " },
        // The union of the third with the first reaches the second.
        { "chained", { MakeRect(0, 0, 10, 10), MakeRect(30, 20, 40, 30), MakeRect(5, 5, 31, 21) }, "(0,0)-(40,30) " },
    };
    for (const Case& c : cases) {
        toolbox::ScreenChanges changes;
        for (const Rect& r : c.added)
            changes.Add(r);
        // Take has to come before Empty: handing out the list is what clears it.
        EXPECT_EQ(Text(changes.Take()), c.expected) << c.name;
        EXPECT_TRUE(changes.Empty()) << c.name;
    }
}

TEST(ScreenChangesTest, ManyChangesJoinTheClosestAndCoverEverything)
{
    toolbox::ScreenChanges changes;
    std::vector<Rect> added;
    // Squares of 5 by 5 whose columns start 30 apart, in three rows: i = 4 gives
    // (120,100)-(125,105). The 25 clear columns between neighbours keep any two from touching, so
    // joins can come only from the limit on the count.
    for (int i = 0; i < 40; ++i)
        added.push_back(MakeRect(i * 30, (i % 3) * 100, i * 30 + 5, (i % 3) * 100 + 5));
    for (const Rect& r : added)
        changes.Add(r);
    std::vector<Rect> taken = changes.Take();
    EXPECT_LE(taken.size(), toolbox::ScreenChanges::kMaxRects);
    // Joining may cover more than was added but must not lose anything, so each added square has
    // to lie whole inside one of the rectangles taken.
    for (const Rect& r : added) {
        bool covered = false;
        for (const Rect& t : taken)
            covered = covered || (r.left >= t.left && r.right <= t.right && r.top >= t.top && r.bottom <= t.bottom);
        EXPECT_TRUE(covered) << Text({ r });
    }
    for (size_t i = 0; i < taken.size(); ++i) {
        for (size_t j = i + 1; j < taken.size(); ++j) {
            // SectRect is true only for a shared area, so rectangles that merely meet at an edge
            // pass.
            Rect both;
            EXPECT_FALSE(SectRect(&taken[i], &taken[j], &both)) << Text({ taken[i], taken[j] });
        }
    }
}

// A port over the screen placed as a window's port is: local (0, 0) at global (100, 60).
class ScreenDrawingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetPort(&mSaved);
        mPort = CreateNewPort();
        ASSERT_NE(mPort, nullptr);
        // The pixel map's bounds give the screen in local coordinates: its corner at (-100, -60)
        // puts local (0, 0) at global (100, 60). With a portRect of 200 by 100, the port shows
        // global (100,60)-(300,160).
        Rect screen = toolbox::ScreenBounds();
        (**mPort->portPixMap).bounds = MakeRect(-100, -60, screen.right - 100, screen.bottom - 60);
        mPort->portRect = MakeRect(0, 0, 200, 100);
        RectRgn(mPort->visRgn, &mPort->portRect);
        SetPort(mPort);
        toolbox::ScreenPixel(0, 0); // the desktop's first painting is done
        toolbox::TakeScreenChanges();
    }
    void TearDown() override
    {
        // The saved port becomes current again before mPort is disposed of, so the current port is
        // not left pointing at a dead one.
        SetPort(mSaved);
        DisposePort(mPort);
        toolbox::TakeScreenChanges();
    }

    GrafPtr mSaved = nullptr;
    GrafPtr mPort = nullptr;
};

// The draw entries in the case table are plain function pointers and cannot capture, so the source
// world reaches CopySource through this global. It has to be set before that case runs.
qdtest::World* gSource = nullptr;

void CopySource(const Rect* to)
{
    Rect from = (**gSource->Map()).bounds;
    CopyBits(gSource->Bits(), GetPortBitMapForCopyBits(toolbox::CurrentPort()), &from, to, srcCopy, nullptr);
}

// Takes the top left corner of the rectangle alone; its case passes a rectangle of one pixel.
void SetRedPixel(const Rect* at)
{
    RGBColor red = { 0xFFFF, 0, 0 };
    SetCPixel(at->left, at->top, &red);
}

// Bypasses the port, so the rectangle is already global and its case has the same numbers for
// local and expected.
void FillScreenDirectly(const Rect* global)
{
    toolbox::FillScreenRect(*global, 0x123456);
}

TEST_F(ScreenDrawingTest, EveryDrawingNotesTheAreaItTouchedAndNothingElse)
{
    qdtest::World world(32, MakeRect(0, 0, 16, 16));
    gSource = &world;
    SetPort(mPort); // the world made itself current
    struct Case {
        const char* name;
        void (*draw)(const Rect*);
        Rect local;
        Rect expected; // global
    };
    const Case cases[] = {
        { "paint", PaintRect, MakeRect(10, 5, 30, 25), MakeRect(110, 65, 130, 85) },
        { "erase clipped by the port", EraseRect, MakeRect(150, 50, 400, 300), MakeRect(250, 110, 300, 160) },
        { "frame", FrameOval, MakeRect(0, 0, 8, 4), MakeRect(100, 60, 108, 64) },
        { "copy bits", CopySource, MakeRect(40, 40, 56, 56), MakeRect(140, 100, 156, 116) },
        { "one pixel", SetRedPixel, MakeRect(7, 9, 8, 10), MakeRect(107, 69, 108, 70) },
        { "straight to the screen", FillScreenDirectly, MakeRect(500, 300, 510, 320), MakeRect(500, 300, 510, 320) },
    };
    // Taking the list after each drawing leaves it empty for the next case. The clipped erase
    // shows the arithmetic: local (150,50)-(400,300) is cut to (150,50)-(200,100) by the port,
    // which is global (250,110)-(300,160).
    for (const Case& c : cases) {
        c.draw(&c.local);
        std::vector<Rect> changes = toolbox::TakeScreenChanges();
        ASSERT_EQ(changes.size(), 1u) << c.name << ": " << Text(changes);
        EXPECT_EQ(Text(changes), Text({ c.expected })) << c.name;
    }

    // Text notes no more than the box of the string it drew.
    const unsigned char word[] = { 4, 'W', 'o', 'r', 'd' };
    MoveTo(20, 50);
    DrawString(word);
    std::vector<Rect> changes = toolbox::TakeScreenChanges();
    ASSERT_EQ(changes.size(), 1u) << Text(changes);
    // The pen at local (20, 50) is global (120, 110). The limits leave room around the string for
    // glyph overhang: 2 pixels to the left, 4 past its width, 16 above the baseline and 6 below.
    EXPECT_GE(changes[0].left, 118);
    EXPECT_LE(changes[0].right, 120 + StringWidth(word) + 4);
    EXPECT_GE(changes[0].top, 60 + 50 - 16);
    EXPECT_LE(changes[0].bottom, 60 + 50 + 6);

    // Drawing off the screen notes nothing.
    world.MakeCurrent();
    Rect all = world.Bounds();
    PaintRect(&all);
    EXPECT_TRUE(toolbox::TakeScreenChanges().empty());
}

TEST(ScreenResizeTest, PixelsPortsAndDesktopFollowTheNewSize)
{
    Point original = toolbox::ScreenSize();
    // The desktop and the menu bar are painted, and whoever follows the screen has seen it once.
    toolbox::ScreenPixel(0, 0);
    ASSERT_TRUE(toolbox::ResizeScreen(short(original.h - 1), original.v));
    toolbox::FillScreenRect(MakeRect(100, 100, 110, 110), 0x00A0B0C0);
    GrafPtr port = CreateNewPort();
    ASSERT_NE(port, nullptr);

    struct Step {
        short width;
        short height;
        bool grows;
    };
    // The second size is larger than the first both ways, so its bottom right corner is new screen
    // that must show the desktop. After the first step that corner may hold older pixels, so it is
    // not checked there.
    for (Step step : { Step { 800, 600, false }, Step { 1500, 1000, true } }) {
        SCOPED_TRACE(testing::Message() << step.width << " x " << step.height);
        ASSERT_TRUE(toolbox::ResizeScreen(step.width, step.height));
        Rect screen = MakeRect(0, 0, step.width, step.height);
        EXPECT_EQ(Text({ (**GetMainDevice()).gdRect }), Text({ screen }));
        EXPECT_EQ(Text({ toolbox::ScreenBounds() }), Text({ screen }));
        Rect gray;
        GetRegionBounds(GetGrayRgn(), &gray);
        EXPECT_EQ(Text({ gray }), Text({ MakeRect(0, GetMBarHeight(), step.width, step.height) }));
        // A resize marks the whole screen as changed. Taking the list here also leaves it empty
        // for the check on the small corner further down.
        EXPECT_EQ(Text(toolbox::TakeScreenChanges()), Text({ screen }));
        // Kept pixels, the desktop where the screen grew, the menu bar strip across.
        EXPECT_EQ(toolbox::ScreenPixel(105, 105), 0x00A0B0C0u);
        if (step.grows) {
            EXPECT_EQ(toolbox::ScreenPixel(short(step.width - 1), short(step.height - 1)), toolbox::DesktopPixel());
        }
        // Looked at in the last column, which the menu bar reaches only if it was redrawn for the
        // new width: white at the top, black in its bottom row.
        EXPECT_EQ(toolbox::ScreenPixel(short(step.width - 1), 0), 0x00FFFFFFu);
        EXPECT_EQ(toolbox::ScreenPixel(short(step.width - 1), short(GetMBarHeight() - 1)), 0u);
        // A port over the whole screen covers the new one and draws into its pixels.
        Rect bounds;
        GetPortBounds(port, &bounds);
        EXPECT_EQ(Text({ bounds }), Text({ screen }));
        GrafPtr saved;
        GetPort(&saved);
        SetPort(port);
        // The last 3 by 3 pixels, (797,597)-(800,600) in the first step. A port still cut to an
        // older, smaller size would not reach them in the second.
        Rect corner = MakeRect(step.width - 3, step.height - 3, step.width, step.height);
        PaintRect(&corner);
        SetPort(saved);
        EXPECT_EQ(toolbox::ScreenPixel(short(step.width - 1), short(step.height - 1)), 0u);
        EXPECT_EQ(Text(toolbox::TakeScreenChanges()), Text({ corner }));
    }
    // One below the smallest side and one above the largest: both are refused.
    EXPECT_FALSE(toolbox::ResizeScreen(toolbox::kMinScreenSide - 1, 600));
    EXPECT_FALSE(toolbox::ResizeScreen(800, kMaxPixelMapSide + 1));
    DisposePort(port);
    ASSERT_TRUE(toolbox::ResizeScreen(original.h, original.v));
    toolbox::TakeScreenChanges();
}

} // namespace
