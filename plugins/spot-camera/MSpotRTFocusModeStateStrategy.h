#pragma once

// The strategy of the SPOT live-mode state: valid while the current grabber is a SPOT camera with a live mode.

#include "plugin-host/MStateStrategy.h"

class MSpotRTFocusModeStateStrategy : public MStateStrategy {
public:
    explicit MSpotRTFocusModeStateStrategy(const CBetterString& name);

    MState* MakeState() override;
    bool IsStateValidInContext() const override;
};
