/*
 * Draws through the QuickDraw calls into small pixel maps and compares the result with expected
 * pixels. Each test builds a World and draws without selecting a port, so it relies on the newest
 * World's port being current. One-bit maps are read back through Ascii as rows of '#' for 1 and
 * '.' for 0, each ended by a newline, while deeper maps are checked pixel by pixel. Expected
 * pictures are either written out by hand or, for the clipping tests, computed per pixel from
 * region membership. Pen, clip and pattern settings carry over from call to call within a World,
 * so the order of calls in a test matters.
 */
#include "DrawingTestSupport.h"

#include "toolbox/quickdraw/QuickDraw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qdtest::Ascii;
using qdtest::MakeRect;
using qdtest::World;

namespace {

// Points are initialised vertical first, so { 1, 4 } is row 1, column 4, and a pen of { 1, 3 } is
// 1 high and 3 wide.
struct LineCase {
    const char* name;
    Point from;
    Point to;
    Point pen;
    // Expected picture of the 6 by 4 map, top row first.
    const char* pixels;
};

TEST(DrawingTest, LinesCoverThePenRectangleAtEveryPoint)
{
    // The pen hangs right and down from each point of the line. A 3 wide pen going from column 0
    // to column 2 therefore blackens columns 0 to 4, and a 2 by 2 pen on the diagonal covers
    // columns 0 to 2 in row 1, where two of its positions overlap.
    const LineCase cases[] = {
        { "horizontal", { 1, 1 }, { 1, 4 }, { 1, 1 }, "......\n.####.\n......\n......\n" },
        { "vertical, drawn upwards", { 3, 2 }, { 0, 2 }, { 1, 1 }, "..#...\n..#...\n..#...\n..#...\n" },
        { "diagonal", { 0, 0 }, { 3, 3 }, { 1, 1 }, "#.....\n.#....\n..#...\n...#..\n" },
        { "shallow", { 0, 0 }, { 1, 5 }, { 1, 1 }, "###...\n...###\n......\n......\n" },
        { "one point", { 2, 2 }, { 2, 2 }, { 1, 1 }, "......\n......\n..#...\n......\n" },
        { "pen 2 by 2 hangs right and down", { 0, 0 }, { 2, 2 }, { 2, 2 }, "##....\n###...\n.###..\n..##..\n" },
        { "pen 3 wide, 1 high", { 1, 0 }, { 1, 2 }, { 1, 3 }, "......\n#####.\n......\n......\n" },
        { "pen of zero height draws nothing", { 1, 0 }, { 1, 5 }, { 0, 2 }, "......\n......\n......\n......\n" },
    };
    for (const LineCase& c : cases) {
        // A new World per case keeps pixels and pen settings of one case out of the next. MakeRect
        // takes left, top, right, bottom, so this map is 6 wide and 4 high.
        World world(1, MakeRect(0, 0, 6, 4));
        PenSize(c.pen.h, c.pen.v);
        MoveTo(c.from.h, c.from.v);
        LineTo(c.to.h, c.to.v);
        EXPECT_EQ(Ascii(world), c.pixels) << c.name;
        // The pen must end at the line's end point even when nothing was drawn, as with the pen of
        // zero height.
        Point pen;
        GetPen(&pen);
        EXPECT_EQ(pen.h, c.to.h) << c.name;
        EXPECT_EQ(pen.v, c.to.v) << c.name;
    }
}

TEST(DrawingTest, MoveAndLineAreRelative)
{
    World world(1, MakeRect(0, 0, 5, 3));
    // The pen goes from (1, 1) to (2, 0) as h, v without drawing, then right to (4, 0) and down to
    // (4, 2). The corner pixel belongs to both lines.
    MoveTo(1, 1);
    Move(1, -1);
    Line(2, 0);
    Line(0, 2);
    EXPECT_EQ(Ascii(world), "..###\n....#\n....#\n");
}

TEST(DrawingTest, PenStateRoundTripsAndPenNormalResets)
{
    World world(1, MakeRect(0, 0, 4, 4));
    Pattern gray;
    GetQDGlobalsGray(&gray);
    PenSize(3, 2);
    PenMode(patXor);
    PenPat(&gray);
    MoveTo(2, 3);
    PenState saved;
    GetPenState(&saved);
    // PenNormal resets size, mode and pattern but not the location, which is why the horizontal
    // position is still 2 below.
    PenNormal();
    PenState normal;
    GetPenState(&normal);
    EXPECT_EQ(normal.pnSize.h, 1);
    EXPECT_EQ(normal.pnSize.v, 1);
    EXPECT_EQ(normal.pnMode, patCopy);
    EXPECT_EQ(normal.pnPat.pat[0], 0xFF);
    EXPECT_EQ(normal.pnLoc.h, 2);
    SetPenState(&saved);
    PenState restored;
    GetPenState(&restored);
    EXPECT_EQ(restored.pnSize.h, 3);
    EXPECT_EQ(restored.pnSize.v, 2);
    EXPECT_EQ(restored.pnMode, patXor);
    // Row 1 of the gray pattern is 0x55, which tells the restored pattern apart from the solid
    // 0xFF that PenNormal set.
    EXPECT_EQ(restored.pnPat.pat[1], 0x55);
    // A negative width is stored as 0, not kept as given.
    PenSize(-1, 5);
    GetPenState(&restored);
    EXPECT_EQ(restored.pnSize.h, 0);
}

struct ModeCase {
    short mode;
    const char* pixels;
};

// A gray pattern painted over a background whose left half is black.
TEST(DrawingTest, PenModesCombineThePatternWithThePixels)
{
    // In row 0 the pattern is "#.#." and the background "##..": patOr gives "###.", patXor ".##.",
    // and patBic clears pixels where the pattern is set, giving ".#..". The notPat modes do the
    // same with the pattern inverted, so notPatBic keeps only pixels set in both, "#...".
    const ModeCase cases[] = {
        { patCopy, "#.#.\n.#.#\n" },
        { patOr, "###.\n##.#\n" },
        { patXor, ".##.\n#..#\n" },
        { patBic, ".#..\n#...\n" },
        { notPatCopy, ".#.#\n#.#.\n" },
        { notPatOr, "##.#\n###.\n" },
        { notPatXor, "#..#\n.##.\n" },
        { notPatBic, "#...\n.#..\n" },
    };
    for (const ModeCase& c : cases) {
        World world(1, MakeRect(0, 0, 4, 2));
        for (int v = 0; v < 2; ++v) {
            world.SetPixel(0, v, 1);
            world.SetPixel(1, v, 1);
        }
        Pattern gray;
        PenPat(GetQDGlobalsGray(&gray));
        PenMode(c.mode);
        Rect r = MakeRect(0, 0, 4, 2);
        PaintRect(&r);
        EXPECT_EQ(Ascii(world), c.pixels) << "mode " << c.mode;
    }
}

TEST(DrawingTest, ColoursAndArithmeticModesOnDirectPixels)
{
    World world(32, MakeRect(0, 0, 3, 1));
    world.Fill(0x00FFFFFF);
    // RGBColor has 16 bits per channel, while the 32-bit pixels checked below hold 8 per channel
    // as 0x00RRGGBB, so 0x8080 comes out as 0x80.
    RGBColor red = { 0xFFFF, 0, 0 };
    RGBColor gray = { 0x8080, 0x8080, 0x8080 };
    RGBColor blue = { 0, 0, 0xFFFF };
    RGBForeColor(&red);
    Rect first = MakeRect(0, 0, 1, 1);
    PaintRect(&first);
    RGBForeColor(&gray);
    // adMin keeps the smaller value of each channel. Gray over the white fill gives min(0x80,
    // 0xFF) = 0x80 in all three.
    PenMode(adMin);
    Rect second = MakeRect(1, 0, 2, 1);
    PaintRect(&second);
    RGBBackColor(&blue);
    Rect third = MakeRect(2, 0, 3, 1);
    EraseRect(&third);
    EXPECT_EQ(world.Pixel(0, 0), 0x00FF0000u);
    EXPECT_EQ(world.Pixel(1, 0), 0x00808080u);
    EXPECT_EQ(world.Pixel(2, 0), 0x000000FFu);
}

TEST(DrawingTest, InvertAndXorUndoThemselvesAtEveryDepth)
{
    for (int depth : { 1, 2, 4, 8, 16, 32 }) {
        World world(depth, MakeRect(0, 0, 9, 5));
        // One pixel that differs from its neighbours, so the row compared below is not uniform.
        world.SetPixel(3, 2, 1);
        std::vector<UInt32> before;
        // Row 2 crosses both the inverted rectangle and the vertical line, and its end pixels lie
        // outside the rectangle, so it shows unwanted changes as well as failed restores.
        for (int h = 0; h < 9; ++h)
            before.push_back(world.Pixel(h, 2));
        Rect r = MakeRect(1, 1, 8, 4);
        InvertRect(&r);
        EXPECT_NE(world.Pixel(3, 2), before[3]) << depth;
        InvertRect(&r);
        Pattern pat;
        // Entry 4 is the gray pattern, as SystemPatternList checks. Its pixel at column 4, row 2
        // is set, so the line does change the compared row before the second pass restores it.
        GetIndPattern(&pat, sysPatListID, 4);
        PenPat(&pat);
        PenMode(patXor);
        MoveTo(4, 0);
        LineTo(4, 4);
        MoveTo(4, 0);
        LineTo(4, 4);
        for (int h = 0; h < 9; ++h)
            EXPECT_EQ(world.Pixel(h, 2), before[size_t(h)]) << depth << " at " << h;
    }
}

TEST(DrawingTest, DrawingStaysInsideClipAndFollowsTheOrigin)
{
    World world(1, MakeRect(0, 0, 6, 4));
    Rect clip = MakeRect(2, 1, 5, 3);
    ClipRect(&clip);
    Rect all = MakeRect(-10, -10, 20, 20);
    PaintRect(&all);
    EXPECT_EQ(Ascii(world), "......\n..###.\n..###.\n......\n");

    World moved(1, MakeRect(0, 0, 4, 2));
    // The map's top left pixel now has local coordinates (10, 20), so a rectangle from h 11 to 13
    // at v 20 lands on columns 1 and 2 of row 0.
    SetOrigin(10, 20);
    Rect r = MakeRect(11, 20, 13, 21);
    PaintRect(&r);
    EXPECT_EQ(Ascii(moved), ".##.\n....\n");
}

// A shape is painted where it meets the pixel map, the clip and the visible region, whether the clip is a
// rectangle around it (exactly or with room), a rectangle with a hole that misses it or cuts it, or a rectangle
// cutting an edge, and whether the shape runs off the pixel map.
TEST(DrawingTest, ShapesArePaintedWhereTheyMeetTheClipWhateverItsShape)
{
    struct Case {
        const char* name;
        Rect clip;
        // Taken out of the clip. An empty rectangle removes nothing and leaves the clip
        // rectangular.
        Rect hole;
        // Moves the shape right. With 6 it spans columns 8 to 14 of a map only 12 wide.
        short dh;
    };
    const Case cases[] = {
        { "around", MakeRect(0, 0, 12, 8), {}, 0 },
        { "exactly", MakeRect(2, 1, 9, 6), {}, 0 },
        { "hole beside", MakeRect(0, 0, 12, 8), MakeRect(10, 6, 12, 8), 0 },
        { "hole inside", MakeRect(0, 0, 12, 8), MakeRect(3, 2, 5, 4), 0 },
        { "edge cut", MakeRect(3, 0, 12, 8), {}, 0 },
        { "off the map", MakeRect(0, 0, 12, 8), {}, 6 },
    };
    for (const Case& c : cases) {
        World world(1, MakeRect(0, 0, 12, 8));
        RgnHandle shape = NewRgn();
        RgnHandle arm = NewRgn();
        // Two rectangles joined into an L with bounds (2, 1, 9, 6), the same as the "exactly"
        // clip. Since the L does not fill its bounds, painting the bounds instead of the region
        // would fail.
        SetRectRgn(shape, short(2 + c.dh), 1, short(9 + c.dh), 3);
        SetRectRgn(arm, short(2 + c.dh), 3, short(4 + c.dh), 6);
        UnionRgn(shape, arm, shape);
        RgnHandle clip = NewRgn();
        RectRgn(clip, &c.clip);
        // The arm has already been merged into the shape, so its handle is reused to hold the
        // hole.
        RectRgn(arm, &c.hole);
        DiffRgn(clip, arm, clip);
        SetClip(clip);
        PaintRgn(shape);
        // The expected picture asks PtInRgn about each pixel instead of using a drawing call, and
        // the loop limits stand for the edge of the pixel map.
        std::string expected;
        for (short v = 0; v < 8; ++v) {
            for (short h = 0; h < 12; ++h)
                expected += PtInRgn(Point { v, h }, shape) && PtInRgn(Point { v, h }, clip) ? '#' : '.';
            expected += '\n';
        }
        EXPECT_EQ(Ascii(world), expected) << c.name;
        DisposeRgn(shape);
        DisposeRgn(arm);
        DisposeRgn(clip);
    }
}

// Rectangles painted, erased, inverted and filled in a pattern through clips and visible regions that are
// rectangles or not, one or both, and running off the map, change exactly the pixels where all of them meet.
TEST(DrawingTest, RectanglesDrawWhereTheyMeetTheClipAndTheVisibleRegion)
{
    const Rect bounds = MakeRect(0, 0, 24, 16);
    // Builds whole minus notch. The caller owns the returned region and must dispose of it; the
    // temporary cut is released here.
    auto lShape = [](Rect whole, Rect notch) {
        RgnHandle rgn = NewRgn();
        RgnHandle cut = NewRgn();
        RectRgn(rgn, &whole);
        RectRgn(cut, &notch);
        DiffRgn(rgn, cut, rgn);
        DisposeRgn(cut);
        return rgn;
    };
    struct Regions {
        const char* name;
        RgnHandle clip;
        RgnHandle vis;
    };
    const Regions regions[] = {
        { "rectangles", lShape(MakeRect(1, 2, 22, 15), {}), lShape(bounds, {}) },
        { "clip not a rectangle", lShape(MakeRect(1, 2, 22, 15), MakeRect(6, 5, 30, 12)), lShape(bounds, {}) },
        { "clip with a hole", lShape(MakeRect(0, 0, 24, 16), MakeRect(8, 4, 12, 9)), lShape(bounds, {}) },
        { "visible region not a rectangle", lShape(MakeRect(-5, -5, 40, 40), {}),
            lShape(bounds, MakeRect(0, 0, 9, 7)) },
        { "neither a rectangle", lShape(MakeRect(1, 2, 22, 15), MakeRect(6, 5, 30, 12)),
            lShape(bounds, MakeRect(14, 0, 30, 4)) },
        { "empty clip", lShape({}, {}), lShape(bounds, {}) },
    };
    // One rectangle inside the map, one reaching past it on all sides, and one with equal left and
    // right edges, which must change nothing.
    const Rect rects[] = { MakeRect(3, 1, 20, 14), MakeRect(-4, -3, 30, 30), MakeRect(10, 10, 10, 12) };
    struct Verb {
        const char* name;
        // A plain function pointer, so the fill lambda must stay without captures. The pointer
        // also selects the expected rule below.
        void (*draw)(const Rect*);
    };
    const Verb verbs[] = { { "paint", PaintRect }, { "erase", EraseRect }, { "invert", InvertRect },
        { "fill", [](const Rect* r) {
             Pattern gray;
             FillRect(r, GetQDGlobalsGray(&gray));
         } } };
    for (const Regions& c : regions) {
        for (const Rect& r : rects) {
            for (const Verb& verb : verbs) {
                World world(1, bounds);
                // An uneven background of black and white pixels, so that a wrongly touched or
                // wrongly skipped pixel is likely to show.
                for (int v = 0; v < 16; ++v)
                    for (int h = 0; h < 24; ++h)
                        world.SetPixel(h, v, UInt32((h * 7 + v * 3) % 5 == 0));
                GrafPtr port;
                GetPort(&port);
                SetClip(c.clip);
                // Copies into the port's own visible region, so the port keeps its handle and
                // c.vis stays usable for later rounds.
                CopyRgn(c.vis, port->visRgn);
                Pattern gray;
                PenPat(GetQDGlobalsGray(&gray));
                // Gray and patXor are pen settings and should affect only the paint verb. Erase,
                // invert and fill are expected to ignore them.
                PenMode(patXor);
                verb.draw(&r);
                std::string expected;
                for (short v = 0; v < 16; ++v) {
                    for (short h = 0; h < 24; ++h) {
                        const bool was = (h * 7 + v * 3) % 5 == 0;
                        // Right and bottom edges are exclusive, as in the regions.
                        const bool in = PtInRgn(Point { v, h }, c.clip) && PtInRgn(Point { v, h }, c.vis) && h >= r.left
                            && h < r.right && v >= r.top && v < r.bottom;
                        // Inside the area, paint xors this bit with the old pixel and fill stores
                        // it. At h 5, v 5 the background is (35 + 15) % 5 == 0, black, and the
                        // gray bit is set, so paint gives white, fill black, invert white and
                        // erase white.
                        const bool grayBit = (h + v) % 2 == 0;
                        bool now = was;
                        if (in && verb.draw == PaintRect)
                            now = was != grayBit;
                        else if (in && verb.draw == EraseRect)
                            now = false;
                        else if (in && verb.draw == InvertRect)
                            now = !was;
                        else if (in)
                            now = grayBit;
                        expected += now ? '#' : '.';
                    }
                    expected += '\n';
                }
                EXPECT_EQ(Ascii(world), expected) << c.name << ", " << verb.name << " " << r.left << "," << r.top;
            }
        }
    }
    // The regions are shared by all rectangles and verbs, so they can be released only after the
    // loops are done.
    for (const Regions& c : regions) {
        DisposeRgn(c.clip);
        DisposeRgn(c.vis);
    }
}

TEST(DrawingTest, HiddenPenDrawsNothingUntilShownAgain)
{
    World world(1, MakeRect(0, 0, 3, 1));
    Rect r = MakeRect(0, 0, 3, 1);
    // Hiding nests: after two HidePen calls, one ShowPen still leaves the pen hidden, and only the
    // second lets drawing through. Both rectangles and lines are suppressed.
    HidePen();
    HidePen();
    PaintRect(&r);
    MoveTo(0, 0);
    LineTo(2, 0);
    ShowPen();
    PaintRect(&r);
    EXPECT_EQ(Ascii(world), "...\n");
    ShowPen();
    PaintRect(&r);
    EXPECT_EQ(Ascii(world), "###\n");
}

TEST(DrawingTest, PatternsAlignToThePixelMapAndItsOrigin)
{
    World world(1, MakeRect(0, 0, 4, 2));
    Pattern gray;
    GetQDGlobalsGray(&gray);
    // Starts at column 1 to show that the pattern is anchored to the map and not to the rectangle.
    // Row 0 of the gray is "#.#.", so column 1 stays white and column 2 is black.
    Rect r = MakeRect(1, 0, 4, 2);
    FillRect(&r, &gray);
    EXPECT_EQ(Ascii(world), "..#.\n.#.#\n");
    // The point is { v, h }, so this moves the pattern one column right and swaps black and white
    // in the gray.
    QDSetPatternOrigin(Point { 0, 1 });
    Point origin;
    QDGetPatternOrigin(&origin);
    EXPECT_EQ(origin.h, 1);
    r = MakeRect(0, 0, 4, 2);
    FillRect(&r, &gray);
    EXPECT_EQ(Ascii(world), ".#.#\n#.#.\n");
}

TEST(DrawingTest, EraseUsesTheBackPattern)
{
    World world(1, MakeRect(0, 0, 4, 1));
    // 0x50 is 01010000 in binary, and the highest bit is the leftmost pixel, giving ".#.#".
    Pattern pat = { { 0x50, 0x50, 0x50, 0x50, 0x50, 0x50, 0x50, 0x50 } };
    BackPat(&pat);
    Rect r = MakeRect(0, 0, 4, 1);
    EraseRect(&r);
    EXPECT_EQ(Ascii(world), ".#.#\n");
}

TEST(DrawingTest, SystemPatternList)
{
    Pattern pat;
    Pattern gray;
    GetIndPattern(&pat, sysPatListID, 4);
    GetQDGlobalsGray(&gray);
    EXPECT_EQ(std::string(pat.pat, pat.pat + 8), std::string(gray.pat, gray.pat + 8));
    GetIndPattern(&pat, sysPatListID, 1);
    EXPECT_EQ(pat.pat[3], 0xFF);
    Pattern untouched = { { 1, 2, 3, 4, 5, 6, 7, 8 } };
    // Valid indices run from 1 to kSystemPatternCount. Anything outside must leave the caller's
    // pattern as it was, hence the recognisable bytes.
    for (short index : { short(0), short(-1), short(kSystemPatternCount + 1) }) {
        pat = untouched;
        GetIndPattern(&pat, sysPatListID, index);
        EXPECT_EQ(pat.pat[7], 8) << index;
    }
    pat = untouched;
    // An id that yields no list also leaves the output alone, and GetPattern answers null for it.
    GetIndPattern(&pat, 31999, 1);
    EXPECT_EQ(pat.pat[0], 1);
    EXPECT_EQ(GetPattern(31999), nullptr);
}

TEST(DrawingTest, PixelPatternsDrawInTheirOwnColours)
{
    World world(32, MakeRect(0, 0, 10, 1));
    PixPatHandle ppat = NewPixPat();
    ASSERT_NE(ppat, nullptr);
    RGBColor green = { 0, 0xFFFF, 0 };
    MakeRGBPat(ppat, &green);
    EXPECT_EQ((**ppat).patType, kPixPatTypeRGB);
    Rect r = MakeRect(0, 0, 3, 1);
    FillCRect(&r, ppat);
    PenPixPat(ppat);
    Rect p = MakeRect(5, 0, 6, 1);
    PaintRect(&p);
    // A plain pattern replaces the pen's pixel pattern.
    Pattern black;
    PenPat(GetQDGlobalsBlack(&black));
    Rect q = MakeRect(7, 0, 8, 1);
    PaintRect(&q);
    PixPatChanged(ppat);
    // The pen stopped using this pattern at the PenPat call above, before it is disposed of.
    DisposePixPat(ppat);
    EXPECT_EQ(world.Pixel(0, 0), 0x0000FF00u);
    EXPECT_EQ(world.Pixel(2, 0), 0x0000FF00u);
    // Just past the exclusive right edge of the filled rectangle, so it keeps the white
    // background.
    EXPECT_EQ(world.Pixel(3, 0), 0x00FFFFFFu);
    EXPECT_EQ(world.Pixel(5, 0), 0x0000FF00u);
    EXPECT_EQ(world.Pixel(7, 0), 0x00000000u);
}

// Global because the callback has no context argument. The test resets it before drawing.
int gRectCalls = 0;

// Counts the call without forwarding it to the standard procedure, so rectangles leave no pixels.
void CountingRectProc(GrafVerb, const Rect*)
{
    ++gRectCalls;
}

TEST(DrawingTest, ShapesGoThroughThePortsBottlenecks)
{
    World world(1, MakeRect(0, 0, 3, 1));
    CQDProcs procs;
    // Fills in the standard procedures first, so that only rectangles are diverted and the line
    // below still draws.
    SetStdCProcs(&procs);
    procs.rectProc = CountingRectProc;
    SetPortGrafProcs(world.Get(), &procs);
    gRectCalls = 0;
    Rect r = MakeRect(0, 0, 3, 1);
    PaintRect(&r);
    EraseRect(&r);
    EXPECT_EQ(gRectCalls, 2);
    EXPECT_EQ(Ascii(world), "...\n");
    MoveTo(0, 0);
    LineTo(2, 0);
    EXPECT_EQ(Ascii(world), "###\n");
    // The port holds a pointer to the local procs, which is destroyed before world because it was
    // declared later. Detaching it here keeps the port from being left with a dangling pointer.
    SetPortGrafProcs(world.Get(), nullptr);
}

} // namespace
