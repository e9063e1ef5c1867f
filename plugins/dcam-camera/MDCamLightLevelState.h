#pragma once

// The light mode of a DCAM camera (the pop-up item of feature 17) as a saved state.

#include "MDCamState.h"
#include "foundation/TCL_CClassInfo.h"

class MDCamLightLevelState : public MDCamState {
public:
    MDCamLightLevelState() = default;
    MDCamLightLevelState(const CBetterString& name, short control);

    void SaveState(CBenchMainDocument* document) override;
    void RestoreState(bool flag, CBenchMainDocument* document) override;
    CBetterString GetStateDescription() const override;
    // After the name: the level and the control id (2 bytes each), then eight reserved 32-bit words.
    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

    short GetLightLevel() const { return lightLevel; }
    short GetControlId() const { return controlId; }

private:
    SInt16 lightLevel = 0;
    SInt16 controlId = -1;
};

TCL_DECLARE_CLASS_INFO(MDCamLightLevelState)
