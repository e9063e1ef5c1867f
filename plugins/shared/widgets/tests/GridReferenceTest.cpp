// The graph panes' grid interval, outward rounding of ranges and static rounding against the same maths worked
// out independently in Python (grid_reference.py), case by case.

#include "shared/widgets/CGenericGraphPane.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

namespace {

// Only the x limits are set: the interval and the rounding of the range are compared here without
// bounds or a frame.
class Graph : public CGenericGraphPane {
public:
    Graph(double low, double high)
    {
        SetMinX(low);
        SetMaxX(high);
    }
    bool SetUpGraphScale() override { return true; }
    double GetYFor(double x) override { return x; }
};

std::string ReferenceLines()
{
    // The single quotes keep a path with spaces together as one shell argument.
    const std::string command = "python3 '" + quorvex_test::TestDataPath("grid_reference.py") + "'";
    std::string out;
    // If the pipe cannot be opened the text stays empty, which the test reports through its count
    // of cases.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        // pclose waits for the script and returns its status, so a script that breaks off fails
        // the test even if it printed some good lines first.
        EXPECT_EQ(pclose(pipe), 0);
    }
    return out;
}

TEST(GridReference, PanesAgreeWithThePythonReference)
{
    std::istringstream lines(ReferenceLines());
    int cases = 0;
    // Each line is a kind word followed by its inputs and then the expected results, in the order
    // they are read below.
    for (std::string line; std::getline(lines, line); ++cases) {
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        if (kind == "interval") {
            double span = 0, expected = 0;
            in >> span >> expected;
            EXPECT_NEAR(Graph(0.0, span).GetLineInterval(CGenericGraphPane::kXAxis), expected, 1e-12) << line;
        } else if (kind == "adjust") {
            double low = 0, high = 0, newLow = 0, newHigh = 0, interval = 0;
            in >> low >> high >> newLow >> newHigh >> interval;
            Graph g(low, high);
            // The range is adjusted first, so the interval compared below belongs to the widened
            // range and not to low and high.
            g.AdjustXRange();
            EXPECT_NEAR(g.GetMinX(), newLow, 1e-12) << line;
            EXPECT_NEAR(g.GetMaxX(), newHigh, 1e-12) << line;
            EXPECT_NEAR(g.GetLineInterval(CGenericGraphPane::kXAxis), interval, 1e-12) << line;
        } else if (kind == "round") {
            double value = 0, base = 0, expected = 0;
            int up = 0;
            in >> value >> up >> base >> expected;
            EXPECT_DOUBLE_EQ(CGenericGraphPane::Round(value, up != 0, base), expected) << line;
        } else {
            ADD_FAILURE() << "unknown case: " << line;
        }
    }
    // Without this check an empty output would skip the loop and the test would pass having
    // compared nothing.
    EXPECT_GT(cases, 0) << "the reference gave no cases";
}

} // namespace
