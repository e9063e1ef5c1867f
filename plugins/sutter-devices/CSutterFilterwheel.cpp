/*
 * Drives one wheel of the controller, packing wheel, speed and position into each byte sent.
 * Set-up posts its move and finishes in ProviderChanged; later moves and speed changes wait for
 * the answer before the stored state changes. Every command takes the prefix setting held at the
 * time it is made.
 */
#include "CSutterFilterwheel.h"

#include "CSutterCommand.h"
#include "SutterLine.h"
#include "foundation/Failure.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/events/Threads.h"

CSutterFilterwheel::CSutterFilterwheel(short index)
    : CFilterwheel(kFilterWheelDevice)
    , itsWheel(index == 0 ? 'A' : 'B')
{
    itsElementCount = kPositions;
    SetID(UInt32('STRR') + (index == 0 ? 0 : 1));
    sutter::SetName(*this, 0, index == 0 ? sutter::kWheelAName : sutter::kWheelBName);
}

void CSutterFilterwheel::InitialiseSerialComms()
{
    sutter::RegisterDevice(*this, sutter::kLambdaSignature, sutter::kLambdaLine);
    auto* command = new CSutterCommand(itsPrefixSetting);
    // The set-up move goes to position 1, whose index is 0, so a bare 0 is a valid answer.
    command->AcceptAnswer(0);
    sutter::PostQuietly(*this, command, MoveByte(1, itsSpeed), kSetUpID, kMoveTimeout);
}

void CSutterFilterwheel::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* command = dynamic_cast<CSutterCommand*>(provider);
    if (command && command->GetID() == kSetUpID) {
        // A set-up answer counts only while no position is known, so it cannot undo a later move.
        if (reason == kSerialCommandExecuted && itsPosition == 0) {
            itsPosition = 1;
            BroadcastChange(kFilterPositionChanged, &itsPosition);
        }
        return;
    }
    CFilterwheel::ProviderChanged(provider, reason, info);
}

UInt8 CSutterFilterwheel::MoveByte(short position, short speed) const
{
    const UInt8 index = position > 0 ? UInt8(position - 1) : 0;
    // Wheel B, speed 2, position 3 gives 0x80 | 0x20 | 0x02 = 0xA2. The masks keep speed and index
    // out of each other's bits.
    return UInt8((itsWheel == 'A' ? 0 : 0x80) | ((speed & kMaxSpeed) << 4) | (index & 0x0F));
}

void CSutterFilterwheel::SendMove(UInt8 byte, SInt32 timeout)
{
    CSutterCommand command(itsPrefixSetting);
    command.AcceptAnswer(UInt8(byte & 0x0F));
    sutter::Send(*this, command, byte, timeout);
}

void CSutterFilterwheel::SetFilterPosition(short position, long)
{
    if (position < 1 || position > kPositions)
        Failure(sutter::kErrFilterDevice, 0);
    if (position == GetFilterPosition())
        return;
    SendMove(MoveByte(position, itsSpeed), kMoveTimeout);
    itsPosition = position;
    BroadcastChange(kFilterPositionChanged, &itsPosition);
}

short CSutterFilterwheel::GetFilterPosition()
{
    return itsPosition;
}

void CSutterFilterwheel::SetFilterSpeed(short speed, long)
{
    // A speed out of range is ignored without a failure, unlike a position out of range.
    if (speed < 0 || speed > kMaxSpeed)
        return;
    try {
        SendMove(MoveByte(itsPosition, speed), kSpeedTimeout);
    } catch (const toolbox::ThreadDisposal&) {
        // Thread disposal must pass through: the catch-all below would swallow it and let the
        // thread run on.
        throw;
    } catch (...) {
        return;
    }
    itsSpeed = speed;
}

short CSutterFilterwheel::GetFilterSpeed()
{
    return itsSpeed;
}
