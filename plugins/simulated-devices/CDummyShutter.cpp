/*
 * Keeps the shutter's state in memory: a move stores it, then broadcasts closed for kShutterClosed
 * and open for any other state.
 */
#include "CDummyShutter.h"

#include "CDummyHardware.h"

CDummyShutter::CDummyShutter(short number)
    : CFilterwheel(kShutterDevice)
{
    SetID('Dms0' + UInt32(number));
    CDummyHardware::NameDevice(*this, short(gRB + 2), number);
}

void CDummyShutter::SetShutterState(ShutterState state, long)
{
    itsState = state;
    BroadcastChange(state == kShutterClosed ? kShutterSetClosed : kShutterSetOpen, nullptr);
}

ShutterState CDummyShutter::GetShutterState()
{
    return itsState;
}

bool CDummyShutter::GetDeviceBusy()
{
    return false;
}
