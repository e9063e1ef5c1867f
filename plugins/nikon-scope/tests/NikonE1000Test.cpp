// The E1000 on its emulator: the status checker and the version report, the device set's registrations, the Z
// drive's doubled hexadecimal steps and its zero offset, the lamp's codes, the shutters that change only once the
// stand took their command, and replies that hold no value.
#include "CNikonAperture.h"
#include "CNikonCommand.h"
#include "CNikonCondensor.h"
#include "CNikonFilterBlocks.h"
#include "CNikonFocusDrive.h"
#include "CNikonMacroSlider.h"
#include "CNikonMicroscope.h"
#include "CNikonShutter.h"
#include "CNikonStatusChecker.h"
#include "NikonFixture.h"
#include "NikonLine.h"
#include "shared/serial/CHexidecimal.h"
#include "shared/serial/SerialErrors.h"
#include "support/FailureOf.h"
#include "support/PrefFileRecords.h"
#include "toolbox/base/Clock.h"
#include "toolbox/base/RandomNumbers.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

#include <algorithm>

using nikon_test::Lines;
using nikon_test::NikonTest;
using nikon_test::Watcher;
using quorvex_test::FailureOf;

namespace {

long CountOf(const Lines& lines, const std::string& line)
{
    return long(std::count(lines.begin(), lines.end(), line));
}

} // namespace

TEST_F(NikonTest, TheE1000ComesOnlineLogsItsVersionOnceAndRegistersWhatItHas)
{
    StartE1000({ "--absent", "MLR,NMR" });
    ASSERT_NE(E1000().GetChecker(), nullptr);
    // The stand answers before the filter manager has asked: the report is written once, not on every idle.
    ASSERT_TRUE(IdleUntil([&] { return E1000().GetChecker()->IsOnline(); }));
    ASSERT_TRUE(IdleUntil([&] { return !VersionLines().empty() && !E1000().Busy(); }));
    for (int n = 0; n < 5; ++n) {
        module->Idle();
        CThread::SleepTicks(1);
    }
    EXPECT_EQ(VersionLines(), Lines { "The Nikon E1000 stand has firmware 1.23." });
    EXPECT_TRUE(Handed<CFilterwheel>('fwhl', 12702).empty());

    Send(kMicroscopeMsgRegisterAll);
    Send(kFocusMsgRegisterAll);
    Send(kFilterMsgRegisterAll);
    // Both sets hand over their stand and Z drive, whichever stand answers.
    const auto stands = Handed<CMicroscope>('micr', 8002);
    const auto drives = Handed<CFocusDrive>('focu', 9002);
    ASSERT_EQ(stands.size(), 2u);
    ASSERT_EQ(drives.size(), 2u);
    EXPECT_EQ(stands.front(), E1000().GetMicroscope()) << "the E1000 set hears every message first";
    EXPECT_EQ(drives.front(), E1000().GetFocusDrive());
    EXPECT_EQ(E1000().GetMicroscope()->GetCapabilities(), 39u);
    // Absent parts answer with an empty line and are left out; the others are handed over in the set's order.
    std::vector<UInt32> ids;
    for (CFilterwheel* device : Handed<CFilterwheel>('fwhl', 12702))
        ids.push_back(device->GetID());
    EXPECT_EQ(ids, (std::vector<UInt32> { 'NEs0', 'NNf0', 'NNa0', 'NNa1', 'NNc0' }));
    EXPECT_EQ(E1000().GetMacroSlider(), nullptr);
    // Once the filter manager is there the deferred registration runs: it hands nothing twice.
    module->Idle();
    EXPECT_TRUE(E1000().Busy());
    ASSERT_TRUE(IdleUntil([&] { return !E1000().Busy(); }));
    EXPECT_EQ(Handed<CFilterwheel>('fwhl', 12702).size(), 5u);
    EXPECT_EQ(VersionLines().size(), 1u);
    StopHost();
    EXPECT_EQ(Bad(), Lines {});
}

TEST_F(NikonTest, TheModelComesFromQ1AndAPollWithoutE1000IsAFailure)
{
    StartE1000({ "--model", "E1000M" });
    CNikonStatusChecker* checker = E1000().GetChecker();
    ASSERT_TRUE(IdleUntil([&] { return checker->IsOnline(); }));
    ASSERT_TRUE(IdleUntil([&] { return !VersionLines().empty(); }));
    EXPECT_EQ(checker->GetMicType(), 2);
    EXPECT_EQ(VersionLines(), Lines { "The Nikon E1000M stand has firmware 1.23." });
    // Two failed polls keep it online; the third takes it offline.
    toolbox::UseVirtualClock(true);
    for (int n = 1; n <= 3; ++n) {
        Cue("on Q0 reply Q0:TE2000\\r");
        Advance(501);
        checker->Idle();
        ASSERT_TRUE(RunUntil([&] { return checker->GetFailures() == n || !checker->IsOnline(); }));
        EXPECT_EQ(checker->IsOnline(), n < 3) << n;
    }
}

TEST_F(NikonTest, ZMovesSendTwiceTheAbsolutePositionInSixDigitsAndTargetsBeyondTheTravelAreRefused)
{
    StartE1000();
    Send(kFocusMsgRegisterAll);
    CNikonFocusDrive* drive = E1000().GetFocusDrive();
    ASSERT_NE(drive, nullptr);
    EXPECT_EQ(drive->GetZeroOffset(), 458752);
    drive->MoveToZPos(100, false);
    EXPECT_EQ(drive->GetZPosition(), 100);
    EXPECT_EQ(drive->GetAbsoluteZPosition(), 458852);
    drive->MoveByZPos(0, false);
    drive->MoveByZPos(-5, false);
    drive->MoveByZPos(7, false);
    // The travel: 0 to 0xFFFFFF steps, two a unit.
    EXPECT_EQ(FailureOf([&] { drive->MoveToZPos(-458753, false); }), kBase + short(nikon::kRangeError));
    EXPECT_EQ(FailureOf([&] { drive->MoveToZPos(0x800000 - 458752, false); }), kBase + short(nikon::kRangeError));
    EXPECT_EQ(drive->GetZPosition(), 102) << "a refused target leaves the position";
    drive->MoveToZPos(-458752, false);
    // The field of a negative number is all zeros.
    CHexidecimal negative(-4L);
    negative.width = 6;
    EXPECT_EQ(std::string(negative.GetAsString().View()), "000000");
    // The poll reads twice the position.
    drive->UpdateZPosition(false);
    EXPECT_EQ(drive->GetAbsoluteZPosition(), 0);
    StopHost();
    const Lines sent = Commands();
    const Lines moves = Matching(sent, [](const std::string& line) { return line.rfind("S0", 0) == 0; });
    EXPECT_EQ(moves, (Lines { "S0C0E00C8", "S0E000000", "S0E00000A", "S0D00000E", "S0C000000" }));
    EXPECT_EQ(CountOf(sent, "SR0"), 1);
}

TEST_F(NikonTest, ResetZPosMakesThePositionZeroAndTheOffsetIsKeptInNIKf)
{
    StartE1000();
    Send(kFocusMsgRegisterAll);
    CNikonFocusDrive* drive = E1000().GetFocusDrive();
    drive->MoveToZPos(250, false);
    drive->ResetZPos(false);
    EXPECT_EQ(drive->GetZPosition(), 0);
    Send(kFocusMsgDeleteAll);
    EXPECT_EQ(quorvex_test::UnpackedPrefRecords(quorvex_test::PrefFilePath(false), "NIKf 19700 i40x"), "459002\n");
    // The next drive starts from the kept offset.
    Send(kFocusMsgRegisterAll);
    EXPECT_EQ(E1000().GetFocusDrive()->GetZeroOffset(), 459002);
}

TEST_F(NikonTest, TheLampSendsItsCodeAndVoltagesBelowThreeAreRaisedOrSwitchItOff)
{
    StartE1000();
    Send(kMicroscopeMsgRegisterAll);
    CNikonMicroscope* stand = E1000().GetMicroscope();
    ASSERT_NE(stand, nullptr);
    EXPECT_EQ(stand->VoltsToHex(3.0), 0x4D);
    EXPECT_EQ(stand->VoltsToHex(7.0), 0xB4);
    EXPECT_EQ(stand->VoltsToHex(10.0), 0xFF);
    EXPECT_EQ(stand->VoltsToHex(12.0), 0xFF);
    EXPECT_NEAR(stand->HexToVolts(0x4D), 3.0, 1e-9);
    EXPECT_NEAR(stand->HexToVolts(0xB4), 7.0, 1e-9);
    Watcher watcher;
    watcher.DependUpon(stand);
    stand->SetLampVolts(1.5, false);
    EXPECT_DOUBLE_EQ(stand->GetLampVolts(), 3.0);
    stand->SetLampVolts(0, false);
    EXPECT_DOUBLE_EQ(stand->GetLampVolts(), 0.0);
    EXPECT_EQ(watcher.Count(kLampChanged), 2);
    stand->SetObjPosition(4, false);
    EXPECT_EQ(stand->GetObjPosition(), 4);
    EXPECT_TRUE(RunUntil([&] { return !stand->SerialQueueBusy(); }));
    StopHost();
    const Lines sent = Commands();
    for (const char* line : { "LMC4D", "LS0", "RD04" })
        EXPECT_EQ(CountOf(sent, line), 1) << line;
}

TEST_F(NikonTest, ShuttersChangeOnlyOnceTheStandTookTheCommand)
{
    StartE1000();
    Send(kFilterMsgRegisterAll);
    CNikonShutter* shutter = E1000().GetShutter();
    ASSERT_NE(shutter, nullptr);
    Watcher watcher;
    watcher.DependUpon(shutter);
    shutter->SetShutterState(kShutterOpen, CSerialCommand::kSynchronous);
    EXPECT_EQ(shutter->GetShutterState(), kShutterOpen);
    EXPECT_EQ(watcher.Count(kShutterSetOpen), 1);
    // A read of 0 closes it again.
    Cue("on T3ESA reply T3ESA0\\r");
    shutter->UpdateState(CSerialCommand::kSynchronous);
    EXPECT_EQ(shutter->GetShutterState(), kShutterClosed);
    EXPECT_EQ(watcher.Count(kShutterSetClosed), 1);
    // A set the stand never answers fails with 12503 and keeps the confirmed state.
    Cue("on T3ESD silent");
    EXPECT_EQ(FailureOf([&] { shutter->SetShutterState(kShutterOpen, CSerialCommand::kSynchronous); }), kErrSerialBusy);
    EXPECT_EQ(shutter->GetShutterState(), kShutterClosed);
    EXPECT_EQ(watcher.Count(kShutterSetOpen), 1);
    ASSERT_TRUE(HeardAgain(*shutter));

    // The macro slider counts only 1 as open.
    CNikonMacroSlider* slider = E1000().GetMacroSlider();
    ASSERT_NE(slider, nullptr);
    Cue("on MLR reply MLR2\\r");
    slider->UpdateState(CSerialCommand::kSynchronous);
    EXPECT_EQ(slider->GetShutterState(), kShutterClosed);
    slider->SetShutterState(kShutterOpen, CSerialCommand::kSynchronous);
    EXPECT_EQ(slider->GetShutterState(), kShutterOpen);
    Cue("on ML silent");
    EXPECT_EQ(
        FailureOf([&] { slider->SetShutterState(kShutterClosed, CSerialCommand::kSynchronous); }), kErrSerialBusy);
    EXPECT_EQ(slider->GetShutterState(), kShutterOpen);
    StopHost();
    const Lines sent = Commands();
    EXPECT_EQ(CountOf(sent, "T3ESD1"), 2);
    EXPECT_EQ(CountOf(sent, "ML1"), 1);
}

TEST_F(NikonTest, TurretsFollowTheStandAndAperturesSendHexadecimalOpenings)
{
    StartE1000();
    Send(kFilterMsgRegisterAll);
    CNikonFilterBlocks* blocks = E1000().GetFilterBlocks();
    CNikonCondensor* condenser = E1000().GetCondensor();
    CNikonAperture* field = E1000().GetAperture(1);
    ASSERT_TRUE(blocks && condenser && field);
    Watcher watcher;
    watcher.DependUpon(blocks);
    // The filter blocks broadcast nothing until the read after the move shows the new place.
    Cue("on T3EFA reply T3EFA1\\r");
    blocks->SetFilterPosition(3, CSerialCommand::kSynchronous);
    EXPECT_EQ(watcher.Count(kFilterPositionChanged), 0);
    blocks->SetFilterPosition(3, CSerialCommand::kSynchronous);
    EXPECT_EQ(blocks->GetFilterPosition(), 3);
    EXPECT_EQ(watcher.Count(kFilterPositionChanged), 1);
    // The condenser takes a move once the stand took it, and keeps its place when it did not.
    condenser->SetFilterPosition(2, CSerialCommand::kSynchronous);
    EXPECT_EQ(condenser->GetFilterPosition(), 2);
    Cue("on CD silent");
    EXPECT_EQ(FailureOf([&] { condenser->SetFilterPosition(3, CSerialCommand::kSynchronous); }), kErrSerialBusy);
    EXPECT_EQ(condenser->GetFilterPosition(), 2);
    ASSERT_TRUE(HeardAgain(*condenser));
    field->SetAperture(202, CSerialCommand::kSynchronous);
    CBetterString shown;
    field->GetApertureDisplayValue(shown);
    EXPECT_EQ(std::string(shown.View()), "100%");
    // A read of 0 leaves the opening.
    Cue("on FMR reply FMR00\\r");
    field->UpdateState(CSerialCommand::kSynchronous);
    EXPECT_EQ(field->GetAperture(), 202);
    StopHost();
    const Lines sent = Commands();
    EXPECT_EQ(CountOf(sent, "FMCCA"), 1);
    EXPECT_EQ(CountOf(sent, "T3EFD3"), 2);
}

TEST_F(NikonTest, RepliesWithoutTheirValueFailAsBadRepliesAndLeaveTheDeviceUsable)
{
    StartE1000();
    Send(kFocusMsgRegisterAll);
    Send(kFilterMsgRegisterAll);
    CNikonFocusDrive* drive = E1000().GetFocusDrive();
    CNikonFilterBlocks* blocks = E1000().GetFilterBlocks();
    ASSERT_TRUE(drive && blocks);
    struct Case {
        const char* cue;
        short error;
    };
    const Case cases[] = {
        { "on SR0 reply SR0\\r", kErrSerialBadReply }, // shorter than nothing after the prefix
        { "on SR0 reply S\\r", kErrSerialBadReply }, // shorter than its prefix: empty
        { "on SR0 reply SR00E0G00\\r", kErrSerialBadReply }, // not hexadecimal
        { "on SR0 garbage", kErrSerialBadReply },
        { "on SR0 silent", kErrSerialTimeout },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cue);
        Cue(c.cue);
        EXPECT_EQ(FailureOf([&] { drive->UpdateZPosition(false); }), c.error);
        EXPECT_EQ(drive->GetAbsoluteZPosition(), 0);
    }
    ASSERT_TRUE(HeardAgain(*drive));
    Cue("on T3EFA reply T3EFAx\\r");
    EXPECT_EQ(FailureOf([&] { blocks->UpdateState(CSerialCommand::kSynchronous); }), kErrSerialBadReply);
    // Both still work.
    drive->UpdateZPosition(false);
    EXPECT_EQ(drive->GetAbsoluteZPosition(), 458752);
    blocks->UpdateState(CSerialCommand::kSynchronous);
    EXPECT_EQ(blocks->GetFilterPosition(), 1);
    // A probe whose reply is shorter than the prefix counts as absent.
    CNikonShutter probe;
    Cue("on T3ESA reply T3ESA0\\r");
    Cue("on T3ESA reply T3E\\r");
    probe.InitialiseSerialComms();
    EXPECT_FALSE(probe.CheckComms());
}

TEST_F(NikonTest, DevicesPollEightyToAHundredAndSixtyTicksApartUnderASeededRandom)
{
    StartE1000();
    Send(kFilterMsgRegisterAll);
    CNikonCondensor* condenser = E1000().GetCondensor();
    ASSERT_NE(condenser, nullptr);
    toolbox::UseVirtualClock(true);
    SetQDGlobalsRandomSeed(12345);
    UInt32 next = 0;
    ASSERT_TRUE(nikon::PollDue(*condenser, next)) << "the first poll is due at once";
    std::vector<long> intervals;
    for (int n = 0; n < 40; ++n) {
        const UInt32 now = TickCount();
        intervals.push_back(long(next - now));
        EXPECT_FALSE(nikon::PollDue(*condenser, next)) << "not before its tick";
        Advance(UInt32(next - now) + 1);
        ASSERT_TRUE(nikon::PollDue(*condenser, next));
    }
    for (long interval : intervals) {
        EXPECT_GE(interval, 80);
        EXPECT_LE(interval, 160);
    }
    EXPECT_GT(
        *std::max_element(intervals.begin(), intervals.end()), *std::min_element(intervals.begin(), intervals.end()))
        << "the jitter lets polls drift apart";
}

TEST_F(NikonTest, AZeroOffsetRecordOfAnotherSizeIsNotRead)
{
    Handle record = NewHandleClear(8);
    (*record)[3] = 5;
    ASSERT_EQ(UpdateOrAddPrefResource('NIKf', 19700, record, kUserPrefLevel), 0);
    StartE1000();
    Send(kFocusMsgRegisterAll);
    EXPECT_EQ(E1000().GetFocusDrive()->GetZeroOffset(), CNikonFocusDrive::kDefaultZeroOffset);
}

// An E1000 that comes online and then answers well, goes quiet, garbles its replies, answers a byte at a time or
// hangs up in the middle of a reply never holds an idle pass over 100 ms; its shutter commanded then fails with a clear
// error within one reply time-out, and goes through once the stand answers again.
TEST_F(NikonTest, AnE1000ComingOnlineHoldsNoIdlePassWhateverItAnswers)
{
    const std::vector<Mode> modes = {
        { "healthy", nullptr, nullptr, 7, 0, false },
        { "silent", "mute", nullptr, 0, kErrSerialBusy, true },
        // The macro slider's and the condenser's first reads and probes are garbled: those parts are not there for the
        // program.
        { "garbage", "on MLR garbage 2;on CAR garbage 2", nullptr, 5, 0, false,
            "reply to MLR was not understood: the Nikon E1000 Macro Slider is left out" },
        { "split", "split 40", "on T3ESD split", 7, 0, false },
        // The model query is cut off: the model is not known; the parts are found on the line opened again.
        { "hang-up", "hangup", "on T3ESD hangup", 7, kErrSerialBusy, false },
    };
    ComeOnlineInEachMode(
        false, modes, [] { return new CNikonShutter; },
        [](CFilterwheel& shutter) { shutter.SetShutterState(kShutterOpen, CSerialCommand::kSynchronous); },
        CSerialCommand::kDefaultTimeout);
}

// A part is there only when the stand answers its probe with the read's letters and a value of the part's form;
// an empty line is a part the stand does not have, anything else is logged. A garbled probe costs nothing after it.
TEST_F(NikonTest, APartIsThereOnlyWhenItsProbeIsAnsweredAsThatPart)
{
    StartE1000();
    const auto timesLogged = [](const std::string& text) {
        return Matching(LogLines(nikon::kLogInfo), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        }).size();
    };
    struct Case {
        const char* reply;
        bool there;
        bool logged;
    };
    const Case cases[] = {
        { "AMR40\\r", true, false }, { "AMR4G\\r", false, true }, // not hexadecimal
        { "FMR40\\r", false, true }, // another part's letters
        { "AM\\r", false, true }, // shorter than the letters
        { "AMR\\r", false, true }, // no value
        { "\\r", false, false }, // the stand has no such part
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        // An aperture reads nothing as it is set up.
        CNikonAperture aperture(0);
        aperture.InitialiseSerialComms();
        const char* const line = "reply to AMR was not understood: the Nikon E1000 A Aperture is left out";
        const size_t before = timesLogged(line);
        Cue(std::string("on AMR reply ") + c.reply);
        EXPECT_EQ(aperture.CheckComms(), c.there);
        EXPECT_EQ(timesLogged(line), before + (c.logged ? 1 : 0));
    }
    // A decimal part does not take a hexadecimal value.
    CNikonFilterBlocks blocks;
    Cue("on T3EFA reply T3EFA2\\r");
    blocks.InitialiseSerialComms();
    Cue("on T3EFA reply T3EFA2A\\r");
    EXPECT_FALSE(blocks.CheckComms());
    // The register-all leaves the garbled parts out and hands the others over.
    // The shutter reads its state once as it is set up, then asks its probe.
    Cue("on T3ESA garbage 2");
    Cue("on NMR garbage");
    Send(kFilterMsgRegisterAll);
    EXPECT_EQ(Handed<CFilterwheel>('fwhl', 12702).size(), 5u);
    EXPECT_EQ(E1000().GetShutter(), nullptr);
    EXPECT_EQ(E1000().GetAperture(2), nullptr);
    ASSERT_NE(E1000().GetAperture(1), nullptr);
    E1000().GetAperture(1)->SetAperture(100, CSerialCommand::kSynchronous);
    EXPECT_EQ(E1000().GetAperture(1)->GetAperture(), 100) << "the line is usable after the garbage";
}

// A stand the user has given no port is not set up, and nothing says it failed or has no firmware, since it was
// never asked; one whose chosen port cannot be opened (an adapter not plugged in) is told as a device that could
// not be set up.
TEST_F(NikonTest, WithoutAPortNothingFailsAndAChosenPortThatIsGoneIsTold)
{
    const auto failures = [] {
        return Matching(LogLines(512), [](const std::string& line) {
            return line.find("A Nikon device could not be set up") != std::string::npos;
        });
    };
    const auto registerAll = [this] {
        Send(kSerialMsgServerStarting);
        for (short message :
            { short(kMicroscopeMsgRegisterAll), short(kFocusMsgRegisterAll), short(kFilterMsgRegisterAll) })
            EXPECT_EQ(Send(message), 0);
        module->Idle();
    };
    for (bool te2000 : { false, true }) {
        SCOPED_TRACE(te2000 ? "TE2000" : "E1000");
        const auto start = [&](bool givePort) {
            te2000 ? StartTE2000({}, givePort, false) : StartE1000({}, givePort, false);
        };
        start(false);
        registerAll();
        EXPECT_EQ(failures(), Lines {});
        EXPECT_FALSE(Logged("firmware"));
        EXPECT_NE(std::find_if(handed.begin(), handed.end(), [](const auto& call) { return call.manager == 'micr'; }),
            handed.end())
            << "the stand is handed to its manager all the same";
        StopHost();

        start(true);
        ASSERT_EQ(std::remove(peer->path.c_str()), 0) << "the port chosen is gone";
        registerAll();
        EXPECT_FALSE(failures().empty());
        StopHost();
    }
}
