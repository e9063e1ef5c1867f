#pragma once

// The general automation tasks: on the target image document and its layers (view, new, get and set
// information, count, delete, wavelength ramps, close, open, region to binary layer, copies), on the runner's
// variables and services (user data, sub-sequences, questions, the clock, keys, the clipboard). The runner names a
// task by its number; each message switches on it, and a number the module does not know does nothing.

#include "automation/CAutoModule.h"
#include "foundation/CBetterString.h"
#include "toolbox/storage/Files.h"

#include <string>
#include <vector>

class CBenchMainDocument;
class CLayer;
class CLayerManager;
class CVariable;

// Offsets from the resource base: string lists, menus, dialogs and error codes.
enum : short {
    kMacroLayerPropertyMenu = 1, // 'MENU': name, ID, sort position
    kMacroLayerTypeMenu = 2, // 'MENU': the layer types of task 4
    kMacroBackgroundMenu = 3, // 'MENU': opaque, transparent
    kMacroWarningTexts = 2, // 'STR#': a layer skipped by the wavelength ramp
    kMacroLayerNames = 3, // 'STR#': names of new layers
    kMacroInputTexts = 4, // 'STR#': the question and the answer in the trace
    kMacroInputDialog = 10, // 'DLOG'
    kMacroKeyWaitDialog = 40 // 'DLOG'
};

// Failure codes, from the resource base.
enum : short {
    kMacroErrNoAnswerVariable = 0,
    kMacroErrQuestionCancelled = 1,
    kMacroErrNoOutputVariable = 2,
    kMacroErrLayerLocked = 3,
    kMacroErrNoCurrentLayer = 4,
    kMacroErrNoColourTable = 6,
    kMacroErrNot8Bit = 7,
    kMacroErrNoWavelength = 8,
    kMacroErrNoRegion = 9,
    kMacroErrNoSequenceFile = 10,
    kMacroErrNoClipboardText = 11,
    kMacroErrNobodyAtKeyboard = 12
};

// The task numbers as the runner stores them.
enum : long {
    kTaskViewLayer = 1,
    kTaskNewLayer = 2,
    kTaskGetInfo = 3,
    kTaskSetInfo = 4,
    kTaskLayerCount = 5,
    kTaskDeleteLayer = 6,
    kTaskSetUserData = 7,
    kTaskGetUserData = 8,
    kTaskWavelengthLUT = 9,
    kTaskCloseDocument = 10,
    kTaskSubroutine = 11,
    kTaskOpenDocument = 12,
    kTaskInput = 20,
    kTaskGetAutoTime = 22,
    kTaskResetAutoTime = 23,
    kTaskRunnerSelector13 = 24,
    kTaskRunnerSelector14 = 25,
    kTaskKeyWait = 27,
    kTaskROIToBinary = 40,
    kTaskCopyVariable = 50,
    kTaskPasteVariable = 51,
    kTaskWavelengthLUTSelected = 60,
    kTaskCloneCurrentLayer = 61,
    kTaskCloneSelectedLayers = 62,
    kTaskSetMultipleUserData = 63,
    kTaskGetMultipleUserData = 64
};

// Sizes of the task records (the runner keeps them big-endian).
enum : Size {
    kViewLayerDataSize = 10,
    kNewLayerDataSize = 6,
    kGetInfoDataSize = 10,
    kSetInfoDataSize = 6,
    kOpenDocumentDataSize = 330,
    kInputDataSize = 6,
    kKeyWaitDataSize = 262
};

class CMacroTasks : public CAutoModule {
public:
    explicit CMacroTasks(CPlugIn* plugIn);
    ~CMacroTasks() override;
    CMacroTasks(const CMacroTasks&) = delete;
    CMacroTasks& operator=(const CMacroTasks&) = delete;

    void AutoPrepareFunction(taskExecuteRec* task) override;
    void AutoDoFunction(taskExecuteRec* task) override;
    void AutoCleanUpFunction(taskExecuteRec* task) override;
    void AutoSetupDefaultState(taskSetupRec* setup) override;
    void AutoEnterSetupPanel(taskSetupRec* setup) override;
    void AutoClickSetupPanel(taskSetupRec* setup) override;
    void AutoAcceptSetupPanel(taskSetupRec* setup) override;
    void AutoExitSetupPanel(taskSetupRec* setup) override;
    void AutoTaskDescription(taskSetupRec* setup) override;

    virtual void DoViewLayer(taskExecuteRec* task);
    virtual void DoNewLayer(taskExecuteRec* task);
    virtual void DoCloneCurrentLayer(taskExecuteRec* task);
    virtual void DoCloneSelectedLayers(taskExecuteRec* task);
    virtual void DoGetInfo(taskExecuteRec* task);
    virtual void DoSetInfo(taskExecuteRec* task);
    virtual void DoGetLayerCount(taskExecuteRec* task);
    virtual void DoCloseImageDoc(taskExecuteRec* task);
    virtual void DoDeleteCurrentLayer(taskExecuteRec* task);
    virtual void DoSetLayerUserData(taskExecuteRec* task);
    virtual void DoGetLayerUserData(taskExecuteRec* task);
    virtual void DoSetMultipleUserData(taskExecuteRec* task);
    virtual void DoGetMultipleUserData(taskExecuteRec* task);
    virtual void DoInputTask(taskExecuteRec* task);
    virtual void DoGetAutoTime(taskExecuteRec* task);
    virtual void DoResetAutoTime(taskExecuteRec* task);
    virtual void DoWavelengthLUT(taskExecuteRec* task);
    virtual void DoWavelengthLUTSelected(taskExecuteRec* task);
    virtual void DoROIToBinary(taskExecuteRec* task);
    virtual void DoKeyWait(taskExecuteRec* task);
    virtual void DoSubroutine(taskExecuteRec* task);
    virtual void DoCopyVariable(taskExecuteRec* task);
    virtual void DoPasteVariable(taskExecuteRec* task);
    virtual void EnterSetupViewLayer(taskSetupRec* setup);
    virtual void EnterSetupNewLayer(taskSetupRec* setup);
    virtual void EnterSetupGetInfo(taskSetupRec* setup);
    virtual void EnterSetupSetInfo(taskSetupRec* setup);
    virtual void EnterSetupInput(taskSetupRec* setup);
    virtual void EnterSetupKeyWait(taskSetupRec* setup);
    virtual void EnterSetupSubroutine(taskSetupRec* setup);
    virtual void ClickSetupViewLayer(taskSetupRec* setup);
    virtual void ClickSetupGetInfo(taskSetupRec* setup);
    virtual void ClickSetupSetInfo(taskSetupRec* setup);
    virtual void ClickSetupInput(taskSetupRec* setup);
    virtual void ClickSetupKeyWait(taskSetupRec* setup);
    virtual void ClickSetupSubroutine(taskSetupRec* setup);
    virtual void AcceptSetupViewLayer(taskSetupRec* setup);
    virtual void AcceptSetupNewLayer(taskSetupRec* setup);
    virtual void AcceptSetupGetInfo(taskSetupRec* setup);
    virtual void AcceptSetupSetInfo(taskSetupRec* setup);
    virtual void AcceptSetupInput(taskSetupRec* setup);
    virtual void AcceptSetupKeyWait(taskSetupRec* setup);
    virtual CBenchMainDocument* GetTargetDoc(taskExecuteRec* task);
    // Clamps value into [low, high]; whether it had to.
    virtual bool CheckRange(long& value, long low, long high);
    virtual void EnterSetupOpenDocument(taskSetupRec* setup);
    virtual void ClickSetupOpenDocument(taskSetupRec* setup);
    virtual void AcceptSetupOpenDocument(taskSetupRec* setup);
    virtual void DoOpenDocument(taskExecuteRec* task);

    // The layer a view starts from in that mode.
    CLayer* FindStartLayer(CLayerManager* manager, short mode);
    // The display name of a key: " Return", " F5", ... or a space and the upper-cased character.
    static std::string KeyString(UInt8 keyCode, UInt8 character);

    // The default record of a task (null for the tasks that keep none); -108 when it cannot be made.
    static Handle NewDefaultData(long taskNumber);
    // The task's record when it is there and at least as long as the task's own; otherwise null.
    static Handle UsableData(Handle data, long taskNumber);
    // The folder of the open task's record (an empty file spec when its name is damaged), and its storing.
    static FSSpec StoredFolder(Handle data);
    static void StoreFolder(Handle data, const FSSpec& folder);

    // The target document (or null) and its layer manager (null without one).
    CLayerManager* TargetLayers(taskExecuteRec* task, CBenchMainDocument*& document);
    // The manager's current layer; the no-current-layer failure without one.
    static CLayer* RequiredCurrentLayer(CLayerManager* manager);

    // The folder path the open task's panel shows.
    const std::string& GetPanelPath() const { return panelPath; }

protected:
    // The application's open image documents, by subclasses that keep their own.
    virtual std::vector<CBenchMainDocument*> OpenImageDocuments() const;
    // Asks the user for a file and opens it, as the application's Open command does; whether the user chose one.
    virtual bool OpenAskedDocument();
    // The file-filter manager's open of a named file.
    virtual bool OpenNamedDocument(const FSSpec& file);

private:
    std::string Description(taskSetupRec* setup) const;
    std::string LayerDescription(taskSetupRec* setup, Handle data) const;
    std::string VariableDescription(taskSetupRec* setup, Handle data) const;
    std::string MenuText(short menu, short item) const;
    void CloneLayer(CLayerManager* manager, CLayer* source, const CBetterString* name);
    void ApplyWavelength(CLayer* layer, double nanometres);
    void SetInfoColourTable(taskExecuteRec* task, CLayer* layer);
    void TargetFrontImageWindow(taskExecuteRec* task);
    bool OpenByName(taskExecuteRec* task, Handle data);
    void RedrawPath(taskSetupRec* setup);
    void ChooseSubroutineFile(taskSetupRec* setup);

    std::string panelPath;
};

extern CMacroTasks* gMacroTasks;
extern short gRB;
