#pragma once

// Saved states of a generic slot: offered only while the slot stands for a real device that is present.

#include "MFilterStateStrategy.h"

class MGenericFilterStateStrategy : public MFilterStateStrategy {
public:
    using MFilterStateStrategy::MFilterStateStrategy;

    bool IsStateValidInContext() const override;
};
