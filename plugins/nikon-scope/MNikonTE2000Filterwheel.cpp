/*
 * Moves and polls a turret by posted commands whose outcomes return to ProviderChanged, which
 * tells a move from a position read by the command's id. The kept position changes only in
 * TakePosition, after the stand has carried out a move or answered a read, so GetFilterPosition
 * returns it without using the line.
 */
#include "MNikonTE2000Filterwheel.h"

#include "CNikonHardware.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "shared/serial/SerialErrors.h"

#include <cstdlib>

// The command strings are pure virtual and cannot be asked for during construction, so serial work
// waits for InitialiseSerialComms.
MNikonTE2000Filterwheel::MNikonTE2000Filterwheel(UInt32 id, short nameItem, SInt16 places)
    : CFilterwheel(kFilterWheelDevice)
{
    SetID(id);
    itsElementCount = places;
    nikon::NameDevice(*this, nikon::Text(short(gRB + 5), nameItem));
}

void MNikonTE2000Filterwheel::InitialiseSerialComms()
{
    nikon::RegisterDevice(*this, nikon::kTE2000Signature);
    nikon::Quietly([&] { UpdateDevicePosition(CSerialCommand::kAsynchronous); });
}

bool MNikonTE2000Filterwheel::CheckComms()
{
    return MNikonTE2000Command::AskMounted(*this, GetDeviceMountStatusString());
}

CSerialCommand* MNikonTE2000Filterwheel::NewProbe()
{
    return MNikonTE2000Command::NewMountedRead(GetDeviceMountStatusString());
}

bool MNikonTE2000Filterwheel::ProbeAnswered(CSerialCommand& answered)
{
    return MNikonTE2000Command::SaysMounted(answered);
}

// Asking for kIntegerValue makes an answer without a number fail the command, so ProviderChanged
// converts only replies that hold one.
void MNikonTE2000Filterwheel::UpdateDevicePosition(long type)
{
    MNikonTE2000Command::Post(*this, GetGetFilterPositionString() += "\r",
        { SInt32(type), GetGetFilterPositionCmdID(), 100 }, MNikonTE2000Command::kIntegerValue);
}

void MNikonTE2000Filterwheel::Idle()
{
    if (nikon::PollDue(*this, itsNextPoll))
        nikon::Quietly([&] { UpdateDevicePosition(CSerialCommand::kAsynchronous); });
}

void MNikonTE2000Filterwheel::SetFilterPosition(short position, long mode)
{
    CBetterString text = GetSetFilterPositionString();
    text += long(position);
    text += "\r";
    try {
        MNikonTE2000Command::Post(*this, text, { SInt32(mode), kSetID, 150, 500 });
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (const CException&) {
        // A caller that waits gets kErrSerialBusy whatever went wrong, while an asynchronous
        // caller gets the original exception.
        if (mode != CSerialCommand::kAsynchronous)
            Failure(kErrSerialBusy, 0);
        throw;
    }
}

short MNikonTE2000Filterwheel::GetFilterPosition()
{
    return itsPosition;
}

void MNikonTE2000Filterwheel::TakePosition(SInt16 position)
{
    // Polls that find the turret where it was end here, so listeners hear only of real changes.
    if (position == itsPosition)
        return;
    itsPosition = position;
    BroadcastChange(kFilterPositionChanged, &itsPosition);
}

void MNikonTE2000Filterwheel::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* command = MNikonTE2000Command::OutcomeOf(provider, reason);
    if (!command) {
        CSerialDevice::ProviderChanged(provider, reason, info);
        return;
    }
    if (reason != kSerialCommandExecuted)
        return;
    if (command->GetID() == kSetID) {
        // The place the stand took: the number after the set string.
        const char* text = command->GetCommandString();
        // The whole set string is skipped, not just four letters: "cHDM13\r" less "cHDM1" gives
        // place 3, where skipping four would give 13.
        TakePosition(SInt16(std::atol(text + GetSetFilterPositionString().length())));
    } else if (command->GetID() == GetGetFilterPositionCmdID()) {
        TakePosition(SInt16(command->GetResult()));
    }
}
