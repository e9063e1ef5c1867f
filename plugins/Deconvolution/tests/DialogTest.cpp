// The haze-removal dialog on a small z-stack: the values it shows and stores, how its fields, arrows and pop-ups
// drive the preview's engine, and the result layers it makes.

#include "CDeconvolutionDlg.h"
#include "CDeconvolver.h"
#include "CKRVPreview.h"
#include "CNewIrisPane.h"
#include "HazeModuleFixture.h"

#include "controls/CBetterPopupPane.h"
#include "controls/CValidatedText.h"
#include "foundation/Preferences.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

using haze_test::HazeModuleFixture;
using haze_test::kBase;

namespace {

class DialogTest : public HazeModuleFixture {
protected:
    void TearDown() override
    {
        dialog.reset();
        HazeModuleFixture::TearDown();
    }
    CDeconvolutionDlg& Open()
    {
        dialog.reset();
        dialog = std::make_unique<CDeconvolutionDlg>(kBase, document->document.get(), document->document.get());
        return *dialog;
    }
    CValidatedText* Field(short item) { return dynamic_cast<CValidatedText*>(dialog->FindViewByID(item)); }
    void Type(short item, double value)
    {
        CValidatedText* field = Field(item);
        ASSERT_NE(field, nullptr) << item;
        field->SetFPValue(value);
        dialog->ProviderChanged(field, kValidatedTextChanged, nullptr);
    }
    CDeconvolver* PreviewEngine() { return dialog->GetPreview()->GetDeconvolver(); }
    CBetterPopupPane* Layers() { return dynamic_cast<CBetterPopupPane*>(dialog->FindViewByID(kLayerPopupItem)); }
    void Command(long own) { dialog->DoCommand(kBase + own); }

    std::unique_ptr<CDeconvolutionDlg> dialog;
};

TEST_F(DialogTest, OpensOnTheStackAndStoresItsValuesWhenItGoes)
{
    AddStack(4, 8);
    Open();
    ASSERT_EQ(dialog->GetStack()->GetNumItems(), 4);
    EXPECT_EQ(Layers()->GetItemCount(), 4);
    EXPECT_EQ(Layers()->GetSelectedItem(), 1);
    EXPECT_EQ(dialog->GetPreview()->GetFocusLayer(), 1);
    EXPECT_EQ(dialog->GetControlValue(kCurrentLayerItem), 1);
    EXPECT_FALSE(dialog->GetControlState(kSelectedLayersItem));
    // The template's values: nearest neighbours only, the count field off.
    EXPECT_FALSE(dialog->GetControlState(kNeighboursItem));

    Type(kRemovalItem, 2.0);
    EXPECT_DOUBLE_EQ(PreviewEngine()->GetRemoval(), 3.0);
    auto* iris = dynamic_cast<CNewIrisPane*>(dialog->FindViewByID(kIrisItem));
    ASSERT_NE(iris, nullptr);
    EXPECT_NEAR(iris->GetValue(), 2.0, 1e-9);

    dialog.reset(); // as after cancel
    Handle record = GetPrefResource(THazeSettings::kRecordType, kBase, kUserPrefLevel);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(GetHandleSize(record), 146);
    THazeSettings stored;
    ASSERT_TRUE(stored.LoadFromPrefs());
    EXPECT_DOUBLE_EQ(stored.removal, 3.0);
    DisposeHandle(record);

    // The next dialog starts from them.
    Open();
    EXPECT_DOUBLE_EQ(Field(kRemovalItem)->GetFPValue(), 2.0);
}

TEST_F(DialogTest, OpticalFieldsWaitForApplyAndArrowsStepGainAndOffset)
{
    AddStack(5, 128 + 12);
    Open();
    dialog->GetPreview()->Do();
    EXPECT_EQ(dialog->GetPreview()->GetRecalcStage(), CKRVPreview::kUpToDate);
    const double zStep = PreviewEngine()->GetZStep();
    Type(kZSpacingItem, 1.25);
    EXPECT_TRUE(dialog->GetControlState(kApplyOpticsItem));
    EXPECT_DOUBLE_EQ(PreviewEngine()->GetZStep(), zStep);
    Command(kApplyOpticsCommand);
    EXPECT_DOUBLE_EQ(PreviewEngine()->GetZStep(), 1.25e-6);
    EXPECT_FALSE(dialog->GetControlState(kApplyOpticsItem));
    EXPECT_EQ(dialog->GetPreview()->GetRecalcStage(), CKRVPreview::kRecalcFilters);

    // The preset pop-ups name no preset until one is chosen, and again once the field is typed into.
    auto* indexPresets = dynamic_cast<CBetterPopupPane*>(dialog->FindViewByID(kRefractiveIndexPresetsItem));
    ASSERT_NE(indexPresets, nullptr);
    EXPECT_EQ(indexPresets->GetSelectedItem(), 0);
    indexPresets->SetSelectedItem(2, false);
    EXPECT_DOUBLE_EQ(Field(kRefractiveIndexItem)->GetFPValue(), 1.33);
    Type(kRefractiveIndexItem, 1.4);
    EXPECT_DOUBLE_EQ(Field(kRefractiveIndexItem)->GetFPValue(), 1.4);
    EXPECT_EQ(indexPresets->GetSelectedItem(), 0);
    Command(kApplyOpticsCommand);

    // Nearest neighbours only holds the range at one plane whatever the count says.
    Type(kNeighboursItem, 3);
    Command(kApplyOpticsCommand);
    dialog->GetPreview()->Do();
    EXPECT_EQ(PreviewEngine()->GetLayersAbove(), 1);
    dialog->SetControlValue(kNearestOnlyItem, 0);
    dialog->SetControlValue(kNeighbourCountItem, 1);
    Command(kNeighbourCountCommand);
    EXPECT_TRUE(dialog->GetControlState(kNeighboursItem));
    Command(kApplyOpticsCommand);
    dialog->GetPreview()->Do();
    EXPECT_EQ(PreviewEngine()->GetLayersAbove(), 3);

    const double gain = Field(kGainItem)->GetFPValue(), offset = Field(kOffsetItem)->GetFPValue();
    Command(kGainUpCommand);
    Command(kGainUpCommand);
    Command(kOffsetDownCommand);
    EXPECT_NEAR(Field(kGainItem)->GetFPValue(), gain + 0.2, 1e-9);
    EXPECT_NEAR(Field(kOffsetItem)->GetFPValue(), offset - 1.0, 1e-9);
    EXPECT_FLOAT_EQ(PreviewEngine()->GetGain(), float(gain + 0.2));

    // The layer arrows stop at the ends.
    Command(kPreviousLayerCommand);
    EXPECT_EQ(Layers()->GetSelectedItem(), 1);
    for (int i = 0; i < 6; ++i)
        Command(kNextLayerCommand);
    EXPECT_EQ(Layers()->GetSelectedItem(), 5);
    EXPECT_EQ(dialog->GetPreview()->GetFocusLayer(), 5);
}

TEST_F(DialogTest, MakeOneAndOKMakeKrvLayers)
{
    const std::vector<CLayer*> stack = AddStack(5, 8);
    Open();
    Command(kNextLayerCommand);
    Command(kMakeOneCommand);
    EXPECT_NE(FindLayer("Z02.krv"), nullptr) << ::testing::PrintToString(LayerNames());
    dialog.reset();

    for (CLayer* layer : { stack[0], stack[2], stack[3] })
        layer->Select();
    Open();
    EXPECT_EQ(dialog->GetControlValue(kSelectedLayersItem), 1);
    dialog->DoCommand(100);
    for (const char* name : { "Z01.krv", "Z03.krv", "Z04.krv" })
        EXPECT_NE(FindLayer(name), nullptr) << name << ::testing::PrintToString(LayerNames());
    EXPECT_EQ(FindLayer("Z05.krv"), nullptr);
}

} // namespace
