/*
 * Keeps track of whether a controller answers by posting a status poll from idle time and judging
 * its outcome when the queue reports it. Idle posts the poll, ProviderChanged sorts the outcome
 * into CommandOK or CommandFailed, and these move the online flag, the failure count and, while
 * offline, the line settings. A post that fails before an outcome was reported is counted as a
 * failed poll by Idle itself. The firmware query takes the same route under its own ID and ends in
 * the session log.
 */
#include "CLudlStatusChecker.h"

#include "CLudl.h"
#include "CLudlStatusCommand.h"
#include "CLudlVersionCommand.h"
#include "LudlLine.h"
#include "app/CSessionLog.h"
#include "shared/serial/CSerialQueue.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Threads.h"

namespace {

enum : SInt32 { kVersionTimeout = 30 };
// The firmware in the "VER" line: less its head and its end.
enum : long { kVersionHead = 13, kVersionTail = 2 };

} // namespace

CLudlStatusChecker::CLudlStatusChecker(long controller)
    : itsController(controller)
{
    InitialiseSerialComms();
}

void CLudlStatusChecker::InitialiseSerialComms()
{
    ludl::RegisterDevice(*this, itsController);
    Idle();
}

bool CLudlStatusChecker::IsOnline()
{
    return itsOnline;
}

void CLudlStatusChecker::Idle()
{
    // The signed difference stays right when the tick count wraps. Zero stands for no poll yet, so
    // the first call polls at once.
    if (SInt32(TickCount() - itsNextPoll) <= 0 && itsNextPoll != 0)
        return;
    // Set before the post, so that a refused one also waits the full interval before the next try.
    itsNextPoll = TickCount() + kPollInterval;
    auto* poll = new CLudlStatusCommand;
    poll->SetCommandString("STATUS\r");
    poll->SetType(CSerialCommand::kAsynchronous);
    poll->SetLogErrors(false);
    poll->SetAutoDelete(true);
    poll->SetID(kStatusID);
    poll->SetTimeout(kStatusTimeout);
    poll->SetPriority(kStatusPriority);
    poll->SetProbe(true);
    // The flags are reset before the post because the outcome may be reported while SendCommand is
    // still running; resetting them afterwards would wipe it out.
    itsOutcomeTold = false;
    itsPollPending = true;
    itsPollUnheard = false;
    try {
        SendCommand(poll);
    } catch (const toolbox::ThreadDisposal&) {
        // The disposal of a thread is no failure of the controller and has to reach the code that
        // ends the thread.
        throw;
    } catch (...) {
        if (!itsOutcomeTold) {
            itsPollPending = false;
            CommandFailed();
        }
    }
}

void CLudlStatusChecker::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* poll = dynamic_cast<CLudlStatusCommand*>(provider);
    const bool outcome = reason == kSerialCommandExecuted || reason == kSerialCommandFailed;
    if (poll && outcome && poll->GetID() == kStatusID) {
        itsOutcomeTold = true;
        itsPollPending = false;
        const CBetterString& reply = poll->GetReplyString();
        const bool good
            = reason == kSerialCommandExecuted && reply.length() >= 1 && (reply[0] == 'B' || reply[0] == 'N');
        // True just for a time-out with nothing received; a garbled byte or another error leaves
        // the line settings as they are.
        itsPollUnheard = poll->GetError() == kErrSerialTimeout && reply.length() == 0;
        if (good)
            CommandOK();
        else
            CommandFailed();
        return;
    }
    auto* version = dynamic_cast<CLudlVersionCommand*>(provider);
    if (version && outcome && version->GetID() == kVersionID) {
        LogVersion(reason == kSerialCommandExecuted ? version : nullptr);
        return;
    }
    CSerialDevice::ProviderChanged(provider, reason, info);
}

void CLudlStatusChecker::CommandOK()
{
    // Good polls of a controller already online change nothing here, the failure count included.
    if (!itsOnline) {
        itsOnline = true;
        itsFailures = 0;
        if (CSerialQueue* queue = GetQueue())
            LogLine(ludl::kLineFoundLine, queue->GetLineSettings());
    }
}

void CLudlStatusChecker::CommandFailed()
{
    // Failures are counted only while online. The poll that takes the controller offline goes on
    // to TryOtherLine in the same call.
    if (itsOnline && ++itsFailures >= kFailuresToGoOffline)
        itsOnline = false;
    if (!itsOnline)
        TryOtherLine();
}

bool CLudlStatusChecker::OtherLine(const CSerialPortConfig& line, CSerialPortConfig& other)
{
    using Config = CSerialPortConfig;
    if (line.GetDataBits() != Config::kEightDataBits)
        return false;
    // The copy carries over the baud rate and whatever else the line has; parity and stop bits
    // alone differ. The two cases are each other's reverse, so a second silent poll brings the
    // first settings back. The result counts only when true is returned.
    other = line;
    if (line.GetParity() == Config::kOddParity && line.GetStopBits() == Config::kOneStopBit) {
        other.SetParity(Config::kNoParity);
        other.SetStopBits(Config::kTwoStopBits);
        return true;
    }
    if (line.GetParity() == Config::kNoParity && line.GetStopBits() == Config::kTwoStopBits) {
        other.SetParity(Config::kOddParity);
        other.SetStopBits(Config::kOneStopBit);
        return true;
    }
    return false;
}

CBetterString CLudlStatusChecker::LineWords(const CSerialPortConfig& line)
{
    const bool odd = line.GetParity() == CSerialPortConfig::kOddParity;
    return ludl::Text(short(gRB + 3), odd ? ludl::kOddParityWords : ludl::kNoParityWords);
}

// Only silence moves the line on: a controller that answered anything, garbled or not, hears the settings it has.
void CLudlStatusChecker::TryOtherLine()
{
    CSerialQueue* queue = GetQueue();
    CSerialPortConfig other;
    if (!queue || !itsPollUnheard || !OtherLine(queue->GetLineSettings(), other))
        return;
    // One silent poll moves the line once at most; the next change needs another silent poll.
    itsPollUnheard = false;
    // Logged before the switch, while the queue still holds the old settings.
    LogLine(ludl::kLineTriedLine, queue->GetLineSettings(), &other);
    queue->SetPortConfig(other);
}

void CLudlStatusChecker::LogLine(short item, const CSerialPortConfig& line, const CSerialPortConfig* next) const
{
    if (!gSessionLog)
        return;
    CBetterString text = ludl::Text(short(gRB + 3), item);
    // Controllers count from 0 in the code and from 1 in the log.
    text.Replace("%1", CBetterString(long(itsController + 1)));
    text.Replace("%2", CBetterString(long(line.GetBaudRate())));
    text.Replace("%3", LineWords(line));
    if (next)
        text.Replace("%4", LineWords(*next));
    gSessionLog->AddMessage(text, ludl::kLogInfo);
}

// Asked without waiting, so that the idle pass that sees the controller come online is not held by its answer: the
// firmware is logged when the answer is in.
void CLudlStatusChecker::ReportVersionInfo()
{
    auto* query = new CLudlVersionCommand;
    query->SetType(CSerialCommand::kAsynchronous);
    query->SetTimeout(kVersionTimeout);
    query->SetLogErrors(false);
    query->SetAutoDelete(true);
    query->SetID(kVersionID);
    try {
        SendCommand(query);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // A query that could not be posted is logged like one that failed: without a version.
        LogVersion(nullptr);
    }
}

void CLudlStatusChecker::LogVersion(CLudlVersionCommand* answered) const
{
    const CBetterString controller = ludl::Text(short(gRB + 3), ludl::kControllerWord);
    if (!answered) {
        ludl::LogVersion(*this, controller, 0, itsController);
        return;
    }
    CBetterString version = answered->GetReplyString();
    // Thirteen characters go from the front and two from the end, so a reply of 20 characters
    // keeps its 14th to 18th.
    version.StripFirst(kVersionHead);
    version.StripLast(kVersionTail);
    version.Strip(3, ' ');
    ludl::LogVersionText(controller, version, itsController);
}
