// The older Leica stand on the emulator: coming online, the stand type and versions, the focus drive and the filter
// devices. Every byte the stand receives is checked by the emulator's report of it.
#include "CLeicaAperture.h"
#include "CLeicaFDrive.h"
#include "CLeicaFilterwheel.h"
#include "CLeicaShutter.h"
#include "LeicaStandFixture.h"
#include "shared/devices/DeviceManagers.h"
#include "shared/serial/CSerialCommand.h"
#include "support/FailureOf.h"

#include <gtest/gtest.h>

using leica_test::LeicaStandTest;
using leica_test::Lines;
using leica_test::Watcher;
using quorvex_test::FailureOf;

TEST_F(LeicaStandTest, ComesOnlineReadsItsTypeLogsItsVersionsAndSwitchesAcknowledgeOn)
{
    Start();
    ASSERT_TRUE(ComeOnline());
    EXPECT_EQ(module->GetStandType(), CLeicaStatusChecker::kDMRXA);
    const Lines info = LogLines(CLeicaHardware::kLogInfo);
    EXPECT_TRUE(Has(info, "The Leica stand DMRXA is online: firmware V2.41.")) << info.size();
    EXPECT_TRUE(LogLines(CLeicaHardware::kLogWarning).empty());
    StopHost();
    const Lines received = Received();
    EXPECT_EQ(received.at(0), "50013") << "the first poll at start-up";
    EXPECT_TRUE(Has(received, "500301"));
    EXPECT_EQ(Bad(), Lines {});
}

// DMRXA2 begins with DMRXA but counts as another stand, so a matching start is not enough, while
// the blanks around DMIRBE are ignored. The third stand gives no type: it still comes online, yet
// 500301 is not sent to it.
TEST_F(LeicaStandTest, TheTypeComparisonIsExactAndAStandWithoutTypeGetsNoAcknowledge)
{
    const struct {
        std::vector<std::string> options;
        long type;
        bool ack;
    } cases[] = { { { "--model", "DMRXA2" }, CLeicaStatusChecker::kOtherStand, true },
        { { "--model", " DMIRBE " }, CLeicaStatusChecker::kDMIRBE, true },
        { { "--no-type" }, CLeicaStatusChecker::kNoAnswer, false } };
    for (const auto& c : cases) {
        Start(c.options);
        ASSERT_TRUE(ComeOnline());
        EXPECT_EQ(module->GetStandType(), c.type) << c.options.back();
        StopHost();
        EXPECT_EQ(Has(Received(), "500301"), c.ack) << c.options.back();
        // Start puts a new module and record over the old pointers, and TearDown deletes just the
        // last module, so each round removes its own while its record still exists. The lines are
        // cleared as well: a 500301 left from the first two rounds would make the third fail.
        delete module;
        module = nullptr;
        peerLines.clear();
    }
}

TEST_F(LeicaStandTest, AnOldDMIRBEFirmwareIsWarnedOf)
{
    for (const char* firmware : { "V2.40", "V2.41" }) {
        Start({ "--model", "DMIRBE", "--firmware", firmware });
        ASSERT_TRUE(ComeOnline());
        EXPECT_EQ(LogLines(CLeicaHardware::kLogWarning).size(), std::string(firmware) == "V2.40" ? 1u : 0u) << firmware;
        StopHost();
        delete module;
        module = nullptr;
        peerLines.clear();
    }
}

TEST_F(LeicaStandTest, TwoFailedPollsKeepTheStandOnlineTheThirdTakesItOffline)
{
    Start();
    ASSERT_TRUE(ComeOnline());
    CLeicaStatusChecker* checker = module->GetStatusChecker();
    // The results are handed to the checker directly and the module is not idled in between, so
    // the count depends on these calls alone.
    checker->CommandFailed();
    checker->CommandFailed();
    EXPECT_TRUE(checker->IsOnline());
    checker->CommandFailed();
    EXPECT_FALSE(checker->IsOnline());
    checker->CommandFailed();
    checker->CommandOK();
    EXPECT_TRUE(checker->IsOnline()) << "one answer brings it back";
    EXPECT_EQ(checker->GetFailures(), 0);
}

TEST_F(LeicaStandTest, TheFilterDevicesTheStandHasAreOfferedOnceTheFilterManagerAsked)
{
    Start();
    // The units are set before the module first idles. Unit 67 carries wheel 1 and shutter 1, unit
    // 64 diaphragm 1, which makes the three registrations counted below.
    Cue("set units 67,64");
    ASSERT_TRUE(ComeOnline());
    EXPECT_EQ(module->GetFilterwheel(1), nullptr) << "not asked yet";
    EXPECT_EQ(Send(kFilterMsgRegisterAll), 0);
    ASSERT_NE(module->GetFilterwheel(1), nullptr);
    EXPECT_EQ(module->GetFilterwheel(2), nullptr) << "unit 12 not fitted";
    ASSERT_NE(module->GetShutter(1), nullptr);
    EXPECT_EQ(module->GetShutter(2), nullptr);
    ASSERT_NE(module->GetAperture(1), nullptr);
    EXPECT_EQ(module->GetAperture(2), nullptr);
    EXPECT_EQ(Handed<CFilterwheel>('fwhl', kFilterMsgRegister).size(), 3u);
    EXPECT_EQ(module->GetFilterwheel(1)->GetID(), UInt32('LMf1'));
    EXPECT_EQ(module->GetShutter(1)->GetID(), UInt32('LMs1'));
    EXPECT_EQ(module->GetAperture(1)->GetElementCount(), 90);
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    const Lines errors = LogLines(CLeicaHardware::kLogError);
    EXPECT_TRUE(errors.empty()) << errors.front();

    // Unit 12 is fitted later: the next registration adds what is missing and keeps the others.
    Cue("set units 67,12,64,65");
    CLeicaFilterwheel* first = module->GetFilterwheel(1);
    EXPECT_EQ(Send(kFilterMsgRegisterAll), 0);
    EXPECT_EQ(module->GetFilterwheel(1), first);
    ASSERT_NE(module->GetFilterwheel(2), nullptr);
    EXPECT_EQ(module->GetFilterwheel(2)->GetElementCount(), 8);
    // The count runs from the start of the test: three earlier registrations plus wheel 2, shutter
    // 2 and diaphragm 2 make 6. Offering the kept devices again would give 9.
    EXPECT_EQ(Handed<CFilterwheel>('fwhl', kFilterMsgRegister).size(), 6u);
    EXPECT_EQ(Send(kFilterMsgDeleteAll), 0);
    EXPECT_EQ(module->GetFilterwheel(1), nullptr);
    StopHost();
    const Lines received = Received();
    EXPECT_TRUE(Has(received, "670122")) << "the shutter link switched off";
    EXPECT_TRUE(Has(received, "12001"));
    EXPECT_EQ(Bad(), Lines {});
}

// Units that did not answer the filter manager's invitation are not asked again when idle time next sees the stand
// online: no idle pass waits on them.
TEST_F(LeicaStandTest, UnitsThatDidNotAnswerAreNotAskedAgainInIdleTime)
{
    Start();
    Cue("set units 67");
    // Units that are not fitted now give no reply, so asking one costs a full timeout, and that
    // wait would show up in the longest idle pass measured below.
    Cue("set missing silent");
    ASSERT_TRUE(ComeOnline());
    EXPECT_EQ(Send(kFilterMsgRegisterAll), 0);
    ASSERT_NE(module->GetFilterwheel(1), nullptr);
    EXPECT_EQ(module->GetFilterwheel(2), nullptr);
    const double longest = Longest(30, [&] {
        module->Idle();
        CThread::SleepTicks(1);
    });
    RecordProperty("longest idle after the offer, seconds", std::to_string(longest));
    // Each measured pass also sleeps one tick, a sixtieth of a second, so the limit is 0.1 s for
    // the idle work plus that tick, about 0.117 s.
    EXPECT_LT(longest, 0.1 + 1.0 / 60);
    EXPECT_EQ(Handed<CFilterwheel>('fwhl', kFilterMsgRegister).size(), 2u) << "wheel 1 and its shutter";
}

TEST_F(LeicaStandTest, DevicesThatDidNotAnswerAreOfferedAgainAtTheNextComingOnline)
{
    Start();
    Cue("set units none");
    ASSERT_TRUE(ComeOnline());
    EXPECT_EQ(Send(kFilterMsgRegisterAll), 0);
    EXPECT_TRUE(Handed<CFilterwheel>('fwhl', kFilterMsgRegister).empty());
    EXPECT_EQ(module->GetShutter(1), nullptr);

    // The stand goes away and comes back with its units switched on.
    Cue("set units 67,12,64,65");
    CLeicaStatusChecker* checker = module->GetStatusChecker();
    // Three failures are what takes the stand offline. The idle pass after them runs while the
    // checker is offline, so the module can see the stand go before it returns.
    for (int n = 0; n < 3; ++n)
        checker->CommandFailed();
    module->Idle();
    ASSERT_FALSE(checker->IsOnline());
    toolbox::UseVirtualClock(true);
    // The clock is moved on by 301 ticks, 301 * 1000000 / 60 = 5016666 microseconds, instead of
    // being waited for. Real time returns once the stand is online.
    toolbox::AdvanceClock(301 * 1000000ULL / 60);
    ASSERT_TRUE(ComeOnline());
    toolbox::UseVirtualClock(false);
    // ComeOnline stops as soon as the checker is online; one more pass leaves room for the offer.
    // The first invitation registered nothing, so the 6 come from this one.
    module->Idle();
    EXPECT_EQ(Handed<CFilterwheel>('fwhl', kFilterMsgRegister).size(), 6u);
    EXPECT_NE(module->GetShutter(2), nullptr);
}

TEST_F(LeicaStandTest, WheelsShuttersAndDiaphragmsFollowTheStand)
{
    Start();
    ASSERT_TRUE(ComeOnline());
    ASSERT_EQ(Send(kFilterMsgRegisterAll), 0);
    CLeicaFilterwheel* wheel = module->GetFilterwheel(2);
    CLeicaShutter* shutter = module->GetShutter(1);
    CLeicaAperture* aperture = module->GetAperture(2);
    ASSERT_TRUE(wheel && shutter && aperture);
    // The watchers are attached after registration, so notices from setting up are not counted,
    // and being locals they go before TearDown deletes the devices they watch.
    Watcher heardWheel, heardShutter, heardAperture;
    heardWheel.DependUpon(wheel);
    heardShutter.DependUpon(shutter);
    heardAperture.DependUpon(aperture);

    wheel->SetFilterPosition(7, CSerialCommand::kSynchronous);
    EXPECT_EQ(wheel->GetFilterPosition(), 7);
    EXPECT_EQ(heardWheel.Count(kFilterPositionChanged), 1);

    shutter->SetShutterState(kShutterOpen, CSerialCommand::kSynchronous);
    EXPECT_EQ(shutter->GetShutterState(), kShutterOpen);
    EXPECT_EQ(heardShutter.Count(kShutterSetOpen), 1);

    aperture->SetAperture(50, CSerialCommand::kSynchronous);
    EXPECT_TRUE(RunUntil([&] { return heardAperture.Count(kApertureChanged) >= 1; }))
        << "told after every setting, the value unchanged";
    aperture->SetAperture(30, CSerialCommand::kSynchronous);
    EXPECT_EQ(aperture->GetAperture(), 30);
    StopHost();
    const Lines received = Received();
    // A line is a two-digit unit, a three-digit command and, where there is one, a value: 120027
    // is unit 12, command 002, position 7, and 6500230 is unit 65, command 002, value 30.
    EXPECT_TRUE(Has(received, "120027"));
    EXPECT_TRUE(Has(received, "12010"));
    EXPECT_TRUE(Has(received, "670121"));
    EXPECT_TRUE(Has(received, "6500230"));
    EXPECT_EQ(Bad(), Lines {});
}

TEST_F(LeicaStandTest, AShutterThatNeverConfirmsFailsBusyAndKeepsItsConfirmedState)
{
    Start();
    ASSERT_TRUE(ComeOnline());
    ASSERT_EQ(Send(kFilterMsgRegisterAll), 0);
    CLeicaShutter* shutter = module->GetShutter(2);
    ASSERT_NE(shutter, nullptr);
    Watcher heard;
    heard.DependUpon(shutter);
    toolbox::UseVirtualClock(true);
    Cue("set shutter-stuck 1");
    EXPECT_EQ(FailureOf([&] { shutter->SetShutterState(kShutterOpen, CSerialCommand::kSynchronous); }), 12503);
    EXPECT_EQ(shutter->GetShutterState(), kShutterClosed) << "nobody acquires in the dark";
    EXPECT_EQ(heard.Count(kShutterSetOpen), 0);

    // A refused change fails the same way.
    Cue("set shutter-stuck 0");
    // The doubled backslash hands the emulator a backslash and an r as text, not a carriage
    // return. The cue serves one change: the last call, with no further cue, succeeds.
    Cue("on 12012 reply 00998\\r");
    EXPECT_EQ(FailureOf([&] { shutter->SetShutterState(kShutterOpen, CSerialCommand::kSynchronous); }), 12503);
    EXPECT_EQ(shutter->GetShutterState(), kShutterClosed);
    toolbox::UseVirtualClock(false);
    shutter->SetShutterState(kShutterOpen, CSerialCommand::kSynchronous);
    EXPECT_EQ(shutter->GetShutterState(), kShutterOpen);
    EXPECT_EQ(heard.Count(kShutterSetOpen), 1);
}

TEST_F(LeicaStandTest, TheFocusDriveMovesAtASpeedAndKeepsItsZero)
{
    Start();
    ASSERT_TRUE(ComeOnline());
    ASSERT_EQ(Send(kFocusMsgRegisterAll), 0);
    CLeicaFDrive* drive = module->GetFocusDrive();
    ASSERT_NE(drive, nullptr);
    EXPECT_TRUE(drive->SupportsVelocity());
    // These calls are checked by what was sent: the list at the end has command 004 with 255 and
    // with 0, and 60006.
    drive->MoveWithVelocity(12000, false);
    drive->MoveWithVelocity(-60, false);
    drive->MoveWithVelocity(0, false);

    Cue("set moving 2");
    drive->MoveToZPos(1500, false);
    drive->UpdateZPosition(false);
    EXPECT_EQ(drive->GetZPosition(), 1500);
    // The reset does not move the drive but takes its absolute 1500 as the new zero. The move by
    // -200 then ends at 1300 absolute, which reads as 1300 - 1500 = -200.
    drive->ResetZPos(false);
    EXPECT_EQ(drive->GetZPosition(), 0);
    drive->MoveByZPos(-200, false);
    drive->UpdateZPosition(false);
    EXPECT_EQ(drive->GetZPosition(), -200);
    EXPECT_EQ(drive->GetAbsoluteZPosition(), 1300);

    // A garbled position reply fails on the line and changes nothing; the drive goes on.
    Watcher heard;
    // Attached after the moves: of the five updates from here on, three fail and two succeed,
    // which gives the count of 2, although the position is -200 both times.
    heard.DependUpon(drive);
    Cue("on 60010 garbage 1");
    EXPECT_EQ(FailureOf([&] { drive->UpdateZPosition(false); }), 12504);
    EXPECT_EQ(heard.Count(kZPositionChanged), 0);
    drive->UpdateZPosition(false);
    EXPECT_EQ(drive->GetZPosition(), -200);
    Cue("on 60010 silent 1");
    EXPECT_EQ(FailureOf([&] { drive->UpdateZPosition(false); }), 12501);
    Cue("on 60010 reply 600\\r");
    EXPECT_EQ(FailureOf([&] { drive->UpdateZPosition(false); }), 12504) << "shorter than the five digits";
    drive->UpdateZPosition(false);
    EXPECT_EQ(drive->GetZPosition(), -200);
    EXPECT_EQ(heard.Count(kZPositionChanged), 2) << "told at every answer, never at a failed one";

    // A second invitation keeps the registered drive.
    EXPECT_EQ(Send(kFocusMsgRegisterAll), 0);
    EXPECT_EQ(module->GetFocusDrive(), drive);
    EXPECT_EQ(Handed<CFocusDrive>('focu', kFocusMsgRegister).size(), 1u);
    EXPECT_EQ(Send(kFocusMsgDeleteAll), 0);
    // Read after the drive was deleted, so the zero outlives it. The layout i40x takes a four-byte
    // integer and skips the 40 bytes behind it.
    EXPECT_EQ(Stored("LICf 18900 i40x"), "1500\n") << "the reference position, big-endian";
    StopHost();
    const Lines received = Received();
    for (const char* line : { "60004255", "600040", "60006", "600021500", "60003-200", "60011" })
        EXPECT_TRUE(Has(received, line)) << line;
}

TEST_F(LeicaStandTest, AnOlderStandFocusesOnItsOwnUnitWithoutMotion)
{
    Start({ "--no-type" });
    ASSERT_TRUE(ComeOnline());
    ASSERT_EQ(Send(kFocusMsgRegisterAll), 0);
    CLeicaFDrive* drive = module->GetFocusDrive();
    ASSERT_NE(drive, nullptr);
    EXPECT_FALSE(drive->SupportsVelocity());
    drive->MoveByZPos(500, false);
    drive->MoveToZPos(550, false);
    drive->UpdateZPosition(false);
    EXPECT_EQ(drive->GetZPosition(), 550);
    StopHost();
    const Lines received = Received();
    // Command numbers differ from the newer focus unit: here 50002 moves by a distance and 50001
    // to a position, whereas on unit 60 command 002 goes to a position and 003 by a distance.
    // Moving by 500 and then to 550 ends at 550, not 1050.
    for (const char* line : { "50002500", "50001550", "50008" })
        EXPECT_TRUE(Has(received, line)) << line;
    EXPECT_FALSE(Has(received, "60011"));
}
