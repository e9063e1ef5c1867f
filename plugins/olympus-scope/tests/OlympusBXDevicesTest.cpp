// The BX or IX2 controller's turrets and shutters on its emulator: each move between its unit's log-in and
// log-out followed by a query, and the idle polls that report what changed at the stand.
#include "COlympusBXController.h"
#include "COlympusBXFDrive.h"
#include "COlympusBXMicroscope.h"
#include "COlympusBXShutter.h"
#include "COlympusBXTurret.h"
#include "OlympusFixture.h"
#include "foundation/Preferences.h"
#include "shared/devices/DeviceManagers.h"
#include "shared/serial/CSerialCommand.h"
#include "support/FailureOf.h"
#include "support/PrefFileRecords.h"
#include "toolbox/base/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>

using olympus_test::Lines;
using olympus_test::OlympusTest;

namespace {

using OlympusBXDevicesTest = OlympusTest;

} // namespace

TEST_F(OlympusBXDevicesTest, ATurretMovesBetweenLogInAndLogOutAndReportsAPositionChangedByHand)
{
    // The inner block ends the turret's life before the host stops; the other tests that build a
    // device themselves do the same.
    StartBX();
    {
        COlympusBXTurret turret("1MU", 8, 1, "Cube");
        turret.InitialiseSerialComms();
        EXPECT_EQ(turret.GetID(), UInt32('BXFW') + 1);
        EXPECT_EQ(turret.GetElementCount(), 8);
        // Waiting for the move lets the next line check the position at once, and puts the log-in,
        // move and log-out ahead of the poll in the sent lines.
        turret.SetFilterPosition(3, CSerialCommand::kSynchronous);
        EXPECT_EQ(turret.GetFilterPosition(), 3);

        // From here time passes only by Advance, so the number of polls does not depend on how
        // fast the test runs.
        toolbox::UseVirtualClock(true);
        // Stands for someone turning the turret by hand: the controller now tells 5 although 3 was
        // the last move.
        Cue("on 1MU? reply 1MU 5\\r\\n");
        Advance(121);
        turret.Idle();
        // No tick has passed since the first idle, so this one must not poll again.
        turret.Idle();
        EXPECT_TRUE(RunUntil([&] { return turret.GetFilterPosition() == 5; })) << "the poll found the new position";
        // 100 ticks are too few for another poll, so this idle must add no line either.
        Advance(100);
        turret.Idle();
        toolbox::UseVirtualClock(false);
        turret.FinishSerialComms();
    }
    StopHost();
    // The first "1MU?" follows the move, the second is the single poll that found position 5.
    EXPECT_EQ(Sent(), (Lines { "1LOG IN", "1MU 3", "1LOG OUT", "1MU?", "1MU?" })) << "one poll within 121 ticks";
}

TEST_F(OlympusBXDevicesTest, AShutterOpensWithOutAndClosesWithIn)
{
    StartBX();
    {
        COlympusBXShutter shutter("1SHUTTER", 8, "Shutter");
        shutter.InitialiseSerialComms();
        EXPECT_EQ(shutter.GetID(), UInt32('BXSh') + 8);
        // A new shutter counts as open without asking: the sent lines hold no "1SHUTTER?" ahead of
        // the first log-in.
        EXPECT_EQ(shutter.GetShutterState(), kShutterOpen);
        shutter.SetShutterState(kShutterClosed, CSerialCommand::kSynchronous);
        EXPECT_EQ(shutter.GetShutterState(), kShutterClosed);
        shutter.SetShutterState(kShutterOpen, CSerialCommand::kSynchronous);
        EXPECT_EQ(shutter.GetShutterState(), kShutterOpen);
        shutter.FinishSerialComms();
    }
    StopHost();
    // Both moves are complete sequences of their own; the log-in is not kept from one to the next.
    EXPECT_EQ(Sent(),
        (Lines {
            "1LOG IN", "1SHUTTER IN", "1LOG OUT", "1SHUTTER?", "1LOG IN", "1SHUTTER OUT", "1LOG OUT", "1SHUTTER?" }));
}

namespace {

// Reduces each device to its id and element count, in the controller's order, so the comparisons
// below check the order as well.
std::vector<std::pair<UInt32, short>> Units(const COlympusBXController& controller)
{
    std::vector<std::pair<UInt32, short>> units;
    for (const auto& device : controller.GetFilterDevices())
        units.emplace_back(device->GetID(), device->GetElementCount());
    return units;
}

} // namespace

TEST_F(OlympusBXDevicesTest, TheControllerComesOnlineAtItsPollAndMakesADeviceForEachUnitOfTheList)
{
    StartBX({ "--units", "MU.8,FW1.6,IX2" });
    Send(kFilterMsgRegisterAll);
    COlympusBXController* controller = module->GetBXController();
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(controller->GetFilterDevices().empty()) << "nothing is asked before the controller answers";
    // The controller gets its answers over several idle passes, so the module is idled until
    // devices appear.
    ASSERT_TRUE(RunUntil([&] {
        module->Idle();
        return !controller->GetFilterDevices().empty();
    }));
    // MU.8 and FW1.6 give turrets with the counts from the list, 8 and 6; IX2 has no count and
    // gives two shutters of one element each.
    const std::vector<std::pair<UInt32, short>> expected = { { UInt32('BXFW') + 1, 8 }, { UInt32('BXFW') + 4, 6 },
        { UInt32('BXSh') + 9, 1 }, { UInt32('BXSh') + 10, 1 } };
    EXPECT_EQ(Units(*controller), expected) << "no \"FW\" inside \"FW1\", the two IX2 shutters";
    EXPECT_EQ(Handed<CFilterwheel>(OSType('fwhl'), kFilterMsgRegister).size(), 4u);
    module->Idle();
    EXPECT_EQ(Units(*controller).size(), 4u) << "the discovery is done once";

    // Here the devices are deleted while the serial server still runs; the next test takes the two
    // steps in the opposite order.
    Send(kFilterMsgDeleteAll);
    EXPECT_TRUE(controller->GetFilterDevices().empty()) << "the manager's delete-all lets them go";
    Send(kSerialMsgServerStopping);
    StopHost();
    const Lines sent = Sent();
    // Counted over the whole run, so the extra idle pass above is shown to have asked nothing.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "1UNIT?"), 1);
}

TEST_F(OlympusBXDevicesTest, AFailedDiscoveryIsTriedAgainWhenTheControllerComesOnlineAgain)
{
    StartBX({ "--units", "CB.6,UCD" });
    Send(kFilterMsgRegisterAll);
    COlympusBXController* controller = module->GetBXController();
    ASSERT_NE(controller, nullptr);
    // Silences one query only; the retry gets the emulator's usual answer.
    Cue("on 1UNIT? silent");
    // The first unit query times out and takes the controller offline; the next poll brings it back.
    toolbox::UseVirtualClock(true);
    ASSERT_TRUE(RunUntil([&] {
        // Each round moves the clock 301 ticks, so the time-out and the polls after it pass
        // without real waiting.
        Advance(301);
        module->Idle();
        return !controller->GetFilterDevices().empty();
    }));
    toolbox::UseVirtualClock(false);
    // CB.6 gives its turret the 6 from the list, while the 8 of 'BXFW' + 11 is not in the list,
    // where UCD stands without a count.
    const std::vector<std::pair<UInt32, short>> expected = { { UInt32('BXFW') + 2, 6 }, { UInt32('BXSh') + 8, 1 },
        { UInt32('BXFW') + 11, 8 }, { UInt32('BXSh') + 12, 1 } };
    EXPECT_EQ(Units(*controller), expected);
    // The serial server's stop ends the devices' use of the line; the manager's delete-all then deletes them.
    Send(kSerialMsgServerStopping);
    EXPECT_EQ(Units(*controller).size(), 4u);
    Send(kFilterMsgDeleteAll);
    EXPECT_TRUE(controller->GetFilterDevices().empty());
    StopHost();
    const Lines sent = Sent();
    // One query was silent and one answered; a third would mean the discovery went on after it had
    // succeeded.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "1UNIT?"), 2);
}

TEST_F(OlympusBXDevicesTest, TheFocusDriveMovesInTenthsAndKeepsItsOffsetWhenItGoes)
{
    // An offset kept from an earlier run would be taken up when the drive registers and upset the
    // positions and the record checked below.
    RemovePrefResources(
        OSType('OBXf'), [](SInt16) { return true; }, kUserPrefLevel);
    StartBX();
    Send(kFocusMsgRegisterAll);
    COlympusBXFDrive* drive = module->GetBXController()->GetFocusDrive();
    ASSERT_NE(drive, nullptr);
    const std::vector<CFocusDrive*> handed = Handed<CFocusDrive>(OSType('focu'), kFocusMsgRegister);
    EXPECT_NE(std::find(handed.begin(), handed.end(), drive), handed.end()) << "registered before any answer";
    drive->UpdateZPosition(false);
    EXPECT_EQ(drive->GetAbsoluteZPosition(), 10000);
    // Positions go to the controller in tenths, so 5 steps down are sent as "2MOV F,50".
    drive->MoveToZPos(drive->GetZPosition() - 5, false);
    // A move by nothing sends no movement: the sent lines hold a single "2MOV".
    drive->MoveByZPos(0, false);
    EXPECT_EQ(drive->GetAbsoluteZPosition(), 9995);
    Cue("on 2POS? reply 2POS 12345\\r\\n");
    drive->UpdateZPosition(false);
    EXPECT_EQ(drive->GetAbsoluteZPosition(), 1235) << "1234.5 rounded away from zero";
    // Makes the present place the zero: the offset becomes 1235, so the relative position is 1235
    // - 1235 = 0 while the absolute one stays.
    drive->ResetZPos(false);
    EXPECT_EQ(drive->GetZPosition(), 0);
    Send(kFocusMsgDeleteAll);
    EXPECT_EQ(module->GetBXController()->GetFocusDrive(), nullptr);
    // Deleting the drive wrote its offset to the user's preferences, from which the drive
    // registered next reads it.
    EXPECT_EQ(quorvex_test::UnpackedPrefRecords(quorvex_test::PrefFilePath(false), "OBXf 20100 i40x"), "1235\n");
    Send(kFocusMsgRegisterAll);
    EXPECT_EQ(module->GetBXController()->GetFocusDrive()->GetOffset(), 1235) << "the offset survives";
    StopHost();
    EXPECT_EQ(Sent(), (Lines { "2POS?", "2POS?", "2LOG IN", "2MOV F,50", "2LOG OUT", "2POS?", "2POS?", "2POS?" }));
}

TEST_F(OlympusBXDevicesTest, TheStandReadsTheLampOnlyWhenSwitchedOnAndGetsLightPathsOnAnIX2)
{
    StartBX({ "--units", "MU.8,IX2,RV0" });
    Send(kMicroscopeMsgRegisterAll);
    COlympusBXMicroscope* stand = module->GetBXController()->GetStand();
    ASSERT_NE(stand, nullptr);
    EXPECT_EQ(stand->GetCapabilities(), 0x33u) << "an IX2 has the light path";
    EXPECT_EQ(stand->GetObjCount(), 5);
    // Volts are sent in tenths: 4.26 rounds to "1LMP 43" and reads back as 4.3. Switching the lamp
    // on is a second command with its own log-in and log-out.
    stand->SetLampVolts(4.26, true);
    stand->SetObjPosition(3, true);
    // Cued for one answer only, so the first update finds the lamp off and the second finds the
    // emulator's real state, on.
    Cue("on 1LMPSW? reply 1LMPSW OFF\\r\\n");
    stand->UpdateLamp(CSerialCommand::kSynchronous);
    // "1LMP?" is asked even when the switch is off, as the sent lines show, but its value must not
    // reach the caller.
    EXPECT_EQ(stand->GetLampVolts(), 0.0) << "a lamp switched off has no volts";
    stand->UpdateLamp(CSerialCommand::kSynchronous);
    EXPECT_DOUBLE_EQ(stand->GetLampVolts(), 4.3);
    stand->UpdateObjective(CSerialCommand::kSynchronous);
    EXPECT_EQ(stand->GetObjPosition(), 3);
    stand->SetLightPath(2);
    stand->UpdateLightpath(CSerialCommand::kSynchronous);
    EXPECT_EQ(stand->GetLightPath(), 2);
    // Zero volts sends "1LMPSW OFF" alone, with no "1LMP 0" before it.
    stand->SetLampVolts(0, true);
    Send(kMicroscopeMsgDeleteAll);
    EXPECT_EQ(module->GetBXController()->GetStand(), nullptr);
    StopHost();
    EXPECT_EQ(Sent(),
        (Lines { "1UNIT?", "1UNIT?", "1LOG IN", "1LMP 43", "1LOG OUT", "1LOG IN", "1LMPSW ON", "1LOG OUT", "1LOG IN",
            "1OB 3", "1LOG OUT", "1LMPSW?", "1LMP?", "1LMPSW?", "1LMP?", "1OB?", "1LOG IN", "1PRISM 2", "1LOG OUT",
            "1PRISM?", "1LOG IN", "1LMPSW OFF", "1LOG OUT" }));
}

// A controller that garbles its replies, answers a byte at a time or goes quiet holds no idle pass over 100 ms
// (past the devices' next polls); a quiet one's polls mark its line silent and a focus move then fails at once.
TEST_F(OlympusBXDevicesTest, AGarbledSlowOrQuietControllerHoldsNoIdlePassNorAMove)
{
    StartBX({ "--units", "MU.8,FW1.6,IX2" });
    Send(kMicroscopeMsgRegisterAll);
    Send(kFocusMsgRegisterAll);
    Send(kFilterMsgRegisterAll);
    COlympusBXController* controller = module->GetBXController();
    // Waits for the discovery to finish first, so that the passes measured below include every
    // device's own poll.
    ASSERT_TRUE(RunUntil([&] {
        module->Idle();
        return !controller->GetFilterDevices().empty() && controller->GetFocusDrive() != nullptr;
    }));
    const std::vector<CFilterwheel*> devices = Handed<CFilterwheel>(OSType('fwhl'), kFilterMsgRegister);
    ASSERT_FALSE(devices.empty());
    // The module's idle, and the devices' as the filter manager calls it.
    const auto idle = [&] {
        module->Idle();
        for (CFilterwheel* device : devices)
            device->Idle();
    };
    // "mute" has to come last: the focus move after the loop relies on the line having been marked
    // silent by the polls.
    for (const char* mode : { "garbage 20", "split 20", "mute" })
        LongestIdle(mode, controller->GetQueue(), idle, 400);
    COlympusBXFDrive* drive = controller->GetFocusDrive();
    // FailureOf hands the move's failure back as a value, so QuietAction can judge it along with
    // the time taken.
    QuietAction("focus move", [&] { return quorvex_test::FailureOf([&] { drive->MoveByZPos(-5, false); }); });
}

// A controller that hangs up halfway through answering a focus move fails it with the line's error at once, holds
// no idle pass, and takes the next move once the line is back.
TEST_F(OlympusBXDevicesTest, AControllerThatHangsUpMidReplyFailsTheMoveAndTakesTheNext)
{
    StartBX();
    Send(kFocusMsgRegisterAll);
    COlympusBXFDrive* drive = module->GetBXController()->GetFocusDrive();
    ASSERT_NE(drive, nullptr);
    // Gives the drive a known position before the move that is going to be cut off.
    drive->UpdateZPosition(false);
    // The time-out is 480 ticks at 60 a second, 8 seconds; the failure has to come from the broken
    // line and not from waiting that long.
    HangUpMidReply([&] { return quorvex_test::FailureOf([&] { drive->MoveByZPos(-5, false); }); },
        [&] { module->Idle(); }, 480.0 / 60, "2MOV"); // a move's time-out
    // What the drive believes after the moves is kept and compared with a fresh reading, so a step
    // counted for the failed move would show.
    const long after = drive->GetAbsoluteZPosition();
    drive->UpdateZPosition(false);
    EXPECT_EQ(drive->GetAbsoluteZPosition(), after) << "the drive knows where the stand is";
}
