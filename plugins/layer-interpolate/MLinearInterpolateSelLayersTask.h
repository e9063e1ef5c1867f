#pragma once

// The task that interpolates between every two consecutive selected layers of the target document without a
// dialog: parameter 1 is the number of new layers of each pair (1 to 1000).

#include "automation/MAutomatorTask.h"

class CModule;

class MLinearInterpolateSelLayersTask : public MAutomatorTask {
public:
    explicit MLinearInterpolateSelLayersTask(CModule* module);
    ~MLinearInterpolateSelLayersTask() override;

    void DoTask(MAutomatorTaskData* data) override;
    CBetterString GetTaskDescription(MAutomatorTaskData* data) override;
    void AddItemsToSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data) override;

private:
    CModule* itsModule;
    CBetterString parameterText;
};
