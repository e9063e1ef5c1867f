#pragma once

// The DCAM grabber's automatic display contrast, on or off, as a saved state.

#include "MDCamState.h"
#include "foundation/TCL_CClassInfo.h"

class MDCamAutoContrastState : public MDCamState {
public:
    MDCamAutoContrastState() = default;
    explicit MDCamAutoContrastState(const CBetterString& name);

    void SaveState(CBenchMainDocument* document) override;
    void RestoreState(bool flag, CBenchMainDocument* document) override;
    CBetterString GetStateDescription() const override;
    // After the name: on (2 bytes, 0 or 1; any other non-zero value reads as on), eight reserved 32-bit words.
    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

    bool IsOn() const { return autoContrast != 0; }

private:
    UInt32 autoContrast = 0;
};

TCL_DECLARE_CLASS_INFO(MDCamAutoContrastState)
