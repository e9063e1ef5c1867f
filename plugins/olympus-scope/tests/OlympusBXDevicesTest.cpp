// The BX or IX2 controller's turrets and shutters on its emulator: each move between its unit's log-in and
// log-out followed by a query, and the idle polls that report what changed at the stand.
#include "COlympusBXShutter.h"
#include "COlympusBXTurret.h"
#include "OlympusFixture.h"
#include "shared/serial/CSerialCommand.h"
#include "toolbox/base/Clock.h"

#include <gtest/gtest.h>

using olympus_test::Lines;
using olympus_test::OlympusTest;

namespace {

using OlympusBXDevicesTest = OlympusTest;

} // namespace

TEST_F(OlympusBXDevicesTest, ATurretMovesBetweenLogInAndLogOutAndReportsAPositionChangedByHand)
{
    StartBX();
    {
        COlympusBXTurret turret("1MU", 8, 1, "Cube");
        turret.InitialiseSerialComms();
        EXPECT_EQ(turret.GetID(), UInt32('BXFW') + 1);
        EXPECT_EQ(turret.GetElementCount(), 8);
        turret.SetFilterPosition(3, CSerialCommand::kSynchronous);
        EXPECT_EQ(turret.GetFilterPosition(), 3);

        toolbox::UseVirtualClock(true);
        Cue("on 1MU? reply 1MU 5\\r\\n");
        Advance(121);
        turret.Idle();
        turret.Idle();
        EXPECT_TRUE(RunUntil([&] { return turret.GetFilterPosition() == 5; })) << "the poll found the new position";
        Advance(100);
        turret.Idle();
        toolbox::UseVirtualClock(false);
        turret.FinishSerialComms();
    }
    StopHost();
    EXPECT_EQ(Sent(), (Lines { "1LOG IN", "1MU 3", "1LOG OUT", "1MU?", "1MU?" })) << "one poll within 121 ticks";
}

TEST_F(OlympusBXDevicesTest, AShutterOpensWithOutAndClosesWithIn)
{
    StartBX();
    {
        COlympusBXShutter shutter("1SHUTTER", 8, "Shutter");
        shutter.InitialiseSerialComms();
        EXPECT_EQ(shutter.GetID(), UInt32('BXSh') + 8);
        EXPECT_EQ(shutter.GetShutterState(), kShutterOpen);
        shutter.SetShutterState(kShutterClosed, CSerialCommand::kSynchronous);
        EXPECT_EQ(shutter.GetShutterState(), kShutterClosed);
        shutter.SetShutterState(kShutterOpen, CSerialCommand::kSynchronous);
        EXPECT_EQ(shutter.GetShutterState(), kShutterOpen);
        shutter.FinishSerialComms();
    }
    StopHost();
    EXPECT_EQ(Sent(),
        (Lines {
            "1LOG IN", "1SHUTTER IN", "1LOG OUT", "1SHUTTER?", "1LOG IN", "1SHUTTER OUT", "1LOG OUT", "1SHUTTER?" }));
}
