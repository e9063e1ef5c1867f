#include "CLudlStatusChecker.h"

#include "CLudl.h"
#include "CLudlStatusCommand.h"
#include "CLudlVersionCommand.h"
#include "LudlLine.h"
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
    if (SInt32(TickCount() - itsNextPoll) <= 0 && itsNextPoll != 0)
        return;
    itsNextPoll = TickCount() + kPollInterval;
    auto* poll = new CLudlStatusCommand;
    poll->SetCommandString("STATUS\r");
    poll->SetType(CSerialCommand::kAsynchronous);
    poll->SetLogErrors(false);
    poll->SetAutoDelete(true);
    poll->SetID(kStatusID);
    poll->SetTimeout(kStatusTimeout);
    poll->SetPriority(kStatusPriority);
    itsOutcomeTold = false;
    itsPollPending = true;
    try {
        SendCommand(poll);
    } catch (const toolbox::ThreadDisposal&) {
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
        if (good)
            CommandOK();
        else
            CommandFailed();
        return;
    }
    CSerialDevice::ProviderChanged(provider, reason, info);
}

void CLudlStatusChecker::CommandOK()
{
    if (!itsOnline) {
        itsOnline = true;
        itsFailures = 0;
    }
}

void CLudlStatusChecker::CommandFailed()
{
    if (itsOnline && ++itsFailures >= kFailuresToGoOffline)
        itsOnline = false;
}

void CLudlStatusChecker::ReportVersionInfo()
{
    const CBetterString controller = ludl::Text(short(gRB + 3), ludl::kControllerWord);
    CBetterString version;
    try {
        CLudlVersionCommand query;
        query.SetType(CSerialCommand::kSynchronous);
        query.SetTimeout(kVersionTimeout);
        query.SetLogErrors(false);
        SendCommand(&query);
        version = query.GetReplyString();
        version.StripFirst(kVersionHead);
        version.StripLast(kVersionTail);
        version.Strip(3, ' ');
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        ludl::LogVersion(controller, 0, itsController);
        return;
    }
    ludl::LogVersionText(controller, version, itsController);
}
