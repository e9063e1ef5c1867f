/*
 * A saved state made of two binning values, both 1 until SaveState reads them from the camera or
 * GetFrom from a stream; RestoreState sets them on the camera again.
 */
#pragma once

// The camera's binning: control 17, or controls 18 and 19 (x and y) when 17 reads 0.

#include "foundation/TCL_CClassInfo.h"
#include "plugin-host/MState.h"

class MVideoBinState : public MState {
public:
    MVideoBinState() = default;
    explicit MVideoBinState(const CBetterString& name);

    void SaveState(CBenchMainDocument* document) override;
    void RestoreState(bool flag, CBenchMainDocument* document) override;
    CBetterString GetStateDescription() const override;
    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

    double GetFirst() const { return first; }
    double GetSecond() const { return second; }

private:
    // Both hold the same number when control 17 supplied it.
    double first = 1;
    double second = 1;
};

TCL_DECLARE_CLASS_INFO(MVideoBinState)
