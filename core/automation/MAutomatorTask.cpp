#include "automation/MAutomatorTask.h"

#include "app/FailureReporting.h"
#include "automation/MTraceView.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/CStream.h"
#include "foundation/Failure.h"
#include "plugin-host/ApplicationPlugIns.h"
#include "plugin-host/CPlugIn.h"
#include "toolbox/ui/Dialogs.h"

namespace {

const UInt8 kTaskRecordVersion = 1;
const int kReservedRecordWords = 5;

} // namespace

MAutomatorTask::MAutomatorTask()
    : MAutomatorTask(CBetterString(), 1, 0, 0, 0, CBetterString(), 'Wkjn', 'NONE', CBetterString())
{
}

MAutomatorTask::MAutomatorTask(const CBetterString& name, UInt32 taskID, UInt32 taskType, UInt32 iconID,
    UInt32 dialogID, const CBetterString& moduleName, OSType moduleSignature, OSType groupID,
    const CBetterString& groupName)
    : layout { 0, 0 }
    , itsName(name)
    , itsTaskID(taskID)
    , itsTaskType(taskType)
    , itsIconID(iconID)
    , itsDialogID(dialogID)
    , itsModuleName(moduleName)
    , itsModuleSignature(moduleSignature)
    , itsGroupID(groupID)
    , itsGroupName(groupName)
    , itsFlags(0)
    , itsRegistered(0)
{
}

MAutomatorTask::~MAutomatorTask() = default;

Boolean MAutomatorTask::IsIconDrawnDisabled() const
{
    return itsModuleSignature == 'Wkjn' && itsTaskID == 1;
}

void MAutomatorTask::SetupDefaults(MAutomatorTaskData*)
{
}

void MAutomatorTask::PrepareTask(MAutomatorTaskData*)
{
}

void MAutomatorTask::DoTask(MAutomatorTaskData*)
{
}

void MAutomatorTask::CleanUpTask(MAutomatorTaskData*)
{
}

Boolean MAutomatorTask::SetupTask(MAutomatorTaskData* data)
{
    if (GetDlogID() == 0) {
        Alert(kNoSetupAlert, nullptr);
        return false;
    }
    try {
        CheckTaskDataVersionNotTooNew(UInt32(data->dataVersion));
        RestoreSetupDialogSettings(nullptr, data);
        return DoSetupDialog(nullptr, data);
    } catch (const CException&) {
        ReportFailure(-1, nullptr);
        return false;
    }
}

Boolean MAutomatorTask::DoSetupDialogCommand(long command, MAutomatorTaskData* data, void* dialog)
{
    switch (command) {
    case kSetupOK:
        DialogOK(dialog, data);
        return true;
    case kSetupCancel:
        DialogCancelled(dialog, data);
        return true;
    default:
        return false;
    }
}

void MAutomatorTask::PutTo(CStream& stream)
{
    stream << kTaskRecordVersion;
    itsName.PutPsz(stream);
    stream << itsTaskID << itsTaskType << itsIconID << itsDialogID;
    itsModuleName.PutPsz(stream);
    stream << UInt32(itsModuleSignature) << UInt32(itsGroupID);
    itsGroupName.PutPsz(stream);
    stream << itsFlags;
    for (int word = 0; word < kReservedRecordWords; ++word)
        stream << SInt32(0);
}

void MAutomatorTask::GetFrom(CStream& stream)
{
    UInt8 version;
    stream >> version;
    if (version > kTaskRecordVersion)
        Failure(kObjectStreamFailure, 0);
    CBetterString name, moduleName, groupName;
    UInt32 taskID, taskType, iconID, dialogID, signature, groupID, flags, reserved;
    name.GetPsz(stream);
    stream >> taskID >> taskType >> iconID >> dialogID;
    moduleName.GetPsz(stream);
    stream >> signature >> groupID;
    groupName.GetPsz(stream);
    stream >> flags;
    for (int word = 0; word < kReservedRecordWords; ++word)
        stream >> reserved;
    itsName = name;
    itsTaskID = taskID;
    itsTaskType = taskType;
    itsIconID = iconID;
    itsDialogID = dialogID;
    itsModuleName = moduleName;
    itsModuleSignature = signature;
    itsGroupID = groupID;
    itsGroupName = groupName;
    itsFlags = flags;
}

CBetterString MAutomatorTask::GetTaskDescription(MAutomatorTaskData*)
{
    return itsDescription;
}

Boolean MAutomatorTask::DoSetupDialog(void*, MAutomatorTaskData*)
{
    return false;
}

void MAutomatorTask::DoCustomSetupDialog(MAutomatorTaskData*)
{
}

void MAutomatorTask::DialogOK(void* dialog, MAutomatorTaskData* data)
{
    SaveSetupDialogSettings(dialog, data);
    MTraceView* trace = nullptr;
    data->Callback(kTaskCallbackTraceView, &trace);
    data->params.MakeTokenLists(trace);
}

void MAutomatorTask::DialogCancelled(void*, MAutomatorTaskData*)
{
}

void MAutomatorTask::RestoreSetupDialogSettings(void*, MAutomatorTaskData*)
{
}

void MAutomatorTask::SaveSetupDialogSettings(void*, MAutomatorTaskData*)
{
}

void MAutomatorTask::RegisterTask(MAutomatorTask* task)
{
    if (!task)
        return;
    try {
        CPlugIn* runner = ApplicationPlugIn(kAutomationRunner);
        if (!runner)
            runner = ApplicationPlugIn(kAutomationRunnerFallback);
        if (runner)
            runner->CallPlugIn(kAutoMsgRegisterTask, task);
    } catch (const CException&) {
        // The runner failed while taking the task: it has not taken it.
    }
    if (!task->IsRegistered())
        delete task;
}

UInt32 MAutomatorTask::CheckTaskDataVersionNotTooNew(UInt32 version) const
{
    const UInt32 own = GetVersion();
    if (own < version)
        Failure(kTaskDataTooNew, 0);
    return own;
}

void MAutomatorTask::Trace(MAutomatorTaskData* data, short selector, const CBetterString& text)
{
    if (!data)
        return;
    Str255 line;
    text.GetPStr(line);
    data->Callback(selector, line);
}

void MAutomatorTask::TraceResult(MAutomatorTaskData* data, const CBetterString& text)
{
    Trace(data, kTaskCallbackTraceResult, text);
}

void MAutomatorTask::TraceWarning(MAutomatorTaskData* data, const CBetterString& text)
{
    Trace(data, kTaskCallbackTraceWarning, text);
}

void MAutomatorTask::TraceError(MAutomatorTaskData* data, const CBetterString& text)
{
    Trace(data, kTaskCallbackTraceError, text);
}

CBenchMainDocument* MAutomatorTask::GetTargetDoc(MAutomatorTaskData* data)
{
    return data ? GetTargetDoc(data->callback, data->taskReference) : nullptr;
}

CBenchMainDocument* MAutomatorTask::GetTargetDoc(TaskDataCallback callback, long reference)
{
    if (!callback)
        return nullptr;
    AutoTargetRecord* target = nullptr;
    callback(reference, kTaskCallbackTarget, &target);
    return target ? dynamic_cast<CBenchMainDocument*>(static_cast<CCollaborator*>(target->target)) : nullptr;
}
