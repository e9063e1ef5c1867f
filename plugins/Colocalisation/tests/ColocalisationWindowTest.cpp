/*
 * Drives the colocalisation window and its automation tasks on a small document. A test adds
 * selected layers, has the director update, and then reads the statistics texts, the tool's
 * figures, the graph pane, the mask layer or the clipboard. The fixtures build on one another: the
 * base one supplies module, document and director, the next starts with nothing selected, and two
 * more add a clipboard or a task runner. Some tests write thresholds or a region straight into the
 * tool, which is the state that window and tasks share. Drawing is checked on pixels read back
 * from the screen.
 */
#include "ColocalisationFixture.h"

#include "automation/CParameter.h"
#include "documents/CGWorldPreviewPane.h"
#include "foundation/CFloatVariable.h"
#include "foundation/CVariableList.h"
#include "support/AutomationTestRunner.h"
#include "support/ExternalTools.h"
#include "support/NumpyScript.h"
#include "support/ScreenPictures.h"
#include "views/CWindow.h"
#include "views/CApplication.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Scrap.h"
#include "views/CClipboard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

using namespace coloc_test;
using imageops_test::Noise;
using quorvex_test::AutomationTestRunner;

namespace {

// Starts each test with no layer selected, because an update depends on exactly which layers are
// selected; only those that the test adds then count. Layers are numbered from 1.
class ColocalisationWindowTest : public ColocalisationFixture {
protected:
    void SetUp() override
    {
        ColocalisationFixture::SetUp();
        for (long n = 1; n <= Manager()->CountLayers(); ++n)
            Manager()->GetNthLayer(n)->Deselect();
    }
    // The same seed gives the same values again, so a test can work out its expected figures
    // without reading the layer back. These are stored indexes: the intensity is 255 minus the
    // value.
    std::vector<UInt8> Indexes(unsigned seed) const { return Noise<UInt8>(size_t(width) * height, seed, 0xFF); }
    // Both selected layers of noise, Y below X (layers are added below the ones there).
    void TwoLayers()
    {
        AddLayer("Red", 8, Indexes(1));
        AddLayer("Green", 8, Indexes(2));
    }
    // Text 0 describes the whole image, 1 the region of interest and 2 the thresholds. Lines end
    // in a carriage return and columns are split by tabs.
    std::string Text(short n) const { return std::string(director->GetStatisticsText(n).View()); }
    // The graph pane drawn in its shown window, as the screen shows it; port = the pane's frame in its port.
    quorvex_test::Picture ShownGraph(Rect* port) const
    {
        // The window has to be shown and the pane prepared before drawing, and the screen is read
        // last. The same frame is converted twice: to port coordinates for Draw and for the
        // caller, and to window coordinates that the content origin turns into screen coordinates.
        // Pixel (0, 0) of the picture is therefore (port.left, port.top), and callers must
        // subtract that corner from pane coordinates.
        CColocalisationGraphPane* graph = director->GetGraphPane();
        graph->GetWindow()->Show();
        graph->Prepare(true);
        LongRect frame;
        graph->GetFrame(&frame);
        Rect window, content;
        graph->FrameToQDR(&frame, port);
        graph->Draw(port);
        graph->FrameToWindR(&frame, &window);
        graph->GetWindow()->GetBounds(&content);
        OffsetRect(&window, content.left, content.top);
        return quorvex_test::ScreenPicture(window);
    }
};

TEST_F(ColocalisationWindowTest, UpdateNeedsExactlyTwoSelectedImageLayersOfOneGreyType)
{
    struct Case {
        const char* name;
        std::vector<short> depths; // selected layers, bottom first
        bool enabled;
    } cases[] = {
        { "one layer", { 8 }, false },
        { "two 8-bit", { 8, 8 }, true },
        { "three 8-bit", { 8, 8, 8 }, false },
        { "8-bit over 12-bit", { 12, 8 }, false },
        { "two 12-bit", { 12, 12 }, true },
        { "two 32-bit", { 32, 32 }, false },
    };
    for (const Case& c : cases) {
        // Emptying the document, including any layer it had from the start, keeps the selection of
        // one case out of the next.
        while (Manager()->CountLayers() > 0)
            Manager()->DeleteLayer(Manager()->GetNthLayer(1));
        for (short depth : c.depths) {
            if (depth == 12)
                AddLayer("deep", 12, std::vector<UInt16>(size_t(width) * height, 100));
            else if (depth == 32)
                AddLayer("colour", 32, std::vector<UInt32>(size_t(width) * height, 0x00102030));
            else
                AddLayer("grey", 8, Indexes(3));
        }
        director->UpdateButtonStates();
        EXPECT_EQ(director->IsUpdateEnabled(), c.enabled) << c.name;
        // The X image pointer tells whether the update took new images. A refused update must
        // leave the earlier pair in place, so the pointer must stay the same in those cases, even
        // after a case that succeeded.
        const CGWorld* before = Tool().GetXImage();
        director->UpdateColocalisation();
        EXPECT_EQ(Tool().GetXImage() != before, c.enabled) << c.name << ": an update takes new images only when enabled";
    }
}

TEST_F(ColocalisationWindowTest, UpdateComparesTheTopSelectedLayerWithTheNextAndShowsTheStatistics)
{
    TwoLayers();
    director->UpdateColocalisation();
    const auto& s = Tool().GetStatistics();
    ASSERT_TRUE(s.valid);
    // X is the top layer: its intensities give sum X.
    UInt64 sumX = 0;
    // Intensity 0, which is index 255, lies below the starting minimum of 1. Working with the
    // intensities of the first layer added is what proves that X is the top layer; had the layers
    // been swapped, the sum would come from the other noise.
    for (UInt8 index : Indexes(1))
        if (255 - index >= 1)
            sumX += UInt64(255 - index);
    EXPECT_EQ(s.sumX, sumX);
    char expected[512];
    // The expected text is formatted from the tool's own figures with %g, so this checks the
    // wording, order and rounding of the display; the figures themselves are checked against numpy
    // in the tool's tests.
    std::snprintf(expected, sizeof expected,
        "Total Pixels:\t%u\rPixels over Threshold:\t%u\t(%g%%)\rPearson's Correlation:\t%g\rOverlap Coefficient "
        "(R):\t%g\rOverlap Coefficient (kx):\t%g\rOverlap Coefficient (ky):\t%g\r",
        unsigned(s.totalPixels), unsigned(s.overThreshold), double(s.overThreshold) / s.totalPixels * 100, s.pearson,
        s.overlapR, s.overlapKx, s.overlapKy);
    EXPECT_EQ(Text(0), expected);
    EXPECT_EQ(Text(1), "") << "no region is drawn";
    EXPECT_EQ(Text(2), "X Thresholds:\t1 - 255\rY Thresholds:\t1 - 255\r");

    // Full thresholds and Select All on the graph: every pixel is selected and holds all of both sums.
    Tool().fXMinThreshold = Tool().fYMinThreshold = 0;
    director->UpdateThresholds();
    director->GetGraphPane()->DoCommand(23);
    EXPECT_EQ(Text(1),
        "Selected Pixels:\t384\t(100%)\rColocalization Coefficient (Mx):\t1\rColocalization Coefficient (My):\t1\r");
    EXPECT_EQ(Text(2), "X Thresholds:\t0 - 255\rY Thresholds:\t0 - 255\r");
}

TEST_F(ColocalisationWindowTest, NoPixelWithinTheThresholdsShowsDashesForTheCoefficients)
{
    // Index 255 is intensity 0, below the minimum of 1 in both channels. The coefficients then
    // have no value and show as a dash, while the percentage is still a plain 0 because its
    // divisor is the total pixel count.
    AddLayer("X", 8, std::vector<UInt8>(size_t(width) * height, 255));
    AddLayer("Y", 8, std::vector<UInt8>(size_t(width) * height, 255));
    director->UpdateColocalisation();
    EXPECT_EQ(Text(0),
        "Total Pixels:\t384\rPixels over Threshold:\t0\t(0%)\rPearson's Correlation:\t-\rOverlap Coefficient (R):\t-\r"
        "Overlap Coefficient (kx):\t-\rOverlap Coefficient (ky):\t-\r");
}

TEST_F(ColocalisationWindowTest, RegionsDrawnOnTheGraphAddCutAndClipAndSelectTheirPixels)
{
    TwoLayers();
    director->UpdateColocalisation();
    CColocalisationGraphPane* graph = director->GetGraphPane();
    ASSERT_NE(graph, nullptr);
    const Rect g = graph->GetGraphRect();
    // Graph points of histogram bins: the graph is scaled onto the 256-bin square.
    auto at = [&](int h, int v) {
        return Point { short(g.top + v * (g.bottom - g.top) / 256), short(g.left + h * (g.right - g.left) / 256) };
    };
    // Without modifier keys the path replaces the region. This one covers the left half of the
    // square, so its bounds should run from bin 0 to about 128.
    graph->FinishPath({ at(0, 0), at(128, 0), at(128, 256), at(0, 256) }, 0);
    EXPECT_FALSE(Tool().GetROI().Empty());
    Rect bounds;
    Tool().GetROI().GetBounds(&bounds);
    EXPECT_EQ(bounds.left, 0);
    EXPECT_NEAR(bounds.right, 128, 1);
    const UInt32 left = Tool().GetStatistics().selectedPixels;
    EXPECT_GT(left, 0u);
    EXPECT_NE(Text(1), "");

    // The right half shares the edge at bin 128 with the left half, so the two together must leave
    // no gap: all pixels over threshold have to be selected.
    graph->FinishPath({ at(128, 0), at(256, 0), at(256, 256), at(128, 256) }, shiftKey);
    EXPECT_EQ(Tool().GetStatistics().selectedPixels, Tool().GetStatistics().overThreshold) << "shift adds";
    // The cut starts at the same edge as the half that was added, so the count has to return
    // exactly to that of the left half. The corners at -40 and 300 lie outside the 256-bin square
    // on purpose.
    graph->FinishPath({ at(128, 0), at(300, -40), at(300, 300), at(128, 300) }, shiftKey | optionKey);
    EXPECT_EQ(Tool().GetStatistics().selectedPixels, left) << "shift-option cuts; outside the square is clipped";
    Tool().GetROI().GetBounds(&bounds);
    EXPECT_GE(bounds.top, 0);

    graph->FinishPath({ at(10, 10) }, 0);
    EXPECT_TRUE(Tool().GetROI().Empty()) << "a click without moving clears the region";
    EXPECT_EQ(Text(1), "");
}

// A triangle drawn on the graph selects the pixels whose intensity pair lies inside it, as numpy's even-odd test of
// the bins' centres says; bins on the outline may go either way.
TEST_F(ColocalisationWindowTest, APolygonDrawnOnTheGraphMatchesANumpyPointInPolygonMask)
{
    const std::vector<UInt8> x = Indexes(5), y = Indexes(6);
    AddLayer("X", 8, x);
    AddLayer("Y", 8, y);
    director->UpdateColocalisation();
    CColocalisationGraphPane* graph = director->GetGraphPane();
    const Rect g = graph->GetGraphRect();
    // Bins per graph pixel in each direction. The path is given in pane coordinates and the script
    // works in bins, so the vertices are moved to the corner of the graph and scaled by these
    // factors.
    const double sx = 256.0 / (g.right - g.left), sy = 256.0 / (g.bottom - g.top);
    const std::vector<Point> path { { short(g.top + 10), short(g.left + 20) }, { short(g.top + 200), short(g.left + 60) },
        { short(g.top + 40), short(g.left + 250) } };
    graph->FinishPath(path, 0);
    std::unique_ptr<CGWorld> mask(Tool().MakeOverlay(Tool().GetROI()));
    ASSERT_TRUE(mask);
    std::ostringstream polygon;
    for (const Point& p : path)
        polygon << "(" << (p.h - g.left) * sx << ", " << (p.v - g.top) * sy << "),";
    // Each pixel is tested at the centre of its bin: intensities (100, 200) give (100.5, 55.5),
    // since rows count down from 255. An edge crossed to the right of the centre flips inside, so
    // an odd number of crossings means inside. The 1e-300 keeps a horizontal edge from dividing by
    // zero. Centres less than 1.5 bins from an edge become n, as rounding may put them on either
    // side. A pixel must also reach the minimum of 1 in both channels. The output is one character
    // a pixel, in image order.
    const std::string script = "P = np.array([" + polygon.str() + "])\n"
        "ix = 255 - x.astype(np.float64); iy = 255 - y.astype(np.float64)\n"
        "cx = ix + 0.5; cy = (255 - iy) + 0.5\n"
        "inside = np.zeros(cx.shape, bool); near = np.zeros(cx.shape, bool)\n"
        "for i in range(len(P)):\n"
        "  (x1, y1), (x2, y2) = P[i], P[(i + 1) % len(P)]\n"
        "  crosses = ((y1 > cy) != (y2 > cy)) & (cx < (x2 - x1) * (cy - y1) / (y2 - y1 + 1e-300) + x1)\n"
        "  inside ^= crosses\n"
        "  dx, dy = x2 - x1, y2 - y1\n"
        "  t = np.clip(((cx - x1) * dx + (cy - y1) * dy) / (dx * dx + dy * dy), 0, 1)\n"
        "  near |= np.hypot(cx - (x1 + t * dx), cy - (y1 + t * dy)) < 1.5\n"
        "over = (ix >= 1) & (iy >= 1)\n"
        "print(''.join('n' if n else ('1' if i and o else '0') for i, o, n in zip(inside, over, near)))\n";
    std::string expected = quorvex_test::NumpyOutput(
        script, { quorvex_test::ArrayOf("x", "uint8", x), quorvex_test::ArrayOf("y", "uint8", y) });
    // The line end that print adds must go, because the string is compared with the mask by length
    // and then by position.
    while (!expected.empty() && expected.back() == '\n')
        expected.pop_back();
    const std::vector<UInt8> got = imageops_test::ValuesOf<UInt8>(*mask);
    ASSERT_EQ(expected.size(), got.size());
    long compared = 0, selected = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        if (expected[i] == 'n')
            continue;
        ++compared;
        selected += expected[i] == '1';
        ASSERT_EQ(got[i] == 255, expected[i] == '1') << "pixel " << i;
    }
    // Without these two limits the test could pass while comparing nothing, for instance if nearly
    // all pixels were marked n or the triangle held none.
    EXPECT_GT(compared, long(got.size()) / 2);
    EXPECT_GT(selected, 10);
}

TEST_F(ColocalisationWindowTest, HandlesTakeTheOtherAlongAndStayWithinTheRange)
{
    // DragHandle changes both limits in place. Moving the minimum of 50 to 100 up to 200 takes the
    // maximum along and gives 200 to 200; moving it back to 20 gives 20 to 200, since the pushed
    // limit is not remembered. The maximum pushes the minimum down in the same way: 10 gives 10 to
    // 10.
    struct Case {
        bool minimum;
        UInt32 value, low, high, expectedLow, expectedHigh;
    } cases[] = {
        { true, 200, 50, 100, 200, 200 }, // pushed past the maximum
        { true, 20, 200, 200, 20, 200 }, // dragged back: the maximum stays where it was pushed
        { false, 10, 50, 100, 10, 10 },
        { false, 120, 50, 100, 50, 120 },
    };
    for (const Case& c : cases) {
        UInt32 low = c.low, high = c.high;
        CColocalisationGraphPane::DragHandle(c.minimum, c.value, low, high);
        EXPECT_EQ(low, c.expectedLow);
        EXPECT_EQ(high, c.expectedHigh);
    }
    TwoLayers();
    director->UpdateColocalisation();
    CColocalisationGraphPane* graph = director->GetGraphPane();
    const Rect bar = graph->GetXLUTRect();
    // Positions beyond the ends of the bar give the first and last value instead of running on, so
    // a drag that leaves the bar still yields a legal threshold.
    EXPECT_EQ(graph->XValueAt(short(bar.left - 50)), 0u);
    EXPECT_EQ(graph->XValueAt(short(bar.right + 50)), 255u);
    const Rect g = graph->GetGraphRect();
    // With 8-bit images the value under the mouse is the stored index: intensity 255 at the top is index 0.
    EXPECT_EQ(graph->YValueInGraph(g.top), 0u);
    EXPECT_EQ(graph->YValueInGraph(short(g.bottom - 1)), 255u);
}

// Every pixel of a handle's icons, as the pane draws them on the screen, picks that handle up.
TEST_F(ColocalisationWindowTest, HandlesAnswerOverAllOfTheirIcons)
{
    TwoLayers();
    director->UpdateColocalisation();
    // Four distinct values well inside the range keep the icons away from the ends of the bars.
    // They are set after the update and before the drawing, so that the picture and the handle
    // rectangles below use the same thresholds.
    Tool().fXMinThreshold = 60;
    Tool().fXMaxThreshold = 190;
    Tool().fYMinThreshold = 70;
    Tool().fYMaxThreshold = 200;
    CColocalisationGraphPane* graph = director->GetGraphPane();
    Rect port;
    const quorvex_test::Picture picture = ShownGraph(&port);
    // The picture has three bytes a pixel and starts at the corner of the port rectangle, so pane
    // coordinates are shifted first. Whatever is not pure white counts as drawn, which includes
    // the faint edge pixels of an icon.
    auto drawn = [&](int h, int v) {
        const size_t at = (size_t(v - port.top) * size_t(picture.width) + size_t(h - port.left)) * 3;
        return picture.rgb[at] != 0xFF || picture.rgb[at + 1] != 0xFF || picture.rgb[at + 2] != 0xFF;
    };
    const Rect xBar = graph->GetXLUTRect(), yBar = graph->GetYLUTRect();
    const Rect xHandles[] = { graph->GetXMinThresholdRect(), graph->GetXMaxThresholdRect() };
    const Rect yHandles[] = { graph->GetYMinThresholdRect(), graph->GetYMaxThresholdRect() };
    // The bands beside each bar where the icons stand, short of the bar's one-pixel frame.
    struct Band {
        Rect area;
        const Rect* handles;
    } bands[] = {
        { { short(xBar.top - 8), xBar.left, short(xBar.top - 1), xBar.right }, xHandles },
        { { short(xBar.bottom + 1), xBar.left, short(xBar.bottom + 8), xBar.right }, xHandles },
        { { yBar.top, short(yBar.left - 8), yBar.bottom, short(yBar.left - 1) }, yHandles },
        { { yBar.top, short(yBar.right + 1), yBar.bottom, short(yBar.right + 8) }, yHandles },
    };
    // A drawn pixel may belong to either handle of its axis. Misses are gathered into one string
    // so that a failure shows the whole shape that is not covered, and the count of seen pixels
    // keeps an empty drawing from passing.
    for (const Band& band : bands) {
        int seen = 0;
        std::string missed;
        for (short v = band.area.top; v < band.area.bottom; ++v)
            for (short h = band.area.left; h < band.area.right; ++h) {
                const Point p { v, h };
                if (!drawn(h, v))
                    continue;
                ++seen;
                if (!PtInRect(p, &band.handles[0]) && !PtInRect(p, &band.handles[1]))
                    missed += " " + std::to_string(h) + "," + std::to_string(v);
            }
        EXPECT_GT(seen, 20) << "both icons of the band are drawn";
        EXPECT_EQ(missed, "") << "drawn pixels outside the handles";
    }
}

TEST_F(ColocalisationWindowTest, TheMaskLayerIsAOneBitLayerNamedAfterBothLayers)
{
    // The full name would have 120 + 18 = 138 characters, made of the long name, the separator,
    // the second name and the suffix. It must be cut to 127, which keeps just the first seven
    // characters after the long name.
    const std::string longName(120, 'L');
    AddLayer(longName.c_str(), 8, Indexes(1)); // layers are added below the ones there: this one is X
    AddLayer("Y", 8, Indexes(2));
    director->UpdateColocalisation();
    Tool().SetROI(CRegion(Rect { 0, 0, 256, 256 }));
    const long before = Manager()->CountLayers();
    director->MakeOverlay();
    // Stops here if no layer was added, since the checks below would otherwise examine one of the
    // image layers as the top layer.
    ASSERT_EQ(Manager()->CountLayers(), before + 1);
    CLayer* mask = Manager()->GetTopLayer();
    CBetterString name;
    mask->GetLayerName(name);
    EXPECT_EQ(name.length(), 127);
    EXPECT_EQ(std::string(name.View()), (longName + " / Y (Colocalized)").substr(0, 127));
    EXPECT_EQ(mask->GetLayerType(), 2);
    EXPECT_EQ(mask->GetImage()->GetDepth(), 1);
}

TEST_F(ColocalisationWindowTest, CopyOfTheStatisticsGivesEachHeadingThenAnEmptyLine)
{
    TwoLayers();
    director->UpdateColocalisation();
    // No region is drawn, so the middle text is empty, yet its heading has to appear in the copy
    // all the same.
    const std::string copied(director->GetCopiedStatistics().View());
    EXPECT_EQ(copied,
        "Whole Image Statistics\r\r" + Text(0) + "\rRegion of Interest Statistics\r\r" + Text(1)
            + "\rOther Information\r\r" + Text(2));
}

// Copy through a clipboard of the test's own.
class ColocalisationCopyTest : public ColocalisationWindowTest {
protected:
    // The scrap is emptied first so that nothing from an earlier test can be taken for the result
    // of a copy. The global clipboard is set last, once the application exists, so that the copy
    // command writes to the same object that Copied reads.
    void SetUp() override
    {
        ColocalisationWindowTest::SetUp();
        ASSERT_EQ(ClearCurrentScrap(), noErr);
        application = std::make_unique<CApplication>(0, 20'000, 8'000, 4'000);
        clipboard = new CClipboard(false);
        gClipboard = clipboard;
    }
    // The application goes first, while the document, module and windows that the base class takes
    // down are still there.
    void TearDown() override
    {
        application.reset();
        ColocalisationWindowTest::TearDown();
    }
    // Sends the copy command and returns the clipboard's bytes of that type, or an empty string if
    // it has none. What is copied depends on which pane is the gopher, so a test sets that first.
    // The handle from GetData is disposed of here, after its bytes have been copied into the
    // string.
    std::string Copied(OSType type)
    {
        director->DoCommand(19);
        Handle data = nullptr;
        if (!clipboard->GetData(type, &data) || !data)
            return {};
        std::string bytes(*data, size_t(GetHandleSize(data)));
        DisposeHandle(data);
        return bytes;
    }
    std::unique_ptr<CApplication> application;
    CClipboard* clipboard = nullptr;
};

TEST_F(ColocalisationCopyTest, CopyPutsTheGophersTextOrPictureOnTheClipboard)
{
    TwoLayers();
    director->UpdateColocalisation();
    // The same command is sent three times; only the gopher changes, from the statistics to the
    // preview to the graph.
    director->GetStatisticsFrame()->BecomeGopher(true);
    EXPECT_EQ(Copied('TEXT'), std::string(director->GetCopiedStatistics().View()));

    director->GetPreviewPane()->BecomeGopher(true);
    const std::string pict = Copied('PICT');
    ASSERT_FALSE(pict.empty());
    if (!quorvex_test::HaveTool("convert"))
        GTEST_SKIP() << "ImageMagick is not installed";
    const std::string path = quorvex_test::TestHome().MakeFolder("coloc-copy") + "/preview.pict";
    // A PICT file begins with a 512-byte header that the clipboard form lacks, so zeros are put in
    // front to make it readable for the converter. Its reported size must be that of the document,
    // 24x16, not that of the pane.
    std::ofstream(path, std::ios::binary) << std::string(512, '\0') << pict;
    EXPECT_EQ(quorvex_test::CommandOutput("convert pict:" + path + " -format '%wx%h' info:"),
        std::to_string(width) + "x" + std::to_string(height));

    // The graph pane copies its drawing at the pane's size.
    CColocalisationGraphPane* graph = director->GetGraphPane();
    graph->BecomeGopher(true);
    const std::string drawn = Copied('PICT');
    ASSERT_FALSE(drawn.empty());
    const std::string graphPath = quorvex_test::TestHome().MakeFolder("coloc-copy") + "/graph.pict";
    std::ofstream(graphPath, std::ios::binary) << std::string(512, '\0') << drawn;
    // For the graph the expected size comes from the pane's frame instead, as the picture is a
    // drawing and not an image of the document.
    LongRect frame;
    graph->GetFrame(&frame);
    EXPECT_EQ(quorvex_test::CommandOutput("convert pict:" + graphPath + " -format '%wx%h' info:"),
        std::to_string(frame.right - frame.left) + "x" + std::to_string(frame.bottom - frame.top));
}

TEST_F(ColocalisationWindowTest, EachDocumentGetsOneDirector)
{
    // The host tells only modules with windows that the application starts, which is when the module starts
    // hearing of new documents.
    EXPECT_TRUE(record->WillHandleMessage(kPlugMsgAppStartingUp));
    // The fixture has already announced this document once. A second announcement must find the
    // director that is there and not add another.
    module->ProviderChanged(nullptr, kDocumentMade, document->document.get());
    long found = 0;
    CPtrArray<CDirector>* directors = document->document->GetDirectors();
    // The document may hold directors of other kinds, so the cast picks out those of this module.
    // The array is numbered from 1.
    for (long n = 1; n <= directors->GetNumItems(); ++n)
        found += dynamic_cast<CColocalisationDirector*>(directors->NthItem(n)) ? 1 : 0;
    EXPECT_EQ(found, 1);
}

// ---- Tasks ---------------------------------------------------------------------------------------------------

class ColocalisationTaskTest : public ColocalisationWindowTest {
protected:
    // Adds a step that hands the runner's messages to the module. As used in these tests, task 1
    // updates, 2 sets thresholds, 3 reads information and 4 makes the mask layer. The returned
    // data lets the caller add parameters before the run.
    MAutomatorTaskData& Step(long task)
    {
        return runner.AddModuleStep(
            [this](short message, void* data) { return module->DispatchPlugMessage(message, data); }, task);
    }
    // Puts the variable into the runner's global list under the name that an output parameter
    // refers to. The pointer is for reading the value after the run.
    CFloatVariable* Variable(const char* name)
    {
        return new CFloatVariable(CBetterString(name), &runner.Globals(), kVarOwnedByDocument, -1);
    }
    AutomationTestRunner runner;
};

TEST_F(ColocalisationTaskTest, SetInfoClampsAndTakesTheOtherThresholdAlong)
{
    runner.SetTarget(document->document.get());
    TwoLayers();
    director->UpdateColocalisation();
    Tool().fXMinThreshold = 50;
    // Parameters 2 to 4 are the X maximum, Y minimum and Y maximum; parameter 1, the X minimum, is
    // left out. The X maximum of 10 lies below the minimum of 50 and so pulls it down to 10, while
    // -5 and 100000 are clamped to 0 and 255.
    MAutomatorTaskData& step = Step(2);
    AutomationTestRunner::AddParameter(step, 2, kParamInput, "10");
    AutomationTestRunner::AddParameter(step, 3, kParamInput, "-5");
    AutomationTestRunner::AddParameter(step, 4, kParamInput, "100000");
    ASSERT_EQ(runner.Run(), 0);
    EXPECT_EQ(Tool().fXMinThreshold, 10u);
    EXPECT_EQ(Tool().fXMaxThreshold, 10u);
    EXPECT_EQ(Tool().fYMinThreshold, 0u);
    EXPECT_EQ(Tool().fYMaxThreshold, 255u);
    // The description repeats the parameters as they were entered, -5 and 100000 included, and
    // shows the one left out as an empty string; clamping affects only the tool.
    EXPECT_EQ(runner.Describe(0), "Set \"X Minimum Threshold\" to \"\", \"X Maximum Threshold\" to \"10\", \"Y Minimum "
                                  "Threshold\" to \"-5\" and \"Y Maximum Threshold\" to \"100000\"");
}

TEST_F(ColocalisationTaskTest, GetInfoReadsThresholdsAlwaysAndStatisticsOnlyOnceComputed)
{
    runner.SetTarget(document->document.get());
    CFloatVariable* low = Variable("low");
    MAutomatorTaskData& thresholds = Step(3);
    AutomationTestRunner::AddParameter(thresholds, 10, kParamOutput, "low");
    ASSERT_EQ(runner.Run(), 0);
    // Nothing has been updated yet, so this is the X minimum that the tool is constructed with.
    EXPECT_EQ(low->GetAsDouble(), 1);

    // A runner keeps its steps, so the failing request gets a runner of its own; its error then
    // cannot come from the threshold step. Parameter 3 is Pearson's correlation, which does not
    // exist before the first update.
    AutomationTestRunner before;
    before.SetTarget(document->document.get());
    new CFloatVariable(CBetterString("r"), &before.Globals(), kVarOwnedByDocument, -1);
    MAutomatorTaskData& early = before.AddModuleStep(
        [this](short message, void* data) { return module->DispatchPlugMessage(message, data); }, 3);
    AutomationTestRunner::AddParameter(early, 3, kParamOutput, "r");
    EXPECT_EQ(before.Run(), kBase + kErrNoStatistics);
}

TEST_F(ColocalisationTaskTest, UpdateStatisticsRegionAndMaskRunThroughTheRunner)
{
    runner.SetTarget(document->document.get());
    TwoLayers();
    CFloatVariable* r = Variable("r");
    CFloatVariable* mx = Variable("mx");
    // Both steps belong to one run: the update has to come first, or reading r would fail for want
    // of statistics.
    Step(1);
    MAutomatorTaskData& get = Step(3);
    AutomationTestRunner::AddParameter(get, 3, kParamOutput, "r");
    ASSERT_EQ(runner.Run(), 0) << (runner.trace.empty() ? "" : runner.trace.back());
    EXPECT_DOUBLE_EQ(r->GetAsDouble(), Tool().GetStatistics().pearson);

    AutomationTestRunner second;
    second.SetTarget(document->document.get());
    auto module3 = [this](short message, void* data) { return module->DispatchPlugMessage(message, data); };
    new CFloatVariable(CBetterString("mx"), &second.Globals(), kVarOwnedByDocument, -1);
    // The statistics exist by now, but Mx also needs a region, so the error is a different one
    // from that before any update.
    MAutomatorTaskData& region = second.AddModuleStep(module3, 3);
    AutomationTestRunner::AddParameter(region, 8, kParamOutput, "mx");
    EXPECT_EQ(second.Run(), kBase + kErrNoRegion);
    (void)mx;

    AutomationTestRunner overlay;
    overlay.SetTarget(document->document.get());
    overlay.AddModuleStep(module3, 4);
    EXPECT_EQ(overlay.Run(), kBase + kErrNoRegion);
    // The same task that has just failed must succeed once a region is there, and add exactly one
    // layer.
    Tool().SetROI(CRegion(Rect { 0, 0, 256, 256 }));
    const long layers = Manager()->CountLayers();
    AutomationTestRunner again;
    again.SetTarget(document->document.get());
    again.AddModuleStep(module3, 4);
    EXPECT_EQ(again.Run(), 0);
    EXPECT_EQ(Manager()->CountLayers(), layers + 1);
}

TEST_F(ColocalisationTaskTest, UpdateWithoutTwoSuitableLayersFailsAndWithoutATargetDoesNothing)
{
    AddLayer("only", 8, Indexes(1));
    runner.SetTarget(document->document.get());
    Step(1);
    // One layer is not enough, so the task reports an error instead of leaving old figures in
    // place silently.
    EXPECT_EQ(runner.Run(), kBase + kErrCannotUpdate);

    // With no target document the update task ends without an error and leaves nothing in the
    // trace, although the same task fails when it has a target it cannot use.
    AutomationTestRunner untargeted;
    untargeted.AddModuleStep(
        [this](short message, void* data) { return module->DispatchPlugMessage(message, data); }, 1);
    EXPECT_EQ(untargeted.Run(), 0);
    EXPECT_TRUE(untargeted.trace.empty());
}

TEST(ColocalisationDescriptionTest, GetInfoNamesEveryStatisticAndNoneForMissingVariables)
{
    // Parameters are numbered from 1, so 14 entries hold 13 parameters and entry 0 is not one of
    // them. Those left empty here are described as "None".
    std::vector<CBetterString> parameters(14);
    parameters[3] = "r";
    parameters[13] = "ymax";
    const std::string text(CColocalisation::GetInfoDescription(parameters).View());
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the text begins with these words.
    EXPECT_EQ(text.rfind("Put \"Total Pixels in Image\" into \"None\", \"Total Pixels over Threshold\" into \"None\", "
                         "\"Pearson's Correlation\" into \"r\", ", 0),
        0u);
    EXPECT_NE(text.find(", \"Y Minimum Threshold\" into \"None\" and \"Y Maximum Threshold\" into \"ymax\""),
        std::string::npos)
        << text;
}

} // namespace

namespace {

// The lit (not black) pixels of picture inside r, in four-neighbour connected groups.
int LitGroups(const quorvex_test::Picture& picture, const Rect& r)
{
    // The rectangle is in picture coordinates and must lie inside the picture, as the pixel lookup
    // does not check it.
    const int w = r.right - r.left, h = r.bottom - r.top;
    auto lit = [&](int c, int v) {
        const size_t at = (size_t(v + r.top) * size_t(picture.width) + size_t(c + r.left)) * 3;
        return picture.rgb[at] != 0 || picture.rgb[at + 1] != 0 || picture.rgb[at + 2] != 0;
    };
    // Each unseen lit pixel starts a new group, and a flood fill with its own stack then marks all
    // that is joined to it. Pixels are marked when they are pushed, not when they are taken off,
    // so none enters the stack twice. Dots that touch only at a corner count as two groups.
    std::vector<bool> seen(size_t(w) * h, false);
    int groups = 0;
    for (int v = 0; v < h; ++v)
        for (int c = 0; c < w; ++c) {
            if (seen[size_t(v) * w + c] || !lit(c, v))
                continue;
            ++groups;
            std::vector<std::pair<int, int>> todo { { c, v } };
            seen[size_t(v) * w + c] = true;
            while (!todo.empty()) {
                const auto [pc, pv] = todo.back();
                todo.pop_back();
                const std::pair<int, int> next[] = { { pc + 1, pv }, { pc - 1, pv }, { pc, pv + 1 }, { pc, pv - 1 } };
                for (const auto& [nc, nv] : next)
                    if (nc >= 0 && nv >= 0 && nc < w && nv < h && !seen[size_t(nv) * w + nc] && lit(nc, nv)) {
                        seen[size_t(nv) * w + nc] = true;
                        todo.push_back({ nc, nv });
                    }
            }
        }
    return groups;
}

} // namespace

// Four equal populations of 12-bit pixels, each one intensity pair, show on the screen as four separate dots of
// the graph, each at least 3 by 3 pixels.
TEST_F(ColocalisationWindowTest, FourPopulationsShowAsFourDotsOnTheGraph)
{
    std::vector<UInt16> x(size_t(width) * height), y(x.size());
    // The remainder i % 4 gives the pairs (801, 2807), (801, 1205), (3203, 2807) and (3203, 1205),
    // with 384 / 4 = 96 pixels each. Their bins are columns 100 and 400 and rows 161 and 361, far
    // enough apart that dots of a few pixels cannot merge.
    for (size_t i = 0; i < x.size(); ++i) {
        x[i] = UInt16(i % 4 < 2 ? 801 : 3203);
        y[i] = UInt16(i % 2 ? 1205 : 2807);
    }
    AddLayer("X", 12, x);
    AddLayer("Y", 12, y);
    director->UpdateColocalisation();
    CColocalisationGraphPane* graph = director->GetGraphPane();
    Rect port;
    const quorvex_test::Picture picture = ShownGraph(&port);
    Rect area = graph->GetGraphRect();
    // The graph rectangle is in pane coordinates, while the picture starts at the corner of the
    // port rectangle.
    OffsetRect(&area, short(-port.left), short(-port.top));
    EXPECT_EQ(LitGroups(picture, area), 4);
    // Four groups could still be four single pixels, so the lit area is counted as well: 4 dots of
    // 3 by 3 make at least 36. Red is enough to tell lit from black on grey ramps.
    int lit = 0;
    for (int v = area.top; v < area.bottom; ++v)
        for (int c = area.left; c < area.right; ++c)
            lit += picture.rgb[(size_t(v) * size_t(picture.width) + size_t(c)) * 3] != 0;
    EXPECT_GE(lit, 4 * 9);
}

// Shown without two suitable selected layers, the window says what it needs instead of staying blank.
TEST_F(ColocalisationWindowTest, WithoutTwoGreyLayersTheWindowSaysWhatItNeeds)
{
    AddLayer("Only", 8, Indexes(1));
    director->UpdateColocalisation();
    EXPECT_EQ(Text(0), "The colocalisation cannot be updated: select exactly two image layers of the same grey type.");
    // The first layer is still selected, so this makes two of the same type, and the next update
    // must replace the message with figures.
    AddLayer("Second", 8, Indexes(2));
    director->UpdateColocalisation();
    EXPECT_EQ(Text(0).rfind("Total Pixels:", 0), 0u) << Text(0);
}
