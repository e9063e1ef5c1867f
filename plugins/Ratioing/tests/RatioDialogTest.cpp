/*
 * Drives the ratio dialog as a user would, by picking layers, typing into fields and sending
 * commands, then checks the layers, settings and preference record that result. Typed values take
 * effect in two steps: the field is set, then TextValuesChanged or ProviderChanged tells the
 * dialog. Settings outlive a dialog because closing one saves them and the next Open loads them,
 * which several tests use to look at the kept state. Expected pixels are computed with the
 * dialog's own ratio table, so these tests check how the table is applied and calibrated, not how
 * it is filled.
 */
#include "CHardLimitsDlgDirector.h"
#include "RatioFixture.h"

#include "controls/CRangeSliderPane.h"
#include "controls/CValidatedText.h"
#include "foundation/CVariable.h"
#include "foundation/CVariableList.h"
#include "foundation/Failure.h"
#include "image/CDensityCalibration.h"
#include "plugin-host/PlugInInterface.h"
#include "support/FailureOf.h"
#include "toolbox/base/PixelComponents.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ratio_test;
using quorvex_test::FailureOf;

namespace {

// Each test starts from the fixture's document, and Count includes every layer in its manager, so
// expected counts must include the source layers. Noise8 fills one whole layer; numerator and
// denominator need different seeds to get ratios other than 1.
class RatioDialogTest : public RatioFixture {
protected:
    size_t Count() const { return size_t(Manager()->CountLayers()); }
    std::vector<UInt8> Noise8(unsigned seed) const { return Noise<UInt8>(size_t(width) * height, seed, 0xFF); }
};

TEST_F(RatioDialogTest, TheHostTellsTheModuleTheApplicationStartsSoItKnowsThePaletteFiles)
{
    // The host tells only modules with windows that the application starts; the palette files of the result's
    // colour-table choices are found then.
    EXPECT_TRUE(record->WillHandleMessage(kPlugMsgAppStartingUp));
    // Tested before the start-up call, so that the handler found afterwards can only come from
    // that call.
    EXPECT_EQ(module->GetPaletteHandler(), nullptr);
    module->AppStartingUp();
    EXPECT_NE(module->GetPaletteHandler(), nullptr);
}

TEST_F(RatioDialogTest, MakeAddsTheRatioAndItsModulatedCompanion)
{
    const std::vector<UInt8> gfp = Noise8(1), cfp = Noise8(2);
    // The stamps add up to an odd number on purpose: 3000001 / 2 is 1500000.5, and the integer
    // average drops the half.
    CLayer* numerator = AddLayer("GFP", 8, gfp, 1000001);
    CLayer* denominator = AddLayer("CFP", 8, cfp, 2000000);
    Open();
    EXPECT_FALSE(dialog->GetControlState(kRatioMakeItem)) << "no pair chosen yet";
    Pick(1, numerator);
    EXPECT_FALSE(dialog->GetControlState(kRatioMakeItem)) << "only one list chosen";
    EXPECT_EQ(dialog->GetPreviewLayer(), nullptr);
    Pick(2, denominator);
    EXPECT_TRUE(dialog->GetControlState(kRatioMakeItem));
    ASSERT_NE(dialog->GetPreviewLayer(), nullptr);
    EXPECT_EQ(Count(), 2u) << "the preview stays out of the document";

    dialog->SetControlValue(kModulationItem, kModulateAverage);
    dialog->DoCommand(kBase + kMakeRatioCommand);
    // Two source layers, the ratio and its companion. The preview layer is still not counted.
    ASSERT_EQ(Count(), 4u);
    CLayer* ratio = FindLayer("GFP/CFP");
    CLayer* modulated = FindLayer("(GFP/CFP) IM (GFP Avg. CFP)");
    ASSERT_NE(ratio, nullptr);
    ASSERT_NE(modulated, nullptr);
    EXPECT_EQ(Manager()->GetLastAddedLayer(), modulated) << "the companion goes in after the ratio";
    SInt64 stamp = 0;
    ratio->GetTimeStamp()->GetMicroseconds(&stamp);
    EXPECT_EQ(stamp, 1500000) << "the integer average of the two";
    modulated->GetTimeStamp()->GetMicroseconds(&stamp);
    EXPECT_EQ(stamp, 1500000);
    EXPECT_EQ(modulated->GetImage()->GetDepth(), 32);

    // 8-bit indices are white at 0: the table takes intensities (255 - index) and gives one back.
    const CRatioTable* table = dialog->GetRatioTable();
    const std::vector<UInt8> got = ValuesOf<UInt8>(*ratio->GetImage());
    // Indices are inverted on the way in and out. Indices 55 and 155 are intensities 200 and 100,
    // so the cell read is Cell(200, 100), and its value is inverted again before it is stored.
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], 255 - table->Cell(255 - gfp[i], 255 - cfp[i])) << i;

    CDensityCalibration* calibration = ratio->GetDensityCalibration();
    ASSERT_EQ(calibration->GetNumOfSteps(), 1);
    EXPECT_EQ(calibration->at(0).GetOutputUnits(), "Ratio units");
    // The calibration reads the pixels as they were computed: index 1 is the top of the range, 254 its bottom, and
    // every pixel in the range within half a step of its pair's ratio.
    EXPECT_NEAR(calibration->GetMappedValueFor(1), 3.0, 1e-9);
    EXPECT_NEAR(calibration->GetMappedValueFor(254), 0.1, 1e-9);
    // Indices 1 to 254 span the range in 253 steps of about 0.01146. For a ratio of 2.0 the
    // nearest index is 88, which reads as 3.0 - 87 * 0.01146, about 2.0028 and so within half a
    // step.
    const double step = (3.0 - 0.1) / 253;
    for (size_t i = 0; i < got.size(); ++i) {
        // Indices 0 and 255 lie outside the calibrated range and have no such bound. A denominator
        // index of 255 is intensity 0, which would divide by zero below.
        if (got[i] >= 1 && got[i] <= 254 && cfp[i] != 255) {
            ASSERT_NEAR(
                calibration->GetMappedValueFor(got[i]), double(255 - gfp[i]) / double(255 - cfp[i]), step / 2 + 1e-9)
                << i;
        }
    }
    for (const char* name : { "RatioMin", "RatioMax", "Threshold1", "Threshold2" })
        EXPECT_NE(ratio->GetUserDataByName(CBetterString(name)), nullptr) << name;
    EXPECT_NEAR(ratio->GetUserDataByName(CBetterString("RatioMax"))->GetAsDouble(), 3.0, 1e-6);
}

TEST_F(RatioDialogTest, LogarithmicCalibrationsAreFormulas)
{
    CLayer* a = AddLayer("A", 8, Noise8(3));
    CLayer* b = AddLayer("B", 8, Noise8(4));
    auto* deepA = AddLayer("DA", 12, Noise<UInt16>(size_t(width) * height, 5, 0xFFF));
    for (bool deep : { false, true }) {
        // The last argument false asks for the logarithmic form. Both depths get the same range of
        // 1 to 4 but run in opposite directions: 8-bit index 1 is the top of the range, while deep
        // value 1 is the bottom.
        CRatioDlgDirector::AddDensityCalibrationTo(deep ? deepA : a, 1.0, 4.0, false);
        const CDensityCalibrationStep& step = (deep ? deepA : a)->GetDensityCalibration()->at(0);
        EXPECT_TRUE(step.GetFormulaOn());
        // ln 4 over the 4093 steps from 1 to 4094, or the 253 from 254 down to 1.
        EXPECT_EQ(std::string(step.GetFunctionStr().View()),
            deep ? "exp(0.000338699*(x - 1) - 0)" : "exp(-0.00547942*(x - 254) - 0)")
            << "ln 1 is 0: the last term is written with a minus";
        // The formula holds its factor to six digits, and that rounding is multiplied by the
        // distance from the end where the exponent is 0. The far end therefore gets a tolerance of
        // 1e-4, while the near end is exp(0) and can be held to 1e-9.
        EXPECT_NEAR(step.GetMappedValueFor(deep ? 4094 : 1), 4.0, 1e-4);
        EXPECT_NEAR(step.GetMappedValueFor(deep ? 1 : 254), 1.0, 1e-9);
    }
    EXPECT_NE(b, nullptr);
    // A 32-bit layer cannot take a density calibration, even a linear one, and the call must fail
    // instead of leaving the layer uncalibrated.
    EXPECT_EQ(FailureOf([&] {
        CRatioDlgDirector::AddDensityCalibrationTo(
            AddLayer("C", 32, std::vector<UInt32>(size_t(width) * height)), 1, 2, true);
    }),
        kAssertionFailure);
}

TEST_F(RatioDialogTest, DeepPairsAreRatioedAtTheirDepthOrNotAtAll)
{
    const size_t count = size_t(width) * height;
    CLayer* a12 = AddLayer("A12", 12, Noise<UInt16>(count, 7, 0xFFF));
    CLayer* b12 = AddLayer("B12", 12, Noise<UInt16>(count, 8, 0xFFF));
    CLayer* b14 = AddLayer("B14", 14, Noise<UInt16>(count, 9, 0x3FFF));
    CLayer* grey = AddLayer("G", 8, Noise8(10));
    Open();
    Pick(1, a12);
    Pick(2, b12);
    EXPECT_EQ(dialog->GetDepthMix(), 11);
    EXPECT_TRUE(dialog->GetControlState(kRatioMakeItem));
    dialog->DoCommand(kBase + kMakeRatioCommand);
    CLayer* ratio = FindLayer("A12/B12");
    ASSERT_NE(ratio, nullptr);
    auto* deep = dynamic_cast<CDeepGrayGWorld*>(ratio->GetImage());
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->GetBitsDepth(), 12);
    auto expected = MakeDeep(12, width, height);
    // The dialog stays open after Make, so its table still holds the range the layer was made
    // with. Running the same table over the source images gives the expected pixels; the result 0
    // means success.
    ASSERT_EQ(dialog->GetRatioTable()->RatioDeepGrayGWorlds(dynamic_cast<CDeepGrayGWorld*>(a12->GetImage()),
                  dynamic_cast<CDeepGrayGWorld*>(b12->GetImage()), expected.get(), 12),
        0);
    EXPECT_EQ(ValuesOf<UInt16>(*deep), ValuesOf<UInt16>(*expected));
    // Value 1 is the bottom of the range, 4094 its top, and each value in the range reads within half a step of
    // its pair's ratio.
    const CDensityCalibration* calibration = ratio->GetDensityCalibration();
    EXPECT_NEAR(calibration->GetMappedValueFor(1), 0.1, 1e-9);
    EXPECT_NEAR(calibration->GetMappedValueFor(4094), 3.0, 1e-9);
    const std::vector<UInt16> got = ValuesOf<UInt16>(*deep), n = ValuesOf<UInt16>(*a12->GetImage()),
                              d = ValuesOf<UInt16>(*b12->GetImage());
    for (size_t i = 0; i < got.size(); ++i) {
        // Results 0 and 4095 lie outside the calibrated values 1 to 4094, so they are skipped, as
        // are source pixels of 4095. For 2000 over 1000 the nearest value is 2683, which reads as
        // 0.1 + 2682 * 2.9 / 4093, about 2.0003; half a step is about 0.00035.
        if (got[i] >= 1 && got[i] <= 4094 && n[i] != 4095 && d[i] != 4095) {
            ASSERT_NEAR(calibration->GetMappedValueFor(got[i]), double(n[i]) / d[i], 2.9 / 4093 / 2 + 1e-9) << i;
        }
    }

    // Deep layers of unequal depth: Make is disabled and the dialog says why; make adds nothing.
    const size_t before = size_t(Manager()->CountLayers());
    Pick(2, b14);
    EXPECT_FALSE(dialog->GetControlState(kRatioMakeItem));
    CBetterString why;
    dialog->GetTextItemText(kPairStatusItem, why);
    EXPECT_NE(why.length(), 0);
    // The command is sent directly, past the disabled button, so the command itself must refuse
    // the pair.
    dialog->DoCommand(kBase + kMakeRatioCommand);
    EXPECT_EQ(size_t(Manager()->CountLayers()), before);

    // A deep numerator over an 8-bit denominator cannot be ratioed.
    Pick(2, grey);
    // Mix 9 is one of the depth mixes that cannot be ratioed, unlike the 11 of two deep layers
    // above.
    EXPECT_EQ(dialog->GetDepthMix(), 9);
    EXPECT_FALSE(dialog->GetControlState(kRatioMakeItem));
    dialog->DoCommand(kBase + kMakeRatioCommand);
    EXPECT_EQ(size_t(Manager()->CountLayers()), before);
}

TEST_F(RatioDialogTest, SixteenBitColourPairsAreComputed)
{
    using namespace toolbox;
    const size_t count = size_t(width) * height;
    std::vector<UInt16> a(count), b(count);
    for (size_t i = 0; i < count; ++i) {
        // The first pixel already has edge cases: a red numerator of 0 and a green denominator of
        // 0. Red and green change from pixel to pixel, while blue stays at 31 over 1, far above
        // the default maximum of 3.0.
        a[i] = UInt16(Pixel16(UInt32(i % 32), 20, 31));
        b[i] = UInt16(Pixel16(10, UInt32((i * 7) % 32), 1));
    }
    CLayer* numerator = AddLayer("A", 16, a);
    CLayer* denominator = AddLayer("B", 16, b);
    Open();
    Pick(1, numerator);
    Pick(2, denominator);
    EXPECT_EQ(dialog->GetDepthMix(), 6);
    dialog->DoCommand(kBase + kMakeRatioCommand);
    CLayer* ratio = FindLayer("A/B");
    ASSERT_NE(ratio, nullptr);
    ASSERT_EQ(ratio->GetImage()->GetDepth(), 32);
    const CRatioTable* table = dialog->GetRatioTable();
    const std::vector<UInt32> got = ValuesOf<UInt32>(*ratio->GetImage());
    for (size_t i = 0; i < count; ++i) {
        // The table is indexed by 8-bit components, so both pixels are widened to 32-bit colour
        // first and each component is then looked up by itself. Looking up the raw 5-bit values
        // would read other cells.
        const UInt32 n = Pixel16To32(a[i]), d = Pixel16To32(b[i]);
        const UInt32 want = Pixel32(table->Cell(int(Red32(n)), int(Red32(d))),
            table->Cell(int(Green32(n)), int(Green32(d))), table->Cell(int(Blue32(n)), int(Blue32(d))));
        ASSERT_EQ(got[i] & ComponentsMask(32), want) << i;
    }
    EXPECT_EQ(ratio->GetDensityCalibration()->GetNumOfSteps(), 0) << "a colour ratio carries no calibration";
}

TEST_F(RatioDialogTest, SettingsFilesRoundTripAndBadOnesChangeNothing)
{
    Open();
    EXPECT_EQ(dialog->Settings().minRatio, 0.1) << "a first run";
    EXPECT_EQ(dialog->Settings().hardMax, 10.0);
    dialog->GetText(kMinRatioTextItem)->SetFPValue(0.5);
    dialog->GetText(kMaxRatioTextItem)->SetFPValue(2.5);
    dialog->GetText(kThreshold1TextItem)->SetFPValue(12);
    dialog->GetText(kThreshold2TextItem)->SetFPValue(34);
    // All four fields are filled before any is reported, so the dialog never sees one new value
    // beside an old one still waiting in another field.
    for (short item : { kMinRatioTextItem, kMaxRatioTextItem, kThreshold1TextItem, kThreshold2TextItem })
        dialog->TextValuesChanged(dialog->GetText(item));
    dialog->SetControlValue(kLogarithmicItem, 1);
    dialog->SetControlValue(kModulationItem, kModulateBrighter);
    EXPECT_EQ(dialog->Settings().mappingType, 1);
    MFileSpec file = FileNamed("ratio settings");
    dialog->WriteSettingsFile(file);
    EXPECT_EQ(file.GetType(), kRatioRecordType);
    EXPECT_EQ(file.GetCreator(), kRatioFileCreator);

    Open();
    EXPECT_EQ(dialog->Settings().minRatio, 0.5) << "the state the last dialog kept";
    // The minimum and the modulation choice are moved away from what the file holds, so that the
    // checks after reading can pass only if the file really restores them.
    dialog->GetText(kMinRatioTextItem)->SetFPValue(0.2);
    dialog->TextValuesChanged(dialog->GetText(kMinRatioTextItem));
    dialog->SetControlValue(kModulationItem, kModulateNone);
    dialog->ReadSettingsFile(file);
    const TRatioSettings& loaded = dialog->Settings();
    EXPECT_EQ(loaded.minRatio, 0.5);
    EXPECT_EQ(loaded.maxRatio, 2.5);
    EXPECT_EQ(loaded.threshold1, 12);
    EXPECT_EQ(loaded.threshold2, 34);
    EXPECT_EQ(loaded.mappingType, 1);
    EXPECT_EQ(dialog->GetControlValue(kModulationItem), kModulateBrighter);
    EXPECT_EQ(dialog->GetRatioTable()->GetMinRatio(), 0.5) << "the table follows";

    // Encoding does not check its input, which makes it possible to build a record of the right
    // length and version whose minimum of 0 is refused on reading.
    const auto bytes = [] {
        TRatioSettings bad;
        bad.minRatio = 0;
        return EncodeRatioRecord(bad, TRatioItems {});
    }();
    struct Bad {
        const char* name;
        std::string contents;
    } files[] = {
        { "minimum 0", std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()) },
        { "60 bytes", std::string(60, '\1') },
        { "empty", std::string() },
        { "a 74-byte file of version 1",
            [&] {
                std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
                // Offset 3 is the low byte of the big-endian version number, so the record now
                // claims version 1, whose length is 54 and not 74.
                text[3] = 1;
                return text;
            }() },
    };
    for (const Bad& bad : files) {
        const std::string name = std::string("bad ") + bad.name;
        std::ofstream(filesFolder + "/" + name, std::ios::binary) << bad.contents;
        MFileSpec spoilt = FileNamed(name);
        // Every bad file must give the same error and leave both the settings and the table alone.
        // The settings survive because decoding writes to the caller's record only on success.
        EXPECT_EQ(FailureOf([&] { dialog->ReadSettingsFile(spoilt); }), kBase + kErrSettingsFile) << bad.name;
        EXPECT_EQ(dialog->Settings().minRatio, 0.5) << bad.name;
        EXPECT_EQ(dialog->GetRatioTable()->GetMinRatio(), 0.5) << bad.name;
    }
}

TEST_F(RatioDialogTest, StateIsKeptWhenTheDialogGoes)
{
    Open();
    dialog->GetText(kMaxRatioTextItem)->SetFPValue(4.0);
    dialog->TextValuesChanged(dialog->GetText(kMaxRatioTextItem));
    // Closing without any Make or OK is enough to save the state, so the preference record is read
    // only after this line.
    dialog.reset(); // cancelled
    Handle saved = GetPrefResource(kRatioRecordType, short(kBase + kRatioPrefOffset), 0);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(GetHandleSize(saved), Size(kRatioRecordLength));
    TRatioRecord record;
    EXPECT_TRUE(DecodeRatioRecord(reinterpret_cast<const UInt8*>(*saved), kRatioRecordLength, record));
    EXPECT_EQ(record.settings.maxRatio, 4.0);
    DisposeHandle(saved);

    // A version-2 record gives the modulation choice 1; saving writes version 3 again.
    auto v3 = EncodeRatioRecord(record.settings, TRatioItems { 2, 1, 1, 1, Point { -1, -1 }, Point { -1, -1 }, 6 });
    // The version number has to be lowered along with the length, or decoding would refuse the 72
    // bytes for still claiming version 3.
    v3[3] = 2;
    Handle v2 = NewHandle(kRatioRecordV2Length);
    std::memcpy(*v2, v3.data(), kRatioRecordV2Length);
    UpdateOrAddPrefResource(kRatioRecordType, short(kBase + kRatioPrefOffset), v2, 0);
    DisposeHandle(v2);
    Open();
    EXPECT_EQ(dialog->Settings().maxRatio, 4.0);
    EXPECT_EQ(dialog->GetControlValue(kModulationItem), kModulateNone);
    EXPECT_EQ(dialog->GetControlValue(kPreviewScaleItem), 2);
    dialog.reset();
    saved = GetPrefResource(kRatioRecordType, short(kBase + kRatioPrefOffset), 0);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(GetHandleSize(saved), Size(kRatioRecordLength));
    DisposeHandle(saved);
}

// Ends the table cannot take (0 or below, or a lower end not below the upper one) are refused where they are typed:
// the text shows the end kept, and the table, the next layer's calibration and the saved state keep one range.
TEST_F(RatioDialogTest, RatioEndsThatLeaveNoRangeAreRefusedWhereTheyAreTyped)
{
    Open();
    dialog->ApplyHardLimits(0.0, 10.0, { 0, 255, 0, 255 });
    EXPECT_EQ(dialog->Settings().hardMin, 0.01) << "no ratio limit of 0";
    // The maximum is moved off its default of 3.0, so that a refused entry falling back to the
    // default would not pass for one that keeps the current value.
    dialog->GetText(kMaxRatioTextItem)->SetFPValue(4.0);
    dialog->TextValuesChanged(dialog->GetText(kMaxRatioTextItem));
    struct Case {
        short item;
        double value;
    };
    // Each end is tried equal to the other end and then beyond it, because equal ends leave no
    // range either. A refused entry changes nothing, so every case starts again from 0.1 to 4.0.
    const Case cases[] = { { kMinRatioTextItem, 4.0 }, { kMinRatioTextItem, 5.0 }, { kMaxRatioTextItem, 0.1 },
        { kMaxRatioTextItem, 0.05 } };
    for (const Case& c : cases) {
        CValidatedText* text = dialog->GetText(c.item);
        text->SetFPValue(c.value);
        dialog->TextValuesChanged(text);
        EXPECT_EQ(dialog->Settings().minRatio, 0.1) << c.item << " " << c.value;
        EXPECT_EQ(dialog->Settings().maxRatio, 4.0) << c.item << " " << c.value;
        EXPECT_EQ(text->GetFPValue(), c.item == kMinRatioTextItem ? 0.1 : 4.0) << c.item << " " << c.value;
        EXPECT_EQ(dialog->GetRatioTable()->GetMinRatio(), 0.1);
        EXPECT_EQ(dialog->GetRatioTable()->GetMaxRatio(), 4.0);
    }
    // A lowest ratio of 0 or below becomes the lowest limit.
    for (double typed : { 0.0, -1.0 }) {
        dialog->GetText(kMinRatioTextItem)->SetFPValue(typed);
        dialog->TextValuesChanged(dialog->GetText(kMinRatioTextItem));
        EXPECT_EQ(dialog->Settings().minRatio, 0.01) << typed;
        EXPECT_EQ(dialog->GetText(kMinRatioTextItem)->GetFPValue(), 0.01) << typed;
        EXPECT_EQ(dialog->GetRatioTable()->GetMinRatio(), 0.01) << typed;
    }
    dialog.reset();
    Open();
    EXPECT_EQ(dialog->Settings().minRatio, 0.01);
    EXPECT_EQ(dialog->Settings().maxRatio, 4.0) << "the state kept is the one shown";
}

TEST_F(RatioDialogTest, NewHardLimitsClampTheRangeAndTheThresholds)
{
    Open();
    CRangeSliderPane* slider = dialog->GetRangeSlider();
    ASSERT_NE(slider, nullptr);
    // The scale is slider units per unit of ratio, here the slider's value range divided by the
    // 9.99 between the default hard limits.
    EXPECT_NEAR(dialog->GetSliderScale(), slider->GetValueRange() / (10.0 - 0.01), 1e-12);
    // The default range of 0.1 to 3.0 sticks out at both ends of the new limits, and threshold 1
    // starts at 0, below its new low limit of 10, so all three have to move. The range checks
    // leave a margin of 1e-9 for rounding on the way through the slider.
    dialog->ApplyHardLimits(1.0, 2.0, { 10, 200, 0, 255 });
    EXPECT_EQ(dialog->Settings().hardMin, 1.0);
    EXPECT_GE(dialog->Settings().minRatio, 1.0 - 1e-9) << "the range follows the clamped thumbs";
    EXPECT_LE(dialog->Settings().maxRatio, 2.0 + 1e-9);
    EXPECT_GE(dialog->Settings().threshold1, 10);
    dialog->ApplyHardLimits(3.0, 3.0, { 10, 200, 0, 255 });
    EXPECT_EQ(dialog->Settings().hardMin, 1.0) << "limits without room between them are refused";
}

TEST_F(RatioDialogTest, HardLimitsDialogReadsBackItsValuesAndGuardsOK)
{
    CHardLimitsDlgDirector limits(short(kBase + kHardLimitsDialogOffset), document->document.get());
    limits.IHardLimitsDlgDirector();
    double lower = 0.01, upper = 10.0;
    UInt16 t[4] = { 0, 255, 0, 255 };
    limits.SetLimits(&lower, &upper, &t[0], &t[1], &t[2], &t[3]);
    double l2 = 0, u2 = 0;
    UInt16 r[4] = {};
    limits.GetLimits(&l2, &u2, &r[0], &r[1], &r[2], &r[3]);
    EXPECT_EQ(l2, 0.01);
    EXPECT_EQ(u2, 10.0);
    EXPECT_EQ(r[1], 255);
    auto* lowerA = dynamic_cast<CValidatedText*>(limits.FindViewByID(kLowerThreshold1Item));
    ASSERT_NE(lowerA, nullptr);
    // GetLimits reads the fields afresh on each call, so a value set in the text shows up without
    // any notification. Only the OK button, tested below, waits for one.
    lowerA->SetFPValue(12.7);
    limits.GetLimits(&l2, &u2, &r[0], &r[1], &r[2], &r[3]);
    EXPECT_EQ(r[0], 12) << "truncated towards zero";

    auto* upperRatio = dynamic_cast<CValidatedText*>(limits.FindViewByID(kUpperRatioItem));
    // Equal to the lower limit of 0.01, so there is no room between the two and OK must be
    // disabled.
    upperRatio->SetFPValue(0.01);
    // Setting the value in code does not report that the field lost the focus, so the test sends
    // that message itself; the OK button is judged again on it.
    limits.ProviderChanged(upperRatio, kResignedGopher, nullptr);
    EXPECT_FALSE(limits.GetControlState(kHardLimitsOKItem));
    upperRatio->SetFPValue(5);
    limits.ProviderChanged(upperRatio, kResignedGopher, nullptr);
    EXPECT_TRUE(limits.GetControlState(kHardLimitsOKItem));
    auto* lowerRatio = dynamic_cast<CValidatedText*>(limits.FindViewByID(kLowerRatioItem));
    ASSERT_NE(lowerRatio, nullptr);
    // Here 0 is below the upper limit of 5, so the order is right and only the rule that a limit
    // must be above 0 can disable OK.
    lowerRatio->SetFPValue(0);
    limits.ProviderChanged(lowerRatio, kResignedGopher, nullptr);
    EXPECT_FALSE(limits.GetControlState(kHardLimitsOKItem)) << "no ratio is 0";
}

} // namespace
