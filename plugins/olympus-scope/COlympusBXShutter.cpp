/*
 * Takes its state from query replies alone. Both a change of state and the idle poll end in
 * UpdateState, whose tagged reply ProviderChanged compares with the stored state, broadcasting
 * only a difference.
 */
#include "COlympusBXShutter.h"

#include "COlympusBXCommand.h"
#include "OlympusBXLine.h"
#include "OlympusLine.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"

COlympusBXShutter::COlympusBXShutter(const CBetterString& prefix, SInt32 index, const CBetterString& name)
    : CFilterwheel(kShutterDevice)
    , itsPrefix(prefix)
{
    SetID(UInt32('BXSh') + UInt32(index));
    olympus::NameDevice(*this, name);
}

void COlympusBXShutter::InitialiseSerialComms()
{
    olympus::RegisterBXDevice(*this);
}

void COlympusBXShutter::UpdateState(long type)
{
    olympus::PostBX(*this, olympus::BXLine({ itsPrefix.View(), "?" }), false, SInt32(type), kStateID);
}

void COlympusBXShutter::SetShutterState(ShutterState state, long mode)
{
    olympus::PostBX(
        *this, olympus::BXLine({ itsPrefix.View(), state == kShutterOpen ? " OUT" : " IN" }), true, SInt32(mode), 0);
    // The move is posted with ID 0, which ProviderChanged ignores, so this query is what brings
    // the new state in.
    UpdateState(mode);
}

ShutterState COlympusBXShutter::GetShutterState()
{
    return ShutterState(itsState);
}

void COlympusBXShutter::Idle()
{
    olympus::PollEvery(kPollTicks, itsLastPoll, [&] { UpdateState(CSerialCommand::kAsynchronous); });
}

void COlympusBXShutter::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    COlympusBXCommand* command = olympus::ExecutedBX(provider, reason);
    if (!command) {
        // Anything but an executed BX command goes to the base class, a failed BX command
        // included.
        CFilterwheel::ProviderChanged(provider, reason, info);
        return;
    }
    if (command->GetID() != kStateID)
        return;
    // Only an exact "IN" counts as closed; any other reply reads as open.
    const bool closed = command->GetResultString() == "IN";
    if (closed == (itsState == kShutterClosed))
        return;
    itsState = closed ? kShutterClosed : kShutterOpen;
    BroadcastChange(closed ? kShutterSetClosed : kShutterSetOpen, nullptr);
}
