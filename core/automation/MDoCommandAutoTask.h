#pragma once

#include "automation/MBuiltInAutoTask.h"

// Runs a menu command on the target document's window, as the user would choose it. A command that is not
// enabled there fails with the task's failure code, or does nothing when that is 0.
class MDoCommandAutoTask : public MBuiltInAutoTask {
public:
    MDoCommandAutoTask(const CBetterString& name, UInt32 taskID, UInt32 iconID, const CBetterString& moduleName,
        OSType moduleSignature, OSType groupID, const CBetterString& groupName, UInt32 command, UInt32 failureCode);
    void DoTask(MAutomatorTaskData* data) override;

    UInt32 GetCommand() const { return itsCommand; }
    UInt32 GetFailureCode() const { return itsFailureCode; }

private:
    UInt32 itsCommand;
    UInt32 itsFailureCode;
};
