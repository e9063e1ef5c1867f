#include "CNikonE1000Part.h"

#include "CNikonHardware.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "shared/serial/SerialErrors.h"

#include <memory>

CNikonE1000Part::CNikonE1000Part(const Description& description)
    : CFilterwheel(description.kind)
    , itsProbe(description.probe)
    , itsPrefix(description.prefix)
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
    std::unique_ptr<CSerialCommand> probe(NewProbe());
    nikon::Ask(*this, *probe);
    return ProbeAnswered(*probe);
}

CSerialCommand* CNikonE1000Part::NewProbe() const
{
    auto* probe = new CNikonCommand;
    CBetterString text(itsProbe);
    text += "\r";
    probe->SetCommandString(text, itsPrefix);
    probe->SetResultOptions(1);
    probe->SetLogErrors(false);
    return probe;
}

bool CNikonE1000Part::ProbeAnswered(CSerialCommand& probe)
{
    return probe.GetReplyString().length() > 0;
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
        if (how.type != CSerialCommand::kAsynchronous)
            Failure(kErrSerialBusy, 0);
        throw;
    }
}

CNikonCommand* CNikonE1000Part::Completed(CCollaborator* provider, long reason, SInt32 id)
{
    auto* command = dynamic_cast<CNikonCommand*>(provider);
    if (!command || command->GetID() != id || (reason != kSerialCommandExecuted && reason != kSerialCommandFailed))
        return nullptr;
    return command;
}

void CNikonE1000Part::TakeShutterState(ShutterState state, bool always)
{
    if (state == itsShutterState && !always)
        return;
    itsShutterState = state;
    BroadcastChange(state != kShutterClosed ? kShutterSetOpen : kShutterSetClosed, nullptr);
}

void CNikonE1000Part::TakePosition(SInt16& stored, SInt16 position)
{
    if (position == stored)
        return;
    stored = position;
    BroadcastChange(kFilterPositionChanged, &stored);
}
