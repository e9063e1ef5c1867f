/*
 * Carries out one exchange with a serial port and records how it ended. Execute flushes old input,
 * sends the command string, reads a reply line and pauses; subclasses change the exchange by
 * replacing single steps. Succeeded, Failed, Cancel and Refuse announce the outcome to listeners
 * before they mark the command executed. Abort and the destructor raise itsAbortRequested, which
 * the port also watches, and yield until itsExecuting drops.
 */
#include "shared/serial/CSerialCommand.h"

#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "shared/serial/CSerialPort.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Threads.h"

#include <string>

CSerialCommand::CSerialCommand() = default;

CSerialCommand::~CSerialCommand()
{
    // The thread that runs the command still uses this object, so it must finish first. The
    // request is repeated on each pass because StartExecuting clears it.
    while (itsExecuting) {
        itsAbortRequested = true;
        CThread::Yield(0);
    }
    // Abort calls still waiting on other stacks learn here that they must not touch the object
    // again.
    for (AbortWatch* watch = itsAbortWatches; watch; watch = watch->next)
        watch->gone = true;
}

void CSerialCommand::SetID(SInt32 id)
{
    itsID = id;
}

void CSerialCommand::SetPriority(SInt32 priority)
{
    itsPriority = priority;
}

void CSerialCommand::SetType(SInt32 type)
{
    itsType = type;
}

void CSerialCommand::SetTimeout(SInt32 ticks)
{
    itsTimeout = ticks;
}

void CSerialCommand::SetAutoDelete(Boolean autoDelete)
{
    itsAutoDelete = autoDelete;
}

void CSerialCommand::SetLineEndChar(UInt8 lineEnd)
{
    itsLineEndChar = lineEnd;
}

void CSerialCommand::SetLogErrors(Boolean logErrors)
{
    itsLogErrors = logErrors;
}

SInt32 CSerialCommand::GetID() const
{
    return itsID;
}

SInt32 CSerialCommand::GetPriority() const
{
    return itsPriority;
}

SInt32 CSerialCommand::GetType() const
{
    return itsType;
}

Boolean CSerialCommand::GetAutoDelete() const
{
    return itsAutoDelete;
}

Boolean CSerialCommand::HasExecuted() const
{
    return itsExecuted;
}

Boolean CSerialCommand::IsExecuting() const
{
    return itsExecuting;
}

SInt16 CSerialCommand::GetError() const
{
    return itsError;
}

void CSerialCommand::SetDelay(SInt32 ticks)
{
    itsDelay = ticks;
}

SInt32 CSerialCommand::GetDelay() const
{
    return itsDelay;
}

Boolean CSerialCommand::GetLogErrors() const
{
    return itsLogErrors;
}

void CSerialCommand::SetCommandString(const CBetterString& command)
{
    itsCommandString = command;
}

CBetterString& CSerialCommand::GetReplyString()
{
    return itsReplyString;
}

void CSerialCommand::WatchAbort(CSerialPort& port)
{
    port.WatchAbort(&itsAbortRequested);
    port.SetWriteTimeout(UInt32(itsTimeout > 0 ? itsTimeout : 0));
}

void CSerialCommand::Execute(CSerialPort& port)
{
    RunExecution([&] {
        WatchAbort(port);
        // The port holds a pointer to a member of this command, so it is withdrawn on every way
        // out, failures included.
        ScopeGuard unwatch([&] { port.WatchAbort(nullptr); });
        Flush(port);
        Send(port, itsCommandString);
        Receive(port, itsReplyString);
        if (itsDelay != 0)
            CThread::SleepTicks(itsDelay);
    });
}

void CSerialCommand::Succeeded()
{
    Announce(kSerialCommandExecuted);
    // This comes last, since dropping itsExecuting lets a waiting destructor go on.
    FinishExecuting();
}

void CSerialCommand::Failed()
{
    try {
        // Rethrows the exception being handled in order to sort it by type, so Failed may be
        // called only from within a catch block.
        throw;
    } catch (const CException& failure) {
        itsError = SInt16(failure.error);
        itsErrorMessage = failure.message;
    } catch (...) {
        itsError = SInt16(gLastError ? gLastError : memFullErr);
    }
    Announce(kSerialCommandFailed);
    FinishExecuting();
}

void CSerialCommand::Announce(long code)
{
    try {
        BroadcastChange(code, this);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
    }
}

void CSerialCommand::Abort()
{
    if (itsExecuting) {
        // The watch lives on this stack and not in the command, so it can still be read if the
        // command is deleted during a yield.
        AbortWatch watch;
        watch.next = itsAbortWatches;
        itsAbortWatches = &watch;
        ScopeGuard unwatch([&] {
            if (!watch.gone)
                Unwatch(&watch);
        });
        itsAbortRequested = true;
        while (!watch.gone && itsExecuting)
            CThread::Yield(0);
        if (watch.gone)
            return;
    }
    itsAbortRequested = false;
}

void CSerialCommand::Unwatch(AbortWatch* watch)
{
    // Following the links themselves removes the first watch and a later one alike; overlapping
    // Abort calls may end in any order.
    for (AbortWatch** link = &itsAbortWatches; *link; link = &(*link)->next) {
        if (*link == watch) {
            *link = watch->next;
            return;
        }
    }
}

void CSerialCommand::Cancel()
{
    itsError = kErrSerialNotExecuted;
    itsErrorMessage = 0;
    Announce(kSerialCommandFailed);
    FinishExecuting();
}

// Nothing went over the line, so there is no pause after it to keep.
void CSerialCommand::Refuse(SInt16 error)
{
    itsError = error;
    itsErrorMessage = 0;
    Announce(kSerialCommandFailed);
    itsExecuting = false;
    itsExecuted = true;
}

void CSerialCommand::GetDebugState(CBetterString& text)
{
    // An asynchronous, auto-deleting command 7 that sent V and a carriage return, with no reply
    // yet, reads ad/7/tx:"V\r"/rx:"".
    std::string state;
    state += itsType == kAsynchronous ? 'a' : itsType == kSynchronous ? 's' : 'i';
    state += itsAutoDelete ? 'd' : '-';
    state += "/" + std::to_string(itsID) + "/";
    state += "tx:\"" + std::string(itsCommandString.View()) + "\"/rx:\"" + std::string(itsReplyString.View()) + "\"";
    std::string escaped;
    for (char c : state) {
        if (c == '\r')
            escaped += "\\r";
        else if (c == '\n')
            escaped += "\\n";
        else
            escaped += c;
    }
    text.SetFromPtr(escaped.data(), long(escaped.size()));
}

void CSerialCommand::Send(CSerialPort& port, const CBetterString& command)
{
    port.WriteData(command.View().data(), UInt32(command.View().size()));
}

void CSerialCommand::Receive(CSerialPort& port, CBetterString& reply)
{
    std::string line;
    // Whatever arrived before a failure is still handed over as the reply.
    ScopeGuard keep([&] { reply.SetFromPtr(line.data(), long(line.size())); });
    UInt32 deadline = TickCount() + UInt32(itsTimeout);
    if (itsAbortRequested)
        Failure(kErrSerialCancelled, 0);
    for (;;) {
        port.WaitForData(deadline - TickCount());
        UInt8 byte = 0;
        port.ReadData(&byte, 1);
        if (itsAbortRequested)
            Failure(kErrSerialCancelled, 0);
        // The end character is tested before the length, so a line of exactly kMaxReplyLength
        // bytes is accepted; the end character itself is not stored.
        if (byte == itsLineEndChar)
            return;
        if (long(line.size()) >= kMaxReplyLength)
            Failure(kErrSerialTimeout, 0);
        line += char(byte);
    }
}

void CSerialCommand::Flush(CSerialPort& port)
{
    port.FlushInputBuffer();
}

void CSerialCommand::StartExecuting()
{
    itsExecuting = true;
    itsAbortRequested = false;
}

void CSerialCommand::FinishExecuting()
{
    UInt32 start = TickCount();
    // The pause counts as part of the execution: with a delay of 10 ticks and 4 gone, it sleeps 6
    // more before itsExecuting drops.
    while (itsDelay > 0 && SInt32(TickCount() - start) < itsDelay)
        CThread::SleepTicks(itsDelay - SInt32(TickCount() - start));
    itsExecuting = false;
    itsExecuted = true;
}
