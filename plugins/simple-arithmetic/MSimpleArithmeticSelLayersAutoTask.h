#pragma once

// The task that adds a constant to, subtracts it from, multiplies or divides every selected, unlocked layer of
// the target document by it. Parameter 1 is the operation (1 add, 2 subtract, 3 multiply, 4 divide), parameter
// 2 the operand, taken at single precision.

#include "automation/MAutomatorTask.h"

class CModule;

class MSimpleArithmeticSelLayersAutoTask : public MAutomatorTask {
public:
    // The module whose resources give the texts.
    explicit MSimpleArithmeticSelLayersAutoTask(CModule* module);
    ~MSimpleArithmeticSelLayersAutoTask() override;

    void AddItemsToSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data) override;
    CBetterString GetTaskDescription(MAutomatorTaskData* data) override;
    void DoTask(MAutomatorTaskData* data) override;

private:
    CModule* itsModule;
};
