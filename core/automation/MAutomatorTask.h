#pragma once

// One kind of automation task: its identity, its run-time steps, its set-up and its stored record. The automation
// runner keeps the registered task objects and calls these operations with the task data of each use; built-in
// tasks and plug-in tasks derive from it and override the steps they need.

#include "automation/MAutomatorTaskData.h"
#include "foundation/CBetterString.h"
#include "toolbox/ui/Menus.h"

class CBenchMainDocument;
class CBetterPopupPane;
class CCollaborator;
class CStream;
class CView;
class MAutomatorTaskSetupDialog;

// What a task raises: data newer than the task, and the alert of a task without set-up.
enum : short { kTaskDataTooNew = 9506, kNoSetupAlert = 9519 };
enum : long { kSetupOK = 100, kSetupCancel = 101, kFirstParameterClickCmd = 9601 };
// Kinds of parameter rows: a text, a number, or either.
enum : short { kParamKindText = 0, kParamKindNumber = 1, kParamKindAny = 2 };
// Layouts of a row: its description above the field or menu, or to its left.
enum : short { kLayoutAbove = 0, kLayoutBeside = 1 };

class MAutomatorTask {
public:
    MAutomatorTask();
    MAutomatorTask(const CBetterString& name, UInt32 taskID, UInt32 taskType, UInt32 iconID, UInt32 dialogID,
        const CBetterString& moduleName, OSType moduleSignature, OSType groupID, const CBetterString& groupName);
    MAutomatorTask(const MAutomatorTask&) = delete;
    MAutomatorTask& operator=(const MAutomatorTask&) = delete;
    virtual ~MAutomatorTask();

    virtual CBetterString GetName() const { return itsName; }
    virtual UInt32 GetTaskID() const { return itsTaskID; }
    virtual UInt32 GetTaskType() const { return itsTaskType; }
    virtual UInt32 GetIconID() const { return itsIconID; }
    virtual UInt32 GetDlogID() const { return itsDialogID; }
    virtual CBetterString GetModuleName() const { return itsModuleName; }
    virtual OSType GetModuleSig() const { return itsModuleSignature; }
    virtual OSType GetGroupID() const { return itsGroupID; }
    virtual CBetterString GetGroupName() const { return itsGroupName; }
    virtual UInt32 GetFlags() const { return itsFlags; }
    virtual void SetName(const CBetterString& name) { itsName = name; }
    virtual void SetTaskID(UInt32 id) { itsTaskID = id; }
    virtual void SetTaskType(UInt32 type) { itsTaskType = type; }
    virtual void SetIconID(UInt32 id) { itsIconID = id; }
    virtual void SetDlogID(UInt32 id) { itsDialogID = id; }
    virtual void SetModuleName(const CBetterString& name) { itsModuleName = name; }
    virtual void SetModuleSig(OSType signature) { itsModuleSignature = signature; }
    virtual void SetGroupID(OSType id) { itsGroupID = id; }
    virtual void SetGroupName(const CBetterString& name) { itsGroupName = name; }
    virtual void SetFlags(UInt32 flags) { itsFlags = flags; }
    virtual Boolean IsIconDrawnDisabled() const;
    virtual Boolean IsRegistered() const { return itsRegistered != 0; }
    virtual void SetRegistered(Boolean registered) { itsRegistered = registered ? 1 : 0; }

    virtual void SetupDefaults(MAutomatorTaskData* data);
    virtual void PrepareTask(MAutomatorTaskData* data);
    // A task without set-up shows alert kNoSetupAlert; data newer than the task is reported. True when the user
    // accepted the set-up.
    virtual Boolean SetupTask(MAutomatorTaskData* data);
    virtual void DoTask(MAutomatorTaskData* data);
    virtual void CleanUpTask(MAutomatorTaskData* data);
    // OK, Cancel, New Variable (the runner makes one; the pop-up menus follow), and the click commands of the
    // parameters' pop-up menus; true when handled.
    virtual Boolean DoSetupDialogCommand(long command, MAutomatorTaskData* data, MAutomatorTaskSetupDialog* dialog);
    // A broadcast of an item of the set-up dialog; true when handled (the base handles none).
    virtual Boolean DoSetupDialogProviderChanged(
        CCollaborator* provider, long code, void* info, MAutomatorTaskData* data, MAutomatorTaskSetupDialog* dialog);
    virtual void PutTo(CStream& stream);
    // A record of a newer version fails 134 and leaves the task as it was.
    virtual void GetFrom(CStream& stream);
    virtual short GetSetupDialogItemIDBase() const { return 4; }
    virtual UInt32 GetVersion() const { return 0; }
    virtual CBetterString GetTaskDescription(MAutomatorTaskData* data);
    // Runs the set-up dialog modally; true when it ended with OK.
    virtual Boolean DoSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data);
    virtual void DoCustomSetupDialog(MAutomatorTaskData* data);
    // Keeps what the dialog shows in the parameters and takes their token lists (problems go to the runner's
    // trace view); then the dialog ends with OK.
    virtual void DialogOK(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data);
    virtual void DialogCancelled(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data);
    virtual void RestoreSetupDialogSettings(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data);
    virtual void SaveSetupDialogSettings(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data);

    // The standard set-up dialog: the task's rows from the top down, then the buttons below them.
    virtual void BuildStandardSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data);
    // Moves the separator and the buttons below the last row and grows the window by as much.
    virtual void ResizeSetupDialog(MAutomatorTaskSetupDialog* dialog);
    // "Setup task “<name>”", a long name cut to 32 characters and "...".
    virtual void ChangeSetupDialogTitle(MAutomatorTaskSetupDialog* dialog);
    virtual void AddItemsToSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data);

    // The rows of a set-up dialog, each placed at the pen (layout) and moving it on. Parameter n has the item
    // GetSetupDialogItemIDBase() + n, its variable menu GetParameterPopupIDBase() + n, and its menus and
    // controls send GetClickCmdForParameter(n). A kind is kParamKindText, kParamKindNumber or kParamKindAny.
    virtual void AddParameterDescriptionToDialog(const CBetterString& text, CView* enclosure,
        MAutomatorTaskSetupDialog* dialog, short width, short lines, short layoutKind);
    virtual void AddInputParameterToDialog(short paramID, const CBetterString& description, short kind,
        const CBetterString& defaultText, CView* enclosure, MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data,
        short descriptionWidth, short fieldWidth, short descriptionLines, short fieldLines, short layoutKind);
    virtual void AddOutputParameterToDialog(short paramID, const CBetterString& description, short kind,
        CView* enclosure, MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data, short descriptionWidth,
        short menuWidth, short descriptionLines, short layoutKind);
    virtual void AddCheckBoxControlToDialog(short paramID, const CBetterString& title, short defaultValue,
        CView* enclosure, MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data, short width, short height);
    // buttonValue names the radio group: turning a button on turns off the others of the same value.
    virtual void AddRadioButtonControlToDialog(short paramID, short buttonValue, const CBetterString& title,
        short defaultValue, CView* enclosure, MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data, short width,
        short height);
    // A pop-up of the 'MENU' menuID; a missing menu fails with the Resource Manager's error.
    virtual void AddPopupControlToDialog(short paramID, short menuID, short defaultValue, CView* enclosure,
        MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data, short width, short titleAlignment);
    // A pop-up of menu, which it owns from then on (also when this fails).
    virtual void AddPopupControlToDialog(short paramID, MenuRef menu, const CBetterString& title, short defaultValue,
        CView* enclosure, MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data, short titleWidth, short width,
        short titleAlignment);
    // The parameter of a control, found or appended: a new one takes defaultValue, an existing one sets the
    // control to its value.
    virtual CParameter* CreateParameterItemForControl(
        short paramID, short defaultValue, CParamList& list, MAutomatorTaskSetupDialog* dialog);
    // The parameter of a field or output menu, found or appended; it shows its stored text (a new one the
    // default) and its menu is built.
    virtual CParameter* CreateParameterItem(short paramID, short direction, short kind,
        const CBetterString& defaultText, CParamList& list, CBetterPopupPane* popup, MAutomatorTaskSetupDialog* dialog);
    // What the dialog shows goes into the parameters: fields' texts, controls' values, outputs' variable names.
    virtual void SaveParameterItems(MAutomatorTaskSetupDialog* dialog, CParamList& list);
    // A choice from an input's menu inserts a variable's name or an operator into its field.
    virtual void DoInputParameterPopupChanged(
        CParameter& parameter, CBetterPopupPane* popup, MAutomatorTaskSetupDialog* dialog, CParamList& list);
    // "Custom..." from an output's menu asks for a variable name; the menus follow.
    virtual void DoOutputParameterPopupChanged(
        CParameter& parameter, CBetterPopupPane* popup, MAutomatorTaskSetupDialog* dialog, CParamList& list);
    virtual void UpdateParameterPopups(MAutomatorTaskSetupDialog* dialog, CParamList& list);
    virtual void UpdateParameterPopup(CBetterPopupPane* popup, CParameter& parameter, CVariableList& globals);
    virtual void UpdateInputParameterPopup(CBetterPopupPane* popup, CParameter& parameter, CVariableList& globals);
    virtual void UpdateOutputParameterPopup(CBetterPopupPane* popup, CParameter& parameter, CVariableList& globals);

    virtual long GetClickCmdForParameter(short paramID) const { return paramID + kFirstParameterClickCmd; }
    virtual short GetParameterForClickCmd(long command) const { return short(command - kFirstParameterClickCmd); }
    virtual short GetParameterPopupIDBase() const { return 1000; }

    // Hands the task to the automation runner, which owns it from then on; a task the runner does not take (or
    // that finds no runner) deletes itself. The caller must not use task afterwards.
    static void RegisterTask(MAutomatorTask* task);
    // The task's version; fails kTaskDataTooNew when version is newer.
    UInt32 CheckTaskDataVersionNotTooNew(UInt32 version) const;
    static void TraceResult(MAutomatorTaskData* data, const CBetterString& text);
    static void TraceWarning(MAutomatorTaskData* data, const CBetterString& text);
    static void TraceError(MAutomatorTaskData* data, const CBetterString& text);
    // The image document the running sequence targets, or null.
    static CBenchMainDocument* GetTargetDoc(MAutomatorTaskData* data);
    // The same through a runner's callback and its reference (selector kTaskCallbackTarget).
    static CBenchMainDocument* GetTargetDoc(TaskDataCallback callback, long reference);

    Point layout; // the pen position while the set-up dialog is built

protected:
    CBetterString itsDescription;

private:
    static void Trace(MAutomatorTaskData* data, short selector, const CBetterString& text);
    // Gives a control row's control its item and state, with its parameter found or made; the pen moves below.
    void FinishControlRow(CView* control, short paramID, short defaultValue, short height,
        MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data);

    CBetterString itsName;
    UInt32 itsTaskID;
    UInt32 itsTaskType;
    UInt32 itsIconID;
    UInt32 itsDialogID;
    CBetterString itsModuleName;
    OSType itsModuleSignature;
    OSType itsGroupID;
    CBetterString itsGroupName;
    UInt32 itsFlags;
    UInt8 itsRegistered;
};
