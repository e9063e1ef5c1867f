// The seven old-style measurement tasks, run through the test runner on a document with measures: their
// default records, what a short record falls back to, the layer conditions told to the runner, the failures of
// missing parameters, and their descriptions.

#include "CAdvMeasureDirector.h"
#include "CAdvMeasurements.h"
#include "CMeasureTable.h"
#include "DirectorFixture.h"

#include "automation/AutomationRunner.h"
#include "automation/CParameter.h"
#include "foundation/CFloatVariable.h"
#include "foundation/CStringVariable.h"
#include "foundation/ScopeGuard.h"
#include "image/CGWLocker.h"
#include "imageops/ImagePixels.h"
#include "support/AutomationTestRunner.h"
#include "toolbox/ui/Dialogs.h"

#include <string>
#include <vector>

using namespace measure_test;
using quorvex_test::AutomationTestRunner;

namespace {

// Drives the tasks through the module's own message entry, so record creation, running and
// describing take the same path as in the runner; the panel test alone calls the panel methods on
// the automation object. Step adds a task, Input and Result attach its parameters by number, and
// the runner then runs the steps or describes one by its index.
class MeasureOldTaskTest : public DirectorFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, since the module, the director and the document are
        // used right after it.
        DirectorFixture::SetUp();
        automation = dynamic_cast<CAdvMeasurements*>(module.get());
        ASSERT_NE(automation, nullptr);
        runner.SetTarget(Doc());
        director->StartRecording();
        // Default-built preferences are handed over, so the expected results rest on those values
        // and not on what the module held before.
        TMeasurePrivatePrefs prefs;
        module->SetPrivatePrefs(&prefs);
    }
    MAutomatorTaskData& Step(long task)
    {
        // The lambda captures the fixture, so the module is looked up when a message arrives, not
        // when the step is added. Callers finish with the returned reference before they add
        // another step.
        return runner.AddModuleStep(
            [this](short message, void* data) { return module->DispatchPlugMessage(message, data); }, task);
    }
    // The text is an expression, not a plain value: a string needs its own quotes inside the C
    // string, as in "\"Area\"", while a number stands bare.
    static void Input(MAutomatorTaskData& step, short id, const char* expression)
    {
        AutomationTestRunner::AddParameter(step, id, kParamInput, expression);
    }
    // lastStep and lastResultID must be set first, because the output parameter goes to that step
    // under that number. The variable gets the same name in the runner's globals, which is how the
    // task's result reaches the returned pointer.
    CFloatVariable* Result(const char* name)
    {
        AutomationTestRunner::AddParameter(*lastStep, lastResultID, kParamOutput, name);
        return new CFloatVariable(CBetterString(name), &runner.Globals(), kVarOwnedByDocument, -1);
    }
    // Two blocks of set pixels in a binary layer, on top and current.
    CLayer* Binary(const char* name)
    {
        Str255 title;
        CopyCStringToPascal(name, title);
        CLayer* binary = Doc()->GetLayerManager()->AddNewLayer(kMarkerLayer, 1, title, true);
        CGWLocker lock(binary->GetImage(), false);
        // Six rows are set, 4 to 9. In a layer one bit deep 0xF0 is a run of 4 pixels and 0xFF a
        // run of 8, so the blocks hold 24 and 48 pixels; an area limit of 30 tells them apart.
        for (long y = 4; y < 10; ++y) {
            imageops::RowOf<UInt8>(*binary->GetImage(), y)[1] = 0xF0;
            imageops::RowOf<UInt8>(*binary->GetImage(), y)[4] = 0xFF;
        }
        Doc()->GetLayerManager()->SelectLayer(binary);
        return binary;
    }
    std::string Names()
    {
        std::string names;
        CMeasureList* list = director->GetListByTable(2);
        // List items count from 1. An empty table gives an empty string, which the mask test uses
        // as its expectation after a failure.
        for (long n = 1; n <= list->GetNumItems(); ++n)
            names += std::string(list->NthItem(n)->GetName().View()) + ";";
        return names;
    }
    static std::vector<UInt8> Bytes(Handle record)
    {
        // The bytes are copied out, so the result does not depend on the handle afterwards. The
        // record must exist; for the capture task, which has none, the null handle itself is
        // compared.
        const auto* bytes = reinterpret_cast<const UInt8*>(*record);
        return std::vector<UInt8>(bytes, bytes + GetHandleSize(record));
    }

    // The same object as module, seen as its automation class; SetUp stops if the cast fails.
    CAdvMeasurements* automation = nullptr;
    AutomationTestRunner runner;
    // The target of Result, set by hand before each call of it together with the number of the
    // task's output parameter: 1 for counting, 3 for extracting, 4 for finding.
    MAutomatorTaskData* lastStep = nullptr;
    short lastResultID = 0;
};

TEST_F(MeasureOldTaskTest, NewTasksGetTheirRecords)
{
    // Steps are indexed from 0 and tasks from 1, so the record at index n belongs to task n + 1.
    for (long task = 1; task <= 7; ++task)
        Step(task);
    EXPECT_EQ(Bytes(runner.StepSettings(0)), std::vector<UInt8>(14, 0));
    EXPECT_EQ(Bytes(runner.StepSettings(1)), std::vector<UInt8>(14, 0));
    EXPECT_EQ(runner.StepSettings(2), nullptr) << "capturing needs no record";
    // The table tasks' ten bytes begin with a two-byte table number, high byte first: 0, 2 is the
    // area table, their default.
    for (size_t n = 3; n < 7; ++n)
        EXPECT_EQ(Bytes(runner.StepSettings(n)), (std::vector<UInt8> { 0, 2, 0, 0, 0, 0, 0, 0, 0, 0 })) << n;
}

TEST_F(MeasureOldTaskTest, MeasuringObjectsFollowsTheRecordAndTellsTheLayerConditions)
{
    // The grey top layer: an error to the runner, nothing measured.
    Step(kMeasureObjectsTask);
    // Run returns 0 although nothing could be measured: a layer condition goes to the runner as a
    // message, not as an error code, so the trace has to be checked as well.
    ASSERT_EQ(runner.Run(), 0);
    EXPECT_EQ(runner.trace, (std::vector<std::string> { "error: The current layer is not a binary layer." }));
    EXPECT_EQ(director->CountMeasures(2), 0);

    CLayer* cells = Binary("Cells");
    // The step stays in the runner and is run a second time; without clearing, the first run's
    // error would still stand in the trace.
    runner.trace.clear();
    ASSERT_EQ(runner.Run(), 0);
    EXPECT_EQ(Names(), "Object 1;Object 2;") << runner.trace.size();
    EXPECT_FALSE(automation->IsAutomating()) << "the flag is cleared after the task";

    // A short record is read as the defaults; a record asking for all selected layers warns when none is binary.
    AutomationTestRunner again;
    again.SetTarget(Doc());
    MAutomatorTaskData& step = again.AddModuleStep(
        [this](short message, void* data) { return module->DispatchPlugMessage(message, data); }, 1);
    // Parameter 1 is the smallest area to keep. Of the two blocks, 24 and 48 pixels, only the
    // larger passes 30.
    Input(step, 1, "30");
    // Six of the fourteen bytes are too few for a whole record, so the defaults apply: the current
    // layer, with the area limit still taken from the parameter.
    SetHandleSize(again.StepSettings(0), 6);
    ASSERT_EQ(again.Run(), 0);
    // The measures are added to those of the earlier run, while the numbering in the names starts
    // again at 1.
    EXPECT_EQ(Names(), "Object 1;Object 2;Object 1;") << "the area below 30 is left out";
    // Both layers are deselected, so that a record asking for all selected layers finds no binary
    // one.
    cells->Deselect();
    layer->Deselect();
    // The record needs its full length again before byte 5, the choice of all selected layers, can
    // take effect.
    SetHandleSize(again.StepSettings(0), 14);
    (*again.StepSettings(0))[5] = 1;
    again.trace.clear();
    ASSERT_EQ(again.Run(), 0);
    EXPECT_EQ(again.trace, (std::vector<std::string> { "warning: No selected layer is a binary layer." }));
}

TEST_F(MeasureOldTaskTest, MaskObjectsNeedABinaryMaskOfThatName)
{
    CLayer* mask = Binary("Mask");
    // Binary made the mask layer current; the grey layer is selected again, so the mask can be
    // found by its name alone.
    Doc()->GetLayerManager()->SelectLayer(layer);
    // The table is shared by all the cases and is not cleared between them. The two failures
    // therefore come first and must leave it empty, and the working mask comes last. A null trace
    // stands for a run without messages.
    struct Case {
        const char* name;
        const char* trace;
        const char* names;
    } cases[] = {
        { "\"Missing\"", "error: The document has no layer of the mask's name.", "" },
        { "\"first\"", "error: The mask layer is not a binary layer.", "" },
        { "\"Mask\"", nullptr, "Mask object 1 (mask Mask);Mask object 2 (mask Mask);" },
    };
    for (const Case& c : cases) {
        AutomationTestRunner use;
        use.SetTarget(Doc());
        MAutomatorTaskData& step = use.AddModuleStep(
            [this](short message, void* data) { return module->DispatchPlugMessage(message, data); }, 2);
        // Parameter 2 names the mask. Parameter 1, the smallest area, is left out, so both blocks
        // are measured.
        Input(step, 2, c.name);
        ASSERT_EQ(use.Run(), 0) << c.name;
        EXPECT_EQ(use.trace, c.trace ? std::vector<std::string> { c.trace } : std::vector<std::string> {}) << c.name;
        EXPECT_EQ(Names(), c.names) << c.name;
    }
    EXPECT_NE(mask, nullptr);
}

TEST_F(MeasureOldTaskTest, TableTasksCountExtractFindCaptureAndClear)
{
    // Rects are top, left, bottom, right, so the areas by row are 10 x 10 = 100, 4 x 3 = 12, 1 x 1
    // = 1 and 2 x 2 = 4. Extracting row 2 must give 12, and the find must stop at row 3, where the
    // area is 1.
    Area({ 10, 10, 20, 20 });
    Area({ 5, 5, 9, 8 });
    Area({ 30, 30, 31, 31 });
    Area({ 2, 2, 4, 4 });

    MAutomatorTaskData& count = Step(kCountMeasuresTask);
    // Set before Result, which attaches its output parameter to this step.
    lastStep = &count, lastResultID = 1;
    CFloatVariable* counted = Result("counted");
    MAutomatorTaskData& extract = Step(kExtractMeasureTask);
    Input(extract, 1, "\"Area\"");
    Input(extract, 2, "2");
    lastStep = &extract, lastResultID = 3;
    CFloatVariable* area = Result("area");
    MAutomatorTaskData& find = Step(kFindMeasureTask);
    Input(find, 1, "\"Area\"");
    Input(find, 3, "1");
    lastStep = &find, lastResultID = 4;
    CFloatVariable* found = Result("found");
    ASSERT_EQ(runner.Run(), 0);
    EXPECT_EQ(counted->GetAsDouble(), 4);
    EXPECT_EQ(area->GetAsDouble(), 12);
    EXPECT_EQ(found->GetAsDouble(), 3) << "searched from row 1";

    AutomationTestRunner more;
    more.SetTarget(Doc());
    // The local lambda has the same name as the fixture's member, so the member is reached through
    // this->module.
    const auto module = [this](short message, void* data) { return this->module->DispatchPlugMessage(message, data); };
    more.AddModuleStep(module, kCaptureMeasureTask);
    // The clearing step gets table 1 in its record, so the areas stay and their count can show
    // what the capture added: 4 + 1 = 5.
    more.AddModuleStep(module, kClearMeasuresTask);
    (*more.StepSettings(1))[1] = 1; // the line table
    ASSERT_EQ(more.Run(), 0);
    EXPECT_EQ(director->CountMeasures(2), 5) << "the last area captured once more";

    AutomationTestRunner clear;
    clear.SetTarget(Doc());
    clear.AddModuleStep(module, kClearMeasuresTask);
    // One byte cannot hold the two-byte table number, so the task falls back to table 2.
    SetHandleSize(clear.StepSettings(0), 1);
    ASSERT_EQ(clear.Run(), 0);
    EXPECT_EQ(director->CountMeasures(2), 0) << "a short record clears the area table";
}

TEST_F(MeasureOldTaskTest, MissingParametersFailWithTheirErrors)
{
    Area({ 10, 10, 20, 20 });
    const auto module = [this](short message, void* data) { return this->module->DispatchPlugMessage(message, data); };
    // Each case leaves out one needed parameter. Without the column name the run ends with 9800,
    // without the row with 9801, and without the output variable with 50. Unlike the layer
    // conditions, these come back as the result of Run.
    struct Case {
        long task;
        std::vector<short> given;
        long error;
    } cases[] = { { kExtractMeasureTask, { 2, 3 }, 9800 }, { kExtractMeasureTask, { 1, 3 }, 9801 },
        { kExtractMeasureTask, { 1, 2 }, 50 }, { kCountMeasuresTask, {}, 50 }, { kFindMeasureTask, { 4 }, 9800 },
        { kFindMeasureTask, { 1 }, 50 } };
    for (const Case& c : cases) {
        AutomationTestRunner use;
        use.SetTarget(Doc());
        // The variable exists in every case, so a failure comes from the parameter left out and
        // not from an unknown variable name.
        new CFloatVariable(CBetterString("out"), &use.Globals(), kVarOwnedByDocument, -1);
        MAutomatorTaskData& step = use.AddModuleStep(module, c.task);
        for (short id : c.given) {
            // The number of the output parameter depends on the task: 3 is an output when
            // extracting, 4 when finding. Among the inputs, number 1 is the column name and the
            // others get the number 1.
            const bool output = (c.task == kExtractMeasureTask && id == 3) || (c.task == kFindMeasureTask && id == 4);
            AutomationTestRunner::AddParameter(
                step, id, output ? kParamOutput : kParamInput, output ? "out" : (id == 1 ? "\"Area\"" : "1"));
        }
        EXPECT_EQ(use.Run(), c.error) << c.task << " " << c.given.size();
    }
}

TEST_F(MeasureOldTaskTest, TheTasksDescribeThemselves)
{
    MAutomatorTaskData& objects = Step(kMeasureObjectsTask);
    Input(objects, 1, "10");
    MAutomatorTaskData& edges = Step(kMeasureObjectsTask);
    // The limit is given as a quoted string here and as a bare number above; both descriptions
    // show it in one pair of quotes. In this step's record byte 3 turns on skipping objects at the
    // edges and byte 5 the choice of all selected layers.
    Input(edges, 1, "\"5\"");
    (*runner.StepSettings(1))[3] = 1;
    (*runner.StepSettings(1))[5] = 1;
    MAutomatorTaskData& masks = Step(kMeasureMaskTask);
    Input(masks, 1, "2");
    Input(masks, 2, "\"Nuclei\"");
    MAutomatorTaskData& extract = Step(kExtractMeasureTask);
    Input(extract, 1, "\"Area\"");
    Input(extract, 2, "3");
    // No output parameter is attached, so the description puts "None" in its place.
    Step(kCountMeasuresTask);
    Step(kClearMeasuresTask);
    (*runner.StepSettings(5))[1] = 3;
    EXPECT_EQ(runner.Describe(0),
        "Measure objects in the current layer and ignore objects with an area smaller than \"10\".");
    EXPECT_EQ(runner.Describe(1),
        "Measure objects in all selected layers. Ignore objects that touch image edges and ignore objects with an "
        "area smaller than \"5\".");
    EXPECT_EQ(runner.Describe(2),
        "Measure objects in the mask layer \"Nuclei\", redirecting density measurements to the current layer. "
        "Ignore objects with an area smaller than \"2\".");
    EXPECT_EQ(runner.Describe(3),
        "From the Areas table of the targetted image document, extract the line measurement in the column called "
        "\"Area\" and from row number \"3\". Put the result into \"None\"");
    EXPECT_EQ(runner.Describe(4),
        "Count the number of measurements in the Areas measurement table of the targetted image document and put "
        "the result in \"None\"");
    EXPECT_EQ(runner.Describe(5),
        "Clear all the measurements from the Points measurement table of the targetted image document");
}

// The old-style tasks' set-up panels, whose items follow the runner's own: entering shows the record, a click on a
// layer choice turns the other one off, and accepting writes the items back into the record.
TEST_F(MeasureOldTaskTest, SetUpPanelsShowAndStoreTheirRecords)
{
    // Item 1 stands for the runner's own button. Items 2 to 4 are the objects task's two radio
    // buttons and check box, and item 5 is the table pop-up, so one dialog serves both kinds of
    // panel.
    const ResFileRefNum panels
        = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("measure-panels"), "measure-panels", R"(
resource 'DLOG' (600) { {0, 0, 140, 240}, dBoxProc, invisible, noGoAway, 0, 600, "" };
resource 'DITL' (600) {
    {
        {10, 10, 30, 80}, button { enabled, "OK" };
        {40, 10, 56, 220}, radioButton { enabled, "The top layer" };
        {60, 10, 76, 220}, radioButton { enabled, "All selected layers" };
        {80, 10, 96, 220}, checkBox { enabled, "Skip objects at the edges" };
        {100, 10, 120, 220}, control { enabled, 600 };
    }
};
resource 'CNTL' (600) { {0, 0, 20, 160}, 0, visible, 0, 9873, popupMenuProc, 0, "" };
)");
    ASSERT_NE(panels, kResFileNotOpened);
    DialogRef dialog = GetNewDialog(600, nullptr, WindowRef(-1));
    // The panel file is needed only to build the dialog. Once it is closed, the fixture's resource
    // file is made current by name, not left to the order of open files.
    CloseResFile(panels);
    UseResFile(resources);
    ASSERT_NE(dialog, nullptr);
    ScopeGuard dispose([dialog] { DisposeDialog(dialog); });
    // Gives -1 for an item that has no control, a value that none of the expectations below
    // accepts.
    auto value = [dialog](short item) {
        ControlRef control = nullptr;
        GetDialogItemAsControl(dialog, item, &control);
        return control ? GetControlValue(control) : -1;
    };
    auto set = [dialog](short item, short to) {
        ControlRef control = nullptr;
        GetDialogItemAsControl(dialog, item, &control);
        SetControlValue(control, to);
    };

    Handle objects = NewHandleClear(TObjectsTaskRecord::kSize);
    ScopeGuard disposeObjects([objects] { DisposeHandle(objects); });
    TObjectsTaskRecord stored;
    stored.allSelected = 1;
    stored.finderFlags = 1;
    stored.Write(objects);
    taskSetupRec setup {};
    setup.header[0] = kMeasureObjectsTask;
    setup.settings = objects;
    setup.dialog = dialog;
    // The number of items that come before the panel's own: with 1, the task's first item is
    // dialog item 2. The item hit is counted in the whole dialog, so 2 is the radio button for the
    // top layer.
    setup.firstItem = 1;
    automation->AutoEnterSetupPanel(&setup);
    EXPECT_EQ(value(2), 0);
    EXPECT_EQ(value(3), 1) << "all selected layers";
    EXPECT_EQ(value(4), 1) << "objects at the edges skipped";
    setup.itemHit = 2;
    automation->AutoClickSetupPanel(&setup);
    EXPECT_EQ(value(2), 1);
    EXPECT_EQ(value(3), 0);
    set(4, 0);
    // The check box was cleared without a click, so accepting has to read the controls themselves.
    automation->AutoAcceptSetupPanel(&setup);
    const TObjectsTaskRecord accepted = TObjectsTaskRecord::Read(objects);
    EXPECT_EQ(accepted.allSelected, 0);
    EXPECT_EQ(accepted.finderFlags, 0u);

    // A table task's one item, its table pop-up, comes after the others here.
    Handle table = NewHandleClear(TTableTaskRecord::kSize);
    ScopeGuard disposeTable([table] { DisposeHandle(table); });
    TTableTaskRecord points;
    points.table = 3;
    points.Write(table);
    // The set-up record is used again with the same dialog; only the task, the settings and the
    // first item change. With 4 items before it, the pop-up is item 5.
    setup.header[0] = 4;
    setup.settings = table;
    setup.firstItem = 4;
    automation->AutoEnterSetupPanel(&setup);
    EXPECT_EQ(value(5), 3);
    set(5, 1);
    setup.itemHit = 3;
    automation->AutoClickSetupPanel(&setup);
    EXPECT_EQ(value(5), 1) << "a table task's panel takes no clicks";
    automation->AutoAcceptSetupPanel(&setup);
    EXPECT_EQ(TTableTaskRecord::Read(table).table, 1);
    // The whole record is compared, to show that accepting stores the table number high byte first
    // and leaves the other eight bytes zero.
    EXPECT_EQ(Bytes(table), (std::vector<UInt8> { 0, 1, 0, 0, 0, 0, 0, 0, 0, 0 }));
}

} // namespace
