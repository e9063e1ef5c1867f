/*
 * Runs a serial command queue against a pseudo-terminal: a test posts commands, the queue writes
 * them to the line, and the test, often from a second thread, reads and answers at the far end.
 * The fixture attaches one queue, named Stage, to one port; tests that unplug the line put their
 * own port on a symbolic link. FailureOf turns what a post raises into an error code, 0 for none,
 * while a command nobody waits for is judged by its own error, its broadcasts, the log or the
 * bytes that arrived. Time-outs count ticks, about 60 to the second.
 */
#include "CIOKitSerialPort.h"
#include "CSerialCommandQueue.h"
#include "SerialFixture.h"
#include "foundation/Failure.h"
#include "shared/devices/CSerialDevice.h"
#include "shared/serial/CReceiveOnlySerialCommand.h"
#include "shared/serial/CSendOnlySerialCommand.h"
#include "shared/serial/SerialErrors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <unistd.h>

using serial_test::FailureOf;
using serial_test::PtyPair;

namespace {

// A command that writes its text and reads no reply, and says when it goes.
class Note : public CSendOnlySerialCommand {
public:
    // The flag is borrowed, so it must outlive the note; without one the destructor reports
    // nothing. Type and auto-delete stay at the base class's defaults until a test sets them.
    Note(const char* text, SInt32 priority, bool* deleted = nullptr)
        : deleted(deleted)
    {
        SetCommandString(text);
        SetPriority(priority);
    }
    ~Note() override
    {
        if (deleted)
            *deleted = true;
    }
    bool* deleted;
};

// A self-deleting command that waits on a silent line, made in memory the test keeps: deleting it fills that
// memory with a mark, its executing flag cleared.
class Marked : public CSerialCommand {
public:
    // The time-out of 300 ticks is five times the 60 the test allows, so an early end can come
    // only from stopping the command.
    Marked()
    {
        SetCommandString("?\r");
        SetTimeout(300);
        SetAutoDelete(true);
        // The flag's offset is measured from the start of storage, which holds only for an object
        // made with new; one on the stack would give an offset that means nothing here.
        executingAt = size_t(reinterpret_cast<UInt8*>(&itsExecuting) - storage);
    }
    // Every allocation answers the same block, so no two of these commands may be alive at once.
    static void* operator new(size_t size)
    {
        if (size > sizeof storage)
            throw std::bad_alloc();
        return storage;
    }
    // Runs after the destructors, so the mark replaces the dead object's bytes. The size is kept
    // because Untouched compares just the part the object filled.
    static void operator delete(void*, size_t size)
    {
        std::memset(storage, kMark, size);
        storage[executingAt] = 0;
        used = size;
        deleted = true;
    }
    // Before the first deletion the used size is 0 and the answer is true, so a caller has to
    // check the deleted flag first.
    static bool Untouched()
    {
        for (size_t n = 0; n < used; ++n) {
            if (storage[n] != (n == executingAt ? 0 : kMark))
                return false;
        }
        return true;
    }
    // Must not be 0: the executing flag's byte is 0 after deletion, and other bytes have to differ
    // from it to show that they were marked.
    static constexpr UInt8 kMark = 0xA5;
    // Static, so reading it after the command is gone is still defined; aligned for any ordinary
    // type because the object is built straight in it.
    alignas(std::max_align_t) static inline UInt8 storage[1024];
    static inline size_t executingAt = 0;
    static inline size_t used = 0;
    static inline bool deleted = false;
};

// The command comes from the heap and belongs to the caller, unless the caller makes it
// self-deleting before posting it.
CSerialCommand* Line(const char* text, SInt32 type, SInt32 timeout)
{
    auto* command = new CSerialCommand;
    command->SetCommandString(text);
    command->SetType(type);
    command->SetTimeout(timeout);
    return command;
}

// Notes the change codes of the commands and queues it depends on.
class Listener : public CSerialDevice {
public:
    // The code is noted before the hook runs, so a hook that posts more commands cannot put later
    // codes ahead of it. A failed command is noted but does not call the hook.
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override
    {
        codes.push_back(reason);
        if (reason == kSerialCommandExecuted && onExecuted)
            onExecuted();
        CSerialDevice::ProviderChanged(provider, reason, info);
    }
    // Gives the device a queue without any server; depending on the queue is what brings its
    // going-away notice to ProviderChanged.
    void UseQueue(CSerialQueue* queue)
    {
        itsQueue = queue;
        DependUpon(queue);
    }
    std::vector<long> codes;
    // Called from inside the command's broadcast, so whatever it posts is posted while that
    // command is still being finished.
    std::function<void()> onExecuted;
};

class SerialQueueTest : public serial_test::SerialFixture {
protected:
    void SetUp() override
    {
        SerialFixture::SetUp();
        port = std::make_unique<CIOKitSerialPort>("Line A", pty.path.c_str());
        queue = std::make_unique<CSerialCommandQueue>('test', 0, CSerialPortConfig(), "Stage");
        queue->AttachToPort(port.get());
        // The port is opened here, not by AttachToPort: with a path that does not exist, attaching
        // succeeds and this call fails.
        queue->SetHasClients();
    }
    void TearDown() override
    {
        // The queue goes before its port, which it still uses while it shuts down. Opens of a port
        // are counted, so the loop closes whatever a test opened besides.
        queue.reset();
        while (port->IsOpen())
            port->ClosePort();
        SerialFixture::TearDown();
    }
    bool Drained()
    {
        // Polls, because a command nobody waits for is carried out on the queue's own thread.
        return RunUntil([&] { return queue->GetQueueSize() == 0; });
    }

    // Members are destroyed in reverse order, so the queue goes first, then the port, then the
    // terminal under it.
    PtyPair pty;
    std::unique_ptr<CIOKitSerialPort> port;
    std::unique_ptr<CSerialCommandQueue> queue;
};

} // namespace

TEST_F(SerialQueueTest, AttachingLogsTheLineAndItsSettings)
{
    EXPECT_TRUE(port->IsOpen());
    EXPECT_TRUE(Logged("Stage uses the serial port Line A (9600,8,N,1,no handshaking)."));
    CSerialPortConfig config;
    config.SetBaudRate(19200);
    config.SetStopBits(CSerialPortConfig::kTwoStopBits);
    config.SetHandshake(CSerialPortConfig::kHardwareHandshake);
    queue->SetPortConfig(config);
    // Read from the terminal itself, which shows that new settings reach an open line at once and
    // not just at the next opening.
    termios settings = pty.Settings();
    EXPECT_EQ(cfgetospeed(&settings), speed_t(B19200));
    EXPECT_TRUE(settings.c_cflag & CRTSCTS);
    queue->AttachToPort(nullptr);
    EXPECT_FALSE(port->IsOpen());
    EXPECT_TRUE(Logged("Stage has no serial port."));
    // The settings belong to the queue and outlast the detaching: the log shows 19200 and two stop
    // bits without their being set again.
    queue->AttachToPort(port.get());
    EXPECT_TRUE(Logged("Stage uses the serial port Line A (19200,8,N,2,hardware handshaking)."));
}

// Trace: A is the head and stays there; C, at 200, passes B but not A; D lines up behind B, its
// equal; E and F, lower still, come last. That makes ACBDEF.
TEST_F(SerialQueueTest, PrioritiesOrderAPausedQueueWithoutDisplacingItsHead)
{
    queue->PauseQueue();
    for (auto [text, priority] : { std::pair { "A", 150 }, { "B", 150 }, { "C", 200 }, { "D", 150 }, { "E", 100 } }) {
        auto* note = new Note(text, priority);
        note->SetAutoDelete(true);
        queue->Post(note);
    }
    EXPECT_EQ(queue->GetQueueSize(), 5);
    // Counts commands of at least the given priority: A, B and D at 150 and C at 200, but not E at
    // 100.
    EXPECT_EQ(queue->GetQueueSizeByPriority(150), 4);
    // The condition never holds, so this just lets time pass in which a queue that ignored the
    // pause would send something.
    RunUntil([] { return false; }, 3);
    EXPECT_EQ(queue->GetQueueSize(), 5);
    queue->RestartQueue();
    // A restart alone does not wake the thread: the next post does.
    RunUntil([] { return false; }, 3);
    EXPECT_EQ(queue->GetQueueSize(), 5);
    auto* last = new Note("F", 50);
    last->SetAutoDelete(true);
    queue->Post(last);
    ASSERT_TRUE(Drained());
    EXPECT_EQ(pty.Receive(6), "ACBDEF");
}

TEST_F(SerialQueueTest, QueueHoldsFiftyOneCommandsAndRefusesMore)
{
    queue->PauseQueue();
    // These 51 fill the queue to its limit; the pause keeps the thread from taking any out
    // meanwhile.
    for (int n = 0; n < 51; ++n) {
        auto* note = new Note("x", 150);
        note->SetAutoDelete(true);
        queue->Post(note);
    }
    bool deleted = false;
    auto* refused = new Note("y", 150, &deleted);
    refused->SetAutoDelete(true);
    // A refused post still takes charge of a self-deleting command: it is deleted although the
    // post fails, so the caller must not touch or delete it afterwards.
    EXPECT_EQ(FailureOf([&] { queue->Post(refused); }), kErrSerialQueueFull);
    EXPECT_TRUE(deleted);
    // Not self-deleting and on the stack, so the refusal has to leave it to its owner.
    Note kept("z", 150);
    EXPECT_EQ(FailureOf([&] { queue->Post(&kept); }), kErrSerialQueueFull);
    EXPECT_EQ(queue->GetQueueSize(), 51);
    queue->FlushQueue();
    EXPECT_EQ(queue->GetQueueSize(), 0);
}

TEST_F(SerialQueueTest, PostsWithoutAnOpenPortFail)
{
    queue->AttachToPort(nullptr);
    bool deleted = false;
    // As with a full queue, the failing post deletes the self-deleting command.
    auto* note = new Note("x", 150, &deleted);
    note->SetAutoDelete(true);
    EXPECT_EQ(FailureOf([&] { queue->Post(note); }), kErrSerialNoPort);
    EXPECT_TRUE(deleted);
}

TEST_F(SerialQueueTest, WaitingPostRoundTripsAndReturnsTheReplyLine)
{
    // The waiting post blocks this thread until the reply is in, so the device's side needs a
    // thread of its own. It answers only the exact question.
    std::thread peer([&] {
        if (pty.Receive(5) == "PING\r")
            pty.Send("PONG\r\n");
    });
    CSerialCommand command;
    command.SetCommandString("PING\r");
    command.SetType(CSerialCommand::kSynchronous);
    command.SetID(7);
    queue->Post(&command);
    peer.join();
    EXPECT_TRUE(command.HasExecuted());
    EXPECT_EQ(command.GetError(), 0);
    // The reply ends before the carriage return; neither that nor the line feed after it is part
    // of the string.
    EXPECT_EQ(command.GetReplyString(), "PONG");
    CBetterString state;
    command.GetDebugState(state);
    // The state reads as type, ID, bytes sent and bytes received: s for this waiting command, a
    // for a fresh one, with a carriage return written as \r.
    EXPECT_EQ(state, "s-/7/tx:\"PING\\r\"/rx:\"PONG\"");
    CSerialCommand fresh;
    fresh.GetDebugState(state);
    EXPECT_EQ(state, "a-/0/tx:\"\"/rx:\"\"");
}

TEST_F(SerialQueueTest, WaitingPostsRaiseTheCommandsError)
{
    struct Case {
        // A std::string, since one case holds a NUL byte: given its length of 5, "ab\0cd" is sent
        // whole, and reading up to line end 0 yields "ab".
        std::string peer;
        UInt8 lineEnd;
        long error;
        std::string reply;
    };
    // A reply that trickles past the time-out; a NUL line end; nothing.
    const Case cases[] = { { "12", 13, kErrSerialTimeout, "12" }, { std::string("ab\0cd", 5), 0, 0, "ab" },
        { "", 13, kErrSerialTimeout, "" } };
    for (const Case& c : cases) {
        std::thread peer([&] {
            // The question is awaited first: a command flushes old input before it writes, so an
            // answer sent too early would be lost.
            pty.Receive(2);
            pty.Send(c.peer);
        });
        CSerialCommand command;
        command.SetCommandString("?\r");
        command.SetType(CSerialCommand::kSynchronous);
        command.SetTimeout(20);
        command.SetLineEndChar(c.lineEnd);
        UInt32 start = TickCount();
        EXPECT_EQ(FailureOf([&] { queue->Post(&command); }), c.error);
        // The limit was 20 ticks; 60 leaves room for a slow machine yet catches a wait that does
        // not end.
        EXPECT_LT(TickCount() - start, 60u);
        peer.join();
        EXPECT_EQ(command.GetError(), c.error);
        if (!c.reply.empty()) {
            // Bytes that came before the time-out are kept: "12" without a line end fails, but
            // stays readable as the reply.
            EXPECT_EQ(command.GetReplyString(), c.reply.c_str());
        }
    }
    // The late line end of the trickling reply arrives after the time-out: the next command flushes it.
    EXPECT_TRUE(Logged("Stage: communication failed: "));
    EXPECT_TRUE(Logged("(12501) <s-/0/tx:\"?\\r\"/rx:\"12\">"));
}

// A device that let a probe time out without a byte costs the next commands nothing: they fail at once and never
// reach the line. Another command that times out leaves the line as it was. Commands that only write and probes
// still go out; anything heard (a garbled line too) or new line settings end the silence. Both turns are logged.
TEST_F(SerialQueueTest, ASilentDeviceFailsWaitingPostsAtOnceUntilItIsHeardAgain)
{
    // Returns the code the waiting post raised. The command can live on the stack because the post
    // does not return before it is done.
    auto waited = [&](const char* text, bool probe = false) {
        CSerialCommand command;
        command.SetCommandString(text);
        command.SetType(CSerialCommand::kSynchronous);
        command.SetTimeout(20);
        command.SetProbe(probe);
        return FailureOf([&] { queue->Post(&command); });
    };
    // Nobody receives this command's error, so the tests look at the queue's state and at the line
    // instead.
    auto unwaited = [&](const char* text, bool probe) {
        CSerialCommand* command = Line(text, CSerialCommand::kAsynchronous, 20);
        command->SetProbe(probe);
        command->SetAutoDelete(true);
        queue->Post(command);
        return Drained();
    };
    auto poll = [&](const char* text) { return unwaited(text, true); };
    // W and X both time out without a byte, yet neither is a probe, so the queue does not turn
    // silent until A, which is one.
    EXPECT_EQ(waited("W\r"), kErrSerialTimeout);
    EXPECT_TRUE(unwaited("X\r", false));
    EXPECT_FALSE(queue->IsSilent());
    EXPECT_TRUE(poll("A\r"));
    EXPECT_EQ(pty.Receive(6), "W\rX\rA\r");
    EXPECT_TRUE(queue->IsSilent());
    EXPECT_TRUE(Logged("Stage does not answer: what waits for it fails at once until it is heard again."));
    UInt32 start = TickCount();
    EXPECT_EQ(waited("B\r"), kErrSerialTimeout);
    // B has a limit of 20 ticks but fails within 3, with the same time-out code as a real wait.
    EXPECT_LT(TickCount() - start, 3u);
    Note note("N\r", 150);
    note.SetType(CSerialCommand::kSynchronous);
    EXPECT_EQ(FailureOf([&] { queue->Post(&note); }), 0);
    EXPECT_TRUE(unwaited("C\r", false));
    // The first bytes on the line since the silence began are N's; had B been written, it would
    // stand before them.
    EXPECT_EQ(pty.Receive(2), "N\r");
    EXPECT_TRUE(queue->IsSilent());

    std::thread peer([&] {
        pty.Receive(2);
        // Three bytes that make no sensible answer still count as hearing the device, and the
        // carriage return completes the reply.
        pty.Send("#\x7f\r");
    });
    EXPECT_EQ(waited("P\r", true), 0);
    peer.join();
    EXPECT_FALSE(queue->IsSilent());
    EXPECT_TRUE(Logged("Stage answers again."));
    std::thread answer([&] {
        pty.Receive(2);
        pty.Send("ok\r");
    });
    EXPECT_EQ(waited("D\r"), 0);
    answer.join();

    EXPECT_TRUE(poll("E\r"));
    EXPECT_TRUE(queue->IsSilent());
    // These settings equal the ones already in use; setting them is enough to end the silence.
    queue->SetPortConfig(CSerialPortConfig());
    EXPECT_FALSE(queue->IsSilent());
    EXPECT_EQ(pty.Receive(2), "E\r");
}

// A device on a software-handshake line that sent the stop character (a garbled answer may hold one) keeps the
// next probe from going out at all: that probe's time-out says nothing of silence. Once the device lets the line
// go again, the probe goes out, and one it leaves unanswered marks the line silent.
TEST_F(SerialQueueTest, AProbeTheDeviceHeldBackDoesNotMarkTheLineSilent)
{
    queue->SetPortConfig(serial_test::Config(9600, 3, 0, 0, CSerialPortConfig::kSoftwareHandshake));
    auto probe = [&] {
        CSerialCommand command;
        command.SetCommandString("LOG?\r");
        command.SetType(CSerialCommand::kSynchronous);
        command.SetTimeout(20);
        command.SetProbe(true);
        return FailureOf([&] { queue->Post(&command); });
    };
    // 0x13 is the stop character of software handshaking and 0x11, sent further down, is the one
    // that lets output go on.
    pty.Send("#\x13\r");
    // The line takes each control character before the probe flushes what came in.
    CThread::SleepTicks(3);
    EXPECT_EQ(probe(), kErrSerialTimeout);
    EXPECT_FALSE(queue->IsSilent()) << "the question never left";
    pty.Send("\x11");
    CThread::SleepTicks(3);
    // Same code as the held-back probe, but this time the question went out, so the missing answer
    // counts as silence.
    EXPECT_EQ(probe(), kErrSerialTimeout);
    EXPECT_TRUE(queue->IsSilent());
    EXPECT_NE(pty.Receive(5).find("LOG?"), std::string::npos);
}

TEST_F(SerialQueueTest, EndlessReplyStopsAtTheLineBuffer)
{
    std::atomic<bool> sent { false };
    std::thread peer([&] {
        pty.Receive(2);
        // Longer than a reply may be and without a line end, so the read can end only at the full
        // buffer or at its time-out.
        pty.Send(std::string(CSerialCommand::kMaxReplyLength + 5000, 'g'));
        sent = true;
    });
    CSerialCommand command;
    command.SetCommandString("?\r");
    command.SetType(CSerialCommand::kSynchronous);
    command.SetTimeout(1200);
    UInt32 start = TickCount();
    EXPECT_EQ(FailureOf([&] { queue->Post(&command); }), kErrSerialTimeout);
    // The time-out is 1200 ticks; ending within 600 shows that the full buffer stopped the read,
    // although the error code is the time-out's.
    EXPECT_LT(TickCount() - start, 600u);
    // The peer may still be blocked writing the rest. Emptying the port's input lets its Send
    // finish; without that the join could wait for ever.
    while (!sent) {
        port->FlushInputBuffer();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    peer.join();
}

TEST_F(SerialQueueTest, UrgentPostAbortsARunningReadAndGoesFirst)
{
    CSerialCommand* slow = Line("READ\r", CSerialCommand::kAsynchronous, 600);
    Listener listener;
    listener.DependUpon(slow);
    queue->Post(slow);
    // Waits until the read is running; an urgent post made sooner might find the command still
    // queued and test something else.
    ASSERT_TRUE(RunUntil([&] { return queue->GetQueueBusy(); }));
    auto* later = new Note("later", 100);
    later->SetAutoDelete(true);
    queue->Post(later);
    CSendOnlySerialCommand urgent;
    urgent.SetCommandString("STOP\r");
    urgent.SetType(CSerialCommand::kUrgent);
    UInt32 start = TickCount();
    queue->Post(&urgent);
    EXPECT_LT(TickCount() - start, 60u);
    // The error can be read because the command is not self-deleting; the test deletes it at the
    // end, once the queue has let go of it.
    EXPECT_EQ(slow->GetError(), kErrSerialCancelled);
    EXPECT_EQ(urgent.GetError(), 0);
    EXPECT_EQ(listener.codes, (std::vector<long> { kSerialCommandFailed }));
    EXPECT_TRUE(Logged("(12502) <a-/0/tx:\"READ\\r\"/rx:\"\">"));
    ASSERT_TRUE(Drained());
    // Fifteen bytes, five from each command: the urgent one passes the note that was queued before
    // it.
    EXPECT_EQ(pty.Receive(15), "READ\rSTOP\rlater");
    delete slow;
}

// A command runs on the queue's thread, or, posted waiting to an idle queue, on the poster's: either way what its
// broadcasts post follows it, and a waiting post from them is refused instead of waiting for ever.
TEST_F(SerialQueueTest, WaitingPostFromTheQueuesOwnThreadIsRefused)
{
    for (SInt32 type : { CSerialCommand::kAsynchronous, CSerialCommand::kSynchronous }) {
        Listener listener;
        long refused = 0;
        listener.onExecuted = [&] {
            auto* follow = new Note("F", 150);
            follow->SetType(CSerialCommand::kSynchronous);
            follow->SetAutoDelete(true);
            // The refusal has to come at once: the waiting post would block the very thread that
            // must finish E and then run F.
            refused = FailureOf([&] { queue->Post(follow); });
            auto* later = new Note("G", 150);
            later->SetAutoDelete(true);
            queue->Post(later);
        };
        Note first("E", 150);
        first.SetType(type);
        listener.DependUpon(&first);
        queue->Post(&first);
        ASSERT_TRUE(Drained());
        EXPECT_EQ(refused, kErrSerialSyncFromQueueThread) << type;
        // F never reaches the line, while G, which nobody waits for, is accepted and follows E, in
        // both rounds.
        EXPECT_EQ(pty.Receive(2), "EG");
    }
}

TEST_F(SerialQueueTest, FlushCancelsWaitingCommands)
{
    queue->PauseQueue();
    Note kept("K", 150);
    Listener listener;
    listener.DependUpon(&kept);
    queue->Post(&kept);
    bool deleted = false;
    auto* dropped = new Note("D", 150, &deleted);
    dropped->SetAutoDelete(true);
    queue->Post(dropped);
    queue->FlushQueue();
    EXPECT_TRUE(deleted);
    // Executed here means finished, not sent: the note never reached the line, and its error tells
    // the difference.
    EXPECT_TRUE(kept.HasExecuted());
    EXPECT_EQ(kept.GetError(), kErrSerialNotExecuted);
    EXPECT_EQ(listener.codes, (std::vector<long> { kSerialCommandFailed }));
    // Flushing also lifts the pause, so no RestartQueue is needed afterwards.
    EXPECT_FALSE(queue->IsPaused());
}

TEST_F(SerialQueueTest, DelayHoldsTheLineAfterTheExchange)
{
    Note paced("P", 150);
    paced.SetType(CSerialCommand::kSynchronous);
    paced.SetDelay(6);
    UInt32 start = TickCount();
    queue->Post(&paced);
    // A delay of 6 must keep the waiting post at least 12 ticks: the hold is part of the wait, not
    // something left to the next command.
    EXPECT_GE(TickCount() - start, 12u);
    EXPECT_LT(TickCount() - start, 60u);
}

// An adapter unplugged and plugged back in: the line hangs up under a waiting command, which fails at once; each
// later command opens the line again, and goes through once the terminal is back at the port's path.
TEST_F(SerialQueueTest, AHungUpLineFailsAtOnceAndOpensAgainForTheNextCommand)
{
    auto first = std::make_unique<PtyPair>();
    // The port is opened through a link, so another terminal can later appear under the same path,
    // as an adapter does when plugged in again.
    const std::string link = quorvex_test::TestHome().MakeFolder("adapters") + "/stage";
    ASSERT_EQ(::symlink(first->path.c_str(), link.c_str()), 0);
    CIOKitSerialPort adapter("Adapter", link.c_str());
    auto stage = std::make_unique<CSerialCommandQueue>('test', 1, CSerialPortConfig(), "Adapter stage");
    stage->AttachToPort(&adapter);
    stage->SetHasClients();
    // Not the default speed, so that the check after reopening can tell restored settings from
    // fresh ones.
    stage->SetPortConfig(serial_test::Config(19200, 3, 2, 0, 0));

    first->CloseMaster();
    // With no text to send, the command just waits for a reply on a line that has already hung up.
    std::unique_ptr<CSerialCommand> read(Line("", CSerialCommand::kSynchronous, 600));
    UInt32 start = TickCount();
    EXPECT_EQ(FailureOf([&] { stage->Post(read.get()); }), EIO);
    EXPECT_LT(TickCount() - start, 60u);
    EXPECT_TRUE(adapter.IsLineLost());
    EXPECT_TRUE(Logged("Adapter stage: communication failed: Input/output error (5) <s-/0/"));

    first.reset();
    ::unlink(link.c_str());
    std::unique_ptr<CSerialCommand> unplugged(Line("x", CSerialCommand::kSynchronous, 60));
    // The lost line is opened again first, and with the link gone that fails with the system's own
    // code, not with a serial one.
    EXPECT_EQ(FailureOf([&] { stage->Post(unplugged.get()); }), ENOENT);
    EXPECT_TRUE(Logged("Adapter stage: communication failed: The serial port " + link
        + " could not be opened: No such file or directory. (2)"))
        << "the port and the reason";

    PtyPair again;
    ASSERT_EQ(::symlink(again.path.c_str(), link.c_str()), 0);
    Note ping("PING\r", 150);
    ping.SetType(CSerialCommand::kSynchronous);
    // This post opens the new terminal, applies the settings and sends, with no call on the port
    // or the queue in between.
    stage->Post(&ping);
    EXPECT_EQ(ping.GetError(), 0);
    EXPECT_EQ(again.Receive(5), "PING\r");
    EXPECT_FALSE(adapter.IsLineLost());
    termios settings = again.Settings();
    EXPECT_EQ(cfgetospeed(&settings), speed_t(B19200)) << "the line's settings come back with it";
    stage.reset();
    EXPECT_FALSE(adapter.IsOpen());
}

// A port that would not open when its device registered (not plugged in yet) is tried again at every post; the
// log tells when it is in use.
TEST_F(SerialQueueTest, APortThatWouldNotOpenIsTriedAgainWhenTheDevicePosts)
{
    const std::string link = quorvex_test::TestHome().MakeFolder("adapters") + "/late";
    ::unlink(link.c_str());
    CIOKitSerialPort adapter("Late adapter", link.c_str());
    auto stage = std::make_unique<CSerialCommandQueue>('test', 2, CSerialPortConfig(), "Late stage");
    stage->AttachToPort(&adapter);
    EXPECT_EQ(FailureOf([&] { stage->SetHasClients(); }), ENOENT);
    EXPECT_TRUE(Logged("Late stage could not open the serial port Late adapter: No such file or directory (2)"));
    EXPECT_TRUE(stage->LineDown());
    bool deleted = false;
    auto* early = new Note("early", 150, &deleted);
    early->SetAutoDelete(true);
    // A port that never opened gives the no-port code, whereas one that was lost in use gives the
    // system's error, as in the test above.
    EXPECT_EQ(FailureOf([&] { stage->Post(early); }), kErrSerialNoPort);
    EXPECT_TRUE(deleted);

    PtyPair plugged;
    ASSERT_EQ(::symlink(plugged.path.c_str(), link.c_str()), 0);
    Note hello("hello", 150);
    hello.SetType(CSerialCommand::kSynchronous);
    stage->Post(&hello);
    EXPECT_EQ(plugged.Receive(5), "hello");
    EXPECT_FALSE(stage->LineDown());
    std::vector<std::string> lines = LogLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                  "Late stage uses the serial port Late adapter (9600,8,N,1,no handshaking)."),
        2)
        << "attached at first, then in use";
    stage.reset();
    EXPECT_FALSE(adapter.IsOpen());
}

TEST_F(SerialQueueTest, DestroyedQueueTellsItsDevicesAndClosesItsPortOnce)
{
    // A second open, held by the test: the count of 2 must fall to 1, showing that the queue gives
    // back its own open and no more.
    port->OpenPort();
    ASSERT_EQ(port->GetOpenCount(), 2);
    Listener device;
    device.UseQueue(queue.get());
    queue.reset();
    EXPECT_EQ(port->GetOpenCount(), 1);
    EXPECT_EQ(device.GetQueue(), nullptr);
    EXPECT_NE(std::find(device.codes.begin(), device.codes.end(), kSerialQueueGoing), device.codes.end());
    CSendOnlySerialCommand command;
    EXPECT_EQ(FailureOf([&] { device.SendCommand(&command); }), kErrNoSerialServer);
}

TEST_F(SerialQueueTest, QuittingWhileACommandWaitsOnASilentPeerEndsPromptly)
{
    CSerialCommand* silent = Line("?\r", CSerialCommand::kAsynchronous, 300);
    silent->SetAutoDelete(true);
    queue->Post(silent);
    ASSERT_TRUE(RunUntil([&] { return queue->GetQueueBusy(); }));
    UInt32 start = TickCount();
    // Destroying the queue has to cut short the running read, which could otherwise last 300
    // ticks.
    queue.reset();
    EXPECT_LT(TickCount() - start, 60u);
}

// The queue deletes a self-deleting command the moment it has stopped, while whoever stopped it still waits: the
// wait must not touch it again. The command's memory stays the test's after its deletion, filled with a mark that
// shows any write (its executing flag reads as stopped, so a wait on it ends).
TEST_F(SerialQueueTest, StoppingASelfDeletingCommandLeavesItAloneOnceItIsGone)
{
    for (const char* how : { "destroyed", "flushed", "urgent" }) {
        SCOPED_TRACE(how);
        // The flag is static and still set from the round before.
        Marked::deleted = false;
        auto* silent = new Marked;
        queue->Post(silent);
        ASSERT_TRUE(RunUntil([&] { return queue->GetQueueBusy(); }));
        UInt32 start = TickCount();
        CSendOnlySerialCommand urgent;
        urgent.SetType(CSerialCommand::kUrgent);
        if (std::string(how) == "destroyed")
            queue.reset();
        else if (std::string(how) == "flushed")
            queue->FlushQueue();
        else
            queue->Post(&urgent);
        EXPECT_LT(TickCount() - start, 60u);
        ASSERT_TRUE(Marked::deleted);
        // Has meaning only after the deletion, which the line before asserts.
        EXPECT_TRUE(Marked::Untouched());
        // The old queue goes before the new one is built; the assignment alone would construct the
        // new queue while the old one still held the port.
        queue.reset();
        queue = std::make_unique<CSerialCommandQueue>('test', 0, CSerialPortConfig(), "Stage");
        queue->AttachToPort(port.get());
        queue->SetHasClients();
    }
}

TEST_F(SerialQueueTest, LargeCommandReachesAPeerThatReadsLate)
{
    std::string block(64 * 1024, 'q');
    // A repeating alphabet makes lost or swapped stretches visible, which a block of one letter
    // would hide.
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = char('a' + i % 26);
    std::string received;
    std::thread peer([&] {
        // Reading starts 0.3 seconds late, so the write has to outlast a full terminal buffer; the
        // limit of 180 ticks leaves about three seconds for that.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        received = pty.Receive(block.size(), 5000);
    });
    CSendOnlySerialCommand command;
    command.SetCommandString(block.c_str());
    command.SetType(CSerialCommand::kSynchronous);
    command.SetTimeout(180);
    queue->Post(&command);
    peer.join();
    EXPECT_EQ(command.GetError(), 0);
    // Compared inside EXPECT_TRUE, so a mismatch does not print both 64 KB strings.
    EXPECT_TRUE(received == block);
}
