/*
 * Simulates a focus drive: moves change the position at once and broadcast it, while a velocity is
 * just stored and turned into moves by repeated Idle calls.
 */
#include "CDummyFDrive.h"

#include "CDummyHardware.h"
#include "toolbox/base/Clock.h"

CDummyFDrive::CDummyFDrive()
{
    itsID = 'HWTS';
    itsName = CDummyHardware::Text(gRB, 1);
}

void CDummyFDrive::GetFirmwareVersion(CBetterString& version)
{
    version = "1.0";
}

void CDummyFDrive::MoveToZPos(long position, unsigned char)
{
    itsZPosition = SInt32(position);
    UpdateZPosition(1);
}

void CDummyFDrive::MoveByZPos(long distance, unsigned char)
{
    itsZPosition = SInt32(itsZPosition + distance);
    UpdateZPosition(1);
}

void CDummyFDrive::ResetZPos(unsigned char async)
{
    CFocusDrive::ResetZPos(async);
    itsZPosition = 0;
    UpdateZPosition(1);
}

bool CDummyFDrive::SupportsVelocity()
{
    return true;
}

void CDummyFDrive::MoveWithVelocity(long velocity, unsigned char)
{
    itsVelocity = SInt32(velocity);
}

void CDummyFDrive::UpdateZPosition(unsigned char)
{
    BroadcastChange(kZPositionChanged, &itsZPosition);
}

void CDummyFDrive::Idle()
{
    const UInt32 now = TickCount();
    if (itsVelocity == 0) {
        itsLastStep = 0;
    } else if (itsLastStep == 0) {
        itsLastStep = now;
    } else {
        // At velocity 10, 3 ticks give 30 / 60 = 0 steps; itsLastStep then stays put, so time adds
        // up until 6 ticks give one step. Updating it on every call would stall slow moves.
        const long steps = long((long long)(now - itsLastStep) * itsVelocity / 60);
        if (steps != 0) {
            MoveByZPos(steps, 1);
            itsLastStep = now;
        }
    }
    CFocusDrive::Idle();
}
