#pragma once

// The live mode of a SPOT camera as a saved state, restored while a SPOT grabber is the current one.

#include "foundation/TCL_CClassInfo.h"
#include "plugin-host/MState.h"

class MSpotRTFocusModeState : public MState {
public:
    MSpotRTFocusModeState() = default;
    explicit MSpotRTFocusModeState(const CBetterString& name);

    void SaveState(CBenchMainDocument* document) override;
    void RestoreState(bool flag, CBenchMainDocument* document) override;
    CBetterString GetStateDescription() const override;
    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

    double GetValue() const { return value; }

private:
    double value = 0;
};

TCL_DECLARE_CLASS_INFO(MSpotRTFocusModeState)
