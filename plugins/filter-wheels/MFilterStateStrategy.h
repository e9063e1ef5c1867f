#pragma once

// Saved states of one filter device, named after it.

#include "CFilterwheel.h"
#include "plugin-host/MStateStrategy.h"

class MFilterStateStrategy : public MStateStrategy {
public:
    // A null device is an assertion failure.
    explicit MFilterStateStrategy(CFilterwheel* device);

    MState* MakeState() override;

protected:
    CFilterwheel* itsDevice;
};
