#pragma once

// Puts the width and height of the target document's current layer into two variables.

#include "automation/MAutomatorTask.h"

class CModule;

class MGetLayerSizeAutoTask : public MAutomatorTask {
public:
    enum : short { kNoCurrentLayer = 11 };

    explicit MGetLayerSizeAutoTask(CModule* module);

    void AddItemsToSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data) override;
    CBetterString GetTaskDescription(MAutomatorTaskData* data) override;
    void DoTask(MAutomatorTaskData* data) override;

private:
    CModule* itsModule;
};
