#pragma once

// Saved states of one filter device, named after it.

#include "plugin-host/MStateStrategy.h"
#include "shared/devices/CFilterwheel.h"

class MFilterStateStrategy : public MStateStrategy {
public:
    // A null device is an assertion failure.
    explicit MFilterStateStrategy(CFilterwheel* device);

    MState* MakeState() override;
    // A filter wheel is offered once it is set up: until then it knows no position (0) and could not go to one.
    bool IsStateValidInContext() const override;

protected:
    CFilterwheel* itsDevice;
};
