#pragma once

// A task that reads the state of one filter device into a script variable (output parameter 2). The device is
// chosen from a pop-up of the devices of the task's kind (parameter 1) and kept in the task's settings by id,
// kind and name, so that a task whose device is gone still says which one it was.

#include "automation/MAutomatorTask.h"
#include "shared/devices/CFilterwheel.h"

#include <string>

class MGetFilterDeviceAutoTask : public MAutomatorTask {
public:
    // The settings: the device's id and kind, its name when it was chosen.
    struct Settings {
        UInt32 id = 0;
        FWDeviceType kind = 0;
        std::string name;
    };

    MGetFilterDeviceAutoTask(short nameItem, UInt32 taskID, short iconOffset, FWDeviceType kind, short labelItem,
        short titleWidth);

    void DoTask(MAutomatorTaskData* data) override;
    UInt32 GetVersion() const override { return 1; }
    CBetterString GetTaskDescription(MAutomatorTaskData* data) override;
    void RestoreSetupDialogSettings(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data) override;
    void SaveSetupDialogSettings(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data) override;
    void AddItemsToSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data) override;

    // The settings record: id, kind, the name as a length byte and its characters, four zero words.
    static Handle WriteSettings(const Settings& settings);
    // False for no record, or one too short for what it says it holds.
    static bool ReadSettings(Handle record, Settings* out);

    enum : short { kTaskNames = 12701, kTaskTexts = 12704, kVariableLabel = 2 };

protected:
    // Puts the device's state into output parameter 2.
    virtual void PutResult(CFilterwheel& device, MAutomatorTaskData* data) = 0;
    // The output's kind: a number or a text.
    virtual short ResultKind() const = 0;
    static CBetterString Text(short list, short index);

private:
    short PopupItem() const { return short(GetSetupDialogItemIDBase() + 1); }

    FWDeviceType itsKind;
    short itsLabelItem;
    short itsTitleWidth;
};
