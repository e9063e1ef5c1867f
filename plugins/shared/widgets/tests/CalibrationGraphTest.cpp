// The calibration graph and its axes: a graph without its step or calibration (or with a calibration of no
// steps) has nothing to draw and maps x to itself, a null step is refused, and an axis draws its bracket with
// the graph's ticks, or evenly spaced ones while the graph has no usable scale.

#include "image/CDensityCalibration.h"
#include "shared/widgets/CCalibrationGraphPane.h"
#include "shared/widgets/CGraphAxisPane.h"
#include "support/FailureOf.h"
#include "support/QuickDrawTestSupport.h"

#include <gtest/gtest.h>

#include <string>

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

} // namespace
