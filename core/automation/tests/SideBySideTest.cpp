/*
 * Checks the side by side tool at three levels: called directly, driven by its dialog, and run as
 * an automation task. The fixture makes a 100 x 80 source document with five layers, one colour
 * each, so a pixel of the result tells which layer was drawn there. The tool adds a new document
 * to the application, and the tests find it through Made, which compares the last added document
 * with the source. Loops that produce documents therefore delete each one before the next round.
 */
#include "automation/MAutomatorTaskSetupDialog.h"
#include "automation/MSideBySideImageTool.h"
#include "automation/MSideBySideImagesAutoTask.h"
#include "automation/MSideBySideImagesDialog.h"

#include "DialogItemPlace.h"
#include "LayerDocumentFixture.h"
#include "image/CCalibration.h"
#include "support/AutomationTestRunner.h"
#include "support/FailureOf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

using layer_test::PixelOf;
using layer_test::RGB8;
using quorvex_test::FailureOf;

namespace {

// Layer n of the source is filled with kColours[n - 1], so expected pixels are looked up by the
// layer's position. The five differ, which lets a swapped or skipped layer show.
const RGB8 kColours[] = { { 255, 0, 0 }, { 0, 255, 0 }, { 0, 0, 255 }, { 255, 255, 0 }, { 0, 255, 255 } };

class SideBySideTest : public LayerDocumentFixture {
protected:
    static void SetUpTestSuite() { OpenResourcesWith("side-by-side", { "SideBySide.r" }); }
    void SetUp() override
    {
        LayerDocumentFixture::SetUp();
        source = NewDocument(100, 80);
        for (const RGB8& colour : kColours)
            AddLayer(source, colour);
    }

    // The new document the tool made, or null.
    CBenchMainDocument* Made() const
    {
        // Only the pointer tells the source from another document, so a result left open by an
        // earlier step would be returned again. Null covers both the source being last and no
        // document at all.
        CBenchMainDocument* last = app->GetLastDocAdded();
        return last == source ? nullptr : last;
    }

    static std::pair<short, short> SizeOf(CBenchMainDocument* document)
    {
        short width = 0, height = 0;
        document->GetSize(&width, &height);
        return { width, height };
    }

    CBenchMainDocument* source = nullptr;
};

// The layer counts from 1, as in GetNthLayer; left and top are the cell's corner in pixels. A
// cell's place in its list is the source layer's: entry 0 is where the first layer lands.
struct Cell {
    long layer;
    short left, top;
};

} // namespace

// Five layers in groups of two need three new layers, filled 2, 2 and 1. A grid's side is the
// square root of n rounded to the nearest: 3 gives 1.73, so 2 cells across and 2 down, while 2
// gives 1.41, so a single cell.
TEST_F(SideBySideTest, FillsCellsOfNewLayersInTheChosenArrangement)
{
    struct Case {
        UInt32 n;
        MSideBySideImageTool::MArrangementType arrangement;
        short width, height;
        std::vector<Cell> cells; // where each of the five layers lands
    } cases[] = {
        { 2, MSideBySideImageTool::kInARow, 200, 80, { { 1, 0, 0 }, { 1, 100, 0 }, { 2, 0, 0 }, { 2, 100, 0 }, { 3, 0, 0 } } },
        { 3, MSideBySideImageTool::kInAColumn, 100, 240, { { 1, 0, 0 }, { 1, 0, 80 }, { 1, 0, 160 }, { 2, 0, 0 }, { 2, 0, 80 } } },
        { 4, MSideBySideImageTool::kInAGrid, 200, 160, { { 1, 0, 0 }, { 1, 100, 0 }, { 1, 0, 80 }, { 1, 100, 80 }, { 2, 0, 0 } } },
        // Three to a grid still makes 2 x 2 cells, four to a layer.
        { 3, MSideBySideImageTool::kInAGrid, 200, 160, { { 1, 0, 0 }, { 1, 100, 0 }, { 1, 0, 80 }, { 1, 100, 80 }, { 2, 0, 0 } } },
        // Two to a grid rounds to one cell a layer.
        { 2, MSideBySideImageTool::kInAGrid, 100, 80, { { 1, 0, 0 }, { 2, 0, 0 }, { 3, 0, 0 }, { 4, 0, 0 }, { 5, 0, 0 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " arrangement " << c.arrangement);
        MSideBySideImageTool tool(c.n, c.arrangement, *source);
        Rect size = tool.CalculateDestinationDocSize();
        EXPECT_EQ(size.right, c.width);
        EXPECT_EQ(size.bottom, c.height);
        tool.CreateSideBySideImages();
        CBenchMainDocument* made = Made();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(SizeOf(made), std::make_pair(c.width, c.height));
        CLayerManager* layers = made->GetLayerManager();
        // Cells fill up layer by layer, so the layer of the last entry is also the number of
        // layers expected.
        ASSERT_EQ(layers->CountLayers(), c.cells.back().layer);
        for (long n = 1; n <= layers->CountLayers(); ++n) {
            CBetterString name;
            layers->GetNthLayer(n)->GetLayerName(name);
            EXPECT_EQ(name, CBetterString(("Side by side " + std::to_string(n)).c_str()));
            EXPECT_EQ(layers->GetNthLayer(n)->GetLayerDepth(), 32);
        }
        for (size_t i = 0; i < c.cells.size(); ++i) {
            const Cell& cell = c.cells[i];
            const CGWorld* image = layers->GetNthLayer(cell.layer)->GetImage();
            // The two points lie at opposite corners of the cell: for the one at 100, 0 they are
            // 101, 1 and 199, 79. A cell drawn too small or in a neighbour's place fails at one of
            // them.
            EXPECT_EQ(PixelOf(image, short(cell.left + 1), short(cell.top + 1)), kColours[i]) << "layer " << i + 1;
            EXPECT_EQ(PixelOf(image, short(cell.left + 99), short(cell.top + 79)), kColours[i]) << "layer " << i + 1;
        }
        // Left open, this result could be returned by Made in the next round even if the tool made
        // nothing.
        delete made;
    }
}

TEST_F(SideBySideTest, DrawsSelectedLayersOnlyLockedOrNot)
{
    // Without the second layer exactly four are left for the four cells, and the locked third must
    // be among them.
    source->GetLayerManager()->GetNthLayer(2)->Deselect();
    source->GetLayerManager()->GetNthLayer(3)->Lock();
    MSideBySideImageTool(4, MSideBySideImageTool::kInARow, *source).CreateSideBySideImages();
    CBenchMainDocument* made = Made();
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->GetLayerManager()->CountLayers(), 1);
    const CGWorld* image = made->GetLayerManager()->GetNthLayer(1)->GetImage();
    // Cell 0 shows the first layer and later cells skip the deselected second: cell 1 takes
    // kColours[2], cell 3 takes kColours[4]. The point is the middle of each cell.
    for (int cell : { 0, 1, 2, 3 })
        EXPECT_EQ(PixelOf(image, short(100 * cell + 50), 40), kColours[cell < 1 ? 0 : cell + 1]) << cell;
}

TEST_F(SideBySideTest, WithoutSelectedLayersTheNewDocumentHasOneEmptyLayer)
{
    for (long n = 1; n <= 5; ++n)
        source->GetLayerManager()->GetNthLayer(n)->Deselect();
    MSideBySideImageTool(2, MSideBySideImageTool::kInARow, *source).CreateSideBySideImages();
    ASSERT_NE(Made(), nullptr);
    EXPECT_EQ(Made()->GetLayerManager()->CountLayers(), 1);
}

TEST_F(SideBySideTest, RefusesDocumentsBeyondTheLargestImageBeforeMakingOne)
{
    // Some counts would slip under the limit if the size were worked out in too few bits: 100 x
    // UINT32_MAX wraps to -100 in 32 bits, which an upper bound alone lets pass.
    struct Case {
        UInt32 n;
        MSideBySideImageTool::MArrangementType arrangement;
    } cases[] = {
        { 41, MSideBySideImageTool::kInARow }, // 4100 wide
        { 50, MSideBySideImageTool::kInARow },
        { 52, MSideBySideImageTool::kInAColumn }, // 4160 high
        { 656, MSideBySideImageTool::kInARow }, // 65600: 64 once cut to 16 bits
        { 1700, MSideBySideImageTool::kInAGrid }, // 41 x 41 cells
        { UINT32_MAX, MSideBySideImageTool::kInARow }, // a negative number typed in the dialog
        { UINT32_MAX, MSideBySideImageTool::kInAColumn },
        { UINT32_MAX, MSideBySideImageTool::kInAGrid },
        { 0x80000000u, MSideBySideImageTool::kInAGrid },
    };
    // The number of open documents must be the same after each refusal, which shows that the size
    // is checked before a document is added.
    const size_t documents = Documents().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " arrangement " << c.arrangement);
        MSideBySideImageTool tool(c.n, c.arrangement, *source);
        EXPECT_EQ(FailureOf([&] { tool.CreateSideBySideImages(); }), 2702);
        EXPECT_EQ(Documents().size(), documents);
    }
    // The largest that fits: 40 x 100 = 4000.
    MSideBySideImageTool(40, MSideBySideImageTool::kInARow, *source).CreateSideBySideImages();
    EXPECT_EQ(Documents().size(), documents + 1);
}

TEST_F(SideBySideTest, NoneToALayerDoesNothingAndACalibratedSourceGivesACalibratedResult)
{
    const size_t documents = Documents().size();
    // A count of zero is not a failure: the call returns normally and adds no document.
    MSideBySideImageTool(0, MSideBySideImageTool::kInARow, *source).CreateSideBySideImages();
    EXPECT_EQ(Documents().size(), documents);

    source->GetCalibration()->SetCalibration(0.25, 0.5);
    MSideBySideImageTool(2, MSideBySideImageTool::kInARow, *source).CreateSideBySideImages();
    ASSERT_NE(Made(), nullptr);
    CCalibration* calibration = Made()->GetCalibration();
    ASSERT_TRUE(calibration->IsCalibrated());
    // The result needs a calibration object of its own with equal values, not a pointer to the
    // source's.
    EXPECT_NE(calibration, source->GetCalibration());
    double x = 0, y = 0;
    calibration->GetCalibration(&x, &y);
    EXPECT_EQ(x, 0.25);
    EXPECT_EQ(y, 0.5);
}

TEST_F(SideBySideTest, TheDialogKeepsItsSettingsAndRunsTheTool)
{
    {
        // The block ends the first dialog before the second is made, so what the second shows must
        // have been kept outside the dialog object.
        MSideBySideImagesDialog dialog(*source);
        dialog.SetTextItemText(kSideBySideNumberItem, CBetterString("3"));
        // The item after the row button is the column button. Turning it on has to turn the row
        // button off, as the next line checks.
        dialog.SetControlValue(kSideBySideRowItem + 1, 1);
        EXPECT_EQ(dialog.GetControlValue(kSideBySideRowItem), 0);
        // The OK command both moves the items into the tool and runs it, so the tool's values and
        // the new document can be checked afterwards.
        dialog.DoCommand(kOKCommand);
        EXPECT_EQ(dialog.GetTool().GetNumberPerImage(), 3u);
        EXPECT_EQ(dialog.GetTool().GetArrangement(), MSideBySideImageTool::kInAColumn);
    }
    ASSERT_NE(Made(), nullptr);
    EXPECT_EQ(Made()->GetLayerManager()->CountLayers(), 2);

    MSideBySideImagesDialog again(*source);
    EXPECT_EQ(again.GetTool().GetNumberPerImage(), 3u);
    EXPECT_EQ(again.GetControlValue(kSideBySideRowItem + 1), 1);
    CBetterString text;
    again.GetTextItemText(kSideBySideNumberItem, text);
    EXPECT_EQ(text, "3");
    // Text that is no number makes DialogToTool fail with -50 instead of falling back to a default
    // count.
    again.SetTextItemText(kSideBySideNumberItem, CBetterString("many"));
    EXPECT_EQ(FailureOf([&] { again.DialogToTool(); }), -50);
}

TEST_F(SideBySideTest, TheTaskStitchesTheTargetsLayersAsItsParametersSay)
{
    // Parameter 1 is the number in a group; 2, 3 and 4 turn on row, column and grid. Left out, the
    // number is 2 and the row is on, so the column and grid cases must set 2 to "0", and the last
    // case is a row although 3 and 4 are on.
    struct Case {
        std::vector<std::pair<short, const char*>> parameters;
        short width, height;
        long layers;
        const char* description;
    } cases[] = {
        { {}, 200, 80, 3, "Stitch the layers together in groups of <2> using a row arrangement" },
        { { { 1, "3" }, { 2, "0" }, { 3, "1" } }, 100, 240, 2,
            "Stitch the layers together in groups of <3> using a column arrangement" },
        { { { 1, "4" }, { 2, "0" }, { 3, "0" }, { 4, "1" } }, 200, 160, 2,
            "Stitch the layers together in groups of <4> using a grid arrangement" },
        // The first arrangement that is on wins.
        { { { 1, "2" }, { 3, "1" }, { 4, "1" } }, 200, 80, 3,
            "Stitch the layers together in groups of <2> using a row arrangement" },
    };
    MSideBySideImagesAutoTask task;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // A new runner for each case starts without the steps and parameters of the case before.
        quorvex_test::AutomationTestRunner runner;
        runner.SetTarget(source);
        MAutomatorTaskData& step = runner.AddStep(&task);
        for (const auto& [id, value] : c.parameters)
            quorvex_test::AutomationTestRunner::AddParameter(step, id, kParamInput, value);
        EXPECT_EQ(task.GetTaskDescription(&step), CBetterString(c.description));
        EXPECT_EQ(runner.Run(), 0);
        CBenchMainDocument* made = Made();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(SizeOf(made), std::make_pair(c.width, c.height));
        EXPECT_EQ(made->GetLayerManager()->CountLayers(), c.layers);
        delete made;
    }

    // An empty number is described as unknown; without a target nothing is made.
    MAutomatorTaskData data;
    // A parameter that is present but empty is not the same as a missing one: the description says
    // unknown here, not the default 2.
    quorvex_test::AutomationTestRunner::AddParameter(data, 1, kParamInput, "");
    EXPECT_EQ(task.GetTaskDescription(&data),
        CBetterString("Stitch the layers together in groups of <unknown> using a row arrangement"));
    quorvex_test::AutomationTestRunner runner;
    runner.AddStep(&task);
    // A run without a target still reports success. The null from Made below relies on the loop
    // having deleted its documents.
    EXPECT_EQ(runner.Run(), 0);
    EXPECT_EQ(Made(), nullptr);
}

TEST_F(SideBySideTest, TheTasksSetUpRowsEndWithThreeArrangementButtonsRowFirst)
{
    MSideBySideImagesAutoTask task;
    quorvex_test::AutomationTestRunner runner;
    MAutomatorTaskData& data = runner.AddStep(&task);
    MAutomatorTaskSetupDialog dialog(&task, &data);
    task.BuildStandardSetupDialog(&dialog, &data);
    // Items 6-8, one below the other at the pen's steps of 26 and 36; the row is on at first.
    const long top = DialogItemPlace(dialog, 4 + 2).second;
    EXPECT_EQ(DialogItemPlace(dialog, 4 + 3).second, top + 26);
    EXPECT_EQ(DialogItemPlace(dialog, 4 + 4).second, top + 26 + 36);
    EXPECT_EQ(dialog.GetControlValue(4 + 2), 1);
    EXPECT_EQ(dialog.GetControlValue(4 + 3), 0);
    EXPECT_EQ(dialog.GetControlValue(4 + 4), 0);
    // The step started without parameters, so building the dialog must also have added these three
    // to its data.
    for (short id : { 2, 3, 4 })
        EXPECT_NE(data.params.FindByParamID(id), nullptr) << id;
}
