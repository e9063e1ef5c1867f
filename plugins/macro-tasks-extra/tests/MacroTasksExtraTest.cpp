// The layer-selection tasks under the tests' automation runner: matching by name, type and position with both
// ways of keeping the present selection, delete with a locked layer, count, select all, descriptions and panels.

#include "CMacroTasksExtra.h"

#include "automation/AutomationRunner.h"
#include "automation/CParameter.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/CFloatVariable.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "image/tests/LayerTestSupport.h"
#include "support/AutomationTestRunner.h"
#include "support/CompiledResources.h"
#include "support/ScreenPictures.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Dialogs.h"
#include "views/DialogUtils.h"

#include "shared/entry/tests/PlugInTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using quorvex_test::AutomationTestRunner;

namespace {

constexpr short kBase = 21700;

class MacroTasksExtraTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The resource file is opened once and shared by the whole suite. A failed open is not
        // reported here: SetUp checks the number, so the tests then fail with their own assertion.
        resources = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("extra-resources"), "extra-resources",
            plugin_test::FileText("../MacroTasksExtra.r"));
    }
    static void TearDownTestSuite() { CloseResFile(resources); }
    // The module is built on a raw pointer to record, so record has to exist first and outlive it.
    // The resource file is made current beforehand because Get1Resource looks in the current file
    // alone.
    void SetUp() override
    {
        ASSERT_NE(resources, kResFileNotOpened);
        UseResFile(resources);
        record = plugin_test::DescribedPlugIn(OSType('MTSX'), resources, kBase);
        ASSERT_NE(record, nullptr);
        module = std::make_unique<CMacroTasksExtra>(record.get());
        source = std::make_unique<layer_test::Document>(nullptr, 8, 8);
        runner.SetTarget(source->document.get());
    }
    void TearDown() override
    {
        module.reset();
        source.reset();
    }
    CLayerManager* Manager() const { return source->Manager(); }
    // The new layer is handed to the manager and not freed here. GetNthLayer returns layers in the
    // order they were added, and the expected name lists rely on that.
    CLayer* AddLayer(const char* name, short type = kImageLayer, bool selected = false)
    {
        auto* layer = new CLayer(Manager(), type, short(8 | 0x80));
        Manager()->AddLayer(layer);
        layer->SetLayerName(CBetterString(name));
        if (selected)
            layer->Select();
        return layer;
    }
    std::vector<std::string> Selected() const
    {
        std::vector<std::string> names;
        for (long n = 1; n <= Manager()->CountLayers(); ++n)
            if (CLayer* layer = Manager()->GetNthLayer(n); layer->IsSelected()) {
                CBetterString name;
                layer->GetLayerName(name);
                names.emplace_back(name.View());
            }
        return names;
    }
    // The lambda captures the fixture, so the step calls whatever module holds when the runner
    // runs. The returned reference lets a caller attach parameters straight away.
    MAutomatorTaskData& Step(AutomationTestRunner& on, long task)
    {
        return on.AddModuleStep([this](short m, void* d) { return module->DispatchPlugMessage(m, d); }, task);
    }
    // One selection task on a fresh runner: its record's qualifier (and type), flags and parameter.
    long Select(long task, short qualifier, bool within, bool leave, const char* value, short type = 0)
    {
        // A fresh runner makes the new step number 0 and keeps earlier steps from running again.
        // The document is shared, so the selection left by one call is the starting point of the
        // next.
        AutomationTestRunner one;
        one.SetTarget(source->document.get());
        MAutomatorTaskData& step = Step(one, task);
        UInt8* data = reinterpret_cast<UInt8*>(*one.StepSettings(0));
        toolbox::StoreBE16(data, UInt16(qualifier));
        // In the type record the layer type takes bytes 2 and 3, which pushes the two flags to 4
        // and 5; the name and index records have them at 2 and 3. Qualifier 5 with type 4 and no
        // flags gives 00 05 00 04 00 00.
        const size_t flags = task == kTaskSelectByType ? 4 : 2;
        if (task == kTaskSelectByType)
            toolbox::StoreBE16(data + 2, UInt16(type));
        data[flags] = within;
        data[flags + 1] = leave;
        // A null value adds no parameter: normal for the type task, a way to provoke the error in
        // the other two. Text values carry their own quotation marks, numbers are given bare.
        if (value)
            AutomationTestRunner::AddParameter(step, 1, kParamInput, value);
        return one.Run();
    }

    static inline ResFileRefNum resources = kResFileNotOpened;
    std::unique_ptr<CPlugIn> record;
    std::unique_ptr<CMacroTasksExtra> module;
    std::unique_ptr<layer_test::Document> source;
    AutomationTestRunner runner;
};

using Names = std::vector<std::string>;

} // namespace

// The calls build on one another. Once GFP and gfp are selected, searching for A adds DAPI and
// Phase while the first two stay; the search for g then runs among all four and keeps two.
TEST_F(MacroTasksExtraTest, SelectionByNameKeepsOrReplacesThePresentSelection)
{
    AddLayer("GFP", kImageLayer, true);
    AddLayer("gfp");
    AddLayer("DAPI", kImageLayer, true);
    AddLayer("Phase");
    EXPECT_EQ(Select(kTaskSelectByName, 4, false, false, "\"gfp\""), 0);
    EXPECT_EQ(Selected(), Names({ "GFP", "gfp" })) << "names compared in capitals: exactly the matches";
    EXPECT_EQ(Select(kTaskSelectByName, 1, false, true, "\"A\""), 0);
    EXPECT_EQ(Selected(), Names({ "GFP", "gfp", "DAPI", "Phase" })) << "leave the selection: matches are added";
    EXPECT_EQ(Select(kTaskSelectByName, 2, true, false, "\"g\""), 0);
    EXPECT_EQ(Selected(), Names({ "GFP", "gfp" })) << "within the selection: the others are dropped";
    // Phase was dropped by the step before, so a search within the selection cannot reach it.
    EXPECT_EQ(Select(kTaskSelectByName, 4, true, true, "\"Phase\""), 0);
    EXPECT_EQ(Selected(), Names({ "GFP", "gfp" })) << "both flags: nothing changes";
    EXPECT_EQ(Select(kTaskSelectByName, 4, false, false, nullptr), kBase + kExtraErrNoParameter);
}

TEST_F(MacroTasksExtraTest, SelectionByTypeAndPosition)
{
    AddLayer("A");
    AddLayer("Red", 4);
    AddLayer("B");
    AddLayer("Red2", 4);
    EXPECT_EQ(Select(kTaskSelectByType, 4, false, false, nullptr, 4), 0);
    EXPECT_EQ(Selected(), Names({ "Red", "Red2" }));
    EXPECT_EQ(Select(kTaskSelectByType, 5, false, false, nullptr, 4), 0);
    EXPECT_EQ(Selected(), Names({ "A", "B" }));
    EXPECT_EQ(Select(kTaskSelectByIndex, 15, false, false, "0"), 0);
    EXPECT_EQ(Selected(), Names({ "A", "B" })) << "odd positions";
    // With four layers, the last one is position 4, which holds Red2.
    EXPECT_EQ(Select(kTaskSelectByIndex, 18, false, false, "1"), 0);
    EXPECT_EQ(Selected(), Names({ "Red2" })) << "among the last one";
    // 1e30 is far beyond what a long can hold, so it must count as a position without a layer and
    // not turn into some valid one by conversion. The run still succeeds, with an empty selection.
    EXPECT_EQ(Select(kTaskSelectByIndex, 4, false, false, "1e30"), 0);
    EXPECT_EQ(Selected(), Names({})) << "a huge position matches nothing";
    EXPECT_EQ(Select(kTaskSelectByIndex, 4, false, false, nullptr), kBase + kExtraErrNoParameter);
}

// Counting runs before deleting, so the count is 3 with the locked layer included. Deleting then
// removes Gone and Gone too. The locked layer yields a message in the trace while the run itself
// still returns 0.
TEST_F(MacroTasksExtraTest, DeletingSelectedLayersLeavesLockedOnesAndSaysSo)
{
    AddLayer("Keep");
    AddLayer("Gone", kImageLayer, true);
    AddLayer("Locked", kImageLayer, true)->Lock();
    AddLayer("Gone too", kImageLayer, true);
    auto* count = new CFloatVariable(CBetterString("count"), &runner.Globals(), kVarOwnedByDocument, 0);
    AutomationTestRunner::AddParameter(Step(runner, kTaskCountSelected), 1, kParamOutput, "count");
    Step(runner, kTaskDeleteSelected);
    EXPECT_EQ(runner.Run(), 0);
    EXPECT_EQ(count->GetAsDouble(), 3);
    EXPECT_EQ(Manager()->CountLayers(), 2);
    EXPECT_EQ(Selected(), Names({ "Locked" }));
    EXPECT_EQ(runner.trace, Names({ "result: Some selected layers are locked and were not deleted." }));
    EXPECT_TRUE(source->document->GetChanged());

    AutomationTestRunner all;
    all.SetTarget(source->document.get());
    Step(all, kTaskSelectAll);
    EXPECT_EQ(all.Run(), 0);
    EXPECT_EQ(Selected(), Names({ "Keep", "Locked" }));
    // This runner has neither a target document nor an output parameter, and the missing parameter
    // is what it reports.
    AutomationTestRunner noCount;
    Step(noCount, kTaskCountSelected);
    EXPECT_EQ(noCount.Run(), kBase + kExtraErrNoParameter);
}

TEST_F(MacroTasksExtraTest, DescriptionsAndAnUnknownTask)
{
    AutomationTestRunner::AddParameter(Step(runner, kTaskSelectByName), 1, kParamInput, "\"GFP\"");
    Step(runner, kTaskSelectByType);
    // The pointer leads into the handle's block, so the fields are filled before more steps are
    // added. Bytes 4 and 5 are the within and leave flags, which add the two closing sentences to
    // the description.
    UInt8* type = reinterpret_cast<UInt8*>(*runner.StepSettings(1));
    toolbox::StoreBE16(type, 5);
    toolbox::StoreBE16(type + 2, 4);
    type[4] = 1;
    type[5] = 1;
    AutomationTestRunner::AddParameter(Step(runner, kTaskSelectByIndex), 1, kParamInput, "3");
    (*runner.StepSettings(2))[3] = 1;
    Step(runner, kTaskCountSelected);
    Step(runner, kTaskDeleteSelected);
    // An unknown number gets no settings record and an empty description; running it returns 0 and
    // leaves A selected.
    Step(runner, 77);
    EXPECT_EQ(runner.Describe(0), "In the targetted image document, select all layers whose name contains \"GFP\"");
    EXPECT_EQ(runner.Describe(1),
        "In the targetted image document, select all layers whose type is not \"Red separation. Search only within "
        "current selection. Leave current selection.");
    EXPECT_EQ(runner.Describe(2),
        "In the targetted image document, select all layers whose index position is \"3\". Leave current selection.");
    EXPECT_EQ(runner.Describe(3), "Put the layer count into \"None\"");
    EXPECT_EQ(runner.Describe(4), "");
    EXPECT_EQ(runner.Describe(5), "");
    EXPECT_EQ(runner.StepSettings(5), nullptr);
    AddLayer("A", kImageLayer, true);
    EXPECT_EQ(runner.RunDirect(5), 0);
    EXPECT_EQ(Selected(), Names({ "A" }));
}

// Menu item numbers differ from the stored values: type 14 shows as item 11, and on accepting,
// items 2 and 3 become qualifier 5 and type 4. Item 4 is the leave flag, stored in byte 5.
TEST_F(MacroTasksExtraTest, PanelsMapQualifiersAndTypesToTheirItems)
{
    Rect bounds = { 40, 40, 200, 400 };
    Str255 title = { 0 };
    Handle items = Get1Resource('DITL', 21712);
    ASSERT_NE(items, nullptr);
    DialogRef dialog = NewColorDialog(nullptr, &bounds, title, true, movableDBoxProc, WindowPtr(-1), false, 0, items);
    ASSERT_NE(dialog, nullptr);
    taskSetupRec setup {};
    setup.header[0] = kTaskSelectByType;
    setup.dialog = dialog;
    // The default record is allocated by this call, and the test disposes it at the end.
    module->AutoSetupDefaultState(&setup);
    toolbox::StoreBE16(*setup.settings + 2, 14);
    module->AutoEnterSetupPanel(&setup);
    EXPECT_EQ(GetItemValue(dialog, 1), 1);
    EXPECT_EQ(GetItemValue(dialog, 2), 11) << "type 14 is item 11";
    SetItemValue(dialog, 1, 2);
    SetItemValue(dialog, 2, 3);
    SetItemValue(dialog, 4, 1);
    DrawDialog(dialog);
    (void)quorvex_test::ScreenPicture(bounds);
    module->AutoAcceptSetupPanel(&setup);
    const UInt8* data = reinterpret_cast<const UInt8*>(*setup.settings);
    EXPECT_EQ(toolbox::LoadBE16(data), 5);
    EXPECT_EQ(toolbox::LoadBE16(data + 2), 4);
    EXPECT_EQ(data[5], 1);
    DisposeHandle(setup.settings);
    DisposeDialog(dialog);
}
