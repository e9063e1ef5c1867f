#include "automation/MSideBySideImageTool.h"
#include "automation/MSideBySideImagesDialog.h"

#include "LayerDocumentFixture.h"
#include "image/CCalibration.h"
#include "support/FailureOf.h"

#include <gtest/gtest.h>

#include <cstdint>

using layer_test::PixelOf;
using layer_test::RGB8;
using quorvex_test::FailureOf;

namespace {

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
        CBenchMainDocument* last = app->GetLastDocAdded();
        return last == source ? nullptr : last;
    }

    CBenchMainDocument* source = nullptr;
};

struct Cell {
    long layer;
    short left, top;
};

} // namespace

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
        short width = 0, height = 0;
        made->GetSize(&width, &height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        CLayerManager* layers = made->GetLayerManager();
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
            EXPECT_EQ(PixelOf(image, short(cell.left + 1), short(cell.top + 1)), kColours[i]) << "layer " << i + 1;
            EXPECT_EQ(PixelOf(image, short(cell.left + 99), short(cell.top + 79)), kColours[i]) << "layer " << i + 1;
        }
        delete made;
    }
}

TEST_F(SideBySideTest, DrawsSelectedLayersOnlyLockedOrNot)
{
    source->GetLayerManager()->GetNthLayer(2)->Deselect();
    source->GetLayerManager()->GetNthLayer(3)->Lock();
    MSideBySideImageTool(4, MSideBySideImageTool::kInARow, *source).CreateSideBySideImages();
    CBenchMainDocument* made = Made();
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->GetLayerManager()->CountLayers(), 1);
    const CGWorld* image = made->GetLayerManager()->GetNthLayer(1)->GetImage();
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
    MSideBySideImageTool(0, MSideBySideImageTool::kInARow, *source).CreateSideBySideImages();
    EXPECT_EQ(Documents().size(), documents);

    source->GetCalibration()->SetCalibration(0.25, 0.5);
    MSideBySideImageTool(2, MSideBySideImageTool::kInARow, *source).CreateSideBySideImages();
    ASSERT_NE(Made(), nullptr);
    CCalibration* calibration = Made()->GetCalibration();
    ASSERT_TRUE(calibration->IsCalibrated());
    EXPECT_NE(calibration, source->GetCalibration());
    double x = 0, y = 0;
    calibration->GetCalibration(&x, &y);
    EXPECT_EQ(x, 0.25);
    EXPECT_EQ(y, 0.5);
}

TEST_F(SideBySideTest, TheDialogKeepsItsSettingsAndRunsTheTool)
{
    {
        MSideBySideImagesDialog dialog(*source);
        dialog.SetTextItemText(kSideBySideNumberItem, CBetterString("3"));
        dialog.SetControlValue(kSideBySideRowItem + 1, 1);
        EXPECT_EQ(dialog.GetControlValue(kSideBySideRowItem), 0);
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
    again.SetTextItemText(kSideBySideNumberItem, CBetterString("many"));
    EXPECT_EQ(FailureOf([&] { again.DialogToTool(); }), -50);
}
