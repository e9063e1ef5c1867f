#pragma once

// A task that reads the wavelength of a chosen monochromator into a number variable (output parameter 2). The
// device is chosen from a pop-up menu and kept in the task's data by name, so that a task whose device is gone
// still says which one it was.

#include "automation/MAutomatorTask.h"

#include <optional>
#include <string>

class MGetPolychromeWavelengthAutoTask : public MAutomatorTask {
public:
    enum : UInt32 { kTaskID = 3 };
    enum : short { kSetupDialog = 9530, kDeviceMenu = -12345, kRowWidth = 340, kLabelWidth = 100 };

    MGetPolychromeWavelengthAutoTask();

    void AddItemsToSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data) override;
    void SaveSetupDialogSettings(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data) override;
    void RestoreSetupDialogSettings(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data) override;
    // Fails with the module's error R + 1 when the data names no present device.
    void DoTask(MAutomatorTaskData* data) override;
    CBetterString GetTaskDescription(MAutomatorTaskData* data) override;
    UInt32 GetVersion() const override { return 1; }

    // The data: the name (at most 255 bytes) and its zero, then four zero words.
    static Handle WriteDeviceName(const std::string& name);
    // Nothing for no data, a name without its zero, or data too short for the four words.
    static std::optional<std::string> ReadDeviceName(Handle data);

private:
    short PopupItem() const { return short(GetSetupDialogItemIDBase() + 1); }
};
