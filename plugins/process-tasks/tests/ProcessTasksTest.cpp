// The image-processing tasks under the tests' automation runner: subtraction against a numpy reference, the
// merge destination's depth against the rule written in Python, merges, composites, contrast, the pixel and
// layer-size tasks, descriptions and bad input.

#include "CProcessTasksAutoModule.h"
#include "MGetLayerSizeAutoTask.h"
#include "MGetPixelValueAutoTask.h"
#include "MSetPixelValueAutoTask.h"

#include "automation/AutomationRunner.h"
#include "automation/CParameter.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/CFloatVariable.h"
#include "foundation/CTimeStamp.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "image/tests/LayerTestSupport.h"
#include "imageops/tests/ImageOpsTestSupport.h"
#include "support/AutomationTestRunner.h"
#include "support/CompiledResources.h"
#include "support/NumpyScript.h"
#include "support/ScreenPictures.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/PixelComponents.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Dialogs.h"
#include "views/DialogUtils.h"

#include "shared/entry/tests/PlugInTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using imageops_test::Noise;
using imageops_test::SetValues;
using imageops_test::ValuesOf;
using quorvex_test::AutomationTestRunner;

namespace {

// The resource base given to the module. The pixel and layer-size tasks fail with this plus an
// offset, such as 11810 for a point outside the image, while the module's older tasks use absolute
// codes.
constexpr short kBase = 11800;
// The sides differ, so exchanging width with height gives a wrong size.
constexpr short kWidth = 24, kHeight = 10;

std::string NameOf(const CLayer* layer)
{
    CBetterString name;
    layer->GetLayerName(name);
    return std::string(name.View());
}

// Each test gets its own module, document and runner, while the resource file is compiled once and
// shared by the suite.
class ProcessTasksTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The plug-in's resource text and four of the core's are joined and compiled as one file,
        // so that a single resource file serves the lookups of both.
        std::string source = plugin_test::FileText("../ProcessTasks.r");
        for (const char* core : { "Alerts.r", "Automation.r", "LayerPalette.r", "BackgroundSubtraction.r" })
            source += plugin_test::FileText(std::string("../../../core/resources/") + core);
        resources = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("process-resources"), "process-resources",
            source, quorvex_test::TestDataPath("../../../core/resources/pictures"));
    }
    static void TearDownTestSuite() { CloseResFile(resources); }
    void SetUp() override
    {
        // After a fatal failure in SetUp gtest does not run the test body, so no test goes on
        // without its resources.
        ASSERT_NE(resources, kResFileNotOpened);
        UseResFile(resources);
        record = plugin_test::DescribedPlugIn(OSType('ipat'), resources, kBase);
        ASSERT_NE(record, nullptr);
        // The module is built on the raw plug-in record, which therefore has to exist first.
        module = std::make_unique<CProcessTasksAutoModule>(record.get());
        source = std::make_unique<layer_test::Document>(nullptr, kWidth, kHeight);
        runner.SetTarget(source->document.get());
    }
    // The module goes before the document. The runner still has the document as its target
    // afterwards, so nothing may be run through it from here on.
    void TearDown() override
    {
        module.reset();
        source.reset();
    }
    CLayerManager* Manager() const { return source->Manager(); }
    // A layer of noise: 8-bit grey, deep grey of depth bits (9-16), or 32-bit colour.
    CLayer* AddLayer(const char* name, short depth = 8, bool selected = false, unsigned seed = 1)
    {
        // Depth 32 is passed as it is, while grey depths carry the 0x80 bit: 8 becomes 136 and 12
        // becomes 140.
        auto* layer = new CLayer(Manager(), kImageLayer, short(depth == 32 ? 32 : depth | 0x80));
        Manager()->AddLayer(layer);
        layer->SetLayerName(CBetterString(name));
        layer->SetImageSize(kWidth, kHeight, false);
        {
            CLayerLocker lock(layer, true);
            // The value type has to match the pixel size: one byte for depth 8, four for 32 and
            // two for the deep greys. The last argument bounds the noise, at 4095 for 12 bits, and
            // leaves the top byte of a colour pixel zero.
            const size_t count = size_t(kWidth) * kHeight;
            if (depth == 8)
                SetValues(*layer->GetImage(), Noise<UInt8>(count, seed, 0xFF));
            else if (depth == 32)
                SetValues(*layer->GetImage(), Noise<UInt32>(count, seed, 0xFFFFFF));
            else
                SetValues(*layer->GetImage(), Noise<UInt16>(count, seed, (1u << depth) - 1));
        }
        if (selected)
            layer->Select();
        return layer;
    }
    // Value must have the size of the layer's pixels. The vector is a copy, so it can be compared
    // after the lock has ended and after a later run.
    template <typename Value> static std::vector<Value> Pixels(CLayer* layer)
    {
        CLayerLocker lock(layer, false);
        return ValuesOf<Value>(*layer->GetImage());
    }
    AutomationTestRunner::ModuleMessage Dispatch()
    {
        // The function keeps a pointer to the fixture and uses its module at the time of the call,
        // so a step must run before TearDown.
        return [this](short message, void* data) { return module->DispatchPlugMessage(message, data); };
    }
    MAutomatorTaskData& Step(AutomationTestRunner& on, long task) { return on.AddModuleStep(Dispatch(), task); }
    static void In(MAutomatorTaskData& step, short id, const char* value)
    {
        // A text value carries its own quotation marks inside the string, as the layer names in
        // these tests do; numbers go without.
        AutomationTestRunner::AddParameter(step, id, kParamInput, value);
    }

    // Starts as the not-opened value, so that the check in SetUp also catches a suite set-up that
    // never got as far as opening the file.
    static inline ResFileRefNum resources = kResFileNotOpened;
    // Declared ahead of the module that points to it: members are destroyed in reverse order, so
    // the record outlives the module even if TearDown has not released it.
    std::unique_ptr<CPlugIn> record;
    std::unique_ptr<CProcessTasksAutoModule> module;
    std::unique_ptr<layer_test::Document> source;
    AutomationTestRunner runner;
};

} // namespace

// Runs the subtraction with its default settings, which are darkfield and a new layer for the
// result. Where the background is brighter the result is held at 0: 100 - 300 must give 0 and not
// 65336, as it would if 16 bits wrapped.
TEST_F(ProcessTasksTest, DarkfieldSubtractionMatchesNumpy)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "numpy is not installed";
    CLayer* background = AddLayer("dark", 12, false, 7);
    CLayer* image = AddLayer("cells", 12, false, 8);
    // Taken before the run, because it serves both as numpy's input and as proof that the source
    // layer was left alone.
    const std::vector<UInt16> before = Pixels<UInt16>(image);
    MAutomatorTaskData& step = Step(runner, kTaskSubtraction);
    In(step, 1, "\"dark\"");
    In(step, 2, "\"cells\"");
    In(step, 3, "\"result\"");
    EXPECT_EQ(runner.Run(), 0);
    EXPECT_EQ(background->GetLayerType(), 16) << "marked darkfield";
    ASSERT_EQ(Manager()->CountLayers(), 3);
    CLayer* result = Manager()->GetLastAddedLayer();
    EXPECT_EQ(NameOf(result), "result");
    EXPECT_EQ(Pixels<UInt16>(image), before) << "not in place: the layer keeps its pixels";
    // The astype(int) widens the values before the subtraction; on uint16 arrays numpy itself
    // would wrap below zero and the reference would be wrong.
    const std::string out = quorvex_test::NumpyOutput("print(np.array_equal(np.maximum(a.astype(int) - b, 0), c))\n",
        { quorvex_test::ArrayOf("a", "uint16", before),
            quorvex_test::ArrayOf("b", "uint16", Pixels<UInt16>(background)),
            quorvex_test::ArrayOf("c", "uint16", Pixels<UInt16>(result)) });
    EXPECT_EQ(out, "True\n");
}

TEST_F(ProcessTasksTest, SubtractionNeedsItsNamesAndAMarkedBackground)
{
    AddLayer("dark");
    AddLayer("cells");
    MAutomatorTaskData& step = Step(runner, kTaskSubtraction);
    In(step, 1, "\"dark\"");
    In(step, 2, "\"cells\"");
    // The step has both layer names but no parameter 3. It must fail before a layer is added,
    // hence the count of 2 that follows.
    EXPECT_EQ(runner.Run(), kErrMissingParameter) << "not in place needs the result's name";
    EXPECT_EQ(Manager()->CountLayers(), 2);
    (*runner.StepSettings(0))[4] = 1;
    // Byte 4 of the settings is now 1, meaning in place, so the same step succeeds and still adds
    // no layer.
    EXPECT_EQ(runner.Run(), 0) << "in place needs none";
    EXPECT_EQ(Manager()->CountLayers(), 2);
    In(step, 3, "\"r\"");
    (*runner.StepSettings(0))[4] = 0;
    AutomationTestRunner missing;
    missing.SetTarget(source->document.get());
    MAutomatorTaskData& other = Step(missing, kTaskSubtraction);
    // Only the background's name is wrong here, so the failure can come only from looking that
    // name up.
    In(other, 1, "\"nowhere\"");
    In(other, 2, "\"cells\"");
    In(other, 3, "\"r\"");
    EXPECT_EQ(missing.Run(), kErrLayerNotFound);

    AutomationTestRunner multiple;
    multiple.SetTarget(source->document.get());
    // The single subtraction marks its background itself, but the multiple one demands a
    // background that is marked already. The layer "cells" has only been a source, so it is
    // refused.
    In(Step(multiple, kTaskMultipleSubtraction), 1, "\"cells\"");
    EXPECT_EQ(multiple.Run(), kErrBadBackground) << "a background still of type 1";
    // This runner is given no target, and that is reported even though the step has its parameter.
    AutomationTestRunner untargeted;
    In(Step(untargeted, kTaskMultipleSubtraction), 1, "\"cells\"");
    EXPECT_EQ(untargeted.Run(), kErrNoTargetDocument);
}

TEST_F(ProcessTasksTest, MultipleSubtractionWithoutASuffixNamesTheResultsDotSub)
{
    CLayer* background = AddLayer("dark");
    // Marked by hand, since the multiple subtraction fails with 11805 on a background that is
    // still of type 1.
    background->SetLayerType(16);
    AddLayer("a", 8, true, 2);
    AddLayer("b", 8, true, 3);
    // Parameter 1 is the only one given; the suffix is left out, so the sentence and the run must
    // both fall back to ".sub".
    In(Step(runner, kTaskMultipleSubtraction), 1, "\"dark\"");
    EXPECT_EQ(runner.Describe(0),
        "In the targetted image document subtract the background layer with the name \"dark\" from all selected "
        "layers using Darkfield subtraction and put the results into new layers. Append \".sub\" to each layer name.");
    EXPECT_EQ(runner.Run(), 0);
    std::vector<std::string> names;
    // Layers are numbered from 1. The names are collected and searched, so the place of the
    // results in the stack does not matter to the test.
    for (long n = 1; n <= Manager()->CountLayers(); ++n)
        names.push_back(NameOf(Manager()->GetNthLayer(n)));
    EXPECT_NE(std::find(names.begin(), names.end(), "a.sub"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "b.sub"), names.end());
}

// Holds FindLeastCommonDepth against a fixed expectation and against the same rule in Python. The
// depth is a running value that starts at 1: layers of 12 and 16 bits take it to 140 and then 144,
// and layers of 8 and 32 bits to 136 and then 32. Once it is 32 no later layer changes it, which
// is why 32 before 8 also ends at 32.
TEST_F(ProcessTasksTest, MergeDestinationDepthsFollowTheRule)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "numpy is not installed";
    struct Case {
        std::vector<short> depths;
        short expected;
    } cases[] = { { { 8, 8 }, 136 }, { { 12, 12 }, 140 }, { { 12, 16 }, 144 }, { { 8, 32 }, 32 }, { { 32, 8 }, 32 },
        { { 8, 12 }, 140 } };
    std::ostringstream script;
    script << "def rule(layers):\n"
              "    v = 1\n"
              "    for d, k, deep, colour in layers:\n"
              "        if colour: v = 32\n"
              "        if d > 1 and v == 1: v = 136\n"
              "        elif v != 136 and v < 137: continue\n"
              "        if v == 136:\n"
              "            if k > 5:\n"
              "                if not deep: v = 32; continue\n"
              "                v = d + 128\n"
              "            if v < 137: continue\n"
              "        if not deep and k != 5: v = 32; continue\n"
              "        v = max(v, d + 128)\n"
              "    return v\n";
    for (const Case& test : cases) {
        // A document of its own for each case keeps the layers of the cases apart.
        auto document = std::make_unique<layer_test::Document>(nullptr, kWidth, kHeight);
        std::vector<CLayer*> layers;
        script << "print(rule([";
        // Each call gets the result of the one before, and 1 stands for no layer so far.
        short depth = 1;
        for (short d : test.depths) {
            auto* layer = new CLayer(document->Manager(), kImageLayer, short(d == 32 ? 32 : d | 0x80));
            document->Manager()->AddLayer(layer);
            depth = CProcessTasksAutoModule::FindLeastCommonDepth(layer, depth);
            // The script gets the depth and type code that the layer itself reports, not the depth
            // asked for, so both versions of the rule judge the same facts.
            script << "(" << layer->GetLayerDepth() << ", " << layer->GetImageTypeCode() << ", "
                   << (layer->IsDeepGreyscaleLayer() ? "True" : "False") << ", False),";
        }
        script << "]))\n";
        EXPECT_EQ(depth, test.expected) << test.depths[0] << " " << test.depths[1];
    }
    // Python prints one line for each case, so a single run of the script covers them all and is
    // compared as one text.
    std::string expected;
    for (const Case& test : cases)
        expected += std::to_string(test.expected) + "\n";
    EXPECT_EQ(quorvex_test::NumpyOutput(script.str(), {}), expected);
}

TEST_F(ProcessTasksTest, MergesOfNamedAndSelectedLayers)
{
    AddLayer("r", 12, true, 4);
    AddLayer("g", 12, true, 5);
    // Parameters 1 and 2 name the sources and 4 the new layer. Parameter 3, a third source, stays
    // out until the settings ask for it.
    MAutomatorTaskData& step = Step(runner, kTaskMerging);
    In(step, 1, "\"r\"");
    In(step, 2, "\"g\"");
    In(step, 4, "\"both\"");
    EXPECT_EQ(runner.Run(), 0);
    CLayer* merged = Manager()->GetLastAddedLayer();
    EXPECT_EQ(NameOf(merged), "both");
    EXPECT_TRUE(merged->IsDeepGreyscaleLayer()) << "two deep grey layers make a maximum-intensity merge";

    // A third name that does not exist adds no layer.
    (*runner.StepSettings(0))[4] = 1;
    In(step, 3, "\"missing\"");
    // Counted after the first merge, so it holds "r", "g" and "both".
    const long count = Manager()->CountLayers();
    // The names have to be resolved before the destination is made; otherwise a failed merge would
    // leave an empty layer behind.
    EXPECT_EQ(runner.Run(), kErrLayerNotFound);
    EXPECT_EQ(Manager()->CountLayers(), count);

    // An average of every selected layer skips a live video layer.
    AddLayer("video", 12, true)->SetLayerType(kVideoLayer);
    AutomationTestRunner average;
    average.SetTarget(source->document.get());
    Step(average, kTaskMultipleMerging);
    // The merge mode is a big-endian 16-bit number at offset 2 of the settings, and 0 is the
    // average, as the description below confirms.
    toolbox::StoreBE16(*average.StepSettings(0) + 2, 0);
    // Taken out of the selection so that the earlier merge does not become a source of the
    // average.
    merged->Deselect();
    EXPECT_EQ(average.Run(), 0);
    // One of the two extra layers is the video layer added above and the other is the average.
    EXPECT_EQ(Manager()->CountLayers(), count + 2);
    EXPECT_EQ(average.Describe(0),
        "In the targetted image document, create a new layer called \"\" by merging all selected layers using "
        "\"Average Merge\"");
}

// A missing document is a failure with a code, but an empty selection is not: the run then returns
// 0, leaves an error text in the trace and adds no layer.
TEST_F(ProcessTasksTest, CompositeNeedsADocumentAndASelection)
{
    AutomationTestRunner untargeted;
    Step(untargeted, kTaskMergeToComposite);
    EXPECT_EQ(untargeted.Run(), kErrNoTargetDocument);
    AddLayer("a");
    // The document has a layer by now, but it is not selected.
    Step(runner, kTaskMergeToComposite);
    EXPECT_EQ(runner.Run(), 0);
    EXPECT_EQ(Manager()->CountLayers(), 1);
    EXPECT_EQ(
        runner.trace, std::vector<std::string>({ "error text: There are no selected layers to make a composite of." }));
    CLayer* a = Manager()->GetFirstLayer();
    a->Select();
    // The times 1000 and 3000 are set by hand, so that their mean, 2000, differs from both and
    // cannot have been copied from one layer.
    a->GetTimeStamp()->SetMicroseconds(SInt64(1000));
    CLayer* b = AddLayer("b", 8, true);
    b->GetTimeStamp()->SetMicroseconds(SInt64(3000));
    EXPECT_EQ(runner.Run(), 0);
    // The composite is expected on top of the stack, above the layers it was drawn from.
    CLayer* composite = Manager()->GetTopLayer();
    EXPECT_EQ(NameOf(composite), "Composite");
    SInt64 at = 0;
    composite->GetTimeStamp()->GetMicroseconds(&at);
    EXPECT_EQ(at, 2000) << "the mean time of the drawn layers";
}

TEST_F(ProcessTasksTest, ContrastOfSelectedLayersWarnsOnceForLayersThatAreNotDeep)
{
    AddLayer("deep", 12, true);
    AddLayer("byte", 8, true);
    Step(runner, kTaskAutoContrastSelected);
    // The 8-bit layer costs one entry in the trace and no failure, so the 12-bit layer beside it
    // does not keep the run from returning 0.
    EXPECT_EQ(runner.Run(), 0);
    EXPECT_EQ(runner.trace.size(), 1u);
    AutomationTestRunner current;
    current.SetTarget(source->document.get());
    Step(current, kTaskAutoContrast);
    Manager()->SelectLayer(Manager()->GetLastLayer());
    // The expectation is read from the layer that is on top at this point: 0 if it is deep grey,
    // 11808 if not. The test therefore does not depend on the stacking order.
    EXPECT_EQ(current.Run(), Manager()->GetTopLayer()->IsDeepGreyscaleLayer() ? 0L : long(kErrNotDeepGrey));
}

namespace {

// One run of a newer task with its parameters as given: its failure, 0 when it ran.
long RunTask(AutomationTestRunner& runner, MAutomatorTask* task, const std::vector<std::pair<short, std::string>>& in,
    const std::vector<std::pair<short, std::string>>& out = {})
{
    // The step refers to the caller's task object, which the tests keep on their stack, so it has
    // to live until the run is over.
    MAutomatorTaskData& data = runner.AddStep(task);
    for (const auto& [id, value] : in)
        AutomationTestRunner::AddParameter(data, id, kParamInput, value.c_str());
    // An output's value is the name of a variable, which the caller must have made in this
    // runner's globals beforehand.
    for (const auto& [id, value] : out)
        AutomationTestRunner::AddParameter(data, id, kParamOutput, value.c_str());
    return runner.Run();
}

} // namespace

// Two layers are selected, so numbers 1 and 2 are good while 0 and 3 fail with 11809. An x of 23
// is the last column and 24 fails with 11810. 65536 would be 0 in 16 bits and must fail too; 1e20
// is held at 4294967295 and is outside, and -3 becomes 0 and passes.
TEST_F(ProcessTasksTest, PixelTasksCheckTheLayerAndThePointAtFullWidth)
{
    CLayer* colour = AddLayer("colour", 32, true, 9);
    CLayer* grey = AddLayer("grey", 16, true, 10);
    MGetPixelValueAutoTask get(module.get());
    MSetPixelValueAutoTask set(module.get());
    EXPECT_EQ(get.GetTaskID(), 11811u);
    EXPECT_EQ(get.GetName(), "Get Pixel Value");
    struct Case {
        const char* layer;
        const char* x;
        long failure;
    } cases[] = { { "1", "23", 0 }, { "1", "24", kBase + 10 }, { "1", "65536", kBase + 10 }, { "1", "-3", 0 },
        { "0", "0", kBase + 9 }, { "3", "0", kBase + 9 }, { "2", "1e20", kBase + 10 } };
    for (const Case& test : cases) {
        AutomationTestRunner one;
        one.SetTarget(source->document.get());
        // Starts at -1, so a value of 0 or more shows that the task has written it.
        auto* index = new CFloatVariable(CBetterString("i"), &one.Globals(), kVarOwnedByDocument, -1);
        EXPECT_EQ(RunTask(one, &get, { { 1, test.layer }, { 2, test.x }, { 3, "0" } }, { { 5, "i" } }), test.failure)
            << test.layer << " " << test.x;
        if (test.failure == 0) {
            EXPECT_GE(index->GetAsDouble(), 0);
        }
    }
    // Red 256 writes 0; index 70000 writes 4464.
    AutomationTestRunner write;
    write.SetTarget(source->document.get());
    // Parameters 6 to 8 show the wrap at 256: red 256 becomes 0, green 300 becomes 44, and blue 7
    // stays.
    EXPECT_EQ(RunTask(write, &set, { { 1, "1" }, { 2, "2" }, { 3, "1" }, { 6, "256" }, { 7, "300" }, { 8, "7" } }), 0);
    {
        CLayerLocker lock(colour, false);
        // Read straight from the image, where a 32-bit pixel gives bytes, so green is 44 here and
        // not the 11308 that the get task would report.
        const RGBColor written = colour->GetImage()->GetColourValueOfPixel(2, 1);
        EXPECT_EQ(std::vector<int>({ written.red, written.green, written.blue }), std::vector<int>({ 0, 44, 7 }));
    }
    AutomationTestRunner index;
    index.SetTarget(source->document.get());
    grey->Select();
    // Layer number 2 is the grey one, as the colour layer counts as the first. The index wraps at
    // 65536, and 70000 - 65536 leaves 4464.
    EXPECT_EQ(RunTask(index, &set, { { 1, "2" }, { 2, "0" }, { 3, "0" }, { 4, "70000" } }), 0);
    {
        CLayerLocker lock(grey, false);
        EXPECT_EQ(grey->GetImage()->GetIndexValueOfPixel(0, 0), 4464);
    }
    // A new step has no parameters yet, so the sentence shows the fallbacks: unknown for the layer
    // and the point, nothing for the components.
    EXPECT_EQ(set.GetTaskDescription(&write.AddStep(&set)),
        "From selected layer number <unknown>, get the pixel at location (unknown,unknown) and set the Index to \"\", "
        "Intensity to \"\", Red to \"\", Green to \"\" and Blue to \"\".");
}

// Red, green and blue come out on the 16-bit colour scale from every depth, so that one sequence thresholds them
// alike on every layer: a colour-table entry for 1- and 8-bit layers (and the display colour of a deep one), the
// stored byte in both halves for 32-bit layers; index and intensity are the stored values.
TEST_F(ProcessTasksTest, GetPixelReadsColoursOnTheSixteenBitScaleFromEveryDepth)
{
    constexpr UInt32 kX = 5, kY = 3;
    // Rows follow one another without gaps in the copied pixels: 3 * 24 + 5 = 77.
    constexpr size_t kAt = kY * kWidth + kX;
    auto* oneBit = new CLayer(Manager(), kImageLayer, 1);
    Manager()->AddLayer(oneBit);
    oneBit->SetImageSize(kWidth, kHeight, false);
    {
        CLayerLocker lock(oneBit, true);
        // A row of 24 one-bit pixels takes three bytes, so row 3 starts at byte 9; the leftmost
        // pixel is the highest bit, which makes pixel 5 the bit 0x80 >> 5 = 0x04.
        std::vector<UInt8> bits(size_t((kWidth + 7) / 8) * kHeight, 0);
        bits[kY * 3] = 0x04; // pixel 5 of row 3 set: black
        SetValues(*oneBit->GetImage(), bits);
    }
    CLayer* grey = AddLayer("grey", 8, false, 3);
    CLayer* deep = AddLayer("deep", 16, false, 4);
    CLayer* colour = AddLayer("colour", 32, false, 5);
    const UInt8 byte = Pixels<UInt8>(grey)[kAt];
    const UInt16 value = Pixels<UInt16>(deep)[kAt];
    const UInt32 word = Pixels<UInt32>(colour)[kAt];
    // The colour a deep layer is shown in is taken from the image and not worked out here; the
    // case checks that the task passes it on without scaling it.
    RGBColor display {};
    {
        CLayerLocker lock(deep, false);
        display = deep->GetImage()->GetColourValueOfPixel(kX, kY);
    }
    // For 8-bit grey the intensity is 255 minus the index: a stored 55 gives 200, and each colour
    // component 200 * 257 = 51400. For 32-bit colour the intensity is the mean of the three bytes.
    // Its index of -1 means that no index is asked for.
    struct Case {
        CLayer* layer;
        double index, intensity, red, green, blue;
    } cases[] = {
        { oneBit, 1, 1, 0, 0, 0 },
        { grey, double(byte), 255.0 - byte, (255.0 - byte) * 257, (255.0 - byte) * 257, (255.0 - byte) * 257 },
        { deep, double(value), double(value), double(display.red), double(display.green), double(display.blue) },
        { colour, -1, double((toolbox::Red32(word) + toolbox::Green32(word) + toolbox::Blue32(word)) / 3),
            toolbox::Red32(word) * 257.0, toolbox::Green32(word) * 257.0, toolbox::Blue32(word) * 257.0 },
    };
    MGetPixelValueAutoTask get(module.get());
    for (const Case& test : cases) {
        SCOPED_TRACE(NameOf(test.layer) + " layer");
        // With only the tested layer selected, layer number 1 is sure to be that layer.
        Manager()->UnhiliteAllLayers();
        test.layer->Select();
        AutomationTestRunner one;
        one.SetTarget(source->document.get());
        // The order of these names must follow parameters 4 to 8, because output n is compared
        // with the expectation for parameter n + 4.
        std::vector<CFloatVariable*> outputs;
        for (const char* name : { "i", "n", "r", "g", "b" })
            outputs.push_back(new CFloatVariable(CBetterString(name), &one.Globals(), kVarOwnedByDocument, -1));
        std::vector<std::pair<short, std::string>> wanted { { 5, "n" }, { 6, "r" }, { 7, "g" }, { 8, "b" } };
        // Where the index is not requested its variable keeps the starting -1, which is also the
        // expected value, so the comparison below needs no exception.
        if (test.index >= 0)
            wanted.push_back({ 4, "i" });
        ASSERT_EQ(RunTask(one, &get, { { 1, "1" }, { 2, std::to_string(kX) }, { 3, std::to_string(kY) } }, wanted), 0);
        const double expected[] = { test.index, test.intensity, test.red, test.green, test.blue };
        for (size_t n = 0; n < 5; ++n)
            EXPECT_EQ(outputs[n]->GetAsDouble(), expected[n]) << "output " << n + 4;
    }
    // Pure white on a 32-bit layer reads the top of the scale.
    {
        // The lock ends with this block, before the task prepares the same layer for its own
        // reading.
        CLayerLocker lock(colour, true);
        colour->GetImage()->SetColourValueOfPixel(kX, kY, RGBColor { 0xFFFF, 0xFFFF, 0xFFFF });
    }
    AutomationTestRunner white;
    white.SetTarget(source->document.get());
    auto* red = new CFloatVariable(CBetterString("r"), &white.Globals(), kVarOwnedByDocument, -1);
    ASSERT_EQ(RunTask(white, &get, { { 1, "1" }, { 2, std::to_string(kX) }, { 3, std::to_string(kY) } }, { { 6, "r" } }),
        0);
    // The stored byte 255 times 257 is 65535.
    EXPECT_EQ(red->GetAsDouble(), 65535);
}

// A pixel written by a sequence changes the layer as any drawing does: its image is marked written, its thumbnail
// made again, and the document is changed.
TEST_F(ProcessTasksTest, SetPixelMarksTheLayerChanged)
{
    CLayer* colour = AddLayer("colour", 32, true, 6);
    struct Listener : CCollaborator {
        void ProviderChanged(CCollaborator*, long reason, void*) override { codes.push_back(reason); }
        std::vector<long> codes;
    } listener;
    // Listens from before the write, so every reason the layer sends is recorded.
    listener.DependUpon(colour);
    // The thumbnail is brought up to date and the document's changed flag cleared first; otherwise
    // the checks after the run could pass because of what AddLayer did.
    colour->UpdateThumbnail();
    ASSERT_FALSE(colour->IsThumbnailStale());
    source->document->SetChanged(false);
    MSetPixelValueAutoTask set(module.get());
    AutomationTestRunner write;
    write.SetTarget(source->document.get());
    // Only red is supplied: one component is enough to mark the layer and the document.
    ASSERT_EQ(RunTask(write, &set, { { 1, "1" }, { 2, "2" }, { 3, "1" }, { 6, "9" } }), 0);
    EXPECT_NE(std::find(listener.codes.begin(), listener.codes.end(), long(kLayerImageChanged)), listener.codes.end());
    EXPECT_TRUE(colour->IsThumbnailStale());
    EXPECT_TRUE(source->document->GetChanged());
    // Zero shows that the task's preparation for drawing was matched by its finish.
    EXPECT_EQ(colour->GetDrawCount(), 0) << "the layer is finished with";
    // The listener is local to this test and the layer outlives it, so the dependency is taken
    // back before the listener goes.
    listener.CancelDependency(colour);
}

TEST_F(ProcessTasksTest, LayerSizeAndRegistration)
{
    MGetLayerSizeAutoTask size(module.get());
    AutomationTestRunner none;
    none.SetTarget(source->document.get());
    // The document has no layer yet, but the answer is 10 and not 11811: the unknown variable "w"
    // is met before the task looks for a layer.
    EXPECT_EQ(RunTask(none, &size, {}, { { 1, "w" } }), 10) << "an unknown output variable is an expression problem";
    AutomationTestRunner empty;
    empty.SetTarget(source->document.get());
    // Without outputs nothing is wrong with the parameters, so the missing layer is what fails.
    EXPECT_EQ(RunTask(empty, &size, {}), kBase + MGetLayerSizeAutoTask::kNoCurrentLayer);
    AddLayer("a");
    AutomationTestRunner measured;
    measured.SetTarget(source->document.get());
    // Both variables start at 0, which is neither 24 nor 10, so an output that was not written
    // would show.
    auto* width = new CFloatVariable(CBetterString("w"), &measured.Globals(), kVarOwnedByDocument, 0);
    auto* height = new CFloatVariable(CBetterString("h"), &measured.Globals(), kVarOwnedByDocument, 0);
    EXPECT_EQ(RunTask(measured, &size, {}, { { 1, "w" }, { 2, "h" } }), 0);
    EXPECT_EQ(width->GetAsDouble(), kWidth);
    EXPECT_EQ(height->GetAsDouble(), kHeight);
    // The description has to work without any step data, and both names then read None.
    EXPECT_EQ(size.GetTaskDescription(nullptr),
        "Put the width of the current layer into \"None\" and the height into \"None\"");
}

TEST_F(ProcessTasksTest, SubtractionPanelEnablesTheResultNameUnlessInPlace)
{
    Rect bounds = { 40, 40, 200, 360 };
    Str255 title = { 0 };
    // Get1Resource searches only the current resource file, which SetUp has made the suite's own.
    Handle items = Get1Resource('DITL', 11854);
    ASSERT_NE(items, nullptr);
    DialogRef dialog = NewColorDialog(nullptr, &bounds, title, true, movableDBoxProc, WindowPtr(-1), false, 0, items);
    ASSERT_NE(dialog, nullptr);
    taskSetupRec setup {};
    // The task number in the header tells the module which of its panels is meant.
    setup.header[0] = kTaskSubtraction;
    setup.dialog = dialog;
    // The default settings have to be made before the panel is entered, since the panel's items
    // show them.
    module->AutoSetupDefaultState(&setup);
    module->AutoEnterSetupPanel(&setup);
    // Items 3 and 4 are one pair of buttons and 5 and 6 another. The defaults light 4 and 5, for
    // darkfield and a new layer.
    EXPECT_EQ(std::vector<long>({ GetItemValue(dialog, 3), GetItemValue(dialog, 4), GetItemValue(dialog, 5),
                  GetItemValue(dialog, 6) }),
        std::vector<long>({ 0, 1, 1, 0 }));
    // Each click is passed on through itemHit. Item 3 turns to brightfield and item 6 to in place,
    // the opposite of both defaults.
    setup.itemHit = 3;
    module->AutoClickSetupPanel(&setup);
    setup.itemHit = 6;
    module->AutoClickSetupPanel(&setup);
    DrawDialog(dialog);
    (void)quorvex_test::ScreenPicture(bounds);
    // The record is checked only after the accept, which brings the panel's choices into bytes 2
    // and 4 of the settings.
    module->AutoAcceptSetupPanel(&setup);
    EXPECT_EQ((*setup.settings)[2], 0) << "brightfield";
    EXPECT_EQ((*setup.settings)[4], 1) << "in place";
    // No runner owns these settings, so the test disposes of the handle itself.
    DisposeHandle(setup.settings);
    DisposeDialog(dialog);
}
