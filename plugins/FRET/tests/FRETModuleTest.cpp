/*
 * Runs the FRET plug-in module through the messages a host sends it: describing and executing an
 * automation task, registering its tasks and updating the menu. The fixture builds a document, a
 * plug-in record and a TestModule on that record, and its runner passes each step's messages to
 * DispatchPlugMessage. A step takes its settings from an encoded record in the step's handle and
 * from numbered parameters. The results are read back from the layers made in the document, the
 * runner's return code and the commands the module enabled.
 */
#include "CFRETModule.h"
#include "FRETFixture.h"
#include "FRETTaskRecord.h"

#include "automation/AutomationRunner.h"
#include "automation/CParameter.h"
#include "foundation/CVariable.h"
#include "support/AutomationTestRunner.h"
#include "toolbox/storage/MacMemory.h"

#include "shared/entry/tests/PlugInTestSupport.h"

#include <gtest/gtest.h>

#include <set>

using namespace fret_test;
using quorvex_test::AutomationTestRunner;

namespace {

constexpr short kBase = 17400;

// The module with the host's answers of the tests' own: the front document's layer manager and the commands
// that were enabled.
class TestModule : public CFRETModule {
public:
    using CFRETModule::CFRETModule;
    void GetImageDocInfo(tImageDocInfo* info) override
    {
        *info = {};
        // The document and its layer manager travel as pointers stored in long words. The other
        // words stay zero, and null members make these two zero as well, which is how a test
        // presents having no front document.
        info->words[0] = reinterpret_cast<long>(front);
        info->words[4] = reinterpret_cast<long>(manager);
    }
    short EnableCommand(long command) override
    {
        // A set, so enabling the same command twice still counts as one.
        enabled.insert(command);
        return noErr;
    }
    // Neither pointer is owned. A test that replaces the document has to set both again before the
    // module asks for them.
    void* front = nullptr;
    CLayerManager* manager = nullptr;
    std::set<long> enabled;
};

class FRETModuleTest : public FRETFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first because the runner's target is its document, and the record
        // comes before the module that is constructed on it.
        FRETFixture::SetUp();
        record = plugin_test::DescribedPlugIn(OSType('FreT'), resources, kBase);
        ASSERT_NE(record, nullptr);
        module = std::make_unique<TestModule>(record.get());
        runner.SetTarget(document->document.get());
    }
    void TearDown() override
    {
        // The reverse of SetUp: the module goes before the record it was given, and both go before
        // the base fixture.
        module.reset();
        record.reset();
        FRETFixture::TearDown();
    }
    MAutomatorTaskData& Step()
    {
        // The lambda looks up the module through the fixture when a message arrives, so a step can
        // be used until TearDown resets the module.
        return runner.AddModuleStep(
            [this](short message, void* data) { return module->DispatchPlugMessage(message, data); }, 1);
    }
    void SetRecord(size_t step, const TFRETTaskRecord& values)
    {
        const auto bytes = EncodeFRETTaskRecord(values);
        Handle settings = runner.StepSettings(step);
        // The record is copied over the step's existing handle without resizing it, so a different
        // length has to stop here before the copy runs past the end or leaves old bytes behind.
        ASSERT_EQ(GetHandleSize(settings), Size(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), reinterpret_cast<UInt8*>(*settings));
    }
    // The task's own settings: bleed-through A and B, the acceptor, donor and FRET thresholds, the output range.
    void OwnSettings(MAutomatorTaskData& step, const std::vector<const char*>& values)
    {
        // Parameter ids start at 1, so values[0] becomes parameter 1. A list shorter than seven
        // leaves the later parameters undefined.
        for (short id = 1; id <= short(values.size()); ++id)
            AutomationTestRunner::AddParameter(step, id, kParamInput, values[size_t(id - 1)]);
    }
    void AddSets(int count, int bits = 12)
    {
        // Three layers per set: two sets give L1 to L6 with values from 100 to 600.
        for (int n = 1; n <= 3 * count; ++n)
            AddLayer(("L" + std::to_string(n)).c_str(), bits, UInt16(100 * n));
    }
    std::string LastFailure() const { return runner.trace.empty() ? std::string() : runner.trace.back(); }

    std::unique_ptr<CPlugIn> record;
    std::unique_ptr<TestModule> module;
    AutomationTestRunner runner;
};

TEST_F(FRETModuleTest, TheDefaultTaskUsesTheDialogsSettingsAndNumbersItsOutputsOnAcrossRuns)
{
    AddSets(2);
    Step();
    EXPECT_EQ(runner.Describe(0), "Perform FRET operation on the selected layers using settings from FRET dialog");
    // The same step runs twice over two sets. The second run has to go on at 3 instead of making
    // "Net FRET 1" again.
    ASSERT_EQ(runner.Run(), 0) << LastFailure();
    ASSERT_EQ(runner.Run(), 0) << LastFailure();
    for (const char* name : { "Net FRET 1", "Net FRET 2", "Net FRET 3", "Net FRET 4" })
        EXPECT_NE(FindLayer(name), nullptr) << name;
    EXPECT_EQ(Manager().CountLayers(), 6 + 4);
}

TEST_F(FRETModuleTest, OwnSettingsComeFromTheRecordAndTheParameters)
{
    AddSets(1);
    MAutomatorTaskData& step = Step();
    // In the order of OwnSettings: parameter 1 is the acceptor's bleed-through and 2 the donor's,
    // then come the acceptor, donor and FRET thresholds and the two ends of the output range. The
    // description below names the donor before the acceptor, so swapped parameters would show.
    OwnSettings(step, { "0.25", "0.5", "99.9", "-0.5", "5000", "-100", "200" });
    TFRETTaskRecord own;
    own.useDialogSettings = false;
    own.method = 2;
    own.layerOrder = 2;
    own.imrLayer = 3;
    // A colour table beyond the palette files there are takes the grey table.
    own.clutIndex = 1000;
    SetRecord(0, own);
    EXPECT_EQ(runner.Describe(0),
        "Perform FRET operation on the selected layers using the following settings. Method = FRET-N. Layer order = "
        "Alternating sets. Bleed-through constants: Donor = 0.5, Acceptor = 0.25. Input thresholds: Donor = -0.5, "
        "FRET = 5000, Acceptor = 99.9. Output range: Min = -100, Max = 200. Distribution: Linear. Colour table = . "
        "Generate Intensity Modulated image from \"Donor\".");
    ASSERT_EQ(runner.Run(), 0) << LastFailure();
    CLayer* made = FindLayer("FRET-N 1");
    ASSERT_NE(made, nullptr);
    const auto number = [&](const char* name) {
        CVariable* variable = made->GetUserDataByName(CBetterString(name));
        // A missing variable yields a number that none of the checks expects, so the check fails
        // without reading through a null pointer.
        return variable ? variable->GetAsDouble() : -12345.0;
    };
    // Thresholds end up as whole intensities with the fraction dropped: 99.9 becomes 99, not 100,
    // and -0.5 becomes 0.
    EXPECT_EQ(number("AcceptorThreshold"), 99.0);
    EXPECT_EQ(number("DonorThreshold"), 0.0);
    // A threshold above the deepest intensity of the layers is held to it.
    EXPECT_EQ(number("FRETThreshold"), 4095.0);
    EXPECT_EQ(number("AcceptorBleedthrough"), 0.25);
    EXPECT_EQ(number("DonorBleedthrough"), 0.5);
    EXPECT_EQ(number("MinNetFRET"), -100.0);
    EXPECT_EQ(number("MaxNetFRET"), 200.0);
    // The intensity-modulated layer takes its brightness from the donor.
    EXPECT_NE(FindLayer("FRET-N IM (L1)"), nullptr);
}

TEST_F(FRETModuleTest, TaskFailuresLeaveTheDocumentAsItWas)
{
    struct Case {
        const char* name;
        std::vector<int> bits; // negative: not selected
        bool ownSettings;
        std::vector<const char*> parameters;
        bool logarithmic;
        long expected;
    };
    // The third case supplies two of the seven parameters, so the task meets one without a
    // variable. The last supplies all seven, but its output minimum of 0 has no logarithm.
    const Case cases[] = {
        { "nothing selected", { -12, -12, -12 }, false, {}, false, kErrFRETNoSelection },
        { "mixed depths", { 12, 8, 12 }, false, {}, false, kErrFRETBadSelection },
        { "a parameter without a variable", { 12, 12, 12 }, true, { "1", "1" }, false, kErrFRETNoVariable },
        { "a logarithmic output from 0", { 12, 12, 12 }, true, { "1", "1", "0", "0", "0", "0", "10" }, true,
            paramErr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        document = std::make_unique<layer_test::Document>(nullptr, width, height);
        int n = 0;
        for (int bits : c.bits)
            AddLayer(("L" + std::to_string(++n)).c_str(), bits < 0 ? -bits : bits, 7, bits > 0);
        // The fixture's runner still points at the document from SetUp, which was just replaced,
        // so each case has a runner of its own aimed at the new one.
        AutomationTestRunner local;
        local.SetTarget(document->document.get());
        MAutomatorTaskData& step = local.AddModuleStep(
            [this](short message, void* data) { return module->DispatchPlugMessage(message, data); }, 1);
        for (short id = 1; id <= short(c.parameters.size()); ++id)
            AutomationTestRunner::AddParameter(step, id, kParamInput, c.parameters[size_t(id - 1)]);
        TFRETTaskRecord own;
        own.useDialogSettings = !c.ownSettings;
        own.logarithmic = c.logarithmic;
        const auto bytes = EncodeFRETTaskRecord(own);
        std::copy(bytes.begin(), bytes.end(), reinterpret_cast<UInt8*>(*local.StepSettings(0)));
        EXPECT_EQ(local.Run(), c.expected);
        // The layer count equals the number of inputs, so a failed task has added no output.
        EXPECT_EQ(Manager().CountLayers(), long(c.bits.size()));
    }
    // No target document.
    AutomationTestRunner untargeted;
    // SetTarget is left out on purpose, as the missing target is the condition under test.
    untargeted.AddModuleStep(
        [this](short message, void* data) { return module->DispatchPlugMessage(message, data); }, 1);
    EXPECT_EQ(untargeted.Run(), kErrFRETNoTarget);
}

TEST_F(FRETModuleTest, ADamagedTaskRecordKeepsTheDefaults)
{
    AddSets(1);
    Step();
    // Twelve bytes are too few for a task record. The step must then behave as the default task
    // does, in its description and in its run.
    SetHandleSize(runner.StepSettings(0), 12);
    EXPECT_EQ(runner.Describe(0), "Perform FRET operation on the selected layers using settings from FRET dialog");
    ASSERT_EQ(runner.Run(), 0) << LastFailure();
    EXPECT_NE(FindLayer("Net FRET 1"), nullptr);
}

TEST_F(FRETModuleTest, TheCommandIsEnabledForAFRETSelectionAndItsTaskIsRegistered)
{
    struct Case {
        const char* name;
        std::vector<int> bits;
        bool front;
        bool enabled;
    };
    const Case cases[] = {
        { "three 12-bit layers", { 12, 12, 12 }, true, true },
        { "no front document", { 12, 12, 12 }, false, false },
        { "two selected layers", { 12, 12, -12 }, true, false },
        { "mixed image types", { 8, 8, 12 }, true, false },
    };
    for (const Case& c : cases) {
        document = std::make_unique<layer_test::Document>(nullptr, width, height);
        int n = 0;
        for (int bits : c.bits)
            AddLayer(("L" + std::to_string(++n)).c_str(), bits < 0 ? -bits : bits, 7, bits > 0);
        // The module outlives the cases, so a command enabled by an earlier one would otherwise
        // still be in the set.
        module->enabled.clear();
        // Set again in each case, because the document the module knew from the previous one has
        // just been destroyed.
        module->front = c.front ? document->document.get() : nullptr;
        module->manager = c.front ? &Manager() : nullptr;
        module->UpdateMenus();
        EXPECT_EQ(module->enabled.count(kFRETCommand) == 1, c.enabled) << c.name;
    }
    EXPECT_EQ(module->DispatchPlugMessage(kAutoMsgRegisterTasks, nullptr), noErr);
}

} // namespace
