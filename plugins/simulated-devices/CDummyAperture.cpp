/*
 * Keeps the last opening it was given and broadcasts it at once, so it is never busy; the second
 * argument of SetAperture is ignored.
 */
#include "CDummyAperture.h"

#include "CDummyHardware.h"

CDummyAperture::CDummyAperture(short number)
    : CFilterwheel(kApertureDevice)
{
    SetID('Dma0' + UInt32(number));
    itsElementCount = 100;
    CDummyHardware::NameDevice(*this, short(gRB + 4), number);
}

void CDummyAperture::SetAperture(short opening, long)
{
    itsOpening = opening;
    BroadcastChange(kApertureChanged, &itsOpening);
}

short CDummyAperture::GetAperture()
{
    return itsOpening;
}

bool CDummyAperture::GetDeviceBusy()
{
    return false;
}
