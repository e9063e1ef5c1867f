// The devices of a Ludl controller on the emulator: the focus drive, the wheels and shutters of the cards that
// answer, the XY stage, what the module registers and frees, and its preference records.
#include "CLudlCommand.h"
#include "CLudlFDrive.h"
#include "CLudlFilterwheel.h"
#include "CLudlShutter.h"
#include "CLudlStatusChecker.h"
#include "CLudlXYStage.h"
#include "LudlFixture.h"
#include "LudlLine.h"
#include "controls/CProgress.h"
#include "shared/devices/DeviceManagers.h"
#include "shared/serial/CSerialQueue.h"
#include "shared/serial/SerialErrors.h"
#include "support/FailureOf.h"
#include "support/PrefFileRecords.h"
#include "support/StoppingProgress.h"
#include "toolbox/base/BigEndian.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

using ludl_test::Lines;
using ludl_test::LudlTest;
using ludl_test::Watcher;
using quorvex_test::FailureOf;
using quorvex_test::StoppingProgress;

namespace {

std::string NameOf(CFilterwheel* device)
{
    Str255 name;
    device->GetName(name);
    return std::string(reinterpret_cast<char*>(name + 1), name[0]);
}

std::string Code(UInt32 id, UInt32 base)
{
    return std::to_string(long(id) - long(base));
}

// A wheel whose status queries each take the virtual clock on by ten seconds.
class SlowClockWheel : public CLudlFilterwheel {
public:
    using CLudlFilterwheel::CLudlFilterwheel;
    void UpdateDeviceStatus() override
    {
        CLudlFilterwheel::UpdateDeviceStatus();
        toolbox::AdvanceClock(10 * 1000000);
    }
};

void StoreRecord(OSType type, SInt16 id, const std::vector<UInt8>& bytes)
{
    Handle record = NewHandle(Size(bytes.size()));
    std::memcpy(*record, bytes.data(), bytes.size());
    ASSERT_EQ(UpdateOrAddPrefResource(type, id, record, kUserPrefLevel), 0);
}

std::vector<UInt8> StageRecord(SInt32 x, SInt32 y, SInt32 maxX, SInt32 maxY, size_t size = 56)
{
    std::vector<UInt8> bytes(size, 0);
    toolbox::StoreBE32(bytes.data(), UInt32(x));
    toolbox::StoreBE32(bytes.data() + 4, UInt32(y));
    toolbox::StoreBE32(bytes.data() + 8, UInt32(maxX));
    toolbox::StoreBE32(bytes.data() + 12, UInt32(maxY));
    return bytes;
}

} // namespace

TEST_F(LudlTest, TheFocusDriveMovesItsBAxisInStepsOfItsScale)
{
    Start();
    EXPECT_EQ(Send(kFocusMsgRegisterAll), 0);
    CLudlFDrive* drive = module->GetFocusDrive(0);
    ASSERT_NE(drive, nullptr);
    EXPECT_EQ((Handed<CFocusDrive>('focu', kFocusMsgRegister)), std::vector<CFocusDrive*> { drive });
    EXPECT_EQ(drive->GetID(), UInt32('ludl'));
    EXPECT_EQ(*drive->GetName(), "Ludl") << "one controller: no suffix";
    EXPECT_DOUBLE_EQ(drive->GetMicronsPerStep(), 0.1) << "2000 µm over 20000 steps by default";
    const Lines info = LogLines(ludl::kLogInfo);
    EXPECT_NE(
        std::find(info.begin(), info.end(), "The Ludl focus drive of controller 1 has firmware 4.200."), info.end());

    Watcher watcher;
    watcher.DependUpon(drive);
    drive->MoveToZPos(-7, false);
    EXPECT_EQ(drive->GetZPosition(), -7);
    drive->MoveByZPos(250, false);
    EXPECT_EQ(drive->GetZPosition(), 243) << "25 µm is 250 steps";
    EXPECT_GE(watcher.Count(kZPositionChanged), 2);
    drive->MoveWithVelocity(-20, true);
    drive->SetFocusFit(2);
    drive->SetMicronsPerStep(0.005);
    Cue("on \\xFFAWHERE reply :A 1000\\r\\n");
    drive->UpdateZPosition(false);
    EXPECT_EQ(drive->GetZPosition(), 50) << "1000 steps of 0.005 µm are 5.0 µm";
    drive->SetFocusFit(1);
    drive->ResetZPos(false);
    CBetterString firmware;
    drive->GetFirmwareVersion(firmware);
    EXPECT_TRUE(firmware.Contains("MAC5000")) << firmware.View();
    StopHost();
    EXPECT_EQ(Commands(),
        (Lines { "bin 3 105 6 58", "bin+ 3 105 6 58", "text SERVO B=0 B+", "text SERVO B=0 B+", "text MOVE B=-7",
            "text RDSTAT B", "text WHERE B", "text MOVREL B=250", "text RDSTAT B", "text WHERE B", "text SPIN B=-100",
            "text WHERE B", "text SERVO B=0 B+", "text HERE B=0", "text VER" }))
        << "the module's scale makes a fit of 1 send the servo again; a fit of 2 sends nothing";
    EXPECT_EQ(Bad(), Lines {});
}

TEST_F(LudlTest, OnlyTheCardsThatAnswerGiveWheelsAndShutters)
{
    Start({ "--cards", "3", "--positions", "8" });
    EXPECT_EQ(Send(12700), 0);
    std::vector<std::string> found;
    for (CFilterwheel* device : Handed<CFilterwheel>('fwhl', 12702)) {
        const bool wheel = device->GetDeviceType() == kFilterWheelDevice;
        found.push_back(NameOf(device) + " " + Code(device->GetID(), wheel ? 'Lwm0' : 'Lsh0') + " "
            + std::to_string(wheel ? device->GetElementCount() : 0));
    }
    EXPECT_EQ(found,
        (Lines { "Ludl Wheel 3M 4 8", "Ludl Wheel 3A 5 8", "Ludl Shutter 3.1 6 0", "Ludl Shutter 3.2 7 0",
            "Ludl Shutter 3.3 8 0" }));
    const Lines info = LogLines(ludl::kLogInfo);
    EXPECT_EQ(
        std::count(info.begin(), info.end(), "The Ludl filter-wheel card 3 of controller 1 has firmware 4.200."), 2);

    // Card 3's wheel "A": position 4 is "$".
    CLudlFilterwheel* wheel = module->GetWheel(5);
    ASSERT_NE(wheel, nullptr);
    Watcher watcher;
    watcher.DependUpon(wheel);
    wheel->SetFilterPosition(4, 1);
    EXPECT_EQ(wheel->GetFilterPosition(), 4);
    EXPECT_EQ(watcher.Count(kFilterPositionChanged), 1);
    EXPECT_EQ(FailureOf([&] { wheel->SetFilterPosition(9, 1); }), 12720);
    EXPECT_EQ(FailureOf([&] { wheel->SetFilterPosition(0, 1); }), 12720);

    // An asynchronous move leaves the wheel idle; the next poll tells the new position, and only once.
    wheel->SetFilterPosition(2, 0);
    EXPECT_FALSE(wheel->GetDeviceBusy());
    toolbox::UseVirtualClock(true);
    for (int pass = 0; pass < 2; ++pass) {
        Advance(CLudlFilterwheel::kPollInterval + 1);
        wheel->Idle();
        CLudlStatusChecker* line = module->GetChecker(0);
        CLudlCommand fence;
        ludl::Ask(*line, fence, "RDSTAT S3\r");
    }
    EXPECT_EQ(wheel->GetFilterPosition(), 2);
    EXPECT_EQ(watcher.Count(kFilterPositionChanged), 2);
    toolbox::UseVirtualClock(false);

    // A card whose shutters 1 and 3 are open.
    for (size_t slot : { 6u, 7u, 8u }) {
        Cue("set card-status 20");
        EXPECT_EQ(module->GetShutter(slot)->GetShutterStateFromDevice(), slot != 7) << slot;
    }
    StopHost();
    const Lines sent = Commands();
    for (const char* card : { "text RDSTAT S1", "text RDSTAT S2", "text RDSTAT S4", "text RDSTAT S5" })
        EXPECT_EQ(std::count(sent.begin(), sent.end(), card), 5) << card << ": two wheels and three shutters asked";
    EXPECT_NE(std::find(sent.begin(), sent.end(), "bin 19 36 0 58"), sent.end()) << "position 4 of wheel A";
    EXPECT_NE(std::find(sent.begin(), sent.end(), "bin 19 205 40 58"), sent.end()) << "the count of positions";
    EXPECT_EQ(Starting(sent, "bin 19 98"), (Lines { "bin 19 98 1 58", "bin 19 98 1 58" }));
}

TEST_F(LudlTest, CardsOfOlderFirmwareKeepSixPositionsWithoutAsking)
{
    Start({ "--cards", "2", "--card-date", "2003-06-22", "--positions", "8" });
    EXPECT_EQ(Send(12700), 0);
    CLudlFilterwheel* wheel = module->GetWheel(2);
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->GetElementCount(), 6);
    StopHost();
    EXPECT_EQ(Starting(Commands(), "bin 18 205"), Lines {});
}

TEST_F(LudlTest, AWheelThatStaysBusyEndsItsWaitWith12503)
{
    Start({ "--cards", "1" });
    toolbox::UseVirtualClock(true);
    SlowClockWheel wheel(1, 0, 0);
    wheel.InitialiseSerialComms();
    Cue("set wheel-busy 100000");
    EXPECT_EQ(FailureOf([&] { wheel.SetFilterPosition(3, 1); }), kErrSerialBusy);
    EXPECT_FALSE(wheel.GetDeviceBusy());
    // A card that stops answering ends it with the time-out.
    Cue("set wheel-busy 0");
    Cue("on \\xFFB\\x11? silent");
    EXPECT_EQ(FailureOf([&] { wheel.SetFilterPosition(2, 1); }), kErrSerialTimeout);
}

TEST_F(LudlTest, AShutterChangesOnlyWhenTheControllerTookTheCommand)
{
    Start({ "--cards", "2" });
    EXPECT_EQ(Send(12700), 0);
    CLudlShutter* shutter = module->GetShutter(5);
    ASSERT_NE(shutter, nullptr);
    EXPECT_EQ(NameOf(shutter), "Ludl Shutter 2.3");
    Watcher watcher;
    watcher.DependUpon(shutter);
    shutter->SetShutterState(kShutterOpen, 1);
    EXPECT_EQ(shutter->GetShutterState(), kShutterOpen);
    EXPECT_EQ(watcher.Count(kShutterSetOpen), 1);

    Cue("on \\xFFACLOSE reply :N -5\\r\\n");
    EXPECT_EQ(FailureOf([&] { shutter->SetShutterState(kShutterClosed, 1); }), -5);
    EXPECT_EQ(shutter->GetShutterState(), kShutterOpen) << "the shutter is still open";
    Cue("on \\xFFACLOSE silent");
    shutter->SetShutterState(kShutterClosed, 0);
    ASSERT_TRUE(RunUntil([&] { return !shutter->SerialQueueBusy(); }));
    ASSERT_TRUE(HeardAgain());
    EXPECT_EQ(shutter->GetShutterState(), kShutterOpen);
    EXPECT_EQ(watcher.Count(kShutterSetClosed), 0);
    shutter->SetShutterState(kShutterClosed, 1);
    EXPECT_EQ(shutter->GetShutterState(), kShutterClosed);
    EXPECT_EQ(watcher.Count(kShutterSetClosed), 1);
    StopHost();
    EXPECT_EQ(Starting(Commands(), "text OPEN"), Lines { "text OPEN S2 3" });
    EXPECT_EQ(Starting(Commands(), "text CLOSE"), (Lines { "text CLOSE S2 3", "text CLOSE S2 3", "text CLOSE S2 3" }));
}

TEST_F(LudlTest, IdleTimeAsksTheCardsStatusWithoutWaitingForIt)
{
    Start({ "--cards", "1" });
    EXPECT_EQ(Send(12700), 0);
    CLudlShutter* third = module->GetShutter(2);
    ASSERT_NE(third, nullptr);
    Watcher watcher;
    watcher.DependUpon(third);
    toolbox::UseVirtualClock(true);
    // A controller that has gone quiet: the poll is posted and the program goes on.
    Cue("on \\xFFARDSTAT silent");
    Advance(CLudlShutter::kPollInterval + 1);
    third->Idle();
    EXPECT_EQ(third->GetShutterState(), kShutterClosed);
    ASSERT_TRUE(HeardAgain());
    // One that answers that shutter 3 is open (bit 4).
    Cue("set card-status 16");
    Advance(CLudlShutter::kPollInterval + 1);
    third->Idle();
    EXPECT_EQ(watcher.Count(kShutterSetOpen), 0) << "nothing is told before the answer is in";
    EXPECT_TRUE(RunUntil([&] { return third->GetShutterState() == kShutterOpen; }));
    EXPECT_EQ(watcher.Count(kShutterSetOpen), 1);
    toolbox::UseVirtualClock(false);
}

TEST_F(LudlTest, AControllerThatComesOnlineLaterIsProbedAgainWithoutMakingAnythingTwice)
{
    Start({ "--cards", "1" }, true, false);
    Cue("on \\xFFASTATUS silent");
    module->AppStartingUp();
    CLudlStatusChecker* checker = module->GetChecker(0);
    ASSERT_TRUE(RunUntil([&] { return !checker->PollPending(); }));
    EXPECT_FALSE(checker->IsOnline());
    const double registering = Seconds([&] { EXPECT_EQ(Send(12700), 0); });
    EXPECT_TRUE((Handed<CFilterwheel>('fwhl', 12702)).empty()) << "a silent controller is given up for the pass";
    EXPECT_LT(registering, 0.1) << "without asking each card in turn";

    toolbox::UseVirtualClock(true);
    Advance(CLudlStatusChecker::kPollInterval + 1);
    module->Idle();
    ASSERT_TRUE(RunUntil([&] { return !checker->PollPending(); }));
    toolbox::UseVirtualClock(false);
    module->Idle();
    EXPECT_TRUE(checker->IsOnline());
    EXPECT_TRUE(module->Surveying(0)) << "the cards are probed over the next idle passes";
    ASSERT_TRUE(IdleUntilSurveyed());
    EXPECT_EQ((Handed<CFilterwheel>('fwhl', 12702)).size(), 5u) << "two wheels and three shutters";
    EXPECT_EQ(module->GetWheel(1)->GetElementCount(), 6);
    EXPECT_EQ(Send(12700), 0);
    EXPECT_EQ((Handed<CFilterwheel>('fwhl', 12702)).size(), 5u) << "the devices held are not made again";
}

// A controller that talks with no parity and two stop bits gets no byte it understands at the stored odd parity and
// one stop bit: the line goes over to its settings after the first silent poll, and they are logged and kept.
TEST_F(LudlTest, AControllerOnEightNoneTwoIsFoundByItsLineSettingsAndTheyAreKept)
{
    for (const char* line : { "8O1", "8N2" }) {
        SCOPED_TRACE(line);
        Start({ "--cards", "1", "--line", line });
        CLudlStatusChecker* checker = module->GetChecker(0);
        ASSERT_TRUE(RunUntil([&] { return !checker->PollPending(); }));
        toolbox::UseVirtualClock(true);
        for (int poll = 0; poll < 3 && !checker->IsOnline(); ++poll) {
            Advance(CLudlStatusChecker::kPollInterval + 1);
            module->Idle();
            ASSERT_TRUE(RunUntil([&] { return !checker->PollPending(); }));
        }
        toolbox::UseVirtualClock(false);
        module->Idle();
        EXPECT_TRUE(checker->IsOnline());
        const bool noParity = std::string(line) == "8N2";
        const Lines info = LogLines(ludl::kLogInfo);
        const std::string found = std::string("The Ludl controller 1 answers at 9600 baud with 8 data bits, ")
            + (noParity ? "no parity and 2 stop bits." : "odd parity and 1 stop bit.");
        EXPECT_NE(std::find(info.begin(), info.end(), found), info.end());
        const std::string tried = "The Ludl controller 1 does not answer at 9600 baud with 8 data bits, odd parity and "
                                  "1 stop bit: trying 8 data bits, no parity and 2 stop bits.";
        EXPECT_EQ(std::find(info.begin(), info.end(), tried) != info.end(), noParity);
        EXPECT_EQ(Send(12700), 0);
        EXPECT_EQ((Handed<CFilterwheel>('fwhl', 12702)).size(), 5u) << "two wheels and three shutters";
        const CSerialPortConfig kept = checker->GetQueue()->GetLineSettings();
        EXPECT_EQ(kept.GetStopBits(), noParity ? CSerialPortConfig::kTwoStopBits : CSerialPortConfig::kOneStopBit);
        EXPECT_EQ(kept.GetParity(), noParity ? CSerialPortConfig::kNoParity : CSerialPortConfig::kOddParity);
        StopHost();
    }
}

TEST_F(LudlTest, DeleteAllAndTheServersStopFreeEverything)
{
    Start({ "--cards", "1" });
    EXPECT_EQ(Send(kFocusMsgRegisterAll), 0);
    EXPECT_EQ(Send(kStageMsgRegisterAll), 0);
    EXPECT_EQ(Send(12700), 0);
    ASSERT_NE(module->GetWheel(0), nullptr);
    EXPECT_EQ(Send(kSerialMsgServerStopping), 0);
    EXPECT_EQ(module->GetChecker(0), nullptr);
    EXPECT_EQ(module->GetFocusDrive(0)->GetQueue(), nullptr);
    EXPECT_EQ(module->GetWheel(0)->GetQueue(), nullptr);
    module->Idle();
    EXPECT_EQ(Send(kFocusMsgDeleteAll), 0);
    EXPECT_EQ(Send(kStageMsgDeleteAll), 0);
    EXPECT_EQ(Send(12701), 0);
    EXPECT_EQ(module->GetFocusDrive(0), nullptr);
    EXPECT_EQ(module->GetStage(0), nullptr);
    for (size_t slot = 0; slot < CLudl::kWheelSlots; ++slot)
        EXPECT_EQ(module->GetWheel(slot), nullptr);
    for (size_t slot = 0; slot < CLudl::kShutterSlots; ++slot)
        EXPECT_EQ(module->GetShutter(slot), nullptr);
}

// A controller the user has given no port is not set up, and nothing says it failed or has no firmware, since it
// was never asked; one whose chosen port cannot be opened (an adapter not plugged in) is told as a device that
// could not be set up.
TEST_F(LudlTest, OnlyAChosenPortThatCannotBeUsedIsASetUpFailure)
{
    const auto failures = [] {
        return Matching(LogLines(512), [](const std::string& line) {
            return line.find("A Ludl device could not be set up") != std::string::npos;
        });
    };
    Start({}, false);
    for (short message : { short(kFocusMsgRegisterAll), short(kStageMsgRegisterAll), short(12700) })
        EXPECT_EQ(Send(message), 0);
    module->Idle();
    EXPECT_EQ(failures(), Lines {});
    EXPECT_FALSE(Logged("firmware"));
    EXPECT_NE(module->GetFocusDrive(0), nullptr) << "handed to its manager all the same";
    StopHost();

    Start({}, true, false);
    ASSERT_EQ(std::remove(peer->path.c_str()), 0) << "the port chosen is gone";
    EXPECT_EQ(Send(kFocusMsgRegisterAll), 0);
    EXPECT_EQ(failures().size(), 1u);
}

TEST_F(LudlTest, TheStageSetsItsSpeedBeforeItsFirstMoveOfAMode)
{
    Start({ "--emotd" });
    EXPECT_EQ(Send(kStageMsgRegisterAll), 0);
    CLudlXYStage* stage = module->GetStage(0);
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ((Handed<CStageDevice>('nxys', kStageMsgRegister)), std::vector<CStageDevice*> { stage });
    EXPECT_EQ(stage->GetID(), UInt32('LXY0'));
    EXPECT_DOUBLE_EQ(stage->GetMicronsPerUnit(), 0.628);
    EXPECT_FALSE(stage->StageCalibrated());
    XYStagePoint here;
    stage->GetStagePosition(&here);
    EXPECT_EQ(here.x, 50000);
    EXPECT_EQ(here.y, 40000);

    stage->SetLinearMotionMode(1);
    XYStagePoint target { 100, 200 };
    stage->MoveStageTo(&target, 1);
    target = { 300, -400 };
    stage->MoveStageTo(&target, 1);
    stage->GetStagePosition(&here);
    EXPECT_EQ(here.x, 300);
    EXPECT_EQ(here.y, 0) << "the emulated travel ends at 0";
    stage->SetVelocity(400000, -5, 0);
    stage->SetVelocity(0, 0, 1);
    StopHost();
    const Lines sent = Commands();
    EXPECT_EQ(Lines(sent.begin(), sent.begin() + 8),
        (Lines { "bin 1 105 6 58", "bin+ 1 105 6 58", "bin 2 105 6 58", "bin+ 2 105 6 58",
            "text WRITE X97=25000 X96=25000", "text SPEED X=25000 Y=25000", "text SERVO X=1 Y=1 X+ Y+",
            "text WHERE X Y" }))
        << "an axis whose version is EMOTD";
    EXPECT_EQ(
        Starting(sent, "text WRITE"), (Lines { "text WRITE X97=25000 X96=25000", "text WRITE X97=25000 X96=25000" }))
        << "once at set-up, once before the first vector move";
    EXPECT_EQ(Starting(sent, "text VMOVE"), (Lines { "text VMOVE X=100 Y=200", "text VMOVE X=300 Y=-400" }));
    EXPECT_EQ(Starting(sent, "text SPIN"), (Lines { "text SPIN X=300000 Y=-5", "text SPIN X=0 Y=0" }));
    EXPECT_EQ(Bad(), Lines {});
}

TEST_F(LudlTest, WithoutSmoothMovesAVelocityIsIntegratedIntoRelativeMoves)
{
    Start();
    EXPECT_EQ(Send(kStageMsgRegisterAll), 0);
    CLudlXYStage* stage = module->GetStage(0);
    stage->SetSmoothMove(false);
    stage->SetVelocity(600, 0, 0);
    toolbox::UseVirtualClock(true);
    stage->Idle();
    Advance(30);
    stage->Idle();
    toolbox::UseVirtualClock(false);
    StopHost();
    EXPECT_EQ(Starting(Commands(), "text MOVREL"), Lines { "text MOVREL X=300 Y=0" });
    EXPECT_EQ(Starting(Commands(), "text SPIN"), Lines {});
}

TEST_F(LudlTest, AStoredStageRecordCalibratesTheStageAndOneOfAnotherSizeIsIgnored)
{
    StoreRecord('LUsp', 19300, StageRecord(1234, -56, 180000, 140000));
    Start();
    EXPECT_EQ(Send(kStageMsgRegisterAll), 0);
    CLudlXYStage* stage = module->GetStage(0);
    EXPECT_TRUE(stage->StageCalibrated());
    XYStagePoint maximum;
    stage->GetMaxStageCoordinates(&maximum);
    EXPECT_EQ(maximum.x, 180000);
    EXPECT_EQ(maximum.y, 140000);
    XYStagePoint target { 5000, 7000 };
    stage->MoveStageTo(&target, 1);
    EXPECT_EQ(Send(kStageMsgDeleteAll), 0);
    // What the stage left, read from the file by Python's struct.
    EXPECT_EQ(quorvex_test::UnpackedPrefRecords(quorvex_test::PrefFilePath(false), "LUsp 19300 4i40x"),
        "5000 7000 180000 140000\n");
    StopHost();
    EXPECT_EQ(Starting(Commands(), "text HERE"), Lines { "text HERE X=1234 Y=-56" });

    StoreRecord('LUsp', 19300, StageRecord(1, 2, 3, 4, 57));
    Start();
    EXPECT_EQ(Send(kStageMsgRegisterAll), 0);
    stage = module->GetStage(0);
    EXPECT_FALSE(stage->StageCalibrated());
    stage->GetMaxStageCoordinates(&maximum);
    EXPECT_EQ(maximum.x, 100000);
}

TEST_F(LudlTest, ACalibrationFindsTheTravelAndAStoppedOneLeavesTheStageAsItWas)
{
    Start();
    EXPECT_EQ(Send(kStageMsgRegisterAll), 0);
    CLudlXYStage* stage = module->GetStage(0);
    Watcher watcher;
    watcher.DependUpon(stage);
    for (long stopAt : { 40L, 70L }) {
        SCOPED_TRACE(stopAt);
        stage->SetLinearMotionMode(1);
        StoppingProgress stopping(stopAt);
        EXPECT_EQ(FailureOf([&] { stage->CalibrateWith(stopping); }), 0) << "a stop is no failure";
        EXPECT_FALSE(stage->StageCalibrated());
        XYStagePoint maximum;
        stage->GetMaxStageCoordinates(&maximum);
        EXPECT_EQ(maximum.x, 100000);
        EXPECT_EQ(maximum.y, 100000);
    }
    EXPECT_EQ(watcher.Count(kStageCalibrationStarting), 2);
    EXPECT_EQ(watcher.Count(kStageCalibrationFinished), 2);
    EXPECT_EQ(Send(kStageMsgDeleteAll), 0);
    EXPECT_EQ(quorvex_test::UnpackedPrefRecords(quorvex_test::PrefFilePath(false), "LUsp 19300 4i40x"), "missing\n")
        << "nothing of a stopped calibration is kept";
    StopHost();
    EXPECT_EQ(Starting(Commands(), "text HALT"), (Lines { "text HALT", "text HALT" }));

    Start();
    EXPECT_EQ(Send(kStageMsgRegisterAll), 0);
    stage = module->GetStage(0);
    stage->SetLinearMotionMode(1);
    StoppingProgress finishing(0);
    stage->CalibrateWith(finishing);
    EXPECT_TRUE(stage->StageCalibrated());
    XYStagePoint maximum;
    stage->GetMaxStageCoordinates(&maximum);
    EXPECT_EQ(maximum.x, 200000);
    EXPECT_EQ(maximum.y, 150000);
    EXPECT_EQ(Send(kStageMsgDeleteAll), 0);
    EXPECT_EQ(quorvex_test::UnpackedPrefRecords(quorvex_test::PrefFilePath(false), "LUsp 19300 4i40x"),
        "50000 40000 200000 150000\n");
    StopHost();
    const Lines sent = Commands();
    EXPECT_EQ(Starting(sent, "text MOVE"),
        (Lines { "text MOVE X=-4000000 Y=-4000000", "text MOVE X=4000000 Y=4000000", "text MOVE X=50000 Y=40000" }))
        << "with linear motion off during the calibration";
    EXPECT_EQ(Starting(sent, "text VMOVE"), Lines {});
    EXPECT_EQ(Starting(sent, "text HALT"), Lines {});
}

// A controller that comes online and then answers well, goes quiet, garbles its replies, answers a byte at a time
// or hangs up in the middle of a reply never holds an idle pass over 100 ms: its cards are probed one question per
// pass. A shutter commanded then fails with a clear error within one reply time-out, and the next command goes
// through once the controller answers again (the line opened again after a hang-up).
TEST_F(LudlTest, AControllerComingOnlineHoldsNoIdlePassWhateverItAnswers)
{
    struct Mode {
        const char* name;
        Lines cards;
        const char* action;
        size_t registered;
        short actionError;
        // The line is found silent: the shutter's command fails at once until the status poll hears it again.
        bool silences = false;
    };
    const Mode modes[] = {
        { "healthy", {}, nullptr, 5, 0 },
        // Card 1 goes unanswered: the controller is given up for this pass.
        { "silent", { "on \\xFFARDSTAT silent" }, nullptr, 0, kErrSerialTimeout, true },
        // Wheel 1M's query is garbled, or cut off by a hang-up: the wheel is left out, the rest of the card found.
        { "garbage", { "on \\xFFARDSTAT garbage" }, "on \\xFFAOPEN garbage", 4, kErrSerialBadReply },
        { "split", { "on \\xFFARDSTAT split 25", "on \\xFFB split 10" }, "on \\xFFAOPEN split", 5, 0 },
        // Every answer byte by byte: the firmware's outlasts its time-out, and the controller is given up for this
        // pass; what still comes of it is dropped, so that the shutter's commands read their own answers.
        { "split all", { "split 8" }, nullptr, 0, 0 },
        { "hang-up", { "on \\xFFARDSTAT hangup" }, "on \\xFFAOPEN hangup", 4, EIO },
    };
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.name);
        Start({ "--cards", "1" }, true, false);
        Cue("on \\xFFASTATUS silent");
        module->AppStartingUp();
        CLudlStatusChecker* checker = module->GetChecker(0);
        ASSERT_TRUE(RunUntil([&] { return !checker->PollPending(); }));
        EXPECT_EQ(Send(12700), 0);
        toolbox::UseVirtualClock(true);
        Advance(CLudlStatusChecker::kPollInterval + 1);
        module->Idle();
        ASSERT_TRUE(RunUntil([&] { return !checker->PollPending(); }));
        toolbox::UseVirtualClock(false);
        ASSERT_TRUE(checker->IsOnline());
        for (const std::string& cue : mode.cards)
            Cue(cue);
        double longest = 0;
        for (int n = 0; n < 1500 && (n == 0 || module->Surveying(0)); ++n) {
            longest = std::max(longest, Seconds([&] { module->Idle(); }));
            CThread::SleepTicks(1);
        }
        EXPECT_FALSE(module->Surveying(0));
        RecordProperty(std::string("longest idle, ") + mode.name, std::to_string(longest));
        EXPECT_LT(longest, 0.1);
        EXPECT_EQ((Handed<CFilterwheel>('fwhl', 12702)).size(), mode.registered);
        const bool hangsUp = mode.actionError == EIO;
        if (hangsUp) {
            ASSERT_TRUE(peer->Await("hung up"));
        }

        CLudlShutter shutter(1, 2, 0);
        shutter.InitialiseSerialComms();
        if (mode.action)
            Cue(mode.action);
        long error = 0;
        const double action = Seconds([&] { error = FailureOf([&] { shutter.SetShutterState(kShutterOpen, 1); }); });
        EXPECT_EQ(error, mode.actionError);
        RecordProperty(std::string("longest action, ") + mode.name, std::to_string(action));
        EXPECT_LT(action, double(CLudlCommand::kLudlTimeout) / 60 + 0.5);
        EXPECT_EQ(Logged("Input/output error"), hangsUp) << "the hang-up is logged";
        // The controller is back once the peer has its new terminal behind the line's path.
        if (hangsUp) {
            ASSERT_TRUE(peer->Await("hung up"));
        }
        if (mode.silences) {
            ASSERT_TRUE(HeardAgain());
        }
        EXPECT_EQ(FailureOf([&] { shutter.SetShutterState(kShutterOpen, 1); }), 0) << "the line is usable again";
        EXPECT_EQ(shutter.GetShutterState(), kShutterOpen);
        StopHost();
    }
}

// A controller silent from its first byte never comes online: its polls go out without waiting and no idle pass
// is held, and a command fails at once once a poll has marked its line silent.
TEST_F(LudlTest, AControllerSilentFromTheStartHoldsNothing)
{
    Start({ "--cards", "1" }, true, false);
    Cue("mute");
    module->AppStartingUp();
    CLudlStatusChecker* checker = module->GetChecker(0);
    ASSERT_TRUE(RunUntil([&] { return !checker->PollPending(); }));
    EXPECT_EQ(Send(12700), 0);
    EXPECT_TRUE((Handed<CFilterwheel>('fwhl', 12702)).empty());
    toolbox::UseVirtualClock(true);
    double longest = 0;
    for (int poll = 0; poll < 3; ++poll) {
        Advance(CLudlStatusChecker::kPollInterval + 1);
        longest = std::max(longest, Seconds([&] { module->Idle(); }));
        ASSERT_TRUE(RunUntil([&] { return !checker->PollPending(); }));
    }
    toolbox::UseVirtualClock(false);
    RecordProperty("longest idle, silent from the first byte", std::to_string(longest));
    EXPECT_LT(longest, 0.1);
    EXPECT_FALSE(checker->IsOnline());
    CLudlShutter shutter(1, 1, 0);
    shutter.InitialiseSerialComms();
    long error = 0;
    const double action = Seconds([&] { error = FailureOf([&] { shutter.SetShutterState(kShutterOpen, 1); }); });
    EXPECT_EQ(error, kErrSerialTimeout);
    RecordProperty("longest action, silent from the first byte", std::to_string(action));
    EXPECT_LT(action, double(CLudlCommand::kLudlTimeout) / 60 + 0.5);
}

// The managers' register-all messages at start-up wait for the controller's answers: the filter manager's, the focus
// drive's and the stage's. A controller silent from its first byte costs nothing there, one gone quiet after it
// came online one reply time-out in all, not one per question, and its cards are probed from idle time once it is
// heard again; one that answers a byte at a time costs what its answers take (its cards' long replies outlast their
// time-outs, and it is given up for the pass, as the survey does).
TEST_F(LudlTest, RegisterAllCostsOneReplyTimeOutAtMostOnAQuietController)
{
    // The cues before the module starts up and once its status checker has polled.
    struct Mode {
        const char* name;
        const char* first;
        const char* then;
    };
    const Mode modes[] = {
        { "silent from the first byte", "mute", nullptr },
        { "silent after sign-on", nullptr, "mute" },
        { "split", nullptr, "split 100" },
    };
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.name);
        const bool silent = mode.first || std::string(mode.then) == "mute";
        Start({ "--cards", "1" }, true, false);
        if (mode.first)
            Cue(mode.first);
        module->AppStartingUp();
        CLudlStatusChecker* checker = module->GetChecker(0);
        ASSERT_TRUE(RunUntil([&] { return !checker->PollPending(); }));
        EXPECT_EQ(checker->IsOnline(), !mode.first);
        // Idle time has seen the controller online before the managers ask.
        module->Idle();
        if (mode.then)
            Cue(mode.then);
        double longest = 0;
        double total = 0;
        for (const short message : { short(12700), short(kFocusMsgRegisterAll), short(kStageMsgRegisterAll) }) {
            const double took = Seconds([&] { EXPECT_EQ(Send(message), 0); });
            RecordProperty(
                std::string("register-all ") + std::to_string(message) + ", " + mode.name, std::to_string(took));
            longest = std::max(longest, took);
            total += took;
        }
        RecordProperty(std::string("longest register-all, ") + mode.name, std::to_string(longest));
        RecordProperty(std::string("register-alls in all, ") + mode.name, std::to_string(total));
        if (silent) {
            EXPECT_LT(total, double(CLudlCommand::kLudlTimeout) / 60 + 0.5) << "one reply time-out in all";
            EXPECT_TRUE((Handed<CFilterwheel>('fwhl', 12702)).empty());
            Cue("unmute");
            ASSERT_TRUE(HeardAgain());
            // The controller silent from the start comes online; the one that went quiet is heard again.
            module->Idle();
            EXPECT_TRUE(module->Surveying(0)) << "the cards are probed once the controller answers";
            ASSERT_TRUE(IdleUntilSurveyed());
            EXPECT_EQ((Handed<CFilterwheel>('fwhl', 12702)).size(), 5u);
        }
        StopHost();
    }
}
