#pragma once

// The FRET plug-in's module: one menu command that opens the FRET dialog on the front image document while it has
// a FRET selection, the dialog's item classes registered by name, a task that runs the command under automation,
// and task 1, which makes the FRET layers of the target document's selected layers without the dialog.

#include "automation/CAutoModule.h"
#include "foundation/CClassRegistry.h"

class CBenchMainDocument;
class CFRETHelper;
class CVariable;
struct TFRETTaskRecord;

enum : long { kFRETCommand = 17400 };
// The task's failures, each with its 'Estr' text.
enum : short {
    kErrFRETNoTarget = 17401,
    kErrFRETNoLayer = 17403,
    kErrFRETBadSelection = 17406,
    kErrFRETNotImageDocument = 17407,
    kErrFRETNoVariable = 17408,
    kErrFRETNoSelection = 17409
};

class CFRETModule : public CAutoModule {
public:
    explicit CFRETModule(CPlugIn* plugIn);
    ~CFRETModule() override;
    CFRETModule(const CFRETModule&) = delete;
    CFRETModule& operator=(const CFRETModule&) = delete;

    void DoCommand(long command) override;
    void UpdateMenus() override;
    void MakeMenus() override;
    short DispatchPlugMessage(short message, void* data) override;
    void AutoDoFunction(taskExecuteRec* task) override;
    void AutoSetupDefaultState(taskSetupRec* setup) override;
    void AutoEnterSetupPanel(taskSetupRec* setup) override;
    void AutoClickSetupPanel(taskSetupRec* setup) override;
    void AutoAcceptSetupPanel(taskSetupRec* setup) override;
    void AutoTaskDescription(taskSetupRec* setup) override;

    virtual void DoFRETDialog();
    virtual void ForceClassReferences();
    // An empty text item of the panel gets the text, selected whole; a filled one keeps its own.
    virtual void InitialiseVarControl(taskSetupRec* setup, short item, const CBetterString& text);
    // A layer that is missing, or not 8-bit or deep grey, fails the task.
    virtual void FailBadLayer(class CLayer* layer);
    // The variable bound to the parameter; a parameter without one fails the task.
    virtual CVariable* SafeExtractVariable(taskExecuteRec* task, short parameter);
    // Enables or dims every control of the task's own settings.
    virtual void DoCaptureStatusChange(bool enable, taskSetupRec* setup);

    CClassRegistry* GetClassRegistry() { return &registry; }

private:
    void RunTask(taskExecuteRec* task, const TFRETTaskRecord& record);
    CBenchMainDocument* TargetDocument(taskExecuteRec* task);
    void SetFromTask(CFRETHelper& helper, taskExecuteRec* task, const TFRETTaskRecord& record);

    CClassRegistry registry;
};

extern CFRETModule* gModule;
