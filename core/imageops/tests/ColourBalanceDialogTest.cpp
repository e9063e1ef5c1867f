/*
 * Drives the colour balance dialog on a document that has a 32-bit layer besides the fixture's
 * own. A test fills the layer, opens the dialog, moves sliders or sends commands, and then reads
 * the balancer, the histograms, the controls or the layer's first pixel. The layer must keep its
 * pixels until OK, so several tests read it both before and after. Keys and alert answers are
 * queued before the call that runs the dialog or raises the alert, because that call does not
 * return to the test in between.
 */
#include "ImageDialogFixture.h"
#include "controls/CButton.h"
#include "controls/CSettingSaverUI.h"
#include "image/CGWLocker.h"
#include "image/CImageEditTask.h"
#include "imageops/CColourBalanceDialog.h"
#include "imageops/ImagePixels.h"
#include "support/FailureOf.h"
#include "toolbox/storage/MacMemory.h"

#include <memory>

using quorvex_test::FailureOf;

namespace {

constexpr long kMiddle = 100; // the sliders of the dialog resource run from 0 to 200

UInt32 Rgb(UInt32 r, UInt32 g, UInt32 b)
{
    return (r << 16) | (g << 8) | b;
}

class ColourBalanceDialogTest : public image_dialog_test::ImageDialogFixture {
protected:
    ColourBalanceDialogTest()
        : ImageDialogFixture("ColourBalance.r")
    {
    }
    void SetUp() override
    {
        ImageDialogFixture::SetUp();
        colour = AddLayer(32);
        // A test that wants the selected layers changed together selects them itself.
        colour->Deselect();
    }
    void TearDown() override
    {
        // The dialog was made on the fixture's document, so it is destroyed before the fixture is
        // torn down.
        dialog.reset();
        ImageDialogFixture::TearDown();
    }

    CColourBalanceDialog& Open()
    {
        dialog = std::make_unique<CColourBalanceDialog>(document.get(), kColourBalanceDialogID);
        return *dialog;
    }
    // Pixel (0, 0) takes first and the others take rest. First reads that same pixel back, so a
    // test can give it the brightest colour and still follow it.
    static void Fill(CLayer* target, UInt32 first, UInt32 rest)
    {
        CGWorld& image = *target->GetImage();
        CGWLocker locker(&image, false);
        const auto size = imageops::SizeOf(image);
        for (long y = 0; y < size.height; ++y) {
            UInt32* row = imageops::RowOf<UInt32>(image, y);
            for (long x = 0; x < size.width; ++x)
                row[x] = (x == 0 && y == 0) ? first : rest;
        }
    }
    static UInt32 First(CLayer* target)
    {
        CGWLocker locker(target->GetImage(), false);
        // The mask drops the top byte, which holds no channel, so the result compares directly
        // with Rgb.
        return imageops::RowOf<UInt32>(*target->GetImage(), 0)[0] & 0xFFFFFF;
    }
    // What a user's move of a slider does.
    void Slide(short item, long value)
    {
        dialog->SetControlValue(item, short(value));
        // The balancer and the histograms are read straight after a slide, so the preview is
        // brought up to date here.
        dialog->UpdatePreview();
    }

    CLayer* colour = nullptr;
    std::unique_ptr<CColourBalanceDialog> dialog;
};

TEST_F(ColourBalanceDialogTest, SlidersMapToSettingsAndBack)
{
    Open();
    struct Case {
        long slider, value;
    };
    // Half-way between the middle and the top: lround(127.5^2 / 255) = 64.
    for (const Case& c :
        { Case { 150, 64 }, Case { 200, 255 }, Case { kMiddle, 0 }, Case { 0, -255 }, Case { 50, -64 } }) {
        EXPECT_EQ(dialog->SliderToValue(c.slider), c.value) << c.slider;
        // The way back takes the root: 64 * 255 is 16320, whose square root is about 127.7, and at
        // 2.55 a step that is 50.1 steps, so the slider returns to 150.
        EXPECT_EQ(dialog->ValueToSlider(c.value), c.slider) << c.value;
    }
    struct ContrastCase {
        long slider;
        double contrast;
    };
    // The two halves have different slopes. Below the middle the contrast is slider / 100, so 50
    // gives 0.5; above it the contrast grows by 1 for each 50 steps, so 150 gives 2.0 and 200
    // gives 3.0.
    for (const ContrastCase& c : { ContrastCase { 200, 3.0 }, ContrastCase { 150, 2.0 }, ContrastCase { kMiddle, 1.0 },
             ContrastCase { 50, 0.5 }, ContrastCase { 0, 0.0 } }) {
        EXPECT_DOUBLE_EQ(dialog->SliderToContrast(c.slider), c.contrast) << c.slider;
        EXPECT_EQ(dialog->ContrastToSlider(c.contrast), c.slider) << c.contrast;
    }
}

TEST_F(ColourBalanceDialogTest, ThePreviewAndHistogramsFollowTheSlidersAndTheLayerWaitsForOk)
{
    // One colour all over leaves a single filled bin in each channel's histogram, so an empty bin
    // 100 later shows that the whole channel has moved.
    Fill(colour, Rgb(100, 200, 0), Rgb(100, 200, 0));
    Open();
    ASSERT_NE(dialog->GetProcessedPreview(), nullptr);
    EXPECT_GT(dialog->GetHistogram(0)[100], 0);
    Slide(kBalanceContrastItem, 150);
    EXPECT_DOUBLE_EQ(dialog->GetBalancer().contrast, 2.0);
    EXPECT_EQ(dialog->GetBalancer().pivot, 128);
    EXPECT_EQ(dialog->GetHistogram(0)[100], 0);
    EXPECT_GT(dialog->GetHistogram(0)[72], 0) << "contrast 2 about 128 takes 100 to 72";
    // (200 - 128) * 2 + 128 is 272, which is clamped to 255; blue goes from 0 to -128 and is
    // clamped back to 0.
    EXPECT_GT(dialog->GetHistogram(1)[255], 0) << "and 200 to 255";
    EXPECT_EQ(First(colour), Rgb(100, 200, 0));

    // Return is posted first, so the modal loop finds it waiting and ends with OK.
    toolbox::PostKey(kVKReturn);
    EXPECT_EQ(dialog->DoChangeableModalDialog(kOKCommand, true), kOKCommand);
    EXPECT_EQ(First(colour), Rgb(72, 255, 0));
    ASSERT_EQ(director.tasks.size(), 1u);
    auto* task = dynamic_cast<CImageEditTask*>(director.tasks.back());
    ASSERT_NE(task, nullptr);
    task->Undo();
    EXPECT_EQ(First(colour), Rgb(100, 200, 0));
}

TEST_F(ColourBalanceDialogTest, WhiteBalanceSetsTheChannelLevelsAndResetClearsThem)
{
    // The maxima 200, 100 and 50 all come from the first pixel; the 10s elsewhere are too low to
    // count.
    Fill(colour, Rgb(200, 100, 50), Rgb(10, 10, 10));
    Open();
    dialog->DoCommand(kCmdWhiteBalance);
    EXPECT_EQ(dialog->GetControlValue(kBalanceRedItem), kMiddle) << "red is the reference";
    // Green needs the factor 200 / 100 = 2, and (2 - 1) * 128 gives the offset 128. Blue needs 200
    // / 50 = 4, which gives 384.
    EXPECT_EQ(dialog->GetControlValue(kBalanceGreenItem), dialog->ValueToSlider(128));
    EXPECT_EQ(dialog->GetControlValue(kBalanceBlueItem), 200) << "+384 is beyond the slider's end";
    EXPECT_EQ(dialog->GetControlValue(kBalanceBrightnessItem), kMiddle);

    dialog->DoCommand(kCmdBalanceReset);
    for (short item : { kBalanceRedItem, kBalanceGreenItem, kBalanceBlueItem, kBalanceContrastItem })
        EXPECT_EQ(dialog->GetControlValue(item), kMiddle) << item;
    EXPECT_EQ(dialog->GetBalancer().greenOffset, 0);
}

TEST_F(ColourBalanceDialogTest, SettingsGoIntoARecordAndComeBack)
{
    Open();
    Slide(kBalanceBrightnessItem, 150);
    Slide(kBalanceContrastItem, 50);
    Slide(kBalanceBlueItem, 0);
    Handle record = NewHandle(0);
    dialog->SaveSettingsToHandle(record);
    ASSERT_EQ(GetHandleSize(record), 56);
    // The record opens with a four-byte brightness, whose low byte is byte 3, followed by the
    // contrast as an eight-byte double; 0.5 is stored as 3F E0 and six zero bytes.
    const auto* bytes = reinterpret_cast<const unsigned char*>(*record);
    EXPECT_EQ(bytes[3], 64) << "big-endian brightness";
    EXPECT_EQ(bytes[4], 0x3F) << "0.5 as a big-endian double";
    EXPECT_EQ(bytes[5], 0xE0);

    // The reset moves the settings away from the saved ones, so the values read next can only come
    // from the record.
    dialog->DoCommand(kCmdBalanceReset);
    dialog->LoadSettingsFromHandle(record);
    EXPECT_EQ(dialog->GetBalancer().brightness, 64);
    EXPECT_DOUBLE_EQ(dialog->GetBalancer().contrast, 0.5);
    EXPECT_EQ(dialog->GetBalancer().blueOffset, -255);
    EXPECT_EQ(dialog->GetControlValue(kBalanceBlueItem), 0);

    // Cut to 20 bytes, the record still holds the brightness and the contrast, yet loading it must
    // fail with paramErr.
    SetHandleSize(record, 20);
    EXPECT_EQ(FailureOf([&] { dialog->LoadSettingsFromHandle(record); }), paramErr);
    EXPECT_EQ(dialog->GetBalancer().brightness, 64);
    DisposeHandle(record);
}

// New stores the sliders' settings in a set, a move of a slider lets Save store them again, and choosing the set
// brings them back.
TEST_F(ColourBalanceDialogTest, TheSettingsPaneStoresAndRecallsTheSliders)
{
    // The count of 1 expected below holds only if no set is left from before.
    ClearSettingsSets();
    Open();
    CSettingSaverUI* pane = dialog->GetSettingsPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetSaver()->GetSignature(), kBalanceSettingsSignature);
    dialog->SetControlValue(kBalanceRedItem, 150);
    dialog->SetControlValue(kBalanceContrastItem, 50);
    pane->DoCommand(CSettingSaverUI::kNewCommand);
    ASSERT_EQ(pane->GetSaver()->CountEntries(), 1);
    EXPECT_FALSE(pane->GetSaveButton()->IsViewEnabled());

    dialog->DoCommand(kCmdBalanceReset);
    EXPECT_TRUE(pane->GetSaveButton()->IsViewEnabled()) << "a change may be saved";
    EXPECT_EQ(dialog->GetBalancer().redOffset, 0);
    dialog->SetControlValue(kBalanceBlueItem, 0);
    dialog->DoCommand(kCmdBalanceSlider);
    EXPECT_EQ(dialog->GetBalancer().blueOffset, -255) << "a moved slider updates the settings and the preview";

    // Loading set 0 replaces the unsaved blue change as well: blue returns to the stored 0, while
    // red returns to slider 150, which is 64.
    pane->Load(0);
    EXPECT_EQ(dialog->GetBalancer().redOffset, 64);
    EXPECT_DOUBLE_EQ(dialog->GetBalancer().contrast, 0.5);
    EXPECT_EQ(dialog->GetBalancer().blueOffset, 0);
    EXPECT_EQ(dialog->GetControlValue(kBalanceRedItem), 150);
    EXPECT_FALSE(pane->GetSaveButton()->IsViewEnabled());
}

TEST_F(ColourBalanceDialogTest, SelectedLayersStopAtOneThatIsNotDirectColour)
{
    Fill(colour, Rgb(10, 10, 10), Rgb(10, 10, 10));
    colour->Select();
    layer->Select();
    // The order matters: with the 32-bit layer first, it is changed before the 8-bit layer stops
    // the run.
    Manager()->MoveForward(colour);
    ASSERT_EQ(Manager()->GetFirstLayer(), colour);
    Open();
    EXPECT_EQ(dialog->GetControlValue(kBalanceSelectedLayersItem), 1);
    // The slider's top end is +255, so a channel at 10 reaches 265 and is clamped to 255.
    Slide(kBalanceBrightnessItem, 200);
    toolbox::AnswerNextAlert(1);
    EXPECT_EQ(FailureOf([&] { dialog->DoCommand(kOKCommand); }), kErrNotDirectColour);
    EXPECT_EQ(First(colour), Rgb(255, 255, 255)) << "the layer above was done before the 8-bit one";
    EXPECT_TRUE(director.tasks.empty());
}

TEST_F(ColourBalanceDialogTest, TheCommandIsOnlyForColourLayersAndCancelLeavesThem)
{
    EXPECT_TRUE(CommandEnabled(CBenchMainDocument::kColourBalanceCommand));
    Manager()->SelectLayer(layer);
    EXPECT_FALSE(CommandEnabled(CBenchMainDocument::kColourBalanceCommand)) << "8-bit top layer";
    // The 32-bit layer is selected again so that the command below is enabled and works on it.
    Manager()->SelectLayer(colour);

    Fill(colour, Rgb(1, 2, 3), Rgb(1, 2, 3));
    toolbox::PostKey(kVKEscape);
    document->DoCommand(CBenchMainDocument::kColourBalanceCommand);
    EXPECT_EQ(First(colour), Rgb(1, 2, 3));
}

} // namespace
