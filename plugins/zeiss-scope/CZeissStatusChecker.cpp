/*
 * Probes the stand at intervals and turns each outcome into a success or a failure counted by the
 * presence object. CheckOnline posts a hello through PostProbe, ProviderChanged receives its
 * outcome, and ProbeAnswered either settles the verdict or calls for the version query as a second
 * chance. A waiting probe sends that second query from CheckOnline, an asynchronous one from the
 * answer itself. The same version query also yields the stand type, which is kept once recognised,
 * and the text for the session log.
 */
#include "CZeissStatusChecker.h"

#include "CZeissCommand.h"
#include "CZeissHardware.h"
#include "ZeissLine.h"
#include "app/CSessionLog.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Threads.h"

namespace {

enum : short { kVersionLine = 2, kVersionFailedLine = 3 };

const char* const kHello = "PFHello\r";
// The stand's application version; "HPTv1" answers the version of its BIOS.
const char* const kApplicationVersion = "HPTv0\r";
const char* const kBiosVersion = "HPTv1\r";

// A version reply less its prefix and the four characters before the number, blanks stripped.
CBetterString VersionOf(CZeissStatusChecker& checker, const char* question)
{
    CBetterString version = zeiss::AskText(checker, question);
    version.StripFirst(4);
    version.Strip(3, ' ');
    return version;
}

} // namespace

CZeissStatusChecker::CZeissStatusChecker()
{
    // Called during construction, this reaches the class's own version even if a subclass
    // overrides it.
    InitialiseSerialComms();
}

void CZeissStatusChecker::InitialiseSerialComms()
{
    zeiss::RegisterClassicDevice(*this);
    CheckOnline(CSerialCommand::kSynchronous);
}

bool CZeissStatusChecker::IsOnline()
{
    return itsPresence.IsOnline();
}

void CZeissStatusChecker::Idle()
{
    // The signed difference keeps the comparison right when the tick counter wraps round.
    if (SInt32(TickCount() - itsNextProbe) > 0)
        CheckOnline(CSerialCommand::kAsynchronous);
}

void CZeissStatusChecker::CheckOnline(long type)
{
    // Set before the pending check, so an idle pass that finds a probe still under way waits a
    // full interval before looking again.
    itsNextProbe = TickCount() + kProbeInterval;
    if (itsProbePending)
        return;
    itsProbeType = type;
    itsHelloRefused = false;
    PostProbe(kHello, kProbeID, type);
    // A waiting probe that the stand refused asks the version at once, so that the answer is in when it returns.
    if (type != CSerialCommand::kAsynchronous && itsHelloRefused)
        PostProbe(kApplicationVersion, kVersionProbeID, type);
}

void CZeissStatusChecker::PostProbe(const char* text, SInt32 id, long type)
{
    auto* probe = new CZeissCommand;
    probe->SetCommandString(text);
    probe->SetType(SInt32(type));
    probe->SetLogErrors(false);
    probe->SetAutoDelete(true);
    probe->SetID(id);
    probe->SetTimeout(CZeissCommand::kQuickTimeout);
    probe->SetProbe(true);
    // Both flags are set before sending because the outcome may arrive inside SendCommand; set
    // afterwards, they would overwrite what ProviderChanged recorded.
    itsOutcomeTold = false;
    if (type == CSerialCommand::kAsynchronous)
        itsProbePending = true;
    try {
        SendCommand(probe);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // A probe that could not be posted is one failure; one that ran has been counted as it ended.
        if (!itsOutcomeTold) {
            itsProbePending = false;
            CommandFailed();
        }
    }
}

void CZeissStatusChecker::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* command = dynamic_cast<CZeissCommand*>(provider);
    const bool outcome = reason == kSerialCommandExecuted || reason == kSerialCommandFailed;
    if (command && outcome && (command->GetID() == kProbeID || command->GetID() == kVersionProbeID)) {
        // Cleared before the answer is handled, since ProbeAnswered may post the version probe,
        // which marks itself pending again.
        itsProbePending = false;
        itsOutcomeTold = true;
        ProbeAnswered(command->GetID(), reason == kSerialCommandExecuted, command->GetReplyString());
        return;
    }
    // Outcomes of other commands, such as the version questions for the log, say nothing about
    // presence here and are not passed on.
    if (outcome)
        return;
    CSerialDevice::ProviderChanged(provider, reason, info);
}

void CZeissStatusChecker::ProbeAnswered(SInt32 id, bool executed, const CBetterString& reply)
{
    if (id == kVersionProbeID) {
        if (executed && reply.StartsWith("PH"))
            CommandOK();
        else
            CommandFailed();
        return;
    }
    if (executed && reply == "PFHello") {
        CommandOK();
        return;
    }
    // A hello that failed outright is treated like one with the wrong text: neither counts as a
    // failure yet. Only the version probe's outcome does, so a silent stand adds one failure per
    // round, not two.
    if (itsProbeType != CSerialCommand::kAsynchronous)
        itsHelloRefused = true;
    else
        PostProbe(kApplicationVersion, kVersionProbeID, CSerialCommand::kAsynchronous);
}

void CZeissStatusChecker::CommandOK()
{
    itsPresence.Answered();
}

void CZeissStatusChecker::CommandFailed()
{
    itsPresence.Failed();
}

long CZeissStatusChecker::GetDeviceType()
{
    if (itsStandType != kUnknownStand)
        return itsStandType;
    CBetterString reply;
    try {
        CZeissCommand query;
        zeiss::Ask(*this, query, kApplicationVersion);
        query.GetResultString(reply);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        return itsStandType;
    }
    static const struct {
        const char* mark;
        long type;
    } kMarks[] = { { "LV", 2 }, { "SF", 3 }, { "MF", 5 }, { "AX", 4 }, { "AV", 6 }, { "AP", 7 } };
    // The first mark found wins, in table order: a reply containing both "LV" and "AX" gives 2. A
    // reply with no mark leaves the type at 1, and the next call asks again.
    for (const auto& mark : kMarks) {
        if (reply.Contains(mark.mark)) {
            itsStandType = mark.type;
            break;
        }
    }
    return itsStandType;
}

void CZeissStatusChecker::ReportVersion()
{
    if (!gSessionLog)
        return;
    try {
        const CBetterString application = VersionOf(*this, kApplicationVersion);
        const CBetterString bios = VersionOf(*this, kBiosVersion);
        CBetterString line = zeiss::Text(short(gRB + 5), kVersionLine);
        // The stand type doubles as the index of its name among the texts, so the type numbers and
        // that list must stay in step.
        line.Replace("%1", zeiss::Text(short(gRB + 7), short(GetDeviceType())));
        line.Replace("%2", application);
        line.Replace("%3", bios);
        gSessionLog->AddMessage(line, CZeissHardware::kLogInfo);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        gSessionLog->AddMessage(zeiss::Text(short(gRB + 5), kVersionFailedLine), CZeissHardware::kLogInfo);
        // The failure is logged and then passed on, so callers must be ready for an exception.
        throw;
    }
}
