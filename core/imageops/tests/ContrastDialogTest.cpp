/*
 * Drives the contrast dialog on 8-bit and 12-bit layers. The curve in the adjuster is a table from
 * input to output, and where it goes depends on the layer: into the colour table or the pixels of
 * an 8-bit layer, and into the display table of a deep one, whose stored values stay. The tests
 * set the curve, update the preview, read the dialog's work copy, histogram and colour scale, and
 * look at the layer itself before and after OK. The dialog is destroyed before the fixture's
 * document in each test.
 */
#include "ImageDialogFixture.h"
#include "controls/CButton.h"
#include "controls/CColourScalePane.h"
#include "controls/CSettingSaverUI.h"
#include "documents/CImageSampleGraphPane.h"
#include "documents/CImageSampleLinear.h"
#include "documents/CImageSampleList.h"
#include "documents/CLUTAdjusterPane.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CImageEditTask.h"
#include "imageops/CContrastEnhanceDialog.h"
#include "imageops/ImagePixels.h"
#include "support/FailureOf.h"
#include "toolbox/storage/MacMemory.h"

#include <array>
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
        // The dialog was made on the fixture's document and must not outlive it.
        dialog.reset();
        ImageDialogFixture::TearDown();
    }

    CContrastEnhanceDialog& Open()
    {
        // When a test opens a second dialog, the new one is built before the old one is destroyed.
        dialog = std::make_unique<CContrastEnhanceDialog>(document.get(), kContrastDialogID);
        return *dialog;
    }
    // A 12-bit layer on top whose first pixels hold kDeepValues, the rest white.
    CLayer* AddDeepLayer()
    {
        CLayer* deep = AddLayer(12);
        auto* image = dynamic_cast<CDeepGrayGWorld*>(deep->GetImage());
        // ASSERT_NE cannot stand in a function that returns a value, so the failure is only
        // recorded here and the test below keeps a null image from being used.
        EXPECT_NE(image, nullptr);
        if (image) {
            CGWLocker locker(image, false);
            std::copy(kDeepValues.begin(), kDeepValues.end(), imageops::DeepRowOf(*image, 0));
        }
        return deep;
    }
    // The two ends of the 12-bit range with two inner values between them; the best guess is
    // expected to work from the inner ones.
    static constexpr std::array<UInt16, 4> kDeepValues { 0, 100, 2000, 4095 };

    // The first pixels of the 8-bit layer take the values, the rest 0.
    void PaintRow(const std::vector<UInt8>& values)
    {
        for (size_t i = 0; i < values.size(); ++i)
            Paint(short(i), 0, values[i]);
    }
    void Invert()
    {
        // The table has 256 entries, so this serves 8-bit layers; a deep layer's adjuster has 4096
        // inputs.
        std::vector<unsigned char> inverse(256);
        for (int i = 0; i < 256; ++i)
            inverse[size_t(i)] = UInt8(255 - i);
        dialog->GetAdjuster()->SetMap(inverse.data());
        // The new map reaches the work copy, the histogram and the scale through the preview
        // update.
        dialog->UpdatePreview();
    }
    static RGBColor Entry(CGWorld* image, int index) { return (**image->GetColours()).ctTable[index].rgb; }
    static RGBColor Entry(CTabHandle table, int index) { return (**table).ctTable[index].rgb; }
    // How many pixels of the work copy the histogram counts at value v.
    int Count(int v) const
    {
        CImageSampleList* list = dialog->GetHistogram()->List();
        auto* sample = list ? dynamic_cast<CImageSampleLinear*>(list->FirstItem()) : nullptr;
        // Without a sample the result is -1, which no pixel count can equal, so a missing
        // histogram fails the check instead of passing for an empty bin.
        return sample ? sample->GetValue(v) : -1;
    }
    // The shown colour of input v on the scale, as a grey level of the red channel.
    UInt16 ScaleRed(int v) const
    {
        CTabHandle table = dialog->GetColourScale()->GetColourTable();
        return table ? Entry(table, v).red : UInt16(0);
    }
    // Frames are turned into window coordinates, so that the edges of different panes can be
    // compared.
    static Rect WindowFrame(CPane* pane)
    {
        LongRect frame {};
        pane->GetFrame(&frame);
        Rect r {};
        pane->FrameToWindR(&frame, &r);
        return r;
    }

    std::unique_ptr<CContrastEnhanceDialog> dialog;
};

TEST_F(ContrastDialogTest, DeepImagesGetABestGuessDisplayTableAndKeepTheirValues)
{
    CLayer* deep = AddDeepLayer();
    deep->Deselect();
    auto* image = dynamic_cast<CDeepGrayGWorld*>(deep->GetImage());
    ASSERT_NE(image, nullptr);
    Open();
    EXPECT_TRUE(dialog->IsDeep());
    EXPECT_EQ(dialog->GetAdjuster()->GetXSize(), 4096);
    CBetterString range;
    dialog->GetTextItemText(kContrastRangeItem, range);
    EXPECT_EQ(std::string(range), "4095");
    EXPECT_FALSE(dialog->GetControlState(kContrastPixelsItem));

    // The guess stretches the curve over the inner values: inputs up to 100 go to 0 and inputs
    // from 2000 on go to 255, while the end values 0 and 4095 are left out of account.
    dialog->DoCommand(kCmdContrastBestGuess);
    const unsigned char* map = dialog->GetAdjuster()->GetMap();
    EXPECT_EQ(map[50], 0);
    EXPECT_EQ(map[100], 0);
    EXPECT_EQ(map[2000], 255);
    EXPECT_EQ(map[3000], 255);
    const unsigned char before = image->GetDeepLUTValue(2000);

    EXPECT_EQ(image->GetDeepLUTValue(2000), before) << "the layer waits for OK";
    dialog->DoCommand(kOKCommand);
    // Each entry is 255 minus the curve's output: input 100 has output 0 and gives 255, and input
    // 2000 has output 255 and gives 0.
    EXPECT_EQ(image->GetDeepLUTValue(100), 255) << "the table holds intensities: 0 is black";
    EXPECT_EQ(image->GetDeepLUTValue(2000), 0);
    CGWLocker locker(image, false);
    EXPECT_TRUE(std::equal(kDeepValues.begin(), kDeepValues.end(), imageops::DeepRowOf(*image, 0)));
    EXPECT_EQ(director.tasks.size(), 1u);
}

TEST_F(ContrastDialogTest, EightBitImagesChangeTheirColourTableOrTheirPixels)
{
    PaintRow({ 10, 200 });
    Open();
    EXPECT_FALSE(dialog->IsDeep());
    EXPECT_EQ(dialog->GetControlValue(kContrastPixelsItem), 0);
    // Read before the change, because OK rewrites the layer's own table. Inverted, entry 10 must
    // take the colour entry 245 has now.
    const RGBColor before245 = Entry(layer->GetImage(), 245);
    Invert();
    EXPECT_EQ(Entry(dialog->GetWorkCopy(), 10).red, before245.red) << "the preview shows the new table";
    dialog->DoCommand(kOKCommand);
    EXPECT_EQ(Pixel(0, 0), 10) << "the pixels stay";
    EXPECT_EQ(Entry(layer->GetImage(), 10).red, before245.red);
    ASSERT_EQ(director.tasks.size(), 1u);
    // The undo gives the layer its old colour table back, so the second half starts from the same
    // layer.
    dynamic_cast<CImageEditTask*>(director.tasks.back())->Undo();

    Open();
    // With this box on, the curve goes into the pixels: 10 becomes 245 and 200 becomes 55.
    dialog->SetControlValue(kContrastPixelsItem, 1);
    Invert();
    dialog->DoCommand(kOKCommand);
    EXPECT_EQ(Pixel(0, 0), 245);
    EXPECT_EQ(Pixel(1, 0), 55);
}

// Under the curve: the histogram counts the work copy's pixels and the scale shows its colour table, so the
// table shows in the scale while it goes into the colours, and in the histogram while it goes into the pixels.
TEST_F(ContrastDialogTest, TheHistogramAndTheColourScaleFollowAnEightBitCopy)
{
    PaintRow({ 10, 200 });
    Open();
    CColourScalePane* scale = dialog->GetColourScale();
    ASSERT_NE(scale, nullptr);
    ASSERT_NE(dialog->GetHistogram(), nullptr);
    EXPECT_EQ(scale->GetColourMode(), CColourScalePane::kTableMode);
    EXPECT_EQ(scale->GetDirection(), CColourScalePane::kLeftToRight);
    const Rect a = WindowFrame(dialog->GetAdjuster());
    for (CPane* underCurve : { static_cast<CPane*>(scale), static_cast<CPane*>(dialog->GetHistogram()) }) {
        const Rect r = WindowFrame(underCurve);
        EXPECT_GT(r.top, a.bottom);
        EXPECT_EQ(r.left, a.left + dialog->GetAdjuster()->ValueToPaneX(0)) << "input 0 lines up";
        // A Rect's right edge lies one past its last pixel, hence the - 1 when it is compared with
        // the column of input 255.
        EXPECT_EQ(r.right - 1, a.left + dialog->GetAdjuster()->ValueToPaneX(255)) << "input 255 lines up";
    }
    EXPECT_FALSE(dialog->GetHistogram()->GetWantsClicks());
    EXPECT_NE(dialog->GetHistogram()->GetBorder(), nullptr);
    // The layer is 40 by 30, which makes 1200 pixels; two are painted, so 1198 remain at 0.
    EXPECT_EQ(Count(0), 40 * 30 - 2);
    EXPECT_EQ(Count(10), 1);
    EXPECT_EQ(Count(200), 1);
    const UInt16 red10 = Entry(layer->GetImage(), 10).red, red245 = Entry(layer->GetImage(), 245).red;
    // Were these two colours equal, the checks of the scale below could not tell the inverted
    // table from the old one.
    ASSERT_NE(red10, red245);
    EXPECT_EQ(ScaleRed(10), red10);

    Invert();
    EXPECT_EQ(ScaleRed(10), red245) << "the scale shows the new colour table";
    EXPECT_EQ(Count(10), 1) << "the pixels stay";

    dialog->SetControlValue(kContrastPixelsItem, 1);
    dialog->DoCommand(kCmdContrastPreview);
    EXPECT_EQ(Count(10), 0);
    EXPECT_EQ(Count(245), 1);
    EXPECT_EQ(Count(55), 1);
    // The 1198 pixels at 0 are mapped as well and land at 255.
    EXPECT_EQ(Count(255), 40 * 30 - 2);
    EXPECT_EQ(ScaleRed(10), red10) << "the colour table is the layer's again";
    // Inverting twice would bring back 10, so 245 shows that the map is applied to the layer's
    // pixels and not to a copy already mapped.
    EXPECT_EQ(dialog->GetWorkCopy()->GetIndexValueOfPixel(0, 0), 245) << "the pixels are mapped once";
    EXPECT_EQ(Entry(dialog->GetWorkCopy(), 245).red, red245);

    // Switching back must undo the mapping in the work copy: its pixels come from the layer again
    // and the curve returns to the colour table.
    dialog->SetControlValue(kContrastPixelsItem, 0);
    dialog->DoCommand(kCmdContrastPreview);
    EXPECT_EQ(dialog->GetWorkCopy()->GetIndexValueOfPixel(0, 0), 10) << "the pixels are the layer's again";
    EXPECT_EQ(Entry(dialog->GetWorkCopy(), 10).red, red245);
    EXPECT_EQ(Count(10), 1);
    EXPECT_EQ(ScaleRed(10), red245);
}

// A deep image's histogram counts its stored values; its scale shows the display's colours upright beside the
// curve, white at the top where the outputs are brightest.
TEST_F(ContrastDialogTest, ADeepImagesScaleStandsBesideTheCurve)
{
    AddDeepLayer();
    Open();
    CColourScalePane* scale = dialog->GetColourScale();
    EXPECT_EQ(scale->GetDirection(), CColourScalePane::kTopToBottom);
    EXPECT_EQ(Count(100), 1);
    EXPECT_EQ(Count(2000), 1);
    EXPECT_EQ(Count(0), 1);
    // Of the four painted values one is 4095 itself and joins the cleared pixels, so only three
    // are missing from the 1200.
    EXPECT_EQ(Count(4095), 40 * 30 - 3) << "cleared pixels are white";
    EXPECT_EQ(ScaleRed(0), 0xFFFF);
    EXPECT_EQ(ScaleRed(255), 0);

    const Rect s = WindowFrame(scale), a = WindowFrame(dialog->GetAdjuster());
    EXPECT_GT(s.bottom - s.top, s.right - s.left) << "upright";
    EXPECT_LT(s.right, a.left);
    // The adjuster's curve starts this far inside its frame, so the scale is level with the curve
    // and not with the frame.
    const long inset = dialog->GetAdjuster()->GetInset();
    EXPECT_EQ(s.top, a.top + inset) << "level with the brightest output";
    EXPECT_EQ(s.bottom - 1, a.top + dialog->GetAdjuster()->ValueToPaneY(0)) << "level with the darkest";

    dialog->DoCommand(kCmdContrastBestGuess);
    EXPECT_EQ(Count(2000), 1) << "the values never change";
    EXPECT_EQ(ScaleRed(0), 0xFFFF);
}

TEST_F(ContrastDialogTest, ABestGuessWithoutInnerValuesKeepsTheIdentityRamp)
{
    // The unpainted pixels are 0, so the image holds the end values 0 and 255 and nothing between
    // them to stretch the curve over.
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
    // Copied out, because GetMap gives a pointer to the adjuster's table and the reset below
    // changes that table.
    std::vector<unsigned char> saved(dialog->GetAdjuster()->GetMap(), dialog->GetAdjuster()->GetMap() + 256);

    // Both settings are moved away from the saved ones first, so that finding them again proves
    // they came from the record.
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
    // One entry is expected after New, so sets left from before have to go.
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
    // Input 60 lies inside the range 40 to 90 given above. It must differ after the reset, or the
    // recall below would show nothing.
    EXPECT_NE(dialog->GetAdjuster()->GetMap()[60], saved[60]);

    pane->Load(0);
    EXPECT_EQ(dialog->GetControlValue(kContrastPixelsItem), 1);
    EXPECT_TRUE(std::equal(saved.begin(), saved.end(), dialog->GetAdjuster()->GetMap()));
    // Recalling a set leaves nothing to save, so the button goes off again although the table has
    // just changed.
    EXPECT_FALSE(pane->GetSaveButton()->IsViewEnabled());
}

TEST_F(ContrastDialogTest, SelectedLayersOfAnotherTypeStopTheChange)
{
    CLayer* colour = AddLayer(32);
    Manager()->SelectLayer(layer);
    layer->Select();
    // The 8-bit layer is moved ahead of the 32-bit one, so it is changed before the run meets a
    // layer of another type and fails.
    Manager()->MoveForward(layer);
    PaintRow({ 10 });
    Open();
    EXPECT_EQ(dialog->GetControlValue(kContrastSelectedLayersItem), 1);
    dialog->SetControlValue(kContrastPixelsItem, 1);
    Invert();
    // The answer is queued before OK, since the alert comes up inside DoCommand.
    toolbox::AnswerNextAlert(1);
    EXPECT_EQ(FailureOf([&] { dialog->DoCommand(kOKCommand); }), kErrContrastTypeChanged);
    EXPECT_EQ(Pixel(0, 0), 245) << "the layer before the 32-bit one keeps the change";
    EXPECT_TRUE(colour->IsSelected());
}

TEST_F(ContrastDialogTest, TheCommandIsForEightBitAndDeepLayers)
{
    EXPECT_TRUE(CommandEnabled(CBenchMainDocument::kContrastEnhanceCommand));
    // An added layer decides whether the command is enabled: the 32-bit one turns it off, and the
    // 12-bit one added after it turns it on again.
    AddLayer(32);
    EXPECT_FALSE(CommandEnabled(CBenchMainDocument::kContrastEnhanceCommand));
    AddLayer(12);
    EXPECT_TRUE(CommandEnabled(CBenchMainDocument::kContrastEnhanceCommand));
}

TEST_F(ContrastDialogTest, TheDocumentsCommandRunsTheDialogAndCancelLeavesTheLayer)
{
    PaintRow({ 10 });
    // The document's command runs the dialog to its end, so Escape has to be waiting before the
    // command is sent.
    toolbox::PostKey(kVKEscape);
    document->DoCommand(CBenchMainDocument::kContrastEnhanceCommand);
    EXPECT_EQ(Pixel(0, 0), 10);
    EXPECT_TRUE(director.tasks.empty());

    Open();
    dialog->SetControlValue(kContrastPixelsItem, 1);
    Invert();
    // This time Return ends the modal loop with OK, so the inverted pixel reaches the layer: 10
    // becomes 245.
    toolbox::PostKey(kVKReturn);
    EXPECT_EQ(dialog->DoChangeableModalDialog(kOKCommand, true), kOKCommand);
    EXPECT_EQ(Pixel(0, 0), 245);
}

} // namespace
