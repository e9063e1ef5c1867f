/*
 * Drives the Boolean and erosion dialogs as a user would, by setting their items and sending
 * commands, and checks the settings, the preview image and the document's layers. Each choice can
 * start a new preview run on the dialog's tool, so a test lets the tool settle before it reads
 * preview pixels. The document may gain a layer on OK alone; previews and cancelled dialogs have
 * to leave it as it was.
 */
#include "CBooleanOperDlg.h"
#include "CErosionDlg.h"
#include "MorphologyFixture.h"

#include "controls/CBetterPopupPane.h"
#include "controls/CCheckBox.h"
#include "controls/CValidatedText.h"
#include "documents/CGWorldPreviewPane.h"
#include "documents/CLayerPopupPane.h"
#include "foundation/CThread.h"

#include <gtest/gtest.h>

using namespace morphology_test;

namespace {

class DialogTest : public MorphologyFixture {
protected:
    // Gives the tool turns until it is idle, up to 10000 of them. A failed ASSERT leaves only this
    // function, so the calling test still goes on and reports its own checks as well.
    template <class Tool> static void Settle(Tool& tool)
    {
        for (int turn = 0; turn < 10000 && !tool.IsIdle(); ++turn)
            CThread::Yield(0);
        ASSERT_TRUE(tool.IsIdle());
    }
    // Finds an item by its number and checks its type. A function that returns a value can't use
    // ASSERT, so a missing item is reported with EXPECT and comes back as null.
    template <class Pane> static Pane* ItemOf(CDirector& dialog, short item)
    {
        auto* pane = dynamic_cast<Pane*>(dialog.FindViewByID(item));
        EXPECT_NE(pane, nullptr) << item;
        return pane;
    }
    // Applies op pixel by pixel as the expected result; b has to be at least as long as a. The
    // lambdas passed in capture nothing, which lets them convert to a plain function pointer.
    static Bits Combined(const Bits& a, const Bits& b, UInt8 (*op)(UInt8, UInt8))
    {
        Bits out(a.size());
        for (size_t i = 0; i < a.size(); ++i)
            out[i] = op(a[i], b[i]);
        return out;
    }
};

TEST_F(DialogTest, TheBooleanPreviewFollowsTheChoicesAndOKMakesTheLayer)
{
    const Bits a = Random(1), b = Random(2);
    CLayer* rhs = AddBinary("B", b);
    CLayer* lhs = AddBinary("A", a);
    // The selected layer is the one the dialog takes as lhs, which leaves B for the rhs popup.
    Manager()->SelectLayer(lhs);
    CBooleanOperDlg dialog(kBase, document->document.get(), document->document.get());
    Settle(dialog.GetTool());
    EXPECT_EQ(dialog.GetOperation(), kBooleanAND);
    EXPECT_EQ(ItemOf<CLayerPopupPane>(dialog, kBooleanRhsPopupItem)->GetSelectedLayer(), rhs);
    EXPECT_EQ(BitsOf(*dialog.GetPreviewImage()), Combined(a, b, [](UInt8 x, UInt8 y) { return UInt8(x & y); }));

    ItemOf<CBetterPopupPane>(dialog, kBooleanOperatorItem)->SetSelectedItem(kBooleanXOR, false);
    EXPECT_EQ(dialog.GetOperation(), kBooleanXOR);
    // The preview still has to be made again for the new operator; read any earlier, it could hold
    // the AND or a partial result.
    Settle(dialog.GetTool());
    const Bits xored = Combined(a, b, [](UInt8 x, UInt8 y) { return UInt8(x ^ y); });
    EXPECT_EQ(BitsOf(*dialog.GetPreviewImage()), xored);
    EXPECT_EQ(Count(), 2u) << "the preview stays out of the document";

    // The previews stay in step.
    auto* lhsPreview = ItemOf<CGWorldPreviewPane>(dialog, kBooleanLhsPreviewItem);
    // Setting the mode of one preview pane has to carry over to the other two.
    lhsPreview->SetMode(CGWorldPreviewPane::kDoubleSize);
    for (short item : { kBooleanRhsPreviewItem, kBooleanResultPreviewItem })
        EXPECT_EQ(ItemOf<CGWorldPreviewPane>(dialog, item)->GetMode(), CGWorldPreviewPane::kDoubleSize) << item;

    // OK adds the third layer on top, with the pixels the preview showed.
    dialog.DoCommand(kOKCommand);
    ASSERT_EQ(Count(), 3u);
    EXPECT_EQ(BitsOf(*Manager()->GetTopLayer()->GetImage()), xored);
}

// The tool refuses a feature operation over a grey lhs, so the dialog has to change the operator
// itself when such a layer is chosen: feature NAND becomes plain NAND, and the preview takes the
// 8-bit depth of the lhs.
TEST_F(DialogTest, AGreyLhsTurnsFeatureOperationsIntoPixelOnes)
{
    AddBinary("B", Random(3));
    CLayer* grey = AddGrey("G");
    CLayer* lhs = AddBinary("A", Random(4));
    Manager()->SelectLayer(lhs);
    CBooleanOperDlg dialog(kBase, document->document.get(), document->document.get());
    auto* operators = ItemOf<CBetterPopupPane>(dialog, kBooleanOperatorItem);
    operators->SetSelectedItem(kBooleanFeatureNAND, false);
    EXPECT_EQ(dialog.GetOperation(), kBooleanFeatureNAND);
    ItemOf<CLayerPopupPane>(dialog, kBooleanLhsPopupItem)->SelectByLayer(grey);
    EXPECT_EQ(dialog.GetOperation(), kBooleanNAND);
    Settle(dialog.GetTool());
    EXPECT_EQ(dialog.GetPreviewImage()->GetDepth(), 8);
}

TEST_F(DialogTest, LeavingDuringAPreviewLeavesTheDocumentAsItWas)
{
    CLayer* rhs = AddBinary("B", Random(5, 0.05));
    CLayer* lhs = AddBinary("A", Random(6, 0.4));
    Manager()->SelectLayer(lhs);
    // Adding the layers is part of the setup; with the flag cleared here, a change made by either
    // dialog shows at the end.
    document->document->SetChanged(false);
    {
        CBooleanOperDlg dialog(kBase, document->document.get(), document->document.get());
        ItemOf<CBetterPopupPane>(dialog, kBooleanOperatorItem)->SetSelectedItem(kBooleanFeatureAND, false);
        CThread::Yield(0);
        // Makes sure that Cancel really arrives in the middle of a run, which is the case under
        // test.
        EXPECT_FALSE(dialog.GetTool().IsIdle()) << "a feature preview yields after each object";
        dialog.DoCommand(kCancelCommand);
    }
    {
        // This dialog gets neither OK nor Cancel: it is destroyed at the end of the block, right
        // after choices that ask for new previews.
        CErosionDlg dialog(kBase + 1, document->document.get(), document->document.get());
        ItemOf<CLayerPopupPane>(dialog, kErosionLayerPopupItem)->SelectByLayer(rhs);
        dialog.DoCommand(kBase + kFeatureDilationItem);
        dialog.DoCommand(kBase + kAllNeighboursItem);
    }
    EXPECT_EQ(Count(), 2u);
    EXPECT_FALSE(document->document->GetChanged());
}

TEST_F(DialogTest, TheErosionDialogKeepsItsSettingsInRange)
{
    const Bits a = Random(7);
    CLayer* source = AddBinary("A", a);
    Manager()->SelectLayer(source);
    CErosionDlg dialog(kBase + 1, document->document.get(), document->document.get());
    Settle(dialog.GetTool());
    // Opening, method 0 and one pass: the inverted layer.
    EXPECT_EQ(dialog.GetSettings().operation, kOpening);
    EXPECT_EQ(dialog.GetSettings().method, kInvertedCopy);
    Bits inverse = a;
    for (UInt8& v : inverse)
        v ^= 1;
    EXPECT_EQ(BitsOf(*dialog.GetPreviewImage()), inverse);

    // Setting the text alone doesn't stand for typing here, so the dialog is also told by hand
    // that the field changed.
    auto type = [&](short item, const char* text) {
        CBetterString value(text);
        dialog.SetTextItemText(item, value);
        dialog.ProviderChanged(dialog.FindViewByID(item), kValidatedTextChanged, nullptr);
    };
    // Values past the limits are pulled back to them: 300 passes become 255, and a count of 9
    // becomes 7.
    type(kIterationsItem, "300");
    EXPECT_EQ(dialog.GetSettings().iterations, 255);
    type(kCountItem, "9");
    EXPECT_EQ(dialog.GetSettings().count, 7);
    // Puts the field itself at the top of its range, so that the first step command, one up, has
    // nowhere to go; the next command steps down to 254.
    type(kIterationsItem, "255");
    dialog.DoCommand(kBase + kFirstStepCommand);
    EXPECT_EQ(dialog.GetSettings().iterations, 255) << "a step past the field's range changes nothing";
    dialog.DoCommand(kBase + kFirstStepCommand + 1);
    EXPECT_EQ(dialog.GetSettings().iterations, 254);

    // The count has no meaning for the inverted copy, so its field opens only with a method that
    // counts neighbours, and the alternate count only once alternation is switched on.
    EXPECT_FALSE(dialog.FindViewByID(kCountItem)->IsViewEnabled());
    dialog.DoCommand(kBase + kAllNeighboursItem);
    EXPECT_EQ(dialog.GetSettings().method, kAllNeighbours);
    EXPECT_TRUE(dialog.FindViewByID(kCountItem)->IsViewEnabled());
    EXPECT_FALSE(dialog.FindViewByID(kAlternateCountItem)->IsViewEnabled());
    ItemOf<CCheckBox>(dialog, kAlternateBoxItem)->SetValue(1);
    EXPECT_TRUE(dialog.FindViewByID(kAlternateCountItem)->IsViewEnabled());
    EXPECT_EQ(dialog.GetSettings().alternate, 1);

    ItemOf<CCheckBox>(dialog, kFirstNeighbourItem)->SetValue(0);
    ItemOf<CCheckBox>(dialog, kLastNeighbourItem)->SetValue(0);
    // The mask starts as 0x1EF, which is 495: nine bits with the centre, 16, left out. Switching
    // off the two outermost neighbours takes away 1 and 256, and 495 - 257 = 238.
    EXPECT_EQ(dialog.GetSettings().neighbourMask, 238);
}

TEST_F(DialogTest, ErosionOKMakesTheLayerTheToolMakes)
{
    const Bits a = Random(8, 0.6);
    CLayer* source = AddBinary("A", a);
    Manager()->SelectLayer(source);
    CErosionDlg dialog(kBase + 1, document->document.get(), document->document.get());
    dialog.DoCommand(kBase + kOpeningItem + 2); // erosion
    dialog.DoCommand(kBase + kChosenNeighboursItem);
    // With one neighbour off the mask is no longer the default.
    ItemOf<CCheckBox>(dialog, kFirstNeighbourItem + 1)->SetValue(0);
    Settle(dialog.GetTool());
    // The pixels are copied before OK and serve as the expected layer, so this test compares the
    // dialog with itself and not with a reference.
    const Bits preview = BitsOf(*dialog.GetPreviewImage());
    dialog.DoCommand(kOKCommand);
    ASSERT_EQ(Count(), 2u);
    EXPECT_EQ(BitsOf(*Manager()->GetTopLayer()->GetImage()), preview);
    // Guards against a run that just copies its source, which would pass the comparison above.
    EXPECT_NE(preview, a);
}

} // namespace
