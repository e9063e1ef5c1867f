// The TE2000 on its emulator: reply types and values, the status checker and the version report, the mounted
// parts, shutters and turrets that change only once the stand took them, the Uniblitz shutters of the module's
// option, the Z drive's travel and refusals, and the lamp.
#include "CNikonMicroscope.h"
#include "CNikonShutter.h"
#include "MNikonTE2000Analyzer.h"
#include "MNikonTE2000Command.h"
#include "MNikonTE2000EpiShutter.h"
#include "MNikonTE2000ExcitationFilter.h"
#include "MNikonTE2000FilterBlock.h"
#include "MNikonTE2000FocusDrive.h"
#include "MNikonTE2000Microscope.h"
#include "MNikonTE2000StatusChecker.h"
#include "MNikonTE2000UniblitzShutter.h"
#include "NikonFixture.h"
#include "NikonLine.h"
#include "foundation/Failure.h"
#include "shared/serial/SerialErrors.h"
#include "support/FailureOf.h"
#include "support/PrefFileRecords.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using nikon_test::Lines;
using nikon_test::NikonTest;
using nikon_test::Watcher;
using quorvex_test::FailureOf;

namespace {

long CountOf(const Lines& lines, const std::string& line)
{
    return long(std::count(lines.begin(), lines.end(), line));
}

void StoreUniblitzOption(bool on)
{
    Handle record = NewHandleClear(CNikonHardware::kPrefsSize);
    (*record)[0] = on ? 1 : 0;
    ASSERT_EQ(UpdateOrAddPrefResource('NKpf', 19700, record, kUserPrefLevel), 0);
}

} // namespace

TEST_F(NikonTest, TE2000RepliesGiveTheirTypeAndValueAndRefusalsAndOtherTypesFail)
{
    StartTE2000();
    MNikonTE2000StatusChecker* line = TE2000().GetChecker();
    ASSERT_NE(line, nullptr);
    struct Case {
        const char* reply; // as the cue writes it
        short error;
        const char* type;
        const char* value;
    };
    const Case cases[] = {
        { "aVER1.10\\r\\n", 0, "a", "1.10" },
        { "aVER\\n", 0, "a", "" },
        { "oVTR\\r\\n", 0, "o", "" }, // a command carried out
        { "\\n", kErrSerialBadReply, "", "" },
        { "xVER1\\r\\n", kErrSerialBadReply, "x", "1" },
        { "nVER3\\r\\n", kBase + 3, "n", "3" },
        { "nVER77\\r\\n", kBase + 9, "n", "77" }, // beyond the module's texts
        { "nVER-4\\r\\n", kBase + 9, "n", "-4" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        Cue(std::string("on rVTR reply ") + c.reply);
        MNikonTE2000Command query;
        query.SetCommandString("rVTR\r");
        EXPECT_EQ(FailureOf([&] { nikon::Ask(*line, query); }), c.error);
        EXPECT_EQ(std::string(query.GetReplyType().View()), c.type);
        EXPECT_EQ(std::string(query.GetReplyString().View()), c.value);
    }
    Cue("on rVTR silent");
    MNikonTE2000Command unanswered;
    unanswered.SetCommandString("rVTR\r");
    EXPECT_EQ(FailureOf([&] { nikon::Ask(*line, unanswered, 20); }), kErrSerialTimeout);
    StopHost();
    EXPECT_EQ(Bad(), Lines {});
}

TEST_F(NikonTest, TheTE2000ComesOnlineAndRegistersTheMountedPartsButNeverSpeaksE1000)
{
    StartTE2000({ "--absent", "rHCR,rACR" });
    MNikonTE2000StatusChecker* checker = TE2000().GetChecker();
    ASSERT_TRUE(IdleUntil([&] { return checker->IsOnline(); }));
    Send(kMicroscopeMsgRegisterAll);
    Send(kFocusMsgRegisterAll);
    Send(kFilterMsgRegisterAll);
    ASSERT_TRUE(IdleUntil([&] { return !VersionLines().empty() && !TE2000().Busy(); }));
    EXPECT_EQ(VersionLines(), Lines { "The Nikon TE2000E stand has firmware 2.05." });
    EXPECT_EQ(TE2000().GetMicroscope()->GetCapabilities(), 55u);
    std::vector<UInt32> ids;
    for (CFilterwheel* device : Handed<CFilterwheel>('fwhl', 12702))
        ids.push_back(device->GetID());
    EXPECT_EQ(ids, (std::vector<UInt32> { 'NTc0', 'NTb0', 'NTe0', 'NTe0', 'NTo0' }));
    EXPECT_FALSE(TE2000().GetUniblitzState()) << "without a preference the option is off";
    EXPECT_EQ(TE2000().GetUniblitz(0), nullptr);
    // The epi shutter and the excitation filter keep the one id: the filter manager tells them apart by their kind,
    // so a setting stored for 'NTe0' as a shutter reaches the shutter and one stored as a wheel the turret.
    const auto find = [&](UInt32 id, FWDeviceType kind) -> CFilterwheel* {
        for (CFilterwheel* device : Handed<CFilterwheel>('fwhl', 12702)) {
            if (device->GetID() == id && device->GetDeviceType() == kind)
                return device;
        }
        return nullptr;
    };
    EXPECT_EQ(find('NTe0', kShutterDevice), TE2000().GetEpiShutter());
    EXPECT_EQ(find('NTe0', kFilterWheelDevice), TE2000().GetExcitationFilter());
    StopHost();
    const Lines sent = Received();
    for (const char* e1000 : { "Q0", "Q1", "Q2" })
        EXPECT_EQ(CountOf(sent, e1000), 0) << e1000;
    EXPECT_EQ(Bad(), Lines {});
}

TEST_F(NikonTest, TE2000ShuttersChangeOnceTakenAndIgnorePollsWhileASetIsUnderWay)
{
    StartTE2000();
    Send(kFilterMsgRegisterAll);
    MNikonTE2000EpiShutter* shutter = TE2000().GetEpiShutter();
    ASSERT_NE(shutter, nullptr);
    Watcher watcher;
    watcher.DependUpon(shutter);
    shutter->SetShutterState(kShutterOpen, CSerialCommand::kSynchronous);
    EXPECT_EQ(shutter->GetShutterState(), kShutterOpen);
    shutter->SetShutterState(kShutterClosed, CSerialCommand::kSynchronous);
    EXPECT_EQ(shutter->GetShutterState(), kShutterClosed);
    // A poll queued ahead of a set answers the old state after the set was posted: it is ignored.
    Cue("on rSSR reply aSSR1\\r\\n");
    shutter->UpdateDeviceState();
    shutter->SetShutterState(kShutterClosed, CSerialCommand::kAsynchronous);
    ASSERT_TRUE(RunUntil([&] { return !shutter->SerialQueueBusy() && !shutter->IsBusy(); }));
    EXPECT_EQ(shutter->GetShutterState(), kShutterClosed);
    EXPECT_EQ(watcher.Count(kShutterSetOpen), 1);
    // A set that times out or is refused keeps the state and ends the busy spell.
    for (const char* cue : { "on cSHC silent", "on cSHC reply nSHC5\\r\\n" }) {
        SCOPED_TRACE(cue);
        Cue(cue);
        EXPECT_EQ(
            FailureOf([&] { shutter->SetShutterState(kShutterOpen, CSerialCommand::kSynchronous); }), kErrSerialBusy);
        EXPECT_EQ(shutter->GetShutterState(), kShutterClosed);
        EXPECT_FALSE(shutter->IsBusy());
        if (shutter->GetQueue()->IsSilent()) {
            ASSERT_TRUE(HeardAgain(*shutter));
        }
    }
    // A poll reading 2 is closed.
    Cue("on rSSR reply aSSR2\\r\\n");
    shutter->UpdateDeviceState();
    ASSERT_TRUE(RunUntil([&] { return !shutter->SerialQueueBusy(); }));
    EXPECT_EQ(shutter->GetShutterState(), kShutterClosed);
    StopHost();
    const Lines sent = Commands();
    EXPECT_EQ(CountOf(sent, "cSHC1"), 3);
    EXPECT_EQ(CountOf(sent, "cSHC2"), 2);
}

TEST_F(NikonTest, UniblitzShuttersComeWithTheOptionAndSendTheirCodes)
{
    StoreUniblitzOption(true);
    StartTE2000();
    EXPECT_TRUE(TE2000().GetUniblitzState());
    Send(kFilterMsgRegisterAll);
    MNikonTE2000UniblitzShutter* second = TE2000().GetUniblitz(1);
    MNikonTE2000UniblitzShutter* third = TE2000().GetUniblitz(2);
    ASSERT_TRUE(second && third);
    CBetterString name;
    second->GetName(name);
    EXPECT_EQ(std::string(name.View()), "Nikon TE2000 Uniblitz Shutter 2");
    second->SetShutterState(kShutterClosed, CSerialCommand::kSynchronous);
    third->SetShutterState(kShutterOpen, CSerialCommand::kSynchronous);
    EXPECT_EQ(third->GetShutterState(), kShutterOpen);
    // Switched off while they exist: the user is told, and they stay.
    StoreUniblitzOption(false);
    toolbox::ForgetLastAlert();
    toolbox::AnswerNextAlert(1);
    module->PrefsUpdated(nullptr);
    EXPECT_EQ(toolbox::LastAlert().alertID, kBase);
    EXPECT_FALSE(TE2000().GetUniblitzState());
    EXPECT_NE(TE2000().GetUniblitz(0), nullptr);
    StopHost();
    const Lines sent = Commands();
    EXPECT_EQ(CountOf(sent, "cDSC4"), 1);
    EXPECT_EQ(CountOf(sent, "cDSC5"), 1);
}

TEST_F(NikonTest, TE2000TurretsSendTheirPlacesAndKeepThemWhenTheStandDoesNotTakeThem)
{
    StartTE2000();
    Send(kFilterMsgRegisterAll);
    MNikonTE2000FilterBlock* block = TE2000().GetFilterBlock();
    MNikonTE2000ExcitationFilter* excitation = TE2000().GetExcitationFilter();
    ASSERT_TRUE(block && excitation);
    block->SetFilterPosition(3, CSerialCommand::kSynchronous);
    EXPECT_EQ(block->GetFilterPosition(), 3);
    excitation->SetFilterPosition(3, CSerialCommand::kSynchronous);
    Cue("on cFDM reply nFDM1\\r\\n");
    EXPECT_EQ(FailureOf([&] { excitation->SetFilterPosition(5, CSerialCommand::kSynchronous); }), kErrSerialBusy);
    EXPECT_EQ(excitation->GetFilterPosition(), 3);
    StopHost();
    const Lines sent = Commands();
    EXPECT_EQ(CountOf(sent, "cHDM13"), 1);
    EXPECT_EQ(CountOf(sent, "cFDM3"), 1);
}

TEST_F(NikonTest, TE2000ZMovesStayWithinTheTravelAndARefusedMoveIsNeverTakenAsReached)
{
    StartTE2000();
    Send(kFocusMsgRegisterAll);
    MNikonTE2000FocusDrive* drive = TE2000().GetFocusDrive();
    ASSERT_NE(drive, nullptr);
    Watcher watcher;
    watcher.DependUpon(drive);
    drive->MoveToZPos(100000, false);
    EXPECT_EQ(drive->GetZPosition(), 100000);
    drive->MoveToZPos(250, false);
    EXPECT_EQ(FailureOf([&] { drive->MoveToZPos(100001, false); }), kBase + short(nikon::kRangeError));
    EXPECT_EQ(FailureOf([&] { drive->MoveToZPos(-1, false); }), kBase + short(nikon::kRangeError));
    drive->MoveByZPos(0, false);
    drive->MoveByZPos(-50, false);
    EXPECT_EQ(drive->GetZPosition(), 200);
    const long broadcasts = watcher.Count(kZPositionChanged);
    Cue("set refuse 4");
    EXPECT_EQ(FailureOf([&] { drive->MoveToZPos(700, false); }), kBase + 4);
    Cue("set refuse 300");
    EXPECT_EQ(FailureOf([&] { drive->MoveToZPos(700, false); }), kBase + 9);
    EXPECT_EQ(drive->GetZPosition(), 200);
    EXPECT_EQ(watcher.Count(kZPositionChanged), broadcasts);
    drive->UpdateZPosition(false);
    EXPECT_EQ(drive->GetZPosition(), 200);
    drive->ResetZPos(false);
    Send(kFocusMsgDeleteAll);
    EXPECT_EQ(quorvex_test::UnpackedPrefRecords(quorvex_test::PrefFilePath(false), "NT2f 19700 i40x"), "200\n");
    StopHost();
    const Lines sent = Commands();
    const Lines moves = Matching(sent, [](const std::string& line) { return line.rfind("cS", 0) == 0; });
    EXPECT_EQ(moves, (Lines { "cSMV200000", "cSMV500", "cSDC0", "cSDC100", "cSMV1400", "cSMV1400" }));
}

TEST_F(NikonTest, TheTE2000LampReadsRealVoltagesAndAGarbledReadIsABadReply)
{
    StartTE2000();
    Send(kMicroscopeMsgRegisterAll);
    MNikonTE2000Microscope* stand = TE2000().GetMicroscope();
    ASSERT_NE(stand, nullptr);
    ASSERT_TRUE(RunUntil([&] { return stand->GetLampVolts() == 6.5; }));
    Watcher watcher;
    watcher.DependUpon(stand);
    Cue("on rLVR reply aLVRxyz\\r\\n");
    stand->UpdateLamp();
    ASSERT_TRUE(RunUntil([&] { return !stand->SerialQueueBusy(); }));
    EXPECT_EQ(stand->GetLampVolts(), 6.5);
    EXPECT_EQ(watcher.Count(kLampChanged), 0);
    stand->SetLampVolts(2.04, false);
    EXPECT_EQ(stand->GetLampVolts(), 3.0);
    stand->SetObjPosition(2, false);
    EXPECT_EQ(stand->GetObjPosition(), 2);
    // A light path outside 1-5 fails the assertion before anything is sent.
    EXPECT_EQ(FailureOf([&] { stand->SetLightPath(0); }), kAssertionFailure);
    EXPECT_EQ(FailureOf([&] { stand->SetLightPath(6); }), kAssertionFailure);
    StopHost();
    const Lines sent = Commands();
    EXPECT_EQ(CountOf(sent, "cLMC3.0"), 1);
    EXPECT_EQ(CountOf(sent, "cRDM12"), 1);
    EXPECT_EQ(Matching(sent, [](const std::string& line) { return line.rfind("cPDM", 0) == 0; }), Lines {});
}

// A stand that goes quiet, garbles its replies or answers a byte at a time never holds an idle pass over 100 ms;
// once a poll timed out, a waited move fails at once instead of waiting out its long time-out, and the stand is
// usable again as soon as a poll hears it.
TEST_F(NikonTest, AQuietGarbledOrSlowTE2000NeverHoldsTheProgram)
{
    StartTE2000();
    Send(kFilterMsgRegisterAll);
    Send(kFocusMsgRegisterAll);
    MNikonTE2000FocusDrive* drive = TE2000().GetFocusDrive();
    MNikonTE2000FilterBlock* block = TE2000().GetFilterBlock();
    ASSERT_TRUE(drive && block);
    ASSERT_TRUE(IdleUntil([&] { return TE2000().GetChecker()->IsOnline(); }));
    module->Idle();
    for (const char* mode : { "mute", "garbage", "split" }) {
        SCOPED_TRACE(mode);
        Cue(mode);
        const bool mute = std::string(mode) == "mute";
        double longest = 0;
        // Idled past the checker's next poll (every 500 ticks): a quiet stand until that poll has timed out.
        for (int n = 0; n < 700 && !(mute && block->GetQueue()->IsSilent()); ++n) {
            longest = std::max(longest, Seconds([&] { module->Idle(); }));
            CThread::SleepTicks(1);
        }
        RecordProperty(std::string("longest idle, ") + mode, std::to_string(longest));
        EXPECT_LT(longest, 0.1);
        if (mute) {
            ASSERT_TRUE(block->GetQueue()->IsSilent());
            EXPECT_LT(
                Seconds([&] { EXPECT_EQ(FailureOf([&] { drive->MoveToZPos(500, false); }), kErrSerialTimeout); }), 0.1);
            Cue("unmute");
            ASSERT_TRUE(HeardAgain(*block));
        }
    }
    RunUntil([&] { return !block->SerialQueueBusy(); });
    block->SetFilterPosition(2, CSerialCommand::kSynchronous);
    EXPECT_EQ(block->GetFilterPosition(), 2);
    drive->MoveToZPos(500, false);
    EXPECT_EQ(drive->GetZPosition(), 500);
}

// A TE2000 that comes online and then answers well, goes quiet, garbles its replies, answers a byte at a time or
// hangs up in the middle of a reply never holds an idle pass over 100 ms: its versions, mounted parts and
// capabilities are asked one question per pass. A turret moved then fails with a clear error within its reply
// time-out, and moves once the stand answers again.
TEST_F(NikonTest, ATE2000ComingOnlineHoldsNoIdlePassWhateverItAnswers)
{
    const std::vector<Mode> modes = {
        { "healthy", nullptr, nullptr, 7, 0, false },
        // The type query times out and marks the line silent: every question after it fails at once.
        { "silent", "mute", nullptr, 0, kErrSerialBusy, true },
        // The type query and the condenser's mounted read are garbled: no versions, and no condenser.
        { "garbage", "on rVTR garbage;on rCCR garbage", "on cHDM reply #?~\\r\\n", 6, kErrSerialBusy, false },
        { "split", "split 40", "on cHDM split", 7, 0, false },
        // The type query is cut off: no versions; the parts are found on the line opened again.
        { "hang-up", "hangup", "on cHDM hangup", 7, kErrSerialBusy, false },
    };
    ComeOnlineInEachMode(
        true, modes, [] { return new MNikonTE2000FilterBlock; },
        [](CFilterwheel& block) { block.SetFilterPosition(2, CSerialCommand::kSynchronous); }, 500);
}

// A stand silent from its first byte never comes online: its polls go out without waiting and hold no idle pass,
// nothing is handed over, and once the first poll has marked the line silent a command fails at once.
TEST_F(NikonTest, AStandSilentFromTheStartHoldsNothing)
{
    for (bool te2000 : { false, true }) {
        SCOPED_TRACE(te2000 ? "TE2000" : "E1000");
        if (te2000)
            StartTE2000({ "--mute" });
        else
            StartE1000({ "--mute" });
        CNikonStatusChecker* checker
            = te2000 ? static_cast<CNikonStatusChecker*>(TE2000().GetChecker()) : E1000().GetChecker();
        ASSERT_TRUE(RunUntil([&] { return checker->GetQueue()->IsSilent(); }));
        Send(kMicroscopeMsgRegisterAll);
        Send(kFocusMsgRegisterAll);
        Send(kFilterMsgRegisterAll);
        EXPECT_TRUE(Handed<CFilterwheel>('fwhl', 12702).empty());
        toolbox::UseVirtualClock(true);
        double longest = 0;
        for (int poll = 0; poll < 2; ++poll) {
            Advance(CNikonStatusChecker::kPollInterval + 1);
            longest = std::max(longest, Seconds([&] { module->Idle(); }));
            ASSERT_TRUE(RunUntil([&] { return checker->GetQueue()->GetQueueSize() == 0; }));
        }
        toolbox::UseVirtualClock(false);
        RecordProperty(std::string("longest idle, silent from the first byte, ") + (te2000 ? "TE2000" : "E1000"),
            std::to_string(longest));
        EXPECT_LT(longest, 0.1);
        EXPECT_FALSE(checker->IsOnline());
        std::unique_ptr<CFilterwheel> device(
            te2000 ? static_cast<CFilterwheel*>(new MNikonTE2000FilterBlock) : new CNikonShutter);
        device->InitialiseSerialComms();
        long error = 0;
        const double took = Seconds([&] {
            error = FailureOf([&] {
                if (te2000)
                    device->SetFilterPosition(2, CSerialCommand::kSynchronous);
                else
                    device->SetShutterState(kShutterOpen, CSerialCommand::kSynchronous);
            });
        });
        EXPECT_EQ(error, kErrSerialBusy);
        RecordProperty(std::string("longest action, silent from the first byte, ") + (te2000 ? "TE2000" : "E1000"),
            std::to_string(took));
        EXPECT_LT(took, 0.1) << "refused at once on the silent line";
        device.reset();
        StopHost();
    }
}

// The managers' register-all messages wait for the stand's answers. A stand silent from its first byte costs
// nothing there, one that went quiet after coming online one reply time-out in all, not one per question; the parts
// it did not answer for are handed over from idle time once the stand is heard again, also when the managers asked
// once before (their devices deleted and asked for again). A stand that answers a byte at a time costs what its
// answers take.
TEST_F(NikonTest, RegisterAllCostsOneReplyTimeOutAtMostOnAQuietStand)
{
    struct Mode {
        const char* name;
        bool muteFromStart;
        const char* cue;
        bool silent;
    };
    const Mode modes[] = {
        { "silent from the first byte", true, nullptr, true },
        { "silent after sign-on", false, "mute", true },
        { "split", false, "split 100", false },
    };
    const short registerAll[] = { kMicroscopeMsgRegisterAll, kFocusMsgRegisterAll, kFilterMsgRegisterAll };
    for (bool te2000 : { false, true }) {
        for (const Mode& mode : modes) {
            const std::string name = std::string(te2000 ? "TE2000, " : "E1000, ") + mode.name;
            SCOPED_TRACE(name);
            const std::vector<std::string> options
                = mode.muteFromStart ? std::vector<std::string> { "--mute" } : std::vector<std::string> {};
            if (te2000)
                StartTE2000(options);
            else
                StartE1000(options);
            CNikonStatusChecker* checker
                = te2000 ? static_cast<CNikonStatusChecker*>(TE2000().GetChecker()) : E1000().GetChecker();
            const auto busy = [&] { return te2000 ? TE2000().Busy() : E1000().Busy(); };
            if (mode.muteFromStart) {
                ASSERT_TRUE(RunUntil([&] { return checker->GetQueue()->IsSilent(); }));
            } else {
                ASSERT_TRUE(IdleUntil([&] { return checker->IsOnline() && !VersionLines().empty() && !busy(); }));
                for (short message : registerAll)
                    Send(message);
                // The registrations deferred until the filter manager asked run from the next idle pass.
                module->Idle();
                ASSERT_TRUE(IdleUntil([&] { return !busy(); }));
                for (short message : registerAll)
                    Send(short(message + 1));
                Cue(mode.cue);
            }
            const size_t handedBefore = Handed<CFilterwheel>('fwhl', 12702).size();
            double longest = 0;
            double total = 0;
            for (short message : registerAll) {
                const double took = Seconds([&] { Send(message); });
                longest = std::max(longest, took);
                total += took;
            }
            RecordProperty("longest register-all, " + name, std::to_string(longest));
            RecordProperty("register-alls in all, " + name, std::to_string(total));
            if (mode.silent) {
                EXPECT_LT(total, double(CSerialCommand::kDefaultTimeout) / 60 + 0.5);
                EXPECT_EQ(Handed<CFilterwheel>('fwhl', 12702).size(), handedBefore);
                Cue("unmute");
                PollNow(*checker);
            }
            ASSERT_TRUE(
                IdleUntil([&] { return Handed<CFilterwheel>('fwhl', 12702).size() == handedBefore + 7 && !busy(); }));
            CMicroscope* stand = te2000 ? static_cast<CMicroscope*>(TE2000().GetMicroscope())
                                        : static_cast<CMicroscope*>(E1000().GetMicroscope());
            EXPECT_NE(stand->GetCapabilities(), 0u) << "the capabilities are read again";
            StopHost();
        }
    }
}

// The Uniblitz option switched on in the preferences asks the stand for its shutters at once: a stand that went
// quiet costs one reply time-out, and its shutters are handed over from idle time once it is heard again.
TEST_F(NikonTest, TheUniblitzSwitchCostsOneReplyTimeOutAtMostOnAQuietStand)
{
    for (const char* cue : { "mute", "split 100" }) {
        SCOPED_TRACE(cue);
        const bool silent = std::string(cue) == "mute";
        StoreUniblitzOption(false);
        StartTE2000();
        MNikonTE2000StatusChecker* checker = TE2000().GetChecker();
        ASSERT_TRUE(IdleUntil([&] { return checker->IsOnline() && !VersionLines().empty(); }));
        Send(kFilterMsgRegisterAll);
        module->Idle();
        ASSERT_TRUE(IdleUntil([&] { return !TE2000().Busy(); }));
        const size_t handedBefore = Handed<CFilterwheel>('fwhl', 12702).size();
        Cue(cue);
        StoreUniblitzOption(true);
        const double took = Seconds([&] { module->PrefsUpdated(nullptr); });
        RecordProperty(
            std::string("Uniblitz switch, ") + (silent ? "silent after sign-on" : "split"), std::to_string(took));
        if (silent) {
            EXPECT_LT(took, double(CSerialCommand::kDefaultTimeout) / 60 + 0.5);
            EXPECT_EQ(TE2000().GetUniblitz(0), nullptr);
            Cue("unmute");
            PollNow(*checker);
        }
        EXPECT_TRUE(IdleUntil([&] { return TE2000().GetUniblitz(2) != nullptr && !TE2000().Busy(); }));
        EXPECT_EQ(Handed<CFilterwheel>('fwhl', 12702).size(), handedBefore + 3);
        StopHost();
    }
}
