#pragma once

// Saved states of the digital gain (control 9) as a bit shift.

#include "MVideoStateStrategy.h"

class MVideoDigGainStateStrategy : public MVideoStateStrategy {
public:
    explicit MVideoDigGainStateStrategy(const CBetterString& name);

    MState* MakeState() override;
};
