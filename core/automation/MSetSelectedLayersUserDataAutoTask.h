#pragma once

#include "automation/MBuiltInAutoTask.h"

// Attaches to each selected unlocked layer of the target an item of user data named by parameter 2 that holds
// the value of the expression of parameter 1: a number or a text, as the value is. An item of the same name is
// replaced.
class MSetSelectedLayersUserDataAutoTask : public MBuiltInAutoTask {
public:
    MSetSelectedLayersUserDataAutoTask();

    void DoTask(MAutomatorTaskData* data) override;
    CBetterString GetTaskDescription(MAutomatorTaskData* data) override;

private:
    CBetterString itsDefaultText;
};
