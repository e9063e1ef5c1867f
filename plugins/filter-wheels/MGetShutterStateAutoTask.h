#pragma once

// Reads whether a shutter is open or closed into a text variable.

#include "MGetFilterDeviceAutoTask.h"

class MGetShutterStateAutoTask : public MGetFilterDeviceAutoTask {
public:
    enum : short { kClosedText = 4, kOpenText = 5 };

    MGetShutterStateAutoTask();

protected:
    void PutResult(CFilterwheel& device, MAutomatorTaskData* data) override;
    short ResultKind() const override { return kParamKindText; }
};
