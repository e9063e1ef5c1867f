// The Märzhäuser stage on its controller's emulator: its set-up, moves with the joystick off and on again, speeds,
// the controller's errors and a stage that does not stop or answer, its calibration and its record 'MZsp'.
#include "CMartzhauserCommand.h"
#include "CMartzhauserModule.h"
#include "CMartzhauserXYStage.h"
#include "shared/devices/DeviceManagers.h"
#include "shared/serial/SerialErrors.h"
#include "support/BroadcastWatcher.h"
#include "support/DeviceModuleHost.h"
#include "support/FailureOf.h"
#include "support/PrefFileRecords.h"
#include "support/StoppingProgress.h"
#include "toolbox/base/BigEndian.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using quorvex_test::FailureOf;
using quorvex_test::StoppingProgress;

namespace {

// 24500 is the resource base, so the expected errors and the number of the stored record build on
// it.
const quorvex_test::DeviceModuleBundle kBundle { "marzhauser", QUORVEX_MARZHAUSER_RESOURCES, 'MrzD', 24500,
    "marzhauser_stage.py", "Mrtz", "Märzhäuser XY Stage", "9600 2 0 3 0", { OSType('MZsp') } };

class MarzhauserTest : public quorvex_test::DeviceModuleHost<CMartzhauserModule, kBundle> {
protected:
    // What the controller was sent but the position queries.
    Lines Commands()
    {
        // Position polls depend on timing, so they are left out to let the tests compare exact
        // lists of commands.
        return Matching(Received(), [](const std::string& line) { return line != "p"; });
    }
    CMartzhauserXYStage* Register()
    {
        // EXPECT and not ASSERT, because a fatal googletest assertion needs a function that
        // returns void.
        EXPECT_EQ(Send(kStageMsgRegisterAll), 0);
        return module->GetStage();
    }
};

// Reads four numbers and skips 40 bytes, which makes up the 56 bytes of a record. The result is
// "missing" when there is none.
std::string StageRecord()
{
    return quorvex_test::UnpackedPrefRecords(quorvex_test::PrefFilePath(false), "MZsp 24500 4i40x");
}

// The four numbers fill the first 16 bytes in big-endian order and the rest stays zero. Another
// size makes a record that the stage must refuse.
void StoreStageRecord(SInt32 x, SInt32 y, SInt32 maxX, SInt32 maxY, size_t size = 56)
{
    std::vector<UInt8> bytes(size, 0);
    const SInt32 fields[] = { x, y, maxX, maxY };
    for (int n = 0; n < 4; ++n)
        toolbox::StoreBE32(bytes.data() + 4 * n, UInt32(fields[n]));
    Handle record = NewHandle(Size(size));
    std::memcpy(*record, bytes.data(), size);
    ASSERT_EQ(UpdateOrAddPrefResource('MZsp', 24500, record, kUserPrefLevel), 0);
}

} // namespace

TEST_F(MarzhauserTest, TheStageIsSetUpInMicrometresLoggedAndHandedToTheStageManager)
{
    Start();
    CMartzhauserXYStage* stage = Register();
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ((Handed<CStageDevice>('nxys', kStageMsgRegister)), std::vector<CStageDevice*> { stage });
    EXPECT_EQ(stage->GetID(), UInt32('MZXY'));
    EXPECT_TRUE(stage->CheckComms());
    EXPECT_DOUBLE_EQ(stage->GetMicronsPerUnit(), 1.0);
    EXPECT_FALSE(stage->StageCalibrated());
    const Lines info = LogLines(1024);
    // The log text is in Mac Roman, where byte 8A is the letter ä.
    EXPECT_NE(
        std::find(info.begin(), info.end(), "The M\x8Arzh\x8Auser controller is online: Corvus 2.0 SMC."), info.end());
    // The position comes from the asynchronous query at the end of set-up, so the host has to run
    // before it is known.
    EXPECT_TRUE(RunUntil([&] { return stage->GetPosition().x == 50000; }));
    // Stopping the serial server takes the stage off the line but keeps the object; the delete
    // message is what removes it.
    EXPECT_EQ(Send(kSerialMsgServerStopping), 0);
    EXPECT_EQ(module->GetStage(), stage);
    EXPECT_EQ(Send(kStageMsgDeleteAll), 0);
    EXPECT_EQ(module->GetStage(), nullptr);
    StopHost();
    // No record is stored, so no setpos follows identify.
    EXPECT_EQ(Commands(), (Lines { "0 mode", "2 setdim", "1 1 setunit", "1 2 setunit", "identify" }));
    EXPECT_EQ(PeerLines("line "), (Lines { "line 9600 8N1 none" }));
}

TEST_F(MarzhauserTest, MovesGoWithTheJoystickOffAndSpeedsStopBeforeAMove)
{
    Start();
    CMartzhauserXYStage* stage = Register();
    quorvex_test::BroadcastWatcher watcher;
    watcher.DependUpon(stage);
    XYStagePoint target { 1000, 2000 };
    // Type 1 is the synchronous one, which is why the position can be checked at once.
    stage->MoveStageTo(&target, 1);
    EXPECT_EQ(stage->GetPosition().x, 1000);
    XYStagePoint distance { 10, -20 };
    stage->MoveStageRel(&distance, 1);
    XYStagePoint here;
    stage->GetStagePosition(&here);
    // The relative move starts from 2000 and goes by -20.
    EXPECT_EQ(here.y, 1980);
    // 10000 divided by 200 is 50, which the limit cuts to 25. The third call repeats the second
    // and sends nothing, and 300 gives 1.5 on one axis and 0 on the other.
    stage->SetVelocity(10000, -10000, 0);
    stage->SetVelocity(-10000, 10000, 0);
    stage->SetVelocity(-10000, 10000, 0);
    stage->SetVelocity(300, 0, 0);
    // The move finds the speed 1.5 remembered, so "stopspeed" and "1 j" go out before its own "0
    // j". The SetVelocity of zero after it then has nothing left to stop.
    stage->MoveStageTo(&target, 1);
    stage->SetVelocity(0, 0, 0);
    // A reply with fractions checks that both signs are cut toward zero.
    Cue("on p reply 1500.7 -20.2\\r\\n");
    stage->GetStagePosition(&here);
    EXPECT_EQ(here.x, 1500);
    EXPECT_EQ(here.y, -20);
    XYStagePoint origin { 0, 0 };
    stage->SetHere(&origin);
    stage->Halt();
    EXPECT_GE(watcher.Count(kStagePositionChanged), 4);
    StopHost();
    const Lines sent = Commands();
    // The first five lines are the set-up and are skipped. The halt closes the list as a single
    // byte without joystick lines around it.
    EXPECT_EQ(Lines(sent.begin() + 5, sent.end()),
        (Lines { "0 j", "1000 2000 m", "st", "ge", "1 j", "0 j", "10 -20 rmove", "st", "ge", "1 j", "25 1 speed",
            "-25 2 speed", "-25 1 speed", "25 2 speed", "1.5 1 speed", "0 2 speed", "stopspeed", "1 j", "0 j",
            "1000 2000 m", "st", "ge", "1 j", "0 j", "0 0 setpos", "st", "ge", "1 j", "\\x03" }));
    EXPECT_EQ(Bad(), Lines {});
}

// The joystick comes on again whatever ended the command; a stage that keeps moving or says nothing is given up
// within the command's time-out.
TEST_F(MarzhauserTest, ErrorsStopsThatNeverComeAndSilenceEndTheCommandWithTheJoystickOn)
{
    struct Case {
        const char* cue;
        long error;
    };
    // 1004 maps to offset 14 and 2001 to 61. Status 4 has bit 0 clear, so the wait ends, and as
    // "ge" reports no error the command succeeds. A stage that keeps moving ends as busy, a silent
    // "st" as a time-out, and the word "error" as a bad reply because it holds no number.
    const Case cases[] = { { "set error 1004", 24500 + 14 }, { "set error 2001", 24500 + 61 }, { "set status 4", 0 },
        { "set moving 100000", kErrSerialBusy }, { "on st silent", kErrSerialTimeout },
        { "on ge reply error\\r\\n", kErrSerialBadReply } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cue);
        Start();
        CMartzhauserXYStage* stage = Register();
        Cue(c.cue);
        CMartzhauserCommand move;
        move.SetCommandString("5 5 m\r");
        move.SetType(CSerialCommand::kSynchronous);
        // A short time-out in place of the 1800 ticks keeps the busy and silent cases quick.
        move.SetTimeout(60);
        const UInt32 started = TickCount();
        EXPECT_EQ(FailureOf([&] { stage->SendCommand(&move); }), c.error);
        // 60 ticks for the command, 60 for a last question asked close to the deadline, and 30 to
        // spare.
        EXPECT_LT(TickCount() - started, 60u + 60u + 30u);
        StopHost();
        const Lines joystick = PeerLines("joystick ");
        EXPECT_EQ(joystick.back(), "joystick on");
        // Two lines mean one switch off and one switch on, so nothing toggled the joystick in
        // between.
        EXPECT_EQ(joystick.size(), 2u);
    }
    EXPECT_EQ(CMartzhauserCommand::ErrorOffset(0), 0);
    // 1000 is the last number that passes unchanged, and 1201 the first of the range that 1150 is
    // taken from.
    EXPECT_EQ(CMartzhauserCommand::ErrorOffset(1000), 1000);
    EXPECT_EQ(CMartzhauserCommand::ErrorOffset(1201), 51);
}

TEST_F(MarzhauserTest, AStoredRecordPutsThePositionIntoTheControllerAndOneOfAnotherSizeIsIgnored)
{
    // Stored before the module starts, because the stage reads its record during set-up.
    StoreStageRecord(10, 20, 150000, 100000);
    Start();
    CMartzhauserXYStage* stage = Register();
    EXPECT_TRUE(stage->StageCalibrated());
    XYStagePoint maximum;
    stage->GetMaxStageCoordinates(&maximum);
    EXPECT_EQ(maximum.x, 150000);
    EXPECT_EQ(maximum.y, 100000);
    EXPECT_EQ(Send(kStageMsgDeleteAll), 0);
    StopHost();
    const Lines sent = Commands();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "10 20 setpos"), sent.end());

    // Deleting the calibrated stage saved a record of its own, and this one of 60 bytes replaces
    // it. The range then stays at its default.
    StoreStageRecord(10, 20, 150000, 100000, 60);
    Start();
    stage = Register();
    EXPECT_FALSE(stage->StageCalibrated());
    stage->GetMaxStageCoordinates(&maximum);
    EXPECT_EQ(maximum.x, 100000000);
    StopHost();
}

TEST_F(MarzhauserTest, ACalibrationFindsTheTravelAndAStoppedOneLeavesTheStageAndItsRecordAsTheyWere)
{
    StoreStageRecord(10, 20, 111, 222);
    Start();
    CMartzhauserXYStage* stage = Register();
    // Stops at step 50, when the stage stands at the lower end and the origin has already been
    // moved there, so the undo has work to do.
    StoppingProgress stopping(50);
    EXPECT_EQ(FailureOf([&] { stage->CalibrateWith(stopping); }), 0) << "a stop is no failure";
    XYStagePoint maximum;
    stage->GetMaxStageCoordinates(&maximum);
    EXPECT_EQ(maximum.x, 111);
    EXPECT_EQ(maximum.y, 222);
    XYStagePoint here;
    stage->GetStagePosition(&here);
    // The stage started at 10 and the lower end lies 50000 below it. The halt does not drive it
    // back, so it stays there in the restored coordinates.
    EXPECT_EQ(here.x, -49990) << "in the coordinates of before";
    EXPECT_EQ(Send(kStageMsgDeleteAll), 0);
    // Deleting the stage saves the place where it stands together with the old range 111 and 222.
    EXPECT_EQ(StageRecord(), "-49990 -39980 111 222\n");

    // Without a record the next stage starts uncalibrated, so a stopped run has no earlier
    // calibration to fall back on.
    RemovePrefResources(
        'MZsp', [](SInt16) { return true; }, kUserPrefLevel);
    stage = Register();
    EXPECT_FALSE(stage->StageCalibrated());
    StoppingProgress none(50);
    EXPECT_EQ(FailureOf([&] { stage->CalibrateWith(none); }), 0);
    EXPECT_FALSE(stage->StageCalibrated()) << "a stopped calibration calibrates nothing";
    EXPECT_EQ(Send(kStageMsgDeleteAll), 0);
    EXPECT_EQ(StageRecord(), "missing\n");

    stage = Register();
    // With 0 the progress does not stop the run, so it goes through to the end.
    StoppingProgress finishing(0);
    stage->CalibrateWith(finishing);
    EXPECT_TRUE(stage->StageCalibrated());
    stage->GetMaxStageCoordinates(&maximum);
    // The lower end was made 0, so the position read at the upper end is the whole travel.
    EXPECT_EQ(maximum.x, 150000);
    EXPECT_EQ(maximum.y, 100000);
    EXPECT_EQ(Send(kStageMsgDeleteAll), 0);
    StopHost();
    const Lines sent = Commands();
    // Each of the three runs sent "cal". The two stopped ones ended before "rm" and each sent a
    // halt.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "cal"), 3);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "rm"), 1);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "\\x03"), 2);
}

// A controller that garbles its replies, answers a byte at a time or goes quiet holds no idle pass over 100 ms; a
// quiet one's position poll marks its line silent and a move then fails at once.
TEST_F(MarzhauserTest, AGarbledSlowOrQuietControllerHoldsNoIdlePassNorAMove)
{
    Start();
    CMartzhauserXYStage* stage = Register();
    CSerialQueue* queue = stage->GetQueue();
    ASSERT_NE(queue, nullptr);
    // Past the next polls (every 20 ticks, each awaited 60 at the most).
    for (const char* mode : { "garbage 20", "split 20", "mute" })
        LongestIdle(mode, queue, [&] { stage->Idle(); }, 300);
    // Idle skips its poll while one is still queued, so even a mute controller leaves one at the
    // most.
    EXPECT_LE(queue->GetQueueSizeByID(CMartzhauserXYStage::kPositionID), 1) << "polls do not pile up";
    XYStagePoint target { 1000, 2000 };
    QuietAction("move", [&] { return FailureOf([&] { stage->MoveStageTo(&target, 1); }); });
}

TEST_F(MarzhauserTest, AControllerThatHangsUpMidReplyFailsTheMoveAndAnswersOnceTheLineIsBack)
{
    Start();
    CMartzhauserXYStage* stage = Register();
    XYStagePoint target { 1000, 2000 };
    // The line drops during the answer to "st", and the bound of 60 ticks comes to one second.
    HangUpMidReply([&] { return FailureOf([&] { stage->MoveStageTo(&target, 1); }); }, [&] { stage->Idle(); },
        double(CMartzhauserCommand::kAnswerTimeout) / 60, "st");
    // A synchronous move sets the position on success alone, so 1000 shows that a move went
    // through after the line came back.
    EXPECT_EQ(stage->GetPosition().x, 1000);
}
