// The grid maths of the graph panes: the value-to-pixel mapping and its rounding, the grid interval and first line,
// ranges rounded outward to grid steps, the cut of a blown-up y range and the static rounding, with the refusals
// of a zero line count and a base of 0 or less.

#include "shared/widgets/CGenericGraphPane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

class Graph : public CGenericGraphPane {
public:
    // With the default width of 100, a range of 0 to 10 makes one unit 10 pixels wide.
    Graph(double minX, double maxX, double minY = 0.0, double maxY = 1.0)
    {
        SetWidth(100);
        SetMinX(minX);
        SetMaxX(maxX);
        SetMinY(minY);
        SetMaxY(maxY);
    }
    // Bounds and frame 100 pixels high and that wide.
    void SetWidth(long width)
    {
        LongRect b { 0, 0, 100, SInt32(width) };
        SetBounds(&b);
        frame = b;
    }
    bool SetUpGraphScale() override { return true; }
    // Without a function of its own the graph is y = x, so tests of the limits alone need not set
    // f.
    double GetYFor(double x) override { return f ? f(x) : x; }
    std::function<double(double)> f;
};

TEST(GraphPaneMaths, PixelRoundingTruncatesNegativesAndRoundsHalvesUp)
{
    // The results agree with adding a half and cutting towards zero: 3.5 becomes 4.0 and gives 4,
    // 3.49 becomes 3.99 and gives 3, -2.7 becomes -2.2 and gives -2.
    EXPECT_EQ(CCalibratedPanorama::RoundPixel(3.5), 4);
    EXPECT_EQ(CCalibratedPanorama::RoundPixel(3.49), 3);
    EXPECT_EQ(CCalibratedPanorama::RoundPixel(-2.7), -2);
    Graph g(0.0, 10.0, 0.0, 10.0);
    EXPECT_EQ(g.DoubleToFrameX(0.05), 1); // 0.5 pixel past column 0
    EXPECT_EQ(g.DoubleToFrameX(-0.27), -2);
    // Rows count downwards while values grow upwards: the minimum lies at row 100 and the maximum
    // at row 0. Row 25 is therefore three quarters of the way up, at 7.5.
    EXPECT_EQ(g.DoubleToFrameY(0.0), 100);
    EXPECT_EQ(g.DoubleToFrameY(10.0), 0);
    EXPECT_DOUBLE_EQ(g.FrameToDoubleX(50), 5.0);
    EXPECT_DOUBLE_EQ(g.FrameToDoubleY(25), 7.5);
}

TEST(GraphPaneMaths, RangeChecksAreInclusiveAndNeedPositiveRanges)
{
    Graph g(0.0, 10.0, -1.0, 1.0);
    EXPECT_TRUE(g.ScalesAreOK());
    EXPECT_TRUE(g.IsInRange({ 0.0, -1.0 }));
    EXPECT_TRUE(g.IsInRange({ 10.0, 1.0 }));
    EXPECT_FALSE(g.IsInRange({ 10.001, 0.0 }));
    // Comparisons with NaN are false, so a range with such a limit cannot count as positive. The
    // copy below then replaces the limits, the NaN among them.
    g.SetMaxY(std::nan(""));
    EXPECT_FALSE(g.ScalesAreOK());
    Graph other(2.0, 3.0, 4.0, 5.0);
    g.CopyMinMaxFrom(&other);
    EXPECT_EQ(g.GetMinX(), 2.0);
    EXPECT_EQ(g.GetMaxY(), 5.0);
}

TEST(GraphPaneMaths, LineIntervalPicksTheClosestRoundStep)
{
    // With the default count of 5 lines the target is a fifth of the range, and the step of 1, 2
    // or 5 times a power of ten nearest to it is expected. 7 gives 1.4 and so 1, 40 gives 8 and so
    // 10, 3000 gives 600 and so 500. 7.5 gives 1.5, halfway between 1 and 2, and the smaller step
    // wins.
    struct Case {
        double range;
        double expected;
    } cases[] = { { 10.0, 2.0 }, { 7.0, 1.0 }, { 7.5, 1.0 }, { 0.25, 0.05 }, { 40.0, 10.0 }, { 3000.0, 500.0 } };
    for (const Case& c : cases) {
        Graph g(0.0, c.range);
        EXPECT_DOUBLE_EQ(g.GetLineInterval(CGenericGraphPane::kXAxis), c.expected) << c.range;
    }
    // An empty range or a base of 0 has no usable step; NaN is the answer callers must expect.
    Graph flat(3.0, 3.0);
    EXPECT_TRUE(std::isnan(flat.GetLineInterval(CGenericGraphPane::kXAxis)));
    Graph noBase(0.0, 10.0);
    noBase.SetBases(0.0, 10.0);
    EXPECT_TRUE(std::isnan(noBase.GetLineInterval(CGenericGraphPane::kXAxis)));
}

TEST(GraphPaneMaths, FirstGridLineTruncatesTowardsZero)
{
    // Both ranges have step 2. -3 / 2 is -1.5, cut to -1, so the line is at -2, inside the range;
    // 3 / 2 is 1.5, cut to 1, so the line is at 2, below the minimum of 3.
    Graph g(-3.0, 7.0);
    EXPECT_DOUBLE_EQ(g.GetFirstGridLine(CGenericGraphPane::kXAxis), -2.0);
    Graph h(3.0, 13.0);
    EXPECT_DOUBLE_EQ(h.GetFirstGridLine(CGenericGraphPane::kXAxis), 2.0);
}

TEST(GraphPaneMaths, AdjustRangeRoundsOutwardInAtMostTwoPasses)
{
    // A maximum already on a step still moves one further, 10 to 12, while a minimum on a step
    // stays at 2. The interval is that of the widened range: 0.01 to 0.37 has a fifth of 0.072,
    // nearer to 0.05, but 0 to 0.4 has 0.08, nearer to 0.1.
    struct Case {
        double min, max, newMin, newMax, interval;
    } cases[] = {
        { 0.3, 9.7, 0.0, 10.0, 2.0 },
        { 2.0, 10.0, 2.0, 12.0, 2.0 },
        { 0.01, 0.37, 0.0, 0.4, 0.1 },
        { -3.0, 7.0, -4.0, 8.0, 2.0 },
    };
    for (const Case& c : cases) {
        Graph g(c.min, c.max);
        g.AdjustXRange();
        EXPECT_NEAR(g.GetMinX(), c.newMin, 1e-12) << c.min << ".." << c.max;
        EXPECT_NEAR(g.GetMaxX(), c.newMax, 1e-12) << c.min << ".." << c.max;
        EXPECT_NEAR(g.GetLineInterval(CGenericGraphPane::kXAxis), c.interval, 1e-12);
    }
    // A range whose minimum exceeds its maximum is left as it is.
    Graph reversed(5.0, 1.0);
    reversed.AdjustXRange();
    EXPECT_EQ(reversed.GetMinX(), 5.0);
    EXPECT_EQ(reversed.GetMaxX(), 1.0);
}

TEST(GraphPaneMaths, ZeroLineCountsAreRefused)
{
    Graph g(0.0, 10.0);
    // Zero and negative counts are both turned down, and each axis keeps its 5.
    g.SetGridLineCounts(0, -3);
    EXPECT_EQ(g.GetGridLineCount(CGenericGraphPane::kXAxis), 5);
    EXPECT_EQ(g.GetGridLineCount(CGenericGraphPane::kYAxis), 5);
    g.SetGridLineCounts(4, 2);
    EXPECT_EQ(g.GetGridLineCount(CGenericGraphPane::kXAxis), 4);
}

TEST(GraphPaneMaths, RestrictLargeRangeCutsOutliers)
{
    Graph g(0.0, 100.0, -1.0, 1.0);
    // Up to x = 98 the values stay between 1 and 1.98; the 1e9 in the last columns must not carry
    // the upper limit to 3 or beyond. The lower limit is left alone.
    g.f = [](double x) { return x > 98.0 ? 1e9 : 1.0 + x / 100.0; };
    g.RestrictLargeRange();
    EXPECT_EQ(g.GetMinY(), -1.0);
    EXPECT_LT(g.GetMaxY(), 3.0);
    g.SetMaxY(2.0);
    // A function without a single value gives nothing to cut by, so the limit set just before
    // stays.
    g.f = [](double) { return std::nan(""); };
    g.RestrictLargeRange();
    EXPECT_EQ(g.GetMaxY(), 2.0);
}

TEST(GraphPaneMaths, RestrictLargeRangeEndsWithFewSamplesAndAnInfiniteLowest)
{
    Graph g(0.0, 4.0, 0.0, 1.0);
    g.SetWidth(3);
    // The sample at the left edge is minus infinity, so the lowest value is not finite. The call
    // has to return even so, with the upper limit unchanged.
    g.f = [](double x) { return x < 0.5 ? -kInf : x; };
    g.RestrictLargeRange(); // three samples: the lower search can no longer widen
    EXPECT_EQ(g.GetMaxY(), 1.0);
}

TEST(GraphPaneMaths, RoundToPowersOfTheBase)
{
    // Up means towards plus infinity, not away from zero: -37 goes up to -30 and down to -40. In
    // these cases the step is 10 even for 5, which goes to 10 or 0. Zero, though it lies on a
    // step, still moves a whole one, to 10 or -10.
    struct Case {
        double v;
        bool up;
        double base;
        double expected;
    } cases[] = {
        { 37.0, true, 10.0, 40.0 },
        { 37.0, false, 10.0, 30.0 },
        { -37.0, true, 10.0, -30.0 },
        { -37.0, false, 10.0, -40.0 },
        { 0.0, true, 10.0, 10.0 },
        { 0.0, false, 10.0, -10.0 },
        { 5.0, true, 10.0, 10.0 },
        { 5.0, false, 10.0, 0.0 },
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(CGenericGraphPane::Round(c.v, c.up, c.base), c.expected) << c.v << " " << c.up;
    EXPECT_TRUE(std::isnan(CGenericGraphPane::Round(3.0, true, 0.0)));
    EXPECT_TRUE(std::isnan(CGenericGraphPane::Round(3.0, true, -2.0)));
}

} // namespace
