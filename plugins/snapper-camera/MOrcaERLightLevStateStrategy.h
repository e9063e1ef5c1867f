#pragma once

// The strategy of the ORCA-ER light-mode state: valid while the current grabber is a DIG-16 grabber whose current
// camera is an ORCA-ER.

#include "plugin-host/MStateStrategy.h"

class MOrcaERLightLevStateStrategy : public MStateStrategy {
public:
    explicit MOrcaERLightLevStateStrategy(const CBetterString& name);

    MState* MakeState() override;
    bool IsStateValidInContext() const override;
};
