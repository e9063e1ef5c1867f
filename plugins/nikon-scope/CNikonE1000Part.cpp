/*
 * Carries the work common to the stand's filter-type parts, from registration and the presence
 * probe to polling and posting. A derived part supplies its description and UpdateState, which is
 * called once at registration if PollsAtStart allows it and again from Idle whenever a poll is
 * due. Outcomes return to the part's ProviderChanged, where Completed picks out the command by id
 * and the Take methods store and broadcast what was learnt.
 */
#include "CNikonE1000Part.h"

#include "CNikonHardware.h"
#include "app/CSessionLog.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "shared/serial/SerialErrors.h"

#include <memory>

CNikonE1000Part::CNikonE1000Part(const Description& description)
    : CFilterwheel(description.kind)
    , itsProbe(description.probe)
    , itsPrefix(description.prefix)
    , itsForm(description.form)
{
    SetID(description.id);
    itsElementCount = description.elements;
    nikon::NameDevice(*this, nikon::Text(description.nameList, description.nameItem));
}

void CNikonE1000Part::InitialiseSerialComms()
{
    nikon::RegisterDevice(*this, nikon::kE1000Signature);
    if (PollsAtStart())
        nikon::Quietly([&] { UpdateState(CSerialCommand::kAsynchronous); });
}

bool CNikonE1000Part::CheckComms()
{
    // NewProbe hands over ownership, and the unique_ptr deletes the probe even if Ask throws.
    std::unique_ptr<CSerialCommand> probe(NewProbe());
    nikon::Ask(*this, *probe);
    return ProbeAnswered(*probe);
}

CSerialCommand* CNikonE1000Part::NewProbe() const
{
    auto* probe = new CNikonCommand;
    CBetterString text(itsProbe);
    text += "\r";
    // The reply is kept whole, so that its letters can be told from garbage on the line.
    probe->SetCommandString(text, itsPrefix);
    probe->SetResultOptions(0);
    probe->SetLogErrors(false);
    return probe;
}

bool CNikonE1000Part::ProbeAnswered(CSerialCommand& probe)
{
    const CBetterString& reply = probe.GetReplyString();
    // An empty reply means the part is absent and is not logged, unlike a garbled one below.
    if (reply.length() == 0)
        return false;
    if (IsPartsReply(reply))
        return true;
    if (gSessionLog) {
        CBetterString line = nikon::Text(short(gRB + 3), nikon::kGarbledProbeLine);
        CBetterString name;
        GetName(name);
        line.Replace("%1", name);
        line.Replace("%2", CBetterString(itsProbe));
        gSessionLog->AddMessage(line, nikon::kLogInfo);
    }
    return false;
}

bool CNikonE1000Part::IsPartsReply(const CBetterString& reply) const
{
    const CBetterString letters(itsProbe);
    // The reply must be longer than the letters, so a bare "CAR" fails while "CAR2" goes on to the
    // value check.
    if (reply.length() <= letters.length() || !reply.StartsWith(letters))
        return false;
    CBetterString value = reply;
    value.StripFirst(letters.length());
    // NumberIn reports a bad value by exception, which becomes a plain no here. ThreadDisposal is
    // passed on, so that the end of a thread is not mistaken for a bad reply.
    try {
        CNikonCommand::NumberIn(value, itsForm);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (const CException&) {
        return false;
    }
    return true;
}

void CNikonE1000Part::Idle()
{
    if (nikon::PollDue(*this, itsNextPoll))
        nikon::Quietly([&] { UpdateState(CSerialCommand::kAsynchronous); });
}

bool CNikonE1000Part::GetDeviceBusy()
{
    return false;
}

void CNikonE1000Part::Post(
    const CBetterString& text, const nikon::Sending& how, short prefix, CNikonCommand::TReplyForm form)
{
    CNikonCommand::Post(*this, text, how, prefix, form);
}

void CNikonE1000Part::PostSet(const CBetterString& text, const nikon::Sending& how)
{
    try {
        Post(text, how);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (const CException& failure) {
        // A caller that is not asynchronous gets one uniform error whatever went wrong, while an
        // asynchronous one gets the original exception.
        if (how.type != CSerialCommand::kAsynchronous)
            Failure(kErrSerialBusy, 0);
        throw;
    }
}

CNikonCommand* CNikonE1000Part::Completed(CCollaborator* provider, long reason, SInt32 id)
{
    auto* command = dynamic_cast<CNikonCommand*>(provider);
    // A failed command is returned as well, so callers must check the reason before they use its
    // reply.
    if (!command || command->GetID() != id || (reason != kSerialCommandExecuted && reason != kSerialCommandFailed))
        return nullptr;
    return command;
}

void CNikonE1000Part::TakeShutterState(ShutterState state, bool always)
{
    if (state == itsShutterState && !always)
        return;
    itsShutterState = state;
    // Any state other than kShutterClosed is announced as open.
    BroadcastChange(state != kShutterClosed ? kShutterSetOpen : kShutterSetClosed, nullptr);
}

void CNikonE1000Part::TakePosition(SInt16& stored, SInt16 position)
{
    if (position == stored)
        return;
    // The new place is stored before the broadcast, so a listener that asks back already sees it.
    stored = position;
    BroadcastChange(kFilterPositionChanged, &stored);
}
