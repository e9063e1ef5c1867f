// The Zeiss focus drive and microscope stand on the emulator: moves as the older drives need them, the user zero
// kept between runs, the lamp, the light path and the nosepiece.
#include "CZeissCommand.h"
#include "CZeissFDrive.h"
#include "CZeissMicroscope.h"
#include "MZeissAxioImagerFocusDrive.h"
#include "ZeissStandFixture.h"
#include "foundation/CFloatVariable.h"
#include "foundation/Failure.h"
#include "foundation/Preferences.h"
#include "shared/devices/DeviceManagers.h"
#include "support/AutomationTestRunner.h"
#include "support/FailureOf.h"
#include "support/PrefFileRecords.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

#include <cstdio>

using quorvex_test::AutomationTestRunner;
using quorvex_test::FailureOf;
using zeiss_test::Lines;
using zeiss_test::Watcher;
using zeiss_test::ZeissStandTest;

namespace {

bool IsMove(const std::string& line)
{
    return line.rfind("FPZT", 0) == 0 || line.rfind("FPZR34,", 0) == 0;
}

// The argument counts motor steps, not user units, so a caller applies the drive's scale first.
// The mask keeps the low 24 bits, which writes a negative place in two's complement: -100 becomes
// FPZTFFFF9C.
std::string Steps(long steps)
{
    char text[16];
    std::snprintf(text, sizeof text, "FPZT%06lX", (unsigned long)steps & 0xFFFFFF);
    return text;
}

// Two numbers come back, the zero offset and then the position counted from it. A drive standing
// at 130 with its zero set at 100 therefore reads "100 30".
std::string StoredZero()
{
    return quorvex_test::UnpackedPrefRecords(quorvex_test::PrefFilePath(false), "ZEIf 18100 2i36x");
}

} // namespace

// The scale of 2 turns units into the steps of the expected lines. A downward move first goes 40
// units too low, so the target -10 sends Steps(-100) and then Steps(-20). The rise of 20 units to
// 10 goes straight there, while the short rises of 5 and 1 units stand between an FPZR34 line with
// 180 or 255 and one with 100.
TEST_F(ZeissStandTest, AnOlderDriveArrivesFromBelowAndCreepsToItsTarget)
{
    Start();
    EXPECT_EQ(Send(kFocusMsgRegisterAll), 0);
    CZeissFDrive* drive = module->GetFocusDrive();
    ASSERT_NE(drive, nullptr);
    EXPECT_EQ(drive->GetScale(), 2.0);
    EXPECT_FALSE(drive->IsNewerFocusType());
    Watcher heard;
    heard.DependUpon(drive);

    drive->MoveToZPos(-10, 0);
    EXPECT_EQ(drive->GetZPosition(), -10);
    EXPECT_EQ(heard.Count(kZPositionChanged), 1) << "only the position reached is told";
    drive->MoveToZPos(10, 0);
    drive->MoveToZPos(15, 0);
    drive->MoveToZPos(16, 0);
    EXPECT_EQ(drive->GetZPosition(), 16);

    // With the emulated drive held fast the attempts run out and the move fails with 18100. The
    // position must stay the 16 reached before, not the 100 asked for.
    Cue("set stuck 1");
    EXPECT_EQ(FailureOf([&] { drive->MoveToZPos(100, 0); }), 18100);
    EXPECT_EQ(drive->GetZPosition(), 16);

    drive->MoveWithVelocity(5, 0);
    drive->MoveWithVelocity(0, 0);
    StopHost();

    Lines expected = { Steps(-100), Steps(-20), Steps(20), "FPZR34,180", Steps(30), "FPZR34,100", "FPZR34,255",
        Steps(32), "FPZR34,100" };
    // Stuck: the approach from 40 below, then 30 attempts creeping up a step at a time, approached afresh at
    // attempts 29, 24, 19, 14, 9 and 4.
    expected.push_back(Steps(120));
    // The creep starts at 200 steps, the target of 100 units. Attempt 30 sends 200; attempt 29
    // sends 120 and 200 again, and attempts 28 to 25 send 201 to 204 before attempt 24 starts
    // afresh. That makes 30 target lines and 6 approaches besides the first.
    long steps = 200;
    for (long c = 30; c >= 1; --c) {
        if (c % 5 == 4) {
            expected.push_back(Steps(120));
            steps = 200;
        }
        expected.push_back(Steps(steps++));
    }
    EXPECT_EQ(Matching(Received(), IsMove), expected);
    EXPECT_EQ(Matching(Received(), [](const std::string& line) { return line.rfind("FPZJ", 0) == 0; }),
        (Lines { "FPZJV00DB", "FPZJ7FFFFF", "FPZJ000000" }))
        << "5 units a second is 10 steps, d = 1: speed code 219; firmware 1.15 moves up with 7FFFFF";
    EXPECT_EQ(Bad(), Lines {});
}

// The target of 100 units at 2.5 steps a unit is 250 steps, FPZT0000FA, sent once without an
// approach from below or an FPZR34 line.
TEST_F(ZeissStandTest, ANewerDriveMovesInOneGoAndSwitchesItsLimitsItsOwnWay)
{
    Start({ "--newer-focus" });
    EXPECT_EQ(Send(kFocusMsgRegisterAll), 0);
    CZeissFDrive* drive = module->GetFocusDrive();
    ASSERT_TRUE(drive->IsNewerFocusType());
    EXPECT_DOUBLE_EQ(drive->GetScale(), 2.5) << "the step size answer 0061A8 over 10000";
    drive->MoveToZPos(100, 0);
    EXPECT_EQ(drive->GetZPosition(), 100);
    drive->SetEnableLimits(false);
    drive->MoveWithVelocity(0, 0);
    StopHost();
    EXPECT_EQ(Matching(Received(), [](const std::string& line) { return line.rfind("FPZ", 0) == 0 && line != "FPZp"; }),
        (Lines { "FPZpm", "FPZM2,1", "FPZFM2", "FPZF+0010", "FPZM6,0", "FPZT0000FA", "FPZt", "FPZF-0010", "FPZSS" }));
}

TEST_F(ZeissStandTest, TheUserZeroIsKeptOnlyOnceTheStandHasBeenRead)
{
    Start();
    EXPECT_EQ(Send(kFocusMsgRegisterAll), 0);
    CZeissFDrive* drive = module->GetFocusDrive();
    // The drive goes to 100 and that place becomes the zero, so the later move to 30 leaves it at
    // 130 by its own count. The record then holds the offset 100 and the position 30.
    drive->MoveToZPos(100, 0);
    drive->ResetZPos(0);
    EXPECT_EQ(drive->GetZPosition(), 0);
    drive->MoveToZPos(30, 0);
    EXPECT_EQ(Send(kFocusMsgDeleteAll), 0);
    EXPECT_EQ(StoredZero(), "100 30\n");
    StopHost();
    delete module;
    module = nullptr;

    // The next run finds the drive where the record says it stood: 30 above the zero.
    peerLines.clear();
    Start();
    EXPECT_EQ(Send(kFocusMsgRegisterAll), 0);
    EXPECT_EQ(module->GetFocusDrive()->GetZPosition(), 30);
    // The emulator starts again with its drive at 0, and 0 - (-30) gives the 30 of the record. The
    // offset is worked out from the drive's reading; the stored 100 is not taken over.
    EXPECT_EQ(module->GetFocusDrive()->GetZeroOffset(), -30);
    StopHost();
    delete module;
    module = nullptr;

    // A run without the stand reads nothing and leaves the record alone.
    peerLines.clear();
    Start({}, false);
    EXPECT_EQ(Send(kFocusMsgRegisterAll), 0);
    // The drive is offered even with no stand on the line, but its position was not read, so the
    // delete-all that follows must not write it over the good record.
    ASSERT_NE(module->GetFocusDrive(), nullptr);
    EXPECT_EQ(Send(kFocusMsgDeleteAll), 0);
    EXPECT_EQ(StoredZero(), "-30 30\n") << "written by the second run";
}

TEST_F(ZeissStandTest, SilentGarbledOrHalfRepliesFailAndLeaveTheDriveUsable)
{
    Start();
    EXPECT_EQ(Send(kFocusMsgRegisterAll), 0);
    CZeissFDrive* drive = module->GetFocusDrive();
    const struct {
        const char* cue;
        long error;
    } cases[] = { { "on FPZp silent 1", 12501 }, { "on FPZp reply PFZZ\\r", 12504 }, { "on FPZp reply PF\\r", 12504 },
        { "on FPZp garbage 1", 12504 } };
    for (const auto& c : cases) {
        Cue(c.cue);
        EXPECT_EQ(FailureOf([&] { drive->UpdateZPosition(0); }), c.error) << c.cue;
    }
    drive->MoveToZPos(20, 0);
    EXPECT_EQ(drive->GetZPosition(), 20);

    // Under the virtual clock too a silent stand runs out the time-out (the line's wait follows real time).
    toolbox::UseVirtualClock(true);
    Cue("on FPZp silent 1");
    // With 1 the query is left pending and the call returns; with 0, as above, it waits and the
    // failure reaches the caller. A pending poll that times out must end by itself and tell the
    // watcher no position.
    drive->UpdateZPosition(1);
    Watcher heard;
    heard.DependUpon(drive);
    EXPECT_TRUE(RunUntil([&] { return !drive->PollPending(); }));
    EXPECT_EQ(heard.Count(kZPositionChanged), 0);
    toolbox::UseVirtualClock(false);
}

TEST_F(ZeissStandTest, TheLampKeepsItsPhotoPresetAndTurnsOffBelowTwoAndAHalfVolts)
{
    Start({ "--type", "XX" });
    EXPECT_EQ(Send(kMicroscopeMsgRegisterAll), 0);
    CZeissMicroscope* stand = module->GetMicroscope();
    ASSERT_NE(stand, nullptr);
    EXPECT_EQ(module->GetMicroscopeType(), 1);

    // The settings cover three ranges: 2.4 V is under the threshold of 2.5 V and reads as 0, 10.6
    // and 10.79 V lie less than 0.3 V from the photo preset of 10.5 V, and 6.0 and 10.2 V are
    // ordinary voltages.
    stand->SetLampVolts(2.4, 0);
    EXPECT_EQ(stand->GetLampVolts(), 0.0);
    stand->SetLampVolts(10.6, 0);
    EXPECT_TRUE(stand->PhotoLampActive());
    EXPECT_EQ(stand->GetLampVolts(), 10.5);
    stand->SetLampVolts(10.79, 0);
    stand->SetLampVolts(6.0, 0);
    EXPECT_FALSE(stand->PhotoLampActive());
    EXPECT_NEAR(stand->GetLampVolts(), 6.0, 0.05);
    // The stand takes whole numbers, 108 for 6.0 V and 209 for 10.2 V, which is about 0.042 V a
    // step. A voltage therefore comes back rounded and is compared within 0.05.
    EXPECT_NEAR(stand->ValueToVolts(stand->VoltsToValue(6.0)), 6.0, 0.05) << "a setting reads back as itself";
    stand->SetLampVolts(10.2, 0);
    EXPECT_FALSE(stand->PhotoLampActive()) << "0.3 V from the preset is outside it";
    StopHost();
    EXPECT_EQ(Matching(Received(),
                  [](const std::string& line) { return line.rfind("HPCT", 0) == 0 || line.rfind("HPCV", 0) == 0; }),
        (Lines { "HPCT6,1", "HPCT8,1", "HPCT6,1", "HPCT7,1", "HPCT9,1", "HPCT6,1", "HPCT8,0", "HPCT6,1", "HPCT7,0",
            "HPCT9,0", "HPCV1,108", "HPCT6,1", "HPCT8,0", "HPCV1,209", "HPCT6,0" }))
        << "the last hands the stand back to its own controls";
}

TEST_F(ZeissStandTest, TheLightPathFollowsThePrismsAndTheNosepieceWaitEnds)
{
    Start();
    EXPECT_EQ(Send(kMicroscopeMsgRegisterAll), 0);
    CZeissMicroscope* stand = module->GetMicroscope();
    ASSERT_TRUE(stand->LightPathAvailable());
    // Two prism replies lead to the same path 3. The order of the rows matters: the last one
    // leaves the stand on path 3, so the SetLightPath(3) after the loop has nothing to send and
    // EPCR1,6 is the one line expected.
    const struct {
        const char* reply;
        long path;
    } prisms[] = { { "on EPPo reply PE13\\r", 5 }, { "on EPPo reply PE22\\r", 3 }, { "on EPPo reply PE33\\r", 3 } };
    for (const auto& p : prisms) {
        Cue(p.reply);
        stand->SendUpdateLightPath(0);
        EXPECT_EQ(stand->GetLightPath(), p.path) << p.reply;
    }
    stand->SetLightPath(3);
    stand->SetLightPath(6);
    EXPECT_EQ(stand->GetLightPath(), 6);

    toolbox::UseVirtualClock(true);
    stand->SetObjPosition(3, 0);
    EXPECT_EQ(stand->GetObjPosition(), 3);
    Cue("set nosepiece-stuck 1");
    EXPECT_EQ(FailureOf([&] { stand->SetObjPosition(5, 0); }), 12503);
    EXPECT_EQ(stand->GetObjPosition(), 3);
    toolbox::UseVirtualClock(false);
    StopHost();
    EXPECT_EQ(
        Matching(Received(), [](const std::string& line) { return line.rfind("EPCR", 0) == 0; }), (Lines { "EPCR1,6" }))
        << "the path it is on is not sent again";
}

TEST_F(ZeissStandTest, TheLampTaskSetsTheAttoArcIntensityWithinItsRange)
{
    Start();
    EXPECT_EQ(Send(kMicroscopeMsgRegisterAll), 0);
    const auto step = [this](AutomationTestRunner& runner) -> MAutomatorTaskData& {
        return runner.AddModuleStep(
            [this](short message, void* data) { return module->DispatchPlugMessage(message, data); }, 1);
    };
    // The values lie below, above and inside the range of 0 to 100: -5 is sent as 0, 150 as 100,
    // and 42.7 loses its fraction and is sent as 42.
    for (double value : { -5.0, 150.0, 42.7 }) {
        AutomationTestRunner runner;
        auto* intensity = new CFloatVariable(CBetterString("intensity"), &runner.Globals(), kVarOwnedByDocument, -1);
        *intensity = value;
        AutomationTestRunner::AddParameter(step(runner), 1, kParamInput, "intensity");
        EXPECT_EQ(runner.Run(), 0) << value;
        EXPECT_EQ(runner.Describe(0), "Set the lamp intensity of active level to \"intensity\" %");
    }
    AutomationTestRunner bare;
    step(bare);
    EXPECT_NE(bare.Run(), 0) << "no intensity to set";
    StopHost();
    EXPECT_EQ(Matching(Received(), [](const std::string& line) { return line.rfind("APCV", 0) == 0; }),
        (Lines { "APCV1,0", "APCV1,100", "APCV1,42" }));
}

// A stand that hangs up halfway through its answer fails the focus query with the line's error at once, holds no
// idle pass, and answers the next once the line is back.
TEST_F(ZeissStandTest, AStandThatHangsUpMidReplyFailsTheQueryAndAnswersTheNext)
{
    Start();
    EXPECT_EQ(Send(kFocusMsgRegisterAll), 0);
    CZeissFDrive* drive = module->GetFocusDrive();
    ASSERT_NE(drive, nullptr);
    // The time-out is kept in ticks, 60 to the second, and the cast to double keeps a fraction
    // that an integer division would drop.
    HangUpMidReply([&] { return FailureOf([&] { drive->UpdateZPosition(0); }); }, [&] { module->Idle(); },
        double(CZeissCommand::kZeissTimeout) / 60, "FPZp");
    drive->MoveToZPos(20, 0);
    EXPECT_EQ(drive->GetZPosition(), 20);
}

// A focus manager that fails after it has taken a drive (its own bookkeeping ran out of memory) may hold it: the
// drive is told as not set up but stays the module's until the delete-all, so that the manager never holds a freed
// drive; one whose line could not be had before it was handed over is deleted as before.
TEST_F(ZeissStandTest, ADriveTheFocusManagerFailedAfterTakingIsKeptUntilDeleteAll)
{
    Start();
    std::vector<CFocusDrive*> held;
    // The drive is noted before the failure is raised, because Failure does not return here. This
    // is the manager that has taken the pointer and then reports an error.
    AddStandIn('focu', [&held](short message, void* data) -> short {
        if (message == kFocusMsgRegister) {
            held.push_back(static_cast<CFocusDrive*>(data));
            Failure(memFullErr, 0);
        }
        return 0;
    });
    EXPECT_EQ(Send(kFocusMsgRegisterAll), 0);
    ASSERT_FALSE(held.empty());
    const std::vector<CFocusDrive*> live = { module->GetFocusDrive(), module->GetAxioImagerFocusDrive() };
    for (CFocusDrive* drive : held) {
        // The pointer is looked up among the module's own drives before it is used, and the
        // assertion ends the test on a miss, so a deleted drive is not dereferenced.
        ASSERT_NE(std::find(live.begin(), live.end(), drive), live.end()) << "the manager holds a deleted drive";
        EXPECT_NE(drive->GetID(), 0u);
    }
    EXPECT_TRUE(Logged("A Zeiss device could not be set up"));
    module->GetFocusDrive()->MoveToZPos(20, 0);
    EXPECT_EQ(module->GetFocusDrive()->GetZPosition(), 20) << "the stand answers the drive kept";
    EXPECT_EQ(Send(kFocusMsgDeleteAll), 0);
    EXPECT_EQ(module->GetFocusDrive(), nullptr);
    EXPECT_EQ(module->GetAxioImagerFocusDrive(), nullptr);
}
