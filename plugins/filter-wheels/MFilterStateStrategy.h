#pragma once

// Saved states of one filter device, named after it.

#include "plugin-host/MStateStrategy.h"
#include "shared/devices/CFilterwheel.h"

class MFilterStateStrategy : public MStateStrategy {
public:
    // A null device is an assertion failure.
    explicit MFilterStateStrategy(CFilterwheel* device);

    MState* MakeState() override;

protected:
    CFilterwheel* itsDevice;
};
