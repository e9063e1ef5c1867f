#pragma once

#include "automation/MBuiltInAutoTask.h"

// Inverts each selected unlocked layer of the target: its image values, or (item 2 of its pop-up) the colour
// table of an 8-bit layer.
class MInvertSelectedLayersAutoTask : public MBuiltInAutoTask {
public:
    MInvertSelectedLayersAutoTask();
    void DoTask(MAutomatorTaskData* data) override;
    CBetterString GetTaskDescription(MAutomatorTaskData* data) override;
    void AddItemsToSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data) override;
};
