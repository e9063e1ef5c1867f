/*
 * Holds a single SInt32 that SaveState fills from the grabber, RestoreState sends back and the
 * stream methods carry; a default-built state has shift 0 until SaveState or GetFrom sets it.
 */
#pragma once

// The camera's digital gain as a bit shift (control 9).

#include "foundation/TCL_CClassInfo.h"
#include "plugin-host/MState.h"

class MVideoDigGainState : public MState {
public:
    MVideoDigGainState() = default;
    explicit MVideoDigGainState(const CBetterString& name);

    void SaveState(CBenchMainDocument* document) override;
    void RestoreState(bool flag, CBenchMainDocument* document) override;
    CBetterString GetStateDescription() const override;
    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

    long GetShift() const { return shift; }

private:
    SInt32 shift = 0;
};

TCL_DECLARE_CLASS_INFO(MVideoDigGainState)
