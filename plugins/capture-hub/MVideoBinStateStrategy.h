#pragma once

// Saved states of the camera's binning; offered while the control palette shows one of the binning controls.

#include "plugin-host/MStateStrategy.h"

class MVideoBinStateStrategy : public MStateStrategy {
public:
    explicit MVideoBinStateStrategy(const CBetterString& name);

    MState* MakeState() override;
    bool IsStateValidInContext() const override;
};
