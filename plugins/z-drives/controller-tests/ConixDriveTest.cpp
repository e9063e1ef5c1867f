/*
 * Runs the Conix focus driver over a serial port against a scripted controller in a child process.
 * Connect gives the script its replies, reads the port's path back through a pipe and builds port,
 * queue and drive on it; Heard reads the script's log of what came in. The replies must follow the
 * order in which the driver sends its commands, the probing ones included. Positions are held in
 * tenths of a micrometre, time-outs and measured waits in ticks.
 */
#include "CConix.h"
#include "CConixCommand.h"
#include "CConixFDrive.h"
#include "CIOKitSerialPort.h"
#include "CSerialCommandQueue.h"
#include "app/CSessionLog.h"
#include "foundation/CThread.h"
#include "shared/entry/tests/PlugInTestSupport.h"
#include "shared/serial/SerialErrors.h"
#include "support/FailureOf.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/Clock.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using quorvex_test::FailureOf;

namespace {

// Bytes allocated and not yet freed, so that two readings around a loop show what it left behind.
size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

// The driver with the queue of a line the test opened itself, in place of the serial server's.
class Drive : public CConixFDrive {
public:
    Drive()
        : CConixFDrive("Conix")
    {
    }
    void UseQueue(CSerialQueue* queue)
    {
        itsQueue = queue;
        DependUpon(queue);
    }
};

class Listener : public CCollaborator {
public:
    void ProviderChanged(CCollaborator*, long reason, void* info) override
    {
        if (reason == kZPositionChanged)
            positions.push_back(*static_cast<SInt32*>(info));
    }
    std::vector<SInt32> positions;
};

class ConixDriveTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        texts = plugin_test::OpenResourceFile(QUORVEX_Z_DRIVES_RESOURCES);
        ASSERT_NE(texts, 0);
    }
    static void TearDownTestSuite() { CloseResFile(texts); }

    void SetUp() override
    {
        CThread::Initialise();
        // A new log for each test, so that LoggedStart finds only messages of the running one.
        gSessionLog = new CSessionLog;
        UseResFile(texts);
        record = plugin_test::DescribedPlugIn(kFocusDriveManager, texts, 9000);
        module = std::make_unique<CConix>(record.get());
        log = std::filesystem::temp_directory_path() / ("conix-" + std::to_string(getpid()) + ".log");
    }
    void TearDown() override
    {
        // Taken down from the user to the used: the listener leaves the drive, the drive goes
        // before its queue, the queue before its port. Tests that never connect have none of
        // these, hence the null checks.
        if (drive)
            listener.CancelDependency(drive.get());
        drive.reset();
        queue.reset();
        while (port && port->IsOpen())
            port->ClosePort();
        port.reset();
        // Zero means no controller was started and -1 that fork failed; kill would take either as
        // a whole group of processes, not one child. Waiting for the child afterwards leaves no
        // zombie.
        if (controller > 0) {
            ::kill(controller, SIGTERM);
            ::waitpid(controller, nullptr, 0);
        }
        std::filesystem::remove(log);
        module.reset();
        record.reset();
        delete gSessionLog;
        gSessionLog = nullptr;
    }

    // Starts the scripted controller with its replies and connects a drive to it.
    void Connect(const std::vector<std::string>& replies)
    {
        const std::string script = quorvex_test::TestDataPath("conix_controller.py");
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        controller = ::fork();
        if (controller == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            // The words are all in place before their pointers are taken, since a growing vector
            // would move the strings. execvp needs the closing null; if it fails, the child exits
            // at once and the parent reads an empty path.
            std::vector<std::string> words = { "python3", script, log.string() };
            words.insert(words.end(), replies.begin(), replies.end());
            std::vector<char*> argv;
            for (std::string& word : words)
                argv.push_back(word.data());
            argv.push_back(nullptr);
            ::execvp("python3", argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        // The script prints its port's path as its first line. The parent's write end is closed by
        // now, so a child that dies ends the loop at end of file instead of blocking it.
        std::string path;
        char c = 0;
        while (::read(out[0], &c, 1) == 1 && c != '\n')
            path += c;
        ::close(out[0]);
        ASSERT_FALSE(path.empty()) << "the controller did not start";
        port = std::make_unique<CIOKitSerialPort>("Conix", path.c_str());
        queue = std::make_unique<CSerialCommandQueue>('Conx', 0, CSerialPortConfig(), "Conix");
        queue->AttachToPort(port.get());
        queue->SetHasClients();
        drive = std::make_unique<Drive>();
        drive->UseQueue(queue.get());
        listener.DependUpon(drive.get());
    }
    // The command lines the controller received, each with "ESC " when an escape byte came before it.
    std::vector<std::string> Heard() const
    {
        std::vector<std::string> lines;
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // A command posted and waited for: its failure, 0 when it succeeded.
    long Exchange(CConixCommand& command, const char* text, SInt32 id = CConixCommand::kPlainID)
    {
        command.SetCommandString(text);
        // Synchronous, so that SendCommand comes back with the outcome; the time-out of 30 ticks
        // is half a second.
        command.SetType(CSerialCommand::kSynchronous);
        command.SetID(id);
        command.SetTimeout(30);
        return FailureOf([&] { drive->SendCommand(&command); });
    }
    static bool LoggedStart(const std::string& start)
    {
        // Messages count from 1, and rfind from position 0 matches only at the start of the text.
        for (long n = 1; gSessionLog && n <= gSessionLog->CountMessages(); ++n) {
            if (std::string(gSessionLog->GetMessage(n)->GetText().View()).rfind(start, 0) == 0)
                return true;
        }
        return false;
    }

    static inline ResFileRefNum texts = 0;
    std::unique_ptr<CPlugIn> record;
    std::unique_ptr<CConix> module;
    std::filesystem::path log;
    pid_t controller = 0;
    std::unique_ptr<CIOKitSerialPort> port;
    std::unique_ptr<CSerialCommandQueue> queue;
    std::unique_ptr<Drive> drive;
    Listener listener;
};

} // namespace

TEST_F(ConixDriveTest, MicrometreDialectReadsAndMovesInMicrometresWithOneDecimal)
{
    // The first position reply leaves a stray line behind: the next command's flush drops it.
    Connect({ "':A 2.31\\r'", "':A 0.0\\r'", "':A 123.4\\rJUNK\\r'", "':A -5.05\\n'", "':A\\r'", "':A\\n'",
        "':A\\r'" });
    // Sends VERSION, then PZ as a probe; the accepted PZ settles the micrometre dialect. The third
    // scripted reply is thus the first that UpdateZPosition gets.
    drive->GetDriveInfo();
    EXPECT_TRUE(drive->KnowsDrive());
    EXPECT_TRUE(drive->SpeaksMicrons());
    CBetterString version;
    drive->GetFirmwareVersion(version);
    EXPECT_EQ(version, "2.31");
    EXPECT_TRUE(LoggedStart("Conix focus controller found, version 2.31, positions in micrometres."));

    // 123.4 um is kept as 1234 tenths; -5.05 um would be -50.5 and is kept as -50.
    drive->UpdateZPosition(0);
    EXPECT_EQ(drive->GetZPosition(), 1234);
    drive->UpdateZPosition(0);
    EXPECT_EQ(drive->GetZPosition(), -50) << "truncated toward zero";
    EXPECT_EQ(listener.positions, (std::vector<SInt32> { 1234, -50 }));
    // Tenths go out as micrometres with one decimal: 1000 as 100.0, -199 as -19.9.
    drive->MoveToZPos(1000, 0);
    drive->MoveByZPos(-199, 0);
    EXPECT_FALSE(drive->IsMoving());
    drive->ResetZPos(0);
    const std::vector<std::string> heard = { "ESC VERSION", "ESC PZ", "ESC PZ", "ESC PZ", "ESC MZ 100.0",
        "ESC RZ -19.9", "ESC ZERO" };
    EXPECT_EQ(Heard(), heard);
}

TEST_F(ConixDriveTest, ControllerRefusingPZSpeaksTenthsOfAMicrometre)
{
    // The refusal of PZ is no failure here: the driver falls back to WZ and plain tenths, so 1234
    // is taken over unscaled and 1000 goes out as 1000.
    Connect({ "':A 1.0\\r'", "':N 5\\r'", "':A 1234\\r'", "':A\\r'" });
    drive->GetDriveInfo();
    EXPECT_TRUE(drive->KnowsDrive());
    EXPECT_FALSE(drive->SpeaksMicrons());
    EXPECT_TRUE(LoggedStart("Conix focus controller found, version 1.0, positions in tenths of a micrometre."));
    drive->UpdateZPosition(0);
    EXPECT_EQ(drive->GetZPosition(), 1234);
    drive->MoveToZPos(1000, 0);
    EXPECT_EQ(Heard(), (std::vector<std::string> { "ESC VERSION", "ESC PZ", "ESC WZ", "ESC MZ 1000" }));
}

TEST_F(ConixDriveTest, RefusalsRaiseTheirCodeButNeverOneThatPassesForSuccess)
{
    // 400 characters before the return: the reply must be refused, and what is kept of it must
    // stay within kMaxReply.
    const std::string endless = "'" + std::string(400, 'g') + "\\r'";
    struct Case {
        std::string reply;
        SInt32 id;
        long error;
    };
    // Error numbers that do not fit are refused, not cut: in 16 signed bits 65537 would become 1
    // and 65408 would become -128. Zero would read as success, so it becomes kErrSerialBadReply as
    // well.
    const Case cases[] = { { "'A 12\\r'", CConixCommand::kPlainID, kErrSerialBadReply },
        { "':N 17\\r'", CConixCommand::kPlainID, 17 }, { "'\\r'", CConixCommand::kPlainID, kErrSerialBadReply },
        { "':N 0\\r'", CConixCommand::kPlainID, kErrSerialBadReply },
        { "':N xx\\r'", CConixCommand::kPlainID, kErrSerialBadReply },
        { "':N 65537\\r'", CConixCommand::kPlainID, kErrSerialBadReply },
        { "':N -128\\r'", CConixCommand::kPlainID, kErrSerialBadReply },
        { "':N 65408\\r'", CConixCommand::kPlainID, kErrSerialBadReply },
        { endless, CConixCommand::kPlainID, kErrSerialBadReply },
        // A bare acceptance is a late move's: the query passes over it and waits for its own answer in vain.
        { "':A\\r'", CConixCommand::kMicronsQueryID, kErrSerialTimeout },
        { "':A 12.5\\r'", CConixCommand::kMoveID, kErrSerialTimeout },
        { "':A\\r:A 3.5\\r'", CConixCommand::kMicronsQueryID, 0 },
        { "':A 12.5\\r'", CConixCommand::kStepsQueryID, kErrSerialBadReply },
        { "-", CConixCommand::kPlainID, kErrSerialTimeout }, { "':A 3\\r'", CConixCommand::kStepsQueryID, 0 } };
    std::vector<std::string> replies;
    for (const Case& c : cases)
        replies.push_back(c.reply);
    Connect(replies);
    // One command for each reply, in table order. The error raised and the one kept in the command
    // must agree.
    for (const Case& c : cases) {
        CConixCommand command;
        EXPECT_EQ(Exchange(command, "Q\r", c.id), c.error) << c.reply;
        EXPECT_EQ(command.GetError(), c.error) << c.reply;
        EXPECT_LE(command.GetReplyString().length(), CConixCommand::kMaxReply) << c.reply;
    }
}

// A controller that hangs up halfway through its answer fails the exchange with the line's error at once, within
// its time-out; the next exchange opens the line again and is answered.
TEST_F(ConixDriveTest, AControllerThatHangsUpMidReplyFailsTheExchangeAndTheNextIsAnswered)
{
    Connect({ "'hangup::A 3.5\\r'", "':A 3.5\\r'" });
    CConixCommand cut;
    const UInt32 started = TickCount();
    EXPECT_EQ(Exchange(cut, "Q\r", CConixCommand::kMicronsQueryID), EIO);
    // 30 ticks are Exchange's time-out, so a shorter wait proves that the broken line ended the
    // exchange, not the clock.
    EXPECT_LT(TickCount() - started, 30u);
    CConixCommand next;
    EXPECT_EQ(Exchange(next, "Q\r", CConixCommand::kMicronsQueryID), 0);
    EXPECT_EQ(Heard(), (std::vector<std::string> { "ESC Q", "ESC Q" }));
}

TEST_F(ConixDriveTest, LateMoveReplyIsPassedOverByThePollItReaches)
{
    // After the two probing answers come position 12.0, silence for the move, then one reply that
    // holds the move's late acceptance and the poll's own position.
    Connect({ "':A 1.0\\r'", "':A 0.0\\r'", "':A 12.0\\r'", "-", "':A\\r:A 50.0\\r'", "':A 60.0\\r'" });
    drive->GetDriveInfo();
    drive->UpdateZPosition(0);
    ASSERT_EQ(drive->GetZPosition(), 120);
    // A move of 12 um back to zero may take 120 + 36 ticks: the silent controller outlasts it.
    const UInt32 start = TickCount();
    EXPECT_EQ(FailureOf([&] { drive->MoveToZPos(0, 0); }), kErrSerialTimeout);
    const UInt32 took = TickCount() - start;
    // The bounds bracket a single wait of 156 ticks: 150 leaves a little room below, 300 stays
    // under the 312 of two waits.
    EXPECT_GE(took, 150u);
    EXPECT_LT(took, 300u);
    EXPECT_FALSE(drive->IsMoving());
    drive->UpdateZPosition(0);
    EXPECT_EQ(drive->GetZPosition(), 500) << "the poll takes its own answer, not the move's";
    drive->UpdateZPosition(0);
    EXPECT_EQ(drive->GetZPosition(), 600);
}

// The controller answers a poll after the poll gave up, while the next command, a move, waits for its end: the
// move ends when the controller says the focus has arrived, not at the stray position.
TEST_F(ConixDriveTest, LatePositionReplyNeverEndsTheNextMove)
{
    Connect({ "':A 1.0\\r'", "':A 0.0\\r'", "'@0.8::A 12.0\\r'", "'@1.5::A\\r'", "':A 100.0\\r'" });
    drive->GetDriveInfo();
    EXPECT_EQ(FailureOf([&] { drive->UpdateZPosition(0); }), kErrSerialTimeout);
    const UInt32 start = TickCount();
    drive->MoveToZPos(1000, 0);
    const UInt32 took = TickCount() - start;
    // At 60 ticks a second, 80 ticks are about 1.33 s: later than the stray position at 0.8,
    // earlier than the acceptance at 1.5.
    EXPECT_GE(took, 80u) << "the move returned before the controller said it had arrived";
    EXPECT_FALSE(drive->IsMoving());
    drive->UpdateZPosition(0);
    EXPECT_EQ(drive->GetZPosition(), 1000);
    EXPECT_EQ(Heard(), (std::vector<std::string> { "ESC VERSION", "ESC PZ", "ESC PZ", "ESC MZ 100.0", "ESC PZ" }));
}

// Without a serial server (its registration failed) every command fails at once: none is left behind, and a move
// that could not be sent leaves the drive standing, so the next one is sent.
TEST_F(ConixDriveTest, WithoutAServerCommandsFailAtOnceAndLeaveTheDriveStanding)
{
    Drive unregistered;
    EXPECT_EQ(FailureOf([&] { unregistered.MoveToZPos(1000, 1); }), kErrNoSerialServer);
    EXPECT_FALSE(unregistered.IsMoving());
    EXPECT_EQ(FailureOf([&] { unregistered.MoveByZPos(-50, 0); }), kErrNoSerialServer);
    EXPECT_FALSE(unregistered.IsMoving());
    const size_t before = HeapInUse();
    int refused = 0;
    for (int poll = 0; poll < 20000; ++poll)
        refused += FailureOf([&] { unregistered.UpdateZPosition(1); }) == kErrNoSerialServer;
    EXPECT_EQ(refused, 20000);
    // 100000 bytes over 20000 polls is 5 bytes each, less than a command object takes.
    EXPECT_LT(HeapInUse(), before + 100000) << "each poll left its command behind";
}

TEST_F(ConixDriveTest, SilentControllerIsAskedForItsVersionAgainAtTheNextPoll)
{
    Connect({ "-", "':A 3.0\\r'", "':A 0.0\\r'", "':A 7.5\\r'" });
    drive->GetDriveInfo();
    EXPECT_FALSE(drive->KnowsDrive());
    EXPECT_FALSE(LoggedStart("Conix focus controller found"));
    // This one call sends three commands: VERSION again, the PZ probe, then the PZ whose 7.5 um
    // becomes 75 tenths.
    drive->UpdateZPosition(0);
    EXPECT_TRUE(drive->KnowsDrive());
    EXPECT_EQ(drive->GetZPosition(), 75);
    EXPECT_EQ(Heard(), (std::vector<std::string> { "ESC VERSION", "ESC VERSION", "ESC PZ", "ESC PZ" }));
}

TEST(ConixMoveTimeout, GrowsWithTheDistanceTruncatedBeforeItsSizeIsTaken)
{
    // The base is 120 ticks, with 3 more for each 10 tenths of a micrometre: 1000 gives 120 + 300.
    // For -199 the extra is -59.7, cut to -59 and then made positive, so 179; rounding down first
    // would give 180.
    const std::pair<long, SInt32> cases[] = { { 0, 120 }, { 1000, 420 }, { 200, 180 }, { -199, 179 }, { 199, 179 } };
    for (auto [distance, ticks] : cases)
        EXPECT_EQ(CConixFDrive::MoveTimeout(distance), ticks) << distance;
}
