// The density slicing dialog on small documents: its fields and sliders on the image's own scale, the HSI mode,
// the ranges taken from the selection, the slice layers it makes, and its settings in the preferences and in
// settings files that Python's struct reads alike.

#include "CDSPreview.h"
#include "CDensitySliceDlg.h"
#include "SliceModuleFixture.h"
#include "shared/analysis/CGWorldSlicer.h"

#include "controls/CBetterPopupPane.h"
#include "controls/CColourScalePane.h"
#include "controls/CRangeSliderPane.h"
#include "controls/CValidatedText.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CLayerPanorama.h"
#include "foundation/CVariable.h"
#include "image/CImageSelection.h"
#include "support/FailureOf.h"
#include "support/NumpyScript.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Dialogs.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>

using slice_test::kBase;
using slice_test::SliceModuleFixture;

namespace {

// Runs one dialog at a time over the fixture's document. Type and Release hand it a control's
// message through ProviderChanged; the tests then compare the slicer's bounds with what the fields
// and sliders show.
class DialogTest : public SliceModuleFixture {
protected:
    void TearDown() override
    {
        // The dialog was given pointers to the fixture's document, so it has to go before the
        // fixture takes that down.
        dialog.reset();
        SliceModuleFixture::TearDown();
    }
    CDensitySliceDlg& Open()
    {
        // Closing the old dialog first lets the new one read the settings it leaves in the
        // preferences. With the assignment alone, the new dialog would be constructed while the
        // old one was still open.
        dialog.reset();
        dialog = std::make_unique<CDensitySliceDlg>(kBase, document->document.get(), document->document.get());
        return *dialog;
    }
    CValidatedText* Field(short item) { return dynamic_cast<CValidatedText*>(dialog->FindViewByID(item)); }
    void Type(short item, double value)
    {
        CValidatedText* field = Field(item);
        ASSERT_NE(field, nullptr) << item;
        // The value is put into the field first and the change announced by hand afterwards, since
        // the dialog is to find the new number in the field.
        field->SetFPValue(value);
        dialog->ProviderChanged(field, kValidatedTextChanged, nullptr);
    }
    void Release(short channel, short minimum, short maximum)
    {
        // Both ends travel in one long, the maximum in the upper 16 bits and the minimum in the
        // lower: 10 and 200 make 200 * 65536 + 10 = 13107210.
        long packed = long(maximum) * 65536 + minimum;
        dialog->ProviderChanged(dialog->GetSlider(channel), 'RNG0', &packed);
    }
    void ChooseMode(short item)
    {
        auto* popup = dynamic_cast<CBetterPopupPane*>(dialog->FindViewByID(kModeItem));
        ASSERT_NE(popup, nullptr);
        // Items count from 1 and the slicer's modes from 0, so item 1 is RGB (mode 0) and item 2
        // is HSI (mode 1).
        popup->SetSelectedItem(item, false);
    }
    std::string Label(short item)
    {
        CBetterString text;
        dialog->GetTextItemText(item, text);
        return std::string(text.View());
    }
    CGWorldSlicer& Slicer() { return *dialog->GetSlicer(); }
    std::string SettingsPath(const char* name) { return quorvex_test::TestHome().MakeFolder("settings") + "/" + name; }
    static MFileSpec SpecOf(const std::string& path)
    {
        // Opening for appending creates a missing file but keeps the bytes of an existing one, so
        // the same helper serves for writing settings and for reading them back.
        std::ofstream touch(path, std::ios::app);
        touch.close();
        FSRef ref;
        toolbox::FSRefOfPath(path, &ref);
        return MFileSpec(ref);
    }
    static void WriteBytes(const std::string& path, const std::vector<UInt8>& bytes)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    static std::vector<UInt8> ReadBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<UInt8>(std::istreambuf_iterator<char>(in), {});
    }

    std::unique_ptr<CDensitySliceDlg> dialog;
};

TEST_F(DialogTest, FieldsAndSlidersShowAndTakeThe8BitLevels)
{
    AddLayer<UInt8>("grey", 8, Ramp<UInt8>(1, 255));
    Open();
    EXPECT_FALSE(dialog->FindViewByID(kInfoItem)->IsVisible());
    EXPECT_EQ(dialog->GetSlider(0)->GetValueRange(), 255);
    // On the 8-bit scale a level fills both bytes of the bound: 128 * 257 = 0x8080. The field and
    // the slider go on showing 128.
    Type(kFirstMinItem, 128);
    EXPECT_EQ(Slicer().GetRedMin(), 0x8080);
    EXPECT_EQ(Field(kFirstMinItem)->GetFPValue(), 128);
    EXPECT_EQ(dialog->GetSlider(0)->GetMinValue(), 128);
    // The other direction: a released slider sets both bounds of its channel, here green, and the
    // fields follow.
    Release(1, 10, 200);
    EXPECT_EQ(Slicer().GetGreenMin(), 0x0A0A);
    EXPECT_EQ(Slicer().GetGreenMax(), 0xC8C8);
    EXPECT_EQ(Field(kSecondMinItem)->GetFPValue(), 10);
    EXPECT_EQ(Field(kSecondMaxItem)->GetFPValue(), 200);
    // A typed value outside the levels is not taken.
    Type(kThirdMaxItem, 300);
    EXPECT_EQ(Slicer().GetBlueMax(), 0xFFFF);
}

TEST_F(DialogTest, DeepGreyLayersAreSlicedOnTheirOwnValues)
{
    // A depth of 128 + 12 makes a deep-grey layer of 12 bits, whose levels run 0 ... 4095.
    AddLayer<UInt16>("deep", 128 + 12, Ramp<UInt16>(17, 4095));
    Open();
    ASSERT_TRUE(dialog->FindViewByID(kInfoItem)->IsVisible());
    EXPECT_NE(Label(kInfoItem).find("12"), std::string::npos) << Label(kInfoItem);
    // Position 128 is 128 / 255 * 4095 = 2055.5, cut to 2055, and position 255 reaches the top
    // exactly.
    Release(0, 128, 255);
    EXPECT_EQ(Slicer().GetRedMin(), 2055);
    EXPECT_EQ(Slicer().GetRedMax(), 4095);
    EXPECT_EQ(Field(kFirstMinItem)->GetFPValue(), 2055);
    // A value above 4095 is refused, not clamped: clamping would have made the bound 4095 instead
    // of leaving 2055.
    Type(kFirstMinItem, 5000);
    EXPECT_EQ(Slicer().GetRedMin(), 2055);
    Type(kFirstMinItem, 1000);
    EXPECT_EQ(Slicer().GetRedMin(), 1000);
    // Repeats the float arithmetic of SlicerToSlider, truncation included: 1000 / 4095 * 255 =
    // 62.3 gives 62.
    EXPECT_EQ(dialog->GetSlider(0)->GetMinValue(), short(1000.0f / 4095.0f * 255.0f));
}

TEST_F(DialogTest, HSIModeRelabelsAndRGBComesBackUnchanged)
{
    AddLayer<UInt8>("grey", 8, Ramp<UInt8>(1, 255));
    Open();
    // This red minimum has to survive the visit to HSI mode, which shows that the two modes keep
    // separate ranges behind the same three rows of fields.
    Type(kFirstMinItem, 40);
    EXPECT_EQ(Label(kFirstLabelItem), "Red:");
    ChooseMode(2);
    EXPECT_EQ(Slicer().GetMode(), 1);
    EXPECT_EQ(Label(kFirstLabelItem), "Hue:");
    EXPECT_EQ(Label(kThirdLabelItem), "Intensity:");
    auto* scale = dynamic_cast<CColourScalePane*>(dialog->FindViewByID(kSecondScaleItem));
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->GetColourMode(), CColourScalePane::kSaturationMode);
    // The row now shows the hue range, still open, and not the 40 typed for red.
    EXPECT_EQ(Field(kFirstMinItem)->GetFPValue(), 0);
    Type(kFirstMaxItem, 100);
    EXPECT_EQ(Slicer().GetHueMax(), 100 * 257);
    ChooseMode(1);
    EXPECT_EQ(Label(kFirstLabelItem), "Red:");
    EXPECT_EQ(scale->GetColourMode(), CColourScalePane::kGreenMode);
    EXPECT_EQ(Field(kFirstMinItem)->GetFPValue(), 40);
    EXPECT_EQ(Slicer().GetRedMax(), 0xFFFF);
}

TEST_F(DialogTest, GrabbingFromTheSelectionNarrowsTheRanges)
{
    CLayer* grey = AddLayer<UInt8>("grey", 8, Ramp<UInt8>(1, 255));
    Open();
    // Without a selection nothing changes.
    dialog->DoCommand(kBase + kGrabCommand);
    EXPECT_EQ(Slicer().GetRedMin(), 0);
    // The bottom and right edges of a Rect lie outside it, hence rows 2-3 and columns 3-6.
    const Rect area { 2, 3, 4, 7 }; // rows 2-3, columns 3-6: stored values 51-54 and 75-78
    document->Panorama()->GetSelection()->SetSelectionRect(&area);
    dialog->DoCommand(kBase + kGrabCommand);
    // Stored 0 is white: the levels shown are 255 - value.
    for (auto [low, high] : { std::pair { Slicer().GetRedMin(), Slicer().GetRedMax() },
             std::pair { Slicer().GetGreenMin(), Slicer().GetGreenMax() },
             std::pair { Slicer().GetBlueMin(), Slicer().GetBlueMax() } }) {
        // The inversion swaps the ends: the highest stored value, 78, gives the low level 177, and
        // the lowest, 51, gives the high level 204. The layer is grey, so all three channels get
        // the same pair.
        EXPECT_EQ(low, (255 - 78) * 257);
        EXPECT_EQ(high, (255 - 51) * 257);
    }
    EXPECT_EQ(Field(kFirstMinItem)->GetFPValue(), 255 - 78);
    (void)grey;

    AddLayer<UInt16>("deep", 128 + 12, Ramp<UInt16>(10, 4095));
    Open();
    // The selection made above still applies to the new layer. Deep-grey values are not inverted:
    // with a step of 10, the same pixels hold 510 ... 780. Red alone narrows, while green and blue
    // span the layer's 0 ... 4095.
    dialog->DoCommand(kBase + kGrabCommand);
    EXPECT_EQ(Slicer().GetRedMin(), 510);
    EXPECT_EQ(Slicer().GetRedMax(), 780);
    EXPECT_EQ(Slicer().GetGreenMin(), 0);
    EXPECT_EQ(Slicer().GetGreenMax(), 4095);
    EXPECT_EQ(Slicer().GetBlueMax(), 4095);
}

TEST_F(DialogTest, SlicingTheCurrentLayerMakesAMarkerLayerInTheTint)
{
    CLayer* deep = AddLayer<UInt16>("deep", 128 + 12, Ramp<UInt16>(100, 4095));
    Open();
    Type(kFirstMinItem, 1000);
    Type(kFirstMaxItem, 2000);
    const RGBColor red { 0xFFFF, 0, 0 };
    // The colour comes as a message without a sender, and the new layer's marker colour has to
    // match it.
    dialog->ProviderChanged(nullptr, 'cOLR', const_cast<RGBColor*>(&red));
    dialog->DoSlice();
    CLayer* slice = FindLayer("deep slice");
    ASSERT_NE(slice, nullptr);
    EXPECT_EQ(slice->GetLayerType(), 2);
    EXPECT_EQ(slice->GetLayerDepth(), 1);
    EXPECT_EQ(document->document->GetCurrentLayer(), slice);
    const RGBColor marker = slice->GetMarkerColour();
    EXPECT_EQ(marker.red, 0xFFFF);
    EXPECT_EQ(marker.green, 0);
    SInt64 made = 0, source = 0;
    slice->GetTimeStamp()->GetMicroseconds(&made);
    deep->GetTimeStamp()->GetMicroseconds(&source);
    EXPECT_EQ(made, source);
    CVariable* minimum = slice->GetUserDataByName(CBetterString("MinRedDensitySliced"));
    ASSERT_NE(minimum, nullptr);
    // Deep-grey bounds are stored unshifted. A shift by 8, which suits the 8-bit scale, would have
    // left 3 of the 1000.
    EXPECT_EQ(minimum->GetAsDouble(), 1000);
    const std::vector<UInt16> values = Ramp<UInt16>(100, 4095);
    const std::vector<UInt8> bits = MaskOf(slice);
    // Both ends belong to the range. The ramp's step of 100 hits 1000 at pixel 10 and 2000 at
    // pixel 20, so both edges are tested.
    for (size_t n = 0; n < values.size(); ++n)
        ASSERT_EQ(bits[n], values[n] >= 1000 && values[n] <= 2000) << n;
    EXPECT_TRUE(document->document->GetChanged());
}

TEST_F(DialogTest, SelectedLayersOfAnotherDepthAreSkippedAndToldOfOnce)
{
    AddLayer<UInt16>("ten", 128 + 10, Ramp<UInt16>(5, 1023), true);
    AddLayer<UInt16>("second", 128 + 12, Ramp<UInt16>(50, 4095), true);
    AddLayer<UInt16>("first", 128 + 12, Ramp<UInt16>(100, 4095), true);
    // The dialog opens on the layer added last, of 12 bits, which makes the 10-bit layer the odd
    // one out. With several layers selected, it starts out set to slice the selected ones.
    Open();
    EXPECT_EQ(dialog->GetControlValue(kCurrentLayerItem), 0);
    EXPECT_EQ(dialog->GetControlValue(kSelectedLayersItem), 1);
    Type(kFirstMinItem, 1000);
    toolbox::ForgetLastAlert();
    // The answer has to be in place before DoSlice, which puts up the alert while it runs.
    // Forgetting the last alert first makes sure that the one checked below is new.
    toolbox::AnswerNextAlert(1);
    dialog->DoSlice();
    EXPECT_EQ(toolbox::LastAlert().alertID, kBase + 1);
    // The slices follow all the source layers, in the order of their sources, and the skipped
    // layer has none.
    EXPECT_EQ(LayerNames(), (std::vector<std::string> { "ten", "second", "first", "second slice", "first slice" }));
    EXPECT_EQ(FindLayer("ten slice"), nullptr);
    const std::vector<UInt16> values = Ramp<UInt16>(50, 4095);
    const std::vector<UInt8> bits = MaskOf(FindLayer("second slice"));
    // Only the minimum was typed and the maximum is still the top, 4095, so there is no upper
    // limit to check.
    for (size_t n = 0; n < values.size(); ++n)
        ASSERT_EQ(bits[n], values[n] >= 1000) << n;
}

TEST_F(DialogTest, ASliceThatFailsTakesItsLayerAwayAgain)
{
    // The slicer takes no 16-bit colour images.
    AddLayer<UInt16>("thousands", 16, std::vector<UInt16>(size_t(width) * height, 0x7C00));
    Open();
    const long before = Manager()->CountLayers();
    // MakeSliceLayer adds the layer before it slices, so a failure of the slicer has to undo the
    // addition. The count and the name both show that nothing stayed behind.
    EXPECT_EQ(quorvex_test::FailureOf([&] { dialog->DoSlice(); }), paramErr);
    EXPECT_EQ(Manager()->CountLayers(), before);
    EXPECT_EQ(FindLayer("thousands slice"), nullptr);
}

TEST_F(DialogTest, SettingsFilesHoldTheSlicersRecordAndTheCheckBox)
{
    AddLayer<UInt8>("grey", 8, Ramp<UInt8>(1, 255));
    Open();
    Type(kFirstMinItem, 16);
    Release(2, 1, 2);
    dialog->SetControlValue(kOverlayItem, 0);
    const std::string path = SettingsPath("settings.dnsl");
    dialog->WriteSettingsFile(SpecOf(path));
    const std::vector<UInt8> written = ReadBytes(path);
    // Sixteen 16-bit words and one byte for the check box: 2 * 16 + 1 = 33.
    ASSERT_EQ(written.size(), 33u);
    if (quorvex_test::HaveNumpy()) {
        // The > makes Python pack big-endian without padding. The words start with the mode,
        // followed by minimum and maximum of red, green, blue and the three HSI ranges; the B at
        // the end is the overlay check box, switched off above.
        const std::string python = quorvex_test::NumpyOutput(
            "import struct\nprint(struct.pack('>16HB', 0, 0x1010, 0xFFFF, 0, 0xFFFF, 0x0101, 0x0202, 0, 0xFFFF, 0, "
            "0xFFFF, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0).hex())\n",
            {});
        // Two hex digits and the terminating zero.
        char hex[3];
        std::string ours;
        for (UInt8 byte : written) {
            std::snprintf(hex, sizeof hex, "%02x", byte);
            ours += hex;
        }
        EXPECT_EQ(ours + "\n", python);
    }

    // Another dialog reads it back whole; a 32-byte file leaves the check box as it is.
    dialog.reset();
    Open();
    EXPECT_EQ(dialog->GetControlValue(kOverlayItem), 0); // from the preferences
    // Switched on so that it differs from the 0 in the full file; otherwise a box left alone and a
    // box that was read would look the same.
    dialog->SetControlValue(kOverlayItem, 1);
    // The first 32 bytes are the words alone, without the check box byte.
    WriteBytes(path, std::vector<UInt8>(written.begin(), written.begin() + 32));
    dialog->ReadSettingsFile(SpecOf(path));
    EXPECT_EQ(Slicer().GetRedMin(), 0x1010);
    EXPECT_EQ(Slicer().GetBlueMax(), 0x0202);
    EXPECT_EQ(dialog->GetControlValue(kOverlayItem), 1);
    // The slider follows the file as well: 0x0202 shifted right by 8 is position 2.
    EXPECT_EQ(dialog->GetSlider(2)->GetMaxValue(), 2);
    WriteBytes(path, written);
    // The full record does carry the box, and the preview's tint follows it to opaque.
    dialog->ReadSettingsFile(SpecOf(path));
    EXPECT_EQ(dialog->GetControlValue(kOverlayItem), 0);
    EXPECT_EQ(dialog->GetPreview()->GetTintMode(), CDSPreview::kOpaqueTint);
}

TEST_F(DialogTest, DamagedSettingsAreRefusedBeforeAnythingChanges)
{
    AddLayer<UInt8>("grey", 8, Ramp<UInt8>(1, 255));
    Open();
    Type(kFirstMinItem, 7);
    const std::string path = SettingsPath("damaged.dnsl");
    // Word 0 is the mode, and the odd words 1 ... 11 are minima, each followed by its maximum. For
    // bound 1 the loop sets bytes 4 and 5, which are word 2, the red maximum.
    std::vector<UInt8> good(33, 0);
    for (size_t bound = 1; bound < 13; bound += 2) // every minimum 0, every maximum 0x0101
        good[2 * (bound + 1)] = good[2 * (bound + 1) + 1] = 1;
    std::vector<UInt8> otherKind = good;
    // The words are big-endian, so byte 1 is the low byte of the mode.
    otherKind[1] = 2; // neither RGB (0) nor HSI (1)
    // Lengths of 32 and 33 are accepted, so 31 and 34 lie just outside on either side. The last
    // case has a valid length and fails on its mode alone.
    for (const std::vector<UInt8>& bytes : { std::vector<UInt8>(good.begin(), good.begin() + 31),
             std::vector<UInt8>(34, 0), std::vector<UInt8>(), otherKind }) {
        WriteBytes(path, bytes);
        EXPECT_EQ(quorvex_test::FailureOf([&] { dialog->ReadSettingsFile(SpecOf(path)); }), kBase + kErrSettingsFile)
            << bytes.size();
        // The typed 7 and the open maximum must both still stand. Had any of the short file been
        // applied, the minimum would be 0 and the maximum 0x0101.
        EXPECT_EQ(Slicer().GetRedMin(), 0x0707);
        EXPECT_EQ(Slicer().GetRedMax(), 0xFFFF);
    }
    // The undamaged record is read without failure, so the refusals above come from the damage and
    // not from the bytes they share with it.
    WriteBytes(path, good);
    dialog->ReadSettingsFile(SpecOf(path));
    EXPECT_EQ(Slicer().GetRedMax(), 0x0101);

    // A stored record of the wrong size leaves the defaults.
    Handle stored = NewHandleClear(20);
    UpdateOrAddPrefResource('DSpp', kBase, stored, 0);
    DisposeHandle(stored);
    // Constructed directly because Open would first close the dialog that is still open, and
    // settings stored by that one could replace the damaged record before it is read.
    CDensitySliceDlg fresh(kBase, document->document.get(), document->document.get());
    EXPECT_EQ(fresh.GetSlicer()->GetRedMin(), 0);
    EXPECT_EQ(fresh.GetSlicer()->GetRedMax(), 0xFFFF);
}

// A range typed with its minimum above its maximum is kept as typed, through the preferences and a settings file,
// and slices what the slicer's rule makes of it: a hue range does not wrap, so no coloured pixel lies inside it.
TEST_F(DialogTest, AReversedHueRangeIsSavedAndReopenedAsTyped)
{
    // Pure red, green and blue (hues 0, 85 and 170 of 255) and a grey.
    std::vector<UInt32> colours;
    // The four colours repeat along the pixels, so n % 4 gives a pixel's colour and 3 is the grey.
    for (long n = 0; n < long(width) * height; ++n)
        colours.push_back(std::array<UInt32, 4> { 0xFF0000, 0x00FF00, 0x0000FF, 0x808080 }[size_t(n % 4)]);
    AddLayer<UInt32>("colours", 32, colours);
    Open();
    ChooseMode(2);
    // Red, with hue 0, tells the two readings apart: a range that wrapped from 200 round to 50
    // would take it in, one that doesn't wrap leaves it out.
    Type(kFirstMinItem, 200);
    Type(kFirstMaxItem, 50);
    ASSERT_EQ(Slicer().GetHueMin(), 200 * 257);
    ASSERT_EQ(Slicer().GetHueMax(), 50 * 257);
    const std::string path = SettingsPath("reversed.dnsl");
    dialog->WriteSettingsFile(SpecOf(path));

    // Reopened from the preferences.
    Open();
    EXPECT_EQ(Slicer().GetMode(), 1);
    EXPECT_EQ(Slicer().GetHueMin(), 200 * 257);
    EXPECT_EQ(Slicer().GetHueMax(), 50 * 257);
    EXPECT_EQ(Field(kFirstMinItem)->GetFPValue(), 200);
    EXPECT_EQ(Field(kFirstMaxItem)->GetFPValue(), 50);
    EXPECT_EQ(Label(kFirstLabelItem), "Hue:");

    // And from the file, into a dialog that had other ranges.
    ChooseMode(1);
    Type(kFirstMinItem, 3);
    Open();
    ASSERT_EQ(Slicer().GetMode(), 0);
    dialog->ReadSettingsFile(SpecOf(path));
    EXPECT_EQ(Slicer().GetMode(), 1);
    EXPECT_EQ(Slicer().GetHueMin(), 200 * 257);
    EXPECT_EQ(Slicer().GetHueMax(), 50 * 257);
    EXPECT_EQ(Field(kFirstMinItem)->GetFPValue(), 200);

    dialog->SetControlValue(kCurrentLayerItem, 1);
    dialog->DoSlice();
    CLayer* slice = FindLayer("colours slice");
    ASSERT_NE(slice, nullptr);
    const std::vector<UInt8> bits = MaskOf(slice);
    // The grey is sliced although the hue range is reversed, so the hue bounds don't keep out a
    // pixel without colour.
    for (size_t n = 0; n < bits.size(); ++n)
        ASSERT_EQ(bits[n], n % 4 == 3) << "only the grey lies inside; pixel " << n;
}

TEST_F(DialogTest, ThePreferencesKeepTheSettingsFromOneUseToTheNext)
{
    AddLayer<UInt8>("grey", 8, Ramp<UInt8>(1, 255));
    Open();
    ChooseMode(2);
    Type(kSecondMinItem, 3);
    // The stored record is the settings file's.
    const std::vector<UInt8> expected = dialog->SettingsBytes();
    dialog.reset(); // as after cancel
    Handle record = GetPrefResource('DSpp', kBase, 0);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(GetHandleSize(record), 33);
    EXPECT_EQ(std::vector<UInt8>(reinterpret_cast<UInt8*>(*record), reinterpret_cast<UInt8*>(*record) + 33), expected);
    DisposeHandle(record);
    Open();
    EXPECT_EQ(Slicer().GetMode(), 1);
    EXPECT_EQ(Slicer().GetSatMin(), 0x0303);
    EXPECT_EQ(Label(kSecondLabelItem), "Saturation:");
    EXPECT_EQ(Field(kSecondMinItem)->GetFPValue(), 3);
}

// Ranges remembered from a deeper image are scaled onto a shallower one's levels, so that they stay ranges; ranges
// within the levels, and any range on a deeper image, stay as they were.
TEST_F(DialogTest, RememberedRangesFitTheDepthOfTheLayer)
{
    AddLayer<UInt16>("sixteen", 128 + 16, Ramp<UInt16>(3001, 65535));
    Open();
    // The maximum 50000 lies above 4095, and the smallest depth that holds it has the top 65535.
    // On 12 bits, 30000 * 4095 / 65535 = 1874.6 rounds to 1875, and 50000 becomes 3124.
    Type(kFirstMinItem, 30000);
    Type(kFirstMaxItem, 50000);
    // A fully open range has to stay fully open, so 65535 must come out as exactly 4095.
    Release(1, 0, 255); // green open: 0 ... 65535
    dialog.reset();
    AddLayer<UInt16>("twelve", 128 + 12, Ramp<UInt16>(17, 4095));
    Open();
    EXPECT_EQ(Slicer().GetRedMin(), 1875);
    EXPECT_EQ(Slicer().GetRedMax(), 3124);
    EXPECT_EQ(Field(kFirstMinItem)->GetFPValue(), 1875);
    EXPECT_EQ(Field(kFirstMaxItem)->GetFPValue(), 3124);
    EXPECT_EQ(Slicer().GetGreenMin(), 0);
    EXPECT_EQ(Slicer().GetGreenMax(), 4095);
    // The starting range of the first round below; the end of each round sets it again for the
    // next.
    Type(kFirstMinItem, 100);
    Type(kFirstMaxItem, 4000);
    dialog.reset();

    const struct {
        const char* name;
        short depth;
        UInt16 minimum, maximum;
    } reopened[] = {
        { "on 12 bits again", 128 + 12, 100, 4000 },
        { "on 16 bits", 128 + 16, 100, 4000 },
        // A 12-bit range read on 10 bits spans the same part of the levels.
        { "on 10 bits", 128 + 10, 25, 999 },
    };
    // On 12 and 16 bits the maximum 4000 lies within the levels and nothing is scaled. On 10 bits
    // the top is 1023 and the range is taken as one of 4095: 100 * 1023 / 4095 = 24.98 rounds to
    // 25, and 4000 becomes 999.
    for (const auto& c : reopened) {
        SCOPED_TRACE(c.name);
        AddLayer<UInt16>(c.name, c.depth, Ramp<UInt16>(17, 1023));
        Open();
        EXPECT_EQ(Slicer().GetRedMin(), c.minimum);
        EXPECT_EQ(Slicer().GetRedMax(), c.maximum);
        dialog.reset();
        // The 10-bit round leaves 25 ... 999 behind, and 4000 can't be typed on 10 bits, so the
        // range is typed again on a 12-bit layer. Each round then starts alike, whatever the order
        // of the cases.
        AddLayer<UInt16>("back to 12", 128 + 12, Ramp<UInt16>(17, 4095));
        Open();
        Type(kFirstMinItem, 100);
        Type(kFirstMaxItem, 4000);
        dialog.reset();
    }
}

} // namespace
