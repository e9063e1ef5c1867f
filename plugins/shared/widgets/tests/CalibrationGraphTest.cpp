// The calibration graph and its axes: a graph without its step or calibration (or with a calibration of no
// steps) has nothing to draw and maps x to itself, a null step is refused, and an axis draws its bracket with
// the graph's ticks, or evenly spaced ones while the graph has no usable scale.

#include "image/CDensityCalibration.h"
#include "shared/widgets/CCalibrationGraphPane.h"
#include "shared/widgets/CGraphAxisPane.h"

#include "controls/MUtils.h"
#include "foundation/CBetterString.h"
#include "support/FailureOf.h"
#include "support/QuickDrawTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using quorvex_test::FailureOf;

namespace {

// The panes of these tests have no enclosure: their frame is their bounds, at the origin.
template <class Pane> class Framed : public Pane {
public:
    Framed(short width, short height)
    {
        LongRect b { 0, 0, height, width };
        this->SetBounds(&b);
        this->frame = b;
    }
};

// The black rows of column h after the vertical axis, 20 × 210 pixels, black on white, is drawn.
std::string DrawnColumn(CGraphAxisPane& axis, short h)
{
    axis.SetVertical(true);
    axis.SetColours(RGBColor { 0, 0, 0 }, RGBColor { 0xFFFF, 0xFFFF, 0xFFFF });
    const Rect bounds { 0, 0, 210, 20 };
    qdtest::World world(32, bounds);
    EraseRect(&bounds);
    EXPECT_EQ(FailureOf([&] { axis.Draw(&bounds); }), 0);
    std::string marked;
    for (short v = 0; v < 210; ++v)
        if ((world.Pixel(h, v) & 0xFFFFFF) == 0)
            marked += std::to_string(v) + " ";
    return marked;
}

TEST(CalibrationGraph, WithoutStepsThereIsNothingToDraw)
{
    CCalibrationGraphPane graph;
    EXPECT_FALSE(graph.SetUpGraphScale());
    EXPECT_EQ(graph.GetYFor(3.5), 3.5);
    EXPECT_EQ(FailureOf([&] { graph.SetStep(nullptr); }), -108);
    CDensityCalibration none;
    graph.SetCalibration(&none);
    graph.SetCalibrationMode(true);
    EXPECT_FALSE(graph.SetUpGraphScale());
}

TEST(CalibrationGraph, EmptyVerticalAxisTicksEvenlyBetweenItsMargins)
{
    CCalibrationGraphPane graph;
    Framed<CGraphAxisPane> axis(20, 210);
    axis.SetMargins(10, 10);
    axis.graph = &graph;
    EXPECT_EQ(DrawnColumn(axis, 17), "10 48 86 124 162 200 "); // the bracket's ends and the four ticks
}

TEST(CalibrationGraph, VerticalAxisTicksTheGraphsGridLines)
{
    Framed<CCalibrationGraphPane> graph(100, 210);
    graph.SetMinX(0.0);
    graph.SetMaxX(1.0);
    graph.SetMinY(0.0);
    graph.SetMaxY(10.0);
    Framed<CGraphAxisPane> axis(20, 210);
    axis.graph = &graph;
    // Grid lines every 2 from 0: the minimum has its label, so the ticks start at 2; 10 is the maximum's.
    EXPECT_EQ(DrawnColumn(axis, 18), "0 42 84 126 168 "); // the bracket's top end, then the ticks
}

// Labels of 8-, 12- and 16-bit ranges on the density calibration dialog's 260-pixel x axis, 6 pixels a digit:
// every tick is kept, but a label goes only where it keeps clear of its neighbours and of the two end labels.
TEST(CalibrationGraph, TickLabelsNeverCrowdEachOtherOrTheEndLabels)
{
    const auto digits = [](double v) { return 6 * long(std::to_string(std::lround(v)).size()); };
    const struct {
        const char* range;
        double maximum, first, interval;
        std::vector<double> labelled;
    } cases[] = {
        { "8 bits", 300, 50, 50, { 50, 100, 150, 200, 250 } },
        // 4000 would crowd the maximum's label.
        { "12 bits", 4095, 1000, 1000, { 1000, 2000, 3000 } },
        // Every second tick; 60000 would crowd the maximum's label.
        { "16 bits", 70000, 10000, 10000, { 20000, 40000 } },
        { "16 bits, not rounded", 65535, 10000, 10000, { 10000, 20000, 30000, 40000, 50000 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        const auto at = [&c](double v) { return std::lround(v / c.maximum * 260); };
        const auto ticks = CGraphAxisPane::LayOutTicks(0, c.maximum, c.first, c.interval, at, digits, -16, 276);
        EXPECT_EQ(ticks.size(), size_t(std::ceil((c.maximum - c.first) / c.interval)));
        std::vector<double> labelled;
        for (const auto& tick : ticks)
            if (tick.labelled)
                labelled.push_back(tick.value);
        EXPECT_EQ(labelled, c.labelled);
    }
    const auto nowhere = [](double) { return 0L; };
    EXPECT_TRUE(CGraphAxisPane::LayOutTicks(0, 1, 0.5, 0.0, nowhere, digits, 0, 260).empty()) << "no interval";
    // An end label is centred on its end unless that takes it past the pane's edge.
    EXPECT_EQ(CGraphAxisPane::EndLabelCentre(260, 30, -16, 276), 260);
    EXPECT_EQ(CGraphAxisPane::EndLabelCentre(260, 40, -16, 256), 236);
    EXPECT_EQ(CGraphAxisPane::EndLabelCentre(0, 40, 0, 260), 20);
    EXPECT_EQ(CGraphAxisPane::EndLabelCentre(50, 300, 0, 260), 130);
}

// The same on a real axis in its font: no two labels, end labels included, come closer than the gap, and the end
// labels lie whole within the axis.
TEST(CalibrationGraph, AnAxisLabelsDeepRangesWithoutOverlap)
{
    for (int bits : { 8, 12, 16 }) {
        SCOPED_TRACE(bits);
        Framed<CCalibrationGraphPane> graph(260, 150);
        graph.SetMinX(0.0);
        graph.SetMaxX(std::ldexp(1.0, bits) - 1);
        graph.SetMinY(0.0);
        graph.SetMaxY(1.0);
        graph.AdjustXRange();
        Framed<CGraphAxisPane> axis(260, 28);
        axis.graph = &graph;
        axis.Update();
        struct Label {
            long at, width;
        };
        std::vector<Label> labels;
        const auto width = [](double v) {
            return long(
                MUtils::GetThemeTextWidth(CBetterString(v, CBetterString::kGeneralFormat, 0), 200, 1, false, 0));
        };
        for (double end : { axis.GetMin(), axis.GetMax() })
            labels.push_back(
                { CGraphAxisPane::EndLabelCentre(axis.DoubleToFrame(end), width(end), 0, 260), width(end) });
        long shown = 0;
        for (const auto& tick : axis.Ticks())
            if (tick.labelled) {
                labels.push_back({ tick.at, width(tick.value) });
                ++shown;
            }
        EXPECT_GE(shown, 2);
        std::sort(labels.begin(), labels.end(), [](const Label& a, const Label& b) { return a.at < b.at; });
        for (size_t n = 1; n < labels.size(); ++n)
            EXPECT_GE(labels[n].at - labels[n - 1].at,
                (labels[n].width + labels[n - 1].width) / 2 + CGraphAxisPane::kLabelGap)
                << "labels at " << labels[n - 1].at << " and " << labels[n].at;
    }
}

} // namespace
