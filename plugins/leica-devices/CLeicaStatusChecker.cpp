/*
 * Keeps a yes-or-no answer to whether the stand is there, fed by a question that Idle repeats.
 * Outcomes arrive in ProviderChanged, which hands them to CommandOK or CommandFailed, and these
 * two alone switch itsOnline. The type and version questions are separate and wait for their
 * replies, so they hold up the caller.
 */
#include "CLeicaStatusChecker.h"

#include "CLeicaCommand.h"
#include "CLeicaHardware.h"
#include "LeicaLine.h"
#include "app/CSessionLog.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Threads.h"

#include <cstdlib>
#include <string>

namespace {

enum : short { kVersionLine = 2, kVersionFailedLine = 3, kOldFirmwareLine = 4, kUnknownModelItem = 5 };
enum : long { kMaxFailures = 2 };

// Blanks are stripped because callers compare the name exactly. An unanswered question throws, and
// each caller has its own substitute.
CBetterString StandModel(CLeicaStatusChecker& checker)
{
    leica::Sending how;
    how.type = CSerialCommand::kSynchronous;
    how.id = CLeicaStatusChecker::kTypeID;
    how.logErrors = false;
    CBetterString model = leica::AskText(checker, leica::Command(50026), how);
    model.Strip(3, ' ');
    return model;
}

// The version number of a text like " V2.41": blanks and the leading letters V go.
double VersionNumber(CBetterString version)
{
    version.Strip(3, ' ');
    std::string text(version.View());
    // A text with nothing but V in it gives npos, which erases it all, and strtod then answers 0.
    // Letters after the number are ignored: "2.41b" gives 2.41.
    text.erase(0, text.find_first_not_of("Vv"));
    return std::strtod(text.c_str(), nullptr);
}

} // namespace

CLeicaStatusChecker::CLeicaStatusChecker()
{
    InitialiseSerialComms();
}

void CLeicaStatusChecker::InitialiseSerialComms()
{
    {
        CPlugLoader own(gModule);
        leica::RegisterDevice(*this);
    }
    // itsNextPoll is still 0 here, so the first question normally goes out at once.
    Idle();
}

bool CLeicaStatusChecker::IsOnline()
{
    return itsOnline;
}

void CLeicaStatusChecker::Idle()
{
    // The signed difference keeps the order across a wrap of the tick count: with the poll due at
    // 0x10 and the time at 0xFFFFFFF0 it is -32, so not yet.
    if (SInt32(TickCount() - itsNextPoll) <= 0)
        return;
    // Set before sending, so a question that fails at once is also not repeated before the full
    // interval has passed.
    itsNextPoll = TickCount() + kPollTicks;
    leica::Sending how;
    how.id = kPresenceID;
    how.priority = 100;
    how.logErrors = false;
    how.probe = true;
    try {
        leica::Send(*this, leica::Command(50013), how);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        CommandFailed();
    }
}

// The id is not looked at: the outcome of any Leica command reported here counts as a sign of the
// stand, not just that of the presence question.
void CLeicaStatusChecker::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* command = dynamic_cast<CLeicaCommand*>(provider);
    if (command && reason == kSerialCommandExecuted) {
        CommandOK();
        return;
    }
    if (command && reason == kSerialCommandFailed) {
        CommandFailed();
        return;
    }
    CSerialDevice::ProviderChanged(provider, reason, info);
}

void CLeicaStatusChecker::CommandOK()
{
    if (itsOnline)
        return;
    itsOnline = true;
    itsFailures = 0;
}

void CLeicaStatusChecker::CommandFailed()
{
    // Failures are not counted while the stand is offline.
    if (!itsOnline)
        return;
    if (++itsFailures > kMaxFailures)
        itsOnline = false;
}

void CLeicaStatusChecker::SetAck(bool on)
{
    leica::Sending how;
    how.type = CSerialCommand::kSynchronous;
    how.id = kAckID;
    leica::Send(*this, leica::Command(50030, on ? 1 : 0), how);
}

// Silence is an answer of its own: CLeicaMicroscope takes kNoAnswer as an older stand and leaves
// its unit 63 alone. A name that matches neither model gives kOtherStand.
long CLeicaStatusChecker::GetMicType()
{
    CBetterString model;
    try {
        model = StandModel(*this);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        return kNoAnswer;
    }
    if (model == "DMIRBE")
        return kDMIRBE;
    if (model == "DMRXA")
        return kDMRXA;
    return kOtherStand;
}

void CLeicaStatusChecker::ReportVersionInfo()
{
    if (!gSessionLog)
        return;
    CBetterString model;
    try {
        model = StandModel(*this);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // The version is still worth logging without the model, so a substitute text takes its
        // place.
        model = leica::Text(short(gRB + 5), kUnknownModelItem);
    }
    try {
        leica::Sending how;
        how.type = CSerialCommand::kSynchronous;
        how.id = kVersionID;
        const CBetterString version = leica::AskText(*this, leica::Command(50025), how);
        CBetterString line = leica::Text(short(gRB + 5), kVersionLine);
        line.Replace("%1", version);
        line.Replace("%2", model);
        gSessionLog->AddMessage(line, CLeicaHardware::kLogInfo);
        const double minimum = model == "DMIRBE" ? 2.41 : 0.0;
        // The small margin keeps rounding from flagging a version equal to the minimum: 2.41
        // passes and 2.40 is warned about. A version that cannot be read counts as 0 and is warned
        // about too on a DMIRBE; other models have the minimum 0.
        if (minimum > VersionNumber(version) + 1e-9)
            gSessionLog->AddMessage(leica::Text(short(gRB + 5), kOldFirmwareLine), CLeicaHardware::kLogWarning);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        gSessionLog->AddMessage(leica::Text(short(gRB + 5), kVersionFailedLine), CLeicaHardware::kLogInfo);
    }
}
