/*
 * Checks the interpolation at three levels: CImageInterpolator called directly, the two automation
 * tasks run through a test runner, and the dialog's static loop and count field. A fixture
 * compiles the plug-in's resources once, then builds a module and a small document for each test.
 * Tests add layers with known pixels and times, run one of the three, and read back the layer
 * order, names, times and pixels. Expected values are worked out by hand where the input is
 * uniform and taken from numpy where it is noise.
 */
#include "CImageInterpolator.h"
#include "CLayerInterpolate.h"
#include "CLinearInterpolationDlg.h"
#include "MLinearInterpolateSelLayersTask.h"

#include "automation/AutomationRunner.h"
#include "controls/CValidatedText.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/CException.h"
#include "foundation/CTimeStamp.h"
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

constexpr short kBase = 21400;
// Rows that end between the vector steps of the pixel loops.
constexpr short kWidth = 37, kHeight = 12;
constexpr size_t kCount = size_t(kWidth) * kHeight;

std::string NameOf(CLayer* layer)
{
    CBetterString name;
    layer->GetLayerName(name);
    return std::string(name.View());
}

// Owns the module, its plug-in record and the document of one test; the compiled resource file is
// shared by the whole suite. Since Manager() leads to the document, layers are valid only until
// TearDown.
class LayerInterpolateTest : public testing::Test {
protected:
    // Compiling is done once per suite because the tests only read the resources. The core alert
    // and progress texts are joined with the plug-in's own, so that one file serves them all.
    static void SetUpTestSuite()
    {
        resources = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("interpolate-resources"),
            "interpolate-resources",
            plugin_test::FileText("../../../core/resources/Alerts.r") + plugin_test::FileText("../../../core/resources/Progress.r")
                + plugin_test::FileText("../LayerInterpolate.r"),
            quorvex_test::TestDataPath("../../../core/resources/pictures"));
    }
    static void TearDownTestSuite() { CloseResFile(resources); }

    // The resource file is made current before the record is built from it. The module gets a raw
    // pointer to the record, so the record has to exist first, and a failed ASSERT here keeps the
    // test body from running.
    void SetUp() override
    {
        ASSERT_NE(resources, kResFileNotOpened);
        UseResFile(resources);
        record = plugin_test::DescribedPlugIn(OSType('INTR'), resources, kBase);
        ASSERT_NE(record, nullptr);
        module = std::make_unique<CLayerInterpolate>(record.get());
        document = std::make_unique<layer_test::Document>(nullptr, kWidth, kHeight);
        runner.SetTarget(document->document.get());
    }
    // The module goes before the record it points to; the other order would leave it with a
    // dangling pointer while it is destroyed.
    void TearDown() override
    {
        module.reset();
        record.reset();
        document.reset();
    }

    CLayerManager* Manager() const { return document->Manager(); }
    // A layer added below the others: depth 8 is grey, 9-16 with grey deep, 16 and 32 without it colour.
    template <typename Value>
    CLayer* AddLayer(const char* name, short depth, bool grey, const std::vector<Value>& values, SInt64 time = 0,
        bool selected = true)
    {
        // Grey is marked by bit 0x80 on top of the depth: depth 8 becomes 0x88 and depth 12
        // becomes 0x8C.
        auto* layer = new CLayer(Manager(), kImageLayer, short(grey ? depth | 0x80 : depth));
        Manager()->AddLayer(layer);
        // Moving the new layer to the last index makes the order of the AddLayer calls the order
        // of the layers, which the tests rely on when they use GetNthLayer.
        Manager()->GetLayerList()->MoveItemToIndex(Manager()->GetLayerPosition(layer), Manager()->CountLayers());
        layer->SetLayerName(CBetterString(name));
        layer->GetTimeStamp()->SetMicroseconds(time);
        {
            // The inner scope ends the write lock before the layer is selected and returned, so
            // that the code under test can take its own lock.
            CLayerLocker lock(layer, true);
            SetValues(*layer->GetImage(), values);
        }
        if (selected)
            layer->Select();
        return layer;
    }
    template <typename Value> static std::vector<Value> Pixels(CLayer* layer)
    {
        // The values are returned as a vector of their own, so they stay usable after the lock has
        // ended and can be compared with a later state.
        CLayerLocker lock(layer, false);
        return ValuesOf<Value>(*layer->GetImage());
    }
    static SInt64 TimeOf(CLayer* layer)
    {
        SInt64 t = 0;
        layer->GetTimeStamp()->GetMicroseconds(&t);
        return t;
    }
    // Adds the named-layers step to the fixture's runner, to be run later by the test. A null
    // count leaves parameter 1 out altogether. The layer names carry their own quotation marks
    // because they are given as text expressions.
    MAutomatorTaskData& NamedLayersTask(const char* count, const char* a = "\"A\"", const char* b = "\"B\"")
    {
        // The step reaches the module through its message dispatch, as a host would call it, and
        // the lambda holds this, so the step must not run after the fixture is gone.
        MAutomatorTaskData& step = runner.AddModuleStep(
            [this](short message, void* data) { return module->DispatchPlugMessage(message, data); }, 1);
        if (count)
            AutomationTestRunner::AddParameter(step, 1, kParamInput, count);
        AutomationTestRunner::AddParameter(step, 2, kParamInput, a);
        AutomationTestRunner::AddParameter(step, 3, kParamInput, b);
        return step;
    }

    static inline ResFileRefNum resources = kResFileNotOpened;
    std::unique_ptr<CPlugIn> record;
    std::unique_ptr<CLayerInterpolate> module;
    std::unique_ptr<layer_test::Document> document;
    AutomationTestRunner runner;
};

TEST_F(LayerInterpolateTest, OneLayerIsTheMidpointAndAHalfTruncates)
{
    // Intensities 100 and 101 (indexes 155 and 154): the midpoint 100.5 is written as index trunc(154.5) = 154.
    CLayer* a = AddLayer("A", 8, true, std::vector<UInt8>(kCount, 155), 1000);
    CLayer* b = AddLayer("B", 8, true, std::vector<UInt8>(kCount, 154), 3000);
    CImageInterpolator interpolator(Manager(), 1);
    // Series 4 is an arbitrary number that must come back in the name, ahead of the layer's own
    // number within the pair.
    ASSERT_TRUE(interpolator.InterpolatePair(a, b, 4, [] { return true; }));
    ASSERT_EQ(Manager()->CountLayers(), 3);
    CLayer* middle = Manager()->GetNthLayer(2);
    EXPECT_EQ(NameOf(middle), "Interpolated (4) (1)");
    // The time is halfway as well: 1000 + (3000 - 1000) / 2 = 2000.
    EXPECT_EQ(TimeOf(middle), 2000);
    EXPECT_EQ(Pixels<UInt8>(middle), std::vector<UInt8>(kCount, 154));
    // The new layer sits between its sources, so b has moved from place 2 to place 3.
    EXPECT_EQ(Manager()->GetNthLayer(3), b);
}

// Deep grey against numpy's float32 accumulation: the offset (B - A) * float32(1 / (N + 1)) added k times to A,
// truncated and clamped; times tA + k * step with a step truncated toward zero, falling when B is earlier.
TEST_F(LayerInterpolateTest, DeepLayersAgreeWithNumpyFloat32Accumulation)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "numpy is not installed";
    const std::vector<UInt16> va = Noise<UInt16>(kCount, 1, 0xFFF), vb = Noise<UInt16>(kCount, 2, 0xFFF);
    CLayer* a = AddLayer("A", 12, true, va, 1000);
    CLayer* b = AddLayer("B", 12, true, vb, 0);
    // Seven layers give a factor of 1/8, which a float32 holds exactly, so differences can come
    // only from the multiplication and the repeated additions.
    const short n = 7;
    CImageInterpolator interpolator(Manager(), n);
    ASSERT_TRUE(interpolator.InterpolatePair(a, b, 1, [] { return true; }));
    ASSERT_EQ(Manager()->CountLayers(), 2 + n);
    // Prints one line of pixel values for each k. The first pass prints A plus one offset, and
    // later passes add the offset to the rounded float32 result, so that rounding builds up as it
    // does in repeated addition.
    const std::string script = "import numpy as np\n"
                               "a32 = a.astype(np.float32); b32 = b.astype(np.float32)\n"
                               "off = (b32 - a32) * np.float32(1.0 / 8)\n"
                               "r = a32 + off\n"
                               "for k in range(7):\n"
                               "    if k: r = (r + off).astype(np.float32)\n"
                               "    print(' '.join(str(int(v)) for v in np.clip(np.trunc(r), 0, 4095)))\n";
    std::istringstream reference(quorvex_test::NumpyOutput(
        script, { quorvex_test::ArrayOf("a", "uint16", va), quorvex_test::ArrayOf("b", "uint16", vb) }));
    // The reference stream is read straight through over all layers, so k and i must rise in the
    // order in which the script printed the values.
    for (short k = 1; k <= n; ++k) {
        CLayer* layer = Manager()->GetNthLayer(1 + k);
        EXPECT_EQ(NameOf(layer), "Interpolated (1) (" + std::to_string(k) + ")");
        // The step is -1000 / 8 = -125, so the times fall from 875 for the first layer to 125 for
        // the seventh.
        EXPECT_EQ(TimeOf(layer), 1000 + k * (-1000 / 8));
        const std::vector<UInt16> got = Pixels<UInt16>(layer);
        for (size_t i = 0; i < kCount; ++i) {
            long v;
            // A failed read ends the test here, so a short or empty numpy output cannot leave v
            // without a value for the comparison.
            ASSERT_TRUE(reference >> v);
            ASSERT_EQ(got[i], v) << k << " " << i;
        }
        // The layer shows the values it was given.
        CLayerLocker lock(layer, false);
        const auto* image = dynamic_cast<const CDeepGrayGWorld*>(layer->GetImage());
        ASSERT_NE(image, nullptr);
        const auto* display = reinterpret_cast<const UInt8*>(image->GetBaseAddress());
        // Rows of the display image may be longer than the width, so the byte is found by row and
        // column: i = 40 is row 1, column 3, at GetRowBytes() + 3.
        for (size_t i = 0; i < kCount; ++i)
            ASSERT_EQ(display[long(i) / kWidth * image->GetRowBytes() + long(i) % kWidth], image->GetDeepLUTValue(got[i]))
                << k << " " << i;
    }
}

TEST_F(LayerInterpolateTest, ColourGoesChannelByChannelAndThousandsThrough32Bits)
{
    // Each channel has a different course, so a mixed-up channel would show: red falls from 200 to
    // 0, green rises from 10 to 30 and blue from 0 to 255.
    const UInt32 red = toolbox::PixelOf(32, 200, 10, 0), blue = toolbox::PixelOf(32, 0, 30, 255);
    CLayer* a = AddLayer("A", 32, false, std::vector<UInt32>(kCount, red));
    CLayer* b = AddLayer("B", 32, false, std::vector<UInt32>(kCount, blue));
    CImageInterpolator millions(Manager(), 1);
    ASSERT_TRUE(millions.InterpolatePair(a, b, 1, [] { return true; }));
    // The midpoints are 100, 20 and 127.5, the last cut to 127. The mask leaves the top byte,
    // which holds no colour, out of the comparison.
    EXPECT_EQ(Pixels<UInt32>(Manager()->GetNthLayer(2))[0] & 0x00FFFFFF, toolbox::PixelOf(32, 100, 20, 127));
    // 16-bit colour: 31 red against 0, read and written through 32 bits.
    CLayer* c = AddLayer("C", 16, false, std::vector<UInt16>(kCount, UInt16(toolbox::PixelOf(16, 31, 0, 0))));
    CLayer* d = AddLayer("D", 16, false, std::vector<UInt16>(kCount, UInt16(toolbox::PixelOf(16, 0, 0, 31))));
    CImageInterpolator thousands(Manager(), 1);
    ASSERT_TRUE(thousands.InterpolatePair(c, d, 2, [] { return true; }));
    // The first pair and its new layer are still in the document, so the place is counted from c
    // instead of being written as a number.
    CLayer* mid = Manager()->GetNthLayer(Manager()->GetLayerPosition(c) + 1);
    EXPECT_EQ(NameOf(mid), "Interpolated (2) (1)");
    const UInt32 pixel = Pixels<UInt16>(mid)[0];
    // The midpoint of 31 and 0 is 15.5, which five bits cannot hold; the tolerance of 0.6 accepts
    // 15 or 16 and nothing else.
    EXPECT_NEAR(double(toolbox::ComponentOf(16, pixel, toolbox::kRedComponent)), 15.5, 0.6);
    EXPECT_NEAR(double(toolbox::ComponentOf(16, pixel, toolbox::kBlueComponent)), 15.5, 0.6);
}

TEST_F(LayerInterpolateTest, ACancelledColourPairKeepsOnlyWholeLayers)
{
    const std::vector<UInt32> noise = Noise<UInt32>(kCount, 3, 0x00FFFFFF);
    CLayer* a = AddLayer("A", 32, false, noise);
    CLayer* b = AddLayer("B", 32, false, Noise<UInt32>(kCount, 4, 0x00FFFFFF));
    // Three layers in three channels make nine steps: 1 to 3 for the first channel, 4 to 6 for the
    // second and 7 to 9 for the third. The cases stop at steps 2, 5 and 8, one in each channel.
    struct Case {
        int stopAfter; // steps answered true before the stop
        long layersLeft;
    } cases[] = { { 1, 0 }, { 4, 0 }, { 7, 3 } }; // a stop in the last channel comes after its steps: all written
    for (const Case& c : cases) {
        CImageInterpolator interpolator(Manager(), 3);
        int steps = 0;
        EXPECT_FALSE(interpolator.InterpolatePair(a, b, 1, [&] { return ++steps <= c.stopAfter; }));
        EXPECT_EQ(Manager()->CountLayers(), 2 + c.layersLeft) << c.stopAfter;
        // Place 2 is deleted until only A and B are left, so each case starts from the same two
        // layers.
        while (Manager()->CountLayers() > 2)
            Manager()->DeleteLayer(Manager()->GetNthLayer(2));
    }
    // The source pixels must come through all three cancelled runs unchanged.
    EXPECT_EQ(Pixels<UInt32>(a), noise);
}

TEST_F(LayerInterpolateTest, NamedLayersTaskChecksItsCountAndLayers)
{
    AddLayer("A", 8, true, Noise<UInt8>(kCount, 5, 0xFF));
    AddLayer("B", 8, true, Noise<UInt8>(kCount, 6, 0xFF));
    AddLayer("C", 32, false, Noise<UInt32>(kCount, 7, 0xFFFFFF));
    // The first three cases refuse the count, a missing one being treated like 0; the last two
    // have a valid count and fail on the second layer, once by name and once by type.
    struct Case {
        const char* count;
        const char* b;
        const char* message;
    } cases[] = {
        { "0", "\"B\"", "error: The number of new layers must lie between 1 and 1000: nothing was made." },
        { "1001", "\"B\"", "error: The number of new layers must lie between 1 and 1000: nothing was made." },
        { nullptr, "\"B\"", "error: The number of new layers must lie between 1 and 1000: nothing was made." },
        { "2", "\"missing\"", "error: One of the two named layers was not found: nothing was made." },
        { "2", "\"C\"", "error: The two named layers are of different image types: nothing was made." },
    };
    for (const Case& c : cases) {
        // Each case gets a runner of its own, so that trace[0] is the message of this case and not
        // one left by the case before.
        AutomationTestRunner local;
        local.SetTarget(document->document.get());
        MAutomatorTaskData& step = local.AddModuleStep(
            [this](short message, void* data) { return module->DispatchPlugMessage(message, data); }, 1);
        if (c.count)
            AutomationTestRunner::AddParameter(step, 1, kParamInput, c.count);
        AutomationTestRunner::AddParameter(step, 2, kParamInput, "\"A\"");
        AutomationTestRunner::AddParameter(step, 3, kParamInput, c.b);
        local.Run();
        ASSERT_FALSE(local.trace.empty()) << c.b;
        EXPECT_EQ(local.trace[0], c.message);
        EXPECT_EQ(Manager()->CountLayers(), 3);
    }
    // The upper limit itself is accepted, and the layer count must fit: 3 + 1000 = 1003.
    NamedLayersTask("1000");
    EXPECT_EQ(runner.Describe(0), "Insert <1000> images between the layer called \"A\" and the layer called \"B\"");
    ASSERT_EQ(runner.Run(), 0);
    EXPECT_TRUE(runner.trace.empty()) << runner.trace.front();
    EXPECT_EQ(Manager()->CountLayers(), 1003);
    // A is in place 1, so new layer k is in place 1 + k and the thousandth in place 1001. This
    // task numbers its series 0.
    EXPECT_EQ(NameOf(Manager()->GetNthLayer(1001)), "Interpolated (0) (1000)");
}

TEST_F(LayerInterpolateTest, SelectedLayersTaskMakesLayersAfterEachPair)
{
    CLayer* l1 = AddLayer("L1", 8, true, Noise<UInt8>(kCount, 8, 0xFF), 0);
    CLayer* l2 = AddLayer("L2", 8, true, Noise<UInt8>(kCount, 9, 0xFF), 300);
    CLayer* l3 = AddLayer("L3", 8, true, Noise<UInt8>(kCount, 10, 0xFF), 600);
    const auto p1 = Pixels<UInt8>(l1), p2 = Pixels<UInt8>(l2), p3 = Pixels<UInt8>(l3);
    // The task is built directly on the module and handed to the runner, so it has to live until
    // Run has returned.
    MLinearInterpolateSelLayersTask task(module.get());
    MAutomatorTaskData& step = runner.AddStep(&task);
    AutomationTestRunner::AddParameter(step, 1, kParamInput, "2");
    EXPECT_EQ(std::string(task.GetTaskDescription(&step).View()),
        "Insert <2> images between each pair of consecutive selected layers");
    ASSERT_EQ(runner.Run(), 0);
    const char* names[] = { "L1", "Interpolated (1) (1)", "Interpolated (1) (2)", "L2", "Interpolated (2) (1)",
        "Interpolated (2) (2)", "L3" };
    ASSERT_EQ(Manager()->CountLayers(), 7);
    for (long n = 1; n <= 7; ++n)
        EXPECT_EQ(NameOf(Manager()->GetNthLayer(n)), names[n - 1]) << n;
    // The second pair runs from 300 to 600 in steps of 300 / 3 = 100, so its second layer, in
    // place 6, has 300 + 2 * 100 = 500.
    EXPECT_EQ(TimeOf(Manager()->GetNthLayer(6)), 500);
    EXPECT_EQ(Pixels<UInt8>(l1), p1);
    EXPECT_EQ(Pixels<UInt8>(l2), p2);
    EXPECT_EQ(Pixels<UInt8>(l3), p3);
}

TEST_F(LayerInterpolateTest, SelectedLayersTaskBoundsItsCount)
{
    AddLayer("L1", 8, true, Noise<UInt8>(kCount, 11, 0xFF));
    AddLayer("L2", 8, true, Noise<UInt8>(kCount, 12, 0xFF));
    // Cut to 16 bits, 65535 would be -1 and 65537 would be 1, a count that looks valid; 1001 is
    // the first value above the limit.
    for (const char* count : { "65535", "65537", "1001" }) {
        AutomationTestRunner local;
        local.SetTarget(document->document.get());
        MLinearInterpolateSelLayersTask task(module.get());
        AutomationTestRunner::AddParameter(local.AddStep(&task), 1, kParamInput, count);
        // Cleared before the run, so that the flag found set afterwards was set by the task.
        document->document->SetChanged(false);
        EXPECT_EQ(local.Run(), 0);
        ASSERT_EQ(local.trace.size(), 1u) << count;
        EXPECT_EQ(local.trace[0], "error: The number of new layers must lie between 1 and 1000: nothing was made.");
        EXPECT_EQ(Manager()->CountLayers(), 2);
        EXPECT_TRUE(document->document->GetChanged());
    }
}

TEST_F(LayerInterpolateTest, TheDialogsLoopSkipsPairsItCannotInterpolate)
{
    AddLayer("Grey", 8, true, Noise<UInt8>(kCount, 13, 0xFF));
    AddLayer("Colour", 32, false, Noise<UInt32>(kCount, 14, 0xFFFFFF));
    AddLayer("Colour 2", 32, false, Noise<UInt32>(kCount, 15, 0xFFFFFF));
    AddLayer("Four", 4, false, std::vector<UInt8>(kCount, 0x11));
    AddLayer("Four 2", 4, false, std::vector<UInt8>(kCount, 0x22));
    // Grey/colour differ; colour/colour makes 2; colour/4-bit differ; 4-bit/4-bit is of no kind it handles.
    EXPECT_EQ(CLinearInterpolationDlg::InterpolateSelectedLayers(Manager(), 2), 3);
    // Five layers plus the two new ones.
    EXPECT_EQ(Manager()->CountLayers(), 7);
    // Grey and Colour take places 1 and 2. The series is still 1, because the pair skipped before
    // this one did not use up a number.
    EXPECT_EQ(NameOf(Manager()->GetNthLayer(3)), "Interpolated (1) (1)");
}

// The dialog's count starts at 1 and its field refuses what the interpolation would not do (below 1, above 1000)
// when OK is pressed, instead of closing with nothing made.
TEST_F(LayerInterpolateTest, TheDialogsCountFieldHoldsOneToAThousand)
{
    // The document is only passed along: the test reads the field's first value and its limits and
    // sends no command, so no layers are made.
    CLinearInterpolationDlg dialog(kBase, nullptr, document->document.get());
    auto* count = dynamic_cast<CValidatedText*>(dialog.FindViewByID(kLayerCountItem));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->GetFPValue(), 1);
    EXPECT_EQ(count->GetMinimumValue(), 1);
    EXPECT_EQ(count->GetMaximumValue(), 1000);
}

TEST_F(LayerInterpolateTest, LayerNames)
{
    // The prefix brings its own opening bracket; LayerName adds the rest around the two numbers.
    EXPECT_EQ(std::string(CImageInterpolator::LayerName(CBetterString("X ("), 3, 12).View()), "X (3) (12)");
}

} // namespace
