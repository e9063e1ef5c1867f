#pragma once

// Saved states of a newer Leica CTR stand's contrast mode; offered while such a stand is the microscope manager's
// current microscope. It keeps no pointer to the stand, which the microscope manager may have deleted: it asks the
// manager for the current stand each time.

#include "plugin-host/MStateStrategy.h"

class CLeicaCTRMicroscope;

class MLeicaContrastModeStateStrategy : public MStateStrategy {
public:
    explicit MLeicaContrastModeStateStrategy(CLeicaCTRMicroscope& microscope);

    MState* MakeState() override;
    bool IsStateValidInContext() const override;

private:
    UInt32 itsMicroscopeID;
};
