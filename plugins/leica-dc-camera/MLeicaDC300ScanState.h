#pragma once

// The Leica DC300's scan mode (its entry of the grabber's list) as a saved state, with the entry's description as
// it read when saved.

#include "foundation/TCL_CClassInfo.h"
#include "plugin-host/MState.h"

class MLeicaDC300ScanState : public MState {
public:
    MLeicaDC300ScanState() = default;
    explicit MLeicaDC300ScanState(const CBetterString& name);

    void SaveState(CBenchMainDocument* document) override;
    void RestoreState(bool flag, CBenchMainDocument* document) override;
    CBetterString GetStateDescription() const override;
    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

    long GetScanModeIndex() const { return scanModeIndex; }

private:
    SInt32 scanModeIndex = 1;
    CBetterString description;
};

TCL_DECLARE_CLASS_INFO(MLeicaDC300ScanState)
