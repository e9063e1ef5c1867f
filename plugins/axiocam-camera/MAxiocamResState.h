#pragma once

// The AxioCam's resolution as a saved state: the value of its resolution control with that resolution's size
// and scan mode, restored while an AxioCam grabber is the current one.

#include "foundation/TCL_CClassInfo.h"
#include "plugin-host/MState.h"

class MAxiocamResState : public MState {
public:
    MAxiocamResState() = default;
    explicit MAxiocamResState(const CBetterString& name);

    void SaveState(CBenchMainDocument* document) override;
    void RestoreState(bool flag, CBenchMainDocument* document) override;
    CBetterString GetStateDescription() const override;
    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

    double GetValue() const { return value; }

private:
    double value = 0;
    SInt32 width = 0;
    SInt32 height = 0;
    // Not kept in streams.
    SInt32 scanMode = 0;
};

TCL_DECLARE_CLASS_INFO(MAxiocamResState)
