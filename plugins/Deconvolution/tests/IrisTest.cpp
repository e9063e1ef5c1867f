// The iris control: how a value splits into its coarse and fine parts, the iris's rectangles and leaves against
// goldens worked out apart from the control, the thumbs' hit test and where a drag pins them.

#include "CNewIrisPane.h"

#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/Regions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

bool Same(const Rect& a, const Rect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(Iris, ValueSplitsIntoClampedCoarseAndFineParts)
{
    struct Case {
        double minimum, value, coarse, fine;
    };
    const Case cases[] = { { 0, 12.34, 12, 0.34 }, { 0, -5, 0, 0 }, { 0, 101, 100, 0 }, { 0.5, 0, 0.5, 0.5 } };
    for (const Case& c : cases) {
        CNewIrisPane iris;
        iris.SetMin(c.minimum);
        iris.SetValue(c.value);
        EXPECT_NEAR(iris.GetCoarseValue(), c.coarse, 1e-9) << c.value;
        EXPECT_NEAR(iris.GetFineValue(), c.fine, 1e-9) << c.value;
        EXPECT_NEAR(iris.GetValue(), c.coarse + c.fine, 1e-9) << c.value;
    }
    // A narrower range clamps the parts again.
    CNewIrisPane iris;
    iris.SetValue(80);
    iris.SetMax(50);
    EXPECT_EQ(iris.GetValue(), 50);
}

TEST(Iris, RectanglesAndLeavesMatchTheirGoldens)
{
    CNewIrisPane iris;
    iris.SetMax(1);
    iris.SetStep(0.01);
    iris.SetFineStep(0.0001);
    const Rect wide { 0, 0, 100, 140 }, tall { 0, 0, 200, 100 };
    Rect outer;
    iris.CalcOuterRect(&outer, &tall);
    EXPECT_TRUE(Same(outer, Rect { 8, 8, 72, 72 }));
    iris.CalcOuterRect(&outer, &wide);
    ASSERT_TRUE(Same(outer, Rect { 8, 8, 92, 92 }));
    struct Leaf {
        int index;
        Point p1, p2; // v, h
    };
    struct Case {
        double value;
        Rect inner;
        Leaf leaves[3];
    };
    const Case cases[] = {
        { 0.0, { 16, 16, 84, 84 }, { { 0, { 50, 84 }, { 109, 84 } }, { 3, { 82, 39 }, { 63, -16 } }, { 7, { 17, 39 }, { 0, 95 } } } },
        { 0.5, { 29, 29, 71, 71 }, { { 0, { 53, 70 }, { 111, 61 } }, { 3, { 68, 40 }, { 41, -12 } }, { 7, { 29, 46 }, { 19, 105 } } } },
        { 1.0, { 42, 42, 58, 58 }, { { 0, { 52, 57 }, { 108, 39 } }, { 3, { 56, 45 }, { 21, -2 } }, { 7, { 42, 50 }, { 41, 109 } } } },
    };
    const double pi = 3.14159265358979323846;
    for (const Case& c : cases) {
        iris.SetValue(c.value);
        Rect inner;
        iris.CalcInnerRect(&outer, &inner);
        EXPECT_TRUE(Same(inner, c.inner)) << c.value;
        for (const Leaf& leaf : c.leaves) {
            Point p1, p2;
            iris.CalcLeafPts(pi / 10 * c.value + leaf.index * 2 * pi / 10, &inner, &outer, &p1, &p2);
            EXPECT_EQ(p1.h, leaf.p1.h) << c.value << " leaf " << leaf.index;
            EXPECT_EQ(p1.v, leaf.p1.v) << c.value << " leaf " << leaf.index;
            EXPECT_EQ(p2.h, leaf.p2.h) << c.value << " leaf " << leaf.index;
            EXPECT_EQ(p2.v, leaf.p2.v) << c.value << " leaf " << leaf.index;
        }
    }
    // The largest value leaves an opening of 16 pixels.
    iris.SetValue(1.0);
    Rect inner;
    iris.CalcInnerRect(&outer, &inner);
    EXPECT_EQ(inner.right - inner.left, 16);
}

TEST(Iris, ThumbsLieOutsideTheIrisOnTheirArc)
{
    CNewIrisPane iris; // 0 to 100, steps of 1 and 0.1
    const Rect frame { 0, 0, 100, 140 };
    Rect outer;
    iris.CalcOuterRect(&outer, &frame);
    const long half = (outer.right - outer.left) / 2;
    toolbox::OwnedRegion thumb;
    // At the start of the arc (value 0) the coarse thumb points up to the right, 50 degrees above the horizontal.
    iris.CalcThumbRgn(&outer, half + 12, CNewIrisPane::kArcStart, thumb.get());
    const double c = outer.left + half;
    const double a = CNewIrisPane::kArcStart;
    const Point tipSide { short(c + (half + 8) * std::sin(a)), short(c + (half + 8) * std::cos(a)) };
    const Point insideIris { short(c + (half - 8) * std::sin(a)), short(c + (half - 8) * std::cos(a)) };
    EXPECT_TRUE(PtInRgn(tipSide, thumb.get()));
    EXPECT_FALSE(PtInRgn(insideIris, thumb.get()));
    const Point below { short(c + (half + 8) * std::sin(-a)), short(c + (half + 8) * std::cos(-a)) };
    EXPECT_FALSE(PtInRgn(below, thumb.get()));
}

// A drag past the lower end pins the part at its highest, one above the upper end at its lowest; the grip keeps
// the thumb where it was taken.
TEST(Iris, DraggedPartsPinAtTheArcsEnds)
{
    CNewIrisPane iris; // coarse: 0 .. 99.9 in steps of 1; fine: 0 .. 0.9 in steps of 0.1
    const double a0 = CNewIrisPane::kArcStart, span = CNewIrisPane::kArcSpan;
    EXPECT_EQ(iris.DraggedPart(1, a0, 0), 0);
    EXPECT_EQ(iris.DraggedPart(1, a0 + span / 2, 0), 49);
    EXPECT_EQ(iris.DraggedPart(1, a0 + span + 0.3, 0), 99);
    EXPECT_EQ(iris.DraggedPart(1, a0 - 0.3, 0), 0);
    // Far round the back of the iris counts as above the upper end.
    EXPECT_EQ(iris.DraggedPart(1, a0 + 3.14159 + span, 0), 0);
    EXPECT_NEAR(iris.DraggedPart(2, a0 + span, 0), 0.9, 1e-12);
    EXPECT_EQ(iris.DraggedPart(1, a0 + span / 2, span / 2), 0);
}

} // namespace
