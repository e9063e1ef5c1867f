// The filter tasks: the manager's own numbered tasks with their 52-byte records, and the two tasks that read a
// device's state into a variable, run under the tests' automation runner. The records are read back with Python's
// struct.
#include "CFilterwheelAutoModule.h"
#include "FWAutoTaskRec.h"
#include "FilterManagerFixture.h"
#include "MGetApertureAutoTask.h"
#include "MGetShutterStateAutoTask.h"
#include "foundation/CFloatVariable.h"
#include "foundation/CStringVariable.h"
#include "support/AutomationTestRunner.h"
#include "support/ExternalTools.h"
#include "support/FailureOf.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Dialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using quorvex_test::AutomationTestRunner;
using quorvex_test::FailureOf;

namespace {

// A filter device of any kind that notes what it is told.
class Device : public CFilterwheel {
public:
    // SetName takes a Pascal string, so the C name is converted first. The ID is a four-character
    // constant such as 'RW01', the same value a task record stores to name its device.
    Device(FWDeviceType kind, const char* name, UInt32 id, short elements)
        : CFilterwheel(kind)
    {
        Str255 text;
        CBetterString(name).GetPStr(text);
        SetName(text);
        SetID(id);
        itsElementCount = elements;
    }
    // The move is only noted, not kept: GetFilterPosition answers 4 whatever was set, so moves are
    // checked through calls and reading through the fixed 4.
    void SetFilterPosition(short newPosition, long mode) override { calls.push_back({ newPosition, mode }); }
    short GetFilterPosition() override { return 4; }
    // The state is kept for GetShutterState and also noted as a number, so opening appears in
    // calls as 1 and closing as 0.
    void SetShutterState(ShutterState state, long mode) override
    {
        shutter = state;
        calls.push_back({ short(state), mode });
    }
    ShutterState GetShutterState() override { return shutter; }
    // The opening is stored as it arrives, without limiting. A value inside 2 to 20 in the tests
    // therefore shows that the limits were applied before this call.
    void SetAperture(short opening, long mode) override
    {
        aperture = opening;
        calls.push_back({ opening, mode });
    }
    short GetAperture() override { return aperture; }
    short GetMinAperture() override { return 2; }
    short GetMaxAperture() override { return 20; }

    // Each entry is the value and the mode of one setter call, in the order the calls came.
    std::vector<std::pair<short, long>> calls;
    ShutterState shutter = kShutterClosed;
    short aperture = 7;
};

// The single quotes keep a script path with spaces as one word for the shell.
std::string RecordsScript()
{
    return "/usr/bin/python3 '" + quorvex_test::TestDataPath("filter_task_records.py") + "'";
}

// What the Python reader makes of the bytes of a handle, read as the given kind of record.
std::string Decoded(const char* kind, Handle record)
{
    const std::string file = quorvex_test::TestHome().MakeFolder("task-record") + "/record";
    // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
    // before the Python process opens the file.
    std::ofstream(file, std::ios::binary).write(*record, GetHandleSize(record));
    std::string text = quorvex_test::CommandOutput(RecordsScript() + " " + kind + " '" + file + "'");
    // The reader's output ends with a newline, which would make the exact comparisons in the tests
    // fail.
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// The manager under test with its three devices added.
class FilterTasksTest : public FilterManagerTest {
protected:
    // The base set-up has to come first, because the module that takes the devices belongs to the
    // base fixture.
    void SetUp() override
    {
        FilterManagerTest::SetUp();
        for (Device* device : { &wheel, &shutter, &aperture })
            module->AddDevice(device);
    }

    // The callback holds the fixture's pointer and reads module at the time of each message, so it
    // must not outlive the test.
    AutomationTestRunner::ModuleMessage Manager()
    {
        return [this](short message, void* data) { return module->DispatchPlugMessage(message, data); };
    }
    // A use of a numbered task whose record names the device (its own defaults otherwise), with parameter 1 the
    // variable when one is named.
    MAutomatorTaskData& Step(AutomationTestRunner& runner, long task, UInt32 deviceID, const char* variable)
    {
        MAutomatorTaskData& step = runner.AddModuleStep(Manager(), task);
        // stepCount is the index of the step just added, so it has to match the steps in this
        // runner. A test that starts another runner sets it back to 0 first; otherwise the ID
        // would be looked up at a step the new runner does not have.
        FWAutoTaskRec::StoreDeviceID(runner.StepSettings(stepCount++), deviceID);
        if (variable)
            AutomationTestRunner::AddParameter(step, 1, kParamInput, variable);
        return step;
    }
    // Creates the variable among the runner's globals, where a step's parameter finds it by name.
    // The pointer is returned so that a test can read the value after the run.
    static CFloatVariable* Number(AutomationTestRunner& runner, const char* name, double value)
    {
        auto* variable = new CFloatVariable(CBetterString(name), &runner.Globals(), kVarOwnedByDocument, -1);
        *variable = value;
        return variable;
    }

    Device wheel { kFilterWheelDevice, "Emission", 'RW01', 6 };
    Device shutter { kShutterDevice, "Lamp", 'RS01', 1 };
    Device aperture { kApertureDevice, "Field iris", 'RA01', 20 };
    // Index of the next step in the current runner; a fresh fixture for each test starts it at 0.
    size_t stepCount = 0;
};

} // namespace

TEST_F(FilterTasksTest, EachTaskStartsWithA52ByteRecordOfItsKind)
{
    // Indexed by task number minus one: tasks 1 and 5 are for the wheel, 2 and 3 for the shutter,
    // 4 for the aperture, and task 6 is tied to no kind.
    const char* kinds[] = { "fwhl", "shtr", "shtr", "aper", "fwhl", "0" };
    AutomationTestRunner runner;
    for (long task = 1; task <= 6; ++task) {
        runner.AddModuleStep(Manager(), task);
        EXPECT_EQ(Decoded("module", runner.StepSettings(size_t(task - 1))),
            std::string("FWnW 2 0 0 ") + kinds[task - 1] + " zeros 0")
            << task;
    }
    // Settings index 3 belongs to task 4. Storing the ID may change only the ID field, which goes
    // from 0 to the decimal value of 'RA01'; the kind and the zeros stay.
    FWAutoTaskRec::StoreDeviceID(runner.StepSettings(3), 'RA01');
    EXPECT_EQ(Decoded("module", runner.StepSettings(3)), "FWnW 2 0 " + std::to_string(UInt32('RA01')) + " aper zeros 0");
}

TEST_F(FilterTasksTest, TheApertureTaskSetsAPercentageOfItsElementsWithinItsLimits)
{
    // The aperture has 20 elements and limits of 2 and 20. 50 percent gives 10; 5 percent gives 1,
    // raised to 2; 150 percent gives 30, held at 20; -40 percent gives -8, raised to 2. 1e30 is
    // far beyond a short, so it must be limited before it is narrowed to come out as 20.
    const struct {
        double percent;
        short opening;
    } cases[] = { { 50, 10 }, { 5, 2 }, { 150, 20 }, { -40, 2 }, { 1e30, 20 } };
    for (const auto& c : cases) {
        AutomationTestRunner runner;
        stepCount = 0;
        Number(runner, "percent", c.percent);
        Step(runner, 4, 'RA01', "percent");
        EXPECT_EQ(runner.Run(), 0);
        EXPECT_EQ(aperture.aperture, c.opening) << c.percent;
        EXPECT_EQ(aperture.calls.back().second, 1) << "waits until done";
    }
    AutomationTestRunner bare;
    stepCount = 0;
    Step(bare, 4, 'RA01', nullptr);
    EXPECT_EQ(bare.Run(), 0);
    EXPECT_EQ(aperture.aperture, 2) << "no variable: 0, limited to the minimum";
}

TEST_F(FilterTasksTest, WheelAndShutterTasksMoveTheirDevice)
{
    // The wheel has positions 1 to 6: 0 is raised to 1, 2.6 is rounded to 3 and 99 is held at 6.
    // Without a variable the value counts as 0, which again gives 1.
    const struct {
        const char* variable;
        double value;
        short position;
    } moves[] = { { "p", 0, 1 }, { "p", 2.6, 3 }, { "p", 99, 6 }, { nullptr, 0, 1 } };
    for (const auto& m : moves) {
        AutomationTestRunner runner;
        stepCount = 0;
        if (m.variable)
            Number(runner, m.variable, m.value);
        Step(runner, 1, 'RW01', m.variable);
        EXPECT_EQ(runner.Run(), 0);
        EXPECT_EQ(wheel.calls.back(), (std::pair<short, long> { m.position, 1 })) << m.value;
    }
    // One run with four steps, tasks 2, 3, 5 and 6. Describe takes the step's index, not the task
    // number, so index 2 is task 5.
    AutomationTestRunner runner;
    stepCount = 0;
    Step(runner, 2, 'RS01', nullptr);
    Step(runner, 3, 'RS01', nullptr);
    // Starts at 0, so the 4 found after the run can only have come from the wheel's
    // GetFilterPosition.
    CFloatVariable* position = Number(runner, "where", 0);
    Step(runner, 5, 'RW01', "where");
    // Task 6 names neither a device nor a variable here, yet the run still returns 0.
    Step(runner, 6, 0, nullptr);
    EXPECT_EQ(runner.Run(), 0);
    EXPECT_EQ(shutter.calls, (std::vector<std::pair<short, long>> { { 1, 1 }, { 0, 1 } }));
    EXPECT_EQ(position->GetAsDouble(), 4);
    EXPECT_EQ(runner.Describe(0), "Open the shutter \"Lamp\"");
    EXPECT_EQ(runner.Describe(2), "Get the position of the filter wheel \"Emission\" and put it in the variable \"where\"");
    EXPECT_EQ(runner.Describe(3), "Put the position of \"unknown device into \"None\"");
}

TEST_F(FilterTasksTest, AMissingDeviceOrADamagedRecordStopsTheTask)
{
    AutomationTestRunner gone;
    // No added device has this ID. The record itself is sound, so the failure is 12703 and not one
    // of the record errors below.
    Step(gone, 2, 'XX01', nullptr);
    EXPECT_EQ(gone.Run(), 12703);
    EXPECT_EQ(gone.Describe(0), "Open the shutter \"unknown device\"");

    // Records too short, or of another version, are refused before anything moves.
    for (Size size : { Size(0), Size(10), Size(51) }) {
        AutomationTestRunner runner;
        stepCount = 0;
        Step(runner, 3, 'RS01', nullptr);
        Handle settings = runner.StepSettings(0);
        SetHandleSize(settings, size);
        // The magic needs four bytes. Sizes 10 and 51 keep a correct one and fail on length alone
        // with 12708; size 0 has none, so it is treated like an old record and gives 12707.
        if (size >= 4)
            toolbox::StoreBE32(*settings, FWAutoTaskRec::kMagic);
        // The answer has to be waiting before the run, because the alert for an unrecognised
        // record comes up inside it.
        toolbox::AnswerNextAlert(1);
        EXPECT_EQ(runner.Run(), size < 4 ? 12707 : 12708) << size;
        // All the runners share one module, so its memory of having warned is cleared before the
        // next case.
        module->AutoExitSetupPanel(nullptr);
    }
    AutomationTestRunner version;
    stepCount = 0;
    Step(version, 3, 'RS01', nullptr);
    // The 16-bit version follows the four-byte magic. A new record holds 2, so 3 is refused
    // although everything else in it is right.
    toolbox::StoreBE16(*version.StepSettings(0) + 4, 3);
    EXPECT_EQ(version.Run(), 12708);
    EXPECT_TRUE(shutter.calls.empty());

    // Task 5 without a variable reads nothing, so not even a damaged record stops it.
    AutomationTestRunner noVariable;
    stepCount = 0;
    Step(noVariable, 5, 'RW01', nullptr);
    SetHandleSize(noVariable.StepSettings(0), 20);
    EXPECT_EQ(noVariable.Run(), 0);
}

TEST_F(FilterTasksTest, AnOldRecordIsAlertedOnceThenRefusedWhenRun)
{
    AutomationTestRunner runner;
    Step(runner, 2, 'RS01', nullptr);
    // Only the magic is replaced; length, version and device ID stay valid, so the refusal is due
    // to the magic alone.
    toolbox::StoreBE32(*runner.StepSettings(0), 'OLD1');
    // Sets the remembered alert ID back to 0, which is what lets the later check for 0 prove that
    // no second alert appeared.
    toolbox::ForgetLastAlert();
    toolbox::AnswerNextAlert(1);
    EXPECT_EQ(runner.Run(), 12707);
    EXPECT_EQ(toolbox::LastAlert().alertID, 12705);
    EXPECT_TRUE(module->GetOldTaskWarned());
    toolbox::ForgetLastAlert();
    EXPECT_EQ(runner.Run(), 12708);
    EXPECT_EQ(toolbox::LastAlert().alertID, 0) << "no second alert";
    EXPECT_TRUE(shutter.calls.empty());
    // Leaving a set-up panel warns again.
    module->AutoExitSetupPanel(nullptr);
    toolbox::AnswerNextAlert(1);
    EXPECT_EQ(runner.Run(), 12707);
    EXPECT_EQ(toolbox::LastAlert().alertID, 12705);
}

TEST_F(FilterTasksTest, ReadingTasksKeepTheDeviceByNameAndReportItsState)
{
    AutomationTestRunner runner;
    std::vector<std::unique_ptr<MGetFilterDeviceAutoTask>> tasks;
    tasks.push_back(std::make_unique<MGetApertureAutoTask>());
    tasks.push_back(std::make_unique<MGetShutterStateAutoTask>());
    EXPECT_EQ(tasks[0]->GetTaskID(), 6u);
    EXPECT_EQ(tasks[1]->GetTaskID(), 7u);
    EXPECT_EQ(tasks[0]->GetName(), "Get Aperture Opening");
    EXPECT_EQ(tasks[0]->GetIconID(), 12712u);
    EXPECT_EQ(tasks[1]->GetModuleSig(), OSType('fwhl'));
    EXPECT_EQ(tasks[1]->GetGroupID(), OSType('FWHL'));

    auto* opening = Number(runner, "opening", 0);
    auto* state = new CStringVariable(CBetterString("state"), &runner.Globals(), kVarOwnedByDocument, CBetterString(""));
    MAutomatorTaskData& apertureStep = runner.AddStep(tasks[0].get());
    // These tasks take their variable as parameter 2, an output, unlike the numbered tasks above,
    // which use parameter 1.
    AutomationTestRunner::AddParameter(apertureStep, 2, kParamOutput, "opening");
    // The settings hold ID, kind and name. The name is stored so that the description can still
    // show it when the device is absent.
    apertureStep.AttachTaskData(MGetFilterDeviceAutoTask::WriteSettings({ 'RA01', kApertureDevice, "Field iris" }));
    MAutomatorTaskData& shutterStep = runner.AddStep(tasks[1].get());
    AutomationTestRunner::AddParameter(shutterStep, 2, kParamOutput, "state");
    shutterStep.AttachTaskData(MGetFilterDeviceAutoTask::WriteSettings({ 'RS01', kShutterDevice, "Lamp" }));
    EXPECT_EQ(runner.Run(), 0) << (runner.trace.empty() ? "" : runner.trace.back());
    EXPECT_EQ(opening->GetAsDouble(), 7);
    EXPECT_EQ(state->GetAsCString(), "closed");
    // The device changes between two runs of the same steps, so the second result shows that the
    // state is read afresh each time.
    shutter.shutter = kShutterOpen;
    EXPECT_EQ(runner.Run(), 0);
    EXPECT_EQ(state->GetAsCString(), "open");
    // After two runs the attached settings still decode to the same ID, kind and name: running
    // does not alter them.
    EXPECT_EQ(Decoded("settings", shutterStep.GetTaskData()),
        std::to_string(UInt32('RS01')) + " shtr Lamp trailing 0 nonzero 0");
    EXPECT_EQ(tasks[0]->GetTaskDescription(&apertureStep),
        "Read the opening of the aperture \"Field iris\" and put it into the variable \"opening\"");

    // Settings written outside name a device this run does not have: the stored name stays, running fails.
    const std::string file = quorvex_test::TestHome().MakeFolder("task-settings") + "/settings";
    // The script writes these bytes, so ReadSettings is checked against the layout itself and not
    // just against what WriteSettings produces.
    quorvex_test::CommandOutput(RecordsScript() + " write-settings '" + file + "' 1234 aper 'Old iris'");
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    Handle outside = NewHandle(Size(bytes.size()));
    std::memcpy(*outside, bytes.data(), bytes.size());
    AutomationTestRunner removed;
    MAutomatorTaskData& step = removed.AddStep(tasks[0].get());
    AutomationTestRunner::AddParameter(step, 2, kParamOutput, "v");
    step.AttachTaskData(outside);
    EXPECT_EQ(tasks[0]->GetTaskDescription(&step),
        "Read the opening of the aperture \"Old iris\" and put it into the variable \"v\"");
    // With the variable present, 12703 is left to mean that device 1234 is not among the module's
    // three.
    Number(removed, "v", 0);
    EXPECT_EQ(removed.Run(), 12703);

    // Never set up, or with settings cut short.
    MAutomatorTaskData& fresh = removed.AddStep(tasks[1].get());
    EXPECT_EQ(tasks[1]->GetTaskDescription(&fresh),
        "Read the state of the shutter \"Unknown Device\" and put it into the variable \"None\"");
    Handle cut = MGetFilterDeviceAutoTask::WriteSettings({ 'RS01', kShutterDevice, "Lamp" });
    SetHandleSize(cut, 12);
    fresh.AttachTaskData(cut);
    // Passing null for the result only asks whether the settings can be read.
    EXPECT_FALSE(MGetFilterDeviceAutoTask::ReadSettings(fresh.GetTaskData(), nullptr));
    // DoTask is called directly because a run would stop at the runner's first step, which fails
    // with the same 12703.
    EXPECT_EQ(FailureOf([&] { tasks[1]->DoTask(&fresh); }), 12703);
}
