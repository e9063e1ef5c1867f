#pragma once

// Saved states of an intensified QImaging camera's gain; offered while such a camera is the QCam grabber's.

#include "plugin-host/MStateStrategy.h"

class MQCamIntensifierStateStrategy : public MStateStrategy {
public:
    explicit MQCamIntensifierStateStrategy(const CBetterString& name);

    MState* MakeState() override;
    bool IsStateValidInContext() const override;
};
