/*
 * Fitting, centring, path wrapping, dithering hooks, screen depth and debug copying are checked
 * against real off-screen worlds and the screen. The rectangle cases run each table row through
 * the 16-bit and the long overloads, which must agree. The text cases share a fixture with two
 * equal worlds: the code under test draws into one, the expected lines are drawn plainly into the
 * other, and the raw pixels are compared. That works only while the first world is the current
 * port whenever the tested code runs, so helpers that switch ports switch back.
 */
#include "foundation/GraphicsUtilities.h"
#include "foundation/CBetterString.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/quickdraw/Screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Sides in the order top, left, bottom, right.
std::vector<long> Sides(const Rect& r)
{
    return { r.top, r.left, r.bottom, r.right };
}

std::vector<long> Sides(const LongRect& r)
{
    return { r.top, r.left, r.bottom, r.right };
}

Rect MakeRect(short top, short left, short bottom, short right)
{
    return Rect { top, left, bottom, right };
}

// Keeps the side order, so one table of cases can serve both rectangle types.
LongRect Widen(const Rect& r)
{
    return LongRect { r.top, r.left, r.bottom, r.right };
}

TEST(GraphicsUtilitiesTest, FittingKeepsTheShapesProportionsCentredInTheFrame)
{
    // In the fifth case the fitted right side is -20 + 31 / 3 = -9.67, which becomes -9 and makes
    // the width 11. Of the spare 29 columns 14 go to the left, giving -6 to 5. Truncation
    // therefore acts on the coordinate, not on the width.
    struct Case {
        Rect shape;
        Rect frame;
        std::vector<long> expected;
    } cases[] = {
        { MakeRect(0, 0, 100, 200), MakeRect(0, 0, 100, 100), { 25, 0, 75, 100 } }, // wide: full width
        { MakeRect(0, 0, 200, 100), MakeRect(0, 0, 100, 100), { 0, 25, 100, 75 } }, // tall: full height
        { MakeRect(0, 0, 20, 40), MakeRect(10, 20, 50, 100), { 10, 20, 50, 100 } }, // same ratio: the frame
        { MakeRect(5, 5, 8, 12), MakeRect(0, 0, 10, 10), { 3, 0, 7, 10 } }, // 7:3 truncates 4.28 to 4
        { MakeRect(0, 0, 3, 1), MakeRect(-20, -20, 11, 20), { -20, -6, 11, 5 } }, // right at -9.67 truncates to -9
        { MakeRect(0, 0, 0, 50), MakeRect(0, 0, 10, 10), { 0, 0, 10, 10 } }, // no height: frame unchanged
        { MakeRect(0, 0, 50, 0), MakeRect(0, 0, 10, 10), { 0, 0, 10, 10 } }, // no width: frame unchanged
    };
    for (const Case& c : cases) {
        // Works on copies, because the frame is overwritten with the result while the shape must
        // come back unchanged.
        Rect shape = c.shape, frame = c.frame;
        BetterScale2Rects(&shape, &frame);
        EXPECT_EQ(Sides(frame), c.expected) << "shape " << testing::PrintToString(Sides(c.shape));
        EXPECT_EQ(Sides(shape), Sides(c.shape));

        LongRect longShape = Widen(c.shape), longFrame = Widen(c.frame);
        BetterScale2Rects(&longShape, &longFrame);
        EXPECT_EQ(Sides(longFrame), c.expected);
    }
}

TEST(GraphicsUtilitiesTest, LongFittingWorksBeyondSixteenBits)
{
    LongRect shape { 0, 0, 1000, 3000 };
    LongRect frame { 0, 0, 200000, 300000 };
    // A width of 300000 at a ratio of 3 to 1 needs a height of 100000; the other 100000 is split
    // into 50000 above and below.
    BetterScale2Rects(&shape, &frame);
    EXPECT_EQ(Sides(frame), (std::vector<long> { 50000, 0, 150000, 300000 }));
}

TEST(GraphicsUtilitiesTest, CentringMovesTheFirstRectangleOntoTheSecond)
{
    // In the second case a 6 by 4 rectangle is centred in a 20 by 20 one: 7 columns and 8 rows are
    // left on each side, so left is -3 and top is -2.
    struct Case {
        Rect r;
        Rect into;
        std::vector<long> expected;
    } cases[] = {
        { MakeRect(0, 0, 5, 5), MakeRect(0, 0, 10, 10), { 2, 2, 7, 7 } }, // 2 pixels on the left, 3 on the right
        { MakeRect(40, 50, 44, 56), MakeRect(-10, -10, 10, 10), { -2, -3, 2, 3 } },
        { MakeRect(0, 0, 15, 13), MakeRect(0, 0, 10, 10), { -2, -1, 13, 12 } }, // larger: -2.5 truncates to -2
    };
    for (const Case& c : cases) {
        Rect r = c.r;
        CentreRects(&r, static_cast<const Rect*>(&c.into));
        EXPECT_EQ(Sides(r), c.expected);

        LongRect longR = Widen(c.r), longInto = Widen(c.into);
        // The cast selects the overload with a constant second argument, the one that moves the
        // first rectangle.
        CentreRects(&longR, static_cast<const LongRect*>(&longInto));
        EXPECT_EQ(Sides(longR), c.expected);

        // With both rectangles modifiable the second one moves.
        Rect outer = c.into, inner = c.r;
        CentreRects(&outer, &inner);
        EXPECT_EQ(Sides(inner), c.expected);
        EXPECT_EQ(Sides(outer), Sides(c.into));
    }
}

std::vector<unsigned char> Pascal(const std::string& text)
{
    // The length byte comes first, so even an empty text has one element. Texts must stay within
    // 255 characters, since the length is cut to one byte.
    std::vector<unsigned char> s(text.size() + 1);
    s[0] = static_cast<unsigned char>(text.size());
    std::memcpy(s.data() + 1, text.data(), text.size());
    return s;
}

// Off-screen 32-bit worlds for drawing and comparing text.
class WrapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Rect bounds { 0, 0, 60, 200 };
        ASSERT_EQ(NewGWorld(&drawn, 32, &bounds, nullptr, nullptr, 0), noErr);
        ASSERT_EQ(NewGWorld(&expected, 32, &bounds, nullptr, nullptr, 0), noErr);
        // Both worlds are erased because the comparison takes in every pixel, also those no text
        // touches.
        for (GWorldPtr world : { drawn, expected }) {
            SetGWorld(world, nullptr);
            EraseRect(&bounds);
        }
        SetGWorld(drawn, nullptr);
        // Reads the metrics of the current port, so it has to follow the switch to the drawn
        // world.
        GetFontInfo(&info);
    }
    void TearDown() override
    {
        DisposeGWorld(drawn);
        DisposeGWorld(expected);
    }

    bool SamePixels()
    {
        // Compares whole rows, padding included. The 60 is the height of the bounds in SetUp and
        // must change with it, and one row size serves both worlds because they share bounds and
        // depth.
        PixMapHandle a = GetGWorldPixMap(drawn), b = GetGWorldPixMap(expected);
        long bytes = GetPixRowBytes(a) * 60;
        return std::memcmp(GetPixBaseAddr(a), GetPixBaseAddr(b), size_t(bytes)) == 0;
    }

    // Draws the lines into the expected world, each starting at left, the first baseline at top + ascent.
    void DrawLines(const std::vector<std::string>& lines, short left, short top)
    {
        SetGWorld(expected, nullptr);
        short v = short(top + info.ascent);
        for (const std::string& line : lines) {
            MoveTo(left, v);
            std::vector<unsigned char> s = Pascal(line);
            DrawString(s.data());
            // Baselines are a full line apart, leading included, so the wrapped text must use the
            // same spacing to match.
            v = short(v + info.ascent + info.descent + info.leading);
        }
        // Leaves the drawn world current, as the next call under test expects.
        SetGWorld(drawn, nullptr);
    }

    GWorldPtr drawn = nullptr;
    GWorldPtr expected = nullptr;
    // Metrics of the drawn world's font, used to place the expected baselines and to limit the ink
    // of centred text.
    FontInfo info {};
};

TEST_F(WrapTest, APathThatFitsIsDrawnWholeOnTheFirstLine)
{
    std::vector<unsigned char> path = Pascal("Disk:Images/cell.tif");
    Rect r { 4, 6, 56, 196 };
    WrapPathnameToRect(path.data(), &r);
    DrawLines({ "Disk:Images/cell.tif" }, 6, 4);
    EXPECT_TRUE(SamePixels());
}

TEST_F(WrapTest, APathBreaksBeforeTheSeparatorOfThePieceThatWouldNotFit)
{
    std::vector<unsigned char> disk = Pascal("Disk:Images");
    // Leaves room for the first piece and 2 more pixels, too little for the rest of the path, so a
    // break is forced before the slash.
    short width = short(StringWidth(disk.data()) + 2);
    Rect r { 0, 10, 60, short(10 + width) };
    RgnHandle clip = NewRgn();
    // Keeps a copy of the clip region from before the call for the comparison at the end.
    GetClip(clip);

    std::vector<unsigned char> path = Pascal("Disk:Images/cell.tif");
    WrapPathnameToRect(path.data(), &r);
    DrawLines({ "Disk:Images", "/cell.tif" }, 10, 0);
    SetGWorld(expected, nullptr);
    // DrawLines does not clip to the rectangle, so any ink left or right of it is erased
    // afterwards to match text confined to the rectangle.
    Rect outside { 0, 0, 60, 10 };
    EraseRect(&outside);
    Rect right { 0, r.right, 60, 200 };
    EraseRect(&right);
    SetGWorld(drawn, nullptr);
    EXPECT_TRUE(SamePixels());

    RgnHandle after = NewRgn();
    GetClip(after);
    EXPECT_TRUE(EqualRgn(clip, after)) << "the clip region comes back";
    DisposeRgn(clip);
    DisposeRgn(after);
}

TEST_F(WrapTest, EmptyAndSeparatorOnlyPathsAreSafe)
{
    // These calls have no expectation of their own; they only have to return on an empty path and
    // on paths with nothing before or between separators.
    for (const char* text : { "", ":", "//", "/a" }) {
        std::vector<unsigned char> path = Pascal(text);
        Rect r { 0, 0, 60, 200 };
        WrapPathnameToRect(path.data(), &r);
    }
    std::vector<unsigned char> path = Pascal("/a");
    Rect r { 0, 0, 60, 200 };
    SetGWorld(expected, nullptr);
    EraseRect(&r);
    SetGWorld(drawn, nullptr);
    // The loop above left text in this world, so it is erased before the comparison.
    EraseRect(&r);
    WrapPathnameToRect(path.data(), &r);
    // A separator at the very start causes no break: the path stays on the first line instead of
    // leaving an empty one.
    DrawLines({ "/a" }, 0, 0);
    EXPECT_TRUE(SamePixels());
}

TEST_F(WrapTest, CentredTextIsCentredOnItsPointAndSitsOnItsBaseline)
{
    CBetterString text("Centred text");
    DrawCentredText(text, 100, 30, false);

    PixMapHandle map = GetGWorldPixMap(drawn);
    const long rowBytes = GetPixRowBytes(map);
    const auto* base = reinterpret_cast<const unsigned char*>(GetPixBaseAddr(map));
    // The box starts inverted, so right stays below left if no ink is found, and the check after
    // the loops stops the test.
    int left = 200, right = -1, top = 60, bottom = -1;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 200; ++x) {
            // Ink is whatever differs from the erased corner.
            if (std::memcmp(base + y * rowBytes + x * 4, base, 4) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    ASSERT_GE(right, left) << "nothing drawn";
    // The 1 turns the last inked column into its right edge: ink from 60 to 139 has its centre at
    // 100. The tolerance of 3 allows for ink that does not fill the measured text width evenly.
    EXPECT_NEAR((left + right + 1) / 2.0, 100.0, 3.0);
    // With the baseline at 30, ink may rise by the ascent and drop by the descent.
    EXPECT_GE(top, 30 - info.ascent);
    EXPECT_LE(bottom, 30 + info.descent);
}

TEST(ThemeStateTest, NoDialogDrawsInactive)
{
    EXPECT_FALSE(GetThemeStateForDialog(nullptr));
    EXPECT_FALSE(GetThemeStateForWindow(nullptr));
}

TEST(DitherProcTest, InstallsOnceOnColourPortsAndRemovesOnlyItsOwn)
{
    Rect bounds { 0, 0, 10, 10 };
    GWorldPtr world;
    ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);

    InstallDitherProc(world);
    CQDProcsPtr installed = GetPortGrafProcs(world);
    ASSERT_NE(installed, nullptr);
    EXPECT_EQ(installed->bitsProc, DitherBitsProc);
    // A second install must keep the same record, not stack or replace it.
    InstallDitherProc(world);
    EXPECT_EQ(GetPortGrafProcs(world), installed);
    RemoveDitherProc(world);
    EXPECT_EQ(GetPortGrafProcs(world), nullptr);

    CQDProcs foreign;
    SetStdCProcs(&foreign);
    // Procs that came from elsewhere must survive the removal, which may clear only a record the
    // install put there.
    SetPortGrafProcs(world, &foreign);
    RemoveDitherProc(world);
    EXPECT_EQ(GetPortGrafProcs(world), &foreign);
    // Detaches the local record before the world is disposed of.
    SetPortGrafProcs(world, nullptr);

    // The address of the bounds serves only as a recognisable value. Each swap returns the handle
    // it replaces, so the second call both proves the first took effect and puts the old handle
    // back before disposal.
    Handle previous = QuorvexNamespace::SwapPortPicSaveHandle(world, reinterpret_cast<Handle>(&bounds));
    EXPECT_EQ(QuorvexNamespace::SwapPortPicSaveHandle(world, previous), reinterpret_cast<Handle>(&bounds));
    DisposeGWorld(world);
}

TEST(ScreenDepthTest, DeepestTouchedScreenElseTheMainOne)
{
    short mainDepth = (**(**GetMainDevice()).gdPMap).pixelSize;
    Rect screen = (**GetMainDevice()).gdRect;
    // Lies far from the main screen, to reach the fallback to the main screen's depth.
    Rect far { -30000, -30000, -29000, -29000 };
    EXPECT_EQ(GetScreenDepth(&screen), mainDepth);
    EXPECT_EQ(GetScreenDepth(&far), mainDepth);
    EXPECT_EQ(GetScreenDepth(), mainDepth);
}

TEST(DebugBitmapTest, CopiesTheBitsToTheScreenTwentyPixelsLower)
{
    toolbox::ScreenPixel(0, 0); // the screen is first painted on first look
    // The world keeps these coordinates, so after a shift of 20 the copy covers columns 40 to 69
    // and rows 50 to 69 of the screen.
    Rect bounds { 30, 40, 50, 70 };
    GWorldPtr world;
    ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
    SetGWorld(world, nullptr);
    RGBColor red { 65535, 0, 0 };
    RGBForeColor(&red);
    PaintRect(&bounds);
    // Puts the foreground back to black, since CopyBits tints copies with the foreground colour.
    ForeColor(blackColor);

    DebugBitmap(const_cast<BitMap*>(GetPortBitMapForCopyBits(world)));
    // The first and last pixels of the copy must be red, and the one just above it must not, which
    // fixes the shift at exactly 20.
    EXPECT_EQ(toolbox::ScreenPixel(40, 50), 0x00FF0000u);
    EXPECT_EQ(toolbox::ScreenPixel(69, 69), 0x00FF0000u);
    EXPECT_NE(toolbox::ScreenPixel(40, 49), 0x00FF0000u);
    DisposeGWorld(world);
}

} // namespace
