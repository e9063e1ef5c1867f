#pragma once

// A stand's lamp voltage in a saved set of states. The stand is found again by its id when the state is taken or
// put back; a stand that is no longer registered makes both do nothing.

#include "foundation/TCL_CClassInfo.h"
#include "plugin-host/MState.h"
#include "shared/devices/CMicroscope.h"

class MMicroscopeLampState : public MState {
public:
    // What a saved set makes before it reads the state back: no stand, no voltage.
    MMicroscopeLampState() = default;
    // A null stand is an assertion failure.
    explicit MMicroscopeLampState(CMicroscope* microscope);

    void SaveState(CBenchMainDocument* document) override;
    void RestoreState(bool wait, CBenchMainDocument* document) override;
    CBetterString GetStateDescription() const override;
    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

    UInt32 GetMicroscopeID() const { return itsID; }
    double GetVolts() const { return itsVolts; }

private:
    UInt32 itsID = 0;
    double itsVolts = 0.0;
};

// The state's name: the stand's name and the suffix of lamp states.
CBetterString LampStateName(CMicroscope& microscope);

TCL_DECLARE_CLASS_INFO(MMicroscopeLampState)
