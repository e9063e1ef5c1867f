/*
 * Drives the module's layer operations in two ways: directly through its DoUnvalidated methods,
 * and as an automation step whose messages reach it through DispatchPlugMessage. The tests put
 * layers in the fixture's document, run an operation and look at the layer count, the pixels and
 * the runner's trace. For a step, the parameters come first, then the settings bytes, and Run
 * last. An operation that fails must add no layer and leave the document's changed flag alone.
 */
#include "MorphologyFixture.h"

#include "automation/AutomationRunner.h"
#include "automation/CParamList.h"
#include "automation/CParameter.h"
#include "support/AutomationTestRunner.h"
#include "support/FailureOf.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

using namespace morphology_test;
using quorvex_test::AutomationTestRunner;
using quorvex_test::FailureOf;

namespace {

// An erosion tool whose run fails after its first pass, as a stopped or failing run does.
class FailingErosionTool : public CErosionOperTool {
public:
    // The real pass runs first, so the failure comes when the result has already been worked on.
    void ProcessingErode(const CGWorld* source, CGWorld* result) override
    {
        CErosionOperTool::ProcessingErode(source, result);
        Failure(userCanceledErr, 0);
    }
};

class ModuleTaskTest : public MorphologyFixture {
protected:
    // A null name leaves its parameter out altogether, which differs from naming a layer that
    // isn't there. Names are given as expressions, so a literal carries its own quotes.
    MAutomatorTaskData& Step(const char* lhs, const char* rhs, const char* name)
    {
        // The lambda looks up the module when it is called, so the module must still exist
        // whenever the runner describes or runs the step.
        MAutomatorTaskData& step = runner.AddModuleStep(
            [this](short message, void* data) { return module->DispatchPlugMessage(message, data); }, 1);
        if (lhs)
            AutomationTestRunner::AddParameter(step, kLhsNameParam, kParamInput, lhs);
        if (rhs)
            AutomationTestRunner::AddParameter(step, kRhsNameParam, kParamInput, rhs);
        if (name)
            AutomationTestRunner::AddParameter(step, kNewLayerNameParam, kParamInput, name);
        return step;
    }
    void SetUp() override
    {
        // This makes the document that the runner is aimed at next, so it has to come first.
        MorphologyFixture::SetUp();
        runner.SetTarget(document->document.get());
    }
    AutomationTestRunner runner;
};

// The colour and the time must come from the left-hand layer: B has time 0 and no colour set, so
// taking them from B would show.
TEST_F(ModuleTaskTest, ResultsBecomeNewLayersWithTheSourcesMarkings)
{
    const Bits a = Random(1), b = Random(2);
    CLayer* lhs = AddBinary("A", a, 1234);
    CLayer* rhs = AddBinary("B", b);
    const RGBColor marker { 0x1000, 0x2000, 0x3000 };
    lhs->SetMarkerColour(&marker);
    TAutoBoolOperInfo info;
    info.operation = kBooleanXOR;
    Str255 named;
    CBetterString("A xor B").GetPStr(named);
    CLayer* made = module->DoUnvalidatedBooleanOper(lhs, rhs, named, info, nullptr);
    ASSERT_EQ(Count(), 3u);
    EXPECT_EQ(FindLayer("A xor B"), made);
    Bits expected(a.size());
    for (size_t i = 0; i < a.size(); ++i)
        expected[i] = a[i] ^ b[i];
    EXPECT_EQ(BitsOf(*made->GetImage()), expected);
    EXPECT_EQ(made->GetMarkerColour().green, 0x2000);
    SInt64 stamp = 0;
    made->GetTimeStamp()->GetMicroseconds(&stamp);
    EXPECT_EQ(stamp, 1234);

    TAutoErosionInfo erosion;
    erosion.erosion.operation = kDilation;
    erosion.erosion.method = kAllNeighbours;
    // A Pascal string of length 0 stands for no name given.
    Str255 unnamed = { 0 };
    CLayer* dilated = module->DoUnvalidatedErosionOper(lhs, unnamed, erosion, nullptr);
    // A, B and the XOR layer made above are still there, so the dilated one is the fourth.
    ASSERT_EQ(Count(), 4u);
    CBetterString name;
    dilated->GetLayerName(name);
    EXPECT_FALSE(name.View().empty()) << "the document names it";
}

// Three failures at different moments: an unknown operation, a source that is not binary, and a
// run that breaks off after its first pass. Both states of the flag are tried, because a failure
// must neither set it nor clear it.
TEST_F(ModuleTaskTest, AFailedOperationLeavesTheDocumentAsItWas)
{
    CLayer* lhs = AddBinary("A", Random(3));
    CLayer* grey = AddGrey("G");
    for (Boolean changed : { false, true }) {
        document->document->SetChanged(changed);
        TAutoBoolOperInfo bad;
        bad.operation = 6;
        Str255 unnamed = { 0 };
        EXPECT_EQ(FailureOf([&] { module->DoUnvalidatedBooleanOper(lhs, lhs, unnamed, bad, nullptr); }), paramErr);
        TAutoErosionInfo erosion;
        erosion.erosion.operation = kErosion;
        erosion.erosion.method = kAllNeighbours;
        EXPECT_EQ(FailureOf([&] { module->DoUnvalidatedErosionOper(grey, unnamed, erosion, nullptr); }), paramErr);
        // Passed as the last argument, this tool does the run; the null used elsewhere leaves the
        // choice to the module.
        FailingErosionTool failing;
        EXPECT_EQ(FailureOf([&] { module->DoUnvalidatedErosionOper(lhs, unnamed, erosion, &failing); }), userCanceledErr);
        EXPECT_EQ(Count(), 2u);
        EXPECT_EQ(document->document->GetChanged(), changed);
    }
}

TEST_F(ModuleTaskTest, TheNamedLayersTaskCombinesTwoLayers)
{
    const Bits a = Random(4), b = Random(5);
    AddBinary("A", a);
    AddBinary("B", b);
    // The first byte of the step's settings holds the operation, and it can only be set once the
    // step exists.
    Step("\"A\"", "\"B\"", "\"A or B\"");
    (*runner.StepSettings(0))[0] = char(kBooleanOR);
    EXPECT_EQ(runner.Describe(0),
        "Perform the operation \"A\" OR \"B\" and place the result in a new layer called \"A or B\". Bring the new "
        "layer to the top.");
    ASSERT_EQ(runner.Run(), 0);
    // Run gives 0 even when the task reports errors, as the next test shows, so the empty trace is
    // what proves success.
    EXPECT_TRUE(runner.trace.empty()) << runner.trace.front();
    CLayer* made = FindLayer("A or B");
    ASSERT_NE(made, nullptr);
    Bits expected(a.size());
    for (size_t i = 0; i < a.size(); ++i)
        expected[i] = a[i] | b[i];
    EXPECT_EQ(BitsOf(*made->GetImage()), expected);
}

// Problems with the layers are reported in the trace and don't stop the run. Both sides are
// checked before giving up, so two missing layers give two messages.
TEST_F(ModuleTaskTest, TheNamedLayersTaskReportsWhatItCannotDo)
{
    AddBinary("A", Random(6));
    AddGrey("G");
    struct Case {
        const char* name;
        const char* lhs;
        const char* rhs;
        std::vector<std::string> trace;
    } cases[] = {
        { "both missing", nullptr, nullptr,
            { "error: The left-hand layer was not found: nothing was made.",
                "error: The right-hand layer was not found: nothing was made." } },
        { "lhs missing", "\"X\"", "\"A\"", { "error: The left-hand layer was not found: nothing was made." } },
        { "grey rhs", "\"A\"", "\"G\"", { "error: The right-hand layer is not a binary layer: nothing was made." } },
    };
    for (const Case& c : cases) {
        // A new runner for each case keeps the steps and traces of earlier cases out of this one.
        AutomationTestRunner local;
        local.SetTarget(document->document.get());
        MAutomatorTaskData& step = local.AddModuleStep(
            [this](short message, void* data) { return module->DispatchPlugMessage(message, data); }, 1);
        if (c.lhs)
            AutomationTestRunner::AddParameter(step, kLhsNameParam, kParamInput, c.lhs);
        if (c.rhs)
            AutomationTestRunner::AddParameter(step, kRhsNameParam, kParamInput, c.rhs);
        EXPECT_EQ(local.Run(), 0) << c.name;
        EXPECT_EQ(local.trace, c.trace) << c.name;
        EXPECT_EQ(Count(), 2u) << c.name;
    }
}

// The record is built by hand so that the size of its data can be chosen. Its callback answers
// noErr to everything, so the refusal has to come from the module itself.
TEST_F(ModuleTaskTest, TaskDataOfTheWrongSizeIsRefused)
{
    AddBinary("A", Random(7));
    CParamList params;
    auto callback = [](long, short, void*) -> short { return noErr; };
    for (Size size : { 0, 2, 9 }) {
        Handle data = NewHandleClear(size);
        taskExecuteRec record { callback, 0, 1, data, &params, 0 };
        EXPECT_EQ(FailureOf([&] { module->AutoDoFunction(&record); }), paramErr) << size;
        DisposeHandle(data);
    }
    // No handle at all must be refused in the same way as one of the wrong size.
    taskExecuteRec none { callback, 0, 1, nullptr, &params, 0 };
    EXPECT_EQ(FailureOf([&] { module->AutoDoFunction(&none); }), paramErr);
    EXPECT_EQ(Count(), 1u);
}

} // namespace
