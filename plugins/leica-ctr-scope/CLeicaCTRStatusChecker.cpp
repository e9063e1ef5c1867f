/*
 * Tracks whether the stand is online from the outcome of posted baud searches. Idle posts a search
 * when one is due and the stand is offline; its result arrives in ProviderChanged, which passes it
 * to CommandOK or CommandFailed. These two alone change itsOnline.
 */
#include "CLeicaCTRStatusChecker.h"

#include "CLeicaCTRBaudCommand.h"
#include "CLeicaCTRVersionCommand.h"
#include "LeicaLine.h"
#include "shared/serial/CSerialQueue.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Threads.h"

namespace {

enum : long { kStandUnit = 70000 };

} // namespace

CLeicaCTRStatusChecker::CLeicaCTRStatusChecker()
{
    InitialiseSerialComms();
}

void CLeicaCTRStatusChecker::InitialiseSerialComms()
{
    leica::RegisterDevice(*this);
    Idle();
}

bool CLeicaCTRStatusChecker::IsOnline()
{
    return itsOnline;
}

void CLeicaCTRStatusChecker::Idle()
{
    // Zero means no search has been tried yet, so the first call goes on at once. Later calls wait
    // until the tick counter has passed itsNextPoll, compared as a signed difference because the
    // counter wraps.
    if (SInt32(TickCount() - itsNextPoll) <= 0 && itsNextPoll != 0)
        return;
    // Set before the checks below, so a missing port or a failed send also waits a full interval.
    itsNextPoll = TickCount() + kPollInterval;
    if (itsOnline || !itsQueue || !itsQueue->IsAttached())
        return;
    try {
        auto* search = new CLeicaCTRBaudCommand;
        search->SetLogErrors(false);
        search->SetAutoDelete(true);
        search->SetProbe(true);
        SendCommand(search);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        CommandFailed();
    }
}

void CLeicaCTRStatusChecker::ReportVersionInfo()
{
    SendCommand(NewVersionReport());
}

CSerialCommand* CLeicaCTRStatusChecker::NewVersionReport()
{
    return new CLeicaCTRVersionCommand(kStandUnit);
}

void CLeicaCTRStatusChecker::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (dynamic_cast<CLeicaCTRBaudCommand*>(provider)) {
        if (reason == kSerialCommandExecuted)
            CommandOK();
        else if (reason == kSerialCommandFailed)
            CommandFailed();
        return;
    }
    // The outcome of another command, such as the version report, says nothing about being online
    // and stops here.
    if (dynamic_cast<CSerialCommand*>(provider) && (reason == kSerialCommandExecuted || reason == kSerialCommandFailed))
        return;
    CSerialDevice::ProviderChanged(provider, reason, info);
}

void CLeicaCTRStatusChecker::CommandOK()
{
    if (itsOnline)
        return;
    itsFailures = 0;
    itsOnline = true;
}

void CLeicaCTRStatusChecker::CommandFailed()
{
    // Failures count only while online. The first and second leave the state alone, the third
    // takes the stand offline and lets Idle search again.
    if (!itsOnline)
        return;
    if (++itsFailures >= kFailuresOffline)
        itsOnline = false;
}
