// The arrow-line outlines and heads against a single-precision reference in numpy, the band of a plain thick line,
// the one-pixel line's region, and the rubber-band shapes' rectangles and regular polygons.

#include "ArrowOutline.h"
#include "CArrowHeadsPane.h"
#include "ElasticShape.h"

#include "support/NumpyScript.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Regions.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One line to outline. Point holds v before h, so { 20, 10 } is row 20, column 10.
struct LineCase {
    Point a, b;
    short thickness;
    ArrowHeadSize heads;
};

// Writes the corners as "h,v" pairs separated by spaces. The test compares this text with the
// reference's output lines, so the format has to match them exactly.
std::string Corners(const std::vector<Point>& points)
{
    std::ostringstream out;
    for (size_t i = 0; i < points.size(); ++i)
        out << (i ? " " : "") << points[i].h << ',' << points[i].v;
    return out.str();
}

// A thin outline is compared by its two heads, the one at Q first, and any other by its single
// polygon. The order matters because the corners end up in one line of text.
std::string Corners(const ArrowLineOutline& outline)
{
    if (!outline.thin)
        return Corners(outline.polygon);
    std::vector<Point> both(outline.headAtQ.begin(), outline.headAtQ.end());
    both.insert(both.end(), outline.headAtP.begin(), outline.headAtP.end());
    return Corners(both);
}

// The eight numbers are joined by commas without spaces, so that a case stays a single argument on
// the command line. Here h comes before v, the reverse of the order in Point.
std::string CaseArgument(const LineCase& c)
{
    std::ostringstream out;
    out << c.a.h << ',' << c.a.v << ',' << c.b.h << ',' << c.b.v << ',' << c.thickness << ',' << c.heads.ends << ','
        << c.heads.length << ',' << c.heads.halfWidth;
    return out.str();
}

std::unique_ptr<CArrowHeadsPane> MakePane(const ArrowHeadSize& heads)
{
    auto pane = std::make_unique<CArrowHeadsPane>(nullptr, nullptr, 120, 80, 0, 0);
    pane->SetHeads(heads);
    return pane;
}

TEST(ArrowOutline, CornersAgreeWithTheSinglePrecisionReference)
{
    const LineCase cases[] = {
        { { 20, 10 }, { 20, 50 }, 3, { 0, 7, 3 } },
        { { 20, 10 }, { 20, 50 }, 3, { 1, 7, 3 } },
        { { 20, 50 }, { 20, 10 }, 3, { 1, 7, 3 } }, // right to left: the head stays at a
        { { 20, 50 }, { 20, 10 }, 4, { 2, 9, 5 } },
        { { 10, 10 }, { 47, 83 }, 5, { 3, 12, 6 } },
        { { 47, 83 }, { 10, 10 }, 5, { 3, 12, 6 } },
        { { 10, 30 }, { 60, 30 }, 2, { 3, 7, 3 } }, // vertical: the quotient is infinite
        { { 60, 30 }, { 10, 30 }, 6, { 1, 0, 4 } }, // a head of length 0
        { { 15, 12 }, { 40, 70 }, 1, { 3, 7, 3 } },
        { { 15, 12 }, { 40, 70 }, 0, { 1, 7, 3 } },
        { { 40, 70 }, { 15, 12 }, -3, { 2, 7, 3 } },
    };
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "numpy is not available to /usr/bin/python3";
    // All cases go to one run of the reference, which has to answer with one line a case in the
    // same order.
    std::string command = "/usr/bin/python3 " QUORVEX_ARROW_REFERENCE;
    for (const LineCase& c : cases)
        command += " " + CaseArgument(c);
    const std::vector<std::string> expected = quorvex_test::CommandOutputLines(command);
    // Stops the test on a wrong number of lines, since the loop below indexes expected by case.
    ASSERT_EQ(expected.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const LineCase& c = cases[i];
        EXPECT_EQ(Corners(MakeArrowOutline(c.a, c.b, c.thickness, c.heads)), expected[i]) << CaseArgument(c);
    }
}

TEST(ArrowOutline, APlainThickLineIsTheBandAroundIt)
{
    auto pane = MakePane({ ArrowHeadSize::kNoHeads, 7, 3 });
    toolbox::OwnedRegion band;
    // The thickness reaches to each side of the line: 20 - 3 = 17 and 20 + 3 = 23, so the band is
    // 6 rows high. The ends are not extended and stay at columns 10 and 50.
    pane->MakeArrowLine(band.get(), Point { 20, 10 }, Point { 20, 50 }, 3);
    Rect box;
    GetRegionBounds(band.get(), &box);
    EXPECT_EQ(box.top, 17);
    EXPECT_EQ(box.bottom, 23);
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.right, 50);
    EXPECT_TRUE(IsRegionRectangular(band.get()));

    // Thickness 0 and below draw as thickness 1.
    toolbox::OwnedRegion one, zero, negative;
    pane->MakeArrowLine(one.get(), Point { 20, 10 }, Point { 44, 50 }, 1);
    pane->MakeArrowLine(zero.get(), Point { 20, 10 }, Point { 44, 50 }, 0);
    pane->MakeArrowLine(negative.get(), Point { 20, 10 }, Point { 44, 50 }, -4);
    EXPECT_FALSE(EmptyRgn(one.get()));
    EXPECT_TRUE(EqualRgn(one.get(), zero.get()));
    EXPECT_TRUE(EqualRgn(one.get(), negative.get()));
}

TEST(ArrowOutline, BothHeadsDoNotDependOnTheOrderOfThePoints)
{
    auto pane = MakePane({ ArrowHeadSize::kBothHeads, 9, 4 });
    for (short t : { 1, 3 }) {
        toolbox::OwnedRegion forth, back;
        pane->MakeArrowLine(forth.get(), Point { 12, 8 }, Point { 61, 77 }, t);
        pane->MakeArrowLine(back.get(), Point { 61, 77 }, Point { 12, 8 }, t);
        EXPECT_FALSE(EmptyRgn(forth.get()));
        EXPECT_TRUE(EqualRgn(forth.get(), back.get())) << "thickness " << t;
    }
}

TEST(ArrowOutline, AOnePixelLineAndItsHeadsAreOneRegionOfPixels)
{
    auto pane = MakePane({ ArrowHeadSize::kHeadAtFirst, 7, 3 });
    toolbox::OwnedRegion line;
    pane->MakeArrowLine(line.get(), Point { 30, 10 }, Point { 30, 60 }, 1);
    // Column 59 is the last one before the far point at 60.
    for (short h : { 10, 30, 59 })
        EXPECT_TRUE(PtInRgn(Point { 30, h }, line.get())) << h;
    // The head at the first point spreads either side of the line towards its base, the far end stays one pixel.
    EXPECT_TRUE(PtInRgn(Point { 28, 16 }, line.get()));
    EXPECT_TRUE(PtInRgn(Point { 32, 16 }, line.get()));
    EXPECT_FALSE(PtInRgn(Point { 29, 55 }, line.get()));
    EXPECT_FALSE(PtInRgn(Point { 31, 55 }, line.get()));
    Rect box;
    GetRegionBounds(line.get(), &box);
    // The head spreads 3 pixels beyond the one-pixel line in row 30: from 30 - 3 = 27 to 31 + 3 =
    // 34, the bottom being exclusive.
    EXPECT_GE(box.top, 27);
    EXPECT_LE(box.bottom, 34);

    // A long slanted line has no gaps: every column between its ends holds a pixel.
    toolbox::OwnedRegion slant;
    pane->MakeArrowLine(slant.get(), Point { 92, 72 }, Point { 272, 372 }, 1);
    for (short h = 72; h < 372; ++h) {
        bool found = false;
        // The rows searched run a little past both ends of the line, 92 and 272, and the search of
        // a column stops at its first pixel.
        for (short v = 85; v < 280 && !found; ++v)
            found = PtInRgn(Point { v, h }, slant.get());
        EXPECT_TRUE(found) << h;
    }
}

TEST(ArrowOutline, CoincidentPointsAndAHeadWithoutSizeDrawNothingHarmful)
{
    auto pane = MakePane({ ArrowHeadSize::kBothHeads, 7, 3 });
    // Coincident points give the line no direction, so even with both heads asked for the region
    // has to come out empty.
    for (short t : { 1, 4 }) {
        toolbox::OwnedRegion dot;
        pane->MakeArrowLine(dot.get(), Point { 20, 20 }, Point { 20, 20 }, t);
        EXPECT_TRUE(EmptyRgn(dot.get()));
    }
    // The head comes back as a region that the caller disposes of, here even though it is empty.
    RgnHandle head = pane->GetArrowHead(Point { 20, 20 }, Point { 20, 20 }, 1, 1);
    ASSERT_NE(head, nullptr);
    EXPECT_TRUE(EmptyRgn(head));
    DisposeRgn(head);

    // Both heads are asked for but have length and half width 0, so the result has to equal the
    // line drawn with no heads.
    pane->SetHeads({ ArrowHeadSize::kBothHeads, 0, 0 });
    toolbox::OwnedRegion plain, headless;
    pane->MakeArrowLine(headless.get(), Point { 20, 10 }, Point { 20, 50 }, 3);
    pane->SetHeads({ ArrowHeadSize::kNoHeads, 7, 3 });
    pane->MakeArrowLine(plain.get(), Point { 20, 10 }, Point { 20, 50 }, 3);
    EXPECT_TRUE(EqualRgn(plain.get(), headless.get()));
}

TEST(ArrowOutline, TheHeadPolygonHasItsTipAtThePointAndItsBackCornersAlongTheLine)
{
    ArrowHeadCorners corners;
    // Corners d and c are the tip, one line thickness apart: rows 20 and 21 at column 10. The back
    // corners b and a lie 7 columns further along at 17, and 3 rows outside the tip's: 20 - 3 = 17
    // and 21 + 3 = 24.
    ASSERT_TRUE(TransformArrowCorners(Point { 20, 10 }, Point { 20, 60 }, 1, { 1, 7, 3 }, &corners));
    EXPECT_EQ(corners.d.h, 10);
    EXPECT_EQ(corners.d.v, 20);
    EXPECT_EQ(corners.c.h, 10);
    EXPECT_EQ(corners.c.v, 21);
    EXPECT_EQ(corners.b.h, 17);
    EXPECT_EQ(corners.b.v, 17);
    EXPECT_EQ(corners.a.h, 17);
    EXPECT_EQ(corners.a.v, 24);
    // Towards the left the head turns round.
    ASSERT_TRUE(TransformArrowCorners(Point { 20, 60 }, Point { 20, 10 }, 1, { 1, 7, 3 }, &corners));
    // The back corners now lie on the other side of the tip: 60 - 7 = 53.
    EXPECT_EQ(corners.b.h, 53);
    EXPECT_EQ(corners.a.h, 53);
    // A head without length and width has no corners to give, which the result reports as false.
    EXPECT_FALSE(TransformArrowCorners(Point { 20, 10 }, Point { 20, 60 }, 1, { 1, 0, 0 }, &corners));
}

TEST(ElasticShape, RectanglesFromCornersWithShiftAndControl)
{
    using namespace elastic_shape;
    const Point start { 50, 40 };
    // The corners may come in either order: dragging up and left gives the same rectangle as
    // dragging down and right.
    const Rect down = ShapeRect(start, Point { 70, 90 }, 0);
    const Rect up = ShapeRect(Point { 70, 90 }, start, 0);
    EXPECT_TRUE(EqualRect(&down, &up));

    // The drag goes 10 down and 30 right. Shift keeps the smaller distance for both sides, which
    // gives a 10 by 10 square from the start.
    const Point squared = Squared(start, Point { 60, 70 }, kShiftKey);
    const Rect square = ShapeRect(start, squared, kShiftKey);
    EXPECT_EQ(square.left, 40);
    EXPECT_EQ(square.top, 50);
    EXPECT_EQ(square.right, 50);
    EXPECT_EQ(square.bottom, 60);

    // With Control the start is the centre and the mouse sets the half sizes: 7 across gives 40 -
    // 7 = 33 to 40 + 7 = 47, and 12 down gives 50 - 12 = 38 to 50 + 12 = 62.
    const Rect centred = ShapeRect(start, Point { 62, 47 }, kControlKey);
    EXPECT_EQ(centred.left, 33);
    EXPECT_EQ(centred.right, 47);
    EXPECT_EQ(centred.top, 38);
    EXPECT_EQ(centred.bottom, 62);
}

TEST(ElasticShape, ARegularPolygonKeepsACornerUnderTheMouse)
{
    using namespace elastic_shape;
    const Point centre { 100, 100 };
    for (short corners : { 3, 4, 5, 6 }) {
        for (Point mouse : { Point { 100, 60 }, Point { 100, 140 }, Point { 60, 100 }, Point { 140, 100 } }) {
            const std::vector<Point> polygon = RegularPolygon(centre, mouse, corners);
            // The list holds one point more than the polygon has corners.
            ASSERT_EQ(polygon.size(), size_t(corners + 1));
            bool under = false;
            for (const Point& p : polygon)
                under = under || (std::abs(p.h - mouse.h) <= 1 && std::abs(p.v - mouse.v) <= 1);
            EXPECT_TRUE(under) << corners << " corners, mouse at " << mouse.h << ',' << mouse.v;
        }
    }
    // A mouse on the centre leaves no radius, and two corners enclose nothing; both give an empty
    // list.
    EXPECT_TRUE(RegularPolygon(centre, centre, 5).empty());
    EXPECT_TRUE(RegularPolygon(centre, Point { 100, 60 }, 2).empty());
}

} // namespace
