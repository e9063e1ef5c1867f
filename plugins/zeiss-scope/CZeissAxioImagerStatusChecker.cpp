/*
 * Keeps track of whether an AxioImager answers, and at which of its two addresses. Construction
 * sends one or two waiting probes; after that Idle posts them without waiting. An outcome goes
 * from ProviderChanged, or from PostProbe when posting failed, to ProbeAnswered, which updates the
 * presence and, after a failure that leaves the stand offline, changes the address set for the
 * CAN29 commands. ReportVersion stands apart and asks for three identity texts to log.
 */
#include "CZeissAxioImagerStatusChecker.h"

#include "CZeissHardware.h"
#include "MCAN29Command.h"
#include "ZeissLine.h"
#include "app/CSessionLog.h"
#include "shared/serial/CSerialQueue.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Threads.h"

#include <memory>

namespace {

// The first data byte of an answer to a short-form query.
constexpr size_t kShortAnswerData = 5;

UInt8 OtherAddress(UInt8 address)
{
    return address == CCan29Frame::kZ1Address ? CCan29Frame::kA1Address : CCan29Frame::kZ1Address;
}

} // namespace

CZeissAxioImagerStatusChecker::CZeissAxioImagerStatusChecker()
{
    InitialiseSerialComms();
}

void CZeissAxioImagerStatusChecker::InitialiseSerialComms()
{
    zeiss::RegisterAxioImagerDevice(*this);
    CheckOnline(CSerialCommand::kSynchronous);
    // A stand at the other address answers the second waiting probe.
    if (!itsPresence.IsOnline())
        CheckOnline(CSerialCommand::kSynchronous);
}

bool CZeissAxioImagerStatusChecker::IsOnline()
{
    return itsPresence.IsOnline();
}

void CZeissAxioImagerStatusChecker::Idle()
{
    // The signed difference keeps the order right across a wrap of the tick count: 5 ticks before
    // the due time give -5, 5 ticks after it give 5.
    if (SInt32(TickCount() - itsNextProbe) <= 0)
        return;
    CSerialQueue* queue = GetQueue();
    // A busy queue only puts the probe off; itsNextProbe stays, so the next Idle tries again.
    if (queue && queue->GetQueueSize() > kMaxQueued)
        return;
    CheckOnline(CSerialCommand::kAsynchronous);
}

void CZeissAxioImagerStatusChecker::CheckOnline(long type)
{
    itsNextProbe = TickCount() + kProbeInterval;
    if (itsProbePending)
        return;
    PostProbe(type);
}

void CZeissAxioImagerStatusChecker::PostProbe(long type)
{
    auto* probe = new MCAN29Command;
    probe->SetMessage(MCAN29Command::kQuery, kIdentityCommand, kNameItem);
    probe->SetType(SInt32(type));
    probe->SetLogErrors(false);
    probe->SetAutoDelete(true);
    probe->SetID(kProbeID);
    probe->SetTimeout(kProbeTimeout);
    probe->SetProbe(true);
    // Set before SendCommand, because the outcome may arrive during it.
    itsProbePending = type == CSerialCommand::kAsynchronous;
    // Tells a probe that ran and failed from one that was not posted. Counting one failure twice
    // while offline would change the address twice, back to the one that did not answer.
    itsOutcomeTold = false;
    try {
        SendCommand(probe);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // A probe that could not be posted is one failure; one that ran has been counted as it ended.
        if (!itsOutcomeTold) {
            itsProbePending = false;
            ProbeAnswered(false);
        }
    }
}

void CZeissAxioImagerStatusChecker::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* command = dynamic_cast<MCAN29Command*>(provider);
    const bool outcome = reason == kSerialCommandExecuted || reason == kSerialCommandFailed;
    if (command && outcome && command->GetID() == kProbeID) {
        itsProbePending = false;
        itsOutcomeTold = true;
        // An executed probe with no reply, or with more than one, counts as a failure.
        ProbeAnswered(reason == kSerialCommandExecuted && command->GetReplyCount() == 1);
        return;
    }
    // Outcomes of other commands, such as AskIdentity's, stop here and leave the presence alone.
    if (outcome)
        return;
    CSerialDevice::ProviderChanged(provider, reason, info);
}

void CZeissAxioImagerStatusChecker::ProbeAnswered(bool answered)
{
    if (answered) {
        CommandOK();
        return;
    }
    CommandFailed();
    // Checked after the count, so the failure that takes the stand offline also changes the
    // address.
    if (!itsPresence.IsOnline())
        MCAN29Command::SetStandAddress(OtherAddress(MCAN29Command::GetStandAddress()));
}

void CZeissAxioImagerStatusChecker::CommandOK()
{
    itsPresence.Answered();
}

void CZeissAxioImagerStatusChecker::CommandFailed()
{
    itsPresence.Failed();
}

CBetterString CZeissAxioImagerStatusChecker::AskIdentity(UInt8 item)
{
    MCAN29Command query;
    query.SetMessage(MCAN29Command::kQuery, kIdentityCommand, item);
    query.SetLogErrors(false);
    query.SetType(CSerialCommand::kSynchronous);
    query.SetTimeout(kProbeTimeout);
    SendCommand(&query);
    const MCAN29Command::Entry& answer = query.GetReply(0);
    CBetterString text;
    // An entry of 5 bytes has no text; one of 9 gives 4 characters.
    if (answer.size() > kShortAnswerData)
        text.SetFromPtr(
            reinterpret_cast<const char*>(answer.data() + kShortAnswerData), long(answer.size() - kShortAnswerData));
    return text;
}

void CZeissAxioImagerStatusChecker::ReportVersion()
{
    // Without a log the three waiting questions would be wasted.
    if (!gSessionLog)
        return;
    const CBetterString name = AskIdentity(kNameItem);
    const CBetterString version = AskIdentity(kVersionItem);
    const CBetterString serial = AskIdentity(kSerialItem);
    CBetterString line = zeiss::Text(short(gRB + 5), kIdentityLine);
    line.Replace("%1", name);
    line.Replace("%2", version);
    line.Replace("%3", serial);
    gSessionLog->AddMessage(line, CZeissHardware::kLogInfo);
}
