#pragma once

// A generic slot of the filter-wheel manager: one of two shutters and three filter wheels that exist in every run,
// whatever the hardware. The user assigns a real device of the same kind to it; everything addressed to the slot
// then reaches that device, so settings made against the slot survive a change of hardware. Unassigned, it answers
// fixed values. The slot's name, user name, refcon and capture flag are its own; its id is 'Gfw0' plus its number.

#include "shared/devices/CFilterwheel.h"

class MGenericFilterwheel : public CFilterwheel {
public:
    enum : UInt32 { kFirstGenericID = 'Gfw0' };

    MGenericFilterwheel(FWDeviceType type, unsigned long slot, const CBetterString& name);

    void Idle() override;
    void HomeFilterPosition() override;
    void SetFilterPosition(short position, long mode) override;
    short GetFilterPosition() override;
    bool GetDeviceBusy() override;
    void SetShutterState(ShutterState state, long mode) override;
    ShutterState GetShutterState() override;
    void SetAperture(short opening, long mode) override;
    short GetAperture() override;
    short GetMinAperture() override;
    short GetMaxAperture() override;
    short GetApertureRange() override;
    void GetApertureDisplayValue(CBetterString& text) override;
    short GetElementCount() override;
    // Present while the device assigned to it is.
    bool IsPresent() override;

    // Null unassigns. A device of another kind is refused (assertion failure) and the slot keeps what it had.
    virtual void SetAssignedFW(CFilterwheel* device);
    virtual CFilterwheel* GetAssignedFW();

private:
    CFilterwheel* itsAssigned = nullptr;
};
