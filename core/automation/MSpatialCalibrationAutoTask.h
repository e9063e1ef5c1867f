#pragma once

#include "automation/MBuiltInAutoTask.h"
#include "documents/CCalibrationDialog.h"

// Applies one of the spatial calibrations saved from the calibration dialog (the settings sets of signature
// 'Scal') to the target document: its scale, its unit and its two options.
class MSpatialCalibrationAutoTask : public MBuiltInAutoTask {
public:
    MSpatialCalibrationAutoTask();

    void DoTask(MAutomatorTaskData* data) override;
    CBetterString GetTaskDescription(MAutomatorTaskData* data) override;
    void AddItemsToSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data) override;

    enum : OSType { kSavedCalibrations = kCalibrationSettingsSignature };
};
