// The Lambda 10's wheels and shutters and the DG-4 on their emulator: the bytes each sends, the answers they take,
// what they do when the controller answers otherwise or not at all, and what the module registers and frees.
#include "CSutterCommand.h"
#include "CSutterDG4Filterwheel.h"
#include "CSutterFilterwheel.h"
#include "CSutterShutter.h"
#include "SutterFixture.h"
#include "shared/serial/SerialErrors.h"
#include "support/BroadcastWatcher.h"
#include "support/FailureOf.h"
#include "toolbox/base/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>

using quorvex_test::FailureOf;
using sutter_test::SutterTest;

namespace {

std::string NameOf(CFilterwheel* device)
{
    Str255 name;
    device->GetName(name);
    return std::string(reinterpret_cast<char*>(name + 1), name[0]);
}

} // namespace

// Each shutter opens and closes once, each wheel goes to position 1; default speeds send no speed command.
TEST_F(SutterTest, TheFilterManagerGetsBothShuttersThenBothWheelsSetUpOnTheLambdaLine)
{
    Start();
    RegisterAll();
    std::vector<std::string> handed;
    for (CFilterwheel* device : Handed<CFilterwheel>('fwhl', 12702))
        handed.push_back(NameOf(device) + " " + std::to_string(device->GetElementCount()));
    EXPECT_EQ(std::vector<std::string>(handed.begin(), handed.begin() + 4),
        (std::vector<std::string> {
            "Sutter Shutter A 1", "Sutter Shutter B 1", "Sutter Wheel A 10", "Sutter Wheel B 10" }));
    EXPECT_EQ(module->GetWheel(0)->GetID(), UInt32('STRR'));
    EXPECT_EQ(module->GetWheel(1)->GetID(), UInt32('STRS'));
    EXPECT_EQ(module->GetShutter(0)->GetID(), UInt32('STRr'));
    EXPECT_EQ(module->GetShutter(1)->GetID(), UInt32('STRs'));
    EXPECT_EQ(module->GetWheel(0)->GetFilterPosition(), 1);
    EXPECT_EQ(module->GetShutter(1)->GetShutterState(), kShutterClosed);
    EXPECT_EQ(Send(12501), 0);
    EXPECT_NE(module->GetWheel(1), nullptr) << "the server's stop leaves the devices";
    EXPECT_EQ(Send(12701), 0);
    EXPECT_EQ(module->GetWheel(0), nullptr);
    EXPECT_EQ(module->GetShutter(0), nullptr);
    EXPECT_EQ(module->GetDG4(), nullptr);
    StopHost();
    EXPECT_EQ(Bytes(), (Lines { "EE", "AA", "EE", "AC", "EE", "BA", "EE", "BC", "EE", "20", "EE", "A0" }));
    EXPECT_EQ(PeerLines("line "), (Lines { "line 9600 8N1 none" }));
    EXPECT_EQ(Bad(), Lines {});
}

// Every command is written and its answer awaited, a repeat of the last one too.
TEST_F(SutterTest, MovesSpeedsAndShuttersSendTheirBytesAndEveryRepeatIsAnswered)
{
    Start();
    RegisterAll();
    CSutterFilterwheel* a = module->GetWheel(0);
    CSutterFilterwheel* b = module->GetWheel(1);
    CSutterShutter* shutterA = module->GetShutter(0);
    CSutterShutter* shutterB = module->GetShutter(1);
    quorvex_test::BroadcastWatcher watcher;
    watcher.DependUpon(b);
    watcher.DependUpon(shutterA);
    b->SetFilterPosition(3, 1);
    EXPECT_EQ(b->GetFilterPosition(), 3);
    b->SetFilterPosition(3, 1);
    a->SetFilterPosition(4, 1);
    a->SetFilterSpeed(5, 0);
    EXPECT_EQ(a->GetFilterSpeed(), 5);
    EXPECT_EQ(a->GetFilterPosition(), 4) << "a speed change leaves the wheel where it is";
    a->SetFilterSpeed(5, 0);
    shutterA->SetShutterState(kShutterOpen, 1);
    shutterA->SetShutterState(kShutterOpen, 1);
    shutterA->SetShutterState(kShutterClosed, 1);
    shutterB->SetShutterState(kShutterOpen, 1);
    shutterB->SetShutterState(kShutterClosed, 1);
    for (short position : { 0, 11 })
        EXPECT_EQ(FailureOf([&] { a->SetFilterPosition(position, 1); }), 12720) << position;
    EXPECT_EQ(watcher.heard, (std::vector<long> { kFilterPositionChanged, kShutterSetOpen, kShutterSetClosed }));
    StopHost();
    const Lines bytes = Bytes();
    EXPECT_EQ(Lines(bytes.begin() + 12, bytes.end()),
        (Lines { "EE", "A2", "EE", "23", "EE", "53", "EE", "53", "EE", "AA", "EE", "AC", "EE", "BA", "EE", "BC" }))
        << "the repeated speed is sent again; the state a shutter has is not";
    EXPECT_EQ(PeerLines("state ").back(), "state A=4/5 B=3/2 shutters A=c B=c");
    EXPECT_EQ(Bad(), Lines {});
}

TEST_F(SutterTest, WithoutThePrefixSettingOnlyTheCommandBytesGoOut)
{
    CSutterModule::Prefs prefs;
    prefs.prefixSetting = 1;
    Handle record = NewHandleClear(CSutterModule::kPrefsSize);
    CSutterModule::WritePrefs(prefs, record);
    ASSERT_EQ(UpdateOrAddPrefResource('SUpf', 24300, record, kUserPrefLevel), 0);
    Start();
    RegisterAll();
    module->GetWheel(1)->SetFilterPosition(3, 1);
    module->GetShutter(0)->SetShutterState(kShutterOpen, 1);
    module->GetShutter(0)->SetShutterState(kShutterOpen, 1);
    module->GetWheel(0)->SetFilterSpeed(2, 0);
    StopHost();
    const Lines bytes = Bytes();
    EXPECT_EQ(Lines(bytes.begin() + 12, bytes.end()), (Lines { "A2", "AA", "20" }))
        << "no lone prefix goes out, a repeated speed is sent again";
}

// The forms real controllers answer in are taken; anything else fails and leaves the device as it was.
TEST_F(SutterTest, TheAnswersOfRealControllersAreTakenAndOthersFail)
{
    for (const char* echo : { "index", "inverted", "stray-one", "stray-byte-one" }) {
        SCOPED_TRACE(echo);
        Start({ "--echo", echo });
        RegisterAll();
        CSutterFilterwheel* b = module->GetWheel(1);
        EXPECT_EQ(b->GetFilterPosition(), 1);
        EXPECT_EQ(FailureOf([&] { b->SetFilterPosition(3, 1); }), 0);
        EXPECT_EQ(FailureOf([&] { module->GetShutter(0)->SetShutterState(kShutterOpen, 1); }), 0);
        StopHost();
        EXPECT_EQ(PeerLines("state ").back(), "state A=1/2 B=3/2 shutters A=o B=c");
    }
    struct Case {
        const char* cue;
        short error;
    };
    for (const Case& c :
        { Case { "on \\xAA reply \\xAB\\r", kErrSerialBadReply }, Case { "on \\xAA reply \\xAA", kErrSerialTimeout },
            Case { "on \\xAA silent", kErrSerialTimeout }, Case { "on \\xAA garbage", kErrSerialBadReply } }) {
        SCOPED_TRACE(c.cue);
        Start();
        RegisterAll();
        CSutterShutter* shutter = module->GetShutter(0);
        quorvex_test::BroadcastWatcher watcher;
        watcher.DependUpon(shutter);
        Cue(c.cue);
        EXPECT_EQ(FailureOf([&] { shutter->SetShutterState(kShutterOpen, 1); }), c.error);
        EXPECT_EQ(shutter->GetShutterState(), kShutterClosed);
        EXPECT_TRUE(watcher.heard.empty());
        StopHost();
    }
}

TEST_F(SutterTest, AWheelThatDoesNotAnswerKeepsItsPositionAndSpeed)
{
    Start();
    RegisterAll();
    CSutterFilterwheel* a = module->GetWheel(0);
    Cue("on \\x23 garbage");
    EXPECT_EQ(FailureOf([&] { a->SetFilterPosition(4, 1); }), kErrSerialBadReply);
    EXPECT_EQ(a->GetFilterPosition(), 1);
    Cue("on \\x50 silent");
    a->SetFilterSpeed(5, 0);
    EXPECT_EQ(a->GetFilterSpeed(), 2) << "a failed speed change is swallowed";
    StopHost();
}

// The controller echoes the prefix before it takes the position byte; one that does not is served the same.
TEST_F(SutterTest, TheDG4ReadsTheEchoOfItsPrefixAndMovesEveryTime)
{
    for (const char* echo : { "exact", "silent-prefix" }) {
        SCOPED_TRACE(echo);
        StartDG4({ "--echo", echo });
        RegisterAll();
        CSutterDG4Filterwheel* dg4 = module->GetDG4();
        ASSERT_NE(dg4, nullptr);
        for (short move = 0; move < 40; ++move) {
            const short position = short(move % 16 + 1);
            if (position == dg4->GetFilterPosition())
                continue;
            ASSERT_EQ(FailureOf([&] { dg4->SetFilterPosition(position, 1); }), 0) << "move " << move;
            EXPECT_EQ(dg4->GetFilterPosition(), position);
        }
        StopHost();
        EXPECT_EQ(PeerLines("state ").back(), "state DG4=8");
        EXPECT_EQ(Bad(), Lines {});
    }
}

TEST_F(SutterTest, TheDG4MovesByItsIndexAfterThePrefixAndRefusesAnEchoedPrefix)
{
    StartDG4();
    RegisterAll();
    CSutterDG4Filterwheel* dg4 = module->GetDG4();
    ASSERT_NE(dg4, nullptr);
    EXPECT_EQ(dg4->GetID(), UInt32('STR4'));
    EXPECT_EQ(NameOf(dg4), "Sutter DG-4");
    EXPECT_EQ(dg4->GetElementCount(), 16);
    EXPECT_EQ(dg4->GetFilterPosition(), 1);
    dg4->SetFilterPosition(16, 1);
    EXPECT_EQ(dg4->GetFilterPosition(), 16);
    EXPECT_EQ(FailureOf([&] { dg4->SetFilterPosition(17, 1); }), 12720);
    Cue("on \\x04 reply \\xEE\\r");
    EXPECT_EQ(FailureOf([&] { dg4->SetFilterPosition(5, 1); }), kErrSerialBadReply);
    EXPECT_EQ(dg4->GetFilterPosition(), 16);
    StopHost();
    EXPECT_EQ(Bytes(), (Lines { "EE", "00", "EE", "0F", "EE", "04" }));
    EXPECT_EQ(Bad(), Lines {});
}

TEST_F(SutterTest, TheDebugStateNamesTheBytes)
{
    CSutterCommand command(0);
    command.tx = 0xA2;
    command.SetType(CSerialCommand::kSynchronous);
    command.SetID(7);
    CBetterString text;
    command.GetDebugState(text);
    EXPECT_EQ(std::string(text.View()), "s-/7/tx:162/rx:0");
}

// The set-up moves go out without waiting: a controller switched off leaves the wheels at no known position.
TEST_F(SutterTest, ASilentControllerDoesNotHoldUpTheFilterManagersInvitation)
{
    Start();
    Cue("silent 12");
    const UInt32 started = TickCount();
    EXPECT_EQ(Send(12700), 0);
    EXPECT_LT(TickCount() - started, 30u);
    EXPECT_EQ(module->GetWheel(0)->GetFilterPosition(), 0);
    EXPECT_EQ(module->GetShutter(0)->GetShutterState(), kShutterClosed);
    StopHost();
}

// A controller that went quiet costs the first move one reply time-out (a wheel move's 600 ticks); moves in the
// seconds after it fail at once, and the first one after them finds the controller again.
TEST_F(SutterTest, AQuietControllerCostsOneTimeOutAndIsFoundAgainLater)
{
    Start();
    RegisterAll();
    CSutterFilterwheel* a = module->GetWheel(0);
    Cue("mute");
    const double first = Seconds([&] { EXPECT_EQ(FailureOf([&] { a->SetFilterPosition(4, 1); }), kErrSerialTimeout); });
    EXPECT_LT(first, double(CSutterFilterwheel::kMoveTimeout) / 60 + 0.5);
    EXPECT_TRUE(a->GetQueue()->IsSilent());
    const double next = Seconds([&] { EXPECT_EQ(FailureOf([&] { a->SetFilterPosition(5, 1); }), kErrSerialTimeout); });
    RecordProperty("first move to a quiet controller, seconds", std::to_string(first));
    RecordProperty("next move to a quiet controller, seconds", std::to_string(next));
    EXPECT_LT(next, 0.1);
    EXPECT_EQ(a->GetFilterPosition(), 1);
    Cue("unmute");
    toolbox::UseVirtualClock(true);
    toolbox::AdvanceClock(6000000);
    EXPECT_EQ(FailureOf([&] { a->SetFilterPosition(5, 1); }), 0);
    toolbox::UseVirtualClock(false);
    EXPECT_EQ(a->GetFilterPosition(), 5);
    EXPECT_FALSE(a->GetQueue()->IsSilent());
    StopHost();
}

// The controller has no idle poll, so only a move waits on it: a garbled answer fails the move at once, one that
// comes a byte at a time holds it no longer than its bytes take, and neither marks the line silent.
TEST_F(SutterTest, AGarbledOrSlowAnswerHoldsAMoveNoLongerThanTheAnswer)
{
    Start();
    RegisterAll();
    CSutterFilterwheel* a = module->GetWheel(0);
    Cue("on \\x23 garbage");
    const double garbled
        = Seconds([&] { EXPECT_EQ(FailureOf([&] { a->SetFilterPosition(4, 1); }), kErrSerialBadReply); });
    RecordProperty("move, garbled answer", std::to_string(garbled));
    EXPECT_LT(garbled, kIdleBound);
    EXPECT_FALSE(a->GetQueue()->IsSilent()) << "the controller answered";
    Cue("on \\x22 split");
    const double split = Seconds([&] { EXPECT_EQ(FailureOf([&] { a->SetFilterPosition(3, 1); }), 0); });
    RecordProperty("move, answer a byte at a time", std::to_string(split));
    EXPECT_LT(split, double(CSutterFilterwheel::kMoveTimeout) / 60);
    EXPECT_EQ(a->GetFilterPosition(), 3);
    EXPECT_FALSE(a->GetQueue()->IsSilent());
}

// A controller that hangs up halfway through its answer fails the move with the line's error at once, and takes
// the next move once the line is back.
TEST_F(SutterTest, AControllerThatHangsUpMidReplyFailsTheMoveAndTakesTheNext)
{
    Start();
    RegisterAll();
    CSutterFilterwheel* a = module->GetWheel(0);
    HangUpMidReply([&] { return FailureOf([&] { a->SetFilterPosition(4, 1); }); }, [&] { Send(kPlugMsgIdle); },
        double(CSutterFilterwheel::kMoveTimeout) / 60);
    EXPECT_EQ(a->GetFilterPosition(), 4);
}
