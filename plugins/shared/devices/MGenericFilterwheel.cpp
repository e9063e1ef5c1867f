/*
 * Forwards the calls made to a generic slot to the device held in itsAssigned. The pointer is
 * tested on every call, so a slot can be assigned, changed or emptied between calls; while it is
 * empty, commands do nothing and questions get fixed answers.
 */
#include "shared/devices/MGenericFilterwheel.h"

#include "foundation/FailureReporting.h"

MGenericFilterwheel::MGenericFilterwheel(FWDeviceType type, unsigned long slot, const CBetterString& name)
    : CFilterwheel(type)
{
    // The number is added to the last character of the code, so slot 2 gets 'Gfw2'.
    SetID(kFirstGenericID + slot);
    Str255 text;
    name.GetPStr(text);
    SetName(text);
}

// The slot does not own the device: it must be emptied or given another before the device is
// deleted, or the next Idle would call through a dangling pointer.
void MGenericFilterwheel::SetAssignedFW(CFilterwheel* device)
{
    // Checked before it is stored: a device of the wrong kind must never receive the slot's calls.
    if (device)
        QX_ASSERT(device->GetDeviceType() == GetDeviceType());
    itsAssigned = device;
}

CFilterwheel* MGenericFilterwheel::GetAssignedFW()
{
    return itsAssigned;
}

bool MGenericFilterwheel::IsPresent()
{
    return itsAssigned && itsAssigned->IsPresent();
}

void MGenericFilterwheel::Idle()
{
    if (itsAssigned)
        itsAssigned->Idle();
}

void MGenericFilterwheel::HomeFilterPosition()
{
    if (itsAssigned)
        itsAssigned->HomeFilterPosition();
}

void MGenericFilterwheel::SetFilterPosition(short position, long mode)
{
    if (itsAssigned)
        itsAssigned->SetFilterPosition(position, mode);
}

short MGenericFilterwheel::GetFilterPosition()
{
    return itsAssigned ? itsAssigned->GetFilterPosition() : 1;
}

bool MGenericFilterwheel::GetDeviceBusy()
{
    return itsAssigned ? itsAssigned->GetDeviceBusy() : false;
}

void MGenericFilterwheel::SetShutterState(ShutterState state, long mode)
{
    if (itsAssigned)
        itsAssigned->SetShutterState(state, mode);
}

ShutterState MGenericFilterwheel::GetShutterState()
{
    return itsAssigned ? itsAssigned->GetShutterState() : kShutterClosed;
}

void MGenericFilterwheel::SetAperture(short opening, long mode)
{
    if (itsAssigned)
        itsAssigned->SetAperture(opening, mode);
}

short MGenericFilterwheel::GetAperture()
{
    return itsAssigned ? itsAssigned->GetAperture() : 0;
}

short MGenericFilterwheel::GetMinAperture()
{
    return itsAssigned ? itsAssigned->GetMinAperture() : 0;
}

short MGenericFilterwheel::GetMaxAperture()
{
    return itsAssigned ? itsAssigned->GetMaxAperture() : 1;
}

short MGenericFilterwheel::GetApertureRange()
{
    return itsAssigned ? itsAssigned->GetApertureRange() : 1;
}

void MGenericFilterwheel::GetApertureDisplayValue(CBetterString& text)
{
    // An empty slot leaves the caller's text as it was.
    if (itsAssigned)
        itsAssigned->GetApertureDisplayValue(text);
}

short MGenericFilterwheel::GetElementCount()
{
    // One element goes with the fixed position 1 that GetFilterPosition answers for an empty slot.
    return itsAssigned ? itsAssigned->GetElementCount() : 1;
}
