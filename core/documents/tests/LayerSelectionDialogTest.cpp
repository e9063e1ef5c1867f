// The select-special dialog of the layer palette on the headless desktop: adding and removing stages, the
// controls each property gets, the criteria it gives back and takes again, and the palette's command that runs
// it and applies what it gives.

#include "LayerPaletteFixture.h"

#include "controls/CBetterPopupPane.h"
#include "controls/CDialogText.h"
#include "controls/CIntegerText.h"
#include "controls/CNeoArrowButton.h"
#include "documents/CLMSelectionDirector.h"
#include "documents/CLSStagePane.h"
#include "documents/LayerSelectInfo.h"
#include "toolbox/storage/MacMemory.h"

#include <cstring>

namespace {

using layer_palette_test::LayerPaletteFixture;

// The fixture's own director is the palette's. In the tests that call Open, a local of the same
// name hides it and means the dialog instead.
class LayerSelectionDialogTest : public LayerPaletteFixture {
protected:
    void TearDown() override
    {
        // The dialog is built on the application, so it goes before the base class takes its own
        // state down.
        dialog.reset();
        LayerPaletteFixture::TearDown();
    }

    // The caller borrows the pointer; the fixture owns the dialog. The new dialog is built before
    // the assignment destroys the old one, so a test that opens a second resets the first
    // beforehand to avoid having two alive.
    CLMSelectionDirector* Open()
    {
        dialog = std::make_unique<CLMSelectionDirector>(CLayerManagerDirector::kSelectionDialog, application.get());
        return dialog.get();
    }

    // Copies the handle's whole contents by size, so zero bytes do not end the comparison early.
    static std::string Bytes(tSelectInfo** info)
    {
        return std::string(*reinterpret_cast<Handle>(info), size_t(GetHandleSize(reinterpret_cast<Handle>(info))));
    }

    std::unique_ptr<CLMSelectionDirector> dialog;
};

TEST_F(LayerSelectionDialogTest, StagesStartWithTheirOwnPropertyUpToEight)
{
    CLMSelectionDirector* director = Open();
    director->InstallStage(1);
    Rect first;
    director->GetWindow()->GetBounds(&first);
    // Eight adds follow the first stage, and only seven take effect. The stages get properties 1
    // to 7 in turn; the eighth finds none left and has property 0, hence no qualifier menu.
    for (int n = 2; n <= 9; ++n)
        director->DoCommand(CLMSelectionDirector::kAddStage);
    ASSERT_EQ(director->GetStageCount(), 8) << "a ninth stage is refused";
    for (short n = 1; n <= 8; ++n) {
        CLSStagePane* stage = director->GetStage(n);
        ASSERT_NE(stage, nullptr);
        EXPECT_EQ(stage->GetProperty(), n < 8 ? n : 0);
        EXPECT_EQ(stage->GetJoinPopup()->IsVisible(), n < 8) << "only the last stage has no And/Or";
    }
    EXPECT_EQ(director->GetStage(8)->GetQualifierPopup(), nullptr);
    EXPECT_FALSE(director->GetWindow()->FindViewByID(CLMSelectionDirector::kAddItem)->IsVisible());
    Rect grown;
    director->GetWindow()->GetBounds(&grown);
    EXPECT_EQ(grown.bottom - grown.top, first.bottom - first.top + 7 * CLMSelectionDirector::kStageHeight);

    // Eight removals are asked for and seven carried out, which brings the window back to its
    // one-stage height.
    for (int n = 8; n >= 1; --n)
        director->DoCommand(CLMSelectionDirector::kRemoveStage);
    EXPECT_EQ(director->GetStageCount(), 1) << "the only stage stays";
    EXPECT_FALSE(director->GetStage(1)->GetJoinPopup()->IsVisible());
    EXPECT_FALSE(director->GetWindow()->FindViewByID(CLMSelectionDirector::kRemoveItem)->IsVisible());
    Rect shrunk;
    director->GetWindow()->GetBounds(&shrunk);
    EXPECT_EQ(shrunk.bottom - shrunk.top, first.bottom - first.top);
}

TEST_F(LayerSelectionDialogTest, EvenAndOddNeedNoNumber)
{
    CLMSelectionDirector* director = Open();
    director->InstallStage(1);
    CLSStagePane* stage = director->GetStage(1);
    stage->SetProperty(kPropID);
    ASSERT_NE(stage->GetValueText(), nullptr);
    ASSERT_NE(stage->GetArrows(), nullptr);
    // Item 7 is the even test, which takes no number, so the field and arrows hide; item 3 brings
    // them back. The command after each change makes the stage act on the new item.
    stage->GetQualifierPopup()->SetSelectedItem(7, false);
    stage->DoCommand(CLSStagePane::kNumberQualifiers);
    EXPECT_FALSE(stage->GetValueText()->IsVisible());
    EXPECT_FALSE(stage->GetArrows()->IsVisible());
    stage->GetQualifierPopup()->SetSelectedItem(3, false);
    stage->DoCommand(CLSStagePane::kNumberQualifiers);
    EXPECT_TRUE(stage->GetValueText()->IsVisible());
    EXPECT_TRUE(stage->GetArrows()->IsVisible());
    stage->DoCommand(CLSStagePane::kUpCommand);
    stage->DoCommand(CLSStagePane::kUpCommand);
    EXPECT_EQ(dynamic_cast<CIntegerText*>(stage->GetValueText())->GetIntValue(), 3) << "from 1";
}

TEST_F(LayerSelectionDialogTest, SavedCriteriaComeBackAsTheyWereAccepted)
{
    CLMSelectionDirector* director = Open();
    director->InstallStage(1);
    director->DoCommand(CLMSelectionDirector::kAddStage);
    director->DoCommand(CLMSelectionDirector::kAddStage);
    director->DoCommand(CLMSelectionDirector::kAddStage);
    CLSStagePane* name = director->GetStage(1);
    name->GetQualifierPopup()->SetSelectedItem(5, false);
    // 80 characters are more than a stage's record holds, which brings the cut to
    // kLongestStageText into play.
    std::string longName(80, 'n');
    Str255 text;
    CopyCStringToPascal(longName.c_str(), text);
    name->GetValueText()->SetTextString(text);
    name->GetJoinPopup()->SetSelectedItem(2, false);
    director->GetStage(2)->GetValuePopup()->SetSelectedItem(2, false);
    CLSStagePane* id = director->GetStage(4);
    id->GetQualifierPopup()->SetSelectedItem(8, false);
    id->DoCommand(CLSStagePane::kNumberQualifiers);

    // The caller owns the returned handle and must dispose of it. It outlives the dialog that made
    // it, as it is given to two later dialogs below.
    tSelectInfo** info = director->GetSelectionInfo();
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(GetHandleSize(reinterpret_cast<Handle>(info)), SelectInfoSize(4));
    EXPECT_EQ((**info).count, 4);
    const tStageInfo* first = StageOf(info, 0);
    EXPECT_EQ(first->property, kPropName);
    EXPECT_EQ(first->qualifier, 5);
    // The record counts joins from 0, so menu item 2 is stored as 1. Qualifiers are not simply
    // item numbers either: item 5 of the name stage is stored as 5, but item 8 of the number stage
    // as 15.
    EXPECT_EQ(first->join, 1);
    EXPECT_EQ(first->params[0], kLongestStageText) << "a name is cut to what the record holds";
    SInt16 type = 0;
    // The parameters are plain bytes, so the two-byte type is copied out rather than read through
    // a cast pointer, which could be misaligned.
    std::memcpy(&type, StageOf(info, 1)->params, 2);
    EXPECT_EQ(type, kMarkerLayer);
    EXPECT_EQ(StageOf(info, 3)->qualifier, 15) << "odd";

    dialog.reset();
    director = Open();
    // No InstallStage comes first here: the criteria themselves create the stages.
    director->SetSelectionInfo(info);
    EXPECT_EQ(director->GetStageCount(), 4);
    EXPECT_FALSE(director->GetStage(4)->GetValueText()->IsVisible()) << "an odd stage has no number field";
    tSelectInfo** again = director->GetSelectionInfo();
    // Comparing all bytes also covers the stages and fields not checked one by one above.
    EXPECT_EQ(Bytes(again), Bytes(info));
    DisposeHandle(reinterpret_cast<Handle>(again));

    // A handle shorter than its count says gives only the stages it holds.
    SetHandleSize(reinterpret_cast<Handle>(info), SelectInfoSize(2));
    dialog.reset();
    director = Open();
    director->SetSelectionInfo(info);
    EXPECT_EQ(director->GetStageCount(), 2);
    DisposeHandle(reinterpret_cast<Handle>(info));
}

TEST_F(LayerSelectionDialogTest, ThePalettesCommandAppliesAndKeepsTheAcceptedCriteria)
{
    CBenchMainDocument* document = MakeDocument(3);
    Activate(document);
    EXPECT_EQ(director->GetStoredCriteria(), nullptr);
    // The dialog opens with one stage, "name contains", its field taking the typing.
    toolbox::PostText("L2");
    // The typing is queued first because the command returns only after the dialog has closed.
    toolbox::PostKey(0x24);
    director->DoCommand(CLayerManagerDirector::kSelectSpecialDialog);
    ASSERT_NE(director->GetStoredCriteria(), nullptr);
    EXPECT_EQ((**director->GetStoredCriteria()).count, 1);
    EXPECT_EQ(Manager()->CountSelections(), 1);
    EXPECT_TRUE(Nth(2)->IsSelected());
    EXPECT_FALSE(director->IsBusy());
    // Clearing the selection first proves that the repeated command selects the layer anew from
    // the stored criteria, without a dialog.
    Select({});
    director->DoCommand(CLayerManagerDirector::kSelectSpecialAgain);
    EXPECT_TRUE(Nth(2)->IsSelected());

    // Cancelled, nothing changes.
    Select({ 3 });
    // The handle itself is compared, so cancelling must leave the stored one in place and not swap
    // in an equal copy.
    tSelectInfo** kept = director->GetStoredCriteria();
    toolbox::PostKey(0x35);
    director->DoCommand(CLayerManagerDirector::kSelectSpecialDialog);
    EXPECT_EQ(director->GetStoredCriteria(), kept);
    EXPECT_EQ(Manager()->CountSelections(), 1);
}

} // namespace
