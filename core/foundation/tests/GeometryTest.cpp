/*
 * Exact integer results pin down the arithmetic of rectangles, long rectangles, regions and arrow
 * shapes. Each case builds a shape, applies an operation and flattens the result, either to its
 * four sides or to a text picture, so that a failure prints the whole shape. Rectangles are half
 * open: right and bottom lie one past the last pixel, and most expected numbers rest on that. The
 * region recording case also needs a drawing port, so it makes an off-screen world and puts the
 * earlier port back afterwards.
 */
#include "foundation/ArrowGeometry.h"
#include "foundation/CRect.h"
#include "foundation/CRegion.h"
#include "foundation/LongCoordinates.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Regions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Sides in the order top, left, bottom, right.
std::vector<int> Sides(const Rect& r)
{
    return { r.top, r.left, r.bottom, r.right };
}

std::vector<int> Sides(const LongRect& r)
{
    return { r.top, r.left, r.bottom, r.right };
}

// Takes h first, while Point stores v first, so the two are swapped here.
Point Pt(short h, short v)
{
    return Point { v, h };
}

// The region's pixels in rows top to bottom, '#' inside, '.' outside, over the given area.
std::string Picture(RgnHandle rgn, const Rect& area)
{
    std::string picture;
    // Bottom and right are left out, so an area of 0, 0, 6, 6 gives six rows of six characters,
    // each ended by a newline.
    for (short v = area.top; v < area.bottom; ++v) {
        for (short h = area.left; h < area.right; ++h)
            picture += PtInRgn(Pt(h, v), rgn) ? '#' : '.';
        picture += '\n';
    }
    return picture;
}

TEST(CRectTest, ConstructionNormalisesOnlyFromPoints)
{
    // Two corner points are sorted on each axis: h 10 and 5 become left 5 and right 10.
    EXPECT_EQ(Sides(CRect(Pt(10, 20), Pt(5, 2))), (std::vector<int> { 2, 5, 20, 10 }));
    // Four plain sides come in the order left, top, right, bottom and are kept even when inverted,
    // here right 1 below left 5.
    EXPECT_EQ(Sides(CRect(short(5), short(2), short(1), short(1))), (std::vector<int> { 2, 5, 1, 1 }));
    EXPECT_EQ(Sides(CRect(short(30), short(20))), (std::vector<int> { 0, 0, 20, 30 }));
    // A corner with a size is sorted too: h 10 with width -4 spans 6 to 10.
    EXPECT_EQ(Sides(CRect(Pt(10, 10), -4, 6)), (std::vector<int> { 10, 6, 16, 10 }));
}

TEST(CRectTest, Algebra)
{
    CRect r(short(50), short(0), short(60), short(10));
    // A negative width moves the right side to 50 - 10 = 40, and then the sides swap to keep left
    // below right.
    r.SetWidth(-10);
    EXPECT_EQ(Sides(r), (std::vector<int> { 0, 40, 10, 50 }));

    CRect a(short(0), short(0), short(10), short(10));
    CRect b(short(20), short(20), short(30), short(30));
    EXPECT_EQ(Sides(a + b), (std::vector<int> { 0, 0, 30, 30 }));
    CRect disjoint = a;
    disjoint.Sect(b);
    // An intersection without common pixels collapses to all zeros, not to an inverted rectangle
    // as SectLongRect leaves.
    EXPECT_EQ(Sides(disjoint), (std::vector<int> { 0, 0, 0, 0 }));
    CRect overlap = a;
    overlap.Sect(CRect(short(5), short(-5), short(15), short(5)));
    EXPECT_EQ(Sides(overlap), (std::vector<int> { 0, 5, 5, 10 }));

    // Union with a point reaches the point itself, not one beyond; UnionWithPoint leaves the rectangle alone.
    EXPECT_EQ(Sides(a.UnionWithPoint(Pt(15, -3))), (std::vector<int> { -3, 0, 10, 15 }));
    EXPECT_EQ(Sides(a), (std::vector<int> { 0, 0, 10, 10 }));

    CRect zoom(short(3), short(3), short(5), short(5));
    // Every side is scaled, so the position moves as well, and fractions are dropped: 1.5 gives 1
    // and 2.5 gives 2.
    zoom.Zoom(0.5f);
    EXPECT_EQ(Sides(zoom), (std::vector<int> { 1, 1, 2, 2 }));

    CRect placed(short(3), short(4), short(8), short(6));
    // Only the position changes; the width of 5 and height of 2 carry over to 105 and 202.
    placed.Place(short(100), short(200));
    EXPECT_EQ(Sides(placed), (std::vector<int> { 200, 100, 202, 105 }));

    CGRect cg = CRect(short(-3), short(4), short(7), short(2));
    // The size is plain right minus left and bottom minus top, so an inverted rectangle gives a
    // negative height: 2 - 4 = -2.
    EXPECT_EQ(std::vector<double>({ cg.origin.x, cg.origin.y, cg.size.width, cg.size.height }),
        std::vector<double>({ -3, 4, 10, -2 }));

    CRect wraps(short(0), short(0), short(32767), short(1));
    // The third argument moves the right side, which wraps at 16 bits instead of stopping at
    // 32767.
    wraps.Delta(0, 0, 1, 0);
    EXPECT_EQ(wraps.right, -32768);
}

TEST(CRectTest, EdgesAndContainment)
{
    CRect r(short(0), short(0), short(10), short(10));
    struct Case {
        int h, v;
        bool inside;
    };
    // The same points go through the 16-bit and the long test, which must agree that left and top
    // are inside while right and bottom are outside.
    for (Case c :
        std::vector<Case> { { 0, 0, true }, { 9, 9, true }, { 10, 5, false }, { 5, 10, false }, { -1, 5, false } }) {
        EXPECT_EQ(bool(r.Contains(Pt(short(c.h), short(c.v)))), c.inside) << c.h << "," << c.v;
        LongPt p { c.v, c.h };
        LongRect lr { 0, 0, 10, 10 };
        EXPECT_EQ(bool(PtInLongRect(&p, &lr)), c.inside) << c.h << "," << c.v;
    }
    // Long coordinates are cut to 16 bits first.
    EXPECT_TRUE(r.Contains(65536L + 5, 5L));
}

TEST(CRectTest, CentringAndFitting)
{
    CRect small(short(0), short(0), short(5), short(5));
    // The spare 5 pixels are halved and truncated, so 2 go before the square and 3 after it.
    small.CentreOn(CRect(short(100), short(100), short(110), short(110)));
    EXPECT_EQ(Sides(small), (std::vector<int> { 102, 102, 107, 107 }));

    CRect large(short(0), short(0), short(20), short(5));
    // Only the horizontal sides move: (10 - 20) / 2 = -5, while top and bottom ignore the target's
    // 50 to 60.
    large.CentreH(CRect(short(0), short(50), short(10), short(60)));
    EXPECT_EQ(Sides(large), (std::vector<int> { 0, -5, 5, 15 }));

    CRect wide(short(0), short(0), short(200), short(100));
    // The rectangle itself is fitted: 200 by 100 halves to 100 by 50, and the spare height of 50
    // is split into 25 above and below.
    wide.ScaleTo(CRect(short(0), short(0), short(100), short(100)));
    EXPECT_EQ(Sides(wide), (std::vector<int> { 25, 0, 75, 100 }));
    CRect tall(short(0), short(0), short(100), short(200));
    tall.ScaleTo(CRect(short(0), short(0), short(100), short(100)));
    EXPECT_EQ(Sides(tall), (std::vector<int> { 0, 25, 100, 75 }));
}

TEST(LongRectTest, Algebra)
{
    LongRect empty { 0, 0, 0, 0 };
    LongRect r { 10, 10, 20, 20 };
    LongRect dst;
    // An empty rectangle is not skipped: its corner at 0, 0 still pulls the union's top and left
    // down from 10.
    UnionLongRect(&empty, &r, &dst);
    EXPECT_EQ(Sides(dst), (std::vector<int> { 0, 0, 20, 20 }));

    LongRect far { 30, 30, 40, 40 };
    // The destination is written even when the result is false. It holds the larger top and left
    // with the smaller bottom and right, so callers must look at the result first.
    EXPECT_FALSE(SectLongRect(&r, &far, &dst));
    EXPECT_EQ(Sides(dst), (std::vector<int> { 30, 30, 20, 20 }));
    LongRect part { 15, 5, 25, 12 };
    EXPECT_TRUE(SectLongRect(&r, &part, &dst));
    EXPECT_EQ(Sides(dst), (std::vector<int> { 15, 10, 20, 12 }));

    LongRect big;
    SetLongRect(&big, -40000, 5, 40000, 70000);
    Rect qd;
    // Each side is clamped on its own to the 16-bit range: -40000 becomes -32768 and 70000 becomes
    // 32767, while 5 passes unchanged.
    LongToQDRect(&big, &qd);
    EXPECT_EQ(Sides(qd), (std::vector<int> { 5, -32768, 32767, 32767 }));
    EXPECT_FALSE(RectInQDSpace(&big));

    LongPt a { 5, 50 }, b { -5, 10 };
    Pt2LongRect(&a, &b, &dst);
    EXPECT_EQ(Sides(dst), (std::vector<int> { -5, 10, 5, 50 }));
    // The first point is subtracted from the second, which receives the result: h is 50 - 10 and v
    // is 5 - (-5).
    SubLongPt(&b, &a);
    EXPECT_EQ(a.h, 40);
    EXPECT_EQ(a.v, 10);

    // Positive amounts shrink and negative ones grow: h goes from 10..20 to 12..18, v to 7..23.
    InsetLongRect(&r, 2, -3);
    EXPECT_EQ(Sides(r), (std::vector<int> { 7, 12, 23, 18 }));
}

TEST(LongRectTest, MappingCoversEveryPixel)
{
    LongRect r { 0, 0, 1, 1 };
    LongRect from { 0, 0, 3, 3 };
    LongRect to { 0, 0, 10, 10 };
    // The far sides round up, since 1 * 10 / 3 = 3.33 must become 4 for the mapped rectangle to
    // cover the partly touched pixel.
    MapLongRect(&r, &from, &to);
    EXPECT_EQ(Sides(r), (std::vector<int> { 0, 0, 4, 4 }));

    LongRect shifted { 12, 12, 14, 14 };
    LongRect from2 { 10, 10, 20, 20 };
    LongRect to2 { 100, 200, 110, 205 };
    // Each axis has its own scale: v keeps its distances, while h is halved, so 12 lies 2 into the
    // source and 1 into the target, at 201.
    MapLongRect(&shifted, &from2, &to2);
    EXPECT_EQ(Sides(shifted), (std::vector<int> { 102, 201, 104, 202 }));

    LongRect kept { 1, 2, 3, 4 };
    LongRect emptyFrame { 0, 0, 0, 10 };
    // A source frame of no height offers no scale to divide by, so the rectangle stays as it is on
    // both axes.
    MapLongRect(&kept, &emptyFrame, &to);
    EXPECT_EQ(Sides(kept), (std::vector<int> { 1, 2, 3, 4 }));
}

TEST(CRegionTest, SetAlgebra)
{
    CRegion a(CRect(short(0), short(0), short(4), short(4)));
    CRegion b(CRect(short(2), short(2), short(6), short(6)));
    CRegion none;
    Rect area { 0, 0, 6, 6 };
    EXPECT_EQ(Picture(a & b, area), "......\n......\n..##..\n..##..\n......\n......\n");
    EXPECT_EQ(Picture(a ^ b, area), "####..\n####..\n##..##\n##..##\n..####\n..####\n");
    EXPECT_EQ(Picture(a - b, area), "####..\n####..\n##....\n##....\n......\n......\n");
    EXPECT_TRUE((a + none).Equal(a));
    EXPECT_TRUE((a & none).Empty());
    EXPECT_TRUE((a - none).Equal(a));

    // The operands of the value forms stay as they were.
    EXPECT_TRUE(a.Equal(CRegion(CRect(short(0), short(0), short(4), short(4)))));

    CRegion outline(CRect(short(0), short(0), short(6), short(6)));
    // The band of 2 pixels lies inside the old edge, leaving a hole of 2 by 2 in the 6 by 6
    // square.
    outline.MakeOutline(2);
    EXPECT_EQ(Picture(outline, area), "######\n######\n##..##\n##..##\n######\n######\n");

    CRegion moved(a);
    moved.Offset(10, 20);
    Rect bounds;
    moved.GetBounds(&bounds);
    EXPECT_EQ(Sides(bounds), (std::vector<int> { 20, 10, 24, 14 }));
    // The moved region ends at h 14 and v 24, so this rectangle shares just the pixel 13, 23, and
    // the next one merely touches the corner.
    EXPECT_TRUE(moved.RectIn(CRect(short(13), short(23), short(20), short(30))));
    EXPECT_FALSE(moved.RectIn(CRect(short(14), short(24), short(20), short(30))));
    EXPECT_TRUE(CRegion(CRect(short(5), short(5), short(5), short(9))).Empty());
}

TEST(CRegionTest, RecordsAnOutlineDrawnInThePort)
{
    GWorldPtr world = nullptr;
    Rect portBounds { 0, 0, 20, 20 };
    ASSERT_EQ(NewGWorld(&world, 8, &portBounds, nullptr, nullptr, 0), noErr);
    CGrafPtr savedPort;
    GDHandle savedDevice;
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(world, nullptr);

    CRegion recorded;
    // While the region is open, lines in the current port add to its outline. They run between
    // pixels, so the corners 2, 1 and 6, 4 become the rectangle's sides without any pen width.
    recorded.Open();
    MoveTo(2, 1);
    LineTo(6, 1);
    LineTo(6, 4);
    LineTo(2, 4);
    LineTo(2, 1);
    recorded.Close();
    EXPECT_TRUE(recorded.Equal(CRegion(CRect(short(2), short(1), short(6), short(4)))));

    // The earlier port must be current again before the world is disposed of, or the current port
    // would point to freed memory.
    SetGWorld(savedPort, savedDevice);
    DisposeGWorld(world);
}

TEST(ArrowTest, HeadBarbsPointBackAlongTheLine)
{
    // Angles grow from the positive h axis towards positive v, so straight down is a positive
    // quarter turn.
    EXPECT_DOUBLE_EQ(LineAngle(Pt(3, 0), Pt(3, 10)), std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(LineAngle(Pt(0, 0), Pt(10, 10)), std::numbers::pi / 4);

    CRegion head;
    MakeArrowHeadRgn(Pt(0, 0), Pt(100, 0), 10, head);
    Rect bounds;
    head.GetBounds(&bounds);
    // The barb ends (91, 3) and (91, -3), the tip at (100, 0): the pixels the painted triangle covers.
    EXPECT_EQ(Sides(bounds), (std::vector<int> { -3, 91, 3, 98 }));

    CRegion reversed;
    MakeArrowHeadRgn(Pt(100, 0), Pt(0, 0), 10, reversed);
    reversed.GetBounds(&bounds);
    // This is not an exact mirror of the first head, which would span 2 to 9: the head covers one
    // more column at its tip.
    EXPECT_EQ(Sides(bounds), (std::vector<int> { -3, 1, 3, 9 }));
}

TEST(ArrowTest, ThickArrows)
{
    CRegion line;
    // Both end pixels belong to the line, so 0 to 10 covers 11 columns and one row.
    CalcArrowRgn(Pt(0, 5), Pt(10, 5), 0, 0, 8, line);
    EXPECT_TRUE(line.Equal(CRegion(CRect(short(0), short(5), short(11), short(6)))));

    CRegion thick;
    // A third argument of 1 adds a pixel on every side, past the ends too: 3 wide and 13 high.
    CalcArrowRgn(Pt(5, 10), Pt(5, 0), 1, 0, 8, thick);
    EXPECT_TRUE(thick.Equal(CRegion(CRect(short(4), short(-1), short(7), short(12)))));

    CRegion diagonal;
    CalcArrowRgn(Pt(0, 0), Pt(4, 4), 0, 0, 8, diagonal);
    EXPECT_EQ(Picture(diagonal, Rect { 0, 0, 5, 5 }), "#....\n##...\n.##..\n..##.\n...##\n");

    CRegion withHeads;
    CalcArrowRgn(Pt(0, 50), Pt(100, 50), 0, 2, 10, withHeads);
    Rect bounds;
    withHeads.GetBounds(&bounds);
    EXPECT_EQ(Sides(bounds), (std::vector<int> { 47, 0, 53, 101 }));

    // The starting values must be overwritten, not joined: a union would have kept a top no lower
    // than 1 only by chance, and the result must equal the region's bounds above.
    Rect arrowBounds { 1, 1, 1, 1 };
    CalcArrowRect(Pt(0, 50), Pt(100, 50), 1, 10, &arrowBounds);
    EXPECT_EQ(Sides(arrowBounds), (std::vector<int> { 47, 0, 53, 101 }));
}

} // namespace
