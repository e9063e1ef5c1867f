/*
 * Runs the ratio task as an automation would: a step with quoted parameters and a settings record
 * is given to a runner, which drives the module through DispatchPlugMessage. Results are read from
 * the layer manager, and messages to the user from the runner's trace. Bad parameters are reported
 * as text and a run can still return 0, while a pairing of depths that cannot be ratioed comes
 * back as an error code. One test sends the execute message by hand, and the last upgrades old
 * settings records without a runner.
 */
#include "AutoRatioRecord.h"
#include "RatioFixture.h"

#include "automation/AutomationRunner.h"
#include "automation/CParamList.h"
#include "automation/CParameter.h"
#include "foundation/CVariable.h"
#include "image/CDensityCalibration.h"
#include "support/AutomationTestRunner.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

using namespace ratio_test;
using quorvex_test::AutomationTestRunner;

namespace {

class RatioTaskTest : public RatioFixture {
protected:
    void SetUp() override
    {
        // The base makes the document that becomes the runner's target, so it has to go first.
        RatioFixture::SetUp();
        runner.SetTarget(document->document.get());
    }
    // Parameters 1, 2 and 3 are the numerator's name, the denominator's name and the new title.
    // The inner quotes belong to the parameter text, as the description of the step shows.
    MAutomatorTaskData& Step(
        const char* numerator = "\"A\"", const char* denominator = "\"B\"", const char* title = "\"A/B\"")
    {
        // The lambda looks up the module when a message arrives, so the fixture's module must
        // still exist when the runner runs.
        MAutomatorTaskData& step = runner.AddModuleStep(
            [this](short message, void* data) { return module->DispatchPlugMessage(message, data); }, 1);
        AutomationTestRunner::AddParameter(step, 1, kParamInput, numerator);
        AutomationTestRunner::AddParameter(step, 2, kParamInput, denominator);
        AutomationTestRunner::AddParameter(step, 3, kParamInput, title);
        return step;
    }
    // Steps count from 0. The pointer reaches into a handle's block, which may move when it is
    // resized, so fetch it afresh for each use.
    UInt8* Record(size_t n) { return reinterpret_cast<UInt8*>(*runner.StepSettings(n)); }
    std::vector<UInt8> Noise8(unsigned seed) const { return Noise<UInt8>(size_t(width) * height, seed, 0xFF); }

    AutomationTestRunner runner;
};

TEST_F(RatioTaskTest, TwoNamedLayersMakeARatioLayerWithItsVariables)
{
    const std::vector<UInt8> a = Noise8(1), b = Noise8(2);
    AddLayer("A", 8, a, 10);
    AddLayer("B", 8, b, 21);
    Step();
    EXPECT_EQ(runner.Describe(0),
        "In the targetted image document, select source layers where A image name is \"A\" and where B image name is "
        "\"B\" and create ratio layer A/B titled \"A/B\". Use the same document as the source images. Use Linear "
        "ratio parameters, with Min = \"0.10\", Max = \"3.00\", Threshold A = \"0\" and Threshold B = \"0\". Colour "
        "table = Layer's own. Generate Intensity Modulated image from \"None\". Allow layer manager updates.");
    ASSERT_EQ(runner.Run(), 0);
    EXPECT_TRUE(runner.trace.empty()) << runner.trace.front();
    CLayer* ratio = FindLayer("A/B");
    ASSERT_NE(ratio, nullptr);
    EXPECT_EQ(Manager()->CountLayers(), 3);
    SInt64 stamp = 0;
    ratio->GetTimeStamp()->GetMicroseconds(&stamp);
    // The new layer's time is the mean of its sources, without the fraction: (10 + 21) / 2 = 15.
    EXPECT_EQ(stamp, 15);
    const char* names[] = { "RatioMin", "RatioMax", "ThresholdA", "ThresholdB" };
    const double values[] = { 0.1, 3.0, 0, 0 };
    for (size_t n = 0; n < 4; ++n) {
        CVariable* variable = ratio->GetUserDataByName(CBetterString(names[n]));
        ASSERT_NE(variable, nullptr) << names[n];
        EXPECT_NEAR(variable->GetAsDouble(), values[n], 1e-6) << names[n];
    }
    // The dialog's calibration: index 1 is the top of the range, 254 its bottom.
    EXPECT_NEAR(ratio->GetDensityCalibration()->GetMappedValueFor(1), 3.0, 1e-9);
    EXPECT_NEAR(ratio->GetDensityCalibration()->GetMappedValueFor(254), 0.1, 1e-9);
    // The same pixels as the dialog's: intensities through the table.
    CRatioTable table;
    // A second table, set to the range from the description, works out the expected pixels
    // independently of the task. Grey indices run opposite to intensities, hence the 255 minus on
    // the way in and out.
    table.IRatioTable();
    table.SetRange(0, 0.1, 3.0, 0, 0);
    const std::vector<UInt8> got = ValuesOf<UInt8>(*ratio->GetImage());
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], 255 - table.Cell(255 - a[i], 255 - b[i])) << i;
}

TEST_F(RatioTaskTest, BadParametersAreReportedAndMakeNothing)
{
    AddLayer("A", 8, Noise8(3));
    AddLayer("B", 8, Noise8(4));
    struct Case {
        const char* name;
        const char* minimum;
        const char* maximum;
        const char* expected;
    } cases[] = {
        { "minimum too small", "0.00001", "3",
            "show: The minimum ratio must lie between 0.00002 and 65535, not 0.00001." },
        { "inverted range", "5", "3", "show: The minimum ratio lies above the maximum ratio." },
    };
    for (const Case& c : cases) {
        // A runner of its own gives each case an empty trace and a single step.
        AutomationTestRunner local;
        local.SetTarget(document->document.get());
        MAutomatorTaskData& step = local.AddModuleStep(
            [this](short message, void* data) { return module->DispatchPlugMessage(message, data); }, 1);
        AutomationTestRunner::AddParameter(step, 1, kParamInput, "\"A\"");
        AutomationTestRunner::AddParameter(step, 2, kParamInput, "\"B\"");
        AutomationTestRunner::AddParameter(step, 7, kParamInput, c.minimum);
        AutomationTestRunner::AddParameter(step, 8, kParamInput, c.maximum);
        // The run itself counts as successful; the user learns of the bad parameter from the shown
        // text alone.
        EXPECT_EQ(local.Run(), 0) << c.name;
        ASSERT_FALSE(local.trace.empty()) << c.name;
        EXPECT_EQ(local.trace.front(), c.expected) << c.name;
        EXPECT_EQ(Manager()->CountLayers(), 2) << c.name;
    }
    Step("\"A\"", "\"missing\"");
    runner.Run();
    ASSERT_FALSE(runner.trace.empty());
    EXPECT_EQ(runner.trace.back(), "show: The denominator layer was not found.");
    EXPECT_EQ(Manager()->CountLayers(), 2);
}

TEST_F(RatioTaskTest, UnknownModulationAndAMissingTableFailTheRun)
{
    AddLayer("A", 8, Noise8(5));
    AddLayer("B", 8, Noise8(6));
    Step();
    // Overwrites the choice inside the step's record with a value the task does not know; the step
    // must exist by then.
    Record(0)[kModulationChoice] = 9;
    runner.Run();
    ASSERT_FALSE(runner.trace.empty());
    EXPECT_EQ(
        runner.trace.back(), "show: The task's intensity modulation setting is not one it knows: nothing was made.");
    EXPECT_EQ(FindLayer("A/B"), nullptr);

    // A run that was not prepared has no table: it reports and adds nothing.
    Handle settings = NewAutoRatioRecord();
    CParamList params;
    std::vector<std::string> shown;
    // It captures nothing, so that it converts to a plain function pointer; the list of texts
    // travels as an address in the reference instead.
    auto callback = [](long reference, short selector, void* parameter) -> short {
        auto* texts = reinterpret_cast<std::vector<std::string>*>(reference);
        if (selector == kTaskCallbackShowText)
            texts->push_back(static_cast<const char*>(parameter));
        // Asking for the target fails on purpose, while the other selectors succeed.
        return selector == kTaskCallbackTarget ? short(paramErr) : short(noErr);
    };
    // Sent without the messages a runner gives beforehand, so the task has made no table. The
    // error it must report, -108, is the Toolbox's memFullErr. The test keeps ownership of the
    // settings handle.
    taskExecuteRec record { callback, reinterpret_cast<long>(&shown), 1, settings, &params, 0 };
    module->DispatchPlugMessage(kAutoMsgDoFunction, &record);
    DisposeHandle(settings);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "The ratio task could not be prepared (error -108).");
}

TEST_F(RatioTaskTest, ModulationAddsItsCompanionAndDeepOverGreyFails)
{
    AddLayer("A", 8, Noise8(7));
    AddLayer("B", 8, Noise8(8));
    AddLayer("D", 12, Noise<UInt16>(size_t(width) * height, 9, 0xFFF));
    Step();
    // Choice 3 adds a second layer beside the ratio, named after the ratio and the average of the
    // sources.
    Record(0)[kModulationChoice] = 3;
    ASSERT_EQ(runner.Run(), 0);
    EXPECT_NE(FindLayer("(A/B) IM (A Avg. B)"), nullptr);

    // A separate runner, because the first still holds the A/B step and would carry it out again.
    AutomationTestRunner deep;
    deep.SetTarget(document->document.get());
    MAutomatorTaskData& step = deep.AddModuleStep(
        [this](short message, void* data) { return module->DispatchPlugMessage(message, data); }, 1);
    AutomationTestRunner::AddParameter(step, 1, kParamInput, "\"D\"");
    AutomationTestRunner::AddParameter(step, 2, kParamInput, "\"A\"");
    AutomationTestRunner::AddParameter(step, 3, kParamInput, "\"D/A\"");
    const long layers = Manager()->CountLayers();
    // The error is numbered from the module's base, and no layer may be left behind.
    EXPECT_EQ(deep.Run(), kBase + kErrDeepOverOther);
    EXPECT_EQ(Manager()->CountLayers(), layers);
}

TEST_F(RatioTaskTest, OldRecordsAreUpgraded)
{
    // The first four bytes are the version, high byte first, and the upgrade ends at version 2
    // with 12 bytes. Version 1 gains one zero byte and version 0 two, their other settings staying
    // as they were. A current record not meant for a run stays unchanged, and a single byte
    // becomes a full record of zeros after the version.
    struct Case {
        std::vector<UInt8> bytes;
        bool forRun;
        std::vector<UInt8> expected;
    } cases[] = {
        { { 0, 0, 0, 1, 1, 2, 0, 1, 1, 0, 5 }, true, { 0, 0, 0, 2, 1, 2, 0, 1, 1, 0, 5, 0 } },
        { { 0, 0, 0, 0, 1, 2, 0, 1, 1, 0 }, true, { 0, 0, 0, 2, 1, 2, 0, 1, 1, 0, 0, 0 } },
        { { 0xFF, 0xFF, 0xFF, 0xFF, 1, 1, 0, 0, 1, 0, 3, 4 }, true, { 0, 0, 0, 2, 0, 0, 1, 1, 0, 0, 0, 0 } },
        { { 0, 0, 0, 2, 1, 1, 0, 0, 1, 1, 3, 4 }, false, { 0, 0, 0, 2, 1, 1, 0, 0, 1, 1, 3, 4 } },
        { { 0 }, true, { 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        // Made exactly as long as the old bytes, so the upgrade has to resize the same handle; the
        // test reads through it again afterwards.
        Handle record = NewHandle(Size(c.bytes.size()));
        std::memcpy(*record, c.bytes.data(), c.bytes.size());
        ASSERT_TRUE(UpgradeAutoRatioRecord(record, c.forRun));
        ASSERT_EQ(GetHandleSize(record), kAutoRatioRecordLength);
        EXPECT_EQ(std::vector<UInt8>(*record, *record + kAutoRatioRecordLength), c.expected);
        DisposeHandle(record);
    }
    EXPECT_FALSE(UpgradeAutoRatioRecord(nullptr, true));
}

} // namespace
