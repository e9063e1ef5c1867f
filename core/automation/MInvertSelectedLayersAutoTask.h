#pragma once

#include "automation/MSelectedLayersAutoTask.h"

// Inverts each selected unlocked layer of the target: its image values, or (item 2 of its pop-up) the colour
// table of an 8-bit layer.
class MInvertSelectedLayersAutoTask : public MSelectedLayersAutoTask {
public:
    MInvertSelectedLayersAutoTask();
    void DoTask(MAutomatorTaskData* data) override;
    CBetterString GetTaskDescription(MAutomatorTaskData* data) override;
};
