#pragma once

// Writes one pixel of a selected layer of the target document: its index, intensity or 8-bit colour
// components, each value wrapped to its field's width.

#include "MPixelValueAutoTask.h"

class MSetPixelValueAutoTask : public MPixelValueAutoTask {
public:
    explicit MSetPixelValueAutoTask(CModule* module);

    void DoTask(MAutomatorTaskData* data) override;
};
