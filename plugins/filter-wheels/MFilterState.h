#pragma once

// One filter device's condition in a saved set of states: a wheel's position, a shutter's state or an aperture's
// opening. The device is found again by its id and kind when the state is taken or put back; a device that is
// no longer present makes both do nothing.

#include "foundation/TCL_CClassInfo.h"
#include "plugin-host/MState.h"
#include "shared/devices/CFilterwheel.h"

class MFilterState : public MState {
public:
    MFilterState() = default;
    // A null device is an assertion failure.
    explicit MFilterState(CFilterwheel* device);

    void SaveState(CBenchMainDocument* document) override;
    // Waits until the device has moved when wait is true.
    void RestoreState(bool wait, CBenchMainDocument* document) override;
    CBetterString GetStateDescription() const override;
    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

    UInt32 GetDeviceID() const { return itsID; }
    FWDeviceType GetDeviceType() const { return itsDeviceType; }
    SInt32 GetValue() const { return itsValue; }

private:
    CFilterwheel* FindOwnDevice() const;

    UInt32 itsID = 0;
    FWDeviceType itsDeviceType = kFilterWheelDevice;
    SInt32 itsValue = 0;
};

TCL_DECLARE_CLASS_INFO(MFilterState)
