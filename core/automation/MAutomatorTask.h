#pragma once

// One kind of automation task: its identity, its run-time steps, its set-up and its stored record. The automation
// runner keeps the registered task objects and calls these operations with the task data of each use; built-in
// tasks and plug-in tasks derive from it and override the steps they need.

#include "automation/MAutomatorTaskData.h"
#include "foundation/CBetterString.h"

class CBenchMainDocument;
class CStream;

// What a task raises: data newer than the task, and the alert of a task without set-up.
enum : short { kTaskDataTooNew = 9506, kNoSetupAlert = 9519 };
enum : long { kSetupOK = 100, kSetupCancel = 101, kFirstParameterClickCmd = 9601 };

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
    // OK, Cancel, and the click commands of the parameters' pop-up menus; true when handled.
    virtual Boolean DoSetupDialogCommand(long command, MAutomatorTaskData* data, void* dialog);
    virtual void PutTo(CStream& stream);
    // A record of a newer version fails 134 and leaves the task as it was.
    virtual void GetFrom(CStream& stream);
    virtual short GetSetupDialogItemIDBase() const { return 4; }
    virtual UInt32 GetVersion() const { return 0; }
    virtual CBetterString GetTaskDescription(MAutomatorTaskData* data);
    // Runs the set-up dialog of the task; true when it ended with OK. The standard dialog is not available here,
    // so the base answers false.
    virtual Boolean DoSetupDialog(void* dialog, MAutomatorTaskData* data);
    virtual void DoCustomSetupDialog(MAutomatorTaskData* data);
    // Takes the parameters' token lists (problems go to the runner's trace view).
    virtual void DialogOK(void* dialog, MAutomatorTaskData* data);
    virtual void DialogCancelled(void* dialog, MAutomatorTaskData* data);
    virtual void RestoreSetupDialogSettings(void* dialog, MAutomatorTaskData* data);
    virtual void SaveSetupDialogSettings(void* dialog, MAutomatorTaskData* data);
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
