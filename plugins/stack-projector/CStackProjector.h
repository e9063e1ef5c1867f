#pragma once

// The stack-projector plug-in's module: the class registry the projection dialog's items are made from, and task 1,
// which renders the selected layers of the task's document into one new layer with settings from the task's
// parameters.

#include "automation/CAutoModule.h"
#include "foundation/CClassRegistry.h"

class CBenchMainDocument;

// Offsets from the resource base.
enum : short {
    kProjectorMenuTexts = 0, // 'STR#': the menu item; 'STR ': the module name; 'DLOG': the dialog
    kProjectorTexts = 1, // 'STR#': layer name, progress title and messages; 'ALRT': the depth warning
    kBusyIcons = 10 // 'cicn' 10 ... 17: the preview's busy indicator
};
// Entries of the texts list.
enum : short {
    kLayerNameText = 1,
    kProgressTitleText = 2,
    kFirstFrameText = 3,
    kLaterFrameText = 4,
    kSecondFrameText = 5
};
// Module-relative failures: nothing to project; a frame of unsupported depth or task parameters out of range;
// a task with no document to work on.
enum : short { kNoLayerFailure = 0, kRangeFailure = 1, kNoTargetFailure = 2 };
// The menu command, from the resource base.
enum : short { kProjectCommand = 1 };

class CStackProjector : public CAutoModule {
public:
    explicit CStackProjector(CPlugIn* plugIn);
    ~CStackProjector() override;
    CStackProjector(const CStackProjector&) = delete;
    CStackProjector& operator=(const CStackProjector&) = delete;

    void Close() override { }
    void MakeMenus() override;
    void UpdateMenus() override;
    void DoCommand(long command) override;
    Boolean DoMenuCommand(short, short) override { return false; }
    void AutoSetupDefaultState(taskSetupRec* setup) override;
    void AutoEnterSetupPanel(taskSetupRec* setup) override;
    void AutoAcceptSetupPanel(taskSetupRec* setup) override;
    void AutoDoFunction(taskExecuteRec* task) override;
    void AutoTaskDescription(taskSetupRec* setup) override;

    virtual void ForceReferences();
    // The projection dialog on the front image document.
    virtual void DoStackProjector();
    // An image document with a selected layer to project.
    static bool CanProject(CBenchMainDocument* document);
    virtual void AutoDoProject3D(taskExecuteRec* task);
    virtual void AutoEnterSetupProject3D(taskSetupRec* setup);
    virtual void AutoAcceptProject3D(taskSetupRec* setup);
    virtual CBenchMainDocument* GetTargetDoc(taskExecuteRec* task);
    // True when the value had to be raised to the minimum or lowered to the maximum.
    static bool CheckRange(long& value, long minimum, long maximum);

    CClassRegistry* GetClassRegistry() { return &registry; }

private:
    CClassRegistry registry;
};

extern CStackProjector* gStackProjector;
