#pragma once

// The ORCA-ER's light mode (control 23 of the DIG-16 grabber) as a saved state.

#include "foundation/TCL_CClassInfo.h"
#include "plugin-host/MState.h"

class MOrcaERLightLevState : public MState {
public:
    MOrcaERLightLevState() = default;
    explicit MOrcaERLightLevState(const CBetterString& name);

    // Both act only while a DIG-16 grabber is the current one.
    void SaveState(CBenchMainDocument* document) override;
    void RestoreState(bool flag, CBenchMainDocument* document) override;
    CBetterString GetStateDescription() const override;
    // After the name: the light mode (2 bytes) and eight reserved 32-bit words.
    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

    SInt16 GetLightMode() const { return lightMode; }

private:
    SInt16 lightMode = 0;
};

TCL_DECLARE_CLASS_INFO(MOrcaERLightLevState)
