// The ASI controller on its emulator: the status checker and the firmware it logs, the focus drive's moves and the
// position it learns, the stage's moves, spins and calibration with its record 'ASIp'.
#include "CASIDevices.h"
#include "CASIFocusDrive.h"
#include "CASIStageDevice.h"
#include "CASIStatusChecker.h"
#include "shared/devices/DeviceManagers.h"
#include "shared/serial/CSerialQueue.h"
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
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

using quorvex_test::FailureOf;
using quorvex_test::StoppingProgress;

namespace {

// 24400 is also the ID under which StageRecord and StoreStageRecord address the 'ASIp' record, so
// the three have to change together.
const quorvex_test::DeviceModuleBundle kBundle { "asi", QUORVEX_ASI_RESOURCES, 'ASId', 24400, "asi_controller.py",
    "ASIs", "ASI Controller", "9600 2 0 3 0", { OSType('ASIp') } };

class ASITest : public quorvex_test::DeviceModuleHost<CASIDevices, kBundle> {
protected:
    // What the controller was sent but the status checker's polls.
    Lines Commands()
    {
        // Only a line that is exactly "STATUS" is dropped. How many polls fall into a test depends
        // on time, so an exact comparison of the traffic could not hold with them in it.
        return Matching(Received(), [](const std::string& line) { return line != "STATUS"; });
    }
    static Lines Starting(const Lines& lines, const std::string& prefix)
    {
        // With 0 as its start position rfind can match at the beginning of the line only, which
        // makes this a test for the prefix.
        return Matching(lines, [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    }
};

// The format takes four 32-bit integers and skips 40 bytes, 56 in all, which is the default size
// of StoreStageRecord. A record comes out as "x y maxX maxY" and a newline.
std::string StageRecord()
{
    return quorvex_test::UnpackedPrefRecords(quorvex_test::PrefFilePath(false), "ASIp 24400 4i40x");
}

// Plants a user-level record as an earlier session would have left it. Call it before the stage is
// registered, or the stage will not start from it.
void StoreStageRecord(SInt32 x, SInt32 y, SInt32 maxX, SInt32 maxY, size_t size = 56)
{
    // The four fields take the first 16 bytes and the rest stays zero; size must therefore be at
    // least 16.
    std::vector<UInt8> bytes(size, 0);
    const SInt32 fields[] = { x, y, maxX, maxY };
    for (int n = 0; n < 4; ++n)
        toolbox::StoreBE32(bytes.data() + 4 * n, UInt32(fields[n]));
    Handle record = NewHandle(Size(size));
    std::memcpy(*record, bytes.data(), size);
    // A failing ASSERT_EQ returns from this helper only, so the calling test would still run on.
    ASSERT_EQ(UpdateOrAddPrefResource('ASIp', 24400, record, kUserPrefLevel), 0);
}

} // namespace

TEST_F(ASITest, TheCheckerBringsTheControllerOnlineAndItsFirmwareIsLoggedOnce)
{
    Start();
    EXPECT_EQ(Send(kSerialMsgServerStarting), 0);
    CASIStatusChecker* checker = module->GetChecker();
    ASSERT_NE(checker, nullptr);
    ASSERT_TRUE(RunUntil([&] { return checker->IsOnline(); }));
    module->Idle();
    // The second idle pass is there to show that the firmware line is not logged again.
    module->Idle();
    const Lines info = LogLines(1024);
    EXPECT_EQ(std::count(info.begin(), info.end(), "The ASI controller ASI-MS2000 is online: Version: USB-9.2n."), 1)
        << info.size();
    EXPECT_EQ(Send(kSerialMsgServerStopping), 0);
    EXPECT_EQ(module->GetChecker(), nullptr);
    StopHost();
    EXPECT_EQ(Commands(), (Lines { "VERSION", "WHO" }));
    // A single entry means the emulator saw one setting of the line: 9600 baud, eight data bits,
    // no parity, one stop bit.
    EXPECT_EQ(PeerLines("line "), (Lines { "line 9600 8N1 none" }));
}

// The position is asked at set-up; a move changes it, and tells it, once the controller has taken the move.
TEST_F(ASITest, TheFocusDriveLearnsItsPositionAtSetUpAndMovesInTenthsOfAMicrometre)
{
    Start();
    quorvex_test::BroadcastWatcher watcher;
    // Cued before registration because the drive asks WHERE while it is being set up. The reply
    // has a space after the number, which the drive has to tolerate.
    Cue("on \\xFFAWHERE reply :A 1234 \\r\\n");
    EXPECT_EQ(Send(kFocusMsgRegisterAll), 0);
    CASIFocusDrive* drive = module->GetFocusDrive();
    ASSERT_NE(drive, nullptr);
    EXPECT_EQ((Handed<CFocusDrive>('focu', kFocusMsgRegister)), std::vector<CFocusDrive*> { drive });
    EXPECT_EQ(drive->GetID(), UInt32('ASIs'));
    EXPECT_EQ(*drive->GetName(), "ASI Focus Drive");
    EXPECT_TRUE(drive->PositionKnown());
    EXPECT_EQ(drive->GetZPosition(), 1234) << "asked at set-up";
    watcher.DependUpon(drive);
    drive->MoveToZPos(-7, false);
    EXPECT_EQ(drive->GetAbsoluteZPosition(), -7);
    // A relative move adds to the position held: -7 + 250 = 243.
    drive->MoveByZPos(250, false);
    EXPECT_EQ(drive->GetZPosition(), 243);
    // With true the call does not wait for the controller, so the new position, 243 - 25 = 218,
    // has to be awaited through RunUntil.
    drive->MoveByZPos(-25, true);
    EXPECT_TRUE(RunUntil([&] { return drive->GetZPosition() == 218; }));
    Cue("on \\xFFAMOVE reply :N -4\\r\\n");
    // The number after ":N" in the controller's refusal comes back unchanged as the failure's
    // code.
    EXPECT_EQ(FailureOf([&] { drive->MoveToZPos(5000, false); }), -4);
    EXPECT_EQ(drive->GetZPosition(), 218) << "a refused move keeps the position";
    // One broadcast for each move that was taken, to -7, 243 and 218; the refused one adds none.
    EXPECT_EQ(watcher.Count(kZPositionChanged), 3);
    drive->UpdateZPosition(false);
    EXPECT_EQ(watcher.Count(kZPositionChanged), 3) << "the same position again tells nothing";
    drive->ResetZPos(false);
    StopHost();
    // Positions go out unscaled, since the drive and the controller both count tenths of a
    // micrometre: 250 is 25 micrometres.
    EXPECT_EQ(Commands(),
        (Lines { "WHERE Z", "MOVE Z=-7", "MOVREL Z=250", "MOVREL Z=-25", "MOVE Z=5000", "WHERE Z", "HERE Z=0" }));
    EXPECT_EQ(Bad(), Lines {});
}

// A drive that got no answer is still made. Its GetZPosition then gives 0, so only PositionKnown
// tells this apart from a real zero.
TEST_F(ASITest, AFocusDriveWhoseControllerIsSilentHasNoMadeUpPosition)
{
    Start();
    // Starting the serial server makes the status checker, whose polls let the idle passes below
    // hear the controller again.
    EXPECT_EQ(Send(kSerialMsgServerStarting), 0);
    Cue("on \\xFFAWHERE silent");
    Send(kFocusMsgRegisterAll);
    CASIFocusDrive* drive = module->GetFocusDrive();
    EXPECT_FALSE(drive->PositionKnown());
    EXPECT_EQ(drive->GetZPosition(), 0);
    // The unanswered question may have marked the line silent: a move goes out once an idle pass hears the
    // controller again.
    ASSERT_TRUE(RunUntil([&] {
        module->Idle();
        return drive->IsPresent();
    }));
    drive->MoveByZPos(40, false);
    EXPECT_TRUE(RunUntil([&] { return drive->GetZPosition() == 40; }))
        << "a relative move from an unknown position asks where it ended";
    StopHost();
}

TEST_F(ASITest, TheStageMovesSpinsAndAnswersItsStatusByte)
{
    Start();
    EXPECT_EQ(Send(kStageMsgRegisterAll), 0);
    CASIStageDevice* stage = module->GetStage();
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ((Handed<CStageDevice>('nxys', kStageMsgRegister)), std::vector<CStageDevice*> { stage });
    EXPECT_EQ(stage->GetID(), UInt32('ASId'));
    EXPECT_DOUBLE_EQ(stage->GetMicronsPerUnit(), 0.1);
    // CheckCommsError sends the "RDSBYTE X" seen in the list below; 0 means the controller
    // answered properly.
    EXPECT_EQ(stage->CheckCommsError(), 0);
    XYStagePoint target { 1000, 2000 };
    stage->MoveStageTo(&target, 1);
    XYStagePoint distance { 10, -20 };
    stage->MoveStageRel(&distance, 1);
    XYStagePoint here;
    stage->GetStagePosition(&here);
    // 1000 + 10 and 2000 - 20, asked from the controller by the second "WHERE X Y" and not added
    // up by the test's stage alone.
    EXPECT_EQ(here.x, 1010);
    EXPECT_EQ(here.y, 1980);
    // Velocities are scaled to the controller's SPIN steps at 11.72 to one: 1172 becomes 100 and
    // -586 becomes -50. Zero velocity goes out as a SPIN of zeros, not as a HALT.
    stage->SetVelocity(1172, -586, 0);
    stage->SetVelocity(0, 0, 0);
    StopHost();
    // The first "WHERE X Y" comes from the registration, before the test has asked for anything.
    EXPECT_EQ(Commands(),
        (Lines { "WHERE X Y", "RDSBYTE X", "MOVE X=1000 Y=2000", "MOVREL X=10 Y=-20", "WHERE X Y", "SPIN X=100 Y=-50",
            "SPIN X=0 Y=0" }));
    EXPECT_EQ(Bad(), Lines {});
}

TEST_F(ASITest, ACalibrationFindsTheTravelAndAStoppedOneLeavesTheStageAndItsRecordAsTheyWere)
{
    // A calibration waits for the stage to run from end to end; on the virtual clock this takes no
    // real time.
    toolbox::UseVirtualClock(true);
    // The maxima 111 and 222 are far from the emulator's travel of 200000 by 150000, so finding
    // them later proves that they were kept and not measured again.
    StoreStageRecord(5000, 6000, 111, 222);
    Start();
    Send(kStageMsgRegisterAll);
    CASIStageDevice* stage = module->GetStage();
    EXPECT_TRUE(stage->StageCalibrated());
    // The stop at 40 comes after the run to the lower corner, the one at 70 after the run to the
    // upper corner as well.
    for (long stopAt : { 40L, 70L }) {
        SCOPED_TRACE(stopAt);
        StoppingProgress stopping(stopAt);
        EXPECT_EQ(FailureOf([&] { stage->CalibrateWith(stopping); }), 0) << "a stop is no failure";
        EXPECT_TRUE(stage->StageCalibrated());
        XYStagePoint maximum;
        stage->GetMaxStageCoordinates(&maximum);
        EXPECT_EQ(maximum.x, 111);
        EXPECT_EQ(maximum.y, 222);
        XYStagePoint here;
        stage->GetStagePosition(&here);
        // The stage began at 5000, which lies 50000 above the lower end, so that end is -45000 in
        // the old coordinates. The upper end is 200000 further on, at 155000.
        EXPECT_EQ(here.x, stopAt == 40 ? -45000 : 155000) << "in the coordinates of before";
    }
    EXPECT_EQ(Send(kStageMsgDeleteAll), 0);
    // The position is the upper corner in the old coordinates. For y the lower end is -34000, and
    // 150000 of travel above it gives 116000.
    EXPECT_EQ(StageRecord(), "155000 116000 111 222\n") << "nothing of a stopped calibration is kept";

    // Has to follow the deletion of the stage, which writes the record. Without any record the
    // next registration starts uncalibrated.
    RemovePrefResources(
        'ASIp', [](SInt16) { return true; }, kUserPrefLevel);
    Send(kStageMsgRegisterAll);
    stage = module->GetStage();
    EXPECT_FALSE(stage->StageCalibrated());
    // A StoppingProgress of 0 lets the calibration run to its end.
    StoppingProgress finishing(0);
    stage->CalibrateWith(finishing);
    EXPECT_TRUE(stage->StageCalibrated());
    XYStagePoint maximum;
    stage->GetMaxStageCoordinates(&maximum);
    EXPECT_EQ(maximum.x, 200000);
    EXPECT_EQ(maximum.y, 150000);
    EXPECT_EQ(Send(kStageMsgDeleteAll), 0);
    EXPECT_EQ(StageRecord(), "200000 150000 200000 150000\n") << "where the stage stood, from its lower corner";
    StopHost();
    // One SPIN belongs to the calibration stopped at 40, two to the one stopped at 70 and two to
    // the finished one.
    EXPECT_EQ(Starting(Commands(), "SPIN"),
        (Lines { "SPIN X=-128 Y=-128", "SPIN X=-128 Y=-128", "SPIN X=128 Y=128", "SPIN X=-128 Y=-128",
            "SPIN X=128 Y=128" }));
    // One HALT for each of the two stopped calibrations; the finished one sends none.
    EXPECT_EQ(Starting(Commands(), "HALT"), (Lines { "HALT", "HALT" }));
}

TEST_F(ASITest, AStageRecordOfAnotherSizeLeavesTheStageUncalibrated)
{
    // The fields are as valid as in the test above and only the length differs, 60 bytes for 56,
    // so the size alone must cause the refusal.
    StoreStageRecord(5000, 6000, 111, 222, 60);
    Start();
    Send(kStageMsgRegisterAll);
    EXPECT_FALSE(module->GetStage()->StageCalibrated());
    XYStagePoint maximum;
    module->GetStage()->GetMaxStageCoordinates(&maximum);
    // 100000 is the maximum an uncalibrated stage reports, not the 111 of the refused record.
    EXPECT_EQ(maximum.x, 100000);
    StopHost();
    // HERE would set the controller's coordinates, and a refused record must not reach them.
    EXPECT_EQ(Starting(Commands(), "HERE"), Lines {});
}

// A controller that does not answer may have been switched off and on: each poll sets the line up again first.
TEST_F(ASITest, WhileTheControllerIsOfflineEachPollSetsItsLineUpAgain)
{
    Start();
    Cue("silent 5");
    Send(kSerialMsgServerStarting);
    CASIStatusChecker* checker = module->GetChecker();
    // Terminal settings belong to the device and not to a descriptor, so a change made through
    // this second one also affects the port the module holds. O_NOCTTY keeps the line from
    // becoming the test's controlling terminal.
    const int line = ::open(peer->path.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(line, 0);
    termios settings {};
    ASSERT_EQ(::tcgetattr(line, &settings), 0);
    ::cfsetspeed(&settings, B1200);
    ASSERT_EQ(::tcsetattr(line, TCSANOW, &settings), 0);
    toolbox::UseVirtualClock(true);
    // One tick past the interval makes the next poll due, so the following Idle must send it.
    Advance(CASIStatusChecker::kPollInterval + 1);
    checker->Idle();
    ASSERT_EQ(::tcgetattr(line, &settings), 0);
    // The test left the line at 1200 baud, so 9600 can only come from the poll's setting it up
    // again.
    EXPECT_EQ(::cfgetospeed(&settings), speed_t(B9600));
    EXPECT_FALSE(checker->IsOnline());
    ::close(line);
    StopHost();
}

// A controller that goes quiet, garbles its replies or answers a byte at a time once online holds no idle pass
// over 100 ms; a quiet one's poll marks its line silent.
TEST_F(ASITest, AQuietGarbledOrSlowControllerHoldsNoIdlePass)
{
    for (const char* mode : { "mute", "garbage 20", "split 20" }) {
        SCOPED_TRACE(mode);
        Start();
        EXPECT_EQ(Send(kSerialMsgServerStarting), 0);
        EXPECT_EQ(Send(kFocusMsgRegisterAll), 0);
        EXPECT_EQ(Send(kStageMsgRegisterAll), 0);
        CASIStatusChecker* checker = module->GetChecker();
        ASSERT_NE(checker, nullptr);
        ASSERT_TRUE(RunUntil([&] { return checker->IsOnline(); }));
        // Gives the module a pass to log the firmware before passes are timed.
        module->Idle();
        LongestIdle(mode, checker->GetQueue(), [&] { module->Idle(); });
        if (std::string(mode) == "mute") {
            CASIFocusDrive* drive = module->GetFocusDrive();
            QuietAction("focus move", [&] { return FailureOf([&] { drive->MoveToZPos(500, false); }); });
        }
        StopHost();
    }
}

// A controller that hangs up halfway through answering a move fails it with the line's error at once, holds no
// idle pass, and takes the next move once the line is back.
TEST_F(ASITest, AControllerThatHangsUpMidReplyFailsTheMoveAndTakesTheNext)
{
    Start();
    EXPECT_EQ(Send(kSerialMsgServerStarting), 0);
    EXPECT_EQ(Send(kFocusMsgRegisterAll), 0);
    CASIFocusDrive* drive = module->GetFocusDrive();
    ASSERT_NE(drive, nullptr);
    // The timeout is in ticks of a sixtieth of a second, so dividing by 60 turns it into seconds.
    HangUpMidReply([&] { return FailureOf([&] { drive->MoveToZPos(500, false); }); }, [&] { module->Idle(); },
        double(CASIFocusDrive::kMoveToTimeout) / 60, "\\xFFAMOVE");
    // A failed move keeps the old position, so 500 shows that a later attempt was taken.
    EXPECT_EQ(drive->GetZPosition(), 500);
}
