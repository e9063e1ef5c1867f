#pragma once

// The automation task that puts the name of a newer Leica CTR stand's current contrast mode into a script
// variable (output parameter 1).

#include "automation/MAutomatorTask.h"

class MGetLeicaContrastModeAutoTask : public MAutomatorTask {
public:
    MGetLeicaContrastModeAutoTask();

    void DoTask(MAutomatorTaskData* data) override;
    UInt32 GetVersion() const override { return 1; }
    CBetterString GetTaskDescription(MAutomatorTaskData* data) override;
    void AddItemsToSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data) override;
};
