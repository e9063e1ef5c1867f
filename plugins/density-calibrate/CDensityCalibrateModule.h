#pragma once

// The density-calibrate plug-in's module: one Layers command that opens the density calibration editor on the
// current layer of the front image document, the command as a dialog task, and a task of its own that applies a
// saved step set to the current layer of the target document without the editor.

#include "automation/CAutoModule.h"
#include "foundation/CClassRegistry.h"

#include <memory>

class CBenchMainDocument;

// Offsets from the resource base R.
enum : short {
    kMenuTexts = 0, // 'STR#': the menu item; 'DLOG': the editor; 'STR ': the module's name
    kProgressTexts = 1, // 'STR#': the progress title and message of OK on every selected layer
    kPrefsRecord = 1, // 'DECA': the editor's pop-ups
    kDialogTexts = 2, // 'STR#': the column titles and the default unit name
    kTaskTexts = 50, // 'STR#': the tasks' names
    kTaskPanel = 51 // 'DITL': the set-up panel of the task of its own
};
// Entries of the dialog's texts.
enum : short { kIndexTitle = 1, kRatioTitle = 2, kCalibratedTitle = 3, kDefaultUnitsText = 4 };
// Commands, from the resource base: the module's menu command; the editor's buttons.
enum : long { kCalibrateCommand = 1, kAddPointCommand = 0, kRemovePointCommand = 1, kClearStepCommand = 2 };
// Failures, from the resource base.
enum : long {
    kErrNotAnIndexLayer = 0,
    kErrNotAnImageWindow = 1,
    kErrNoCurrentLayer = 2,
    kErrNoCalibration = 3,
    kErrNoSavedSet = 4
};

class CDensityCalibrateModule : public CAutoModule {
public:
    enum : long { kApplySetTask = 1, kDialogTask = 2 };
    // The task's data: the 1-based position of the saved set, big-endian; 0 for none chosen.
    enum : long { kTaskDataSize = 4 };
    enum : OSType { kSignature = 'DCAL' };

    explicit CDensityCalibrateModule(CPlugIn* plugIn);
    ~CDensityCalibrateModule() override;
    CDensityCalibrateModule(const CDensityCalibrateModule&) = delete;
    CDensityCalibrateModule& operator=(const CDensityCalibrateModule&) = delete;

    void AppStartingUp() override { }
    void Idle() override { }
    void Close() override { }
    void MakeMenus() override;
    void UpdateMenus() override;
    Boolean DoMenuCommand(short, short) override { return false; }
    void DoCommand(long command) override;
    short DispatchPlugMessage(short message, void* data) override;
    void AutoSetupDefaultState(taskSetupRec* setup) override;
    void AutoEnterSetupPanel(taskSetupRec* setup) override;
    void AutoAcceptSetupPanel(taskSetupRec* setup) override;
    void AutoTaskDescription(taskSetupRec* setup) override;
    void AutoDoFunction(taskExecuteRec* task) override;

    virtual void ForceReferences();
    virtual void DoDensityCalibrationDlg();
    virtual CBenchMainDocument* GetTargetDoc(taskExecuteRec* task);
    virtual short TraceAutoMessage(taskExecuteRec* task, short index, short listOffset, short selector);

    // Whether the front window's document has a current layer the editor can calibrate.
    static bool CanCalibrate();
    // The stored position held to the saved sets: 1 for 0 when there are sets, the last for one past them; 0
    // when there are none.
    static long ClampedPosition(long stored, long count);
    CClassRegistry* GetClassRegistry() const { return registry.get(); }

private:
    void RegisterAutomatorTasks();

    std::unique_ptr<CClassRegistry> registry;
};

extern CDensityCalibrateModule* gDensityCalibrateModule;
// The module's resource base.
extern short gRB;
