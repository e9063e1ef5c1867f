/*
 * Runs the log-in, the polling and the version report of the older controller's line. Idle sends
 * either a log-in or a poll; the completions come back through ProviderChanged to CommandOK and
 * CommandFailed, which alone change itsOnline, and that flag decides what the next Idle sends.
 * Posts that throw in Idle or Login count as failures too.
 */
#include "COlympusStatusChecker.h"

#include "COlympusCommand.h"
#include "COlympusHardware.h"
#include "COlympusLoginCommand.h"
#include "OlympusLine.h"
#include "app/CSessionLog.h"
#include "foundation/Failure.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/serial/CSerialQueue.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"

#include <array>

namespace {

enum : long { kVersionLength = 6 };

constexpr std::array<const char*, COlympusStatusChecker::kUnitCount> kUnits
    = { "FRAME", "T-FC", "T-FS", "UDC", "R-FC", "R-IRS", "U-PHOTO", "U-AF", "U-MPH", "U-MCB" };

} // namespace

// A virtual call from a constructor runs this class's own version, even while a derived object is
// being built.
COlympusStatusChecker::COlympusStatusChecker()
{
    InitialiseSerialComms();
}

void COlympusStatusChecker::InitialiseSerialComms()
{
    olympus::RegisterOlderDevice(*this);
}

bool COlympusStatusChecker::IsOnline()
{
    return itsOnline;
}

void COlympusStatusChecker::Idle()
{
    const UInt32 now = TickCount();
    // The signed difference stays right when the tick count wraps: due at 0xFFFFFFF0 and now at
    // 0x10 gives 32, which is past due.
    if (SInt32(now - itsNextPoll) <= 0)
        return;
    // Set before anything is sent, so a failing post waits for the next interval instead of being
    // repeated at every idle.
    itsNextPoll = now + kPollInterval;
    CSerialQueue* queue = GetQueue();
    if (!itsOnline && queue && queue->IsAttached()) {
        // Without this, Login would return at once after an earlier log-in and the stand could not
        // come back online.
        itsLoggedIn = false;
        olympus::Quietly([&] { Login(CSerialCommand::kAsynchronous); });
        return;
    }
    auto* poll = new COlympusCommand;
    poll->SetCommandString("LOG?\r");
    poll->SetProbe(true);
    olympus::Sending how;
    how.id = kPollID;
    how.timeout = kPollTimeout;
    how.priority = kPollPriority;
    how.logErrors = false;
    if (!olympus::Quietly([&] { olympus::Post(*this, poll, how); }))
        CommandFailed();
}

void COlympusStatusChecker::Login(SInt32 type)
{
    if (itsLoggedIn)
        return;
    auto* login = new COlympusLoginCommand;
    login->SetCommandString("LOG IN\r");
    olympus::Sending how;
    how.type = type;
    how.logErrors = false;
    try {
        olympus::Post(*this, login, how);
    } catch (const toolbox::ThreadDisposal&) {
        // The thread is ending, which says nothing about the stand, so it is not counted as a
        // failure.
        throw;
    } catch (...) {
        CommandFailed();
        throw;
    }
    // For an asynchronous log-in this means posted, not answered.
    itsLoggedIn = true;
}

void COlympusStatusChecker::Logout()
{
    olympus::Quietly([&] {
        auto* logout = new COlympusCommand;
        logout->SetCommandString("LOG OUT\r");
        olympus::Sending how;
        how.type = CSerialCommand::kSynchronous;
        how.logErrors = false;
        olympus::Post(*this, logout, how);
        itsLoggedIn = false;
    });
}

void COlympusStatusChecker::ReportVersion()
{
    if (itsVersionReported)
        return;
    for (size_t n = 0; n < kUnits.size(); ++n)
        ReportVersionOf(olympus::Text(olympus::kUnitNamesList, short(n + 1)), kUnits[n]);
    itsVersionReported = true;
}

void COlympusStatusChecker::ReportVersionOf(const CBetterString& name, const char* code)
{
    // Each unit has its own guard, so one that does not answer loses only its own line in the log.
    olympus::Quietly([&] {
        COlympusCommand query;
        CBetterString text("VER? ");
        text += code;
        text += "\r";
        query.SetCommandString(text);
        olympus::Sending how;
        how.type = CSerialCommand::kSynchronous;
        how.logErrors = false;
        // The command lives on this stack frame, so the queue must not delete it.
        how.autoDelete = false;
        olympus::Post(*this, &query, how);
        CBetterString version = query.GetReplyString();
        // Keeps the last six characters: a reply of ten loses its first four, one of six or fewer
        // stays whole.
        version.StripFirst(std::max<long>(0, version.length() - kVersionLength));
        const bool unknown = version.Contains("?");
        CBetterString line
            = olympus::Text(olympus::kVersionLinesList, unknown ? olympus::kNoVersionItem : olympus::kVersionItem);
        line.Replace("%1", name);
        line.Replace("%2", version);
        if (gSessionLog)
            gSessionLog->AddMessage(line, olympus::kLogInfo);
    });
}

void COlympusStatusChecker::CommandOK()
{
    // Failures are cleared only on coming online, not by later successes: fail, succeed, fail,
    // fail still takes the stand offline.
    if (!itsOnline) {
        itsOnline = true;
        itsFailures = 0;
    }
}

void COlympusStatusChecker::CommandFailed()
{
    if (itsOnline && ++itsFailures >= kFailuresToGoOffline)
        itsOnline = false;
}

void COlympusStatusChecker::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (reason == kSerialCommandExecuted || reason == kSerialCommandFailed) {
        if (dynamic_cast<COlympusCommand*>(provider)) {
            if (reason == kSerialCommandExecuted)
                CommandOK();
            else
                CommandFailed();
        }
        return;
    }
    CSerialDevice::ProviderChanged(provider, reason, info);
}
