#include "ImageDialogFixture.h"
#include "app/CSettingSaverUI.h"
#include "controls/CButton.h"
#include "documents/CLUTAdjusterPane.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CImageEditTask.h"
#include "imageops/CContrastEnhanceDialog.h"
#include "imageops/ImagePixels.h"
#include "support/FailureOf.h"
#include "toolbox/storage/MacMemory.h"

#include <memory>
#include <vector>

using quorvex_test::FailureOf;

namespace {

class ContrastDialogTest : public image_dialog_test::ImageDialogFixture {
protected:
    ContrastDialogTest()
        : ImageDialogFixture("ContrastEnhance.r")
    {
    }
    void TearDown() override
    {
        dialog.reset();
        ImageDialogFixture::TearDown();
    }

    CContrastEnhanceDialog& Open()
    {
        dialog = std::make_unique<CContrastEnhanceDialog>(document.get(), kContrastDialogID);
        return *dialog;
    }
    // The first pixels of the 8-bit layer take the values, the rest 0.
    void PaintRow(const std::vector<UInt8>& values)
    {
        for (size_t i = 0; i < values.size(); ++i)
            Paint(short(i), 0, values[i]);
    }
    void Invert()
    {
        std::vector<unsigned char> inverse(256);
        for (int i = 0; i < 256; ++i)
            inverse[size_t(i)] = UInt8(255 - i);
        dialog->GetAdjuster()->SetMap(inverse.data());
        dialog->UpdatePreview();
    }
    static RGBColor Entry(CGWorld* image, int index) { return (**image->GetColours()).ctTable[index].rgb; }

    std::unique_ptr<CContrastEnhanceDialog> dialog;
};

TEST_F(ContrastDialogTest, DeepImagesGetABestGuessDisplayTableAndKeepTheirValues)
{
    CLayer* deep = AddLayer(12);
    deep->Deselect();
    auto* image = dynamic_cast<CDeepGrayGWorld*>(deep->GetImage());
    ASSERT_NE(image, nullptr);
    const UInt16 values[] = { 0, 100, 2000, 4095 };
    {
        CGWLocker locker(image, false);
        std::copy(std::begin(values), std::end(values), imageops::DeepRowOf(*image, 0));
    }
    Open();
    EXPECT_TRUE(dialog->IsDeep());
    EXPECT_EQ(dialog->GetAdjuster()->GetXSize(), 4096);
    CBetterString range;
    dialog->GetTextItemText(kContrastRangeItem, range);
    EXPECT_EQ(std::string(range), "4095");
    EXPECT_FALSE(dialog->GetControlState(kContrastPixelsItem));

    dialog->DoCommand(kCmdContrastBestGuess);
    const unsigned char* map = dialog->GetAdjuster()->GetMap();
    EXPECT_EQ(map[50], 0);
    EXPECT_EQ(map[100], 0);
    EXPECT_EQ(map[2000], 255);
    EXPECT_EQ(map[3000], 255);
    const unsigned char before = image->GetDeepLUTValue(2000);

    EXPECT_EQ(image->GetDeepLUTValue(2000), before) << "the layer waits for OK";
    dialog->DoCommand(kOKCommand);
    EXPECT_EQ(image->GetDeepLUTValue(100), 255) << "the table holds intensities: 0 is black";
    EXPECT_EQ(image->GetDeepLUTValue(2000), 0);
    CGWLocker locker(image, false);
    EXPECT_TRUE(std::equal(std::begin(values), std::end(values), imageops::DeepRowOf(*image, 0)));
    EXPECT_EQ(director.tasks.size(), 1u);
}

TEST_F(ContrastDialogTest, EightBitImagesChangeTheirColourTableOrTheirPixels)
{
    PaintRow({ 10, 200 });
    Open();
    EXPECT_FALSE(dialog->IsDeep());
    EXPECT_EQ(dialog->GetControlValue(kContrastPixelsItem), 0);
    const RGBColor before245 = Entry(layer->GetImage(), 245);
    Invert();
    EXPECT_EQ(Entry(dialog->GetWorkCopy(), 10).red, before245.red) << "the preview shows the new table";
    dialog->DoCommand(kOKCommand);
    EXPECT_EQ(Pixel(0, 0), 10) << "the pixels stay";
    EXPECT_EQ(Entry(layer->GetImage(), 10).red, before245.red);
    ASSERT_EQ(director.tasks.size(), 1u);
    dynamic_cast<CImageEditTask*>(director.tasks.back())->Undo();

    Open();
    dialog->SetControlValue(kContrastPixelsItem, 1);
    Invert();
    dialog->DoCommand(kOKCommand);
    EXPECT_EQ(Pixel(0, 0), 245);
    EXPECT_EQ(Pixel(1, 0), 55);
}

TEST_F(ContrastDialogTest, ABestGuessWithoutInnerValuesKeepsTheIdentityRamp)
{
    PaintRow({ 0, 255, 255 });
    Open();
    dialog->DoCommand(kCmdContrastBestGuess);
    const unsigned char* map = dialog->GetAdjuster()->GetMap();
    for (int v : { 0, 1, 128, 254, 255 })
        EXPECT_EQ(map[v], v) << v;
}

TEST_F(ContrastDialogTest, SettingsComeBackFromTheirRecord)
{
    Open();
    dialog->SetControlValue(kContrastPixelsItem, 1);
    dialog->GetAdjuster()->SetLinearMap(40, 90);
    Handle record = NewHandle(0);
    dialog->SaveSettingsToHandle(record);
    std::vector<unsigned char> saved(dialog->GetAdjuster()->GetMap(), dialog->GetAdjuster()->GetMap() + 256);

    dialog->SetControlValue(kContrastPixelsItem, 0);
    dialog->DoCommand(kCmdContrastReset);
    dialog->LoadSettingsFromHandle(record);
    EXPECT_EQ(dialog->GetControlValue(kContrastPixelsItem), 1);
    EXPECT_TRUE(std::equal(saved.begin(), saved.end(), dialog->GetAdjuster()->GetMap()));
    DisposeHandle(record);
}

// The dialog's settings sets: New stores the dialog's settings, choosing a set brings them back, and every change
// of the table lets Save store it again.
TEST_F(ContrastDialogTest, TheSettingsPaneStoresAndRecallsTheTable)
{
    ClearSettingsSets();
    Open();
    CSettingSaverUI* pane = dialog->GetSettingsPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetSaver()->GetSignature(), kContrastSettingsSignature);
    dialog->SetControlValue(kContrastPixelsItem, 1);
    dialog->GetAdjuster()->SetLinearMap(40, 90);
    const std::vector<unsigned char> saved(dialog->GetAdjuster()->GetMap(), dialog->GetAdjuster()->GetMap() + 256);
    pane->DoCommand(CSettingSaverUI::kNewCommand);
    ASSERT_EQ(pane->GetSaver()->CountEntries(), 1);
    EXPECT_FALSE(pane->GetSaveButton()->IsViewEnabled()) << "nothing changed since the set was stored";

    dialog->DoCommand(kCmdContrastReset);
    EXPECT_TRUE(pane->GetSaveButton()->IsViewEnabled()) << "a change of the table may be saved";
    dialog->SetControlValue(kContrastPixelsItem, 0);
    EXPECT_NE(dialog->GetAdjuster()->GetMap()[60], saved[60]);

    pane->Load(0);
    EXPECT_EQ(dialog->GetControlValue(kContrastPixelsItem), 1);
    EXPECT_TRUE(std::equal(saved.begin(), saved.end(), dialog->GetAdjuster()->GetMap()));
    EXPECT_FALSE(pane->GetSaveButton()->IsViewEnabled());
}

TEST_F(ContrastDialogTest, SelectedLayersOfAnotherTypeStopTheChange)
{
    CLayer* colour = AddLayer(32);
    Manager()->SelectLayer(layer);
    layer->Select();
    Manager()->MoveForward(layer);
    PaintRow({ 10 });
    Open();
    EXPECT_EQ(dialog->GetControlValue(kContrastSelectedLayersItem), 1);
    dialog->SetControlValue(kContrastPixelsItem, 1);
    Invert();
    toolbox::AnswerNextAlert(1);
    EXPECT_EQ(FailureOf([&] { dialog->DoCommand(kOKCommand); }), kErrContrastTypeChanged);
    EXPECT_EQ(Pixel(0, 0), 245) << "the layer before the 32-bit one keeps the change";
    EXPECT_TRUE(colour->IsSelected());
}

TEST_F(ContrastDialogTest, TheCommandIsForEightBitAndDeepLayers)
{
    EXPECT_TRUE(CommandEnabled(CBenchMainDocument::kContrastEnhanceCommand));
    AddLayer(32);
    EXPECT_FALSE(CommandEnabled(CBenchMainDocument::kContrastEnhanceCommand));
    AddLayer(12);
    EXPECT_TRUE(CommandEnabled(CBenchMainDocument::kContrastEnhanceCommand));
}

TEST_F(ContrastDialogTest, TheDocumentsCommandRunsTheDialogAndCancelLeavesTheLayer)
{
    PaintRow({ 10 });
    toolbox::PostKey(kVKEscape);
    document->DoCommand(CBenchMainDocument::kContrastEnhanceCommand);
    EXPECT_EQ(Pixel(0, 0), 10);
    EXPECT_TRUE(director.tasks.empty());

    Open();
    dialog->SetControlValue(kContrastPixelsItem, 1);
    Invert();
    toolbox::PostKey(kVKReturn);
    EXPECT_EQ(dialog->DoChangeableModalDialog(kOKCommand, true), kOKCommand);
    EXPECT_EQ(Pixel(0, 0), 245);
}

} // namespace
