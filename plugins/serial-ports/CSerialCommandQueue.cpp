#include "CSerialCommandQueue.h"

#include "SerialServerGlobals.h"
#include "SerialSettingsText.h"
#include "app/CSessionLog.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "shared/serial/CSerialCommand.h"
#include "shared/serial/CSerialPort.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Threads.h"

#include <algorithm>
#include <string>

namespace {

enum : short { kStateLevel = 1024, kErrorStateLevel = 256, kCommsLevel = 512 };

// A queued command that the queue deletes itself once it has run: auto-delete and not waited for.
bool QueueDeletes(const CSerialCommand* command)
{
    return command->GetAutoDelete() && command->GetType() == CSerialCommand::kAsynchronous;
}

// Runs a step of the queue's destruction; its failure is dropped so that the next step still runs.
template <class Step> void Quietly(Step step)
{
    try {
        step();
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
    }
}

void AddLogLine(const std::string& text, short level)
{
    if (gSessionLog)
        gSessionLog->AddMessage(text.data(), long(text.size()), level);
}

std::string DebugState(CSerialCommand* command)
{
    CBetterString state;
    command->GetDebugState(state);
    return std::string(state.View());
}

} // namespace

CSerialCommandQueue::CSerialCommandQueue(
    OSType signature, SInt32 index, const CSerialPortConfig& config, const CBetterString& name)
    : CThread(0, 0)
    , itsSignature(signature)
    , itsIndex(index)
    , itsName(name)
    , itsDefaultConfig(config)
    , itsPortConfig(config)
{
}

CSerialCommandQueue::~CSerialCommandQueue()
{
    Quietly([&] { BroadcastChange(kSerialQueueGoing, nullptr); });
    Quietly([&] {
        if (itsCurrent)
            itsCurrent->Abort();
    });
    Quietly([&] { FlushQueue(); });
    Quietly([&] { EndThread(); });
    Quietly([&] { LetGoOfPort(); });
}

void CSerialCommandQueue::LetGoOfPort()
{
    if (itsPort && itsHoldsPort) {
        itsHoldsPort = false;
        itsPort->ClosePort();
    }
}

void CSerialCommandQueue::EndThread()
{
    itsPaused = true;
    if (itsThread == kNoThreadID)
        return;
    itsDone = true;
    Start();
    while (itsThread != kNoThreadID)
        CThread::Yield(itsThread);
}

void CSerialCommandQueue::PauseQueue()
{
    itsPaused = true;
}

void CSerialCommandQueue::RestartQueue()
{
    itsPaused = false;
}

SInt32 CSerialCommandQueue::GetQueueSize()
{
    return SInt32(itsCommands.size()) + (itsCurrent ? 1 : 0);
}

bool CSerialCommandQueue::GetQueueBusy()
{
    return itsCurrent != nullptr && itsCurrent->IsExecuting();
}

SInt32 CSerialCommandQueue::GetQueueSizeByID(SInt32 id)
{
    auto same = [id](CSerialCommand* command) { return command->GetID() == id; };
    return SInt32(std::count_if(itsCommands.begin(), itsCommands.end(), same)) + (itsCurrent && same(itsCurrent));
}

SInt32 CSerialCommandQueue::GetQueueSizeByPriority(SInt32 priority)
{
    auto atLeast = [priority](CSerialCommand* command) { return command->GetPriority() >= priority; };
    return SInt32(std::count_if(itsCommands.begin(), itsCommands.end(), atLeast)) + (itsCurrent && atLeast(itsCurrent));
}

void CSerialCommandQueue::Reject(CSerialCommand* command, short error)
{
    if (command->GetAutoDelete())
        delete command;
    Failure(error, 0);
}

bool CSerialCommandQueue::OnQueueThread() const
{
    ThreadID current = CThread::GetCurrentThreadID();
    return (itsThread != kNoThreadID && current == itsThread) || (itsCurrent && current == itsExecutor);
}

// A waiting post to a queue with nothing to do runs its command at once on the poster's thread, which would only
// wait for the queue's thread meanwhile: one command at a time all the same, without two hand-overs per command.
bool CSerialCommandQueue::RunsAtOnce(const CSerialCommand* command) const
{
    return command->GetType() != CSerialCommand::kAsynchronous && !itsPaused && !itsCurrent && itsCommands.empty();
}

void CSerialCommandQueue::Post(CSerialCommand* command)
{
    RetryPort();
    if (!itsPort || !itsPort->IsOpen())
        Reject(command, kErrSerialNoPort);
    if (GetQueueSize() >= kMaxQueuedCommands)
        Reject(command, kErrSerialQueueFull);
    if (command->GetType() != CSerialCommand::kAsynchronous && OnQueueThread())
        Reject(command, kErrSerialSyncFromQueueThread);
    if (command->GetType() != CSerialCommand::kAsynchronous && RefusedWhileSilent(command))
        Reject(command, kErrSerialTimeout);
    if (RunsAtOnce(command)) {
        Run(command);
        // Commands posted meanwhile wait for the queue's thread.
        if (!itsCommands.empty())
            Start();
        Finished(command);
        return;
    }
    if (command->GetType() == CSerialCommand::kUrgent) {
        if (itsCurrent)
            itsCurrent->Abort();
        itsCommands.insert(itsCommands.begin(), command);
    } else {
        InsertByPriority(command);
    }
    Start();
    if (command->GetType() != CSerialCommand::kAsynchronous)
        WaitUntilExecuted(command);
}

// After the last command of at least its priority; never before the head of the line (the executing command, or
// the first waiting one when none executes).
void CSerialCommandQueue::InsertByPriority(CSerialCommand* command)
{
    size_t at = itsCurrent || itsCommands.empty() ? 0 : 1;
    for (size_t i = itsCommands.size(); i-- > 0;) {
        if (itsCommands[i]->GetPriority() >= command->GetPriority()) {
            at = i + 1;
            break;
        }
    }
    itsCommands.insert(itsCommands.begin() + long(at), command);
}

void CSerialCommandQueue::WaitUntilExecuted(CSerialCommand* command)
{
    UInt64 waitStart = toolbox::UpTimeMicroseconds();
    while (!command->HasExecuted()) {
        // While the queue's thread sleeps between looks at a quiet line, the poster sleeps too.
        if (GetState() == kReadyThreadState)
            CThread::Yield(itsThread);
        else if (toolbox::UpTimeMicroseconds() - waitStart < 2000)
            CThread::Yield(0);
        else
            CThread::SleepTicks(1);
    }
    Finished(command);
}

void CSerialCommandQueue::Finished(CSerialCommand* command)
{
    SInt16 error = command->GetError();
    const SInt32 message = command->GetErrorMessage();
    if (command->GetAutoDelete())
        delete command;
    if (error != 0)
        Failure(error, message);
}

void CSerialCommandQueue::FlushQueue()
{
    PauseQueue();
    if (itsCurrent)
        itsCurrent->Abort();
    while (!itsCommands.empty()) {
        CSerialCommand* command = itsCommands.front();
        itsCommands.erase(itsCommands.begin());
        bool deleteIt = QueueDeletes(command);
        command->Cancel();
        if (deleteIt)
            delete command;
    }
    RestartQueue();
}

void CSerialCommandQueue::Do()
{
    // A command that a poster runs at once holds the line until it has finished; the poster starts the thread
    // again for what was posted meanwhile.
    if (itsPaused || itsCommands.empty() || !itsPort || itsCurrent) {
        Stop();
        return;
    }
    CSerialCommand* command = itsCommands.front();
    itsCommands.erase(itsCommands.begin());
    bool deleteIt = QueueDeletes(command);
    Run(command);
    if (deleteIt)
        delete command;
}

// Whoever waits for a device that went quiet learns it at once instead of after another time-out (or several, behind
// the commands queued before it), and what nobody waits for fails without holding the line; now and then one goes
// out all the same.
bool CSerialCommandQueue::RefusedWhileSilent(const CSerialCommand* command) const
{
    return itsSilent && command->AwaitsReply() && !command->IsProbe() && !itsPort->IsLineLost()
        && TickCount() - itsSilentSince < kSilentRetryTicks;
}

void CSerialCommandQueue::Run(CSerialCommand* command)
{
    if (RefusedWhileSilent(command)) {
        command->Refuse(kErrSerialTimeout);
        return;
    }
    UInt64 heardBefore = itsPort->GetBytesHeard();
    UInt64 heldBefore = itsPort->GetSendsHeld();
    itsCurrent = command;
    itsExecutor = CThread::GetCurrentThreadID();
    itsPort->SetPosterWaiting(command->GetType() != CSerialCommand::kAsynchronous);
    if (itsOutOfStep)
        SkipStaleReply();
    try {
        command->Execute(*itsPort);
    } catch (const toolbox::ThreadDisposal&) {
        itsCurrent = nullptr;
        throw;
    } catch (...) {
        if (command->GetLogErrors())
            Quietly([&] { LogCommsError(); });
    }
    if (SerialCommandLogging())
        Quietly([&] { LogCommand(command); });
    itsCurrent = nullptr;
    const bool heard = itsPort->GetBytesHeard() != heardBefore;
    const SInt16 error = command->GetError();
    itsOutOfStep = heard && (error == kErrSerialTimeout || error == kErrSerialBadReply);
    // A question the device held back with its flow control never went out: its time-out tells nothing of silence.
    const bool asked = itsPort->GetSendsHeld() == heldBefore;
    NoteAnswer(error, heard, command->TellsSilence() && asked);
}

// A device whose reply outlasted its time-out, or that answered garbage, may still be sending: the next command
// would take those bytes for its answer, and every answer after it would be one behind.
void CSerialCommandQueue::SkipStaleReply()
{
    itsOutOfStep = false;
    const UInt32 until = TickCount() + kStaleTicks;
    try {
        for (;;) {
            itsPort->FlushInputBuffer();
            if (SInt32(TickCount() - until) >= 0)
                return;
            itsPort->WaitForData(kStaleQuietTicks);
        }
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // Quiet at last (the wait's time-out), or the line is gone: the command finds out for itself.
    }
}

// Only a probe (a driver's idle poll, whose whole question is whether the device answers) or a command of a device
// that answers every command marks a device silent: other commands may go unanswered by a device that is there, one
// that ignores that one question.
void CSerialCommandQueue::NoteAnswer(SInt16 error, bool heard, bool tellsSilence)
{
    const bool timedOut = error == kErrSerialTimeout && tellsSilence;
    const bool silent = heard ? false : timedOut ? true : bool(itsSilent);
    if (silent && timedOut)
        itsSilentSince = TickCount();
    if (silent == bool(itsSilent))
        return;
    itsSilent = silent;
    Quietly([&] {
        CBetterString text = SerialServerText(silent ? kSilentText : kHeardAgainText);
        text.Replace("^1", itsName);
        AddLogLine(std::string(text.View()), kCommsLevel);
    });
}

void CSerialCommandQueue::OpenAttachedPort(bool logFailure)
{
    try {
        itsPort->OpenPort();
        itsHoldsPort = true;
        itsPort->SetConfig(itsPortConfig);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        const SInt32 error = gLastError;
        const SInt32 message = gLastMessage;
        Quietly([&] { LetGoOfPort(); });
        if (logFailure)
            Quietly([&] { LogErrorState(); });
        Failure(error, message);
    }
}

// The port of a device could not be opened when the device registered (it was unplugged, or another program held
// it): it is tried again, quietly, whenever the device posts; once it opens, the log tells the line is in use.
void CSerialCommandQueue::RetryPort()
{
    if (!itsPort || !itsHasClients || itsHoldsPort)
        return;
    try {
        OpenAttachedPort(false);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        return;
    }
    Quietly([&] { LogState(); });
}

bool CSerialCommandQueue::LineDown() const
{
    return itsPort && itsHasClients && (!itsHoldsPort || itsPort->IsLineLost());
}

void CSerialCommandQueue::AttachToPort(CSerialPort* port)
{
    LetGoOfPort();
    itsSilent = false;
    itsPort = port;
    itsPortName = port ? port->GetName() : CBetterString();
    if (port && itsHasClients)
        OpenAttachedPort();
    LogState();
}

void CSerialCommandQueue::SetHasClients()
{
    itsHasClients = true;
    if (itsPort && !itsHoldsPort)
        OpenAttachedPort();
}

void CSerialCommandQueue::SetDefaultConfig(const CSerialPortConfig& config)
{
    itsDefaultConfig = config;
}

void CSerialCommandQueue::SetPortConfig(const CSerialPortConfig& config)
{
    itsPortConfig = config;
    // A device that did not understand the old settings may answer the new ones.
    itsSilent = false;
    if (itsPort)
        itsPort->SetConfig(config);
}

void CSerialCommandQueue::ReapplyPortConfig()
{
    itsSilent = false;
    if (itsPort && itsHoldsPort)
        itsPort->SetConfig(itsPortConfig);
}

void CSerialCommandQueue::LogState()
{
    CBetterString text;
    if (itsPort) {
        text = SerialServerText(kQueueStateText);
        text.Replace("^2", itsPortName);
        text.Replace("^3", SerialSettingsText(itsPortConfig));
    } else {
        text = SerialServerText(kQueueWithoutPortText);
    }
    text.Replace("^1", itsName);
    AddLogLine(std::string(text.View()), kStateLevel);
}

void CSerialCommandQueue::LogErrorState()
{
    if (!gSessionLog)
        return;
    if (!itsPort) {
        CBetterString text = SerialServerText(kQueueWithoutPortText);
        text.Replace("^1", itsName);
        AddLogLine(std::string(text.View()), kErrorStateLevel);
        return;
    }
    SInt32 error = gLastError;
    // The line names the port itself: the system's words tell the rest.
    const SInt32 message = gLastMessage;
    gLastMessage = 0;
    ScopeGuard restore([message] { gLastMessage = message; });
    CBetterString text = SerialServerText(kQueueErrorStateText);
    text.Replace("^1", itsName);
    text.Replace("^2", itsPortName);
    std::string words = SerialServerErrorText(error);
    CBetterString fallback(words.c_str());
    gSessionLog->LogEstrError(error, kErrorStateLevel, &text, words.empty() ? nullptr : &fallback, nullptr);
}

void CSerialCommandQueue::LogCommsError()
{
    SInt32 error = itsCurrent && itsCurrent->GetError() ? itsCurrent->GetError() : gLastError;
    CBetterString prefix = SerialServerText(kCommsErrorText);
    prefix.Replace("^1", itsName);
    std::string text(prefix.View());
    std::string words = SerialServerErrorText(error);
    text += words.empty() ? std::string(SerialServerText(kUnknownErrorText).View()) : words;
    text += " (" + std::to_string(error) + ")";
    if (itsCurrent)
        text += " <" + DebugState(itsCurrent) + ">";
    AddLogLine(text, kCommsLevel);
}

void CSerialCommandQueue::LogCommand(CSerialCommand* command)
{
    CBetterString prefix = SerialServerText(kCommandLogText);
    prefix.Replace("^1", itsName);
    AddLogLine(std::string(prefix.View()) + " <" + DebugState(command) + ">", kCommsLevel);
}
