/*
 * Keeps a local copy of one open/closed unit's state and tells listeners about it. Idle posts the
 * state query, its reply returns through ProviderChanged, and StateIs stores the state with the
 * time it was learnt; SetShutterState sends its command and ends in StateIs as well. The virtual
 * hooks for command, query, reply and poll interval let a subclass use the same path for another
 * unit.
 */
#include "CLeicaCTRShutter.h"

#include "CLeicaCTRCommand.h"
#include "CLeicaCTRHardware.h"
#include "CLeicaCTRVersionCommand.h"
#include "LeicaLine.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"

CLeicaCTRShutter::CLeicaCTRShutter()
    : CFilterwheel(kShutterDevice)
{
    leica::NameDevice(*this, 'LCs0', 0, leica::Text(short(gRB + 2), 1));
}

CLeicaCTRShutter::CLeicaCTRShutter(OSType code, long unitBase, const CBetterString& name)
    : CFilterwheel(kShutterDevice)
    , itsUnitBase(unitBase)
{
    leica::NameDevice(*this, code, unitBase, name);
}

void CLeicaCTRShutter::InitialiseSerialComms()
{
    leica::RegisterDevice(*this);
    UpdateShutterState(CSerialCommand::kAsynchronous);
    SendCommand(new CLeicaCTRVersionCommand(itsUnitBase));
}

bool CLeicaCTRShutter::CheckComms()
{
    return leica::Answers(*this, leica::CommandText(78001));
}

CBetterString CLeicaCTRShutter::StateCommand(bool open) const
{
    return leica::CommandText(78025, { open ? 1 : 0 });
}

SInt32 CLeicaCTRShutter::StateQuery() const
{
    return kStateID;
}

bool CLeicaCTRShutter::OpenInReply(const CBetterString& result) const
{
    return CLeicaCTRCommand::Number(CLeicaCTRCommand::Word(result, 1)) != 0;
}

void CLeicaCTRShutter::SetShutterState(ShutterState state, long)
{
    const bool open = state != kShutterClosed;
    // A stand told the state it has never answers: what it has is read first when it may differ from what is kept.
    if (!AnswersEveryState() && StateMayBeStale())
        UpdateShutterState(CSerialCommand::kSynchronous);
    // The synchronous query above has refreshed itsState by now, so the comparison is with the
    // stand's state. A command is left out only where it would get no answer and the wait would
    // run into its time-out.
    if (AnswersEveryState() || bool(itsState) != open) {
        leica::Sending how;
        how.type = CSerialCommand::kSynchronous;
        leica::Send(*this, StateCommand(open), how);
    }
    // Reached only when the send did not throw, so a failed command leaves the kept state as it
    // was.
    StateIs(open, true);
}

ShutterState CLeicaCTRShutter::GetShutterState()
{
    return itsState ? kShutterOpen : kShutterClosed;
}

bool CLeicaCTRShutter::GetDeviceBusy()
{
    return false;
}

void CLeicaCTRShutter::UpdateShutterState(long mode)
{
    leica::Query(*this, leica::CommandText(StateQuery()), StateQuery(), mode != 0, CLeicaCTRCommand::kLeicaTimeout);
}

bool CLeicaCTRShutter::StateMayBeStale() const
{
    // With the default interval of 30 ticks a state older than 120 ticks counts as stale. The
    // unsigned difference stays right when the tick counter wraps.
    return !itsStateKnown || TickCount() - itsStateTime > 4 * PollInterval();
}

void CLeicaCTRShutter::StateIs(bool open, bool tellAlways)
{
    const bool changed = bool(itsState) != open;
    itsState = open ? 1 : 0;
    itsStateKnown = true;
    itsStateTime = TickCount();
    // A state that was set is told even when nothing changed; a polled one only when it differs.
    if (changed || tellAlways)
        BroadcastChange(open ? kShutterSetOpen : kShutterSetClosed, nullptr);
}

void CLeicaCTRShutter::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* command = dynamic_cast<CLeicaCTRCommand*>(provider);
    if (command && reason == kSerialCommandExecuted) {
        // The query's number doubles as its command id, which tells its reply from those of the
        // other commands. Those are dropped here without touching the state.
        if (command->GetID() == StateQuery()) {
            CBetterString result;
            command->GetResultString(result);
            StateIs(OpenInReply(result), false);
        }
        return;
    }
    CSerialDevice::ProviderChanged(provider, reason, info);
}

void CLeicaCTRShutter::Idle()
{
    if (!leica::PollDue(*this, itsNextPoll, PollInterval()))
        return;
    try {
        // A failed poll is dropped: itsStateTime stays old, so the state turns stale by itself and
        // the next poll tries again.
        UpdateShutterState(CSerialCommand::kAsynchronous);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
    }
}
