#pragma once

// Saved states of the DCAM grabber's automatic display contrast.

#include "plugin-host/MStateStrategy.h"

class MDCamAutoContrastStateStrategy : public MStateStrategy {
public:
    explicit MDCamAutoContrastStateStrategy(const CBetterString& name);

    MState* MakeState() override;
};
