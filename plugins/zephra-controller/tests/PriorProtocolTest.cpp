// The Prior command set on the emulator: the rate switch of a controller just switched on, error replies, the idle
// wait before motion commands, information replies, motion status, and the status checker's online state.
#include "CPriorCommand.h"
#include "CPriorInfoCommand.h"
#include "CPriorStatusChecker.h"
#include "CPriorStatusCommand.h"
#include "PriorLine.h"
#include "ZephraFixture.h"
#include "shared/serial/CSerialQueue.h"
#include "shared/serial/SerialErrors.h"
#include "support/FailureOf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

using quorvex_test::FailureOf;
using zephra_test::kResBase;
using zephra_test::Lines;
using zephra_test::ZephraTest;

namespace {

bool Has(const Lines& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A Prior command run on the controller's line, waited for.
long RunOn(CSerialDevice& line, CSerialCommand& command, const char* text, bool waitForIdle = false)
{
    if (auto* prior = dynamic_cast<CPriorCommand*>(&command))
        prior->SetWaitForIdle(waitForIdle);
    return FailureOf([&] { prior::Query(line, &command, text, prior::Sending {}); });
}

// Lets the queue run the posted command while the virtual clock runs on, for up to 20 seconds of real time.
void RunOut(CSerialCommand& command)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!command.HasExecuted() && std::chrono::steady_clock::now() < until) {
        toolbox::AdvanceClock(20 * 1000000 / 60);
        CThread::Yield(0);
    }
}

} // namespace

TEST_F(ZephraTest, AControllerJustSwitchedOnIsMovedTo38400BaudAndLogsItsIdentityOnceOnline)
{
    Start();
    ASSERT_TRUE(Online());
    module->Idle();
    const Lines info = LogLines(1024);
    EXPECT_TRUE(Has(info, "Prior controller PROSCAN, VERSION 1.48 COMPILED MAR 10 2010, serial number 70123."))
        << ::testing::PrintToString(info);
    StopHost();
    const Lines said = PeerLines("");
    EXPECT_TRUE(Has(said, "baud at 9600")) << "the rate switch goes out at the controller's rate";
    EXPECT_TRUE(Starting(said, "noise").empty()) << "after it the line runs at the controller's new rate";
    const Lines commands = Commands();
    EXPECT_EQ(Starting(commands, "comp"), Lines { "comp 0" });
    EXPECT_TRUE(Has(commands, "date"));
    EXPECT_TRUE(Has(commands, "serial"));
    EXPECT_EQ(Bad(), Lines {});
}

TEST_F(ZephraTest, AControllerAlreadyAt38400ComesOnlineAndGoesOfflineAtTheThirdFailureCounted)
{
    Start({ "--rate", "38400" });
    ASSERT_TRUE(Online()) << "a controller already at 38400 answers its status after the switch it did not hear";
    CPriorStatusChecker* checker = module->GetChecker(0);
    // Online: a success, a failure, a success, a failure, a failure: the last one takes it offline.
    for (bool good : { true, false, true, false }) {
        good ? checker->CommandOK() : checker->CommandFailed();
        EXPECT_TRUE(checker->IsOnline());
    }
    checker->CommandFailed();
    EXPECT_FALSE(checker->IsOnline());
    checker->CommandFailed();
    checker->CommandOK();
    EXPECT_TRUE(checker->IsOnline());
    EXPECT_EQ(checker->GetFailures(), 0) << "a controller back online counts afresh";
}

TEST_F(ZephraTest, ErrorRepliesBecomeTheModulesErrorsAndGarbageABadReply)
{
    Start();
    ASSERT_TRUE(Online());
    CPriorStatusChecker& line = *module->GetChecker(0);
    struct Case {
        const char* reply; // as the cue writes it
        long error;
    };
    const Case cases[] = {
        { "R\\r", 0 },
        { "E,5\\r", kResBase + 5 },
        { "E,21\\r", kResBase + 21 },
        { "E,0\\r", kErrSerialBadReply },
        { "E,100\\r", kErrSerialBadReply },
        { "E,x\\r", kErrSerialBadReply },
        { "E\\r", kErrSerialBadReply },
        { "ERROR\\r", kErrSerialBadReply },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        Cue(std::string("on V, reply ") + c.reply);
        CPriorCommand move;
        EXPECT_EQ(RunOn(line, move, "V,10\r"), c.error);
        EXPECT_EQ(move.GetError(), short(c.error));
    }
    // A motion command fails the same, and the joystick is given back.
    Cue("on V, reply E,5\\r");
    CPriorCommand move;
    EXPECT_EQ(RunOn(line, move, "V,10\r", true), kResBase + 5);
    StopHost();
    const Lines sent = Received();
    ASSERT_GE(sent.size(), 4u);
    EXPECT_EQ(Lines(sent.end() - 4, sent.end()), (Lines { "H", "#", "V,10", "J" }));
}

TEST_F(ZephraTest, AMotionCommandWaitsForIdleStopsVelocityMovesAndIsSentAgainWhileBusy)
{
    Start();
    ASSERT_TRUE(Online());
    CPriorStatusChecker& line = *module->GetChecker(0);
    Cue("on # reply 3\\r");
    Cue("on # reply 4\\r");
    Cue("on # reply 1\\r");
    Cue("on V, reply E,2\\r");
    Cue("on V, reply E,2\\r");
    CPriorCommand move;
    EXPECT_EQ(RunOn(line, move, "V,617250\r", true), 0);
    EXPECT_EQ(move.GetError(), 0);
    StopHost();
    const Lines sent = Received();
    const auto from = std::find(sent.begin(), sent.end(), "H");
    ASSERT_NE(from, sent.end());
    EXPECT_EQ(Lines(from, sent.end()),
        (Lines {
            "H", "#", "VS,0,0", "VZ,0", "#", "VS,0,0", "VZ,0", "#", "#", "V,617250", "V,617250", "V,617250", "J" }));
}

TEST_F(ZephraTest, AControllerStillBusyAfter1800TicksFailsTheCommandWithItsBusyError)
{
    Start();
    ASSERT_TRUE(Online());
    CPriorStatusChecker& line = *module->GetChecker(0);
    Cue("set busy 1000000");
    toolbox::UseVirtualClock(true);
    CPriorCommand move;
    move.SetWaitForIdle(true);
    prior::Sending how;
    how.type = CSerialCommand::kAsynchronous;
    prior::Query(line, &move, "V,1\r", how);
    RunOut(move);
    ASSERT_TRUE(move.HasExecuted());
    EXPECT_EQ(move.GetError(), kResBase + 2);
    toolbox::UseVirtualClock(false);
    // And a status that never settles gives up with 12503.
    Cue("set busy 0");
    Cue("set moving 1000000");
    toolbox::UseVirtualClock(true);
    CPriorCommand stuck;
    stuck.SetWaitForIdle(true);
    prior::Query(line, &stuck, "V,2\r", how);
    RunOut(stuck);
    ASSERT_TRUE(stuck.HasExecuted());
    EXPECT_EQ(stuck.GetError(), kErrSerialBusy);
}

TEST_F(ZephraTest, InformationRepliesAreReadWholeAndLookedUpByTheKeyThatStartsTheirLine)
{
    Start({ "--wheels", "2", "--steps-key", "MICROSTEPS/MICRON" });
    ASSERT_TRUE(Online());
    CPriorStatusChecker& line = *module->GetChecker(0);
    CPriorInfoCommand wheel;
    EXPECT_EQ(RunOn(line, wheel, "FILTER,1\r"), 0);
    EXPECT_EQ(wheel.GetValue("FILTER_1"), "NONE");
    CPriorInfoCommand second;
    EXPECT_EQ(RunOn(line, second, "FILTER,2\r"), 0);
    EXPECT_EQ(second.GetValue("FILTERS PER WHEEL"), "10");
    EXPECT_EQ(second.GetValue("FILTER_3"), "");
    CPriorInfoCommand stage;
    EXPECT_EQ(RunOn(line, stage, "STAGE\r"), 0);
    EXPECT_EQ(stage.GetValue("MICROSTEPS/MICRON"), "25");
    EXPECT_EQ(stage.GetValue("STEPS/MM"), "") << "a key is not found inside another";
    EXPECT_EQ(stage.GetValue("X"), "100 MM");

    // A query the controller does not answer runs out its time-out.
    Cue("on date silent");
    CPriorInfoCommand silent;
    silent.SetTimeout(20);
    prior::Sending how;
    how.timeout = 20;
    EXPECT_EQ(FailureOf([&] { prior::Query(line, &silent, "date\r", how); }), kErrSerialTimeout);
}

TEST_F(ZephraTest, TheMotionStatusTellsWhichAxesMoveAndAnUnreadableOneCountsAsAllMoving)
{
    struct Case {
        const char* reply;
        long status;
        bool focus, xy, filter;
    };
    const Case cases[] = {
        { "0", 0, false, false, false },
        { "9", 9, true, false, false },
        { "8", 8, false, true, false },
        { "10", 10, false, false, true },
        { "5", 5, false, true, false },
        { "6\n", 6, true, false, false },
        { "", -1, true, true, true },
        { "busy", -1, true, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        CPriorStatusCommand status;
        status.GetReplyString() = c.reply;
        EXPECT_EQ(status.GetStatus(), c.status);
        EXPECT_EQ(status.IsFocusMoving(), c.focus);
        EXPECT_EQ(status.IsXYMoving(), c.xy);
        EXPECT_EQ(status.IsFilterMoving(), c.filter);
    }
}

// A controller that goes quiet, garbles its replies or answers a byte at a time once online holds no idle pass
// over 100 ms; a quiet one's poll marks its line silent.
TEST_F(ZephraTest, AQuietGarbledOrSlowControllerHoldsNoIdlePass)
{
    for (const char* mode : { "mute", "garbage 20", "split 20" }) {
        SCOPED_TRACE(mode);
        Start();
        ASSERT_TRUE(Online());
        module->Idle();
        // Past the checker's next poll (every 900 ticks, its answer awaited 300).
        const bool mute = std::string(mode) == "mute";
        LongestIdle(mode, module->GetChecker(0)->GetQueue(), [&] { module->Idle(); }, mute ? 1400 : 300);
        if (mute) {
            CPriorCommand query;
            QuietAction("position query", [&] { return RunOn(*module->GetChecker(0), query, "PS\r"); });
        }
        StopHost();
    }
}

// A controller that hangs up halfway through its answer fails the query with the line's error at once, holds no
// idle pass, and answers the next query once the line is back.
TEST_F(ZephraTest, AControllerThatHangsUpMidReplyFailsTheQueryAndAnswersTheNext)
{
    Start();
    ASSERT_TRUE(Online());
    module->Idle();
    CPriorStatusChecker& line = *module->GetChecker(0);
    std::string position;
    HangUpMidReply(
        [&] {
            CPriorCommand query;
            const long error = RunOn(line, query, "PS\r");
            position = query.GetReplyString().View();
            return error;
        },
        [&] { module->Idle(); }, double(CPriorCommand::kPriorTimeout) / 60, "PS");
    EXPECT_NE(position.find(','), std::string::npos) << position;
}
