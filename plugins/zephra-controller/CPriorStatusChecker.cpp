/*
 * Decides whether one controller is online by sending it a status poll at intervals. Idle queues
 * the poll, ProviderChanged receives its outcome, and CommandOK or CommandFailed updates itsOnline
 * and the failure count. A poll that cannot even be sent is counted by Idle itself, unless
 * ProviderChanged has already done so.
 */
#include "CPriorStatusChecker.h"

#include "CPriorBaudCommand.h"
#include "CPriorCommand.h"
#include "CPriorInfoCommand.h"
#include "CPriorStatusCommand.h"
#include "CZephraHardware.h"
#include "PriorLine.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/serial/CSerialQueue.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Threads.h"

namespace {

constexpr const char* kWordBreaks = " ,.?!:;";

void StripReturns(CBetterString& text)
{
    text.Strip(3, '\r');
}

CBetterString Ask(CSerialDevice& device, const char* text, SInt32 timeout)
{
    CPriorInfoCommand query;
    prior::Sending how;
    how.timeout = timeout;
    how.logErrors = false;
    prior::Query(device, &query, text, how);
    return query.GetReplyString();
}

} // namespace

CPriorStatusChecker::CPriorStatusChecker(long controller)
    : itsController(controller)
{
    // A virtual call in a constructor runs this class's own version, so an override in a derived
    // class is not used here.
    InitialiseSerialComms();
}

void CPriorStatusChecker::InitialiseSerialComms()
{
    prior::RegisterDevice(*this, itsController);
    Idle();
}

bool CPriorStatusChecker::IsOnline()
{
    return itsOnline;
}

void CPriorStatusChecker::InitBaudRate()
{
    auto* baud = new CPriorBaudCommand;
    baud->SetType(CSerialCommand::kAsynchronous);
    baud->SetAutoDelete(true);
    SendCommand(baud);
}

void CPriorStatusChecker::Idle()
{
    // Zero means that no poll was sent yet, so the first call goes straight through. The signed
    // difference keeps the comparison right when the tick counter wraps.
    if (itsNextPoll != 0 && SInt32(TickCount() - itsNextPoll) <= 0)
        return;
    // Moved on before anything is sent, so a failing poll is not repeated until 900 ticks, 15
    // seconds, have passed.
    itsNextPoll = TickCount() + kPollInterval;
    itsOutcomeTold = false;
    try {
        if (!itsOnline && itsQueue && itsQueue->IsAttached())
            InitBaudRate();
        auto* poll = new CPriorStatusCommand;
        poll->SetType(CSerialCommand::kAsynchronous);
        poll->SetAutoDelete(true);
        poll->SetPriority(kStatusPriority);
        poll->SetProbe(true);
        SendCommand(poll);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        if (!itsOutcomeTold)
            CommandFailed();
    }
}

void CPriorStatusChecker::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* poll = dynamic_cast<CPriorStatusCommand*>(provider);
    const bool outcome = reason == kSerialCommandExecuted || reason == kSerialCommandFailed;
    if (poll && outcome && poll->GetID() == CPriorStatusCommand::kStatusID) {
        itsOutcomeTold = true;
        // An answer that holds no number counts as a failure, although the command itself was
        // executed.
        if (reason == kSerialCommandExecuted && prior::NumberOf(poll->GetReplyString()))
            CommandOK();
        else
            CommandFailed();
        return;
    }
    CSerialDevice::ProviderChanged(provider, reason, info);
}

void CPriorStatusChecker::CommandOK()
{
    if (!itsOnline) {
        itsOnline = true;
        // The count is cleared only on coming online. A failure, a good poll and two more failures
        // therefore add up to three and take the controller offline.
        itsFailures = 0;
    }
}

void CPriorStatusChecker::CommandFailed()
{
    // Failures while offline are not counted, as the test stops before the increment.
    if (itsOnline && ++itsFailures >= kFailuresToGoOffline)
        itsOnline = false;
}

void CPriorStatusChecker::InitDevice()
{
    try {
        CPriorCommand compact;
        prior::Sending how;
        how.timeout = kInitTimeout;
        how.logErrors = false;
        prior::Query(*this, &compact, "comp 0\r", how);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // The controller keeps the mode it has; its replies are read the same.
    }
}

void CPriorStatusChecker::ReportInfo()
{
    CPlugLoader own(gModule);
    const CBetterString date = Ask(*this, "date\r", kInfoTimeout);
    const CBetterString model = date.SubWord(4, 1, kWordBreaks);
    CBetterString compiled;
    const long firstReturn = date.FindSubStr("\r");
    if (firstReturn >= 0) {
        compiled = date;
        // Drops the first line together with its CR: with the CR at index 20, 21 characters go.
        // Without a CR the compiled text stays empty.
        compiled.StripFirst(firstReturn + 1);
        StripReturns(compiled);
    }
    CBetterString serial = Ask(*this, "serial\r", kInfoTimeout);
    StripReturns(serial);
    CBetterString line = prior::Text(short(gRB + prior::kLog), prior::kIdentityLine);
    line.Replace("%1", model);
    line.Replace("%2", compiled);
    line.Replace("%3", serial);
    // Repeats until neither character is left, so that the identity is logged as a single line.
    while (line.Replace("\r", " ") || line.Replace("\n", " ")) { }
    prior::Log(line);
}
