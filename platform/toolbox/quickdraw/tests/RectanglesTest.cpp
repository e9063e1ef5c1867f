/*
 * Checks the rectangle, point and mapping calls of QuickDraw against fixed expected values. R
 * builds rectangles from left and top first, while Rect and Point written with braces begin with
 * top and v, so the two forms list the same corners in a different order. The set operations are
 * run with one variable as both source and result.
 */
#include "toolbox/quickdraw/PointMapping.h"
#include "toolbox/quickdraw/QuickDraw.h"

#include <gtest/gtest.h>

namespace {

Rect R(short left, short top, short right, short bottom)
{
    Rect r;
    SetRect(&r, left, top, right, bottom);
    return r;
}

bool Same(const Rect& a, const Rect& b)
{
    return EqualRect(&a, &b);
}

TEST(RectanglesTest, SectAndUnionWorkInPlaceAndEmptyOverlapsZeroTheResult)
{
    struct Case {
        Rect a, b, sect;
        bool overlap;
        Rect united;
    } cases[] = {
        { R(0, 0, 10, 10), R(5, 5, 20, 20), R(5, 5, 10, 10), true, R(0, 0, 20, 20) },
        { R(0, 0, 10, 10), R(10, 0, 20, 10), R(0, 0, 0, 0), false, R(0, 0, 20, 10) }, // touching edges only
        { R(-5, -5, 5, 5), R(-2, -8, 2, 8), R(-2, -5, 2, 5), true, R(-5, -8, 5, 8) },
    };
    for (const Case& c : cases) {
        // The result goes into the first source, so a call that stored an edge before reading them
        // all would fail here.
        Rect a = c.a;
        EXPECT_EQ(bool(SectRect(&a, &c.b, &a)), c.overlap);
        EXPECT_TRUE(Same(a, c.sect));
        Rect u = c.a;
        UnionRect(&u, &c.b, &u);
        EXPECT_TRUE(Same(u, c.united));
    }
}

TEST(RectanglesTest, PointsInsideExcludeTheRightAndBottomEdges)
{
    Rect r = R(10, 20, 30, 40);
    EXPECT_TRUE(PtInRect(Point { 20, 10 }, &r)); // Point is { v, h }
    EXPECT_FALSE(PtInRect(Point { 20, 30 }, &r));
    EXPECT_FALSE(PtInRect(Point { 40, 10 }, &r));
    Rect spanned;
    Pt2Rect(Point { 40, 30 }, Point { 20, 10 }, &spanned);
    EXPECT_TRUE(Same(spanned, r));
}

TEST(RectanglesTest, InsettingPastEmptyGivesTheZeroRectangle)
{
    Rect r = R(0, 0, 10, 10);
    InsetRect(&r, 2, 3);
    EXPECT_TRUE(Same(r, R(2, 3, 8, 7)));
    // Left becomes 6 and right 4; a rectangle that crosses over is expected as four zeros.
    InsetRect(&r, 4, 0);
    EXPECT_TRUE(EmptyRect(&r));
    EXPECT_TRUE(Same(r, R(0, 0, 0, 0)));
    OffsetRect(&r, -3, 4);
    EXPECT_TRUE(Same(r, R(-3, 4, -3, 4)));
}

TEST(RectanglesTest, PointArithmetic)
{
    Point p;
    SetPt(&p, 3, 4);
    AddPt(Point { 10, 20 }, &p);
    EXPECT_TRUE(EqualPt(p, Point { 14, 23 }));
    SubPt(Point { 4, 3 }, &p);
    EXPECT_EQ(p.h, 20);
    EXPECT_EQ(p.v, 10);
}

} // namespace

TEST(Rectangles, MapPtScalesBetweenFrames)
{
    const Rect from { 0, 0, 256, 256 };
    const Rect to { 10, 20, 138, 148 };
    // This frame halves distances, so 255 gives v = 10 + 127. Fractions drop toward zero: -3 gives
    // -1, hence 9 and not 8.
    const struct {
        Point in;
        Point out;
    } cases[] = { { { 0, 0 }, { 10, 20 } }, { { 255, 255 }, { 137, 147 } }, { { 3, 1 }, { 11, 20 } },
        { { -3, -3 }, { 9, 19 } } };
    for (const auto& c : cases) {
        Point pt = c.in;
        MapPt(&pt, &from, &to);
        EXPECT_EQ(pt.h, c.out.h);
        EXPECT_EQ(pt.v, c.out.v);
    }
    const Rect empty { 5, 5, 5, 5 };
    Point pt { 7, 9 };
    // An empty source frame gives no scale, so the point only moves: h is 9 - 5 + 20.
    MapPt(&pt, &empty, &to);
    EXPECT_EQ(pt.h, 24);
    EXPECT_EQ(pt.v, 12);
}
