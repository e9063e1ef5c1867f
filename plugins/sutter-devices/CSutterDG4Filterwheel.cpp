/*
 * Runs the DG-4 as a filter wheel whose position is known only from answered commands. Set-up
 * posts a move to position 1 and learns the outcome in ProviderChanged, while later moves send and
 * wait. Both paths then broadcast the new position.
 */
#include "CSutterDG4Filterwheel.h"

#include "CSutterDG4Command.h"
#include "SutterLine.h"
#include "foundation/Failure.h"
#include "shared/serial/SerialErrors.h"

CSutterDG4Filterwheel::CSutterDG4Filterwheel(short index)
    : CFilterwheel(kFilterWheelDevice)
{
    itsElementCount = kPositions;
    SetID(UInt32('STR4') + (index == 0 ? 0 : 1));
    sutter::SetName(*this, 0, sutter::kDG4Name);
}

void CSutterDG4Filterwheel::InitialiseSerialComms()
{
    sutter::RegisterDevice(*this, sutter::kDG4Signature, sutter::kDG4Line);
    sutter::PostQuietly(*this, new CSutterDG4Command, 0, kSetUpID, kTimeout);
}

void CSutterDG4Filterwheel::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* command = dynamic_cast<CSutterCommand*>(provider);
    if (command && command->GetID() == kSetUpID) {
        // Position 0 means none is known yet. If a move has already succeeded, the late set-up
        // answer must not overwrite it.
        if (reason == kSerialCommandExecuted && itsPosition == 0) {
            itsPosition = 1;
            BroadcastChange(kFilterPositionChanged, &itsPosition);
        }
        return;
    }
    CFilterwheel::ProviderChanged(provider, reason, info);
}

void CSutterDG4Filterwheel::SetFilterPosition(short position, long)
{
    if (position < 1 || position > kPositions)
        Failure(sutter::kErrFilterDevice, 0);
    if (position == itsPosition)
        return;
    CSutterDG4Command command;
    // Positions 1 to 16 go out as bytes 0 to 15. A failure thrown here skips the update and
    // broadcast below.
    sutter::Send(*this, command, UInt8(position - 1), kTimeout);
    itsPosition = position;
    BroadcastChange(kFilterPositionChanged, &itsPosition);
}

short CSutterDG4Filterwheel::GetFilterPosition()
{
    return itsPosition;
}
