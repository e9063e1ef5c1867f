/*
 * Polls the stand with Q0 and keeps an online flag from the outcomes. Idle posts a poll when one
 * is due, ProviderChanged judges the answer, and CommandOK and CommandFailed move the flag. The
 * model and version questions run apart from this, either waiting for the stand in
 * ReportVersionInfo or as steps from VersionSteps. Both end in LogVersions, which writes one line.
 */
#include "CNikonStatusChecker.h"

#include "CNikonCommand.h"
#include "CNikonHardware.h"
#include "NikonLine.h"
#include "app/CSessionLog.h"
#include "foundation/Failure.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"

#include <algorithm>
#include <memory>

namespace {

enum : short { kModelList = 1 };

} // namespace

CNikonStatusChecker::CNikonStatusChecker()
{
    InitialiseSerialComms();
}

// Registers nothing: while a base is being constructed, a virtual call reaches the base's own
// InitialiseSerialComms, which would put a derived checker on the E1000's line.
CNikonStatusChecker::CNikonStatusChecker(NoRegistration)
{
}

void CNikonStatusChecker::InitialiseSerialComms()
{
    nikon::Quietly([&] { nikon::RegisterDevice(*this, nikon::kE1000Signature); });
    Idle();
}

bool CNikonStatusChecker::IsOnline()
{
    return itsOnline;
}

bool CNikonStatusChecker::PollDue()
{
    const UInt32 now = TickCount();
    // The signed difference keeps working when the tick count wraps: a poll 16 ticks before the
    // wrap sets the next to 484, so at 100 the difference is -384 and nothing is due, while at 485
    // it is 1. Zero means no poll has been made yet, so the first is due at once.
    if (SInt32(now - itsNextPoll) <= 0 && itsNextPoll != 0)
        return false;
    // Moved on before the poll is posted, so one that fails at once is not repeated on the next
    // idle pass.
    itsNextPoll = now + kPollInterval;
    return true;
}

void CNikonStatusChecker::Idle()
{
    if (!PollDue())
        return;
    auto* poll = new CNikonCommand;
    poll->SetCommandString("Q0\r", 3);
    PostPoll(poll, kPollID);
}

void CNikonStatusChecker::PostPoll(CSerialCommand* poll, SInt32 id)
{
    nikon::Sending how;
    how.id = id;
    how.priority = kPollPriority;
    // A stand that is switched off would otherwise add an error to the log at each poll.
    how.logErrors = false;
    // Its time-out tells that the stand went quiet: what waits for the stand then fails at once.
    poll->SetProbe(true);
    try {
        nikon::Post(*this, poll, how);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        CommandFailed();
    }
}

void CNikonStatusChecker::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* command = dynamic_cast<CNikonCommand*>(provider);
    if (command && (reason == kSerialCommandExecuted || reason == kSerialCommandFailed)) {
        // Outcomes of the model and version questions end here and do not count towards the online
        // state.
        if (command->GetID() != kPollID)
            return;
        if (reason == kSerialCommandExecuted && command->GetReplyString().Contains("E1000"))
            CommandOK();
        else
            CommandFailed();
        return;
    }
    CSerialDevice::ProviderChanged(provider, reason, info);
}

void CNikonStatusChecker::CommandOK()
{
    // The count is cleared only on coming online, not by each good poll: failure, answer, failure,
    // answer, failure still takes the stand offline.
    if (!itsOnline) {
        itsOnline = true;
        itsFailures = 0;
    }
}

void CNikonStatusChecker::CommandFailed()
{
    // Failures are not counted while offline, as the increment is then skipped.
    if (itsOnline && ++itsFailures >= kFailuresToGoOffline)
        itsOnline = false;
}

long CNikonStatusChecker::GetMicType()
{
    CBetterString model;
    try {
        CNikonCommand query;
        query.SetCommandString("Q1\r", 3);
        nikon::Ask(*this, query, CSerialCommand::kDefaultTimeout, kModelID);
        model = query.GetReplyString();
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // A stand that cannot be asked gives the same 0 as one that is no E1000, so callers see no
        // error.
        return 0;
    }
    return MicTypeOf(model);
}

long CNikonStatusChecker::MicTypeOf(CBetterString model)
{
    model.Strip(3, ' ');
    // Takes off at most the last two characters, fewer when the answer is shorter.
    model.StripLast(std::min<long>(2, model.length()));
    // Tested first because an E1000M answer also contains E1000.
    if (model.Contains("E1000M"))
        return 2;
    return model.Contains("E1000") ? 1 : 0;
}

void CNikonStatusChecker::LogVersions(const std::function<void(CBetterString& model, CBetterString& version)>& versions)
{
    // Leaves before calling versions, so without a log the stand is not asked anything.
    if (!gSessionLog)
        return;
    CBetterString line;
    try {
        CBetterString model;
        CBetterString version;
        versions(model, version);
        line = nikon::Text(short(gRB + 3), nikon::kVersionLine);
        line.Replace("%1", model);
        line.Replace("%2", version);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // Reached when versions throws, even if it had already filled in the model.
        line = nikon::Text(short(gRB + 3), nikon::kNoVersionLine);
    }
    gSessionLog->AddMessage(line, nikon::kLogInfo);
}

CNikonStandSteps::Steps CNikonStatusChecker::VersionSteps()
{
    if (!gSessionLog)
        return {};
    struct Answers {
        long model = 0;
        CBetterString version;
        short error = 0;
    };
    // Shared by the lambdas, which run long after this method has returned.
    auto answers = std::make_shared<Answers>();
    CNikonStandSteps::Step model;
    model.ask = [] {
        auto* query = new CNikonCommand;
        query->SetCommandString("Q1\r", 3);
        query->SetID(kModelID);
        query->SetLogErrors(false);
        return query;
    };
    // The error is ignored: without an answer the model stays 0 and the version is still asked
    // for.
    model.take = [answers](CSerialCommand* answered, short) {
        if (answered)
            answers->model = MicTypeOf(answered->GetReplyString());
    };
    CNikonStandSteps::Step version;
    version.ask = [] {
        auto* query = new CNikonCommand;
        query->SetCommandString("Q2\r", 3);
        query->SetResultOptions(1);
        query->SetID(kVersionID);
        return query;
    };
    version.take = [answers](CSerialCommand* answered, short error) {
        answers->error = error;
        if (answered)
            answers->version = answered->GetReplyString();
    };
    // Runs last, with both outcomes in. It uses this checker, so the steps must be stopped before
    // the checker is deleted.
    version.finish = [this, answers] {
        LogVersions([&](CBetterString& model, CBetterString& version) {
            // Raised inside the callback so that LogVersions writes its fall-back line.
            if (answers->error != 0)
                Failure(answers->error, 0);
            model = nikon::Text(short(gRB + kModelList), short(answers->model + 1));
            version = answers->version;
        });
    };
    return { model, version };
}

void CNikonStatusChecker::ReportVersionInfo()
{
    LogVersions([this](CBetterString& model, CBetterString& version) {
        // The list's items count from 1, so model 0 takes item 1 and an E1000M, model 2, takes
        // item 3.
        model = nikon::Text(short(gRB + kModelList), short(GetMicType() + 1));
        CNikonCommand query;
        query.SetCommandString("Q2\r", 3);
        query.SetResultOptions(1);
        query.SetLogErrors(true);
        query.SetType(CSerialCommand::kSynchronous);
        query.SetID(kVersionID);
        // Synchronous, which is why the command can live on the stack and its reply be read on the
        // next line.
        SendCommand(&query);
        version = query.GetReplyString();
    });
}
