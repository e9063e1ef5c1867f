// The AxioImager's focus drive against the AxioImager emulator: its moves in hundredths on the wire, its polls,
// and the user zero it keeps from one run to the next.
#include "CZeissAxioImagerStatusChecker.h"
#include "CZeissCommand.h"
#include "MZeissAxioImagerFocusDrive.h"
#include "ZeissStandFixture.h"
#include "shared/devices/DeviceManagers.h"
#include "support/FailureOf.h"

#include <gtest/gtest.h>

#include <algorithm>

using zeiss_test::Lines;
using zeiss_test::Watcher;
using zeiss_test::ZeissStandTest;

namespace {

class AxioImagerFocusTest : public ZeissStandTest {
protected:
    MZeissAxioImagerFocusDrive* StartDrive(std::vector<std::string> options = {})
    {
        Start(std::move(options), true, kAxioImagerLine);
        EXPECT_EQ(Send(kFocusMsgRegisterAll), 0);
        MZeissAxioImagerFocusDrive* drive = module->GetAxioImagerFocusDrive();
        EXPECT_NE(drive, nullptr);
        return drive;
    }
    bool Sent(const std::string& frame)
    {
        const Lines sent = Stripped(PeerLines("rx "));
        return std::find(sent.begin(), sent.end(), frame) != sent.end();
    }
};

} // namespace

TEST_F(AxioImagerFocusTest, IsOfferedAndMovesInHundredthsOfItsUnit)
{
    MZeissAxioImagerFocusDrive* drive = StartDrive();
    ASSERT_NE(drive, nullptr);
    const auto drives = Handed<CFocusDrive>('focu', kFocusMsgRegister);
    EXPECT_NE(std::find(drives.begin(), drives.end(), drive), drives.end());
    EXPECT_TRUE(drive->CheckComms());
    Watcher watcher;
    watcher.DependUpon(drive);

    drive->MoveToZPos(-1, 0);
    EXPECT_EQ(drive->GetZPosition(), -1);
    // The stand answers 00 01 86 A0: 1000 units.
    Cue("set focus 100000");
    drive->UpdateZPosition(0);
    EXPECT_EQ(drive->GetAbsoluteZPosition(), 1000);
    drive->ResetZPos(0);
    EXPECT_EQ(drive->GetZPosition(), 0);
    drive->MoveToZPos(500, 0);
    EXPECT_EQ(drive->GetZPosition(), 500);
    drive->MoveWithVelocity(0, 0);
    EXPECT_FALSE(drive->IsMoving());
    EXPECT_EQ(watcher.Count(kZPositionChanged), 4);
    StopHost();
    EXPECT_EQ(Stripped(PeerLines("bad ")), Lines {});
    EXPECT_TRUE(Sent("10 02 19 11 08 19 A3 99 01 0F 07 FF FF FF 9C 10 03"));
    // 1500 units: the user zero of 1000 and the target of 500.
    EXPECT_TRUE(Sent("10 02 19 11 08 19 A3 99 01 0F 07 00 02 49 F0 10 03"));
    EXPECT_TRUE(Sent("10 02 19 11 08 19 A3 99 03 0F 07 00 00 00 00 10 03"));
}

TEST_F(AxioImagerFocusTest, KeepsTheUserZeroFromOneRunToTheNext)
{
    MZeissAxioImagerFocusDrive* drive = StartDrive();
    ASSERT_NE(drive, nullptr);
    Cue("set focus 100000");
    drive->UpdateZPosition(0);
    drive->ResetZPos(0);
    drive->MoveToZPos(1234, 0);
    EXPECT_EQ(Send(kFocusMsgDeleteAll), 0);

    // The stand has moved meanwhile; the drive stands 1234 from its zero as it did when it went.
    Cue("set focus 500000");
    EXPECT_EQ(Send(kFocusMsgRegisterAll), 0);
    drive = module->GetAxioImagerFocusDrive();
    ASSERT_NE(drive, nullptr);
    EXPECT_EQ(drive->GetAbsoluteZPosition(), MZeissAxioImagerFocusDrive::kRestartPosition);
    EXPECT_EQ(drive->GetUserZero(), 5000 - 1234);
    Watcher watcher;
    watcher.DependUpon(drive);
    drive->UpdateZPosition(0);
    EXPECT_EQ(drive->GetZPosition(), 1234);
    EXPECT_EQ(watcher.Count(kZPositionChanged), 1);
    StopHost();
    EXPECT_EQ(Stripped(PeerLines("bad ")), Lines {});
}

TEST_F(AxioImagerFocusTest, ASilentStandLeavesTheStoredZeroAlone)
{
    MZeissAxioImagerFocusDrive* drive = StartDrive();
    ASSERT_NE(drive, nullptr);
    Cue("set focus 100000");
    drive->UpdateZPosition(0);
    drive->ResetZPos(0);
    drive->MoveToZPos(40, 0);
    EXPECT_EQ(Send(kFocusMsgDeleteAll), 0);

    // The position query of the start-up is not answered: the drive is not offered, and its record stays.
    Cue("silent");
    EXPECT_EQ(Send(kFocusMsgRegisterAll), 0);
    EXPECT_EQ(module->GetAxioImagerFocusDrive(), nullptr);
    Cue("set focus 300000");
    EXPECT_EQ(Send(kFocusMsgDeleteAll), 0);
    EXPECT_EQ(Send(kFocusMsgRegisterAll), 0);
    drive = module->GetAxioImagerFocusDrive();
    ASSERT_NE(drive, nullptr);
    EXPECT_EQ(drive->GetUserZero(), 3000 - 40);
    StopHost();
}

// A stand that hangs up halfway through its answer fails the focus query with the line's error at once, holds no
// idle pass, and answers the next once the line is back.
TEST_F(AxioImagerFocusTest, AStandThatHangsUpMidReplyFailsTheQueryAndAnswersTheNext)
{
    MZeissAxioImagerFocusDrive* drive = StartDrive();
    ASSERT_NE(drive, nullptr);
    Cue("set focus 100000");
    HangUpMidReply([&] { return quorvex_test::FailureOf([&] { drive->UpdateZPosition(0); }); },
        [&] { module->Idle(); }, double(CZeissCommand::kZeissTimeout) / 60);
    EXPECT_EQ(drive->GetAbsoluteZPosition(), 1000);
}
