/*
 * Polls the controller in the background to tell whether it is online, and writes its firmware to
 * the session log. Idle posts one asynchronous status command per interval; the outcome returns
 * through ProviderChanged, where CommandOK or CommandFailed adjusts the state. One good reply
 * brings the controller online, while going offline takes kFailuresToGoOffline failures.
 * ReportVersionInfo, in contrast, waits for its replies and so holds up its caller.
 */
#include "CASIStatusChecker.h"

#include "ASILine.h"
#include "CASICommand.h"
#include "CASIDevices.h"
#include "CASIStatusCommand.h"
#include "app/CSessionLog.h"
#include "shared/serial/CSerialQueue.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Threads.h"

namespace {

// The head of the controller's answers (":A ").
enum : long { kAnswerHead = 3 };
// The version queries run on the main thread: a controller that stops answering holds it up half a second at most.
enum : SInt32 { kVersionTimeout = 30 };

} // namespace

CASIStatusChecker::CASIStatusChecker(long)
{
    InitialiseSerialComms();
}

void CASIStatusChecker::InitialiseSerialComms()
{
    asi::RegisterDevice(*this, asi::kStageName);
    Idle();
}

bool CASIStatusChecker::IsOnline()
{
    return itsOnline;
}

void CASIStatusChecker::Idle()
{
    // Zero marks a checker that has not polled yet, so the call from set-up goes straight through.
    // After that the signed difference copes with a wrap of the tick count.
    if (SInt32(TickCount() - itsNextPoll) <= 0 && itsNextPoll != 0)
        return;
    itsNextPoll = TickCount() + kPollInterval;
    // While the controller is offline the port settings are applied again before each poll, in
    // case the port has lost them.
    if (!itsOnline)
        ReapplyLine();
    auto* poll = new CASIStatusCommand;
    poll->SetCommandString("STATUS\r");
    poll->SetType(CSerialCommand::kAsynchronous);
    poll->SetAutoDelete(true);
    poll->SetID(kStatusID);
    poll->SetTimeout(kStatusTimeout);
    poll->SetPriority(kStatusPriority);
    poll->SetProbe(true);
    // Cleared before sending, because ProviderChanged may report the failure while SendCommand is
    // still running; the handler below then does not count the same failure twice.
    itsOutcomeTold = false;
    try {
        SendCommand(poll);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        if (!itsOutcomeTold)
            CommandFailed();
    }
}

void CASIStatusChecker::ReapplyLine()
{
    if (!itsQueue)
        return;
    try {
        itsQueue->ReapplyPortConfig();
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // A line that is gone fails the poll as well.
    }
}

void CASIStatusChecker::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* poll = dynamic_cast<CASIStatusCommand*>(provider);
    const bool outcome = reason == kSerialCommandExecuted || reason == kSerialCommandFailed;
    if (poll && outcome && poll->GetID() == kStatusID) {
        itsOutcomeTold = true;
        const CBetterString& reply = poll->GetReplyString();
        // Only a reply that begins with B or N counts as an answer. A command that was executed
        // but brought back nothing, or something else, counts as a failure.
        if (reason == kSerialCommandExecuted && reply.length() >= 1 && (reply[0] == 'B' || reply[0] == 'N'))
            CommandOK();
        else
            CommandFailed();
        return;
    }
    CSerialDevice::ProviderChanged(provider, reason, info);
}

void CASIStatusChecker::CommandOK()
{
    if (!itsOnline) {
        itsOnline = true;
        itsFailures = 0;
    }
}

void CASIStatusChecker::CommandFailed()
{
    // Failures count only while online; a controller that is offline stays so until CommandOK.
    if (itsOnline && ++itsFailures >= kFailuresToGoOffline)
        itsOnline = false;
}

CBetterString CASIStatusChecker::Answer(const char* query)
{
    CASICommand command;
    asi::Ask(*this, command, query, kVersionTimeout);
    CBetterString text = command.GetReplyString();
    // The head goes first, then carriage returns and blanks, so ":A V1 " leaves "V1".
    text.StripFirst(kAnswerHead);
    text.Strip(3, '\r');
    text.Strip(3, ' ');
    return text;
}

void CASIStatusChecker::ReportVersionInfo()
{
    // Without a log the answers would have no use, so the controller is not asked.
    if (!gSessionLog)
        return;
    CBetterString line;
    try {
        const CBetterString version = Answer("VERSION\r");
        const CBetterString who = Answer("WHO\r");
        line = asi::Text(short(gRB + asi::kLogTexts), asi::kVersionLine);
        line.Replace("%1", who);
        line.Replace("%2", version);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // If either query fails this text replaces the whole line, so no half-filled version line
        // is logged.
        line = asi::Text(short(gRB + asi::kLogTexts), asi::kNoVersionLine);
    }
    gSessionLog->AddMessage(line, asi::kLogInfo);
}
