// The older Olympus stand's devices on its emulator: the shutters and filter units, the apertures and their ranges
// per objective, the neutral-density filter's steps, the focus drive and its offset, the stand's queries, its
// observation methods and the cube turret that moves through them.
#include "COlympusAperture.h"
#include "COlympusCCFShutter.h"
#include "COlympusCube.h"
#include "COlympusFDrive.h"
#include "COlympusMicroscope.h"
#include "COlympusShutter.h"
#include "OlympusFixture.h"
#include "foundation/Failure.h"
#include "foundation/Preferences.h"
#include "shared/devices/DeviceManagers.h"
#include "shared/serial/CSerialQueue.h"
#include "shared/serial/CSerialCommand.h"
#include "support/BroadcastWatcher.h"
#include "support/FailureOf.h"
#include "support/PrefFileRecords.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/ui/Dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include <sys/stat.h>

using olympus_test::Lines;
using olympus_test::OlympusTest;
using quorvex_test::FailureOf;

namespace {

class OlympusDevicesTest : public OlympusTest {
protected:
    void SetUp() override
    {
        for (OSType record : { OSType('OMap'), OSType('OMpp'), OSType('OLYf') })
            RemovePrefResources(
                record, [](SInt16) { return true; }, kUserPrefLevel);
    }
    // The emulator, every manager's register-all in the program's order.
    void StartAll(std::vector<std::string> options = {})
    {
        StartOlder(std::move(options));
        Send(kMicroscopeMsgRegisterAll);
        Send(kFocusMsgRegisterAll);
        Send(kFilterMsgRegisterAll);
        module->Idle();
    }
    Lines Sent(const std::string& prefix)
    {
        return Matching(Received(), [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    }
};

} // namespace

TEST_F(OlympusDevicesTest, EveryAnsweringSlotIsHandedOverWithTheCubeOnceTheStandIsOnline)
{
    StartAll();
    ASSERT_TRUE(module->IsStandOnline());
    std::vector<UInt32> ids;
    for (CFilterwheel* device : Handed<CFilterwheel>('fwhl', 12702))
        ids.push_back(device->GetID());
    ASSERT_EQ(ids.size(), 21u);
    EXPECT_EQ(ids.front(), UInt32('OMs1'));
    EXPECT_EQ(ids[13], UInt32('OMs0') + 14);
    EXPECT_EQ(ids[14], UInt32('OMa1'));
    EXPECT_EQ(ids.back(), UInt32('OMcu'));
    std::vector<UInt32> stands;
    for (CMicroscope* stand : Handed<CMicroscope>('micr', 8002))
        stands.push_back(stand->GetID());
    EXPECT_EQ(stands, (std::vector<UInt32> { UInt32('OMBX'), UInt32('OMM0') }));
    // The older drive, and the BX controller's, which is handed over whether or not a BX controller answers.
    std::vector<UInt32> drives;
    for (CFocusDrive* drive : Handed<CFocusDrive>('focu', 9002))
        drives.push_back(drive->GetID());
    EXPECT_EQ(drives, (std::vector<UInt32> { UInt32('OLBX'), UInt32('OLYM') }));
    // The transition is not taken again: nothing is handed twice.
    module->Idle();
    EXPECT_EQ(Handed<CFilterwheel>('fwhl', 12702).size(), 21u);
    EXPECT_EQ(module->GetMicroscope()->GetCapabilities(), 0x33u);
}

TEST_F(OlympusDevicesTest, ShuttersSendTheirSideAndTakeTheStateTheStandReports)
{
    StartAll();
    COlympusShutter* lamp = module->GetShutter(1);
    EXPECT_EQ(lamp->GetShutterState(), kShutterClosed) << "the emulator's transmitted shutter is ON";
    EXPECT_EQ(module->GetShutter(2)->GetShutterState(), kShutterOpen);
    auto* unit = static_cast<COlympusCCFShutter*>(module->GetShutter(5));
    EXPECT_EQ(unit->GetPosition(), 3);
    EXPECT_EQ(unit->GetShutterState(), kShutterOpen);
    quorvex_test::BroadcastWatcher watch;
    watch.DependUpon(unit);
    unit->SetShutterState(kShutterClosed, CSerialCommand::kSynchronous);
    lamp->SetShutterState(kShutterOpen, CSerialCommand::kSynchronous);
    module->GetShutter(9)->SetShutterState(kShutterOpen, CSerialCommand::kSynchronous);
    unit->UpdateShutterState(CSerialCommand::kSynchronous);
    EXPECT_EQ(unit->GetShutterState(), kShutterClosed);
    EXPECT_EQ(watch.Count(kShutterSetClosed), 1) << "a filter unit tells its state from its query only";
    StopHost();
    EXPECT_EQ(Sent("CCF "), (Lines { "CCF 3,IN,DIA", "CCF 1,OUT,EPI" }));
    EXPECT_EQ(Sent("SLD "), Lines { "SLD OFF,DIA" });
    EXPECT_EQ(Bad(), Lines {});
}

TEST_F(OlympusDevicesTest, TheDensityFilterStepsToItsTargetAndStopsWhenTheStandStopsChanging)
{
    StartAll();
    COlympusAperture* filter = module->GetAperture(5);
    EXPECT_EQ(filter->GetAperture(), 10) << "the emulator's 1/8";
    CBetterString shown;
    filter->GetApertureDisplayValue(shown);
    EXPECT_EQ(std::string(shown.View()), "12.50% (1/8)");
    quorvex_test::BroadcastWatcher watch;
    watch.DependUpon(filter);
    filter->SetAperture(12, CSerialCommand::kAsynchronous);
    EXPECT_EQ(filter->GetAperture(), 12);
    EXPECT_GE(watch.Count(kApertureChanged), 2);
    filter->GetApertureDisplayValue(shown);
    EXPECT_EQ(std::string(shown.View()), "50.00% (1/2)");
    // Beyond the filter the stand stays at 13: the stepping ends there.
    filter->SetAperture(40, CSerialCommand::kAsynchronous);
    EXPECT_EQ(filter->GetAperture(), 13);
    EXPECT_EQ(FailureOf([&] { filter->SetApertureMax(CSerialCommand::kSynchronous); }), -50);
    StopHost();
    EXPECT_EQ(Sent("NDF "), (Lines { "NDF UP,DIA", "NDF UP,DIA", "NDF UP,DIA", "NDF UP,DIA" }));
}

TEST_F(OlympusDevicesTest, FieldStopRangesAreMeasuredWithoutARecordAndThenReadFromOMapPerObjective)
{
    StartAll();
    COlympusAperture* stop = module->GetAperture(1);
    EXPECT_EQ(stop->GetMinAperture(), 5);
    EXPECT_EQ(stop->GetMaxAperture(), 95);
    // The record now holds every objective: another one reads its entry, and the first comes back.
    module->GetMicroscope()->SetObjPosition(2, false);
    module->GetMicroscope()->UpdateObjective(CSerialCommand::kSynchronous);
    module->Idle();
    EXPECT_EQ(stop->GetMaxAperture(), 100);
    stop->FindApertureRanges(2);
    EXPECT_EQ(stop->GetMaxAperture(), 95);
    module->GetMicroscope()->SetObjPosition(1, false);
    module->GetMicroscope()->UpdateObjective(CSerialCommand::kSynchronous);
    module->Idle();
    EXPECT_EQ(stop->GetMinAperture(), 5);
    // Positions outside the record's eight are ignored.
    stop->UpdateApertureRanges(0);
    stop->UpdateApertureRanges(9);
    stop->FindApertureRanges(-3);
    EXPECT_EQ(stop->GetMinAperture(), 5);
    EXPECT_EQ(quorvex_test::UnpackedPrefRecords(quorvex_test::PrefFilePath(false), "OMap 20101 8h8h40x"),
        "5 5 0 0 0 0 0 0 95 95 100 100 100 100 100 100\n");
    EXPECT_EQ(quorvex_test::UnpackedPrefRecords(quorvex_test::PrefFilePath(false), "OMap 20105 8h8h40x"),
        "0 0 0 0 0 0 0 0 13 100 100 100 100 100 100 100\n");
    StopHost();
    EXPECT_EQ(Sent("FSC MIN,DIA").size(), 2u);
    EXPECT_EQ(Sent("FSC MAX,EPI").size(), 1u);
}

TEST_F(OlympusDevicesTest, AStoredMaximumAboveTheLargestIsCut)
{
    Handle record = NewHandleClear(COlympusAperture::kRangeRecordSize);
    toolbox::StoreBE16(*record + 16, 1500);
    StoreManagerRecord('OMap', kBase + 3, record);
    StartAll();
    EXPECT_EQ(module->GetAperture(3)->GetMaxAperture(), 999);
}

TEST_F(OlympusDevicesTest, TheFocusDriveMovesInMillimetresWithinItsTravelAndKeepsItsOffset)
{
    StartAll();
    COlympusFDrive* drive = module->GetFocusDrive();
    drive->UpdateZPosition(false);
    EXPECT_EQ(drive->GetAbsoluteZPosition(), 100000);
    drive->MoveToZPos(123456, false);
    EXPECT_EQ(drive->GetAbsoluteZPosition(), 123460) << "the stand moves to three decimals";
    EXPECT_EQ(FailureOf([&] { drive->MoveToZPos(200001, false); }), kBase + 5);
    EXPECT_EQ(FailureOf([&] { drive->MoveToZPos(-1, false); }), kBase + 5);
    EXPECT_EQ(drive->GetAbsoluteZPosition(), 123460) << "a refused target leaves the position";
    drive->ResetZPos(false);
    EXPECT_EQ(drive->GetZPosition(), 0);
    drive->MoveByZPos(-3460, false);
    EXPECT_EQ(drive->GetZPosition(), -3460);
    Send(kFocusMsgDeleteAll);
    EXPECT_EQ(quorvex_test::UnpackedPrefRecords(quorvex_test::PrefFilePath(false), "OLYf 20100 i40x"), "123460\n");
    Send(kFocusMsgRegisterAll);
    EXPECT_EQ(module->GetFocusDrive()->GetOffset(), 123460);
    StopHost();
    EXPECT_EQ(Sent("POS "), (Lines { "POS 12.346", "POS 12.000" }));
}

TEST_F(OlympusDevicesTest, TheStandFallsBackToAnAllowedMethodAndTheCubeMovesThroughIt)
{
    StartAll();
    COlympusMicroscope* stand = module->GetMicroscope();
    bool reflected = false;
    long method = 2;
    long cube = 3;
    // Without a stored setup: brightfield on the transmitted side, fluorescence with every cube on the reflected.
    stand->CheckObsMethod(reflected, method, cube);
    EXPECT_EQ(std::make_tuple(reflected, method, cube), std::make_tuple(false, 0L, 1L));
    reflected = true;
    method = 2;
    cube = 4;
    stand->CheckObsMethod(reflected, method, cube);
    EXPECT_EQ(cube, 1) << "the lowest allowed cube replaces an allowed one";
    stand->DoMenuCommand(kBase + COlympusMicroscope::kEpiCommand);
    EXPECT_TRUE(stand->IsReflectedMode());
    EXPECT_EQ(stand->GetObsMethod(), 2);
    COlympusCube* turret = module->GetCube();
    quorvex_test::BroadcastWatcher watch;
    watch.DependUpon(turret);
    turret->SetFilterPosition(3, CSerialCommand::kAsynchronous);
    EXPECT_EQ(turret->GetFilterPosition(), 3);
    EXPECT_EQ(watch.Count(kFilterPositionChanged), 1);
    stand->SetLampVolts(6.5, false);
    stand->SetLampVolts(0.5, false);
    stand->SetLightPath(2);
    StopHost();
    EXPECT_EQ(Sent("OBS "), (Lines { "OBS EPI,FL,1", "OBS EPI,FL,3" }));
    EXPECT_EQ(Sent("LMP "), (Lines { "LMP ON", "LMP 6.5V", "LMP OFF" }));
    EXPECT_EQ(Sent("MPC "), Lines { "MPC TV1" });
}

TEST_F(OlympusDevicesTest, DeleteAllAndTheServerStoppingInEitherOrderLeaveNothingRegistered)
{
    for (bool serverFirst : { true, false }) {
        StartAll();
        if (serverFirst)
            Send(kSerialMsgServerStopping);
        Send(kMicroscopeMsgDeleteAll);
        Send(kFocusMsgDeleteAll);
        Send(kFilterMsgDeleteAll);
        if (!serverFirst)
            Send(kSerialMsgServerStopping);
        EXPECT_EQ(module->GetMicroscope(), nullptr);
        EXPECT_EQ(module->GetFocusDrive(), nullptr);
        EXPECT_EQ(module->GetShutter(1), nullptr);
        EXPECT_EQ(module->GetStatusChecker(), nullptr);
        StopHost();
        delete module;
        module = nullptr;
    }
}

namespace {

enum : UInt16 { kKeyPeriod = 0x2F };

std::string StoredSetup()
{
    return quorvex_test::UnpackedPrefRecords(quorvex_test::PrefFilePath(false), "OMpp 20100 80B40x");
}

// The scope setup record's 80 flags as pref_record.py prints them: 72 combinations, then 8 objectives.
std::string SetupFlags(const std::vector<long>& refused, long objectives)
{
    std::string line;
    for (long index = 0; index < 80; ++index) {
        const bool objective = index >= 72;
        const bool allowed
            = objective ? index - 72 < objectives : std::find(refused.begin(), refused.end(), index) == refused.end();
        line += (index ? " " : "") + std::string(allowed ? "1" : "0");
    }
    return line + "\n";
}

} // namespace

TEST_F(OlympusDevicesTest, TheDiscoveryRecordsWhatTheStandAcceptsAndAStopKeepsTheRecordBefore)
{
    // Refused: "DIA,DF,2" (side 0, method 1, cube 2) and "EPI,FL+BF,4" (side 1, method 8, cube 4).
    StartAll({ "--objectives", "5", "--refuse", "DIA,DF,2;EPI,FL+BF,4" });
    COlympusMicroscope* stand = module->GetMicroscope();
    quorvex_test::BroadcastWatcher watch;
    watch.DependUpon(stand);
    toolbox::AnswerNextAlert(1);
    stand->DoMenuCommand(kBase + COlympusMicroscope::kDiscoverCommand);
    const std::vector<long> refused = { (0 * 9 + 1) * 4 + 1, (1 * 9 + 8) * 4 + 3 };
    EXPECT_EQ(StoredSetup(), SetupFlags(refused, 5));
    EXPECT_EQ(watch.Count(kObjectiveCountChanged), 1);
    // Each objective that moved had its stops measured: the field stop's entries for 1-5, none for 6-8.
    EXPECT_EQ(quorvex_test::UnpackedPrefRecords(quorvex_test::PrefFilePath(false), "OMap 20101 8h8h40x"),
        "5 5 5 5 5 0 0 0 95 95 95 95 95 100 100 100\n");

    // Declined at the alert, nothing is tried; stopped at the first objective (Command-period waits for the first
    // progress update), the record stays as it was.
    toolbox::AnswerNextAlert(2);
    stand->DoMenuCommand(kBase + COlympusMicroscope::kDiscoverCommand);
    FlushEvents(everyEvent, 0);
    toolbox::PostKey(kKeyPeriod, cmdKey);
    toolbox::AnswerNextAlert(1);
    EXPECT_EQ(FailureOf([&] { stand->DoMenuCommand(kBase + COlympusMicroscope::kDiscoverCommand); }), kSilentFailure);
    EXPECT_EQ(StoredSetup(), SetupFlags(refused, 5));
    StopHost();
    EXPECT_EQ(Sent("OBS ").size(), 72u) << "one discovery tried the combinations";
    EXPECT_EQ(Sent("OBJ ").size(), 8u + 1u) << "the stopped one moved to the first objective only";
}

// Each file of the preferences folder as it is on disk (its resource fork lies beside it): a file replaced, even
// with the same bytes, is a new file.
std::map<std::string, std::pair<ino_t, long long>> FolderIdentity(const std::string& file)
{
    std::map<std::string, std::pair<ino_t, long long>> files;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(file).parent_path())) {
        struct stat info = {};
        ::stat(entry.path().c_str(), &info);
        files[entry.path().filename().string()] = { info.st_ino, info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec };
    }
    return files;
}

// A manager's record written again with the same bytes leaves the preferences as they were; other bytes replace
// it. A stand discovered again as it was is told of all the same.
TEST_F(OlympusDevicesTest, ARecordStoredAgainAsItWasLeavesThePreferencesFileAlone)
{
    const std::string file = quorvex_test::PrefFilePath(false);
    const auto record = [](UInt8 first) {
        Handle made = NewHandleClear(120);
        (*made)[0] = char(first);
        return made;
    };
    StoreChangedManagerRecord('OMpp', kBase, record(1));
    const auto before = FolderIdentity(file);
    StoreChangedManagerRecord('OMpp', kBase, record(1));
    EXPECT_EQ(FolderIdentity(file), before);
    StoreChangedManagerRecord('OMpp', kBase, record(0));
    EXPECT_NE(FolderIdentity(file), before);
    Handle stored = GetPrefResource('OMpp', kBase, kUserPrefLevel);
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)[0], 0);
    DisposeHandle(stored);

    StartAll({ "--objectives", "5" });
    COlympusMicroscope* stand = module->GetMicroscope();
    for (int pass = 0; pass < 2; ++pass) {
        quorvex_test::BroadcastWatcher watch;
        watch.DependUpon(stand);
        toolbox::AnswerNextAlert(1);
        stand->DoMenuCommand(kBase + COlympusMicroscope::kDiscoverCommand);
        EXPECT_EQ(StoredSetup(), SetupFlags({}, 5));
        EXPECT_EQ(watch.Count(kObjectiveCountChanged), 1);
    }
}

// A stand that goes quiet, garbles its replies or answers a byte at a time once online holds no idle pass over
// 100 ms; a quiet one's poll marks its line silent.
TEST_F(OlympusDevicesTest, AQuietGarbledOrSlowStandHoldsNoIdlePass)
{
    for (const char* mode : { "mute", "garbage 20", "split 20" }) {
        SCOPED_TRACE(mode);
        StartAll();
        ASSERT_TRUE(module->IsStandOnline());
        // Past the checker's next polls (every 300 ticks).
        LongestIdle(mode, module->GetStatusChecker()->GetQueue(), [&] { module->Idle(); });
        if (std::string(mode) == "mute") {
            COlympusFDrive* drive = module->GetFocusDrive();
            QuietAction("focus move", [&] { return FailureOf([&] { drive->MoveToZPos(123456, false); }); });
        }
        StopHost();
    }
}

// A stand that hangs up halfway through answering a focus move fails it with the line's error at once, holds no
// idle pass, and takes the next move once the line is back.
TEST_F(OlympusDevicesTest, AStandThatHangsUpMidReplyFailsTheMoveAndTakesTheNext)
{
    StartAll();
    ASSERT_TRUE(module->IsStandOnline());
    COlympusFDrive* drive = module->GetFocusDrive();
    ASSERT_NE(drive, nullptr);
    HangUpMidReply([&] { return FailureOf([&] { drive->MoveToZPos(123456, false); }); }, [&] { module->Idle(); },
        double(COlympusFDrive::kMoveTimeout) / 60, "POS\\x20");
    EXPECT_EQ(drive->GetAbsoluteZPosition(), 123460);
}
