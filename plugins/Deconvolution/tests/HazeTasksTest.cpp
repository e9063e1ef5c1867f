// The module's tasks 1 and 2 through the tests' automation runner: result layers named after their sources with
// ".krv", the engine driven with the parameters' units, the range warning, the description and the failures.

#include "CDeconvolver.h"
#include "HazeModuleFixture.h"
#include "HazeSettings.h"

#include "automation/AutomationRunner.h"
#include "automation/CParameter.h"
#include "foundation/CFloatVariable.h"
#include "foundation/CStringVariable.h"
#include "foundation/CVariableList.h"
#include "image/CLayerLocker.h"
#include "support/AutomationTestRunner.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

using haze_test::HazeModuleFixture;
using haze_test::kBase;
using quorvex_test::AutomationTestRunner;

namespace {

SInt64 Microseconds(const CLayer* layer)
{
    SInt64 value = 0;
    layer->GetTimeStamp()->GetMicroseconds(&value);
    return value;
}

class HazeTasksTest : public HazeModuleFixture {
protected:
    void SetUp() override
    {
        // The base class makes the document that the runner is then pointed at.
        HazeModuleFixture::SetUp();
        runner.SetTarget(document->document.get());
    }
    MAutomatorTaskData& Step(AutomationTestRunner& on, long task)
    {
        // The step's messages go straight to the module's dispatcher. The lambda looks the module
        // up through the fixture at each message, so a runner must not be run after TearDown.
        return on.AddModuleStep(
            [this](short message, void* data) { return module->DispatchPlugMessage(message, data); }, task);
    }
    // The optics and removal of a run, as the panel's texts.
    static void AddValues(MAutomatorTaskData& step, const std::vector<std::pair<short, const char*>>& values)
    {
        // Each text is an expression: numbers stand bare, while a name needs quotes of its own, as
        // in "\"Cleared\"".
        for (const auto& [id, text] : values)
            AutomationTestRunner::AddParameter(step, id, kParamInput, text);
    }
    // These are in the panel's units. Expected holds the same values in the engine's units, so a
    // change here needs the matching change there.
    static std::vector<std::pair<short, const char*>> Optics()
    {
        return { { CDeconvolution::kRemovalParam, "0.6" }, { CDeconvolution::kGainParam, "1.5" },
            { CDeconvolution::kOffsetParam, "20" }, { CDeconvolution::kZSpacingParam, "0.4" },
            { CDeconvolution::kMagnificationParam, "63" }, { CDeconvolution::kPixelSizeParam, "3.2" },
            { CDeconvolution::kBinningParam, "2" }, { CDeconvolution::kRefractiveIndexParam, "1.515" },
            { CDeconvolution::kApertureParam, "1.4" }, { CDeconvolution::kWavelengthParam, "520" },
            { CDeconvolution::kNeighboursParam, "2" } };
    }
    // Points into a handle's block, which may move when memory is allocated, so it is fetched anew
    // for each use and not kept.
    UInt8* Record(AutomationTestRunner& on, size_t n) { return reinterpret_cast<UInt8*>(*on.StepSettings(n)); }
    // The engine set as the Part's units say for those values, on the document's stack.
    std::vector<UInt16> Expected(CLayer* source, bool autoGain = false)
    {
        CDeconvolver engine;
        // The engine is given the bare pointer, so this list has to live until RemoveHaze is done.
        std::unique_ptr<CPtrArray<CLayer>> stack(engine.MakeLayerList(Manager(), nullptr));
        engine.SetLayerList(stack.get());
        // The panel's 0.6 times 1.5, the ratio between the engine's removal and the one shown.
        engine.SetRemoval(0.9);
        engine.SetGain(1.5f);
        engine.SetOffset(20.0f);
        engine.SetAutoContrast(autoGain);
        engine.SetSmooth(false);
        engine.SetZStep(0.4e-6);
        // Camera pixel 3.2 µm x binning 2 = 6.4 µm. It is not divided by the magnification, which
        // the engine gets separately.
        engine.SetRStep(6.4e-6);
        engine.SetWavelength(520e-9);
        engine.SetOilRefIndex(1.515);
        engine.SetLensMagnification(63);
        engine.SetNumericalAperture(1.4);
        engine.SetLayerRange(2, 2);
        // Focus layers count from 1 and list offsets from 0, so the top plane at offset 0 becomes
        // layer 1.
        engine.SetFocusLayer(stack->Offset(source) + 1);
        // The filters come from the optics and the range, so they are made after the setters; the
        // haze is calculated with them and then taken away.
        engine.MakeFilters();
        engine.CalculateHaze(1);
        const Rect bounds = imageops_test::Bounds(width, height);
        // Twelve bits, to match a stack of depth 128 + 12; the values would not compare with those
        // of an 8-bit stack.
        CDeepGrayGWorld result(&bounds, 12, nullptr, 0);
        engine.RemoveHaze(&result, 1);
        return imageops_test::ValuesOf<UInt16>(result);
    }

    AutomationTestRunner runner;
};

TEST_F(HazeTasksTest, DefaultRecordAndDescription)
{
    MAutomatorTaskData& step = Step(runner, CDeconvolution::kCurrentLayerTask);
    ASSERT_EQ(GetHandleSize(runner.StepSettings(0)), CDeconvolution::kTaskDataSize);
    const UInt8* bytes = Record(runner, 0);
    EXPECT_EQ(std::vector<UInt8>(bytes, bytes + 6), (std::vector<UInt8> { 1, 1, 1, 0, 0, 0 }));
    AddValues(step, Optics());
    AutomationTestRunner::AddParameter(step, CDeconvolution::kNameParam, kParamInput, "\"Cleared\"");
    // Turned off so that the description is made from the parameters given above alone.
    Record(runner, 0)[CDeconvolution::kFillFromPrefsByte] = 0;
    Record(runner, 0)[CDeconvolution::kAutoGainByte] = 1;
    EXPECT_EQ(runner.Describe(0),
        "Deconvolve the current layer. Name the deconvovled layer \"Cleared\" and put this layer in the same "
        "document. The parameters are set as follows: Removal = \"0.6\": Gain = \"1.5\": Offset = \"20\": Sample Z "
        "spacing (\xC2\xB5m) = \"0.4\": Objective Magnification = \"63\": Camera Pixel Size = \"3.2\": Camera "
        "Binning = \"2\": Medium Refr. Index = \"1.515\": Lens Aperture = \"1.4\": Emission Wavelength (nm) = "
        "\"520\": Neighbors = \"2\". \"Smoothing\" is selected. \"Auto Gain\" is selected.");

    // Stored settings fill in what the task lacks, the removal shown as stored / 1.5 and one neighbour when the
    // nearest-only flag is set.
    THazeSettings stored;
    stored.removal = 3.0;
    // Four neighbours together with the nearest-only flag: the description must say 1, which shows
    // that the flag wins over the count.
    stored.neighbours = 4;
    stored.nearestOnly = true;
    stored.sameDocument = false;
    stored.SaveToPrefs();
    // A new runner whose step has no parameters, so each value in its text has to come from the
    // stored settings.
    AutomationTestRunner second;
    Step(second, CDeconvolution::kSelectedLayersTask);
    const std::string text = second.Describe(0);
    // Searching backwards from position 0 can match at the start alone, so this asks whether the
    // text begins with the sentence.
    EXPECT_EQ(text.rfind("Deconvolve the selected layers and put the new layers in a new document.", 0), 0u) << text;
    EXPECT_NE(text.find("Removal = \"2\""), std::string::npos) << text;
    EXPECT_NE(text.find("Neighbors = \"1\""), std::string::npos) << text;
}

TEST_F(HazeTasksTest, CurrentLayerTaskMakesAKrvLayerWithTheSourcesStampAndData)
{
    // No plane is selected. The task takes the current layer, which here is Z01, the first one
    // added.
    const std::vector<CLayer*> stack = AddStack(5, 128 + 12);
    CLayer* top = stack[0];
    top->AttachUserData(new CStringVariable(CBetterString("Camera"), nullptr, kVarOwnedByDocument, CBetterString("C14")));
    top->AttachUserData(new CFloatVariable(CBetterString("Exposure"), nullptr, kVarOwnedByDocument, 12.0));
    top->AttachUserData(new CFloatVariable(CBetterString("ZPosition"), nullptr, kVarOwnedByDocument, 1.25));
    MAutomatorTaskData& step = Step(runner, CDeconvolution::kCurrentLayerTask);
    // The default record has smoothing on, but Expected runs the engine without it, and the pixels
    // are compared exactly.
    Record(runner, 0)[CDeconvolution::kSmoothingByte] = 0;
    AddValues(step, Optics());
    ASSERT_EQ(runner.Run(), 0) << ::testing::PrintToString(runner.trace);
    CLayer* result = FindLayer("Z01.krv");
    ASSERT_NE(result, nullptr) << ::testing::PrintToString(LayerNames());
    EXPECT_EQ(Microseconds(result), 5000);
    EXPECT_TRUE(result->IsDeepGreyscaleLayer());
    EXPECT_EQ(imageops_test::ValuesOf<UInt16>(*result->GetImage()), Expected(top));
    ASSERT_NE(result->GetUserData(), nullptr);
    // Three variables were attached to the source. Exposure does not go over to the result, which
    // leaves two.
    EXPECT_EQ(result->GetUserData()->GetNumItems(), 2);
    EXPECT_EQ(result->GetUserDataByName(CBetterString("Camera"))->GetAsCString().View(), "C14");
    EXPECT_EQ(result->GetUserDataByName(CBetterString("Exposure")), nullptr);
    EXPECT_TRUE(runner.trace.empty()) << ::testing::PrintToString(runner.trace);

    // A name given in parameter 1 is used instead.
    AutomationTestRunner named;
    // A runner of its own, so that the first step is not run a second time.
    named.SetTarget(document->document.get());
    MAutomatorTaskData& again = Step(named, CDeconvolution::kCurrentLayerTask);
    AddValues(again, Optics());
    AutomationTestRunner::AddParameter(again, CDeconvolution::kNameParam, kParamInput, "\"Cleared\"");
    ASSERT_EQ(named.Run(), 0);
    EXPECT_NE(FindLayer("Cleared"), nullptr);
}

TEST_F(HazeTasksTest, SelectedLayersTaskMakesOneLayerPerSelectedPlane)
{
    const std::vector<CLayer*> stack = AddStack(5, 8);
    // The choice leaves gaps at Z01 and Z04, so a task that treated the selection as one unbroken
    // range would be caught.
    for (CLayer* layer : { stack[1], stack[2], stack[4] })
        layer->Select();
    MAutomatorTaskData& step = Step(runner, CDeconvolution::kSelectedLayersTask);
    AddValues(step, Optics());
    ASSERT_EQ(runner.Run(), 0) << ::testing::PrintToString(runner.trace);
    for (const char* name : { "Z02.krv", "Z03.krv", "Z05.krv" }) {
        CLayer* layer = FindLayer(name);
        ASSERT_NE(layer, nullptr) << name << ::testing::PrintToString(LayerNames());
        EXPECT_EQ(layer->GetLayerDepth(), 8) << name;
    }
    EXPECT_EQ(FindLayer("Z01.krv"), nullptr);
    EXPECT_EQ(FindLayer("Z04.krv"), nullptr);
    // Z03 is plane 2, stamped 5000 + 2.
    EXPECT_EQ(Microseconds(FindLayer("Z03.krv")), 5002);
}

// Into a new document, each run's results come with the live video layer the document was made with, the first
// result current.
TEST_F(HazeTasksTest, ResultsInANewDocumentLeaveItsFirstResultCurrent)
{
    const std::vector<CLayer*> stack = AddStack(4, 8);
    for (CLayer* layer : { stack[1], stack[3] })
        layer->Select();
    MAutomatorTaskData& step = Step(runner, CDeconvolution::kSelectedLayersTask);
    Record(runner, 0)[CDeconvolution::kSameDocumentByte] = 0;
    AddValues(step, Optics());
    ASSERT_EQ(runner.Run(), 0) << ::testing::PrintToString(runner.trace);
    // Both results share one new document, which the module wrapper keeps in its list for the test
    // to look into.
    ASSERT_EQ(module->made.size(), 1u);
    CBenchMainDocument* made = module->made.front()->document.get();
    CLayerManager* layers = made->GetLayerManager();
    // The video layer and the two results.
    ASSERT_EQ(layers->CountLayers(), 3);
    EXPECT_EQ(layers->GetNthLayer(1)->GetLayerType(), kVideoLayer) << "kept";
    ASSERT_NE(made->GetCurrentLayer(), nullptr);
    CBetterString current;
    made->GetCurrentLayer()->GetLayerName(current);
    EXPECT_EQ(current.View(), "Z02.krv");
    EXPECT_EQ(FindLayer("Z02.krv"), nullptr) << "not in the source document";
}

TEST_F(HazeTasksTest, OutOfRangeValuesAreClampedWithOneWarning)
{
    AddStack(3, 128 + 12);
    // The values replace those of the same id in Optics; warnings is the exact number of warning
    // lines the run must leave.
    struct Case {
        std::vector<std::pair<short, const char*>> values;
        size_t warnings;
    };
    // Gain and binning are both out of range in the first case, yet they share a single warning.
    // 800 nm is still within range and gives none.
    const Case cases[] = {
        { { { CDeconvolution::kGainParam, "1000" }, { CDeconvolution::kBinningParam, "0" } }, 1 },
        { { { CDeconvolution::kNeighboursParam, "-3" } }, 1 },
        { { { CDeconvolution::kWavelengthParam, "800" } }, 0 },
    };
    for (const Case& c : cases) {
        AutomationTestRunner local;
        local.SetTarget(document->document.get());
        MAutomatorTaskData& step = Step(local, CDeconvolution::kCurrentLayerTask);
        std::vector<std::pair<short, const char*>> values = Optics();
        for (auto& [id, text] : values)
            for (const auto& [caseId, caseText] : c.values)
                if (id == caseId)
                    text = caseText;
        AddValues(step, values);
        // A clamped value is no failure: the task goes on and returns 0.
        EXPECT_EQ(local.Run(), 0);
        size_t warnings = 0;
        // The trace may hold other lines too, so those starting with "warning: " are counted, each
        // comparison adding 0 or 1.
        for (const std::string& line : local.trace)
            warnings += line.rfind("warning: ", 0) == 0;
        EXPECT_EQ(warnings, c.warnings) << ::testing::PrintToString(local.trace);
    }
}

TEST_F(HazeTasksTest, TasksWithoutTheirLayerFail)
{
    // This run must come before AddStack, because it needs a document without layers. The two
    // failures have different codes: kBase without a current layer, kBase + 1 without a selection.
    AutomationTestRunner empty;
    empty.SetTarget(document->document.get());
    Step(empty, CDeconvolution::kCurrentLayerTask);
    EXPECT_EQ(empty.Run(), kBase);

    AddStack(3, 8);
    AutomationTestRunner none;
    none.SetTarget(document->document.get());
    Step(none, CDeconvolution::kSelectedLayersTask);
    EXPECT_EQ(none.Run(), kBase + 1);
    // The failed run has left the three planes as they were, with no result added.
    EXPECT_EQ(Manager()->CountLayers(), 3);

    // A task without a target document does nothing.
    AutomationTestRunner untargeted;
    // SetTarget is left out on purpose; the run counts as a success and the layer count stays at
    // 3.
    Step(untargeted, CDeconvolution::kCurrentLayerTask);
    EXPECT_EQ(untargeted.Run(), 0);
    EXPECT_EQ(Manager()->CountLayers(), 3);
}

} // namespace
