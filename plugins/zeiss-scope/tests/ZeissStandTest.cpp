// The classic Zeiss stand on the emulator: the stand coming online, its status checker, and the filter devices
// its type offers. Every byte the stand receives is checked by the emulator's report of it.
#include "CAxiovertShutter.h"
#include "CZeissAperture.h"
#include "CZeissFDrive.h"
#include "CZeissFilterwheel.h"
#include "CZeissMicroscope.h"
#include "CZeissShutter.h"
#include "CZeissStatusChecker.h"
#include "MZeissAxioImagerFocusDrive.h"
#include "MZeissAxioImagerMicroscope.h"
#include "ZeissStandFixture.h"
#include "shared/devices/DeviceManagers.h"
#include "shared/serial/CSerialQueue.h"
#include "shared/serial/SerialErrors.h"
#include "support/FailureOf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

using quorvex_test::FailureOf;
using zeiss_test::Lines;
using zeiss_test::Watcher;
using zeiss_test::ZeissStandTest;

namespace {

// Lets through the lines that ask whether a component is there: "HPCr5,0" passes, while the
// position poll "HPCr5,1" fails on its ending and "HPCR5,0" on its capital R. The tests run in
// this order for a reason: a line with a three-letter prefix that also ends in ",0" has at least
// five characters, so line[3] exists when it is read.
bool IsPresenceQuery(const std::string& line)
{
    const bool family = line.rfind("HPC", 0) == 0 || line.rfind("SPC", 0) == 0;
    return family && line.size() > 2 && line.compare(line.size() - 2, 2, ",0") == 0 && line[3] != 'R';
}

// Spells the device type as text by taking its four bytes from the highest down, so the type
// 'shtr' reads "shtr" in a failed comparison instead of a large number.
std::string Kind(CFilterwheel* device)
{
    const FWDeviceType kind = device->GetDeviceType();
    return { char(kind >> 24), char(kind >> 16), char(kind >> 8), char(kind) };
}

} // namespace

TEST_F(ZeissStandTest, TheStandComesOnlineWithItsVersionsAndOffersTheDevicesItHas)
{
    Start();
    EXPECT_EQ(Send(kFocusMsgRegisterAll), 0);
    EXPECT_EQ(Send(kMicroscopeMsgRegisterAll), 0);
    EXPECT_EQ(Send(12700), 0);
    ASSERT_TRUE(module->GetOnline());
    EXPECT_EQ(module->GetMicroscopeType(), 5);
    const Lines info = LogLines(CZeissHardware::kLogInfo);
    EXPECT_NE(std::find(info.begin(), info.end(),
                  "The Zeiss MF stand is online: application version 4.20, BIOS version 1.03."),
        info.end());
    EXPECT_NE(
        std::find(info.begin(), info.end(), "The Zeiss focus drive ZS FOCUS is ready: 50 nm per step."), info.end());

    // The AxioImager's drive and microscope are offered too, whatever stand is there.
    ASSERT_EQ((Handed<CFocusDrive>('focu', kFocusMsgRegister)),
        (std::vector<CFocusDrive*> { module->GetFocusDrive(), module->GetAxioImagerFocusDrive() }));
    ASSERT_EQ((Handed<CMicroscope>('micr', kMicroscopeMsgRegister)),
        (std::vector<CMicroscope*> { module->GetMicroscope(), module->GetAxioImagerMicroscope() }));
    // Each device becomes one line of kind, name and number of elements, so a single comparison
    // checks all three and the order of registration. A Str255 keeps its length in byte 0, which
    // is why the text starts at name + 1.
    std::vector<std::string> filters;
    for (CFilterwheel* device : Handed<CFilterwheel>('fwhl', 12702)) {
        Str255 name;
        device->GetName(name);
        filters.push_back(Kind(device) + " " + std::string(reinterpret_cast<char*>(name + 1), name[0]) + " "
            + std::to_string(device->GetElementCount()));
    }
    EXPECT_EQ(filters,
        (Lines { "fwhl Zeiss Reflector Turret 5", "shtr Zeiss Filter Wheel 6 2", "fwhl Zeiss Condenser Turret 4",
            "shtr Zeiss Reflected-Light Shutter 1", "shtr Zeiss Transmitted-Light Shutter 1",
            "aper Zeiss Aperture Diaphragm 10" }))
        << "a wheel of two positions is offered as a shutter";
    // The whole mask is compared, 0x33, so a capability too many fails as surely as one missing.
    EXPECT_EQ(module->GetMicroscope()->GetCapabilities(), UInt32(0x01 | 0x02 | 0x10 | 0x20));

    // A second invitation after the devices went makes none again.
    EXPECT_EQ(Send(12701), 0);
    // The devices of the first registration are still in the record; without clearing it the check
    // for an empty list below would fail on them.
    handed.clear();
    EXPECT_EQ(Send(12700), 0);
    EXPECT_TRUE((Handed<CFilterwheel>('fwhl', 12702)).empty());

    // The emulator's report is read only once it has stopped, so the PeerLines and Bad checks must
    // come after this.
    StopHost();
    EXPECT_EQ(PeerLines("line"), Lines { "line 9600 8N1 none" });
    // What stty makes of the line the program set up.
    ASSERT_EQ(PeerLines("stty").size(), 1u);
    // The added space lets a setting that ends the report match too, since the patterns below
    // carry a trailing space to keep them from matching the start of a longer word.
    const std::string stty = PeerLines("stty").front() + " ";
    for (const char* setting :
        { "speed 9600 baud", " cs8 ", " -parenb ", " -cstopb ", " -crtscts ", " -ixon ", " -ixoff " })
        EXPECT_NE(stty.find(setting), std::string::npos) << setting << " in " << stty;
    EXPECT_EQ(Bad(), Lines {});
}

TEST_F(ZeissStandTest, AStandOfType4IsProbedForTheComponentsOfItsTables)
{
    Start({ "--type", "AX" });
    EXPECT_EQ(Send(12700), 0);
    EXPECT_EQ(module->GetMicroscopeType(), 4);
    EXPECT_EQ(Send(kFocusMsgRegisterAll), 0);
    CZeissFDrive* drive = module->GetFocusDrive();
    EXPECT_EQ(drive->GetAddress(), "HP") << "the stand addresses its own focus drive";
    // The answer 51 read as hexadecimal is 5 * 16 + 1 = 81, giving about 1.23; read as decimal it
    // would give about 1.96.
    EXPECT_DOUBLE_EQ(drive->GetScale(), 100.0 / 81.0) << "its step answer 51 is hexadecimal";
    // Both switches are turned on only to show that no FPZM line follows. On the classic stand
    // such lines are sent, as the "FPZM7,1" and "FPZM4,1" of the hand-back in the DeleteAll test
    // show.
    drive->SetEnableLimits(true);
    drive->SetEnableParfocality(true);
    StopHost();
    EXPECT_EQ(Matching(Received(), [](const std::string& line) { return line.rfind("FPZM", 0) == 0; }), Lines {})
        << "the stands of type 4 have no limit or parfocality switches";
    // The comparison covers the order of the queries as well as their set, so a component moved
    // within the tables fails here too.
    EXPECT_EQ(Matching(Received(), IsPresenceQuery),
        (Lines { "HPCr1,0", "HPCr3,0", "HPCr4,0", "HPCr5,0", "HPCr6,0", "HPCr32,0", "HPCr36,0", "HPCr38,0", "HPCr39,0",
            "HPCr51,0", "HPCk1,0", "HPCm2,0", "HPCm3,0", "HPCs2,0", "HPCs3,0", "HPCs4,0", "HPCs16,0", "HPCs33,0",
            "SPCk1,0" }))
        << "no wheel 34, the Axiovert shutter in place of shutter 1, and shutter 2 answered so 34 is not asked";
    EXPECT_EQ(Bad(), Lines {});
}

TEST_F(ZeissStandTest, TheAxiovertShutterOfAType4StandIsSetTwiceInOneWrite)
{
    Start({ "--type", "AX", "--axiovert" });
    EXPECT_EQ(Send(12700), 0);
    CAxiovertShutter* shutter = module->GetAxiovertShutter(1);
    ASSERT_NE(shutter, nullptr);
    EXPECT_EQ(module->GetShutter(1), nullptr) << "on type 4 the Axiovert shutter stands in for shutter 1";
    shutter->SetShutterState(kShutterOpen, 1);
    EXPECT_EQ(shutter->GetShutterState(), kShutterOpen);
    StopHost();
    // One call must give two equal lines, with 2 as the value for open. Matching on the capital K
    // leaves out the presence query "HPCk1,0" sent during registration.
    EXPECT_EQ(Matching(Received(), [](const std::string& line) { return line.rfind("HPCK", 0) == 0; }),
        (Lines { "HPCK1,2", "HPCK1,2" }));
    EXPECT_EQ(Bad(), Lines {});
}

TEST_F(ZeissStandTest, WheelsArePolledAtStaggeredTimesWhileTheStandIsOnline)
{
    Start();
    EXPECT_EQ(Send(12700), 0);
    // Frozen only after registration, which needs real time for the stand's answers. From here the
    // wheels' timers move only as far as the test advances them.
    toolbox::UseVirtualClock(true);
    CZeissFilterwheel* first = module->GetWheels()[1];
    CZeissFilterwheel* fifth = module->GetWheels()[4];
    ASSERT_TRUE(first && fifth);
    // Turns ticks of a sixtieth of a second into microseconds. One tick is 1000000 / 60 = 16666
    // after the division, and the added 1 makes it 16667, so that rounding never leaves the clock
    // just short of the tick.
    const auto advance = [](UInt32 ticks) { toolbox::AdvanceClock(UInt64(ticks) * 1000000 / 60 + 1); };
    // Component 1 waits 5 ticks past the interval, component 5 waits 25, each counted from its own registration,
    // which took real time before the clock was frozen: so the test counts from the first wheel's poll.
    UInt32 waited = 0;
    // Both wheels are idled on every tick, so a fifth wheel polling too early is caught at the
    // tick where it happens. The bound of 200 turns a wheel that never polls into a failure
    // instead of an endless loop.
    for (; waited < 200 && !first->PollPending(); ++waited) {
        advance(1);
        first->Idle();
        fifth->Idle();
        ASSERT_FALSE(fifth->PollPending()) << "the fifth wheel polled before the first, " << waited << " ticks in";
    }
    ASSERT_TRUE(first->PollPending()) << "the first wheel never polled";
    // The delays differ by 25 - 5 = 20 ticks. Only 15 are checked, because the two wheels were
    // registered at slightly different real times and their distance may be a little under 20.
    advance(15);
    fifth->Idle();
    EXPECT_FALSE(fifth->PollPending()) << "the fifth wheel polled within 15 ticks of the first";
    for (waited = 0; waited < 120 && !fifth->PollPending(); ++waited) {
        advance(1);
        fifth->Idle();
    }
    EXPECT_TRUE(fifth->PollPending());
    // Lets the replies arrive, which clears both pending flags. The first wheel is not idled again
    // after its poll, so exactly one poll of each is expected below.
    EXPECT_TRUE(RunUntil([&] { return !first->PollPending() && !fifth->PollPending(); }));
    toolbox::UseVirtualClock(false);
    StopHost();
    // A position poll ends in ",1" and a presence query in ",0", so the queries from registration
    // do not count here.
    const Lines polls
        = Matching(Received(), [](const std::string& line) { return line == "HPCr1,1" || line == "HPCr5,1"; });
    EXPECT_EQ(polls, (Lines { "HPCr1,1", "HPCr5,1" }));
}

TEST_F(ZeissStandTest, FilterRegistrationWaitsUntilTheStandComesOnline)
{
    // The line has no port. The message must still answer 0, so the host sees no failure; the
    // devices are simply not made yet.
    Start({}, false);
    EXPECT_EQ(Send(12700), 0);
    EXPECT_FALSE(module->GetOnline());
    EXPECT_FALSE(module->FiltersRegistered());
    EXPECT_TRUE((Handed<CFilterwheel>('fwhl', 12702)).empty());
}

TEST_F(ZeissStandTest, TheCheckerGoesOfflineOnTheThirdFailureSinceItCameOnline)
{
    Start();
    EXPECT_EQ(Send(12500), 0);
    CZeissStatusChecker* checker = module->GetStatusChecker();
    ASSERT_NE(checker, nullptr);
    ASSERT_TRUE(checker->IsOnline()) << "the first probe waits for its answer";
    toolbox::UseVirtualClock(true);
    // An idle pass right after coming online must not probe again, since the interval has not run
    // out.
    checker->Idle();
    EXPECT_FALSE(checker->ProbePending());
    // Five seconds and 20000 microseconds, a little more than one tick of 16667, so the interval
    // is surely over however it is rounded to ticks.
    toolbox::AdvanceClock(5000000 + 20000);
    checker->Idle();
    EXPECT_TRUE(checker->ProbePending()) << "probed again five seconds later";
    EXPECT_TRUE(RunUntil([&] { return !checker->ProbePending(); }));
    toolbox::UseVirtualClock(false);
    // Runs one probe with the stand's behaviour arranged beforehand. The cues must precede
    // CheckOnline, which sends the probe; the wait then lasts until the probe has ended, whether
    // by an answer or a timeout, so the state read afterwards is settled.
    const auto probe = [&](const std::vector<std::string>& cues) {
        for (const std::string& cue : cues)
            Cue(cue);
        checker->CheckOnline(0);
        EXPECT_TRUE(RunUntil([&] { return !checker->ProbePending(); }));
    };
    // Shows that a good probe does not clear the count while the stand is online: failures go 1,
    // 2, stay at 2 through the good third step, and reach 3 in the fourth, which takes the stand
    // offline. Only coming back online in the fifth resets them to 0. In the sixth PFHello is
    // given a reply and only HPTv0 is garbled, and that still counts as a failure.
    const struct {
        std::vector<std::string> cues;
        bool online;
        long failures;
    } steps[] = { { { "on PFHello garbage 1", "on HPTv0 garbage 1" }, true, 1 },
        { { "on PFHello silent 1", "on HPTv0 silent 1" }, true, 2 }, { {}, true, 2 },
        { { "on PFHello garbage 1", "on HPTv0 garbage 1" }, false, 3 }, { {}, true, 0 },
        { { "on PFHello reply PFHello \\r", "on HPTv0 garbage 1" }, true, 1 } };
    int n = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(++n);
        probe(step.cues);
        EXPECT_EQ(checker->IsOnline(), step.online);
        EXPECT_EQ(checker->GetFailures(), step.failures);
    }
    StopHost();
    const Lines sent = Received();
    // One hello for coming online, one for the idle pass after five seconds and one for each of
    // the six steps make 8.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "PFHello"), 8);
    EXPECT_EQ(Bad(), Lines {});
}

TEST_F(ZeissStandTest, AStandThatDoesNotReturnTheHelloIsOnlineByItsVersionReply)
{
    Start({ "--no-hello" });
    EXPECT_EQ(Send(12500), 0);
    EXPECT_TRUE(module->GetOnline());
}

TEST_F(ZeissStandTest, TheStandTypeIsAskedUntilItsReplyNamesOne)
{
    Start({ "--type", "XX" });
    EXPECT_EQ(Send(12500), 0);
    CZeissStatusChecker* checker = module->GetStatusChecker();
    EXPECT_EQ(checker->GetDeviceType(), 1);
    EXPECT_EQ(checker->GetDeviceType(), 1);
    // This reply holds both "AX" and "LV", so the type returned shows which of them is looked for
    // first.
    Cue("on HPTv0 reply PHAX LV01 1.00\\r");
    EXPECT_EQ(checker->GetDeviceType(), 2) << "LV is looked for before AX";
    // A type once found is kept, so this call sends nothing. The two calls that returned 1 and the
    // first that returned 2 are the three queries counted below.
    EXPECT_EQ(checker->GetDeviceType(), 2);
    StopHost();
    const Lines sent = Received();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "HPTv0"), 5) << "two of the version report, three asked here";
}

TEST_F(ZeissStandTest, WheelsAperturesAndShuttersChangeAsTheStandReportsIt)
{
    Start();
    EXPECT_EQ(Send(12700), 0);
    // The index in GetWheels is not always the component number on the line: index 4 is sent as
    // "HPCR5" and index 6 as "HPCR3".
    CZeissFilterwheel* wheel = module->GetWheels()[4];
    CZeissFilterwheel* twoPlaces = module->GetWheels()[6];
    CZeissAperture* aperture = module->GetAperture(1);
    CZeissShutter* shutter = module->GetShutter(2);
    ASSERT_TRUE(wheel && twoPlaces && aperture && shutter);
    Watcher heard;
    for (CCollaborator* device : std::initializer_list<CCollaborator*> { wheel, twoPlaces, aperture, shutter })
        heard.DependUpon(device);

    wheel->SetFilterPosition(3, 1);
    EXPECT_EQ(wheel->GetFilterPosition(), 3);
    EXPECT_EQ(heard.Count(kFilterPositionChanged), 1);
    // A wheel of two positions works as a shutter whose open state is position 2, so opening it
    // sends "HPCR3,2" and both ways of reading it must agree.
    twoPlaces->SetShutterState(kShutterOpen, 1);
    EXPECT_EQ(twoPlaces->GetFilterPosition(), 2);
    EXPECT_EQ(twoPlaces->GetShutterState(), kShutterOpen);

    EXPECT_EQ(aperture->GetElementCount(), 10);
    // A setting beyond the last element is brought down to it, so 15 becomes 10. The line carries
    // one more than the setting: 10 is sent as "HPCS2,11" and 5 as "HPCS2,6".
    aperture->SetAperture(15, 0);
    EXPECT_EQ(aperture->GetAperture(), 10);
    aperture->SetAperture(5, 0);
    CBetterString shown;
    aperture->GetApertureDisplayValue(shown);
    EXPECT_EQ(shown, "50%");
    EXPECT_EQ(heard.Count(kApertureChanged), 2) << "once per setting, when it is reached";

    toolbox::UseVirtualClock(true);
    shutter->SetShutterState(kShutterOpen, 1);
    EXPECT_EQ(shutter->GetShutterState(), kShutterOpen);
    EXPECT_EQ(heard.Count(kShutterSetOpen), 1);
    // The stand takes the command but its shutter does not move. The close line "HPCM2,1" is
    // therefore still among the lines sent, while the call fails and no change is broadcast.
    Cue("set shutter-stuck 1");
    EXPECT_EQ(FailureOf([&] { shutter->SetShutterState(kShutterClosed, 1); }), 12503);
    EXPECT_EQ(shutter->GetShutterState(), kShutterOpen) << "not confirmed: the state stays";
    EXPECT_EQ(heard.Count(kShutterSetClosed), 0);
    toolbox::UseVirtualClock(false);

    // A poll that cannot be posted leaves the wheel free to poll again.
    wheel->FinishSerialComms();
    EXPECT_EQ(FailureOf([&] { wheel->UpdateFilterPos(); }), 12506);
    EXPECT_FALSE(wheel->PollPending());

    StopHost();
    const Lines sent = Received();
    // Capital letters mark the setting commands, R for wheels, S for apertures and M for shutters;
    // the lower-case queries and polls are left out.
    const auto sets = Matching(sent, [](const std::string& line) {
        return line.rfind("HPCR", 0) == 0 || line.rfind("HPCS", 0) == 0 || line.rfind("HPCM", 0) == 0;
    });
    EXPECT_EQ(sets, (Lines { "HPCR5,3", "HPCR3,2", "HPCS2,11", "HPCS2,6", "HPCM2,2", "HPCM2,1" }));
    EXPECT_EQ(Bad(), Lines {});
}

TEST_F(ZeissStandTest, DeleteAllAndTheServerStoppingReleaseEveryDevice)
{
    Start();
    for (short message : { short(kMicroscopeMsgRegisterAll), short(kFocusMsgRegisterAll), short(12700) })
        EXPECT_EQ(Send(message), 0);
    ASSERT_TRUE(module->GetMicroscope() && module->GetFocusDrive() && module->GetWheels()[1]);
    for (short message : { short(kMicroscopeMsgDeleteAll), short(kFocusMsgDeleteAll), short(12701) })
        EXPECT_EQ(Send(message), 0);
    EXPECT_EQ(module->GetMicroscope(), nullptr);
    EXPECT_EQ(module->GetFocusDrive(), nullptr);
    // The bound is inclusive, so the slots from 0 up to ZEISS_WHEELS itself are checked.
    for (int index = 0; index <= CZeissHardware::ZEISS_WHEELS; ++index)
        EXPECT_EQ(module->GetWheels()[index], nullptr);
    for (int index = 0; index < 5; ++index)
        EXPECT_EQ(module->GetShutter(index), nullptr);
    StopHost();
    EXPECT_EQ(module->GetStatusChecker()->GetQueue(), nullptr) << "the queue went with the server";
    const Lines sent = Received();
    // std::search wants these three lines next to each other and in this order, so another command
    // sent between them fails the check.
    const Lines handBack = { "FPZM7,1", "FPZM4,1", "HPCT6,0" };
    EXPECT_NE(std::search(sent.begin(), sent.end(), handBack.begin(), handBack.end()), sent.end())
        << "the stand is handed back to its own controls";

    // Devices the server stopped before they were deleted are deleted all the same.
    delete module;
    // The old module had to be deleted before Start, which replaces the record the module was
    // built on and overwrites this pointer. The lines of the first run are cleared so that they do
    // not mix with those of the second.
    module = nullptr;
    peerLines.clear();
    Start();
    for (short message : { short(kMicroscopeMsgRegisterAll), short(kFocusMsgRegisterAll), short(12700) })
        EXPECT_EQ(Send(message), 0);
    // Here the server stops first and the devices are deleted afterwards, the reverse of the order
    // above. Each DeleteAll must still answer 0 although the line is gone.
    EXPECT_EQ(Send(12501), 0);
    for (short message : { short(kMicroscopeMsgDeleteAll), short(kFocusMsgDeleteAll), short(12701) })
        EXPECT_EQ(Send(message), 0);
    EXPECT_EQ(module->GetMicroscope(), nullptr);
}

// A stand that goes quiet, garbles its replies or answers a byte at a time once online holds no idle pass over
// 100 ms: the checker's probe, the devices' polls and the focus drive's go without waiting; once a probe has timed
// out, a focus move fails at once.
TEST_F(ZeissStandTest, AQuietGarbledOrSlowStandHoldsNoIdlePass)
{
    Start();
    EXPECT_EQ(Send(kFocusMsgRegisterAll), 0);
    EXPECT_EQ(Send(12700), 0);
    ASSERT_TRUE(module->GetOnline());
    CZeissFDrive* drive = module->GetFocusDrive();
    ASSERT_NE(drive, nullptr);
    CSerialQueue* queue = module->GetStatusChecker()->GetQueue();
    // Past the checker's next probe (every 300 ticks).
    for (const char* mode : { "garbage 20", "split 20", "mute" })
        LongestIdle(mode, queue, [&] { module->Idle(); }, 400);
    // "mute" has to be the last of the modes, because the silent queue it leaves behind is what
    // makes the focus move below fail at once instead of waiting.
    ASSERT_TRUE(queue->IsSilent());
    QuietAction("focus move", [&] { return FailureOf([&] { drive->MoveToZPos(100, 0); }); });
}

// A stand the user has given no port is not set up, and nothing says it failed or did not answer; one whose chosen
// port cannot be opened (an adapter not plugged in) is told.
TEST_F(ZeissStandTest, WithoutAPortNothingFailsAndAChosenPortThatIsGoneIsTold)
{
    // Gathers the log lines that would tell the user of a failed or unanswered device, so an empty
    // result means nothing of the kind was said.
    const auto failures = [] {
        return Matching(LogLines(512), [](const std::string& line) {
            return line.find("A Zeiss device could not be set up") != std::string::npos
                || line.find("did not answer") != std::string::npos;
        });
    };
    // The messages of the program's start; a registration whose port cannot be opened fails to the host.
    const auto registerAll = [this](long expected) {
        for (short message : { short(kSerialMsgServerStarting), short(kMicroscopeMsgRegisterAll),
                 short(kFocusMsgRegisterAll), short(kStageMsgRegisterAll), short(kFilterMsgRegisterAll) }) {
            const long error = FailureOf([&] { Send(message); });
            // Success is accepted beside the expected error, because not every registration has to
            // open the port. With 0 expected, every message must succeed.
            EXPECT_TRUE(error == 0 || error == expected) << message << ": " << error;
        }
        module->Idle();
    };
    for (const Line* line : { &kClassicLine, &kAxioImagerLine }) {
        SCOPED_TRACE(line->name);
        Start({}, false, *line);
        registerAll(0);
        EXPECT_EQ(failures(), Lines {});
        // The drive is made even though the line has no port; only its setting up is left undone.
        EXPECT_NE(module->GetFocusDrive(), nullptr);
        StopHost();
        delete module;
        module = nullptr;

        Start({}, true, *line);
        // Removed after Start, which creates the port, and before the first message, which may
        // open it. The line then still names a port whose path no longer exists, and opening it
        // gives ENOENT.
        ASSERT_EQ(std::remove(peer->path.c_str()), 0) << "the port chosen is gone";
        registerAll(ENOENT);
        EXPECT_TRUE(Logged(std::string(line->name) + " could not open the serial port " + peer->path));
        // The host stops and the module goes before the next pass, since Start makes both anew.
        StopHost();
        delete module;
        module = nullptr;
    }
}
