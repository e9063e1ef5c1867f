#pragma once

#include "automation/MBuiltInAutoTask.h"

// Stitches the selected layers of the target document into a new document: parameter 1 is the number of layers
// per new layer, parameters 2, 3 and 4 the row, column and grid arrangements (the first one on is used).
class MSideBySideImagesAutoTask : public MBuiltInAutoTask {
public:
    MSideBySideImagesAutoTask();
    void DoTask(MAutomatorTaskData* data) override;
    CBetterString GetTaskDescription(MAutomatorTaskData* data) override;
    void AddItemsToSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data) override;

private:
    void AddArrangementButtons(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data);
    // The parameter's value of arrangement n (1-3) is on; a missing parameter takes its default state.
    bool ArrangementChosen(MAutomatorTaskData* data, short arrangement) const;

    CBetterString itsDefaultNumberText;
    UInt8 itsArrangementDefaults[3];
};
