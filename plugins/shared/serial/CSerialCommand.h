#pragma once

// One transaction on a serial line: drop what the device sent unasked, write the command string, read the reply
// up to the line-end character, optionally pause, and tell the outcome ('ssrv' executed, 'ssrw' failed or
// cancelled, with the command as data). Drivers make a new command per transaction, post it to their queue and
// derive their own kinds to change how a command is written or its reply read. The queue's thread executes it;
// other threads meet it only through the executing, executed and abort flags.

#include "foundation/CBetterString.h"
#include "foundation/CCollaborator.h"
#include "toolbox/events/Threads.h"

class CSerialPort;

class CSerialCommand : public CCollaborator {
public:
    enum : SInt32 { kAsynchronous = 0, kSynchronous = 1, kUrgent = 2 };
    enum : SInt32 { kDefaultPriority = 150, kDefaultTimeout = 60 };

    CSerialCommand();
    // Waits until a running execution has stopped.
    ~CSerialCommand() override;

    virtual void SetID(SInt32 id);
    virtual void SetPriority(SInt32 priority);
    virtual void SetType(SInt32 type);
    virtual void SetTimeout(SInt32 ticks);
    virtual void SetAutoDelete(Boolean autoDelete);
    virtual void SetLineEndChar(UInt8 lineEnd);
    virtual void SetLogErrors(Boolean logErrors);
    virtual SInt32 GetID() const;
    virtual SInt32 GetPriority() const;
    virtual SInt32 GetType() const;
    virtual Boolean GetAutoDelete() const;
    virtual Boolean HasExecuted() const;
    virtual Boolean IsExecuting() const;
    virtual SInt16 GetError() const;
    // The message reference of the failure that ended the command (its own text, say), 0 with none.
    SInt32 GetErrorMessage() const { return itsErrorMessage; }
    virtual void SetDelay(SInt32 ticks);
    virtual SInt32 GetDelay() const;
    virtual Boolean GetLogErrors() const;
    virtual void SetCommandString(const CBetterString& command);
    virtual CBetterString& GetReplyString();
    virtual void Execute(CSerialPort& port);
    // Stops a running execution and returns when it has stopped. Whoever owns the command may delete it the moment
    // it has stopped, before the aborting thread runs again: Abort then returns without touching it.
    virtual void Abort();
    virtual void Cancel();
    virtual void GetDebugState(CBetterString& text);
    virtual void Send(CSerialPort& port, const CBetterString& command);
    virtual void Receive(CSerialPort& port, CBetterString& reply);
    virtual void Flush(CSerialPort& port);
    virtual void StartExecuting();
    virtual void FinishExecuting();

    // Ends the command unrun with the error, as a cancelled one: its dependants are told ('ssrw').
    void Refuse(SInt16 error);

    // A probe asks whether the device answers at all (an idle poll): its time-out marks the line silent, where waited
    // commands other than probes then fail at once, and it goes out to a silent line to hear the device again.
    void SetProbe(Boolean probe) { itsProbe = probe; }
    // A command of a device that answers every command it is sent: its time-out with nothing heard marks the line
    // silent as a probe's does, but it is not let through a silent line.
    void SetTellsSilence(Boolean tells) { itsTellsSilence = tells; }
    Boolean TellsSilence() const { return itsProbe || itsTellsSilence; }
    // Whether the command waits for the device to say something: one that only writes never costs a time-out.
    virtual bool AwaitsReply() const { return true; }
    Boolean IsProbe() const { return itsProbe; }

    SInt32 GetTimeout() const { return itsTimeout; }
    UInt8 GetLineEndChar() const { return itsLineEndChar; }
    const CBetterString& GetCommandString() const { return itsCommandString; }

    // The longest reply line; a device that sends more without a line end fails with 12501.
    static constexpr long kMaxReplyLength = 65536;

protected:
    // One execution: error := 0, executing; the steps; then the outcome told ('ssrv' or 'ssrw') and the execution
    // ended. A failure of the steps is recorded in the error and raised again.
    template <class Steps> void RunExecution(Steps steps)
    {
        itsError = 0;
        itsErrorMessage = 0;
        StartExecuting();
        try {
            steps();
        } catch (const toolbox::ThreadDisposal&) {
            itsExecuting = false;
            throw;
        } catch (...) {
            Failed();
            throw;
        }
        Succeeded();
    }
    // Records the failure being handled, tells of it and ends the execution; the caller raises it again.
    void Failed();
    void Succeeded();
    // Tells the dependants; a failure of theirs goes no further.
    void Announce(long code);
    // The port's waits give up at once while an abort is asked for.
    void WatchAbort(CSerialPort& port);

    SInt32 itsID = 0;
    SInt32 itsPriority = kDefaultPriority;
    SInt32 itsType = kAsynchronous;
    SInt32 itsTimeout = kDefaultTimeout;
    Boolean itsExecuting = false;
    Boolean itsExecuted = false;
    Boolean itsAbortRequested = false;
    Boolean itsAutoDelete = false;
    SInt16 itsError = 0;
    SInt32 itsErrorMessage = 0;
    CBetterString itsCommandString;
    CBetterString itsReplyString;
    UInt8 itsLineEndChar = 13;
    SInt32 itsDelay = 0;
    Boolean itsLogErrors = true;
    Boolean itsProbe = false;
    Boolean itsTellsSilence = false;

private:
    // One waiting Abort, told by the destructor that the command is gone.
    struct AbortWatch {
        bool gone = false;
        AbortWatch* next = nullptr;
    };
    void Unwatch(AbortWatch* watch);

    AbortWatch* itsAbortWatches = nullptr;
};
