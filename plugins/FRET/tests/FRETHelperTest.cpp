/*
 * Checks how FRET settings are restored and saved, and what a run adds to a document. The tests
 * set up a helper through its setters or a preference record written by hand, call RestoreState or
 * DoFRET, and then look at the helper, at the new layer's pixels, calibration and user data, or at
 * the document's layers. The base fixture clears the preferences before and after each test, so
 * stored settings do not pass from one to the next. The failure tests compare the document before
 * and after the run.
 */
#include "CFRETHelper.h"
#include "CFRETTool.h"
#include "FRETCalculators.h"
#include "FRETFixture.h"
#include "FRETImages.h"

#include "foundation/CStringVariable.h"
#include "foundation/CTimeStamp.h"
#include "foundation/CVariableList.h"
#include "foundation/Preferences.h"
#include "image/CDensityCalibration.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "image/tests/LayerTestSupport.h"
#include "support/CompiledResources.h"
#include "support/FailureOf.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern short gRB;

using namespace fret_test;

namespace {

// The caller owns the handle and has to dispose of it.
Handle HandleOf(const std::vector<UInt8>& bytes)
{
    Handle h = NewHandle(Size(bytes.size()));
    // The block is reached through one dereference of the handle. Nothing is allocated during the
    // copy, so the block cannot move under it.
    std::copy(bytes.begin(), bytes.end(), reinterpret_cast<UInt8*>(*h));
    return h;
}

void StoreRecord(const std::vector<UInt8>& bytes)
{
    Handle h = HandleOf(bytes);
    // The type and ID are those the helper restores from, so the next RestoreState meets exactly
    // these bytes, valid or not.
    UpdateOrAddPrefResource(kFRETRecordType, short(gRB + kFRETSettingsPrefOffset), h, 0);
    DisposeHandle(h);
}

class FRETHelperTest : public FRETFixture {
protected:
    FRETHelperTest()
    {
        // 6 by 4 gives 24 pixels, the length of the value vectors in these tests. The size is set
        // in the constructor because the base SetUp already makes the document with it.
        width = 6;
        height = 4;
    }

    // Hides the base fixture's AddLayer: these layers are 16-bit deep grey, take a value for each
    // pixel and a time stamp, and are neither selected nor deselected.
    CLayer* AddLayer(const char* name, const std::vector<UInt16>& values, SInt64 microseconds)
    {
        auto* layer = new CLayer(&Manager(), kImageLayer, short(128 + 16));
        Manager().AddLayer(layer);
        layer->SetLayerName(CBetterString(name));
        layer->GetTimeStamp()->SetMicroseconds(microseconds);
        imageops_test::SetValues(*layer->GetImage(), values);
        return layer;
    }

};

double NumberOf(const CLayer& layer, const char* name)
{
    CVariable* variable = layer.GetUserDataByName(CBetterString(name));
    // A missing variable yields a number that no test expects, so the comparison fails instead of
    // a null pointer being followed.
    return variable ? double(variable->GetAsFloat()) : -12345.0;
}

} // namespace

TEST_F(FRETHelperTest, RestoringClampsWhatTheRecordHolds)
{
    TFRETSettings stored;
    // 70000 fits the record's 32 bits but not a 16-bit intensity, so each threshold must come back
    // as 65535.
    stored.donorThreshold = stored.acceptorThreshold = stored.fretThreshold = 70000;
    stored.bleedthroughA = 0.5;
    // Both values lie just outside their ranges: the layer option 0 must rise to 1 and the
    // acquisition order 3 must fall to 2.
    stored.imrLayer = 0;
    stored.acquisitionOrder = 3;
    struct Case {
        UInt32 method;
        UInt32 clutIndex;
        UInt32 expectedMethod;
        UInt32 expectedClut;
    };
    // The highest colour-table index expected to be kept; 1000 has to be cut down to it.
    const UInt32 lastItem = CFRETHelper::GetPaletteFileCount() + 2;
    // Methods 0 and 9 move to the nearest end of 1 to 4, while 2 passes unchanged. Each case
    // likewise pairs its method with a colour-table index inside or beyond the limit.
    for (const Case& c : { Case { 0, 0, 1, 0 }, Case { 9, 1, 4, 1 }, Case { 2, 1000, 2, lastItem } }) {
        stored.method = c.method;
        stored.clutIndex = c.clutIndex;
        const auto bytes = EncodeFRETSettings(stored);
        StoreRecord({ bytes.begin(), bytes.end() });
        CFRETHelper helper;
        helper.RestoreState();
        EXPECT_EQ(helper.GetFRETMethod(), c.expectedMethod);
        EXPECT_EQ(helper.GetCLUTIndex(), c.expectedClut);
        EXPECT_EQ(helper.GetDonorThreshold(), 65535);
        EXPECT_EQ(helper.GetAcceptorThreshold(), 65535);
        EXPECT_EQ(helper.GetFRETThreshold(), 65535);
        EXPECT_EQ(helper.GetBleedthroughA(), 0.5);
        EXPECT_EQ(helper.GetIMRLayer(), 1u);
        EXPECT_EQ(helper.GetAcquisitionOrder(), 2u);
    }
}

TEST_F(FRETHelperTest, ADamagedRecordKeepsTheSettingsAndSavingReplacesIt)
{
    // 40 bytes instead of 56, so the decoder refuses the record by its length.
    StoreRecord(std::vector<UInt8>(40, 0));
    CFRETHelper helper;
    // Set before restoring, and different from the record's default of 1.0, so the test can tell
    // kept settings from reset ones.
    helper.SetBleedthroughB(0.125);
    helper.RestoreState();
    EXPECT_EQ(helper.GetBleedthroughB(), 0.125);
    EXPECT_EQ(helper.GetFRETMethod(), 1u);
    helper.SetFRETMethod(3);
    helper.SaveState();
    Handle saved = GetPrefResource(kFRETRecordType, short(gRB + kFRETSettingsPrefOffset), 0);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(GetHandleSize(saved), Size(kFRETSettingsRecordLength));
    DisposeHandle(saved);
    // A second helper starts with method 1, so the 3 read below has to come from the stored
    // record.
    CFRETHelper restored;
    restored.RestoreState();
    EXPECT_EQ(restored.GetBleedthroughB(), 0.125);
    EXPECT_EQ(restored.GetFRETMethod(), 3u);
}

TEST_F(FRETHelperTest, ARunMakesTheFRETLayerWithItsCalibrationAndUserData)
{
    const auto donorValues = imageops_test::Noise<UInt16>(24, 1, 0xFFFF);
    const auto acceptorValues = imageops_test::Noise<UInt16>(24, 2, 0xFFFF);
    const auto fretValues = imageops_test::Noise<UInt16>(24, 3, 0xFFFF);
    CLayer* donor = AddLayer("donor", donorValues, 1);
    CLayer* acceptor = AddLayer("acceptor", acceptorValues, 2);
    CLayer* fret = AddLayer("fret", fretValues, 4);
    CFRETHelper helper;
    helper.SetFRETMethod(2);
    // The two factors differ, so that a swap of donor and acceptor would show in the pixels and in
    // the user data.
    helper.SetBleedthroughA(0.25);
    helper.SetBleedthroughB(0.5);
    helper.SetDonorThreshold(100);
    helper.SetAcceptorThreshold(200);
    helper.SetFRETThreshold(300);
    // A logarithmic output needs a minimum above 0.
    helper.SetMinNetOutput(0.001);
    helper.SetMaxNetOutput(1.0);
    helper.SetLogarithmic(true);
    CLayer* made = helper.DoFRET(*donor, *acceptor, *fret, GetCTable(40), Manager());
    ASSERT_NE(made, nullptr);

    CBetterString name;
    made->GetLayerName(name);
    EXPECT_STREQ(name, "FRET-N");
    SInt64 stamp = 0;
    made->GetTimeStamp()->GetMicroseconds(&stamp);
    EXPECT_EQ(stamp, 2);

    // The pixels are the tool's.
    auto expected = MakeOutput(width, height);
    // The tool is run directly with the helper's own info. This checks that DoFRET passes on the
    // right layers and settings and picks the right calculator, not the formula itself.
    CFRETTool<CFRETNCalculator>().ApplyTool(
        helper.MakeInfo(), *donor->GetImage(), *acceptor->GetImage(), *fret->GetImage(), *expected);
    EXPECT_EQ(imageops_test::ValuesOf<UInt16>(*made->GetImage()), imageops_test::ValuesOf<UInt16>(*expected));

    const CDensityCalibration* calibration = made->GetDensityCalibration();
    ASSERT_NE(calibration, nullptr);
    ASSERT_EQ(calibration->size(), 1u);
    // The slope is ln(1.0 / 0.001) / 65535 = 6.90776 / 65535 = 0.000105406, and the offset is
    // ln(0.001) = -6.90776.
    EXPECT_STREQ(calibration->front().GetFunctionStr(), "exp( 0.000105406 * x + -6.90776)");
    EXPECT_STREQ(calibration->front().GetOutputUnits(), "FRET-N units");
    // The formula's numbers have six significant digits.
    EXPECT_NEAR(calibration->GetMappedValueFor(0.0), 0.001, 0.001 * 1e-5);
    // The rounded slope gives 0.000105406 * 65535 = 6.90778, so the result is about exp(0.00002) =
    // 1.00002, within the tolerance.
    EXPECT_NEAR(calibration->GetMappedValueFor(65535.0), 1.0, 5e-5);

    CVariable* method = made->GetUserDataByName(CBetterString("FRETMethod"));
    ASSERT_NE(method, nullptr);
    EXPECT_STREQ(method->GetAsCString(), "FRET-N");
    // Factor B belongs to the donor and factor A to the acceptor.
    EXPECT_EQ(NumberOf(*made, "DonorBleedthrough"), 0.5);
    EXPECT_EQ(NumberOf(*made, "AcceptorBleedthrough"), 0.25);
    EXPECT_EQ(NumberOf(*made, "DonorThreshold"), 100.0);
    EXPECT_EQ(NumberOf(*made, "AcceptorThreshold"), 200.0);
    EXPECT_EQ(NumberOf(*made, "FRETThreshold"), 300.0);
    // 0.001 has no exact binary form and needs a tolerance, while 0.25, 0.5 and the whole numbers
    // compare exactly.
    EXPECT_NEAR(NumberOf(*made, "MinNetFRET"), 0.001, 1e-9);
    EXPECT_EQ(NumberOf(*made, "MaxNetFRET"), 1.0);
}

TEST_F(FRETHelperTest, ALinearCalibrationReadsTheOutputRangeBack)
{
    CLayer* donor = AddLayer("d", std::vector<UInt16>(24, 10), 0);
    CFRETHelper helper;
    helper.SetMinNetOutput(-250.0);
    helper.SetMaxNetOutput(750.0);
    // One layer in all three roles is enough, since the test looks at the calibration alone.
    CLayer* made = helper.DoFRET(*donor, *donor, *donor, GetCTable(40), Manager());
    const CDensityCalibration* calibration = made->GetDensityCalibration();
    ASSERT_EQ(calibration->size(), 1u);
    // Unlike the logarithmic output, a linear one is expected to carry no formula.
    EXPECT_FALSE(calibration->front().GetFormulaOn());
    EXPECT_NEAR(calibration->GetMappedValueFor(0.0), -250.0, 1e-9);
    EXPECT_NEAR(calibration->GetMappedValueFor(65535.0), 750.0, 1e-9);
    // A quarter of the way up the scale reads -250 + 1000 / 4 = 0.
    EXPECT_NEAR(calibration->GetMappedValueFor(65535.0 / 4), 0.0, 1e-9);
}

TEST_F(FRETHelperTest, RefusedLogarithmicRangeAddsNoLayer)
{
    CLayer* donor = AddLayer("d", std::vector<UInt16>(24, 10), 0);
    const long before = Manager().CountLayers();
    CFRETHelper helper;
    helper.SetLogarithmic(true);
    // 0 has no logarithm, so the run must end with paramErr.
    helper.SetMinNetOutput(0.0);
    EXPECT_EQ(
        quorvex_test::FailureOf([&] { helper.DoFRET(*donor, *donor, *donor, GetCTable(40), Manager()); }), paramErr);
    // An equal count shows that the refused run left no output layer behind.
    EXPECT_EQ(Manager().CountLayers(), before);
}

// A run that fails after its layers were made (the separator items 2 and 6 of the modulated-layer menu are no
// options) takes them out again: the document keeps its layers, its top layer and its unchanged state.
TEST_F(FRETHelperTest, ARunThatFailsHalfwayLeavesTheDocumentAsItWas)
{
    CLayer* donor = AddLayer("D", std::vector<UInt16>(24, 100), 0);
    CLayer* acceptor = AddLayer("A", std::vector<UInt16>(24, 200), 0);
    CLayer* fret = AddLayer("F", std::vector<UInt16>(24, 300), 0);
    // Gives the document a known selection before the top layer is noted for the comparison below.
    Manager().SelectLayer(acceptor);
    CLayer* const top = Manager().GetTopLayer();
    // 2 and 6 are the separators; 9 lies past 8, the highest option the modulated-layer test uses.
    for (const TIMRModLayerOption option : { 2u, 6u, 9u }) {
        SCOPED_TRACE(option);
        // Cleared after the layers are in place, so that a set flag at the end can come only from
        // the failed run.
        Manager().SetChanged(false);
        const long before = Manager().CountLayers();
        CFRETHelper helper;
        helper.SetIMRLayer(option);
        // Fails as an assertion, unlike an unusable output range, which gives paramErr.
        EXPECT_EQ(quorvex_test::FailureOf([&] { helper.DoFRET(*donor, *acceptor, *fret, GetCTable(40), Manager()); }),
            kAssertionFailure);
        EXPECT_EQ(Manager().CountLayers(), before);
        EXPECT_EQ(Manager().GetTopLayer(), top);
        EXPECT_FALSE(Manager().GetChanged());
    }
}

TEST_F(FRETHelperTest, EachMethodNamesItsLayerAfterItselfOnce)
{
    const std::pair<TFRETMethod, const char*> cases[]
        = { { 1, "Net FRET" }, { 2, "FRET-N" }, { 3, "Nfret" }, { 4, "nFI donor" } };
    CLayer* donor = AddLayer("d", std::vector<UInt16>(24, 10), 0);
    for (const auto& [method, expected] : cases) {
        CFRETHelper helper;
        helper.SetFRETMethod(method);
        EXPECT_STREQ(helper.GetOutputLayerName(), expected);
        CBetterString name;
        // The name is read from the returned layer, not looked up, because the layers of earlier
        // passes stay in the document.
        helper.DoFRET(*donor, *donor, *donor, GetCTable(40), Manager())->GetLayerName(name);
        // Comparing the whole string also catches a name that was appended twice.
        EXPECT_STREQ(name, expected);
    }
}

TEST_F(FRETHelperTest, LongOutputNamesAreCut)
{
    class LongNamed : public CFRETHelper {
    public:
        // Overriding the virtual name is a way to pass DoFRET a title longer than the methods' own
        // names.
        CBetterString GetOutputLayerName() const override { return CBetterString(std::string(130, 'n').c_str()); }
    };
    CLayer* donor = AddLayer("d", std::vector<UInt16>(24, 10), 0);
    CLayer* made = LongNamed().DoFRET(*donor, *donor, *donor, GetCTable(40), Manager());
    CBetterString name;
    made->GetLayerName(name);
    // 127 of the 130 characters must remain, and the run must still succeed.
    EXPECT_EQ(name.length(), 127);
}

TEST_F(FRETHelperTest, TheModulatedLayerTakesTheBrightnessItsOptionNames)
{
    struct Case {
        TIMRModLayerOption option;
        UInt16 donor, acceptor, fret;
        const char* expectedName;
    };
    // Options 3, 4 and 5 name one layer and 7 the average of the three. Option 8 takes the
    // brightest, and on a tie the earlier in the order donor, acceptor, FRET: 300, 300, 100 gives
    // D and 100, 300, 300 gives A.
    const Case cases[] = {
        { 3, 100, 200, 300, "Net FRET IM (D)" },
        { 4, 100, 200, 300, "Net FRET IM (A)" },
        { 5, 100, 200, 300, "Net FRET IM (F)" },
        { 7, 100, 200, 300, "Net FRET IM (D Avg. A Avg. F)" },
        { 8, 300, 300, 100, "Net FRET IM (D)" },
        { 8, 100, 300, 300, "Net FRET IM (A)" },
        { 8, 100, 200, 300, "Net FRET IM (F)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectedName);
        CLayer* donor = AddLayer("D", std::vector<UInt16>(24, c.donor), 0);
        CLayer* acceptor = AddLayer("A", std::vector<UInt16>(24, c.acceptor), 0);
        CLayer* fret = AddLayer("F", std::vector<UInt16>(24, c.fret), 0);
        CFRETHelper helper;
        // With both factors at 0 the Net FRET index is the FRET intensity itself, 100 or 300,
        // which is below the maximum of 400 set here.
        helper.SetBleedthroughA(0.0);
        helper.SetBleedthroughB(0.0);
        helper.SetMaxNetOutput(400.0);
        helper.SetIMRLayer(c.option);
        // Counted anew in each pass, because the layers of earlier cases stay in the document.
        const long before = Manager().CountLayers();
        helper.DoFRET(*donor, *acceptor, *fret, GetCTable(40), Manager());
        // Two layers are added, the FRET layer and its intensity-modulated companion.
        ASSERT_EQ(Manager().CountLayers(), before + 2);
        Str255 title;
        CBetterString(c.expectedName).GetPStr(title);
        CLayer* modulated = Manager().FindLayerByName(title);
        ASSERT_NE(modulated, nullptr);
        // The modulated layer is a 32-bit colour image, unlike the 16-bit grey layers it is made
        // from.
        EXPECT_EQ(modulated->GetImage()->GetDepth(), 32);
    }
}
