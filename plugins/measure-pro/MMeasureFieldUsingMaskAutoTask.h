#pragma once

// The automation task that measures, through the binary layer of a given name, the field of the target
// document's top layer or of each selected layer into its area table.

#include "automation/MAutomatorTask.h"

enum : UInt32 { kMeasureFieldUsingMaskTaskID = 10 };

class MMeasureFieldUsingMaskAutoTask : public MAutomatorTask {
public:
    MMeasureFieldUsingMaskAutoTask();
    void DoTask(MAutomatorTaskData* data) override;
    UInt32 GetVersion() const override { return 1; }
    void AddItemsToSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data) override;
    CBetterString GetTaskDescription(MAutomatorTaskData* data) override;
};
