#pragma once

// Saved states of one filter device, named after it.

#include "plugin-host/MStateStrategy.h"
#include "shared/devices/CFilterwheel.h"

class MFilterStateStrategy : public MStateStrategy {
public:
    // A null device is an assertion failure.
    explicit MFilterStateStrategy(CFilterwheel* device);

    MState* MakeState() override;
    // The device is offered while it is present: a shutter or an aperture whose line has no port is not, nor a
    // wheel that knows no position yet.
    bool IsStateValidInContext() const override;

protected:
    CFilterwheel* itsDevice;
};
