#pragma once

// A task that reads one value of the current stand into a number variable (output parameter 1). Without a current
// stand it does nothing and the variable keeps its value.

#include "automation/MAutomatorTask.h"
#include "shared/devices/CMicroscope.h"

class MGetMicroscopeValueAutoTask : public MAutomatorTask {
public:
    // nameItem: the task's name in 'STR#' base + 4; labelItem: its output's label in 'STR#' base + 19.
    MGetMicroscopeValueAutoTask(short nameItem, UInt32 taskID, short iconOffset, short labelItem);

    void DoTask(MAutomatorTaskData* data) override;
    CBetterString GetTaskDescription(MAutomatorTaskData* data) override;
    void AddItemsToSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data) override;

protected:
    virtual double Value(CMicroscope& microscope) = 0;

private:
    CBetterString Label() const;

    short itsLabelItem;
};
