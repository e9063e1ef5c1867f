#pragma once

// Reads one pixel of a selected layer of the target document: its index, intensity and 16-bit colour.

#include "MPixelValueAutoTask.h"

class MGetPixelValueAutoTask : public MPixelValueAutoTask {
public:
    explicit MGetPixelValueAutoTask(CModule* module);

    void DoTask(MAutomatorTaskData* data) override;
};
