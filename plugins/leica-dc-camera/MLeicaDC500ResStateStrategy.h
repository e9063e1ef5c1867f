#pragma once

// Saved states of the Leica DC500's scan mode; offered while its grabber is the current one.

#include "plugin-host/MStateStrategy.h"

class MLeicaDC500ResStateStrategy : public MStateStrategy {
public:
    explicit MLeicaDC500ResStateStrategy(const CBetterString& name);

    MState* MakeState() override;
    bool IsStateValidInContext() const override;
};
