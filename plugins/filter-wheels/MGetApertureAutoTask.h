#pragma once

// Reads the opening of an aperture into a number variable.

#include "MGetFilterDeviceAutoTask.h"

class MGetApertureAutoTask : public MGetFilterDeviceAutoTask {
public:
    MGetApertureAutoTask();

protected:
    void PutResult(CFilterwheel& device, MAutomatorTaskData* data) override;
    short ResultKind() const override { return kParamKindNumber; }
};
