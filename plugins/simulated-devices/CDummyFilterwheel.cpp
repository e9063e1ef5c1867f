/*
 * Keeps a simulated wheel's position in one field: a move stores it and broadcasts it in the same
 * call, so the wheel never reports busy.
 */
#include "CDummyFilterwheel.h"

#include "CDummyHardware.h"

CDummyFilterwheel::CDummyFilterwheel(short number)
    : CFilterwheel(kFilterWheelDevice)
{
    SetID('Dmf0' + UInt32(number));
    itsElementCount = SInt16(2 * number + 2);
    CDummyHardware::NameDevice(*this, short(gRB + 1), number);
}

void CDummyFilterwheel::SetFilterPosition(short position, long)
{
    itsPosition = position;
    BroadcastChange(kFilterPositionChanged, &itsPosition);
}

short CDummyFilterwheel::GetFilterPosition()
{
    return itsPosition;
}

bool CDummyFilterwheel::GetDeviceBusy()
{
    return false;
}
