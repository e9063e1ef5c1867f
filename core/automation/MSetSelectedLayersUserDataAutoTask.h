#pragma once

#include "automation/MBuiltInAutoTask.h"

#include <memory>

class CVariable;

// Attaches to each selected unlocked layer of the target an item of user data named by parameter 2 that holds
// the value of the expression of parameter 1: a number or a text, as the value is. An item of the same name is
// replaced.
class MSetSelectedLayersUserDataAutoTask : public MBuiltInAutoTask {
public:
    MSetSelectedLayersUserDataAutoTask();

    void DoTask(MAutomatorTaskData* data) override;
    CBetterString GetTaskDescription(MAutomatorTaskData* data) override;

    // A new item of user data of the value's kind (a number or a text), holding the value under that name.
    static std::unique_ptr<CVariable> ItemOf(const CVariable& value, const CBetterString& name);

private:
    CBetterString itsDefaultText;
};
