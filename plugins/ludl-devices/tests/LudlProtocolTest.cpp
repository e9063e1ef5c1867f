// The Ludl command sets on the emulator: text replies and their errors, binary frames and their fixed replies, the
// version frame's two exchanges, the line's settings, and the status checker's online state.
#include "CLudlCommand.h"
#include "CLudlLowLevelCommand.h"
#include "CLudlLowLevelVersionCommand.h"
#include "CLudlStatusChecker.h"
#include "CLudlVersionCommand.h"
#include "LudlFixture.h"
#include "LudlLine.h"
#include "shared/serial/CSerialPort.h"
#include "shared/serial/SerialErrors.h"
#include "support/FailureOf.h"

#include <gtest/gtest.h>

using ludl_test::Lines;
using ludl_test::LudlTest;
using quorvex_test::FailureOf;

namespace {

// Notes the settings of the line it runs on.
class LineProbe : public CSerialCommand {
public:
    // Synchronous, so that SendCommand comes back after the command ran and the test can read
    // config at once.
    LineProbe() { SetType(kSynchronous); }
    void Execute(CSerialPort& port) override
    {
        config = port.GetConfig();
        // The empty body sends nothing: the probe goes through the queue like another command but
        // leaves no trace on the line.
        RunExecution([] {});
    }
    CSerialPortConfig config;
};

// Gives the first line with the prefix, or an empty string, in which the searches for settings
// then find nothing and fail the test.
std::string Kept(const std::vector<std::string>& lines, const std::string& prefix)
{
    for (const std::string& line : lines) {
        if (line.rfind(prefix, 0) == 0)
            return line;
    }
    return "";
}

} // namespace

TEST_F(LudlTest, TextRepliesGiveTheirNumbersOrTheControllersErrorOrABadReply)
{
    Start();
    CLudlStatusChecker* line = module->GetChecker(0);
    ASSERT_NE(line, nullptr);
    struct Case {
        const char* reply; // as the cue writes it
        short error; // of the command
        long first, second; // its numbers, when it has them
    };
    // A comma or semicolon parts numbers as a blank does, so ":A 17,4;9" gives 17 and 4. After
    // ":N" or ":E" the number becomes the error, and ":N" without one gives -50. A line without
    // the leading colon, or an empty one, is a bad reply.
    const Case cases[] = {
        { ":A 1200 -350\\r\\n", 0, 1200, -350 },
        { ":A 17,4;9\\r\\n", 0, 17, 4 },
        { ":N -4\\r\\n", -4, 0, 0 },
        { ":E 21\\n", 21, 0, 0 },
        { "A 12\\r\\n", kErrSerialBadReply, 0, 0 },
        { ":N\\r\\n", -50, 0, 0 },
        { "\\r\\n", kErrSerialBadReply, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        // The backslashes are doubled because the emulator, not the compiler, turns the escapes
        // into bytes. Text commands are cued with \xFFA in front and binary frames with \xFFB.
        Cue(std::string("on \\xFFAWHERE reply ") + c.reply);
        CLudlCommand query;
        EXPECT_EQ(FailureOf([&] { ludl::Ask(*line, query, "WHERE X Y\r"); }), c.error);
        EXPECT_EQ(query.GetError(), c.error);
        if (c.error == 0) {
            EXPECT_EQ(query.GetResult(1), c.first);
            EXPECT_EQ(query.GetResult(2), c.second);
        }
    }
    // ":A" alone has no number to give.
    Cue("on \\xFFAWHERE reply :A\\r\\n");
    // Asking succeeds here, since ":A" is a good reply. The failure comes only when a number is
    // requested from it.
    CLudlCommand bare;
    ludl::Ask(*line, bare, "WHERE X Y\r");
    EXPECT_EQ(FailureOf([&] { bare.GetResult(1); }), -50);
    // Silence runs out the time-out.
    Cue("on \\xFFAWHERE silent");
    // This case stands last because a text command that times out leaves the line silent, and a
    // query sent after it would fail at once.
    CLudlCommand unanswered;
    EXPECT_EQ(FailureOf([&] { ludl::Ask(*line, unanswered, "WHERE X Y\r", 20); }), kErrSerialTimeout);
    StopHost();
    // Seven cases plus the bare and the unanswered query make nine lines, so a failed query is not
    // sent again.
    EXPECT_EQ(Starting(Received(), "text WHERE").size(), std::size(cases) + 2);
    EXPECT_EQ(Bad(), Lines {});
}

TEST_F(LudlTest, BinaryFramesReadTheirWholeReplyOrFailWithATimeOut)
{
    Start();
    CLudlStatusChecker* line = module->GetChecker(0);
    // Builds a synchronous frame with a fixed reply length. The frame succeeds only when that many
    // bytes have arrived, so the length has to match what the card sends.
    auto frame = [](std::initializer_list<UInt8> bytes, long reply) {
        auto command = std::make_unique<CLudlLowLevelCommand>();
        const std::vector<UInt8> sent(bytes);
        command->SetSendBuffer(sent.data(), long(sent.size()));
        command->SetReceiveBufferSize(reply);
        command->SetType(CSerialCommand::kSynchronous);
        command->SetTimeout(20);
        return command;
    };
    auto status = frame({ 17, '?', ':' }, 1);
    line->SendCommand(status.get());
    EXPECT_EQ(status->GetReceiveBuffer()[0], 'N');
    CBetterString state;
    status->GetDebugState(state);
    // The bytes are shown in decimal: '?' is 63, ':' is 58 and the reply 'N' is 78.
    EXPECT_EQ(state, "s-/0/tx:{17,63,58}/rx:{78}");

    // Fewer bytes than the reply has, garbage that is short, and a card that is not there.
    Cue("on \\xFFB\\x11 reply NN");
    // The cue's \x11 is the 17 that opens the frame. Two bytes come where 40 are expected, so the
    // command waits for the rest until its time runs out.
    auto shortReply = frame({ 17, 205, '(', ':' }, 40);
    EXPECT_EQ(FailureOf([&] { line->SendCommand(shortReply.get()); }), kErrSerialTimeout);
    Cue("on \\xFFB\\x11 garbage");
    auto noise = frame({ 17, 205, '(', ':' }, 40);
    EXPECT_EQ(FailureOf([&] { line->SendCommand(noise.get()); }), kErrSerialTimeout);
    auto absent = frame({ 19, '?', ':' }, 1);
    EXPECT_EQ(FailureOf([&] { line->SendCommand(absent.get()); }), kErrSerialTimeout);
    StopHost();
    // All four frames reached the controller, and each went once. A binary time-out therefore does
    // not silence the line as a text one does, or the later frames would be missing here.
    EXPECT_EQ(Starting(Received(), "bin "),
        (Lines { "bin 17 63 58", "bin 17 205 40 58", "bin 17 205 40 58", "bin 19 63 58" }));
}

TEST_F(LudlTest, TheVersionFrameIsSentTwiceAndItsSecondReplyMustStartWithZero)
{
    Start();
    CLudlStatusChecker* line = module->GetChecker(0);
    CLudlLowLevelVersionCommand version(3);
    line->SendCommand(&version);
    EXPECT_EQ(version.GetVersionText(), "MOTOR");
    EXPECT_DOUBLE_EQ(version.GetVersion(), 4.2);
    EXPECT_EQ(version.GetReceiveBuffer()[1], 3) << "the month";

    // This reply opens with the character 1, so the command fails although the rest of the bytes
    // came.
    Cue("on \\x03 reply 1\\x03\\x0E\\x02\\x2A:");
    CLudlLowLevelVersionCommand refused(3);
    EXPECT_EQ(FailureOf([&] { line->SendCommand(&refused); }), kErrSerialBadReply);
    StopHost();
    // Each version command leaves a pair, "bin" for the first sending and "bin+" for the second.
    // The refused one has its pair too, as the check applies to the second reply.
    EXPECT_EQ(Starting(Received(), "bin"),
        (Lines { "bin 3 105 6 58", "bin+ 3 105 6 58", "bin 3 105 6 58", "bin+ 3 105 6 58" }));
}

TEST_F(LudlTest, TheVersionQueryReadsItsLinesUpToTheOneWithItsHeadAndNoFurther)
{
    Start();
    CLudlStatusChecker* line = module->GetChecker(0);
    CLudlVersionCommand version;
    version.SetType(CSerialCommand::kSynchronous);
    line->SendCommand(&version);
    EXPECT_EQ(version.GetReplyString(), ":A Version:  MAC5000 1.20 \r");
    // A controller that keeps talking without ":A" does not hold the queue.
    std::string chatter;
    // None of the 80 lines holds ":A", so the command has to give up by itself, and it does so
    // with a bad reply rather than a time-out.
    for (int n = 0; n < 80; ++n)
        chatter += "line\\r\\n";
    Cue("on \\xFFAVER reply " + chatter);
    CLudlVersionCommand endless;
    endless.SetType(CSerialCommand::kSynchronous);
    EXPECT_EQ(FailureOf([&] { line->SendCommand(&endless); }), kErrSerialBadReply);
}

TEST_F(LudlTest, TheControllersLineIsOddParity9600BaudWithEightDataBits)
{
    const CSerialPortConfig line = ludl::PortConfig();
    EXPECT_EQ(line.GetBaudRate(), 9600);
    EXPECT_EQ(line.GetParity(), CSerialPortConfig::kOddParity);
    EXPECT_EQ(line.GetStopBits(), CSerialPortConfig::kOneStopBit);
    EXPECT_EQ(line.GetDataBits(), CSerialPortConfig::kEightDataBits);
    EXPECT_EQ(line.GetHandshake(), CSerialPortConfig::kNoHandshake);

    Start();
    LineProbe probe;
    module->GetChecker(0)->SendCommand(&probe);
    EXPECT_TRUE(probe.config == line) << "the port runs with the settings the program set";
    StopHost();
    // A pseudo-terminal keeps no parity-enable flag, but stty still shows the rest.
    const std::string stty = Kept(PeerLines("stty"), "stty") + " ";
    for (const char* setting : { "speed 9600 baud", " cs8 ", " parodd ", " -cstopb ", " -crtscts ", " -ixon " })
        EXPECT_NE(stty.find(setting), std::string::npos) << setting << " in " << stty;
}

TEST_F(LudlTest, TheCheckerComesOnlineAtTheFirstGoodPollAndGoesOfflineAtTheThirdFailure)
{
    Start();
    CLudlStatusChecker* checker = module->GetChecker(0);
    ASSERT_NE(checker, nullptr);
    ASSERT_TRUE(RunUntil([&] { return checker->IsOnline(); })) << "its first poll went at start-up";
    module->Idle();
    // The answer to the firmware query comes some time after the Idle that notices the controller
    // online, so the log is watched rather than read once.
    EXPECT_TRUE(RunUntil([&] {
        const Lines info = LogLines(ludl::kLogInfo);
        return std::find(info.begin(), info.end(), "The Ludl controller of controller 1 has firmware MAC5000 1.20.")
            != info.end();
    })) << "the module logs the firmware when the controller comes online, once its answer is in";

    toolbox::UseVirtualClock(true);
    // A poll answered with something else, a good one, silence, and garbage: online until the third failure.
    const char* const replies[] = { "reply X", "", "silent", "garbage" };
    // The good poll in second place does not set the count back: the wrong answer is failure one,
    // the silence two and the garbage three, which takes the checker offline.
    const bool onlineAfter[] = { true, true, true, false };
    for (size_t n = 0; n < std::size(replies); ++n) {
        SCOPED_TRACE(n);
        // An empty entry sets no cue, so the emulator answers STATUS in its usual way.
        if (*replies[n])
            Cue(std::string("on \\xFFASTATUS ") + replies[n]);
        Advance(CLudlStatusChecker::kPollInterval + 1);
        checker->Idle();
        // Checked before the wait, because without a poll under way the next condition would hold
        // at once and the old state would be tested.
        ASSERT_TRUE(checker->PollPending());
        ASSERT_TRUE(RunUntil([&] { return !checker->PollPending(); }));
        EXPECT_EQ(checker->IsOnline(), onlineAfter[n]);
    }
    toolbox::UseVirtualClock(false);
    StopHost();
    EXPECT_EQ(Bad(), Lines {});
}
