#pragma once

// One monochromator's wavelength in a saved set of states. The device is found again by its name when the state is
// taken or put back, so that the state outlives the device objects; a device no longer present makes both do
// nothing.

#include "foundation/TCL_CClassInfo.h"
#include "plugin-host/MState.h"
#include "shared/devices/CPolychromDevice.h"

class MPolychromeState : public MState {
public:
    // The longest device name a stored state keeps.
    enum : long { kMaxNameLength = 255 };

    MPolychromeState() = default;
    // A null device is an assertion failure.
    explicit MPolychromeState(CPolychromDevice* device);

    void SaveState(CBenchMainDocument* document) override;
    // A wavelength outside the device's range is not sent: the device keeps its own.
    void RestoreState(bool wait, CBenchMainDocument* document) override;
    CBetterString GetStateDescription() const override;
    // The name, the wavelength as a big-endian double and eight zero words.
    void PutTo(CStream& stream) override;
    // Takes nothing until the whole record is read; a wavelength that is no finite number reads as 0.
    void GetFrom(CStream& stream) override;

    double GetWavelength() const { return itsWavelength; }

private:
    double itsWavelength = 0.0;
};

TCL_DECLARE_CLASS_INFO(MPolychromeState)
