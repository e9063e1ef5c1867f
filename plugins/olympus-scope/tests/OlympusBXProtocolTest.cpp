// The BX or IX2 controller on its emulator: its line settings, how its queries read their reply among other lines
// within one deadline, the log-in and log-out around each move, and the unit list.
#include "COlympusBXCommand.h"
#include "COlympusBXMoveCommand.h"
#include "OlympusBXLine.h"
#include "OlympusFixture.h"
#include "OlympusLine.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "shared/devices/CSerialDevice.h"
#include "shared/serial/CSerialPort.h"
#include "shared/serial/CSerialPortConfig.h"
#include "shared/serial/SerialErrors.h"
#include "support/FailureOf.h"
#include "toolbox/base/Clock.h"

#include <gtest/gtest.h>

#include <string_view>

using olympus_test::Lines;
using olympus_test::OlympusTest;
using quorvex_test::FailureOf;

namespace {

// A device on the BX line, as the controller's devices register.
class BXLine : public CSerialDevice {
public:
    // Ties the device to the BX line for as long as the object lives, so a test needs no set-up
    // beyond declaring one.
    BXLine() { olympus::RegisterBXDevice(*this); }
    ~BXLine() override { FinishSerialComms(); }
};

// Copies the settings of the port it is executed on, so a test can compare them with what the
// program asked for.
class LineProbe : public CSerialCommand {
public:
    // Synchronous, so the copied settings can be read as soon as SendCommand returns.
    LineProbe() { SetType(kSynchronous); }
    void Execute(CSerialPort& port) override
    {
        config = port.GetConfig();
        RunExecution([] {});
    }
    CSerialPortConfig config;
};

// Posts the command, waiting, and answers its failure.
short Ask(CSerialDevice& line, COlympusBXCommand& command, const char* text, SInt32 timeout = 0)
{
    command.SetCommandString(text);
    olympus::Sending how;
    how.type = CSerialCommand::kSynchronous;
    how.logErrors = false;
    // The caller owns the command, usually on its stack, and reads its result strings after the
    // post, so it must not be deleted here.
    how.autoDelete = false;
    // A timeout of 0 stands for the command's own; tests that expect silence pass a short one,
    // such as 20 ticks.
    how.timeout = timeout ? timeout : command.GetTimeout();
    return FailureOf([&] { olympus::Post(line, &command, how); });
}

// A line on which another unit talks for ever, a line a tick.
class ChattyPort : public CSerialPort {
public:
    void WaitForData(UInt32) override
    {
        // A backstop: a query that restarted its wait with every line would otherwise loop for
        // ever. It ends with an error other than the expected timeout.
        if (lines > 10000)
            Failure(kErrSerialCancelled, 0);
    }
    void FlushInputBuffer() override { }
    void WriteData(const void*, UInt32) override { }
    void ReadData(void* buffer, UInt32) override
    {
        // One byte is handed out per call, whatever length is asked for. The text has 8 bytes, so
        // the index returns to 0 after every eighth read and a line is counted.
        static constexpr std::string_view kLine = "2POS 5\r\n";
        *static_cast<char*>(buffer) = kLine[at];
        at = (at + 1) % kLine.size();
        if (at == 0) {
            ++lines;
            // 1000000 / 60 rounds down to 16666 microseconds; the added one makes each line last
            // just over a tick.
            toolbox::AdvanceClock(1000000 / 60 + 1);
        }
    }
    void OpenPortSelf() override { }
    void ClosePortSelf() override { }
    void ConfigChanged() override { }
    size_t at = 0;
    long lines = 0;
};

using OlympusBXTest = OlympusTest;

} // namespace

TEST_F(OlympusBXTest, TheLineRunsAt19200EvenParityAndTwoStopBits)
{
    const CSerialPortConfig line = olympus::BXPortConfig();
    EXPECT_EQ(line.GetBaudRate(), 19200);
    EXPECT_EQ(line.GetParity(), CSerialPortConfig::kEvenParity);
    EXPECT_EQ(line.GetStopBits(), CSerialPortConfig::kTwoStopBits);
    EXPECT_EQ(line.GetDataBits(), CSerialPortConfig::kEightDataBits);
    EXPECT_EQ(line.GetHandshake(), CSerialPortConfig::kNoHandshake);

    StartBX();
    {
        // The inner block ends the device's serial work before the host is stopped.
        BXLine device;
        LineProbe probe;
        device.SendCommand(&probe);
        EXPECT_TRUE(probe.config == line) << "the port runs with the settings the program set";
        COlympusBXCommand query;
        EXPECT_EQ(Ask(device, query, "1OB?\r\n"), 0);
    }
    StopHost();
    // A pseudo-terminal keeps no parity-enable flag, but stty still shows the rest.
    std::string stty;
    // Each report replaces the one before, so the last is checked. The added space lets a setting
    // at the end match its pattern, which ends in a space.
    for (const std::string& text : PeerLines("stty"))
        stty = text + " ";
    for (const char* setting : { "speed 19200 baud", " cs8 ", " -parodd ", " cstopb ", " -crtscts ", " -ixon " })
        EXPECT_NE(stty.find(setting), std::string::npos) << setting << " in " << stty;
}

TEST_F(OlympusBXTest, AQueryReadsTheLineWithItsWordAndFailsOnRefusalsEmptyAnswersAndChatter)
{
    StartBX();
    BXLine device;
    struct Case {
        const char* command;
        const char* reply;
        short error;
        const char* result;
    };
    // Another unit's line is skipped, so "2POS 5" before "1OB 4" still gives 4, and alone it ends
    // in a timeout. A refusal or a bare "1OB" is the unit's own line and fails as a bad reply.
    const Case cases[] = {
        { "1OB?\r\n", "1OB 3\\r\\n", 0, "3" },
        { "1UNIT?\r\n", "1UNIT MU.8,FW1.6,IX2\\r\\n", 0, "MU.8,FW1.6,IX2" },
        { "1OB?\r\n", "2POS 5\\r\\n1OB 4\\r\\n", 0, "4" },
        { "1OB?\r\n", "1OB !,E01310\\r\\n", kErrSerialBadReply, nullptr },
        { "1OB?\r\n", "1OB\\r\\n", kErrSerialBadReply, nullptr },
        { "1OB?\r\n", "2POS 5\\r\\n", kErrSerialTimeout, nullptr },
    };
    for (const Case& c : cases) {
        Cue(std::string("reply ") + c.reply);
        COlympusBXCommand command;
        EXPECT_EQ(Ask(device, command, c.command), c.error) << c.reply;
        if (c.result) {
            EXPECT_EQ(std::string(command.GetResultString().View()), c.result) << c.reply;
        }
    }
}

TEST(OlympusBXQuery, AChattyLineCannotHoldAQueryBeyondItsTimeOut)
{
    toolbox::UseVirtualClock(true);
    // The virtual clock is shared by the whole program, so it is switched back however the test
    // ends.
    ScopeGuard realClock([] { toolbox::UseVirtualClock(false); });
    ChattyPort port;
    COlympusBXCommand command;
    command.SetCommandString("1OB?\r\n");
    command.SetTimeout(60);
    CBetterString reply;
    EXPECT_EQ(FailureOf([&] { command.Receive(port, reply); }), kErrSerialTimeout);
    // With 60 ticks allowed and each line taking just over one, about 60 lines fit before the
    // deadline.
    EXPECT_GE(port.lines, 59);
    EXPECT_LE(port.lines, 61) << "every line came in time, but the query has one deadline";
}

TEST_F(OlympusBXTest, AMoveIsSentBetweenItsUnitsLogInAndLogOut)
{
    StartBX();
    {
        BXLine device;
        COlympusBXMoveCommand move;
        EXPECT_EQ(Ask(device, move, "2MOV N,40\r\n"), 0);
        EXPECT_EQ(std::string(move.GetCommandString().View()), "2MOV N,40\r\n") << "the move's own text is kept";
        EXPECT_EQ(std::string(move.GetResultString().View()), "+");
        COlympusBXCommand position;
        EXPECT_EQ(Ask(device, position, "2POS?\r\n"), 0);
        EXPECT_EQ(std::string(position.GetResultString().View()), "100040");
    }
    StopHost();
    // The position query goes out bare; only the move is wrapped in a log-in and log-out.
    EXPECT_EQ(Sent(), (Lines { "2LOG IN", "2MOV N,40", "2LOG OUT", "2POS?" }));
}

TEST_F(OlympusBXTest, AFailedMoveOrLogOutIsFollowedByASecondLogOut)
{
    StartBX();
    {
        BXLine device;
        COlympusBXMoveCommand move;
        Cue("on 1OB reply 1OB !,E01310\\r\\n");
        EXPECT_EQ(Ask(device, move, "1OB 2\r\n"), kErrSerialBadReply) << "a refused move";
        // Only the first log-out goes unanswered here, so the second one succeeds, yet the command
        // still reports the timeout.
        Cue("on 1LOG\\x20OUT silent");
        EXPECT_EQ(Ask(device, move, "1OB 3\r\n", 20), kErrSerialTimeout)
            << "the first log-out's failure goes on though the second was answered";
        Cue("on 1LOG\\x20IN silent");
        EXPECT_EQ(Ask(device, move, "1OB 4\r\n", 20), kErrSerialTimeout) << "no log-in, no move";
        COlympusBXCommand state;
        EXPECT_EQ(Ask(device, state, "1LOG?\r\n"), 0);
        EXPECT_EQ(std::string(state.GetResultString().View()), "OUT") << "the unit is left logged out";
        Cue("on 1LOG\\x20OUT silent 2");
        EXPECT_EQ(Ask(device, move, "1OB 5\r\n", 20), kErrSerialTimeout) << "neither log-out answered";
    }
    StopHost();
    // In order: the refused move with its single log-out, the move whose log-out is repeated, a
    // log-in without a move or log-out, the state query, and the move with two unanswered
    // log-outs.
    EXPECT_EQ(Sent(),
        (Lines { "1LOG IN", "1OB 2", "1LOG OUT", "1LOG IN", "1OB 3", "1LOG OUT", "1LOG OUT", "1LOG IN", "1LOG?",
            "1LOG IN", "1OB 5", "1LOG OUT", "1LOG OUT" }));
}

TEST(OlympusBXUnits, AUnitIsFoundAtAnyOccurrenceThatIsAWholeEntry)
{
    struct Case {
        const char* list;
        const char* code;
        bool found;
        long count;
    };
    // A code counts only as a whole entry, with commas or spaces between entries: "FW" is not
    // found in "FW1.6", but in "FW1.6,FW.4" the search goes on and gives 4. An entry without a
    // number gives 0.
    const Case cases[] = {
        { "MU.8,FW1.6,IX2", "MU", true, 8 },
        { "MU.8,FW1.6,IX2", "FW1", true, 6 },
        { "MU.8,FW1.6,IX2", "IX2", true, 0 },
        { "MU.8,FW1.6,IX2", "FW", false, 0 },
        { "MU.8,FW1.6,IX2", "CB", false, 0 },
        { "FW1.6,FW.4", "FW", true, 4 },
        { "UCD,CD.3", "CD", true, 3 },
        { "UCD", "CD", false, 0 },
        { "MU.8 CB.6", "CB", true, 6 },
        { "UCD", "UCD", true, 0 },
        { "", "MU", false, 0 },
    };
    for (const Case& c : cases) {
        // Starting at -1 shows that a count of 0 was really written by the search.
        long count = -1;
        EXPECT_EQ(olympus::FindUnit(c.list, c.code, count), c.found) << c.list << " " << c.code;
        if (c.found) {
            EXPECT_EQ(count, c.count) << c.list << " " << c.code;
        }
    }
}
