#pragma once

// The contrast mode of a newer Leica CTR stand as a saved state: the stand's code of the mode and its name, kept
// with the stand's device id, so that a snapshot brings the mode back on that stand. It acts only while that
// stand is the microscope manager's current microscope.

#include "foundation/TCL_CClassInfo.h"
#include "plugin-host/MState.h"

class CLeicaCTRMicroscope;

class MLeicaContrastModeState : public MState {
public:
    MLeicaContrastModeState() = default;
    // A state of the microscope of that device id, under the name of its states.
    MLeicaContrastModeState(UInt32 microscopeID, const CBetterString& stateName);

    void SaveState(CBenchMainDocument* document) override;
    void RestoreState(bool flag, CBenchMainDocument* document) override;
    CBetterString GetStateDescription() const override;
    // After the name: the microscope's id, the contrast code, the mode's name zero-terminated, then eight zero
    // 32-bit words; all big-endian.
    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

    UInt32 GetMicroscopeID() const { return itsMicroscopeID; }
    UInt32 GetContrastCode() const { return itsContrastCode; }
    const CBetterString& GetModeName() const { return itsModeName; }

    // The name of the states of a microscope.
    static CBetterString NameFor(CLeicaCTRMicroscope& microscope);

private:
    // The current microscope when it is the state's own newer stand.
    CLeicaCTRMicroscope* OwnMicroscope() const;

    UInt32 itsMicroscopeID = 0;
    UInt32 itsContrastCode = 0;
    CBetterString itsModeName;
};

TCL_DECLARE_CLASS_INFO(MLeicaContrastModeState)
