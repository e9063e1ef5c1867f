#pragma once

#include "automation/MBuiltInAutoTask.h"

// Flips each selected unlocked layer of the target upside down (item 1 of its pop-up) or left to right (item 2).
class MFlipSelLayersAutoTask : public MBuiltInAutoTask {
public:
    MFlipSelLayersAutoTask();
    void DoTask(MAutomatorTaskData* data) override;
    CBetterString GetTaskDescription(MAutomatorTaskData* data) override;
    void AddItemsToSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data) override;
    // Flips with direction 0 (upside down) or any other (left to right).
    void DoFlip(MAutomatorTaskData* data, short direction);
};
