#pragma once

// The serial server's queue for one device identity (signature and index): it keeps the device's pending commands
// in priority order and executes them one at a time on its own cooperative thread, on the port the user assigned;
// a waiting post to a queue with nothing to do runs on the poster's thread.
// The thread stops itself when there is nothing to do; the next post starts it again. The port is opened only once
// a device has registered for the queue in this run.

#include "foundation/CBetterString.h"
#include "foundation/CThread.h"
#include "shared/serial/CSerialPortConfig.h"
#include "shared/serial/CSerialQueue.h"

#include <vector>

class CSerialCommandQueue : public CSerialQueue, public CThread {
public:
    enum : SInt32 { kMaxQueuedCommands = 51 };
    // How long after a time-out a silent device's waited commands fail at once before one is let through.
    enum : UInt32 { kSilentRetryTicks = 300 };
    // After a reply cut short by its time-out or garbled, what still comes is dropped until the line has been quiet
    // this long, for this long at most.
    enum : UInt32 { kStaleQuietTicks = 4, kStaleTicks = 60 };

    CSerialCommandQueue(OSType signature, SInt32 index, const CSerialPortConfig& config, const CBetterString& name);
    // Tells the devices ('SSqw'), stops and cancels what runs and waits, ends the thread and lets the port go.
    ~CSerialCommandQueue() override;

    void PauseQueue() override;
    void RestartQueue() override;
    SInt32 GetQueueSize() override;
    bool GetQueueBusy() override;
    SInt32 GetQueueSizeByID(SInt32 id) override;
    SInt32 GetQueueSizeByPriority(SInt32 priority) override;
    void Post(CSerialCommand* command) override;
    void FlushQueue() override;
    void AttachToPort(CSerialPort* port) override;
    void SetDefaultConfig(const CSerialPortConfig& config) override;
    void SetPortConfig(const CSerialPortConfig& config) override;
    void ReapplyPortConfig() override;
    void Do() override;
    void LogCommsError() override;
    void LogCommand(CSerialCommand* command) override;

    // A device registered for this queue: an attached closed port is opened and configured.
    void SetHasClients();
    // A device uses the queue, but its port could not be opened or its line was lost.
    bool LineDown() const;

    OSType GetSignature() const { return itsSignature; }
    SInt32 GetIndex() const { return itsIndex; }
    const CBetterString& GetName() const { return itsName; }
    void SetName(const CBetterString& name) { itsName = name; }
    CSerialPort* GetPort() const { return itsPort; }
    bool IsAttached() const override { return itsPort != nullptr; }
    bool IsSilent() const override { return itsSilent; }
    CSerialPortConfig GetLineSettings() const override { return itsPortConfig; }
    const CBetterString& GetPortName() const { return itsPortName; }
    bool HasClients() const { return itsHasClients; }
    bool IsPaused() const { return itsPaused; }
    const CSerialPortConfig& GetDefaultConfig() const { return itsDefaultConfig; }
    const CSerialPortConfig& GetPortConfig() const { return itsPortConfig; }

private:
    [[noreturn]] void Reject(CSerialCommand* command, short error);
    void InsertByPriority(CSerialCommand* command);
    void WaitUntilExecuted(CSerialCommand* command);
    // The waiting poster's end: the command's error raised, an auto-delete command deleted.
    void Finished(CSerialCommand* command);
    // The queue's thread, or the thread running a command at once.
    bool OnQueueThread() const;
    bool RunsAtOnce(const CSerialCommand* command) const;
    // Whether the command fails at once: the device went silent a moment ago and it is no probe.
    bool RefusedWhileSilent(const CSerialCommand* command) const;
    // Executes the command as the current one; its failure ends in the command and, when wanted, in the log.
    void Run(CSerialCommand* command);
    // Opens and configures the attached port; a failure lets it go again, is logged when asked and is raised.
    void OpenAttachedPort(bool logFailure = true);
    void RetryPort();
    // Closes the port once if this queue opened it.
    void LetGoOfPort();
    // A probe's time-out with nothing heard marks the device silent; anything heard ends that. Both are logged once.
    void NoteAnswer(SInt16 error, bool heard, bool tellsSilence);
    // Drops the rest of a reply that went wrong, so that the next command does not read it as its own answer.
    void SkipStaleReply();
    void LogState();
    void LogErrorState();
    void EndThread();

    // Waiting commands in execution order; the executing one has left the list and is the current command.
    std::vector<CSerialCommand*> itsCommands;
    CSerialCommand* itsCurrent = nullptr;
    ThreadID itsExecutor = kNoThreadID;
    CSerialPort* itsPort = nullptr;
    OSType itsSignature;
    SInt32 itsIndex;
    CBetterString itsName;
    CBetterString itsPortName;
    Boolean itsPaused = false;
    Boolean itsHasClients = false;
    Boolean itsHoldsPort = false;
    Boolean itsSilent = false;
    UInt32 itsSilentSince = 0;
    // The last command heard a reply that timed out or made no sense: more of it may be on its way.
    Boolean itsOutOfStep = false;
    CSerialPortConfig itsDefaultConfig;
    CSerialPortConfig itsPortConfig;
};
