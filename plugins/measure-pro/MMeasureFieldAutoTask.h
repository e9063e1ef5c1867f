#pragma once

// The automation task that measures the field (all set pixels) of the target document's top binary layer, or
// of each selected binary layer, into its area table.

#include "automation/MAutomatorTask.h"

enum : UInt32 { kMeasureFieldTaskID = 9 };

class MMeasureFieldAutoTask : public MAutomatorTask {
public:
    MMeasureFieldAutoTask();
    void DoTask(MAutomatorTaskData* data) override;
    UInt32 GetVersion() const override { return 1; }
    void AddItemsToSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data) override;
    CBetterString GetTaskDescription(MAutomatorTaskData* data) override;
};
