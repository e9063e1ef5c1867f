#pragma once

// The strategy of the SPOT colour-mode state: valid while a SPOT grabber is the current one.

#include "plugin-host/MStateStrategy.h"

class MSpotColourStateStrategy : public MStateStrategy {
public:
    explicit MSpotColourStateStrategy(const CBetterString& name);

    MState* MakeState() override;
    bool IsStateValidInContext() const override;
};
