// The microscope manager with the simulated instrument and a stand of another plug-in: registration and its log,
// the current stand, the stored settings as an outside reader sees them, what quitting leaves, the objective in
// captured layers, the older tasks, the reading tasks and the lamp as a saved state.

#include "CDummyMicroscope.h"
#include "CMicroscopeModule.h"
#include "MMicroscopeLampState.h"
#include "MicroscopeSettings.h"
#include "OtherStand.h"
#include "automation/CParamList.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/CFloatVariable.h"
#include "foundation/CHandleStream.h"
#include "foundation/CTimeStamp.h"
#include "foundation/StreamMakers.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "plugin-host/MStateSaverManager.h"
#include "plugin-host/MStateStrategy.h"
#include "shared/devices/tests/DeviceManagerHarness.h"
#include "support/AutomationTestRunner.h"
#include "support/FailureOf.h"
#include "support/PrefFileRecords.h"
#include "toolbox/base/BigEndian.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using manager_test::Host;
using quorvex_test::AutomationTestRunner;
using quorvex_test::FailureOf;

namespace {

// The resource base of the module under test; the task failures expected below are counted from
// it.
enum : short { kBase = 8000 };

// Copies the handle's contents; the handle must not be null and stays with the caller.
std::vector<UInt8> Bytes(Handle h)
{
    const auto* p = reinterpret_cast<const UInt8*>(*h);
    return std::vector<UInt8>(p, p + GetHandleSize(h));
}

class MicroscopeManagerTest : public manager_test::ManagerFixture<CMicroscopeModule> {
protected:
    MicroscopeManagerTest()
        : ManagerFixture(kMicroscopeManager, kBase, { MicroscopeSettings::kRecordType })
    {
    }
    static void SetUpTestSuite()
    {
        // Opened once for the whole suite and closed after its last test.
        resources.Open("microscope-resources", QUORVEX_MICROSCOPE_RESOURCES, QUORVEX_SIMULATED_DEVICES_RESOURCES);
    }
    static void TearDownTestSuite() { resources.Close(); }

    void SetUp() override
    {
        StartHost(resources);
        host->AddStandIn('othr', [this](short message, void*) {
            if (message == kMicroscopeMsgRegisterAll && other)
                other->RegisterMicroscope();
            return short(0);
        });
        host->StartSimulatedDevices();
    }
    // Asks the instrument on each call instead of keeping a pointer, because the stand is deleted
    // at quitting and made anew on a later start.
    CDummyMicroscope* Simulated() const { return host->hardware->GetMicroscope(); }
    CMicroscope* AskCurrent()
    {
        // Starts from a pointer that is neither null nor a stand, so a null answer proves that the
        // module wrote it.
        CMicroscope* current = reinterpret_cast<CMicroscope*>(1);
        EXPECT_EQ(module->DispatchPlugMessage(CMicroscopeModule::kMicroscopeMsgGetCurrent, &current), 0);
        return current;
    }
    // Runs an older task of the module with its parameter.
    long RunTask(long task, short parameter, const char* value)
    {
        AutomationTestRunner runner;
        auto dispatch = [this](short message, void* d) { return module->DispatchPlugMessage(message, d); };
        MAutomatorTaskData& step = runner.AddModuleStep(dispatch, task);
        // Parameter 0 leaves the step without any parameter, which is how the tests reach the
        // missing-parameter failures.
        if (parameter)
            AutomationTestRunner::AddParameter(step, parameter, kParamInput, value);
        return runner.Run();
    }
    // Makes a handle that the caller has to dispose of; the bytes are the light path's index,
    // big-endian.
    static Handle LightPathData(const std::vector<UInt8>& bytes)
    {
        Handle h = NewHandle(Size(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), reinterpret_cast<UInt8*>(*h));
        return h;
    }

    static inline manager_test::SuiteResources resources;
    // Owned by the test and not by the module, so it can be destroyed while the module is still
    // alive.
    std::unique_ptr<OtherStand> other = std::make_unique<OtherStand>('OTHR', "Other (Stand); 2");
};

} // namespace

// Covers the order of registration, the log lines, the answers to null data and the lamp states
// that come with the stands.
TEST_F(MicroscopeManagerTest, StandsRegisterWithTheirLogLinesAndOfferTheirLampAsAState)
{
    MStateSaverManager* saver = MStateSaverManager::sStateSaver;
    ASSERT_NE(saver, nullptr);
    // The state saver may already hold entries, so the new ones are counted from here: before + 1
    // belongs to the other stand and before + 2 to the simulated one.
    const long before = saver->GetNumItems();
    Start();
    CPtrArray<CMicroscope>* list = module->GetMicList();
    ASSERT_EQ(list->GetNumItems(), 2);
    EXPECT_EQ(list->NthItem(1), other.get()) << "the modules answer in the host's order";
    EXPECT_EQ(list->NthItem(2), Simulated());
    for (const char* line : { "Found the microscope Other (Stand); 2.", "Found the microscope Simulated Microscope 1." })
        EXPECT_TRUE(Host::Logged(line)) << line;
    EXPECT_EQ(module->GetCurrentMic(), nullptr) << "no stored settings";
    EXPECT_EQ(AskCurrent(), nullptr);
    // A request without a place for the answer, or a registration without a stand, has to fail and
    // not be ignored.
    EXPECT_EQ(FailureOf([&] { module->DispatchPlugMessage(CMicroscopeModule::kMicroscopeMsgGetCurrent, nullptr); }),
        memFullErr);
    EXPECT_EQ(FailureOf([&] { module->DispatchPlugMessage(kMicroscopeMsgRegister, nullptr); }), memFullErr);

    // One lamp state per stand, offered only while its stand is current.
    ASSERT_EQ(saver->GetNumItems(), before + 2);
    MStateStrategy* simulatedLamp = saver->NthItem(before + 2);
    EXPECT_EQ(simulatedLamp->GetName(), CBetterString("Simulated Microscope 1 Lamp"));
    EXPECT_FALSE(simulatedLamp->IsStateValidInContext());
    module->SetMic(Simulated());
    EXPECT_TRUE(simulatedLamp->IsStateValidInContext());
    EXPECT_FALSE(saver->NthItem(before + 1)->IsStateValidInContext());
    EXPECT_EQ(AskCurrent(), Simulated());

    // Registering a stand twice lists it twice; the first is found by its id.
    module->DispatchPlugMessage(kMicroscopeMsgRegister, other.get());
    EXPECT_EQ(list->GetNumItems(), 3);
    EXPECT_EQ(module->FindMicByID('OTHR'), other.get());
    EXPECT_EQ(module->FindMicByID('NONE'), nullptr);
}

// Checks that only the current stand's changes are forwarded, and that after quitting the module
// neither reports nor touches a stand.
TEST_F(MicroscopeManagerTest, TheCurrentStandsChangesArePassedOnAndQuittingLeavesNoPointer)
{
    Start();
    struct Watcher : CCollaborator {
        void ProviderChanged(CCollaborator*, long reason, void*) override { codes.push_back(reason); }
        std::vector<long> codes;
    } watcher;
    watcher.DependUpon(module);
    module->SetMic(other.get());
    module->SetMic(other.get());
    other->SetObjPosition(3, false);
    Simulated()->SetObjPosition(2, false);
    // Four calls give two codes: the second SetMic repeats the same stand, and the simulated stand
    // is not current when its turret moves.
    EXPECT_EQ(watcher.codes, (std::vector<long> { 'MICs', kObjectiveChanged })) << "the same stand twice: once";

    module->DispatchPlugMessage(kPlugMsgAboutToClose, nullptr);
    EXPECT_EQ(Simulated(), nullptr) << "the simulated instrument deleted its stand";
    EXPECT_EQ(module->GetMicList()->GetNumItems(), 0);
    EXPECT_EQ(module->GetCurrentMic(), nullptr);
    EXPECT_EQ(AskCurrent(), nullptr);
    // Idle runs once with the other stand still alive and once after its deletion; the module must
    // not reach it through an old pointer either time.
    module->Idle();
    other.reset();
    module->Idle();
    // The codes before quitting ended in kObjectiveChanged, so a last code of MICs shows that
    // losing the stand was announced.
    EXPECT_EQ(watcher.codes.back(), 'MICs') << "no stand announced before the stands went";
    // The watcher is a local object, so it leaves the module before it is destroyed.
    watcher.CancelDependency(module);
}

// Failing to write the settings must not keep the stands from being released.
TEST_F(MicroscopeManagerTest, QuittingOnAFullDiskStillReleasesTheStands)
{
    Start();
    module->SetMic(Simulated());
    EXPECT_EQ(CloseOnFullDisk(kMicroscopeMsgDeleteAll, MicroscopeSettings::kRecordType,
                  [&] {
                      const bool released
                          = !Simulated() && !module->GetCurrentMic() && module->GetMicList()->GetNumItems() == 0;
                      // The closing check answers 0 when the simulated stand, the current stand
                      // and the list are all gone; 10 marks that something was left.
                      return released ? 0 : 10;
                  }),
        0);
}

// Writes the settings by quitting, compares them through an independent unpacking, then starts
// again with new stands to see which values come back.
TEST_F(MicroscopeManagerTest, SettingsWrittenAtQuitAreReadFromOutsideAndRestoreTypesAndTheCurrentStand)
{
    quorvex_test::InstalledPrefRecordFlippers flippers;
    Start();
    module->SetMic(Simulated());
    // Values that differ from the defaults: place n starts with type 8021 - n for places 1 to 11,
    // and place 12 starts empty with 8021. Places 1 and 12 are changed here and place 2 on the
    // other stand, which covers both ends of the list.
    Simulated()->SetObjectiveType(1, 8014);
    Simulated()->SetObjectiveType(12, 8010);
    Simulated()->SetObjPosition(4, false);
    Simulated()->SetLampVolts(6.5, false);
    other->SetObjectiveType(2, 8021);
    module->DispatchPlugMessage(kPlugMsgAboutToClose, nullptr);

    // Header, then per stand: id, twelve types, volts, manual controls, auto-lowering, position, light path.
    const std::string entry = "4s12hd??ii32x";
    EXPECT_EQ(quorvex_test::UnpackedPrefRecords(quorvex_test::PrefFilePath(false),
                  "MICp 8000 I4s32xI" + entry + entry),
        "0 b'DmM1' 2 b'OTHR' 8020 8021 8018 8017 8016 8015 8014 8013 8012 8011 8010 8021 0.0 True True 1 1 "
        "b'DmM1' 8014 8019 8018 8017 8016 8015 8014 8013 8012 8011 8010 8010 6.5 True True 4 1\n");

    // The old module goes first, then the stands are replaced. The new stands begin with their
    // defaults, so a changed type found after Start can only come from the record.
    delete module;
    module = nullptr;
    host->hardware->DispatchPlugMessage(kMicroscopeMsgDeleteAll, nullptr);
    other = std::make_unique<OtherStand>('OTHR', "Other");
    Start();
    ASSERT_EQ(module->GetCurrentMic(), Simulated());
    EXPECT_EQ(Simulated()->GetObjectiveType(1), 8014);
    EXPECT_EQ(Simulated()->GetObjectiveType(12), 8010);
    EXPECT_EQ(other->GetObjectiveType(2), 8021);
    // The record held position 4 and 6.5 volts for this stand, yet it shows its starting values 1
    // and 0.0.
    EXPECT_EQ(Simulated()->GetObjPosition(), 1) << "positions and voltages are written, not restored";
    EXPECT_EQ(Simulated()->GetLampVolts(), 0.0);
}

// Feeds the module one record after another and checks what each leaves behind: restored types and
// current stand, or the defaults, with a log line only for damage.
TEST_F(MicroscopeManagerTest, LaterDamagedOrForeignRecordsLeaveTheStandsDefaults)
{
    // Builds a record whose stands have one type in all twelve places. The argument extra shifts
    // the stored count away from the true number of entries.
    auto record = [](UInt32 version, UInt32 current, std::vector<std::pair<UInt32, SInt16>> stands, long extra = 0) {
        std::vector<UInt8> bytes(MicroscopeSettings::kHeaderSize + stands.size() * MicroscopeSettings::kEntrySize, 0);
        toolbox::StoreBE32(bytes.data(), version);
        toolbox::StoreBE32(bytes.data() + 4, current);
        toolbox::StoreBE32(bytes.data() + 40, UInt32(long(stands.size()) + extra));
        for (size_t n = 0; n < stands.size(); ++n) {
            UInt8* entry = bytes.data() + MicroscopeSettings::kHeaderSize + n * MicroscopeSettings::kEntrySize;
            toolbox::StoreBE32(entry, stands[n].first);
            for (int place = 0; place < 12; ++place)
                toolbox::StoreBE16(entry + 4 + 2 * place, UInt16(stands[n].second));
        }
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<UInt8> bytes;
        bool restored;
        bool logged;
    };
    std::vector<UInt8> cut = record(0, 'DmM1', { { 'DmM1', 8016 } });
    // One byte less than 44 + 78 = 122 leaves no room for a whole entry, while the count still
    // says 1.
    cut.resize(cut.size() - 1);
    // The sound record also names a stand that is not registered, which must be passed over
    // without harm to the next one. A later version is left alone silently. The wrapping count is
    // 1 - 2, stored as 4294967295, far above the one entry present.
    const Case cases[] = {
        { "sound", record(0, 'DmM1', { { 'NONE', 8011 }, { 'DmM1', 8016 } }), true, false },
        { "a later version", record(1, 'DmM1', { { 'DmM1', 8016 } }), false, false },
        { "cut short", cut, false, true },
        { "a count beyond the record", record(0, 'DmM1', { { 'DmM1', 8016 } }, 1), false, true },
        { "a count that wraps", record(0, 'DmM1', { { 'DmM1', 8016 } }, -2), false, true },
        { "shorter than its header", std::vector<UInt8>(43, 0), false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreRecord(MicroscopeSettings::kRecordType, c.bytes);
        delete module;
        module = nullptr;
        host->hardware->DispatchPlugMessage(kMicroscopeMsgDeleteAll, nullptr);
        // Remembers how long the log is, so that the search below sees only the lines of this
        // start and not a damage report from an earlier case.
        const long lines = long(Host::LogLines().size());
        Start();
        EXPECT_EQ(module->GetCurrentMic(), c.restored ? Simulated() : nullptr);
        // The default type of place 1 is 8020, so 8016 there can only have come from the record.
        EXPECT_EQ(Simulated()->GetObjectiveType(1), c.restored ? 8016 : 8020);
        std::vector<std::string> log = Host::LogLines();
        const bool damaged = std::find(log.begin() + lines, log.end(),
                                 "The stored microscope settings were damaged and have been ignored.")
            != log.end();
        EXPECT_EQ(damaged, c.logged);
    }
}

// Checks the two layer variables, their display formats and the values written when a frame is
// captured.
TEST_F(MicroscopeManagerTest, CapturedLayersGetTheCurrentObjectiveAndItsPlace)
{
    Start();
    ASSERT_EQ(host->userData->formats.size(), 2u);
    EXPECT_EQ(host->userData->formats[0]->GetVariableName(), CBetterString("Objective Magnification"));
    EXPECT_EQ(host->userData->formats[1]->GetVariableName(), CBetterString("Objective Position"));
    EXPECT_EQ(host->userData->formats[0]->GetGroup(), 5);
    EXPECT_EQ(host->userData->formats[0]->GetDisplayString(CBetterString("63")), CBetterString("x 63"));
    EXPECT_EQ(host->userData->formats[1]->GetDisplayString(CBetterString("2")), CBetterString("No: 2"));

    CTimeStamp::InitTimeStamps();
    CBenchMainDocument document(nullptr, 8, 6, nullptr);
    auto* layer = new CLayer(document.GetLayerManager(), kImageLayer, 8);
    document.GetLayerManager()->AddLayer(layer);
    module->DispatchPlugMessage(CMicroscopeModule::kCaptureMsgFrameCaptured, layer);
    EXPECT_EQ(layer->GetUserDataByName("Objective Magnification"), nullptr) << "no current stand";
    EXPECT_EQ(module->DispatchPlugMessage(CMicroscopeModule::kCaptureMsgFrameCaptured, nullptr), 0);

    module->SetMic(other.get());
    // By default place n holds type 8021 - n: place 2 has 8019, entry 9 of the magnifications,
    // which is 63. Place 5 has 8016 and gives 20, place 3 has 8018 and gives 40.
    const std::pair<long, double> cases[] = { { 2, 63 }, { 5, 20 }, { 3, 40 } };
    for (auto [position, magnification] : cases) {
        other->SetObjPosition(position, false);
        // The same layer is captured again and again, so later values have to replace the earlier
        // ones.
        module->DispatchPlugMessage(CMicroscopeModule::kCaptureMsgFrameCaptured, layer);
        CVariable* shown = layer->GetUserDataByName("Objective Magnification");
        CVariable* place = layer->GetUserDataByName("Objective Position");
        ASSERT_NE(shown, nullptr);
        ASSERT_NE(place, nullptr);
        EXPECT_DOUBLE_EQ(shown->GetAsDouble(), magnification) << position;
        EXPECT_DOUBLE_EQ(place->GetAsDouble(), double(position));
    }
    // Place 3 is still current from the last case; only its type changes, to the empty one, whose
    // magnification is 0.
    other->SetObjectiveType(3, 8021);
    module->DispatchPlugMessage(CMicroscopeModule::kCaptureMsgFrameCaptured, layer);
    EXPECT_DOUBLE_EQ(layer->GetUserDataByName("Objective Magnification")->GetAsDouble(), 0.0) << "an empty place";
}

// Runs the tasks with good, out-of-range and missing values, and checks both the failure code and
// the state in which the stand is left.
TEST_F(MicroscopeManagerTest, OlderTasksMoveTheTurretSetTheLampAndChooseTheLightPath)
{
    Start();
    EXPECT_EQ(RunTask(CMicroscopeModule::kTurretTask, 4, "2.9"), 0) << "no stand: nothing";
    module->SetMic(Simulated());
    struct Case {
        long task;
        short parameter;
        const char* value;
        long failure;
    };
    // A turret value loses its fraction, so 2.9 moves to place 2, while 0, 7 and a missing value
    // fail. Lamp values are limited instead of refused: -3 becomes 0 and 99 becomes 12. Only a
    // missing voltage fails.
    const Case cases[] = {
        { CMicroscopeModule::kTurretTask, 4, "2.9", 0 },
        { CMicroscopeModule::kTurretTask, 4, "0", kBase + 1 },
        { CMicroscopeModule::kTurretTask, 4, "7", kBase + 1 },
        { CMicroscopeModule::kTurretTask, 0, nullptr, kBase + 1 },
        { CMicroscopeModule::kLampTask, 1, "-3", 0 },
        { CMicroscopeModule::kLampTask, 1, "7.25", 0 },
        { CMicroscopeModule::kLampTask, 1, "99", 0 },
        { CMicroscopeModule::kLampTask, 0, nullptr, kBase },
    };
    std::vector<double> volts;
    for (const Case& c : cases) {
        EXPECT_EQ(RunTask(c.task, c.parameter, c.value), c.failure) << c.task << " " << (c.value ? c.value : "");
        // Read after every case, turret cases included, so the list has eight entries. The last
        // two are both 12, because the failed lamp task leaves the voltage alone.
        volts.push_back(Simulated()->GetLampVolts());
    }
    // The three failed turret cases came after the move to 2 and did not shift it.
    EXPECT_EQ(Simulated()->GetObjPosition(), 2);
    EXPECT_EQ(volts, (std::vector<double> { 0, 0, 0, 0, 0, 7.25, 12, 12 }));

    // The simulated stand offers its own three light paths.
    struct Path {
        std::vector<UInt8> data;
        long failure;
        long path;
    };
    // The rows depend on their order, since a refused path leaves the one before it in place: 4
    // fails and keeps 3, the short data chooses 1, and the last row fails and keeps 1.
    const Path paths[] = {
        { { 0, 0, 0, 3 }, 0, 3 },
        { { 0, 0, 0, 4 }, kBase + 2, 3 },
        { { 0, 0 }, 0, 1 }, // too short to hold an index: the first path
        { { 0xFF, 0xFF, 0xFF, 0xFF }, kBase + 2, 1 },
    };
    for (const Path& p : paths) {
        taskExecuteRec record {};
        record.taskNumber = CMicroscopeModule::kLightPathTask;
        record.settings = LightPathData(p.data);
        // FailureOf catches the failure, so the handle is disposed of below whether or not the
        // task succeeded.
        EXPECT_EQ(FailureOf([&] { module->AutoDoFunction(&record); }), p.failure);
        DisposeHandle(record.settings);
        EXPECT_EQ(Simulated()->GetLightPath(), p.path);
    }
}

// Checks the wording of the descriptions, including the light path names with and without a stand.
TEST_F(MicroscopeManagerTest, OlderTasksDescribeThemselves)
{
    Start();
    AutomationTestRunner runner;
    auto dispatch = [this](short message, void* d) { return module->DispatchPlugMessage(message, d); };
    // The turret's value is given with quotation marks and the lamp's without, yet both
    // descriptions show a single pair.
    AutomationTestRunner::AddParameter(runner.AddModuleStep(dispatch, CMicroscopeModule::kTurretTask), 4, kParamInput,
        "\"3\"");
    AutomationTestRunner::AddParameter(runner.AddModuleStep(dispatch, CMicroscopeModule::kLampTask), 1, kParamInput,
        "6.5");
    EXPECT_EQ(runner.Describe(0), "When this task executes, move the objective turret to the position \"3\"");
    EXPECT_EQ(runner.Describe(1), "Set the brightness to \"6.5\" volts");
    // Calls the module with a setup record as the host would: the task number in the first header
    // word and a pointer for the text to be written. It disposes of the data it was given.
    auto describePath = [this](Handle data) {
        CBetterString text;
        taskSetupRec setup {};
        setup.header[0] = CMicroscopeModule::kLightPathTask;
        setup.settings = data;
        setup.description = &text;
        module->AutoTaskDescription(&setup);
        if (data)
            DisposeHandle(data);
        return std::string(text.View());
    };
    const std::string start = "When this task executes, change the microscope light path to ";
    EXPECT_EQ(describePath(LightPathData({ 0, 0, 0, 2 })), start + "\"Manual\"") << "no stand";
    module->SetMic(Simulated());
    // The same index 2 was described as Manual before a stand was chosen, so the name depends on
    // the current stand. Missing data is described as the first path, and index 9, which has no
    // path, as Manual.
    EXPECT_EQ(describePath(LightPathData({ 0, 0, 0, 2 })), start + "\"Camera\"");
    EXPECT_EQ(describePath(nullptr), start + "\"Eyepieces\"");
    EXPECT_EQ(describePath(LightPathData({ 0, 0, 0, 9 })), start + "\"Manual\"") << "no such path";
}

// Registers the two reading tasks with a test automation plug-in and runs them before and after a
// stand is chosen.
TEST_F(MicroscopeManagerTest, ReadingTasksWriteThePositionAndTheVoltage)
{
    Start();
    AutomationTestRunner runner;
    // The runner's plug-in is listed with the host only while the tasks are registered, so that
    // the module can find it, and is taken out again straight afterwards.
    host->modules->plugIns[runner.PlugIn()->GetSignature()] = runner.PlugIn();
    module->DispatchPlugMessage(kAutoMsgRegisterTasks, nullptr);
    host->modules->plugIns.erase(runner.PlugIn()->GetSignature());
    ASSERT_NE(runner.FindTask(kMicroscopeManager, 10), nullptr);
    ASSERT_NE(runner.FindTask(kMicroscopeManager, 11), nullptr);
    // Both variables start at -1, which neither the position 3 nor the voltage 7.25 set below can
    // be mistaken for.
    auto* position = new CFloatVariable(CBetterString("p"), &runner.Globals(), kVarOwnedByDocument, -1);
    auto* volts = new CFloatVariable(CBetterString("v"), &runner.Globals(), kVarOwnedByDocument, -1);
    MAutomatorTask* positionTask = runner.FindTask(kMicroscopeManager, 10);
    MAutomatorTask* voltsTask = runner.FindTask(kMicroscopeManager, 11);
    MAutomatorTaskData& readPosition = runner.AddStep(positionTask);
    AutomationTestRunner::AddParameter(readPosition, 1, kParamOutput, "p");
    AutomationTestRunner::AddParameter(runner.AddStep(voltsTask), 1, kParamOutput, "v");
    EXPECT_EQ(runner.Run(), 0);
    EXPECT_EQ(position->GetAsDouble(), -1) << "no stand: the variables keep their values";
    module->SetMic(Simulated());
    Simulated()->SetObjPosition(3, false);
    Simulated()->SetLampVolts(7.25, false);
    // The same two steps run a second time; only the current stand and its values have changed.
    EXPECT_EQ(runner.Run(), 0);
    EXPECT_EQ(position->GetAsDouble(), 3.0);
    EXPECT_EQ(volts->GetAsDouble(), 7.25);
    EXPECT_EQ(positionTask->GetTaskDescription(&readPosition), CBetterString("Put the objective position into \"p\""));
    // This step has no output parameter, so its description has to fall back to None.
    MAutomatorTaskData& unset = runner.AddStep(voltsTask);
    EXPECT_EQ(voltsTask->GetTaskDescription(&unset), CBetterString("Put the lamp voltage into \"None\""));
    EXPECT_EQ(positionTask->GetName(), CBetterString("Get Objective Position"));
    EXPECT_EQ(voltsTask->GetGroupID(), OSType('MICR'));
}

// Follows a state through saving, restoring and streaming, then tries stands that cannot be found.
TEST_F(MicroscopeManagerTest, LampStatesKeepTheVoltageOfTheirStandAndStreamIt)
{
    Start();
    module->SetMic(Simulated());
    Simulated()->SetLampVolts(6.5, false);
    MMicroscopeLampState state(Simulated());
    state.SaveState(nullptr);
    EXPECT_EQ(state.GetStateDescription(), CBetterString("Simulated Microscope 1 Lamp at 6.5 V"));
    // The lamp is moved away first; otherwise a RestoreState that did nothing would pass too.
    Simulated()->SetLampVolts(3.0, false);
    state.RestoreState(false, nullptr);
    EXPECT_EQ(Simulated()->GetLampVolts(), 6.5);

    // The name, then the id, the voltage and eight reserved words, big-endian; read back into a state made as
    // saved sets make it by class name.
    std::unique_ptr<CHandleStream> out(NewBetterOutputHandleStream(nullptr));
    state.PutTo(*out);
    const long size = out->Position();
    out->Close();
    Handle written = out->GetStreamHandle();
    // Cuts the handle to the length written, taken before the stream was closed, so that its size
    // can be compared below.
    SetHandleSize(written, size);
    const std::vector<UInt8> bytes = Bytes(written);
    const std::string name = "Simulated Microscope 1 Lamp";
    // The name has 27 characters and takes one byte more; the 44 bytes after it are the id (4),
    // the voltage (8) and the reserved words (32), 72 in all.
    ASSERT_EQ(bytes.size(), name.size() + 1 + 44);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + long(name.size())), name);
    const UInt8* fields = bytes.data() + name.size() + 1;
    EXPECT_EQ(toolbox::LoadBE32(fields), UInt32('DmM1'));
    EXPECT_EQ(toolbox::LoadBE64(fields + 4), 0x401A000000000000ull) << "6.5";
    std::unique_ptr<MMicroscopeLampState> read(static_cast<MMicroscopeLampState*>(_TCLNewMMicroscopeLampState()));
    EXPECT_EQ(read->GetMicroscopeID(), 0u);
    {
        std::unique_ptr<CHandleStream> in(NewBetterInputHandleStream(written));
        read->GetFrom(*in);
        // Nothing may be left over, which shows that the reserved words were read as well.
        EXPECT_EQ(in->Remaining(), 0);
    }
    // The inner block has ended, so the input stream is gone before the handle it read from is
    // disposed of.
    DisposeHandle(written);
    EXPECT_EQ(read->GetMicroscopeID(), UInt32('DmM1'));
    EXPECT_EQ(read->GetVolts(), 6.5);

    // A state of a stand nobody registered does nothing.
    OtherStand gone('GONE', "Gone");
    // The state is made from a living stand that was not registered, so the lookup by its id finds
    // nothing and the voltage keeps its starting 0.0.
    MMicroscopeLampState orphan(&gone);
    orphan.RestoreState(true, nullptr);
    orphan.SaveState(nullptr);
    EXPECT_EQ(orphan.GetVolts(), 0.0);
    EXPECT_EQ(FailureOf([] { MMicroscopeLampState none(nullptr); }), 1037);
}
