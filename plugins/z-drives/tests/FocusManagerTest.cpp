/*
 * Runs the focus manager as a module inside a test host with three drives: its own Conix
 * controller, OtherDrive from another plug-in and the simulated one. SetUp only prepares the host;
 * a test calls Start itself, so that it can store a settings record beforehand for the module to
 * read. From there the tests send the module plug-in messages or automation tasks and look at the
 * drives, the log, the written record and the data of captured layers. Positions are tenths of a
 * micrometre inside, micrometres in task parameters and user data.
 */
#include "CConix.h"
#include "CConixFDrive.h"
#include "CDummyFDrive.h"
#include "CUserDataFormatFocusStrategy.h"
#include "FocusDriveSettings.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/CFloatVariable.h"
#include "foundation/CTimeStamp.h"
#include "foundation/CVariable.h"
#include "foundation/Preferences.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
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

// A drive of another device plug-in: moves at once, notes nothing else.
class OtherDrive : public CFocusDrive {
public:
    OtherDrive(UInt32 id, const char* name)
    {
        itsID = id;
        itsName = name;
    }
    void MoveToZPos(long position, unsigned char) override { itsZPosition = SInt32(position); }
    void MoveByZPos(long distance, unsigned char) override { itsZPosition = SInt32(itsZPosition + distance); }
    void UpdateZPosition(unsigned char) override { }
};

// Counts the change codes of what it depends on.
class Watcher : public CCollaborator {
public:
    void ProviderChanged(CCollaborator*, long reason, void* info) override
    {
        codes.push_back(reason);
        withData.push_back(info != nullptr);
    }
    std::vector<long> codes;
    std::vector<bool> withData;
};

class FocusManagerTest : public manager_test::ManagerFixture<CConix> {
protected:
    FocusManagerTest()
        : ManagerFixture(kFocusDriveManager, 9000, { FocusDriveSettings::kRecordType, CDummyHardware::kSettingsType })
    {
    }
    static void SetUpTestSuite()
    {
        resources.Open("focus-resources", QUORVEX_Z_DRIVES_RESOURCES, QUORVEX_SIMULATED_DEVICES_RESOURCES);
    }
    static void TearDownTestSuite() { resources.Close(); }

    void SetUp() override
    {
        StartHost(resources);
        // This plug-in registers its drive when the manager asks for all of them; added before the
        // simulated devices, it comes ahead of them in the drive list.
        host->AddStandIn('othr', [this](short message, void*) {
            if (message == kFocusMsgRegisterAll && other)
                other->RegisterFocusDrive();
            return short(0);
        });
        host->StartSimulatedDevices();
    }
    CDummyFDrive* Simulated() const { return host->hardware->GetFocusDrive(); }
    CFocusDrive* AskDrive()
    {
        // A start value that is no valid drive: null afterwards proves that the module wrote the
        // answer. The pointer itself must not be followed.
        CFocusDrive* drive = reinterpret_cast<CFocusDrive*>(1);
        EXPECT_EQ(module->DispatchPlugMessage(CConix::kFocusMsgGetDrive, &drive), 0);
        return drive;
    }
    static std::vector<UInt8> Record(
        UInt32 id, SInt32 upper, SInt32 lower, SInt32 step, SInt32 safe, std::vector<UInt8> flags)
    {
        // Written out by hand, not with Encode, so that a shift in the record's layout shows up as
        // a failing test. The flags start at byte 20 as safe position, upper limit, lower limit;
        // at most 40 bytes fit there.
        std::vector<UInt8> bytes(FocusDriveSettings::kRecordSize, 0);
        toolbox::StoreBE32(bytes.data(), id);
        toolbox::StoreBE32(bytes.data() + 4, UInt32(upper));
        toolbox::StoreBE32(bytes.data() + 8, UInt32(lower));
        toolbox::StoreBE32(bytes.data() + 12, UInt32(step));
        toolbox::StoreBE32(bytes.data() + 16, UInt32(safe));
        std::copy(flags.begin(), flags.end(), bytes.begin() + 20);
        return bytes;
    }

    static inline manager_test::SuiteResources resources;
    std::unique_ptr<OtherDrive> other = std::make_unique<OtherDrive>('OTHR', "Other Drive");
};

} // namespace

TEST_F(FocusManagerTest, RegisterAllListsEveryDriveAndLogsItWithoutChoosingOne)
{
    Start();
    CPtrArray<CFocusDrive>* drives = module->GetDriveList();
    ASSERT_EQ(drives->GetNumItems(), 3);
    ASSERT_NE(module->GetInternalDrive(), nullptr);
    EXPECT_EQ(drives->NthItem(1), module->GetInternalDrive()) << "the modules answer in the host's order";
    EXPECT_EQ(drives->NthItem(2), other.get());
    EXPECT_EQ(drives->NthItem(3), Simulated());
    for (const char* line : { "Found the focus drive Conix Focus Controller.", "Found the focus drive Other Drive.",
             "Found the focus drive Simulated Z Drive." })
        EXPECT_TRUE(Host::Logged(line)) << line;
    // Without a serial server the controller stays listed, and the log says why it does not answer.
    bool noServer = false;
    for (const std::string& line : Host::LogLines())
        noServer = noServer || line.rfind("The Conix focus controller could not be set up.", 0) == 0;
    EXPECT_TRUE(noServer);
    // No stored settings: nothing is current, and the acquisition manager hears so.
    EXPECT_EQ(module->GetFocusDrive(), nullptr);
    EXPECT_EQ(AskDrive(), nullptr);
    // A null where the message needs a place for its data raises memFullErr instead of returning a
    // code, and the refused registration leaves the list at three.
    EXPECT_EQ(FailureOf([&] { module->DispatchPlugMessage(CConix::kFocusMsgGetDrive, nullptr); }), memFullErr);
    EXPECT_EQ(FailureOf([&] { module->DispatchPlugMessage(kFocusMsgRegister, nullptr); }), memFullErr);
    EXPECT_EQ(drives->GetNumItems(), 3);
    // The calibration messages give the same answers as the focus messages: with no current drive,
    // going out reports a missing safe position, coming back a missing work position.
    for (short message : { short(CConix::kFocusMsgMoveToSafePos), short(kStageMsgCalibrationStarting) })
        EXPECT_EQ(module->DispatchPlugMessage(message, nullptr), CConix::kErrNoSafePosition) << message;
    for (short message : { short(CConix::kFocusMsgMoveFromSafePos), short(kStageMsgCalibrationFinished) })
        EXPECT_EQ(module->DispatchPlugMessage(message, nullptr), CConix::kErrNoWorkPosition) << message;
}

TEST_F(FocusManagerTest, SettingsWrittenAtCloseAreReadFromOutsideAndRestoreTheDrive)
{
    quorvex_test::InstalledPrefRecordFlippers flippers;
    Start();
    module->SetFocusDrive(Simulated());
    Simulated()->SetZUpperLimit(5000);
    Simulated()->SetZLowerLimit(-700);
    // Deleting the limit only clears its flag; the value -700 stays and is written to the record
    // below.
    Simulated()->DeleteZLowerLimit();
    Simulated()->SetSafePosition(4000);
    module->SetStepSize(25);
    module->DispatchPlugMessage(kPlugMsgAboutToClose, nullptr);

    // Nothing of the deleted drives stays reachable: the list, the current drive and idle time are clean.
    EXPECT_EQ(Simulated(), nullptr);
    EXPECT_EQ(module->GetInternalDrive(), nullptr);
    EXPECT_EQ(module->GetDriveList()->GetNumItems(), 0);
    EXPECT_EQ(AskDrive(), nullptr);
    module->Idle();
    EXPECT_EQ(module->DispatchPlugMessage(CConix::kFocusMsgMoveToSafePos, nullptr), CConix::kErrNoSafePosition);

    // The format spells out the record independently of Decode: 4 + 4 * 4 + 3 + 37 = 60 bytes. The
    // values are id, upper limit, lower limit, step and safe position, then the flags for safe
    // position, upper limit and lower limit.
    EXPECT_EQ(quorvex_test::UnpackedPrefRecords(quorvex_test::PrefFilePath(false), "FDpp 9000 4siiiiBBB37x"),
        "b'HWTS' 5000 -700 25 4000 1 1 0\n");

    delete module;
    module = nullptr;
    Start();
    ASSERT_EQ(module->GetFocusDrive(), Simulated());
    EXPECT_EQ(AskDrive(), Simulated());
    EXPECT_EQ(Simulated()->GetZUpperLimit(), 5000);
    EXPECT_TRUE(Simulated()->HasUpperLimit());
    EXPECT_FALSE(Simulated()->HasLowerLimit());
    EXPECT_TRUE(Simulated()->HasSafePosition());
    EXPECT_EQ(Simulated()->GetSafePosition(), 4000);
    EXPECT_EQ(module->GetStepSize(), 25);
}

// On a full disk the settings cannot be written: the drives are released and their plug-ins told all the same,
// and the failure still reaches the host.
TEST_F(FocusManagerTest, ClosingOnAFullDiskStillReleasesTheDrives)
{
    Start();
    module->SetFocusDrive(Simulated());
    EXPECT_EQ(CloseOnFullDisk(kFocusMsgDeleteAll, FocusDriveSettings::kRecordType,
                  [&] {
                      // The check gives 0 when no drive is left in the hardware, the module or its
                      // list, and 10 otherwise.
                      const bool released = !Simulated() && !module->GetInternalDrive() && !module->GetFocusDrive()
                          && module->GetDriveList()->GetNumItems() == 0;
                      return released ? 0 : 10;
                  }),
        0);
}

TEST_F(FocusManagerTest, StoredFlagsDecideWhichLimitsStayAndDamagedRecordsAreIgnored)
{
    // Safe position flag 1, upper limit 0, lower limit 1.
    StoreRecord(FocusDriveSettings::kRecordType, Record('HWTS', 500, -500, 0, 0, { 1, 0, 1 }));
    Start();
    Watcher watcher;
    // Start has already applied the record once, before the watcher was attached. Reading it again
    // lets the watcher count the announcements.
    watcher.DependUpon(Simulated());
    module->ReadPrefs();
    EXPECT_FALSE(Simulated()->HasUpperLimit());
    EXPECT_TRUE(Simulated()->HasLowerLimit());
    EXPECT_EQ(Simulated()->GetZLowerLimit(), -500);
    EXPECT_TRUE(Simulated()->HasSafePosition());
    EXPECT_EQ(module->GetStepSize(), 0) << "a step of 0 is not taken";
    // The stored value goes in first and a flag of 0 then deletes it, so one read announces the
    // upper limit twice.
    std::vector<long> upper;
    for (long code : watcher.codes) {
        if (code == kZUpperLimitChanged)
            upper.push_back(code);
    }
    EXPECT_EQ(upper.size(), 2u) << "set, then deleted";
    watcher.CancelDependency(Simulated());

    // A record one byte short, or naming a drive nobody registered, makes no drive current.
    for (const std::vector<UInt8>& bytes : { std::vector<UInt8>(59, 0), Record('NONE', 1, 1, 40, 0, { 0, 1, 1 }) }) {
        StoreRecord(FocusDriveSettings::kRecordType, bytes);
        // Made current beforehand, so that null afterwards shows ReadPrefs clearing the drive, not
        // merely failing to set one.
        module->SetFocusDrive(Simulated());
        module->ReadPrefs();
        EXPECT_EQ(module->GetFocusDrive(), nullptr);
    }
    EXPECT_EQ(module->GetStepSize(), 40) << "a positive step is kept without a drive";
}

TEST_F(FocusManagerTest, SafeMovesParkTheCurrentDriveAndBringItBack)
{
    Start();
    module->SetFocusDrive(Simulated());
    EXPECT_EQ(module->DispatchPlugMessage(CConix::kFocusMsgMoveToSafePos, nullptr), CConix::kErrNoSafePosition);
    Simulated()->MoveToZPos(1200, 0);
    Simulated()->SetSafePosition(30000);
    EXPECT_EQ(module->DispatchPlugMessage(CConix::kFocusMsgMoveToSafePos, nullptr), 0);
    EXPECT_EQ(Simulated()->GetZPosition(), 30000);
    // The second parking must not replace the remembered work position 1200 with the parked 30000,
    // or the way back would end at 30000.
    EXPECT_EQ(module->DispatchPlugMessage(kStageMsgCalibrationStarting, nullptr), 0) << "parked already";
    EXPECT_EQ(Simulated()->GetZPosition(), 30000);
    EXPECT_EQ(module->DispatchPlugMessage(CConix::kFocusMsgMoveFromSafePos, nullptr), 0);
    EXPECT_EQ(Simulated()->GetZPosition(), 1200);
    // With a current drive, a return that has nothing to undo reports 0, unlike the
    // kErrNoWorkPosition given without one.
    EXPECT_EQ(module->DispatchPlugMessage(kStageMsgCalibrationFinished, nullptr), 0) << "nothing to come back to";
    EXPECT_EQ(Simulated()->GetZPosition(), 1200);
}

TEST_F(FocusManagerTest, CapturedLayersGetTheFocusPositionInMicrometres)
{
    Start();
    ASSERT_EQ(host->userData->formats.size(), 1u);
    CUserDataFormatStrategy* format = host->userData->formats[0].get();
    EXPECT_EQ(format->GetVariableName(), CBetterString("Focus Position"));
    EXPECT_EQ(format->GetGroup(), 3);
    // The values are micrometres as stored. The unit changes at 10000, sign ignored, and from
    // 100000 on two decimals are shown instead of three. The byte B5 is the micro sign in Latin-1;
    // the m after it is no hex digit, so the escape ends there.
    const std::pair<const char*, const char*> shown[] = { { "1234.5", "1234.5 \xB5m" }, { "25000", "25.000 mm" },
        { "-123000", "-123.00 mm" }, { "9999.9", "9999.9 \xB5m" }, { "10000", "10.000 mm" }, { "-10000", "-10.000 mm" },
        { "100000", "100.00 mm" }, { "-432.1", "-432.1 \xB5m" } };
    for (auto [value, text] : shown)
        EXPECT_EQ(format->GetDisplayString(value), CBetterString(text)) << value;

    CTimeStamp::InitTimeStamps();
    CBenchMainDocument document(nullptr, 8, 6, nullptr);
    auto* layer = new CLayer(document.GetLayerManager(), kImageLayer, 8);
    document.GetLayerManager()->AddLayer(layer);
    // Captured with no current drive, the layer gets no variable at all, not a zero.
    module->DispatchPlugMessage(CConix::kCaptureMsgFrameCaptured, layer);
    EXPECT_EQ(layer->GetUserDataByName("Focus Position"), nullptr) << "no current drive";
    module->SetFocusDrive(Simulated());
    Simulated()->MoveToZPos(-4321, 0);
    EXPECT_EQ(module->DispatchPlugMessage(CConix::kCaptureMsgFrameCaptured, nullptr), 0);
    module->DispatchPlugMessage(CConix::kCaptureMsgFrameCaptured, layer);
    CVariable* position = layer->GetUserDataByName("Focus Position");
    ASSERT_NE(position, nullptr);
    EXPECT_DOUBLE_EQ(position->GetAsDouble(), -432.1);
}

TEST_F(FocusManagerTest, TasksMoveInMicrometresAndRefuseValuesBeyondTheDrivesReach)
{
    Start();
    module->SetFocusDrive(other.get());
    AutomationTestRunner runner;
    auto dispatch = [this](short message, void* data) { return module->DispatchPlugMessage(message, data); };
    struct Case {
        long task;
        short parameter;
        const char* value;
        long position;
        bool refused;
    };
    // The rows build on each other: 12.34 um rounds to 123 tenths, then -3.26 um is -32.6, rounded
    // to -33, and 123 - 33 = 90. The refused rows leave it there; 1000000 um would be 10000000
    // tenths, one past the largest 9999999. The last row gives the task no parameter and is
    // refused in the same way.
    const Case cases[] = { { 5, 1, "12.34", 123, false }, { 6, 2, "-3.26", 90, false }, { 5, 1, "1000000", 90, true },
        { 6, 2, "-2000000", 90, true }, { 5, 0, nullptr, 90, true } };
    for (const Case& c : cases) {
        AutomationTestRunner one;
        MAutomatorTaskData& step = one.AddModuleStep(dispatch, c.task);
        if (c.parameter)
            AutomationTestRunner::AddParameter(step, c.parameter, kParamInput, c.value);
        // Cleared after the step is set up, so that the last line belongs to the run. A refused
        // move still ends the run with 0 and shows only in that line.
        one.trace.clear();
        EXPECT_EQ(one.Run(), 0) << c.task << " " << (c.value ? c.value : "");
        EXPECT_EQ(other->GetZPosition(), c.position) << c.task << " " << (c.value ? c.value : "");
        const bool reported = !one.trace.empty() && one.trace.back().find("must lie between") != std::string::npos;
        EXPECT_EQ(reported, c.refused) << c.task << " " << (c.value ? c.value : "");
    }

    // Limits: a value beyond the reach is clamped, a missing start position leaves the drive where it is.
    MAutomatorTaskData& limits = runner.AddModuleStep(dispatch, 1);
    // 2000000 um would be 20000000 tenths, so the upper limit stops at 9999999; -5 um fits and
    // becomes -50.
    AutomationTestRunner::AddParameter(limits, 1, kParamInput, "2000000");
    AutomationTestRunner::AddParameter(limits, 2, kParamInput, "-5");
    // Task 7 writes to the variable named by its output parameter, 90 tenths coming out as 9.0 um.
    // Both steps run in one pass, so the position read is the one the limits task left.
    auto* read = new CFloatVariable(CBetterString("z"), &runner.Globals(), kVarOwnedByDocument, 0);
    MAutomatorTaskData& reading = runner.AddModuleStep(dispatch, 7);
    AutomationTestRunner::AddParameter(reading, 1, kParamOutput, "z");
    EXPECT_EQ(runner.Run(), 0);
    EXPECT_EQ(other->GetZUpperLimit(), 9999999);
    EXPECT_EQ(other->GetZLowerLimit(), -50);
    EXPECT_EQ(other->GetZPosition(), 90);
    EXPECT_DOUBLE_EQ(read->GetAsDouble(), 9.0);
}

TEST_F(FocusManagerTest, OlderTaskDataIsReadOnlyWhenItHoldsItsThreeValues)
{
    Start();
    module->SetFocusDrive(other.get());
    auto run = [this](long task, const std::vector<SInt32>& values) {
        // An old record is four bytes, left zero here, and then big-endian values in tenths: three
        // values make 16 bytes, one makes 8. The test keeps the handle and disposes of it after
        // the call.
        Handle data = NewHandleClear(Size(4 + 4 * values.size()));
        for (size_t n = 0; n < values.size(); ++n)
            toolbox::StoreBE32(reinterpret_cast<UInt8*>(*data) + 4 + 4 * n, UInt32(values[n]));
        taskExecuteRec record {};
        record.taskNumber = task;
        record.settings = data;
        module->AutoDoFunction(&record);
        DisposeHandle(data);
    };
    // Task 1 takes the values as upper limit, lower limit and start position.
    run(1, { 800, -300, 250 });
    EXPECT_EQ(other->GetZUpperLimit(), 800);
    EXPECT_EQ(other->GetZLowerLimit(), -300);
    EXPECT_EQ(other->GetZPosition(), 250);
    // Task 5 uses the first value as its target; the other two do not matter to it but must be
    // there.
    run(5, { 640, 0, 0 });
    EXPECT_EQ(other->GetZPosition(), 640);
    run(5, { 100 });
    EXPECT_EQ(other->GetZPosition(), 640) << "eight bytes hold no complete old record";
    run(1, { 1, 2 });
    EXPECT_EQ(other->GetZUpperLimit(), 800);
}
