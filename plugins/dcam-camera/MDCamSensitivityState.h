#pragma once

// The sensitivity of a DCAM camera (feature 22) as a saved state.

#include "MDCamState.h"
#include "foundation/TCL_CClassInfo.h"

class MDCamSensitivityState : public MDCamState {
public:
    MDCamSensitivityState() = default;
    MDCamSensitivityState(const CBetterString& name, short control);

    void SaveState(CBenchMainDocument* document) override;
    void RestoreState(bool flag, CBenchMainDocument* document) override;
    CBetterString GetStateDescription() const override;
    // After the name: the sensitivity (a 4-byte float), the control id (2 bytes), eight reserved 32-bit words.
    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

    float GetSensitivity() const { return sensitivity; }
    short GetControlId() const { return controlId; }

private:
    float sensitivity = 0;
    SInt16 controlId = -1;
};

TCL_DECLARE_CLASS_INFO(MDCamSensitivityState)
