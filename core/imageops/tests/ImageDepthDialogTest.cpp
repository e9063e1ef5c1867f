/*
 * Drives the image depth dialog as a user would and checks its controls, its preview and what OK
 * or Cancel does to the layers. A test first arranges layers and pixels, then calls Open, then
 * makes choices through Choose and reads the state back. Choices affect the target type and the
 * preview only; the layers change when the command is carried out. The type and menu mappings are
 * tested on their own, without a dialog.
 */
#include "ImageDialogFixture.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CImageEditTask.h"
#include "imageops/CImageDepthDialog.h"
#include "support/FailureOf.h"
#include "toolbox/ui/Controls.h"

#include <memory>

using quorvex_test::FailureOf;

namespace {

class ImageDepthDialogTest : public image_dialog_test::ImageDialogFixture {
protected:
    ImageDepthDialogTest()
        : ImageDialogFixture("ImageDepth.r")
    {
    }
    void TearDown() override
    {
        // The dialog was made on the fixture's document, so it has to go before the fixture's own
        // tear-down.
        dialog.reset();
        ImageDialogFixture::TearDown();
    }

    // Opening is left to each test rather than done in the set-up, so that layers and selection
    // can be arranged before the dialog reads them.
    CImageDepthDialog& Open()
    {
        dialog = std::make_unique<CImageDepthDialog>(document.get(), kImageDepthDialogID);
        return *dialog;
    }
    // What a user's choice in a pop-up does.
    void Choose(short item, short entry)
    {
        // The value comes first, then the message, as after a real click: setting the value alone
        // does not report a change to the dialog.
        dialog->SetControlValue(item, entry);
        dialog->ProviderChanged(dialog->GetItem(item), kPopupChanged, &entry);
    }
    bool Enabled(short item) const
    {
        // The Dialog Manager hands out a control item as a plain Handle, hence the cast below.
        Handle handle = nullptr;
        GetDialogItem(dialog->GetDialog(), item, nullptr, &handle, nullptr);
        return IsControlActive(ControlRef(handle));
    }
    short Value(short item) const { return dialog->GetControlValue(item); }

    std::unique_ptr<CImageDepthDialog> dialog;
};

TEST(ImageDepthMapping, TypesGiveTheirDepthsAndMenuPositions)
{
    struct Case {
        long type, depth;
        unsigned char grey;
        short position;
    };
    // Types 1 to 8 are codes that sit at their own menu position. From 9 on the type is the bit
    // depth itself, moved down one place by the divider at position 9, so 12 is at 13. There is no
    // entry for 15 bits, which brings 16 back to position 16.
    const Case cases[] = { { 1, 1, 1, 1 }, { 2, 2, 1, 2 }, { 3, 4, 1, 3 }, { 4, 4, 0, 4 }, { 5, 8, 1, 5 },
        { 6, 8, 0, 6 }, { 7, 15, 0, 7 }, { 8, 32, 0, 8 }, { 9, 9, 1, 10 }, { 12, 12, 1, 13 }, { 14, 14, 1, 15 },
        { 16, 16, 1, 16 } };
    for (const Case& c : cases) {
        // Neither 0 nor the 9 below is expected by a case, so an output left unset would show.
        long depth = 0;
        unsigned char grey = 9;
        CImageDepthDialog::QuorvexTypeToDepth(c.type, &depth, &grey);
        EXPECT_EQ(depth, c.depth) << c.type;
        EXPECT_EQ(grey, c.grey) << c.type;
        EXPECT_EQ(CImageDepthDialog::DepthToMenu(c.type), c.position) << c.type;
        EXPECT_EQ(CImageDepthDialog::MenuToDepth(c.position), c.type) << c.type;
    }
    EXPECT_EQ(CImageDepthDialog::MenuToDepth(9), 0) << "the divider is no type";
}

TEST_F(ImageDepthDialogTest, IndexedToMillionsOfColoursTakesNoTableAndAlwaysDithers)
{
    // Type 6 is 8-bit indexed colour, and the expectations below start from it.
    ASSERT_EQ(layer->GetImageTypeCode(), 6u);
    Open();
    EXPECT_EQ(Value(kDepthPopupItem), 6);
    EXPECT_FALSE(Enabled(kDepthSelectedLayersItem)) << "no layer is selected";
    EXPECT_EQ(Value(kDepthTopLayerItem), 1);

    Choose(kDepthPopupItem, 8);
    EXPECT_EQ(dialog->GetTargetType(), 8);
    EXPECT_EQ(Value(kDepthPalettePopupItem), kPaletteStandard);
    EXPECT_FALSE(Enabled(kDepthPalettePopupItem));
    EXPECT_EQ(Value(kDepthDitherItem), 1);
    EXPECT_FALSE(Enabled(kDepthDitherItem));
    EXPECT_EQ(dialog->GetShownTable(), nullptr);
    EXPECT_EQ(dialog->GetTheProperTable(), nullptr);
    ASSERT_NE(dialog->GetPreview(), nullptr);
    EXPECT_EQ(dialog->GetPreview()->GetDepth(), 32);
    EXPECT_EQ(layer->GetLayerDepth(), 8) << "nothing changes before OK";

    // Position 9 is the divider; the pop-up has to jump back to the entry of the current target.
    Choose(kDepthPopupItem, 9);
    EXPECT_EQ(dialog->GetTargetType(), 8) << "the divider leaves the target alone";
    EXPECT_EQ(Value(kDepthPopupItem), 8);
}

TEST_F(ImageDepthDialogTest, MillionsOfColoursToIndexedWithTheOptimumTablePreviewsThroughIt)
{
    CLayer* colour = AddLayer(32);
    ASSERT_EQ(Manager()->GetTopLayer(), colour);
    Open();
    EXPECT_EQ(dialog->GetTargetType(), 8);
    Choose(kDepthPopupItem, 6);
    EXPECT_TRUE(Enabled(kDepthPalettePopupItem));
    EXPECT_EQ(Value(kDepthPalettePopupItem), kPaletteStandard) << "another depth takes the standard colours";
    Choose(kDepthPalettePopupItem, kPaletteOptimum);
    // The test works out its own table from the same layer to compare with, and disposes of it
    // below. The shown table is the dialog's and is left alone.
    CTabHandle optimum = colour->GetOptimumCTable(8);
    ASSERT_NE(optimum, nullptr);
    CTabHandle shown = dialog->GetTheProperTable();
    ASSERT_NE(shown, nullptr);
    // Stops the test before the loop can read past the shorter table. ctSize is the number of
    // entries less one, so the loop includes it.
    ASSERT_EQ((**shown).ctSize, (**optimum).ctSize);
    for (int i = 0; i <= (**optimum).ctSize; ++i)
        EXPECT_EQ((**shown).ctTable[i].rgb.red, (**optimum).ctTable[i].rgb.red) << i;
    DisposeCTable(optimum);
    ASSERT_NE(dialog->GetPreview(), nullptr);
    EXPECT_EQ(dialog->GetPreview()->GetDepth(), 8);
    EXPECT_TRUE(Enabled(kDepthSelectedLayersItem));
}

TEST_F(ImageDepthDialogTest, SameDepthWithoutRemappingKeepsTheIndicesUnderNewColours)
{
    Paint(3, 4, 10);
    Open();
    Choose(kDepthPopupItem, 6);
    EXPECT_TRUE(Enabled(kDepthRemapItem)) << "same depth, indexed";
    // No message goes with this value; the palette choice that follows is what tells the dialog of
    // a change.
    dialog->SetControlValue(kDepthRemapItem, 0);
    Choose(kDepthPalettePopupItem, kPaletteStandard);
    CGWorld* preview = dialog->GetPreview();
    ASSERT_NE(preview, nullptr);
    {
        CGWLocker locker(preview, false);
        // Without remapping the pixel keeps index 10 and only the colour behind that index
        // changes, as the table comparison below confirms.
        EXPECT_EQ(preview->GetIndexValueOfPixel(3, 4), 10);
    }
    CTabHandle standard = GetCTable(8);
    EXPECT_EQ(preview->GetColours()[0]->ctTable[10].rgb.red, (**standard).ctTable[10].rgb.red);
    DisposeCTable(standard);
}

TEST_F(ImageDepthDialogTest, DeepGreyLayersMayRemapToEightBits)
{
    CLayer* deep = AddLayer(12);
    ASSERT_TRUE(deep->IsDeepGreyscaleLayer());
    Open();
    // Type 12 is shown at position 13, one past the divider's shift.
    EXPECT_EQ(Value(kDepthPopupItem), 13);
    EXPECT_EQ(Value(kDepthPalettePopupItem), kPaletteGrey);
    // Position 5 is 8-bit grey, where remapping is a real choice; position 16 below is deep again
    // and takes the choice away.
    Choose(kDepthPopupItem, 5);
    EXPECT_TRUE(Enabled(kDepthRemapItem));
    Choose(kDepthPopupItem, 16);
    EXPECT_EQ(dialog->GetTargetType(), 16);
    EXPECT_FALSE(Enabled(kDepthRemapItem));
    EXPECT_EQ(Value(kDepthRemapItem), 0) << "deep target from a deep layer";
    auto* deepPreview = dynamic_cast<CDeepGrayGWorld*>(dialog->GetPreview());
    ASSERT_NE(deepPreview, nullptr);
    EXPECT_EQ(deepPreview->GetBitsDepth(), 16);
}

TEST_F(ImageDepthDialogTest, OkChangesTheTopLayerUndoably)
{
    Open();
    Choose(kDepthPopupItem, 8);
    // The key must be waiting before the modal loop starts, as the loop does not return until the
    // dialog is dismissed.
    toolbox::PostKey(kVKReturn);
    EXPECT_EQ(dialog->DoChangeableModalDialog(kOKCommand, true), kOKCommand);
    EXPECT_EQ(layer->GetLayerDepth(), 32);
    EXPECT_EQ(layer->GetImageTypeCode(), 8u);
    ASSERT_EQ(director.tasks.size(), 1u);
    auto* task = dynamic_cast<CImageEditTask*>(director.tasks.back());
    ASSERT_NE(task, nullptr);
    // The single task recorded by OK has to bring back the 8-bit image by itself.
    task->Undo();
    EXPECT_EQ(layer->GetLayerDepth(), 8);
}

TEST_F(ImageDepthDialogTest, SelectedLayersAreAskedForAndAStopChangesNothing)
{
    CLayer* second = AddLayer(8);
    layer->Select();
    Open();
    EXPECT_EQ(Value(kDepthSelectedLayersItem), 1);
    Choose(kDepthPopupItem, 8);
    // The answer is lined up before the command that raises the alert. Button 2 stops the change,
    // which surfaces as a silent failure with both layers still at 8 bits.
    toolbox::AnswerNextAlert(2);
    EXPECT_EQ(FailureOf([&] { dialog->DoCommand(kOKCommand); }), kSilentFailure);
    EXPECT_EQ(layer->GetLayerDepth(), 8);
    EXPECT_EQ(second->GetLayerDepth(), 8);

    toolbox::AnswerNextAlert(1);
    // With button 1 the same change goes through for both layers. It leaves no task behind, so the
    // document's changed flag is checked instead.
    dialog->DoDepthChange();
    EXPECT_EQ(layer->GetLayerDepth(), 32);
    EXPECT_EQ(second->GetLayerDepth(), 32);
    EXPECT_TRUE(director.tasks.empty()) << "no undo for several layers";
    EXPECT_TRUE(document->GetChanged());
}

TEST_F(ImageDepthDialogTest, TheDocumentsCommandOpensTheDialogAndCancelLeavesTheImage)
{
    EXPECT_TRUE(CommandEnabled(CBenchMainDocument::kChangeDepthCommand));

    // Escape is queued first because the command runs the dialog modally and would otherwise wait
    // for input.
    toolbox::PostKey(kVKEscape);
    document->DoCommand(CBenchMainDocument::kChangeDepthCommand);
    EXPECT_EQ(layer->GetLayerDepth(), 8);
    EXPECT_TRUE(director.tasks.empty());
}

} // namespace
