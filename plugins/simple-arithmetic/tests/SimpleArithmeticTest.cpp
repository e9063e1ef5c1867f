/*
 * Checks the arithmetic tool directly on small images, then the module's task 1 and the
 * selected-layers task through an automation runner. The tool tests fill an image, run a
 * calculation and read the values back, against worked results or numpy's. The task tests share a
 * fixture that opens the resources once and builds a new module, document and runner per test;
 * they judge a run by the runner's trace, a layer's first pixel and the document's changed flag.
 */
#include "CSimpleArithmetic.h"
#include "CSimpleArithmeticTool.h"
#include "MSimpleArithmeticSelLayersAutoTask.h"

#include "automation/AutomationRunner.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/CException.h"
#include "foundation/MFileSpec.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "image/tests/LayerTestSupport.h"
#include "imageops/tests/ImageOpsTestSupport.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/ModuleDescriptor.h"
#include "support/AutomationTestRunner.h"
#include "support/CompiledResources.h"
#include "support/NumpyScript.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/PixelComponents.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"

#include "shared/entry/tests/PlugInTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

using imageops_test::Noise;
using imageops_test::SetValues;
using imageops_test::ValuesOf;
using quorvex_test::AutomationTestRunner;

namespace {

constexpr short kBase = 21100;

// Depths above 8 other than 32 give a deep grey image, so 16 here means 16-bit grey and not 16-bit
// colour. Depth 8 gets the 0x80 flag of the grey kind; without it, 8 makes the kind that the task
// tests call indexed and expect to be refused.
std::unique_ptr<CGWorld> MakeImage(short depth, short width, short height)
{
    const Rect bounds { 0, 0, height, width };
    if (depth > 8 && depth != 32)
        return std::make_unique<CDeepGrayGWorld>(&bounds, depth, nullptr, 0);
    return std::make_unique<CGWorld>(&bounds, short(depth == 8 ? 8 | 0x80 : depth), nullptr, 0);
}

// The error a calculation fails with, 0 when it does not.
long FailureOf(CGWorld* image, TArithmeticOperation operation, double operand)
{
    try {
        CSimpleArithmeticTool().DoCalculation(image, operation, operand);
    } catch (const CException&) {
        return gLastError;
    }
    return 0;
}

// Each case fills a 3 by 2 image with one value and checks pixel 5, the last of the second row, so
// a scan that stops short shows up. In the colour division, the components 3, 2 and 1 give 1.5, 1
// and 0.5, which round to 2, 1 and 1. The 14-bit case reaches 16390 and must be cut to 16383, not
// to the 16-bit top.
TEST(SimpleArithmeticTool, EdgeCasesOfEachImageKind)
{
    struct Case {
        const char* name;
        short depth;
        UInt32 value;
        TArithmeticOperation operation;
        double operand;
        UInt32 expected;
    } cases[] = {
        { "8-bit saturates", 8, 250, kArithmeticAdd, 10, 255 },
        { "8-bit stops at 0", 8, 5, kArithmeticSubtract, 10, 0 },
        { "half rounds up", 8, 101, kArithmeticMultiply, 0.5, 51 },
        { "division rounds half up", 8, 3, kArithmeticDivide, 2, 2 },
        { "negative factor clamps to 0", 8, 40, kArithmeticMultiply, -1, 0 },
        { "14-bit saturates at its own top", 14, 16380, kArithmeticAdd, 10, 16383 },
        { "12-bit saturates at 4095", 12, 4000, kArithmeticMultiply, 2, 4095 },
        { "16-bit", 16, 65000, kArithmeticAdd, 1000, 65535 },
        { "colour components each, top byte kept", 32, 0xAB10F005, kArithmeticAdd, 20, 0xAB24FF19 },
        { "colour division", 32, 0x00030201, kArithmeticDivide, 2, 0x00020101 },
    };
    for (const Case& c : cases) {
        auto image = MakeImage(c.depth, 3, 2);
        const std::vector<UInt32> values(6, c.value);
        if (c.depth == 8)
            SetValues(*image, std::vector<UInt8>(6, UInt8(c.value)));
        else if (c.depth == 32)
            SetValues(*image, values);
        else
            SetValues(*image, std::vector<UInt16>(6, UInt16(c.value)));
        CSimpleArithmeticTool().DoCalculation(image.get(), c.operation, c.operand);
        UInt32 got = 0;
        if (c.depth == 8)
            got = ValuesOf<UInt8>(*image)[5];
        else if (c.depth == 32)
            got = ValuesOf<UInt32>(*image)[5];
        else
            got = ValuesOf<UInt16>(*image)[5];
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

// A deep image shows its new values, each row through its table, at a width that ends between vector steps.
TEST(SimpleArithmeticTool, DeepResultsAreShown)
{
    const short width = 37, height = 3;
    auto image = MakeImage(12, width, height);
    SetValues(*image, Noise<UInt16>(size_t(width) * height, 4, 0xFFF));
    CSimpleArithmeticTool().DoCalculation(image.get(), kArithmeticMultiply, 0.75);
    const auto& deep = dynamic_cast<const CDeepGrayGWorld&>(*image);
    const std::vector<UInt16> values = ValuesOf<UInt16>(deep);
    CGWLocker lock(&deep, false);
    // The base address gives the 8-bit display rows, not the deep values: the expected byte is the
    // deep value passed through the image's display table. Display rows are GetRowBytes apart,
    // while the values were copied out packed at 37 per row.
    const auto* display = reinterpret_cast<const UInt8*>(deep.GetBaseAddress());
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x)
            ASSERT_EQ(display[y * deep.GetRowBytes() + x], deep.GetDeepLUTValue(values[size_t(y * width + x)]))
                << x << ", " << y;
}

TEST(SimpleArithmeticTool, RefusalsLeaveThePixelsAsTheyWere)
{
    auto image = MakeImage(8, 4, 4);
    const std::vector<UInt8> before = Noise<UInt8>(16, 3, 0xFF);
    SetValues(*image, before);
    // The three refusals run on the same image before it is compared, so a write by any of them
    // would show.
    EXPECT_EQ(FailureOf(image.get(), kArithmeticDivide, 0), paramErr);
    EXPECT_EQ(FailureOf(image.get(), 0, 2), paramErr);
    EXPECT_EQ(FailureOf(image.get(), 5, 2), paramErr);
    EXPECT_EQ(ValuesOf<UInt8>(*image), before);
    EXPECT_EQ(FailureOf(nullptr, kArithmeticAdd, 1), memFullErr);
    // A 16-bit colour image would be written past its pixels as 32-bit: it is refused.
    const Rect bounds { 0, 0, 4, 4 };
    // Built directly, because MakeImage turns depth 16 into deep grey, which is accepted.
    CGWorld thousands(&bounds, 16, nullptr, 0);
    EXPECT_EQ(FailureOf(&thousands, kArithmeticAdd, 1), paramErr);
}

// numpy's clip, then rounding half away from zero, on the same noise: 8-bit, 12-bit and the colour components.
TEST(SimpleArithmeticTool, AgreesWithNumpy)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "numpy is not installed";
    const short width = 64, height = 48;
    const size_t count = size_t(width) * height;
    const std::vector<UInt8> grey = Noise<UInt8>(count, 1, 0xFF);
    const std::vector<UInt16> deep = Noise<UInt16>(count, 2, 0xFFF);
    const std::vector<UInt32> colour = Noise<UInt32>(count, 3, 0xFFFFFFFF);
    // The division is written as a factor of 1.0 / 3 so that both sides do the same double
    // arithmetic as the tool; x / 3 can differ in the last bit.
    struct Op {
        TArithmeticOperation operation;
        double operand;
        const char* numpy; // applied to x, a float64 array
    } ops[] = { { kArithmeticAdd, 37.5, "x + 37.5" }, { kArithmeticSubtract, 100.25, "x - 100.25" },
        { kArithmeticMultiply, 1.7, "x * 1.7" }, { kArithmeticDivide, 3, "x * (1.0 / 3)" } };
    for (const Op& op : ops) {
        // floor(|r| + 0.5) is used because numpy's own round sends halves to the even neighbour:
        // 50.5 would give 50, where the tool gives 51. The script prints grey, deep and colour
        // values in that order, and the loops below must read them in the same order.
        const std::string script = std::string("import numpy as np\n")
            + "def f(a, top):\n    x = a.astype(np.float64)\n    r = np.clip(" + op.numpy + ", 0, top)\n"
            + "    return (np.sign(r) * np.floor(np.abs(r) + 0.5)).astype(np.int64)\n"
            + "c = colour.astype(np.uint32)\n"
            + "parts = [f((c >> s) & 0xFF, 255) << s for s in (16, 8, 0)]\n"
            + "out = (c & 0xFF000000) | parts[0] | parts[1] | parts[2]\n"
            + "print(' '.join(str(v) for v in f(grey, 255)))\n"
            + "print(' '.join(str(v) for v in f(deep, 4095)))\n"
            + "print(' '.join(str(v) for v in out))\n";
        std::istringstream reference(quorvex_test::NumpyOutput(script,
            { quorvex_test::ArrayOf("grey", "uint8", grey), quorvex_test::ArrayOf("deep", "uint16", deep),
                quorvex_test::ArrayOf("colour", "uint32", colour) }));
        // New images per operation, because the calculation overwrites its input. Depth 12 matches
        // the script's top of 4095.
        auto g = MakeImage(8, width, height), d = MakeImage(12, width, height), c = MakeImage(32, width, height);
        SetValues(*g, grey);
        SetValues(*d, deep);
        SetValues(*c, colour);
        for (CGWorld* image : { g.get(), d.get(), c.get() })
            CSimpleArithmeticTool().DoCalculation(image, op.operation, op.operand);
        const std::vector<UInt8> gotGrey = ValuesOf<UInt8>(*g);
        const std::vector<UInt16> gotDeep = ValuesOf<UInt16>(*d);
        const std::vector<UInt32> gotColour = ValuesOf<UInt32>(*c);
        for (size_t i = 0; i < count; ++i) {
            long v;
            ASSERT_TRUE(reference >> v);
            ASSERT_EQ(gotGrey[i], v) << op.numpy << " grey " << i;
        }
        for (size_t i = 0; i < count; ++i) {
            long v;
            ASSERT_TRUE(reference >> v);
            ASSERT_EQ(gotDeep[i], v) << op.numpy << " deep " << i;
        }
        for (size_t i = 0; i < count; ++i) {
            // Unsigned, because a pixel with its top bit set exceeds a 32-bit signed long.
            unsigned long v;
            ASSERT_TRUE(reference >> v);
            ASSERT_EQ(gotColour[i], v) << op.numpy << " colour " << i;
        }
    }
}

class SimpleArithmeticTaskTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        resources = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("arithmetic-resources"),
            "arithmetic-resources", plugin_test::FileText("../../../core/resources/Alerts.r") + plugin_test::FileText("../SimpleArithmetic.r"),
            quorvex_test::TestDataPath(".."));
    }
    static void TearDownTestSuite() { CloseResFile(resources); }

    void SetUp() override
    {
        // A failed open in SetUpTestSuite shows up here, where the assertion stops the test.
        // UseResFile then makes the file current again, whatever an earlier test left.
        ASSERT_NE(resources, kResFileNotOpened);
        UseResFile(resources);
        record = plugin_test::DescribedPlugIn(OSType('IMAR'), resources, kBase);
        ASSERT_NE(record, nullptr);
        module = std::make_unique<CSimpleArithmetic>(record.get());
        document = std::make_unique<layer_test::Document>(nullptr, 4, 3);
        runner.SetTarget(document->document.get());
    }
    void TearDown() override
    {
        // The module was built on the record's raw pointer, so it goes first.
        module.reset();
        record.reset();
        document.reset();
    }

    CLayerManager* Manager() const { return document->Manager(); }
    // An 8-bit grey layer on top holding value everywhere (deep and colour layers by depth).
    CLayer* AddLayer(short depth, UInt32 value, bool selected = false)
    {
        // A grey layer's depth is combined with 0x80, so 14 becomes 0x8E; 32 is passed as it is.
        // The 12 values written below fill the document's 4 by 3 pixels.
        auto* layer = new CLayer(Manager(), kImageLayer, short(depth == 32 ? 32 : depth | 0x80));
        Manager()->AddLayer(layer);
        {
            CLayerLocker lock(layer, true);
            if (depth == 8)
                SetValues(*layer->GetImage(), std::vector<UInt8>(12, UInt8(value)));
            else if (depth == 32)
                SetValues(*layer->GetImage(), std::vector<UInt32>(12, value));
            else
                SetValues(*layer->GetImage(), std::vector<UInt16>(12, UInt16(value)));
        }
        if (selected)
            layer->Select();
        return layer;
    }
    // The element type must match the storage, so colour is told by depth and deep grey by class
    // before the rest is read as bytes. One pixel stands for the layer, since AddLayer fills it
    // evenly.
    static UInt32 ValueOf(CLayer* layer)
    {
        CLayerLocker lock(layer, false);
        const CGWorld& image = *layer->GetImage();
        if (image.GetDepth() == 32)
            return ValuesOf<UInt32>(image)[0];
        if (dynamic_cast<const CDeepGrayGWorld*>(&image))
            return ValuesOf<UInt16>(image)[0];
        return ValuesOf<UInt8>(image)[0];
    }
    // Adds a step for the module's task 1. The lambda passes the runner's messages to the module
    // under test, the operation goes into the first byte of the step's settings, and the operand
    // becomes parameter 2. A null operand leaves that parameter out.
    MAutomatorTaskData& TaskOne(UInt8 operation, const char* operand)
    {
        MAutomatorTaskData& step = runner.AddModuleStep(
            [this](short message, void* data) { return module->DispatchPlugMessage(message, data); }, 1);
        (*runner.StepSettings(steps++))[0] = char(operation);
        if (operand)
            AutomationTestRunner::AddParameter(step, 2, kParamInput, operand);
        return step;
    }

    static inline ResFileRefNum resources = kResFileNotOpened;
    std::unique_ptr<CPlugIn> record;
    std::unique_ptr<CSimpleArithmetic> module;
    std::unique_ptr<layer_test::Document> document;
    AutomationTestRunner runner;
    // Index of the settings of the next step TaskOne adds. Steps added to runner in another way
    // are not counted, so mixing the two would have to account for that.
    size_t steps = 0;
};

TEST_F(SimpleArithmeticTaskTest, TaskOneWorksOnTheCurrentLayerOnly)
{
    CLayer* top = AddLayer(14, 16380);
    CLayer* below = AddLayer(8, 100);
    // The task picks the current layer, so the test depends on the first layer added still being
    // current after the second is.
    ASSERT_EQ(document->document->GetCurrentLayer(), top);
    TaskOne(kArithmeticAdd, "10");
    EXPECT_EQ(runner.Describe(0), "Perform the operation \"Add\" on the current layer, using the operand \"10\"");
    // Cleared after the layers are in place, so that the final check shows what the run did.
    document->document->SetChanged(false);
    ASSERT_EQ(runner.Run(), 0);
    // front() is evaluated only if the expectation fails, when the trace has an entry.
    EXPECT_TRUE(runner.trace.empty()) << runner.trace.front();
    EXPECT_EQ(ValueOf(top), 16383u);
    EXPECT_EQ(ValueOf(below), 100u);
    EXPECT_TRUE(document->document->GetChanged());
}

TEST_F(SimpleArithmeticTaskTest, TaskOneRefusesWhatItCannotDo)
{
    CLayer* layer = AddLayer(8, 100);
    // A null operand adds no parameter, which the task treats as a divisor of 0, hence the same
    // message as for "0".
    struct Case {
        UInt8 operation;
        const char* operand;
        const char* message;
    } cases[] = {
        { kArithmeticDivide, "0", "error: Division by zero is refused: nothing was changed." },
        { kArithmeticDivide, nullptr, "error: Division by zero is refused: nothing was changed." },
        { 0, "2", "error: The operation must be 1 (add), 2 (subtract), 3 (multiply) or 4 (divide): nothing was changed." },
        { 5, "2", "error: The operation must be 1 (add), 2 (subtract), 3 (multiply) or 4 (divide): nothing was changed." },
    };
    for (const Case& c : cases) {
        AutomationTestRunner local;
        local.SetTarget(document->document.get());
        MAutomatorTaskData& step = local.AddModuleStep(
            [this](short message, void* data) { return module->DispatchPlugMessage(message, data); }, 1);
        (*local.StepSettings(0))[0] = char(c.operation);
        if (c.operand)
            AutomationTestRunner::AddParameter(step, 2, kParamInput, c.operand);
        // A refusal does not fail the run: Run still returns 0 and the error is found in the
        // trace.
        EXPECT_EQ(local.Run(), 0);
        ASSERT_EQ(local.trace.size(), 1u) << int(c.operation);
        EXPECT_EQ(local.trace[0], c.message);
        EXPECT_EQ(ValueOf(layer), 100u);
    }
    // A record cut short is refused rather than read past its end.
    AutomationTestRunner local;
    local.SetTarget(document->document.get());
    AutomationTestRunner::AddParameter(local.AddModuleStep(
        [this](short message, void* data) { return module->DispatchPlugMessage(message, data); }, 1), 2, kParamInput, "1");
    SetHandleSize(local.StepSettings(0), 3);
    local.Run();
    ASSERT_EQ(local.trace.size(), 1u);
    EXPECT_EQ(local.trace[0], "error: The task's settings are damaged: nothing was changed.");
    EXPECT_EQ(ValueOf(layer), 100u);
}

TEST_F(SimpleArithmeticTaskTest, TaskOneReportsAnUnsupportedOrMissingLayer)
{
    // The same step runs twice: first with no layer in the document, then with one of depth 8
    // without the 0x80 flag, which is not the grey kind.
    TaskOne(kArithmeticAdd, "1");
    runner.Run();
    ASSERT_EQ(runner.trace.size(), 1u);
    EXPECT_EQ(runner.trace[0], "error: The target document has no current layer.");
    auto* indexed = new CLayer(Manager(), kImageLayer, 8);
    Manager()->AddLayer(indexed);
    runner.trace.clear();
    runner.Run();
    ASSERT_EQ(runner.trace.size(), 1u);
    // rfind from position 0 gives 0 exactly when the trace starts with the text.
    EXPECT_EQ(runner.trace[0].rfind("error: The layer's image type is not supported", 0), 0u) << runner.trace[0];
}

TEST_F(SimpleArithmeticTaskTest, SelectedLayersTaskSkipsLockedAndUnsupportedLayers)
{
    CLayer* grey = AddLayer(8, 101, true);
    CLayer* colour = AddLayer(32, 0x7F102030, true);
    CLayer* locked = AddLayer(8, 101, true);
    locked->Lock();
    CLayer* unselected = AddLayer(8, 101);
    auto* indexed = new CLayer(Manager(), kImageLayer, 8);
    Manager()->AddLayer(indexed);
    indexed->Select();
    MSimpleArithmeticSelLayersAutoTask task(module.get());
    MAutomatorTaskData& step = runner.AddStep(&task);
    AutomationTestRunner::AddParameter(step, 1, kParamInput, "3");
    AutomationTestRunner::AddParameter(step, 2, kParamInput, "0.5");
    EXPECT_EQ(std::string(task.GetTaskDescription(&step).View()),
        "Perform the operation \"Multiply\" on the selected layers using the operand \"0.5\"");
    ASSERT_EQ(runner.Run(), 0);
    // 101 * 0.5 = 50.5 rounds to 51, and the colour components 10, 20 and 30 hex halve to 08, 10
    // and 18 with the top byte 7F kept.
    EXPECT_EQ(ValueOf(grey), 51u);
    EXPECT_EQ(ValueOf(colour), 0x7F081018u);
    EXPECT_EQ(ValueOf(locked), 101u);
    EXPECT_EQ(ValueOf(unselected), 101u);
    // One message, from the indexed layer: the locked layer is selected too, but the task passes
    // over it silently.
    ASSERT_EQ(runner.trace.size(), 1u);
    EXPECT_EQ(runner.trace[0].rfind("error: The layer's image type is not supported", 0), 0u);
}

TEST_F(SimpleArithmeticTaskTest, SelectedLayersTaskRefusesBadOperationsAndZeroDivisors)
{
    CLayer* layer = AddLayer(8, 100, true);
    // 2.5 checks that the operation is not cut to 2 before it is judged, and -1 that negative
    // numbers are refused.
    const std::pair<const char*, const char*> cases[] = { { "4", "0" }, { "0", "2" }, { "5", "2" }, { "-1", "2" },
        { "2.5", "2" } };
    for (const auto& [operation, operand] : cases) {
        AutomationTestRunner local;
        local.SetTarget(document->document.get());
        MSimpleArithmeticSelLayersAutoTask task(module.get());
        MAutomatorTaskData& step = local.AddStep(&task);
        AutomationTestRunner::AddParameter(step, 1, kParamInput, operation);
        AutomationTestRunner::AddParameter(step, 2, kParamInput, operand);
        local.Run();
        ASSERT_EQ(local.trace.size(), 1u) << operation;
        // Operation 4 is the one paired with a zero divisor; the others have an operand of 2 and
        // must fail on the operation itself.
        EXPECT_EQ(local.trace[0].rfind(std::string("error: ") + (std::string(operation) == "4" ? "Division" : "The operation"), 0), 0u)
            << local.trace[0];
        EXPECT_EQ(ValueOf(layer), 100u);
    }
    // Nothing selected: no pixel changes, but the document is still marked changed.
    layer->Deselect();
    document->document->SetChanged(false);
    MSimpleArithmeticSelLayersAutoTask task(module.get());
    MAutomatorTaskData& step = runner.AddStep(&task);
    AutomationTestRunner::AddParameter(step, 1, kParamInput, "1");
    AutomationTestRunner::AddParameter(step, 2, kParamInput, "50");
    runner.Run();
    EXPECT_EQ(ValueOf(layer), 100u);
    EXPECT_TRUE(document->document->GetChanged());
}

} // namespace
