#pragma once

// The strategy of the AxioCam's resolution state: valid while an AxioCam grabber is the current one.

#include "plugin-host/MStateStrategy.h"

class MAxiocamResStateStrategy : public MStateStrategy {
public:
    explicit MAxiocamResStateStrategy(const CBetterString& name);

    MState* MakeState() override;
    bool IsStateValidInContext() const override;
};
