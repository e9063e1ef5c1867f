// The devices of a Prior controller on the emulator: the focus drive's moves and positions, the stage's moves,
// reach and calibration, the wheels and shutters as they are probed, moved and polled.
#include "CPriorFDrive.h"
#include "CPriorFilterwheel.h"
#include "CPriorShutter.h"
#include "CPriorXYStage.h"
#include "ZephraFixture.h"
#include "controls/CProgress.h"
#include "shared/devices/DeviceManagers.h"
#include "shared/serial/SerialErrors.h"
#include "support/FailureOf.h"
#include "support/PrefFileRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

using quorvex_test::FailureOf;
using zephra_test::kResBase;
using zephra_test::Lines;
using zephra_test::Watcher;
using zephra_test::ZephraTest;

namespace {

// Compares whole lines, so "V,12345" is not satisfied by a longer command that begins with it.
bool Has(const Lines& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A progress window whose user stops at the given value (0: never).
class StoppingProgress : public CProgress {
public:
    explicit StoppingProgress(long stopAt)
        : CProgress(100, CBetterString("Calibrating"), 0, 0)
        , stopAt(stopAt)
    {
    }
    // False asks the caller to stop: with stopAt 10, values up to 9 go on and 10 stops.
    Boolean Update(long value) override { return stopAt == 0 || value < stopAt; }
    long stopAt;
};

// Runs the virtual clock on, a second every millisecond, while it lives: a wait that polls the line runs out at
// once.
class RunningClock {
public:
    RunningClock()
        : itsRunner([this] {
            while (!itsStop) {
                toolbox::AdvanceClock(1000000);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        })
    {
        toolbox::UseVirtualClock(true);
    }
    ~RunningClock()
    {
        // The runner is joined before the real clock returns, so no advance can come after the
        // switch; destroying a thread that is still joinable would end the program.
        itsStop = true;
        itsRunner.join();
        toolbox::UseVirtualClock(false);
    }

private:
    // Declared before the thread, because members are initialised in this order and the runner
    // reads the flag as soon as it starts.
    std::atomic<bool> itsStop { false };
    std::thread itsRunner;
};

} // namespace

// Covers the failure path of a wheel move: the wait for the wheel must end with an error, and the
// wheel must accept a new move once it can settle.
TEST_F(ZephraTest, AWheelThatNeverStopsFailsItsMoveWithBusyAndIsFreeAgain)
{
    Start();
    ASSERT_TRUE(Online());
    EXPECT_EQ(Send(kFilterMsgRegisterAll), 0);
    CPriorFilterwheel* wheel = module->GetWheel(0);
    ASSERT_NE(wheel, nullptr);
    Cue("set filter-moving 100000000");
    {
        // The fast clock lives only for the failing move; the later one runs on the real clock.
        RunningClock running;
        EXPECT_EQ(FailureOf([&] { wheel->SetFilterPosition(2, 1); }), kErrSerialBusy);
    }
    // The busy flag has to be cleared when the move fails as well as when it succeeds.
    EXPECT_FALSE(wheel->GetDeviceBusy());
    Cue("set filter-moving 0");
    wheel->SetFilterPosition(2, 1);
    EXPECT_EQ(wheel->GetFilterPosition(), 2);
}

// Positions count tenths of a micrometre, as the numbers show: 12345 is 1234.5 micrometres, which
// at 0.002 micrometres a step makes the 617250 steps of "V,617250".
TEST_F(ZephraTest, TheFocusDriveTurnsPositionsIntoStepsAndStepsIntoPositions)
{
    Start();
    ASSERT_TRUE(Online());
    EXPECT_EQ(Send(kFocusMsgRegisterAll), 0);
    CPriorFDrive* drive = module->GetFocusDrive(0);
    ASSERT_NE(drive, nullptr);
    // The default preferences give 100 micrometres over 50000 steps, which is 0.002.
    EXPECT_DOUBLE_EQ(drive->GetMicronsPerStep(), 0.002) << "the preferences' default scale";
    Watcher watcher;
    watcher.DependUpon(drive);
    drive->MoveToZPos(12345, 0);
    EXPECT_EQ(drive->GetZPosition(), 12345);
    // At 0.1 micrometres a step one position unit is one step, so the numbers go out unchanged:
    // -25 becomes "D,25" and 30 becomes "U,30". A move by zero is still sent, as "D,0".
    drive->SetMicronsPerStep(0.1);
    drive->MoveToZPos(12345, 0);
    drive->MoveByZPos(0, 0);
    drive->MoveByZPos(-25, 0);
    drive->MoveByZPos(30, 0);
    // The same request is made before and after the direction is reversed: it is expected first as
    // "VZ,2500", then as "VZ,-2500", with "ZD,-1" sent for the reversal.
    drive->MoveWithVelocity(1000000, 0);
    drive->SetReverseFocusDirection(true);
    drive->MoveWithVelocity(1000000, 0);
    drive->SetMicronsPerStep(0.002);
    // 500 steps of 0.002 micrometres are 1 micrometre, or 10 position units, so the scale has to
    // be set back before this reply is read.
    Cue("on PZ reply 500\\r");
    drive->UpdateZPosition(0);
    EXPECT_EQ(drive->GetZPosition(), 10);
    Cue("on PZ reply garbage\\r");
    drive->UpdateZPosition(0);
    EXPECT_EQ(drive->GetZPosition(), 10) << "a reply that is no number leaves the position";
    EXPECT_GE(watcher.Count(kZPositionChanged), 3);
    StopHost();
    const Lines commands = Commands();
    // Checks only that each command was sent at some point, not the order.
    for (const char* sent : { "ZBL,100", "BLZJ 0", "SSZ,1", "ENCODER", "SERVO 4", "V,617250", "V,12345", "D,0", "D,25",
             "U,30", "VZ,2500", "ZD,-1", "VZ,-2500" })
        EXPECT_TRUE(Has(commands, sent)) << sent;
    EXPECT_EQ(Bad(), Lines {});
}

// The reach follows from the controller's stage description: 2500000 units of 0.04 micrometres are
// 100 mm, and 1875000 units are 75 mm.
TEST_F(ZephraTest, TheStageMovesInOneCommandStringAndTakesItsReachFromTheController)
{
    Start();
    ASSERT_TRUE(Online());
    EXPECT_EQ(Send(kStageMsgRegisterAll), 0);
    CPriorXYStage* stage = module->GetStage(0);
    ASSERT_NE(stage, nullptr);
    XYStagePoint maximum;
    stage->GetMaxStageCoordinates(&maximum);
    EXPECT_EQ(maximum.x, 2500000);
    EXPECT_EQ(maximum.y, 1875000);
    EXPECT_DOUBLE_EQ(stage->GetMicronsPerUnit(), 0.04);
    Watcher watcher;
    watcher.DependUpon(stage);
    XYStagePoint by { -100, 50 };
    stage->MoveStageRel(&by, 1);
    // The second, identical request must send nothing, so "VS,2500,-2500" is counted once below;
    // 3000 is expected to go out as 2500 on both axes, with the sign kept.
    stage->SetVelocity(3000, -3000, 0);
    stage->SetVelocity(3000, -3000, 0);
    Cue("on PS reply 1234,-567\\r");
    XYStagePoint here {};
    stage->GetStagePosition(&here);
    EXPECT_EQ(here.x, 1234);
    EXPECT_EQ(here.y, -567);
    // The count is taken after the first reading, so the comparison below sees only what the
    // repeated reply adds.
    const long heard = watcher.Count(kStagePositionChanged);
    Cue("on PS reply 1234,-567\\r");
    stage->GetStagePosition(&here);
    EXPECT_EQ(watcher.Count(kStagePositionChanged), heard) << "the same position is not told again";
    // Code 7 is expected to send the same "SMX 50" as code 3.
    for (long code : { 3L, 7L, 1L, 4L })
        stage->SetSpeed(code);
    StopHost();
    const Lines commands = Commands();
    const auto left = std::find(commands.begin(), commands.end(), "L,100");
    ASSERT_NE(left, commands.end());
    // The y part must directly follow the x part, with no other command between them.
    EXPECT_EQ(*(left + 1), "F,50");
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "VS,2500,-2500"), 1);
    EXPECT_EQ(Starting(commands, "SMX"), (Lines { "SMX 50", "SMX 50", "SMX 50", "SMX 5", "SMX 100" }))
        << "the preferences' speed, then codes 3, 7, 1 and 4";
    for (const char* sent : { "STAGE", "SS,1", "X,1,1" })
        EXPECT_TRUE(Has(commands, sent)) << sent;
}

// Only the first case is usable: 4 steps a micrometre make a unit of 0.25 micrometres, and 100 mm
// then holds 400000 units. The others spoil the step count, the size or the stage itself and must
// leave both defaults, 100000000 units and 0.1 micrometres, untouched.
TEST_F(ZephraTest, AStageThatReportsAnUnusableReachKeepsTheDefaults)
{
    struct Case {
        std::vector<std::string> options;
        long maximumX;
        double micronsPerUnit;
    };
    const Case cases[] = {
        { { "--steps-key", "MICROSTEPS/MICRON", "--steps", "4" }, 400000, 0.25 },
        { { "--steps", "0" }, 100000000, 0.1 },
        { { "--steps", "100000" }, 100000000, 0.1 },
        { { "--size-x", "10" }, 100000000, 0.1 },
        { { "--size-x", "MM" }, 100000000, 0.1 },
        { { "--stage", "NONE" }, 100000000, 0.1 },
    };
    for (const Case& c : cases) {
        // The last option tells the cases apart in a failure message.
        SCOPED_TRACE(c.options.back());
        Start(c.options);
        ASSERT_TRUE(Online());
        EXPECT_EQ(Send(kStageMsgRegisterAll), 0);
        CPriorXYStage* stage = module->GetStage(0);
        XYStagePoint maximum;
        stage->GetMaxStageCoordinates(&maximum);
        EXPECT_EQ(maximum.x, c.maximumX);
        EXPECT_DOUBLE_EQ(stage->GetMicronsPerUnit(), c.micronsPerUnit);
        // The stage is deleted and the host stopped in each pass, so the next case starts with a
        // new stage and its own options.
        EXPECT_EQ(Send(kStageMsgDeleteAll), 0);
        StopHost();
    }
}

// Runs three sessions in a row: a stopped calibration that must leave no record, a finished one
// that writes it, and a restart that reads it back. The sessions depend on each other through the
// preference file, so their order matters.
TEST_F(ZephraTest, AStoppedCalibrationLeavesTheStageAndItsRecordAsTheyWere)
{
    Start();
    ASSERT_TRUE(Online());
    EXPECT_EQ(Send(kStageMsgRegisterAll), 0);
    CPriorXYStage* stage = module->GetStage(0);
    StoppingProgress stopping(10);
    EXPECT_EQ(FailureOf([&] { stage->CalibrateWith(stopping); }), 0) << "a stop is no failure";
    EXPECT_FALSE(stage->StageCalibrated());
    EXPECT_EQ(Send(kStageMsgDeleteAll), 0);
    EXPECT_EQ(quorvex_test::UnpackedPrefRecords(quorvex_test::PrefFilePath(false), "PRsp 19500 <2i40x"), "missing\n");
    StopHost();
    EXPECT_TRUE(Has(Commands(), "I")) << "the stage is halted";

    Start();
    ASSERT_TRUE(Online());
    EXPECT_EQ(Send(kStageMsgRegisterAll), 0);
    stage = module->GetStage(0);
    // The stage is told it stands at 3000, 4000 before calibrating, yet the record must read
    // 100000, 100000: the result may not depend on coordinates set beforehand.
    XYStagePoint start { 3000, 4000 };
    stage->SetHere(&start);
    // A limit of 0 never stops, so this calibration runs to its end.
    StoppingProgress finishing(0);
    stage->CalibrateWith(finishing);
    EXPECT_TRUE(stage->StageCalibrated());
    EXPECT_EQ(Send(kStageMsgDeleteAll), 0);
    EXPECT_EQ(
        quorvex_test::UnpackedPrefRecords(quorvex_test::PrefFilePath(false), "PRsp 19500 <2i40x"), "100000 100000\n")
        << "the lower corner is the origin; the stage came back to where it was";
    StopHost();

    // The record is written back into the controller at the next start, and the stage is calibrated.
    Start();
    ASSERT_TRUE(Online());
    EXPECT_EQ(Send(kStageMsgRegisterAll), 0);
    EXPECT_TRUE(module->GetStage(0)->StageCalibrated());
    StopHost();
    EXPECT_TRUE(Has(Commands(), "PS,100000,100000"));
}

// One wheel and shutters A and C are fitted, so wheel slot 1 and shutter slot 1 must stay empty
// and three devices in all reach the manager.
TEST_F(ZephraTest, OnlyFittedWheelsAndShuttersAreRegisteredAndTheirMovesKeepTheirErrors)
{
    Start({ "--wheels", "1", "--shutters", "A,C" });
    ASSERT_TRUE(Online());
    EXPECT_EQ(Send(kFilterMsgRegisterAll), 0);
    EXPECT_NE(module->GetWheel(0), nullptr);
    EXPECT_EQ(module->GetWheel(1), nullptr);
    EXPECT_NE(module->GetShutter(0), nullptr);
    EXPECT_EQ(module->GetShutter(1), nullptr);
    EXPECT_NE(module->GetShutter(2), nullptr);
    EXPECT_EQ(Handed<CFilterwheel>('fwhl', 12702).size(), 3u);
    const Lines info = LogLines(1024);
    EXPECT_TRUE(Has(info, "Prior filter wheel 1: HF110 with 10 positions.")) << ::testing::PrintToString(info);
    EXPECT_TRUE(Has(info, "Prior filter wheel 2 is not fitted."));

    CPriorFilterwheel* wheel = module->GetWheel(0);
    Watcher watcher;
    watcher.DependUpon(wheel);
    // The wheel has positions 1 to 10, so these are the nearest values outside the range. They
    // must be refused before anything is sent, which the two last checks of this test confirm.
    for (short position : { short(0), short(11) }) {
        EXPECT_EQ(FailureOf([&] { wheel->SetFilterPosition(position, 1); }), CPriorFilterwheel::kErrFilterDevice);
        EXPECT_FALSE(wheel->GetDeviceBusy());
    }
    Cue("set filter-moving 3");
    wheel->SetFilterPosition(3, 1);
    EXPECT_EQ(wheel->GetFilterPosition(), 3);
    EXPECT_FALSE(wheel->GetDeviceBusy());
    // One notice in all: the two refused moves before it must not have announced a change.
    EXPECT_EQ(watcher.Count(kFilterPositionChanged), 1);
    // An error reply "E,n" comes back as the module's resource base plus n, here 5.
    Cue("on 7,1,4 reply E,5\\r");
    EXPECT_EQ(FailureOf([&] { wheel->SetFilterPosition(4, 1); }), kResBase + 5);
    EXPECT_FALSE(wheel->GetDeviceBusy());

    CPriorShutter* shutter = module->GetShutter(0);
    Watcher heard;
    heard.DependUpon(shutter);
    EXPECT_EQ(shutter->GetShutterState(), kShutterClosed);
    shutter->SetShutterState(kShutterOpen, 1);
    EXPECT_EQ(shutter->GetShutterState(), kShutterOpen);
    EXPECT_EQ(heard.Count(kShutterSetOpen), 1);
    Cue("on 8,A,1 reply E,4\\r");
    EXPECT_EQ(FailureOf([&] { shutter->SetShutterState(kShutterClosed, 1); }), kResBase + 4);
    EXPECT_EQ(shutter->GetShutterState(), kShutterOpen) << "a refused command leaves the shutter as it was";
    // The refused close is announced and then taken back: listeners hear closed once, and open a
    // second time after the successful opening.
    EXPECT_EQ(heard.Count(kShutterSetOpen), 2);
    EXPECT_EQ(heard.Count(kShutterSetClosed), 1);
    StopHost();
    const Lines commands = Commands();
    for (const char* sent : { "FILTER,1", "FILTER,2", "7,1,H", "7,1,3", "SHUTTER,A", "8,A", "8,A,0", "8,A,1" })
        EXPECT_TRUE(Has(commands, sent)) << sent;
    EXPECT_FALSE(Has(commands, "7,1,0"));
    EXPECT_FALSE(Has(commands, "7,1,11"));
}

// The counts lie just outside 1 to 10, are negative or are no number. Each must end the wheel's
// set-up without costing the wheel its place, since it did report itself as fitted.
TEST_F(ZephraTest, AWheelCountNoWheelHasGivesABadReplyAndKeepsTheDefault)
{
    for (const char* count : { "0", "11", "-3", "many" }) {
        SCOPED_TRACE(count);
        Start({ "--positions", count });
        ASSERT_TRUE(Online());
        EXPECT_EQ(Send(kFilterMsgRegisterAll), 0);
        CPriorFilterwheel* wheel = module->GetWheel(0);
        ASSERT_NE(wheel, nullptr) << "the wheel is fitted, only its count is wrong";
        EXPECT_EQ(wheel->GetElementCount(), 10);
        StopHost();
        EXPECT_FALSE(Has(Commands(), "7,1,H")) << "the set-up stopped at the bad reply";
    }
}

// A controller the user has given no port is not set up, and nothing says it failed; one whose chosen port cannot be
// opened (an adapter not plugged in) is told.
TEST_F(ZephraTest, WithoutAPortNothingFailsAndAChosenPortThatIsGoneIsTold)
{
    // Picks out the set-up failures by their text, so that other messages at this level do not
    // disturb the comparison.
    const auto failures = [] {
        return Matching(LogLines(512), [](const std::string& line) {
            return line.find("A Prior device could not be set up") != std::string::npos;
        });
    };
    const auto registerAll = [this] {
        module->AppStartingUp();
        for (short message : { short(kFocusMsgRegisterAll), short(kStageMsgRegisterAll), short(kFilterMsgRegisterAll) })
            FailureOf([&] { Send(message); });
        module->Idle();
    };
    Start({}, false, false);
    registerAll();
    EXPECT_EQ(failures(), Lines {});
    EXPECT_FALSE((Handed<CFocusDrive>('focu', kFocusMsgRegister)).empty()) << "handed to its manager all the same";
    StopHost();

    Start({}, false);
    // Removing the path after the host has started leaves a port that is chosen but cannot be
    // opened.
    ASSERT_EQ(std::remove(peer->path.c_str()), 0) << "the port chosen is gone";
    registerAll();
    EXPECT_TRUE(Logged("could not open the serial port " + peer->path));
}
