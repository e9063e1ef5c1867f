// The older Olympus controller on its emulator: the reply rules of its commands, the two-line log-in, the status
// checker's online state and polls, the ten unit versions and the log-out when the serial server stops.
#include "COlympusCommand.h"
#include "COlympusLoginCommand.h"
#include "OlympusFixture.h"
#include "OlympusLine.h"
#include "support/FailureOf.h"

#include <gtest/gtest.h>

#include <algorithm>

using olympus_test::Lines;
using olympus_test::OlympusTest;
using quorvex_test::FailureOf;

namespace {

long CountOf(const Lines& lines, const std::string& line)
{
    return long(std::count(lines.begin(), lines.end(), line));
}

} // namespace

// Each case cues one raw reply, posts one command synchronously, and compares the failure code
// and, where one is expected, the parsed result.
TEST_F(OlympusTest, RepliesAreReadInCapitalsAndRefusalsBecomeTheModulesErrors)
{
    StartOlder();
    Send(kFocusMsgRegisterAll);
    ASSERT_NE(Checker(), nullptr);
    struct Case {
        const char* command;
        const char* reply;
        short error;
        const char* result;
    };
    // The reply must begin with the command's own tag, whatever its case, and what follows the tag
    // becomes the result in capitals: "obj 3,x" gives "3,X", and "OBJ?3" gives "3". A refusal
    // numbered 1 to 5 becomes kBase plus the number less one, so ERROR 5 gives kBase + 4. Numbers
    // 0 and 6, no number, or trailing letters count as a bad reply, while extra spaces or a tab
    // around the number do not matter.
    const Case cases[] = {
        { "obj 2\r", "obj+\\r", 0, "" },
        { "OBJ?\r", "obj 3,x\\r", 0, "3,X" },
        { "OBJ?\r", "OBJ?3\\r", 0, "3" },
        { "OBJ 2\r", "LMP+\\r", kErrSerialBadReply, nullptr },
        { "OBJ 2\r", "OBJ 2\\r", kErrSerialBadReply, nullptr },
        { "OBJ 2\r", "OB\\r", kErrSerialBadReply, nullptr },
        { "OBJ 2\r", "OBJ!,ERROR  1\\r", kBase, nullptr },
        { "OBJ 2\r", "OBJ!,ERROR 5\\r", short(kBase + 4), nullptr },
        { "OBJ?\r", "OBJ!,ERROR\t3 \\r", short(kBase + 2), nullptr },
        { "OBJ 2\r", "OBJ!,ERROR  6\\r", kErrSerialBadReply, nullptr },
        { "OBJ 2\r", "OBJ!,ERROR  0\\r", kErrSerialBadReply, nullptr },
        { "OBJ 2\r", "OBJ!,ERROR\\r", kErrSerialBadReply, nullptr },
        { "OBJ 2\r", "OBJ!,ERRORabc\\r", kErrSerialBadReply, nullptr },
        { "OBJ 2\r", "OBJ!,ERROR 1x\\r", kErrSerialBadReply, nullptr },
    };
    for (const Case& c : cases) {
        // The doubled backslash puts a backslash and an r into the cue text, while the command
        // strings hold a real carriage return.
        Cue(std::string("reply ") + c.reply);
        COlympusCommand command;
        command.SetCommandString(c.command);
        olympus::Sending how;
        how.type = CSerialCommand::kSynchronous;
        how.logErrors = false;
        // The command lives on the stack and is read after Post, so it must not be deleted by the
        // sender.
        how.autoDelete = false;
        EXPECT_EQ(FailureOf([&] { olympus::Post(*Checker(), &command, how); }), c.error) << c.reply;
        // A null result marks a refusal, where there is nothing to compare; an empty string still
        // checks that the result is empty.
        if (c.result) {
            CBetterString result;
            command.GetResultString(result);
            EXPECT_EQ(std::string(result.View()), c.result) << c.reply;
        }
    }
}

TEST_F(OlympusTest, TheLogInReadsTwoLinesAndOneLineTimesOut)
{
    StartOlder();
    Send(kFocusMsgRegisterAll);
    // Gives back the failure code together with the reply text, so that both can be compared at
    // once.
    const auto logIn = [&] {
        COlympusLoginCommand command;
        command.SetCommandString("LOG IN\r");
        olympus::Sending how;
        how.type = CSerialCommand::kSynchronous;
        how.logErrors = false;
        how.autoDelete = false;
        const short error = FailureOf([&] { olympus::Post(*Checker(), &command, how); });
        return std::make_pair(error, std::string(command.GetReplyString().View()));
    };
    // With no cue the emulator gives its own answer, and the reply string kept is the second line.
    EXPECT_EQ(logIn(), std::make_pair(short(0), std::string("LOG+")));
    Cue("reply LOG!\\rlog in\\r");
    EXPECT_EQ(logIn(), std::make_pair(short(0), std::string("LOG IN"))) << "neither line's status is looked at";
    // A single line leaves the command waiting for the second, so the time-out is the expected
    // end.
    Cue("reply LOG IN\\r");
    EXPECT_EQ(logIn().first, kErrSerialTimeout);
    // The second line must still carry the LOG tag, though its status is ignored.
    Cue("reply LOG IN\\rOBJ+\\r");
    EXPECT_EQ(logIn().first, kErrSerialBadReply);
}

TEST_F(OlympusTest, TheCheckerLogsInAtOnceAndTheModuleLogsTheTenUnitVersionsOnce)
{
    StartOlder({ "--lower", "--unknown", "U-AF" });
    Send(kMicroscopeMsgRegisterAll);
    Send(kFocusMsgRegisterAll);
    Send(kFilterMsgRegisterAll);
    ASSERT_NE(Checker(), nullptr);
    EXPECT_TRUE(Checker()->IsLoggedIn());
    EXPECT_TRUE(Checker()->IsOnline());
    // Idling three times shows that the versions are logged once: a repeat would make more than
    // the ten lines asserted below.
    for (int n = 0; n < 3; ++n)
        module->Idle();
    EXPECT_TRUE(module->IsStandOnline());
    const Lines versions = VersionLines();
    ASSERT_EQ(versions.size(), 10u);
    EXPECT_EQ(versions[0], "Olympus frame: version V01.00.");
    EXPECT_EQ(versions[6], "Olympus photo unit: version V01.06.");
    EXPECT_EQ(versions[7], "Olympus auto-focus unit: no version.");
    EXPECT_EQ(versions[9], "Olympus control box: version V01.09.");
    // The host has to stop before the lines are collected, because the log-out is sent during the
    // stop.
    StopHost();
    const Lines sent = Received();
    EXPECT_EQ(sent.front(), "LOG IN");
    EXPECT_EQ(CountOf(sent, "LOG IN"), 1);
    EXPECT_EQ(sent.back(), "LOG OUT") << "the serial server's stop logs the controller out";
    EXPECT_EQ(module->GetStatusChecker(), nullptr);
    EXPECT_EQ(Bad(), Lines {});
    EXPECT_EQ(PeerLines("line"), Lines { "line 19200 8N1 xonxoff" });
    const Lines stty = PeerLines("stty");
    ASSERT_EQ(stty.size(), 1u);
    EXPECT_NE(stty[0].find(" ixon "), std::string::npos) << stty[0];
    EXPECT_NE(stty[0].find(" ixoff "), std::string::npos) << stty[0];
}

// Walks the checker from online through three unanswered polls to offline, then through one
// unanswered log-in to an answered one.
TEST_F(OlympusTest, ThreeFailedPollsTakeTheStandOfflineAndEachLaterPollLogsInAgain)
{
    StartOlder();
    Send(kFocusMsgRegisterAll);
    COlympusStatusChecker* checker = Checker();
    ASSERT_TRUE(checker->IsOnline());
    // Switched on only after the log-in, so that the polls below come due by Advance instead of by
    // real waiting.
    toolbox::UseVirtualClock(true);
    for (int n = 1; n <= 3; ++n) {
        Cue("on LOG? silent");
        Advance(301);
        checker->Idle();
        // Stops at either sign, since the third failure also takes the checker offline; failures
        // one and two must leave it online.
        ASSERT_TRUE(RunUntil([&] { return checker->GetFailures() == n || !checker->IsOnline(); })) << n;
        EXPECT_EQ(checker->IsOnline(), n < 3) << n;
    }
    // Offline, every poll posts a new log-in; one that gets no answer counts nothing.
    Cue("on LOG silent");
    Advance(301);
    checker->Idle();
    // An unanswered log-in changes neither the count nor the state, so the emptied queue is the
    // only sign that it has ended.
    ASSERT_TRUE(RunUntil([&] { return !checker->SerialQueueBusy(); }));
    EXPECT_FALSE(checker->IsOnline());
    EXPECT_EQ(checker->GetFailures(), 3);
    Advance(301);
    checker->Idle();
    ASSERT_TRUE(RunUntil([&] { return checker->IsOnline(); }));
    EXPECT_EQ(checker->GetFailures(), 0);
    StopHost();
    // One log-in at registration, one left unanswered and one answered make three.
    EXPECT_EQ(CountOf(Received(), "LOG IN"), 3);
}
