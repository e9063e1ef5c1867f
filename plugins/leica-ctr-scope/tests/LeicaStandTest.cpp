// The Leica CTR stand on the emulator: the search for its rate, the reply check on the line, the status checker and
// the focus drive. Every byte the stand receives is checked by the emulator's report of it.
#include "CLeicaCTRBaudCommand.h"
#include "CLeicaCTRFDrive.h"
#include "LeicaLine.h"
#include "LeicaStandFixture.h"
#include "shared/devices/CFilterwheel.h"
#include "shared/devices/DeviceManagers.h"
#include "shared/serial/CSerialQueue.h"
#include "shared/serial/SerialErrors.h"
#include "support/ExternalTools.h"
#include "support/FailureOf.h"
#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

using leica_test::LeicaStandTest;
using leica_test::Lines;
using quorvex_test::FailureOf;

namespace {

// The probes a search sends before the stand answers at its rate, from a port at 57600: each probe twice at each
// rate that stays silent, "70001" first; at the rate that answers, up to the first probe it answers.
Lines ProbesUntil(long rate, const std::string& answered = "70001")
{
    Lines probes;
    for (long tried : { 57600L, 19200L, 115200L, 57600L, 9600L, 28800L, 2400L, 4800L }) {
        for (const char* probe : { "70001", "70023" }) {
            probes.push_back(probe);
            if (tried == rate && probe == answered)
                return probes;
            probes.push_back(probe);
        }
        if (tried == rate)
            return probes;
    }
    return probes;
}

} // namespace

TEST_F(LeicaStandTest, TheSearchFindsTheStandAtEveryRateAndMovesItTo57600)
{
    for (long rate : { 19200L, 115200L, 9600L, 28800L, 2400L, 4800L }) {
        SCOPED_TRACE(rate);
        Start({ "--rate", std::to_string(rate) });
        ASSERT_TRUE(ComeOnline());
        CLeicaCTRFDrive* drive = nullptr;
        EXPECT_EQ(Send(kFocusMsgRegisterAll), 0);
        drive = module->GetFocusDrive();
        ASSERT_NE(drive, nullptr);
        EXPECT_EQ(FailureOf([&] { drive->UpdateZPosition(0); }), 0) << "the stand answers at 57600";
        StopHost();
        Lines expected = ProbesUntil(rate);
        expected.push_back("70022 576 0");
        const Lines received = Received();
        ASSERT_GE(received.size(), expected.size());
        EXPECT_EQ(Lines(received.begin(), received.begin() + long(expected.size())), expected);
        EXPECT_EQ(LastSpeed(), "speed 57600 baud");
        delete module;
        module = nullptr;
        peerLines.clear();
    }
}

TEST_F(LeicaStandTest, AStandAtThePortsRateIsOnlyProbedAndOneThatRefusesTheSwitchStaysAtItsRate)
{
    Start({ "--rate", "57600" });
    ASSERT_TRUE(ComeOnline());
    EXPECT_TRUE(RunUntil([] {
        const Lines info = LogLines(leica::kLogInfo);
        return std::find(info.begin(), info.end(), "Leica CTR unit: DM6000B, version 1.40.") != info.end();
    }));
    StopHost();
    Lines received = Received();
    EXPECT_EQ(received, (Lines { "70001", "70001", "70002" })) << "the probe, then the stand's identification";
    delete module;
    module = nullptr;
    peerLines.clear();

    Start({ "--rate", "9600", "--refuse-switch" });
    ASSERT_TRUE(ComeOnline());
    EXPECT_EQ(Send(kFocusMsgRegisterAll), 0);
    EXPECT_EQ(FailureOf([&] { module->GetFocusDrive()->UpdateZPosition(0); }), 0);
    StopHost();
    Lines expected = ProbesUntil(9600);
    expected.push_back("70022 576 0");
    received = Received();
    ASSERT_GE(received.size(), expected.size());
    EXPECT_EQ(Lines(received.begin(), received.begin() + long(expected.size())), expected);
    EXPECT_EQ(LastSpeed(), "speed 9600 baud");
}

// A stand that ignores the type query is still found by the version query after it.
TEST_F(LeicaStandTest, AStandThatIgnoresTheFirstProbeIsFoundByTheSecond)
{
    Start({ "--rate", "9600", "--ignores", "70001" });
    ASSERT_TRUE(ComeOnline());
    StopHost();
    Lines expected = ProbesUntil(9600, "70023");
    expected.push_back("70022 576 0");
    const Lines received = Received();
    ASSERT_GE(received.size(), expected.size());
    EXPECT_EQ(Lines(received.begin(), received.begin() + long(expected.size())), expected);
}

TEST_F(LeicaStandTest, AStandThatAnswersAtNoRateFailsTheSearchAfterTheLastRate)
{
    Start({ "--rate", "57600" }, true);
    Cue("set mute 1");
    CLeicaCTRBaudCommand search;
    search.SetType(CSerialCommand::kSynchronous);
    search.SetLogErrors(false);
    EXPECT_EQ(FailureOf([&] { module->GetStatusChecker()->SendCommand(&search); }), kErrSerialTimeout);
    EXPECT_FALSE(module->GetStatusChecker()->IsOnline());
    module->Idle();
    EXPECT_FALSE(module->StandInitialised());
    EXPECT_EQ(search.GetError(), kErrSerialTimeout);
}

// A stand the user has given no port is asked nothing, and its devices are set up without a failure being told.
TEST_F(LeicaStandTest, WithoutAPortNothingIsPostedNorFailed)
{
    Start({}, false);
    for (short message : { short(kFocusMsgRegisterAll), short(kStageMsgRegisterAll),
             short(kMicroscopeMsgRegisterAll), short(kFilterMsgRegisterAll) })
        EXPECT_EQ(Send(message), 0);
    for (int n = 0; n < 5; ++n)
        module->Idle();
    EXPECT_FALSE(module->GetStatusChecker()->IsOnline());
    EXPECT_NE(module->GetFocusDrive(), nullptr);
    EXPECT_FALSE(Logged("could not be set up"));
    StopHost();
    EXPECT_TRUE(Received().empty());
}

TEST_F(LeicaStandTest, RepliesOfOtherCommandsNewsAndErrorsOnTheLine)
{
    Start({ "--rate", "57600" });
    ASSERT_TRUE(ComeOnline());
    CSerialDevice& line = *module->GetStatusChecker();
    const auto ask = [&](const char* text, long* result = nullptr) {
        return FailureOf([&] {
            CLeicaCTRCommand command;
            leica::Ask(line, command, text);
            if (result)
                *result = command.GetResult();
        });
    };
    long result = 0;
    Cue("on 71023 reply $71 news\\r71023 55\\r");
    EXPECT_EQ(ask("71023\r", &result), 0);
    EXPECT_EQ(result, 55) << "the stand's news line is skipped";
    Cue("on 78022 reply 78301\\r");
    EXPECT_EQ(ask("78022 3\r"), 0);
    Cue("on 71022 reply 71301\\r");
    EXPECT_EQ(ask("71022 10\r"), 23404);
    Cue("on 71023 reply 78023 4\\r");
    EXPECT_EQ(ask("71023\r"), kErrSerialBadReply);
    Cue("on 71023 garbage");
    EXPECT_EQ(ask("71023\r"), kErrSerialBadReply);
    Cue("on 71023 silent");
    EXPECT_EQ(ask("71023\r"), kErrSerialTimeout);
    EXPECT_EQ(ask("71023\r", &result), 0) << "the stand stays usable";
    EXPECT_EQ(result, 0);
}

TEST_F(LeicaStandTest, TheFocusDriveMovesInStepsFromTheStandsReference)
{
    Start({ "--rate", "57600" });
    ASSERT_TRUE(ComeOnline());
    EXPECT_EQ(Send(kFocusMsgRegisterAll), 0);
    CLeicaCTRFDrive* drive = module->GetFocusDrive();
    ASSERT_EQ((Handed<CFocusDrive>('focu', kFocusMsgRegister)), (std::vector<CFocusDrive*> { drive }));
    EXPECT_NEAR(drive->GetResolution(), 1 / 0.0153, 1e-9);
    EXPECT_EQ(drive->StepsOf(-100), -654) << "halves and more away from zero";
    EXPECT_EQ(drive->SpeedOf(10), 2614);
    EXPECT_EQ(drive->SpeedOf(10000000), 1677721);
    EXPECT_EQ(drive->SpeedOf(-10000000), -1677721);

    drive->MoveToZPos(100, 0);
    EXPECT_EQ(drive->GetAbsoluteZPosition(), 100) << "654 steps";
    drive->MoveToZPos(100, 0);
    drive->MoveByZPos(-50, 0);
    EXPECT_EQ(drive->GetZPosition(), 50);
    drive->MoveByZPos(0, 0);
    EXPECT_EQ(FailureOf([&] { drive->MoveByZPos(0, 1); }), 0);
    EXPECT_EQ(drive->GetZPosition(), 50);
    drive->ResetZPos(0);
    EXPECT_EQ(drive->GetReferencePosition(), 50);
    EXPECT_EQ(drive->GetZPosition(), 0);
    drive->MoveWithVelocity(10000000, 0);
    drive->MoveWithVelocity(0, 0);
    EXPECT_EQ(Send(kFocusMsgDeleteAll), 0);

    // The reference position outlives the drive in its record: 32 bits, big-endian, and 40 zero bytes.
    Handle kept = GetPrefResource('LCTf', 23400, kUserPrefLevel);
    ASSERT_NE(kept, nullptr);
    const std::string bytes(*kept, size_t(GetHandleSize(kept)));
    DisposeHandle(kept);
    const std::string file = quorvex_test::TestHome().MakeFolder("lctf") + "/LCTf";
    std::ofstream(file, std::ios::binary) << bytes;
    EXPECT_EQ(quorvex_test::CommandOutput(
                  "python3 -c \"import struct,sys; print(struct.unpack('>i40s', open(sys.argv[1],'rb').read()) == (50, "
                  "bytes(40)))\" "
                  + file),
        "True\n");
    EXPECT_EQ(Send(kFocusMsgRegisterAll), 0);
    EXPECT_EQ(module->GetFocusDrive()->GetReferencePosition(), 50);

    StopHost();
    const Lines received = Received();
    const Lines moves = SerialPeerHost::Matching(received, [](const std::string& line) {
        for (const char* move : { "71021", "71022", "71024", "71025", "71038" }) {
            if (line.rfind(move, 0) == 0)
                return true;
        }
        return false;
    });
    EXPECT_EQ(moves, (Lines { "71022 654", "71024 -327", "71038", "71025 1677721", "71021" }))
        << "a move to where the drive stands, or by nothing, is over at once";
    EXPECT_NE(std::find(received.begin(), received.end(), "71042"), received.end());
}

// A reference that cannot be saved as the drive goes (a full disk at quit) leaves the one stored before, without
// the failure escaping the drive's destructor.
TEST_F(LeicaStandTest, AFocusReferenceThatCannotBeSavedLeavesTheOneStoredBefore)
{
    Start({ "--rate", "57600" });
    ASSERT_TRUE(ComeOnline());
    EXPECT_EQ(Send(kFocusMsgRegisterAll), 0);
    CLeicaCTRFDrive* drive = module->GetFocusDrive();
    drive->MoveToZPos(50, 0);
    drive->ResetZPos(0);
    EXPECT_EQ(Send(kFocusMsgDeleteAll), 0);
    EXPECT_EQ(Send(kFocusMsgRegisterAll), 0);
    drive = module->GetFocusDrive();
    ASSERT_EQ(drive->GetReferencePosition(), 50);
    drive->MoveByZPos(-30, 0);
    drive->ResetZPos(0);
    {
        quorvex_test::FileSizeLimit full(64);
        EXPECT_EQ(Send(kFocusMsgDeleteAll), 0);
    }
    EXPECT_EQ(Send(kFocusMsgRegisterAll), 0);
    EXPECT_EQ(module->GetFocusDrive()->GetReferencePosition(), 50);
}

TEST_F(LeicaStandTest, ADMI6000StandReportingItsStepInNanometresGetsItsOwnStep)
{
    Start({ "--rate", "57600", "--model", "DMI6000B", "--step", "15.3" });
    ASSERT_TRUE(ComeOnline());
    EXPECT_EQ(Send(kFocusMsgRegisterAll), 0);
    EXPECT_NEAR(module->GetFocusDrive()->GetResolution(), 1 / 0.01521484375, 1e-9);
    const Lines info = LogLines(leica::kLogInfo);
    EXPECT_NE(
        std::find(info.begin(), info.end(), "The Leica focus drive moves 0.0152148 micrometres a step."), info.end());
    EXPECT_NE(std::find(info.begin(), info.end(), "Leica CTR unit: DMI6000B, version 1.40."), info.end());
}

TEST_F(LeicaStandTest, AStepSizeOfZeroKeepsTheDefault)
{
    Start({ "--rate", "57600", "--step", "0" });
    ASSERT_TRUE(ComeOnline());
    EXPECT_EQ(Send(kFocusMsgRegisterAll), 0);
    EXPECT_DOUBLE_EQ(module->GetFocusDrive()->GetResolution(), CLeicaCTRFDrive::kDefaultResolution);
}

// A stand that goes quiet once online is heard out by the focus drive's idle poll: no idle pass holds the program,
// offering the filters asks no unit in turn and a focus move fails at once; once the stand answers, the move goes.
TEST_F(LeicaStandTest, AStandThatWentQuietCostsNoTimeOutsInTurn)
{
    Start({ "--rate", "57600" });
    ASSERT_TRUE(ComeOnline());
    EXPECT_EQ(Send(kFocusMsgRegisterAll), 0);
    CLeicaCTRFDrive* drive = module->GetFocusDrive();
    ASSERT_NE(drive, nullptr);
    CSerialQueue* queue = drive->GetQueue();
    LongestIdle("set mute 1", queue, [&] { module->Idle(); }, 300);
    ASSERT_TRUE(queue->IsSilent());
    const double offering = SerialPeerHost::Seconds([&] { EXPECT_EQ(Send(kFilterMsgRegisterAll), 0); });
    RecordProperty("filter offers, quiet stand", std::to_string(offering));
    EXPECT_LT(offering, 0.1);
    EXPECT_TRUE(module->GetFilterDevices().empty());
    QuietAction("focus move", [&] {
        const long error = FailureOf([&] { drive->MoveToZPos(100, 0); });
        EXPECT_EQ(error, kErrSerialTimeout);
        return error;
    });

    Cue("set mute 0");
    for (int n = 0; n < 300 && queue->IsSilent(); ++n) {
        module->Idle();
        CThread::SleepTicks(1);
    }
    EXPECT_FALSE(queue->IsSilent());
    EXPECT_EQ(FailureOf([&] { drive->MoveToZPos(100, 0); }), 0);
    EXPECT_EQ(drive->GetZPosition(), 100);
}

// A stand that never answers is asked for no unit when the filter manager invites it: its devices are offered once
// it has answered.
TEST_F(LeicaStandTest, AStandThatNeverAnswersIsNotAskedForEachUnit)
{
    Start({ "--rate", "57600" }, true);
    Cue("set mute 1");
    module->Idle();
    const double offering = SerialPeerHost::Seconds([&] { EXPECT_EQ(Send(kFilterMsgRegisterAll), 0); });
    RecordProperty("filter offers, stand never online", std::to_string(offering));
    EXPECT_LT(offering, 0.1);
    EXPECT_TRUE(module->GetFilterDevices().empty());
    Cue("set mute 0");
    ASSERT_TRUE(ComeOnline());
    EXPECT_FALSE(module->GetFilterDevices().empty()) << "offered once the stand answered";
}

// A stand that hangs up halfway through answering a focus move fails it with the line's error at once and takes
// the next move once the line is back; one that garbles its replies or answers a byte at a time once online holds
// no idle pass over 100 ms, and is not taken for a silent one.
TEST_F(LeicaStandTest, AHungUpGarbledOrSlowStandHoldsNoIdlePass)
{
    Start({ "--rate", "57600" });
    ASSERT_TRUE(ComeOnline());
    EXPECT_EQ(Send(kFocusMsgRegisterAll), 0);
    EXPECT_EQ(Send(kFilterMsgRegisterAll), 0);
    CLeicaCTRFDrive* drive = module->GetFocusDrive();
    ASSERT_NE(drive, nullptr);
    HangUpMidReply([&] { return FailureOf([&] { drive->MoveToZPos(100, 0); }); }, [&] { module->Idle(); },
        double(CLeicaCTRFDrive::kMoveToTimeout) / 60, "71022");
    EXPECT_EQ(drive->GetAbsoluteZPosition(), 100);
    for (const char* mode : { "garbage 20", "split 20" })
        LongestIdle(mode, drive->GetQueue(), [&] { module->Idle(); }, 300);
}
