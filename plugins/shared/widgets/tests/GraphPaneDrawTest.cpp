// What the graph panes draw into a world of their size: the empty grid's dotted lines and the curve, which leaves
// out the columns where its function has no value.

#include "shared/widgets/CGenericGraphPane.h"
#include "support/FailureOf.h"
#include "support/QuickDrawTestSupport.h"
#include "toolbox/quickdraw/QuickDraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

using quorvex_test::FailureOf;

namespace {

constexpr RGBColor kWhite { 0xFFFF, 0xFFFF, 0xFFFF };
constexpr RGBColor kGrid { 0, 0, 0xFFFF };
constexpr RGBColor kCurve { 0xFFFF, 0, 0 };

class Graph : public CGenericGraphPane {
public:
    explicit Graph(short size)
    {
        LongRect b { 0, 0, size, size };
        SetBounds(&b);
        frame = b;
        SetGridColour(kGrid);
        SetGraphLineColour(kCurve);
        SetBackgroundColour(kWhite);
    }
    bool SetUpGraphScale() override { return true; }
    double GetYFor(double x) override { return f(x); }
    std::function<double(double)> f = [](double x) { return x; };
};

// The drawing in a 32-bit world of size × size; each pixel as 'g' (grid), 'c' (curve) or '.'.
std::string Render(short size, const std::function<void(const Rect&)>& draw)
{
    const Rect bounds { 0, 0, size, size };
    qdtest::World world(32, bounds);
    RGBBackColor(&kWhite);
    EraseRect(&bounds);
    EXPECT_EQ(FailureOf([&] { draw(bounds); }), 0);
    std::string pixels;
    for (short v = 0; v < size; ++v) {
        for (short h = 0; h < size; ++h) {
            const UInt32 pixel = world.Pixel(h, v) & 0xFFFFFF;
            pixels += pixel == 0x0000FF ? 'g' : pixel == 0xFF0000 ? 'c' : '.';
        }
    }
    return pixels;
}

// A dotted line along a row or column: a third of its pixels or more (the crossing lines give a few).
bool RowIsLine(const std::string& pixels, short size, short v)
{
    const std::string row = pixels.substr(size_t(v) * size_t(size), size_t(size));
    return std::count(row.begin(), row.end(), 'g') * 3 >= size;
}

bool ColumnIsLine(const std::string& pixels, short size, short h)
{
    int count = 0;
    for (short v = 0; v < size; ++v)
        count += pixels[size_t(v) * size_t(size) + size_t(h)] == 'g' ? 1 : 0;
    return count * 3 >= size;
}

TEST(GraphPaneDraw, EmptyGridDrawsEveryFifthOfTheBoundsButNotTheEdge)
{
    for (const short size : { short(100), short(103) }) {
        Graph g(size);
        const std::string pixels = Render(size, [&](const Rect& area) { g.DrawEmptyGrid(&area); });
        for (short at = 0; at < size; ++at) {
            const bool line = at == 20 || at == 40 || at == 60 || at == 80;
            EXPECT_EQ(RowIsLine(pixels, size, at), line) << size << " row " << at;
            EXPECT_EQ(ColumnIsLine(pixels, size, at), line) << size << " column " << at;
        }
    }
}

TEST(GraphPaneDraw, EmptyGridOfBoundsNarrowerThanTheCountDrawsNothing)
{
    Graph g(3);
    EXPECT_EQ(Render(3, [&](const Rect& area) { g.DrawEmptyGrid(&area); }).find('g'), std::string::npos);
}

TEST(GraphPaneDraw, CurveSkipsColumnsWithoutAValue)
{
    Graph g(100);
    g.SetMinX(0.0);
    g.SetMaxX(100.0);
    g.SetMinY(0.0);
    g.SetMaxY(100.0);
    g.f = [](double x) { return x >= 40.0 && x < 60.0 ? std::nan("") : 50.0; };
    const std::string pixels = Render(100, [&](const Rect& area) { g.DrawGraphLine(&area); });
    EXPECT_EQ(pixels[50 * 100 + 10], 'c');
    EXPECT_EQ(pixels[50 * 100 + 80], 'c');
    EXPECT_EQ(pixels[50 * 100 + 50], '.');
    EXPECT_EQ(pixels.find('c'), size_t(50 * 100)); // nothing above the curve's row
}

} // namespace
