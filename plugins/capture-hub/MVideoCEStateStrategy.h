#pragma once

// Saved states of the deep grey live video layer's display look-up table.

#include "plugin-host/MStateStrategy.h"

class MVideoCEStateStrategy : public MStateStrategy {
public:
    explicit MVideoCEStateStrategy(const CBetterString& name);

    MState* MakeState() override;
};
