#pragma once

#include "automation/MBuiltInAutoTask.h"

// Makes three 8-bit layers, red, green and blue, of each selected unlocked layer of the target (1-bit layers and
// those of type 14 excepted); each source keeps the layer type it had.
class MSplitRGBSelectedLayersAutoTask : public MBuiltInAutoTask {
public:
    MSplitRGBSelectedLayersAutoTask();
    void DoTask(MAutomatorTaskData* data) override;
};
