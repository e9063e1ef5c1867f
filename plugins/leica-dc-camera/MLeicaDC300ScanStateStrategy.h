#pragma once

// Saved states of the Leica DC300's scan mode; offered while its grabber is the current one.

#include "plugin-host/MStateStrategy.h"

class MLeicaDC300ScanStateStrategy : public MStateStrategy {
public:
    explicit MLeicaDC300ScanStateStrategy(const CBetterString& name);

    MState* MakeState() override;
    bool IsStateValidInContext() const override;
};
