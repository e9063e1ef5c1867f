#pragma once

// The automation task that sets a newer Leica CTR stand's contrast mode, chosen from a pop-up of the modes by code
// (item k is code k - 1). It fails when the microscope manager is missing, when its current microscope is no newer
// Leica CTR stand, or when the stand does not offer the mode.

#include "automation/MAutomatorTask.h"

class CLeicaCTRMicroscope;

class MSetLeicaContrastModeAutoTask : public MAutomatorTask {
public:
    enum : short { kErrModeNotOffered = 7, kErrNoStand = 8, kErrNoManager = 9 };

    MSetLeicaContrastModeAutoTask();

    void DoTask(MAutomatorTaskData* data) override;
    UInt32 GetVersion() const override { return 1; }
    CBetterString GetTaskDescription(MAutomatorTaskData* data) override;
    void AddItemsToSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data) override;

    // The current microscope when it is a newer Leica CTR stand; fails with the task errors otherwise.
    static CLeicaCTRMicroscope& RequireNewerStand();
    // The contrast code of a pop-up value: value - 1, held to the codes' range (0 for none or not a number).
    static unsigned long CodeOfValue(double value);
};
