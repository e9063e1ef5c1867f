#pragma once

// Saved states of the live video layer's colour table.

#include "plugin-host/MStateStrategy.h"

class MVideoLUTStateStrategy : public MStateStrategy {
public:
    explicit MVideoLUTStateStrategy(const CBetterString& name);

    MState* MakeState() override;
};
