/*
 * Runs a two-state part of the stand through command strings that the subclass supplies. Sets and
 * polls are posted here and settled in ProviderChanged, told apart by command id. SetShutterState
 * raises itsBusy, the set's outcome or a failed post clears it, and poll answers are dropped while
 * it is up.
 */
#include "MNikonTE2000Shutter.h"

#include "CNikonHardware.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "shared/serial/SerialErrors.h"

MNikonTE2000Shutter::MNikonTE2000Shutter(UInt32 id, short nameItem)
    : CFilterwheel(kShutterDevice)
{
    SetID(id);
    itsElementCount = 1;
    nikon::NameDevice(*this, nikon::Text(short(gRB + 5), nameItem));
}

// A failed registration reaches the caller, but a failure to post the first state read does not,
// so the device can still be probed.
void MNikonTE2000Shutter::InitialiseSerialComms()
{
    nikon::RegisterDevice(*this, nikon::kTE2000Signature);
    nikon::Quietly([&] { UpdateDeviceState(); });
}

bool MNikonTE2000Shutter::CheckComms()
{
    return MNikonTE2000Command::AskMounted(*this, GetDeviceMountStatusString(), kProbePriority);
}

// The same read as in CheckComms, split so that the caller can send it and judge the answer with
// ProbeAnswered.
CSerialCommand* MNikonTE2000Shutter::NewProbe()
{
    return MNikonTE2000Command::NewMountedRead(GetDeviceMountStatusString(), kProbePriority);
}

bool MNikonTE2000Shutter::ProbeAnswered(CSerialCommand& answered)
{
    return MNikonTE2000Command::SaysMounted(answered);
}

void MNikonTE2000Shutter::UpdateDeviceState()
{
    MNikonTE2000Command::Post(*this, GetGetShutterPositionString() += "\r",
        { CSerialCommand::kAsynchronous, GetGetFilterPositionCmdID(), 100 }, MNikonTE2000Command::kIntegerValue);
}

void MNikonTE2000Shutter::Idle()
{
    if (nikon::PollDue(*this, itsNextPoll))
        nikon::Quietly([&] { UpdateDeviceState(); });
}

void MNikonTE2000Shutter::PostSet(const CBetterString& text, long mode, SInt32 timeout)
{
    try {
        MNikonTE2000Command::Post(*this, text, { SInt32(mode), kSetID, 150, timeout });
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (const CException&) {
        // No set is under way after a failed post, and a flag left up would make ProviderChanged
        // drop later polls.
        itsBusy = false;
        // A waiting caller gets kErrSerialBusy whatever the cause; otherwise the original error
        // goes on.
        if (mode != CSerialCommand::kAsynchronous)
            Failure(kErrSerialBusy, 0);
        throw;
    }
}

void MNikonTE2000Shutter::SetShutterState(ShutterState state, long mode)
{
    itsBusy = true;
    PostSet(GetSetShutterPositionString() += (state == kShutterOpen ? "1\r" : "2\r"), mode, 500);
}

ShutterState MNikonTE2000Shutter::GetShutterState()
{
    return itsState;
}

ShutterState MNikonTE2000Shutter::StateSentBy(const CBetterString& text)
{
    return text.EndsWith("1\r") ? kShutterOpen : kShutterClosed;
}

void MNikonTE2000Shutter::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* command = MNikonTE2000Command::OutcomeOf(provider, reason);
    if (!command) {
        CSerialDevice::ProviderChanged(provider, reason, info);
        return;
    }
    if (command->GetID() == kSetID) {
        // Whether taken or not, the set is over: the polls count again.
        itsBusy = false;
        if (reason == kSerialCommandExecuted) {
            // The new state comes from the text sent, not from the reply.
            itsState = StateSentBy(command->GetCommandString());
            BroadcastChange(itsState != kShutterClosed ? kShutterSetOpen : kShutterSetClosed, nullptr);
        }
        return;
    }
    // A poll queued before a set may still report the old state: with an open under way, an answer
    // of 2 would show the shutter closed before the set is settled. Only 1 counts as open.
    if (command->GetID() == GetGetFilterPositionCmdID() && reason == kSerialCommandExecuted && !itsBusy) {
        const ShutterState state = command->GetResult() == 1 ? kShutterOpen : kShutterClosed;
        if (state != itsState) {
            itsState = state;
            BroadcastChange(state != kShutterClosed ? kShutterSetOpen : kShutterSetClosed, nullptr);
        }
    }
}
