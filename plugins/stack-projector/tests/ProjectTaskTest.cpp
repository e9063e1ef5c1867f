/*
 * Runs the projection module as automation steps on a small document and checks the layers, error
 * codes and description text that come back. Each test adds layers, builds steps whose messages go
 * to the module's DispatchPlugMessage, runs them and then looks at the layer manager. The resource
 * files are opened once for the whole suite, while the plug-in record, module, document and runner
 * are new for each test. The last test leaves the runner out and calls the module's panel methods
 * itself.
 */
#include "CStackProjector.h"
#include "ProjectorModuleFixture.h"

#include "automation/AutomationRunner.h"
#include "documents/CBenchMainDocument.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "image/ImageKinds.h"
#include "image/tests/LayerTestSupport.h"
#include "imageops/tests/ImageOpsTestSupport.h"
#include "plugin-host/CPlugIn.h"
#include "support/AutomationTestRunner.h"
#include "support/CompiledResources.h"
#include "support/TemporaryHome.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Controls.h"
#include "toolbox/ui/Dialogs.h"

#include "shared/entry/tests/PlugInTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

using quorvex_test::AutomationTestRunner;

namespace {

// Failures are numbered from here: the base itself when no layer is selected, 1 more for a
// parameter out of range, 2 more for a missing document.
constexpr short kBase = 23300;
constexpr short kWidth = 24, kHeight = 18;
constexpr size_t kCount = size_t(kWidth) * kHeight;

std::string NameOf(CLayer* layer)
{
    CBetterString name;
    layer->GetLayerName(name);
    return std::string(name.View());
}

class ProjectTaskTest : public testing::Test {
protected:
    static void SetUpTestSuite() { projector_test::OpenProjectorResources(framework, resources); }
    static void TearDownTestSuite()
    {
        CloseResFile(resources);
        CloseResFile(framework);
    }

    void SetUp() override
    {
        ASSERT_NE(resources, kResFileNotOpened);
        // Makes the module's file the current one, which the panel test relies on when it fetches
        // its item list with Get1Resource.
        UseResFile(resources);
        record = plugin_test::DescribedPlugIn(OSType('3DPJ'), resources, kBase);
        ASSERT_NE(record, nullptr);
        module = std::make_unique<CStackProjector>(record.get());
        document = std::make_unique<layer_test::Document>(nullptr, kWidth, kHeight);
        runner.SetTarget(document->document.get());
    }
    void TearDown() override
    {
        // The module was built on a bare pointer to the record, so it goes first.
        module.reset();
        record.reset();
        document.reset();
    }

    CLayerManager* Manager() const { return document->Manager(); }
    // A selected layer below the others: 8-bit grey or 32-bit colour, every pixel the value.
    CLayer* AddLayer(bool grey, UInt32 value)
    {
        auto* layer = new CLayer(Manager(), kImageLayer, short(grey ? 8 | kGreyDepthFlag : 32));
        Manager()->AddLayer(layer);
        // Moved to the last position, so layers lie from the top down in the order the tests add
        // them.
        Manager()->GetLayerList()->MoveItemToIndex(Manager()->GetLayerPosition(layer), Manager()->CountLayers());
        {
            CLayerLocker lock(layer, true);
            if (grey)
                imageops_test::SetValues(*layer->GetImage(), std::vector<UInt8>(kCount, UInt8(value)));
            else
                imageops_test::SetValues(*layer->GetImage(), std::vector<UInt32>(kCount, value));
        }
        layer->Select();
        return layer;
    }
    MAutomatorTaskData& Step(const std::vector<std::pair<short, const char*>>& parameters = {})
    {
        return StepOn(runner, parameters);
    }
    MAutomatorTaskData& StepOn(AutomationTestRunner& on, const std::vector<std::pair<short, const char*>>& parameters)
    {
        // The step looks up the module when a message arrives, so it must not be run after
        // TearDown has released it.
        MAutomatorTaskData& step = on.AddModuleStep(
            [this](short message, void* data) { return module->DispatchPlugMessage(message, data); }, 1);
        for (const auto& [id, text] : parameters)
            AutomationTestRunner::AddParameter(step, id, kParamInput, text);
        return step;
    }
    void SetFlags(bool depthCue, bool fillGaps, bool stereo)
    {
        // Reaches the first step of the shared runner only. The flags are single bytes at offsets
        // 2 to 4 of an 18-byte record, and the size is checked before they are written.
        Handle data = runner.StepSettings(0);
        ASSERT_EQ(GetHandleSize(data), 18);
        (*data)[2] = depthCue;
        (*data)[3] = fillGaps;
        (*data)[4] = stereo;
    }
    // Value has to match the layer's depth: UInt8 for a grey layer, UInt32 for a colour one. The
    // set tells which values occur, not how often or where.
    template <typename Value> static std::set<Value> Distinct(CLayer* layer)
    {
        CLayerLocker lock(layer, false);
        const auto values = imageops_test::ValuesOf<Value>(*layer->GetImage());
        return std::set<Value>(values.begin(), values.end());
    }

    static inline ResFileRefNum framework = kResFileNotOpened;
    static inline ResFileRefNum resources = kResFileNotOpened;
    std::unique_ptr<CPlugIn> record;
    std::unique_ptr<CStackProjector> module;
    std::unique_ptr<layer_test::Document> document;
    AutomationTestRunner runner;
};

TEST_F(ProjectTaskTest, AGreyStackMakesAGreyLayerAndStereoAColourOne)
{
    for (int k = 0; k < 4; ++k)
        AddLayer(true, 55);
    Step();
    ASSERT_EQ(runner.Run(), 0);
    ASSERT_EQ(Manager()->CountLayers(), 5);
    CLayer* made = Manager()->GetLastAddedLayer();
    ASSERT_NE(made, nullptr);
    // rfind from position 0 finds the text only at the very start, so this tests the prefix and
    // leaves the rest of the name open.
    EXPECT_EQ(NameOf(made).rfind("Projection ", 0), 0u) << NameOf(made);
    {
        CLayerLocker lock(made, false);
        EXPECT_TRUE(Is8BitGrayGW(made->GetImage()));
    }
    // Intensity 200 (index 55) where the stack lands, black (index 255) elsewhere.
    EXPECT_EQ(Distinct<UInt8>(made), (std::set<UInt8> { 55, 255 }));

    // The same step runs again with only the stereo flag turned on, so the change from grey to 32
    // bits is due to that flag.
    SetFlags(false, false, true);
    ASSERT_EQ(runner.Run(), 0);
    CLayer* pair = Manager()->GetLastAddedLayer();
    ASSERT_NE(pair, made);
    EXPECT_EQ(pair->GetLayerDepth(), 32);
}

TEST_F(ProjectTaskTest, ParametersOutOfRangeFailBeforeAnyLayerIsAdded)
{
    AddLayer(true, 55);
    AddLayer(true, 55);
    const std::vector<std::pair<short, const char*>> cases[] = {
        { { 2, "300" } },
        { { 7, "-1" } },
        { { 1, "0" } },
        { { 1, "-2.5" } },
    };
    for (const auto& parameters : cases) {
        // A runner of its own for each case keeps the steps of earlier cases from running again
        // and failing in its place. The layer count stays at the two added above.
        AutomationTestRunner own;
        own.SetTarget(document->document.get());
        StepOn(own, parameters);
        EXPECT_EQ(own.Run(), kBase + 1) << parameters[0].first << " " << parameters[0].second;
        EXPECT_EQ(Manager()->CountLayers(), 2);
    }
}

TEST_F(ProjectTaskTest, NothingToWorkOnFails)
{
    // No document: a failure of its own, not a success that did nothing.
    runner.SetTarget(nullptr);
    // This one step serves both halves of the test; only the runner's target changes between the
    // runs.
    Step();
    EXPECT_EQ(runner.Run(), kBase + 2);
    // No selected layer.
    runner.SetTarget(document->document.get());
    // The layer exists but is not selected, so the run must fail for want of a selection and not
    // for want of layers.
    AddLayer(true, 55)->Deselect();
    EXPECT_EQ(runner.Run(), kBase);
    EXPECT_EQ(Manager()->CountLayers(), 1);
}

TEST_F(ProjectTaskTest, NamedLayersAndWholeTurns)
{
    AddLayer(false, 0x00C81E00);
    AddLayer(false, 0x00003CF0);
    // A whole turn makes no difference: -370 + 360 = -10, so both steps must render the same
    // picture. Both run in one pass, which takes the count from 2 layers to 4. The quotes around
    // the name belong to the parameter text and not to the layer's name.
    Step({ { 11, "\"Side view\"" }, { 9, "-370" } });
    Step({ { 9, "-10" } });
    ASSERT_EQ(runner.Run(), 0);
    ASSERT_EQ(Manager()->CountLayers(), 4);
    Str255 name;
    CBetterString("Side view").GetPStr(name);
    CLayer* named = Manager()->FindLayerByName(name);
    ASSERT_NE(named, nullptr);
    CLayer* other = Manager()->GetLastAddedLayer();
    ASSERT_NE(other, named);
    CLayerLocker a(named, false), b(other, false);
    EXPECT_EQ(imageops_test::ValuesOf<UInt32>(*named->GetImage()), imageops_test::ValuesOf<UInt32>(*other->GetImage()));
    // Guards the comparison above, which two blank pictures would pass as well.
    EXPECT_GT(Distinct<UInt32>(named).size(), 1u);
}

TEST_F(ProjectTaskTest, TaskDataOfAnotherSizeTakesTheDefaults)
{
    AddLayer(true, 55);
    AddLayer(true, 55);
    Step();
    // Five bytes are just enough to hold the stereo flag at offset 4. Were the short record read
    // in spite of its size, the layer would come out 32 bits deep instead of 8.
    Handle odd = NewHandleClear(5);
    (*odd)[4] = 1; // stereo, were it a whole record
    runner.SetStepSettings(0, odd);
    ASSERT_EQ(runner.Run(), 0);
    EXPECT_EQ(Manager()->GetLastAddedLayer()->GetLayerDepth(), 8);
}

TEST_F(ProjectTaskTest, TheDescriptionNamesEveryParameterAndTheFlags)
{
    // One value is given with quotes and the other without, and the description shows each in a
    // single pair. The parameters left out appear with their defaults.
    Step({ { 8, "\"45\"" }, { 11, "Top" } });
    const std::string head
        = "Render the selected layers to a new layer called \"Top\" with the following settings: Slice "
          "spacing = \"1.000\": Red = \"0\" to \"255\": Green = \"0\" to \"255\": Blue = \"0\" to "
          "\"255\": x angle = \"45\": y angle = \"0\": z angle = \"0\"";
    EXPECT_EQ(runner.Describe(0), head);
    // Each flag that is on adds a sentence after the parameters, and with all of them off nothing
    // follows, not even a full stop.
    SetFlags(true, true, false);
    EXPECT_EQ(runner.Describe(0), head + ". \"Depth cueing\" is selected. \"Fill gaps\" is selected.");
    SetFlags(false, false, true);
    EXPECT_EQ(runner.Describe(0), head + ". \"Stereo\" is selected.");
}

// The runner's set-up panel (whose check boxes the runner turns over): its items 5, 6 and 7 show the flags of the
// task data and OK keeps them there.
TEST_F(ProjectTaskTest, ThePanelsCheckBoxesShowAndKeepTheFlags)
{
    Rect bounds = { 40, 40, 200, 360 };
    Str255 title = { 0 };
    // Get1Resource searches the current file alone, so this depends on the UseResFile call in
    // SetUp. The number is the base plus 51.
    Handle items = Get1Resource('DITL', 23351);
    ASSERT_NE(items, nullptr);
    DialogRef dialog = NewColorDialog(nullptr, &bounds, title, true, movableDBoxProc, WindowPtr(-1), false, 0, items);
    ASSERT_NE(dialog, nullptr);
    taskSetupRec setup {};
    setup.header[0] = 1;
    setup.dialog = dialog;
    // The record starts with no settings; the module supplies the handle that is read and disposed
    // of below. The default state is set before the panel is entered, so the boxes have flags to
    // show.
    module->AutoSetupDefaultState(&setup);
    module->AutoEnterSetupPanel(&setup);
    auto value = [&](short item) {
        ControlRef box = nullptr;
        // An item that is missing or is no control gives -1, which matches neither state of a
        // check box.
        return GetDialogItemAsControl(dialog, item, &box) == noErr ? GetControlValue(box) : -1;
    };
    EXPECT_EQ(std::vector<int>({ value(5), value(6), value(7) }), std::vector<int>({ 0, 0, 0 }));
    // Item 6 stays off so that a mix-up of the boxes shows.
    for (short item : { 5, 7 }) {
        ControlRef box = nullptr;
        ASSERT_EQ(GetDialogItemAsControl(dialog, item, &box), noErr);
        SetControlValue(box, 1);
    }
    EXPECT_EQ(std::vector<int>({ value(5), value(6), value(7) }), std::vector<int>({ 1, 0, 1 }));
    // The items do not follow the order of the bytes: item 6, the one left off, is the stereo flag
    // at offset 4, while items 5 and 7 account for offsets 2 and 3.
    module->AutoAcceptSetupPanel(&setup);
    EXPECT_EQ((*setup.settings)[2], 1) << "depth cueing";
    EXPECT_EQ((*setup.settings)[3], 1) << "fill gaps";
    EXPECT_EQ((*setup.settings)[4], 0) << "stereo";
    // The settings handle is still valid after the panel is accepted, and disposing of it is left
    // to the test.
    DisposeHandle(setup.settings);
    DisposeDialog(dialog);
}

} // namespace
