/*
 * Drives a lookup-table editor pane in a test window and compares its control points and byte
 * table with expected values. State packs a saved state into bytes, Read feeds them to the pane
 * through a handle stream, and PointsOf and Table copy the outcome out for comparison. Mouse tests
 * turn a point into window coordinates with Where and replay a path from there. NumpyTable
 * recomputes the table in Python, as a check that shares no code with the pane.
 */
#include "../../controls/tests/TableFixture.h"

#include "documents/CLUTAdjusterPane.h"
#include "foundation/Failure.h"
#include "support/ExternalTools.h"
#include "support/FailureOf.h"
#include "toolbox/base/BigEndian.h"

#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>
#include <unistd.h>

namespace {

constexpr short kLeft = 10, kTop = 10, kWidth = 200, kHeight = 140;

using Points = std::vector<std::pair<long, long>>;

// A saved state: mode, sizes, then the points (modes 0 and 1) or the table (mode 2), all big-endian.
std::string State(long mode, long xSize, long ySize, const Points& points, const std::string& table = "")
{
    // Four longs of header and two per point: a state with three points takes 16 + 24 = 40 bytes.
    // A negative value goes out as its two's complement, so -1 becomes four 0xFF bytes.
    std::string bytes;
    auto put = [&](long value) {
        char word[4];
        toolbox::StoreBE32(word, UInt32(value));
        bytes.append(word, 4);
    };
    put(mode);
    put(xSize);
    put(ySize);
    // Mode 2 has no point count: the table follows the sizes directly, and the points argument is
    // ignored.
    if (mode == 2)
        return bytes + table;
    put(long(points.size()));
    for (auto [x, y] : points) {
        put(x);
        put(y);
    }
    return bytes;
}

class LUTAdjusterTest : public tabletest::TableFixture {
protected:
    void SetUp() override
    {
        TableFixture::SetUp();
        pane = new CLUTAdjusterPane(window, director, kWidth, kHeight, kLeft, kTop, sizFIXEDLEFT, sizFIXEDTOP);
        pane->AddDependent(&recorder);
        pane->Refresh();
        Redraw();
    }
    void TearDown() override
    {
        // The recorder is unhooked before the base teardown runs, while the pane can still be
        // called.
        pane->RemoveDependent(&recorder);
        TableFixture::TearDown();
    }
    void Read(const std::string& bytes)
    {
        Handle h = NewHandle(Size(bytes.size()));
        std::memcpy(*h, bytes.data(), bytes.size());
        std::unique_ptr<CHandleStream> in(NewBetterInputHandleStream(h));
        // Both ways out of Read need this. The unique_ptr lets go of its pointer, so its
        // destructor deletes nothing after DisposeAll has run.
        auto release = [&] {
            in->DisposeAll();
            in.release();
        };
        try {
            pane->GetStateFrom(*in);
        } catch (...) {
            // The failure is passed on after the clean-up, because the test of unsound states
            // looks at its code.
            release();
            throw;
        }
        release();
    }
    std::vector<int> Table() const
    {
        // Copies the entries, so a table taken earlier can be compared after the pane has changed;
        // as ints they also match NumpyTable's result.
        const unsigned char* map = pane->GetMap();
        return std::vector<int>(map, map + pane->GetXSize());
    }
    Points PointsOf() const
    {
        Points points;
        for (long k = 1; k <= pane->CountPoints(); ++k)
            points.emplace_back(pane->NthPoint(k).x, pane->NthPoint(k).y);
        return points;
    }
    // Point k (from 1) in window coordinates.
    Point Where(long k) const
    {
        // A Point holds v before h, so the y part comes first. Pane position x 50, y 30 becomes v
        // 40, h 60.
        return Point { short(kTop + pane->NthPoint(k).GetPaneY()), short(kLeft + pane->NthPoint(k).GetPaneX()) };
    }
    void DragPoint(long k, const std::vector<Point>& to)
    {
        std::vector<Point> path { Where(k) };
        path.insert(path.end(), to.begin(), to.end());
        Drag(path);
    }

    CLUTAdjusterPane* pane = nullptr;
    tabletest::ChangeRecorder recorder;
};

// The table numpy computes from points the way the editor joins them: truncated straight lines, the ends held
// flat.
std::vector<int> NumpyTable(const Points& points, long size)
{
    // The process id keeps test processes running at the same time out of each other's folder.
    std::string dir = (std::filesystem::temp_directory_path() / ("lut-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    std::ofstream script(dir + "/lut.py");
    script << "import numpy as np\nxs = np.array([";
    for (auto [x, y] : points)
        script << x << ",";
    script << "])\nys = np.array([";
    for (auto [x, y] : points)
        script << y << ",";
    // Each piece fills x1 up to but not including x2, and the fraction is cut after y1 is added.
    // From (10, 250) to (30, 3), entry 11 is 250 - 247 / 20 = 237.65, stored as 237.
    script << "])\nsize = " << size << R"(
table = np.empty(size, dtype=np.int64)
table[: xs[0]] = ys[0]
for (x1, y1), (x2, y2) in zip(zip(xs, ys), zip(xs[1:], ys[1:])):
    k = np.arange(x2 - x1, dtype=np.float64)
    table[x1:x2] = np.trunc(k * float(y2 - y1) / float(x2 - x1) + y1)
table[xs[-1]:] = ys[-1]
print(" ".join(map(str, table)))
)";
    // Closing writes out the buffered text before Python opens the script.
    script.close();
    std::istringstream output(quorvex_test::CommandOutput("/usr/bin/python3 " + dir + "/lut.py"));
    std::filesystem::remove_all(dir);
    return std::vector<int>(std::istream_iterator<int>(output), std::istream_iterator<int>());
}

TEST_F(LUTAdjusterTest, TablesFollowTheirPointsAsNumpyJoinsThem)
{
    EXPECT_EQ(PointsOf(), (Points { { 0, 0 }, { 255, 255 } }));
    std::vector<int> identity(256);
    std::iota(identity.begin(), identity.end(), 0);
    EXPECT_EQ(Table(), identity);

    pane->SetLinearMap(64, 191);
    // One change of the map must send exactly one message, and setting up the pane must have sent
    // none.
    EXPECT_EQ(recorder.Count('LTAc'), 1);
    EXPECT_EQ(Table()[63], 0);
    EXPECT_EQ(Table()[191], 255);
    EXPECT_EQ(Table(), NumpyTable(PointsOf(), 256));

    Read(State(0, 256, 256, { { 0, 0 }, { 100, 200 }, { 255, 255 } }));
    // Halfway along the first piece: 50 * 200 / 100 = 100.
    EXPECT_EQ(Table()[50], 100);
    EXPECT_EQ(Table()[100], 200);
    EXPECT_EQ(Table()[255], 255);
    // The second and third shapes start after 0 and stop before 255, which tests the flat ends;
    // they also have falling pieces and points only one entry apart.
    const Points shapes[] = { { { 0, 0 }, { 100, 200 }, { 255, 255 } }, { { 10, 250 }, { 30, 3 }, { 200, 17 } },
        { { 5, 7 }, { 6, 200 }, { 7, 1 }, { 254, 254 } } };
    if (!quorvex_test::HaveTool("/usr/bin/python3"))
        GTEST_SKIP() << "python3 is missing";
    for (const Points& shape : shapes) {
        Read(State(0, 256, 256, shape));
        EXPECT_EQ(Table(), NumpyTable(shape, 256));
    }
    // A state saved by a 256-entry editor read into a 4096-entry one: every x times 16.
    CLUTAdjusterPane* wide = pane;
    wide->SetXSize(4096);
    // The pane keeps its own 4096 entries instead of taking the saved 256, and the y values stay
    // as saved.
    Read(State(0, 256, 256, shapes[1]));
    EXPECT_EQ(PointsOf(), (Points { { 160, 250 }, { 480, 3 }, { 3200, 17 } }));
    EXPECT_EQ(Table(), NumpyTable(PointsOf(), 4096));
}

TEST_F(LUTAdjusterTest, ATableTurnsIntoFewPoints)
{
    std::vector<unsigned char> step(256, 0);
    std::fill(step.begin() + 128, step.end(), 255);
    pane->SetMap(step.data());
    // Only the two sides of the jump need points, since the table is held flat outside them.
    EXPECT_EQ(PointsOf(), (Points { { 127, 0 }, { 128, 255 } }));

    std::vector<unsigned char> flat(256, 9);
    pane->SetMap(flat.data());
    EXPECT_EQ(PointsOf(), (Points { { 255, 9 } }));

    // Three straight pieces come back as their corners.
    Read(State(0, 256, 256, { { 0, 0 }, { 50, 200 }, { 150, 40 }, { 255, 255 } }));
    std::vector<int> before = Table();
    std::vector<unsigned char> bytes(before.begin(), before.end());
    pane->SetMap(bytes.data());
    // Rebuilds the table from the reduced points alone, so the comparison shows that nothing was
    // lost. Cut fractions make the pieces slightly uneven, hence up to 6 points for 4 corners.
    pane->PointsToLUT();
    EXPECT_EQ(Table(), before);
    EXPECT_LE(pane->CountPoints(), 6);
}

TEST_F(LUTAdjusterTest, DraggingKeepsEndsAndOrderAndTakesInnerPointsOut)
{
    Read(State(0, 256, 256, { { 0, 0 }, { 128, 128 }, { 255, 255 } }));
    const Point outside { short(kTop + kHeight + 40), short(kLeft + kWidth / 2) };

    // An end point never goes: it only follows the mouse inside the pane.
    DragPoint(1, { outside });
    EXPECT_EQ(pane->CountPoints(), 3);
    EXPECT_EQ(pane->NthPoint(1).y, 0);

    // An inner point taken out and brought back returns to its place in the list.
    Read(State(0, 256, 256, { { 0, 0 }, { 128, 128 }, { 255, 255 } }));
    // Where(2) is worked out before the drag starts, so the path ends at the point's original
    // place.
    DragPoint(2, { outside, Where(2) });
    ASSERT_EQ(pane->CountPoints(), 3);
    // The pane is 200 pixels wide for 256 entries, so one pixel spans more than one entry and an
    // exact match can't be expected.
    EXPECT_NEAR(pane->NthPoint(2).x, 128, 2);

    DragPoint(2, { outside });
    EXPECT_EQ(PointsOf(), (Points { { 0, 0 }, { 255, 255 } }));
    // With the middle point gone, the line between the ends still passes through 128.
    EXPECT_EQ(Table()[128], 128);

    // A point pushed onto and past its neighbours stops short of them.
    Read(State(0, 256, 256, { { 0, 0 }, { 100, 100 }, { 150, 150 }, { 255, 255 } }));
    DragPoint(2, { Point { Where(2).v, short(kLeft + kWidth - 5) } });
    EXPECT_GT(pane->NthPoint(2).x, 140);
    EXPECT_LT(pane->NthPoint(2).x, 150);
    // Two pixels left of the pane is not far enough to take the point out; it stops at 1, just
    // after its neighbour at 0.
    DragPoint(2, { Point { Where(2).v, short(kLeft - 2) } });
    EXPECT_EQ(pane->NthPoint(2).x, 1);
    EXPECT_EQ(pane->CountPoints(), 4);
}

TEST_F(LUTAdjusterTest, AClickOnTheLineAddsAPointThere)
{
    Point onLine { short(kTop + pane->ValueToPaneY(128)), short(kLeft + pane->ValueToPaneX(128)) };
    // The line is black on white, and the mask leaves out the pixel's top byte.
    EXPECT_EQ(Pixel(onLine.h, onLine.v) & 0xFFFFFF, 0u);
    EXPECT_EQ(Pixel(onLine.h, short(onLine.v - 10)) & 0xFFFFFF, 0xFFFFFFu);
    Drag({ onLine, onLine });
    ASSERT_EQ(pane->CountPoints(), 3);
    EXPECT_NEAR(pane->NthPoint(2).x, 128, 2);
    Point away { short(kTop + 10), short(kLeft + kWidth - 20) };
    Drag({ away, away });
    EXPECT_EQ(pane->CountPoints(), 3);
}

// States that do not hold together are refused whole: the table and points stay as they were.
TEST_F(LUTAdjusterTest, AnUnsoundSavedStateChangesNothing)
{
    // Starts from a map other than the default, so a pane that fell back to its initial state
    // would be noticed too.
    pane->SetLinearMap(20, 200);
    Points points = PointsOf();
    std::vector<int> table = Table();
    // In turn: no entries, no points, x beyond the table, x going backwards, negative y, an
    // unknown mode, and 40 bytes cut to 30, which ends inside the second point's y.
    const std::string bad[] = {
        State(0, 0, 256, { { 0, 0 } }),
        State(0, 256, 256, {}),
        State(0, 256, 256, { { 0, 0 }, { 300, 5 } }),
        State(0, 256, 256, { { 90, 0 }, { 20, 5 } }),
        State(0, 256, 256, { { 0, -1 } }),
        State(7, 256, 256, { { 0, 0 } }),
        State(0, 256, 256, { { 0, 0 }, { 1, 1 }, { 2, 2 } }).substr(0, 30),
    };
    for (const std::string& bytes : bad) {
        EXPECT_NE(quorvex_test::FailureOf([&] { Read(bytes); }), 0);
        EXPECT_EQ(PointsOf(), points);
        EXPECT_EQ(Table(), table);
    }
    EXPECT_EQ(quorvex_test::FailureOf([&] { pane->SetXSize(1); }), paramErr);
    EXPECT_EQ(pane->GetXSize(), 256);
}

TEST_F(LUTAdjusterTest, TheTemplateGivesModeSizesAndInset)
{
    char bytes[30] = {};
    toolbox::StoreBE16(bytes + 6, 100);
    toolbox::StoreBE16(bytes + 8, 80);
    toolbox::StoreBE16(bytes + 22, 0);
    toolbox::StoreBE16(bytes + 24, 1024);
    toolbox::StoreBE16(bytes + 26, 4096);
    toolbox::StoreBE16(bytes + 28, 5);
    auto* fromTemplate = new CLUTAdjusterPane;
    fromTemplate->IViewTemp(window, director, bytes);
    EXPECT_EQ(fromTemplate->GetXSize(), 1024);
    // The word at offset 26 is 4096, yet the y size comes out as 256, the number of values a
    // one-byte table entry can hold.
    EXPECT_EQ(fromTemplate->GetYSize(), 256);
    EXPECT_EQ(fromTemplate->GetInset(), 5);
    EXPECT_EQ(fromTemplate->GetMap()[1023], 255);

    // A table of one entry is refused here with the same error as in SetXSize.
    toolbox::StoreBE16(bytes + 24, 1);
    auto* tooSmall = new CLUTAdjusterPane;
    EXPECT_EQ(quorvex_test::FailureOf([&] { tooSmall->IViewTemp(window, director, bytes); }), paramErr);
}

} // namespace
