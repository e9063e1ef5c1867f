#pragma once

#include "automation/MBuiltInAutoTask.h"

// Puts the title of the target image window into the variable of output 1.
class MGetTargetImageDocNameTask : public MBuiltInAutoTask {
public:
    MGetTargetImageDocNameTask();
    void DoTask(MAutomatorTaskData* data) override;
    CBetterString GetTaskDescription(MAutomatorTaskData* data) override;
    void AddItemsToSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data) override;
};
