#pragma once

// Saved states of a DCAM camera's sensitivity, kept through the feature's control; registered once for the plug-in and
// moved to the control of each camera opened (-1: the camera has no such feature, and the states keep nothing).

#include "plugin-host/MStateStrategy.h"

class MDCamSensitivityStateStrategy : public MStateStrategy {
public:
    MDCamSensitivityStateStrategy(const CBetterString& name, long control);

    MState* MakeState() override;

    long GetControlId() const { return controlId; }
    void SetControlId(long control) { controlId = control; }

private:
    long controlId;
};
