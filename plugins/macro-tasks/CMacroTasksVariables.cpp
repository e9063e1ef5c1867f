// The tasks on the runner's variables and services: user data, sub-sequences, questions, the clock, keys and
// the clipboard.

#include "CMacroTasks.h"

#include "CKeyWaitTaskDlg.h"
#include "shared/entry/TaskTexts.h"
#include "shared/entry/TaskValues.h"

#include "app/CDoranthApp.h"
#include "automation/CParamList.h"
#include "automation/MSetSelectedLayersUserDataAutoTask.h"
#include "controls/CQuorvexDLOGDirector.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/CThread.h"
#include "foundation/CVariable.h"
#include "foundation/Failure.h"
#include "foundation/MFileSpec.h"
#include "foundation/MProcessEventsMutexLock.h"
#include "foundation/ScopeGuard.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/events/Events.h"
#include "toolbox/events/Processes.h"
#include "toolbox/storage/Aliases.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CApplication.h"
#include "views/CClipboard.h"

#include <cstring>

namespace {

// Runs the tasks that exchange data with the runner. Each method fetches its numbered parameters
// as variables and its options from task->settings, and reaches the runner's own services through
// task->callback, which may be null. A missing parameter makes some tasks do nothing, while those
// that cannot work without it raise a Failure. The user data tasks share one path to the target's
// current layer, and the key task polls the keyboard until it may go on or is told to stop.
constexpr short kUserDataFieldNames = 10505;
// Parameter n of the two tasks for multiple fields belongs to text n of the name list, so this
// count and the list have to agree.
constexpr short kUserDataFieldCount = 13;
constexpr short kSequenceFolderNames = 9517;
// Caps Lock reads as down for as long as it is locked, so counting it would end a wait for any key
// at once.
constexpr UInt8 kCapsLockKey = 57;
constexpr short kQuestionItem = 3, kAnswerItem = 4;
constexpr OSType kTextScrap = 'TEXT';

// The current layer of the target document; null without a target.
CLayer* TargetCurrentLayer(taskExecuteRec* task, CBenchMainDocument** document)
{
    // TargetLayers also fills in the document, which the callers that change the layer need for
    // SetChanged.
    CLayerManager* manager = gMacroTasks->TargetLayers(task, *document);
    return manager ? CMacroTasks::RequiredCurrentLayer(manager) : nullptr;
}

CBetterString FieldName(short n)
{
    return CBetterString(ModuleText(gMacroTasks, kUserDataFieldNames, n).c_str());
}

void Attach(CLayer* layer, const CVariable& value, const CBetterString& name)
{
    std::unique_ptr<CVariable> item = MSetSelectedLayersUserDataAutoTask::ItemOf(value, name);
    // Ownership passes to the layer only once the call has returned. If it fails, the unique_ptr
    // still holds the item and frees it.
    layer->AttachUserData(item.get());
    item.release();
}

// Each byte of the map covers eight keys, lowest bit first. Code 0x24 is 36: 36 / 8 = 4 and 36 % 8
// = 4, so bit 4 of byte 4. The code must be below 128, or the read goes past the 16 bytes of the
// map.
bool KeyIsDown(const KeyMap keys, UInt8 code)
{
    const UInt8* bytes = reinterpret_cast<const UInt8*>(keys);
    return (bytes[code / 8] >> (code % 8)) & 1;
}

bool AnyKeyDown()
{
    KeyMap keys;
    for (UInt8 code = 0; code < 128; ++code) {
        if (code == kCapsLockKey)
            continue;
        // The map is read afresh for each code, so a key pressed during the scan is still found if
        // its code is yet to come.
        GetKeys(keys);
        if (KeyIsDown(keys, code))
            return true;
    }
    return false;
}

// The sequence file named as the missing alias target, in the sequences' own folder; a leaf name only.
FSSpec FallbackSequenceFile(AliasHandle alias)
{
    Str63 leaf = { 0 };
    // Every way this search can fail ends in fnfErr, the same error that led to it.
    if (GetAliasInfo(alias, asiAliasName, leaf) != noErr)
        Failure(fnfErr, 0);
    const std::string name(reinterpret_cast<const char*>(leaf + 1), leaf[0]);
    auto* application = dynamic_cast<CDoranthApp*>(gApplication);
    FSSpec folder {};
    // The name comes from stored settings and is joined to a folder, so anything that could lead
    // out of that folder is refused. The order matters too: the application is tested before it is
    // asked for the folder.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos || !application
        || !application->GetSubFolder(CBetterString(ModuleText(gMacroTasks, kSequenceFolderNames, 1).c_str()), &folder))
        Failure(fnfErr, 0);
    MFileSpec file(MFileSpec(folder), CBetterString(name.c_str()));
    // A folder with the right name does not count as the sequence file.
    if (!file.DoesExist() || file.IsDirectory())
        Failure(fnfErr, 0);
    return file.GetResolvedFSSpec(false);
}

} // namespace

// Parameter 1 is the value and parameter 2 the name. If either or the layer is missing, nothing
// changes and the document is not marked.
void CMacroTasks::DoSetLayerUserData(taskExecuteRec* task)
{
    CBenchMainDocument* document = nullptr;
    CLayer* layer = TargetCurrentLayer(task, &document);
    CVariable* value = TaskParameter(task, 1);
    CVariable* name = TaskParameter(task, 2);
    if (!layer || !value || !name)
        return;
    Attach(layer, *value, VariableText(*name));
    document->SetChanged(true);
}

// Here parameter 1 is the name and parameter 2 receives the value. When the layer has no data of
// that name, the variable keeps what it had.
void CMacroTasks::DoGetLayerUserData(taskExecuteRec* task)
{
    CBenchMainDocument* document = nullptr;
    CLayer* layer = TargetCurrentLayer(task, &document);
    CVariable* name = TaskParameter(task, 1);
    CVariable* result = TaskParameter(task, 2);
    if (!layer || !name || !result)
        return;
    if (CVariable* found = layer->GetUserDataByName(VariableText(*name)))
        *result = *found;
}

void CMacroTasks::DoSetMultipleUserData(taskExecuteRec* task)
{
    CBenchMainDocument* document = nullptr;
    CLayer* layer = TargetCurrentLayer(task, &document);
    if (!layer)
        return;
    // Tested before anything is attached, so a missing name list cannot leave values on the layer
    // under empty names.
    if (FieldName(1).length() == 0)
        Failure(resNotFound, 0);
    for (short n = 1; n <= kUserDataFieldCount; ++n)
        if (CVariable* value = TaskParameter(task, n))
            Attach(layer, *value, FieldName(n));
    document->SetChanged(true);
}

void CMacroTasks::DoGetMultipleUserData(taskExecuteRec* task)
{
    CBenchMainDocument* document = nullptr;
    CLayer* layer = TargetCurrentLayer(task, &document);
    if (!layer)
        return;
    for (short n = 1; n <= kUserDataFieldCount; ++n) {
        CVariable* result = TaskParameter(task, n);
        if (!result)
            continue;
        // A field the layer does not have leaves its variable unchanged instead of emptying it.
        if (CVariable* found = layer->GetUserDataByName(FieldName(n)))
            *result = *found;
    }
}

void CMacroTasks::DoSubroutine(taskExecuteRec* task)
{
    // The settings are the alias that ChooseSubroutineFile stored, not a byte record, so
    // UsableData plays no part here.
    auto* alias = reinterpret_cast<AliasHandle>(task->settings);
    if (!alias || !*alias)
        Failure(gRB + kMacroErrNoSequenceFile, 0);
    FSSpec file {};
    Boolean changed = false;
    const OSErr resolved = ResolveAlias(nullptr, alias, &file, &changed);
    // Only a file that was not found is looked for by name in the sequences' folder; any other
    // error ends the task as it is.
    if (resolved == fnfErr)
        file = FallbackSequenceFile(alias);
    else if (resolved != noErr)
        Failure(resolved, 0);
    if (!task->callback)
        return;
    // The runner gets the address of a local, which is valid during the call only. A non-zero
    // answer from the sub-sequence becomes this task's failure.
    if (const short result = task->callback(task->callbackReference, kTaskCallbackRunSubroutine, &file))
        Failure(result, 0);
}

void CMacroTasks::DoInputTask(taskExecuteRec* task)
{
    // Held until the method is left, whether by return or by failure, and so for as long as the
    // dialog is open.
    MProcessEventsMutexLock lock;
    // Checked before the dialog opens, so nobody is asked a question whose answer has nowhere to
    // go.
    CVariable* answer = TaskParameter(task, 2);
    if (!answer)
        Failure(gRB + kMacroErrNoAnswerVariable, 0);
    CQuorvexDLOGDirector dialog(short(gRB + kMacroInputDialog), gApplication, GetPlugIn(), nullptr);
    // The question is optional: without it the dialog keeps its own text and no message is sent.
    if (CVariable* question = TaskParameter(task, 1)) {
        const CBetterString text = VariableText(*question);
        dialog.SetTextItemText(kQuestionItem, text);
        std::string line = ModuleText(this, short(gRB + kMacroInputTexts), 1);
        ReplaceFirst(line, "%1", std::string(text.View()));
        SendTaskText(task, kTaskCallbackMessage, line);
    }
    Handle data = UsableData(task->settings, kTaskInput);
    CVariable* fallback = TaskParameter(task, 3);
    // With a non-zero first byte the answer starts as the variable's present value. Otherwise
    // parameter 3 supplies it, if given.
    if (data && (*data)[0])
        dialog.SetTextItemText(kAnswerItem, VariableText(*answer));
    else if (fallback)
        dialog.SetTextItemText(kAnswerItem, VariableText(*fallback));
    if (task->callback) {
        Rect zoom {};
        // The rectangle is taken over only when the runner supplies one. It has to be set before
        // DoModalDialog.
        if (task->callback(task->callbackReference, kTaskCallbackGetDialogRect, &zoom) == noErr)
            gDialogZoomRect = zoom;
    }
    const long command = dialog.DoModalDialog(kOKCommand);
    InitCursor();
    // On cancelling, the runner is told first and then the failure is raised. The answer variable
    // has not been written by then and keeps its value.
    if (command != kOKCommand) {
        if (task->callback)
            task->callback(task->callbackReference, kTaskCallbackUserCancelled, nullptr);
        Failure(gRB + kMacroErrQuestionCancelled, 0);
    }
    CBetterString given;
    dialog.GetTextItemText(kAnswerItem, given);
    *answer = given;
    std::string line = ModuleText(this, short(gRB + kMacroInputTexts), 2);
    ReplaceFirst(line, "%1", std::string(given.View()));
    SendTaskText(task, kTaskCallbackMessage, line);
}

void CMacroTasks::DoGetAutoTime(taskExecuteRec* task)
{
    // The output variable is required, but the callback is not: without one the time is reported
    // as 0.
    CVariable* seconds = TaskParameter(task, 1);
    if (!seconds)
        Failure(gRB + kMacroErrNoOutputVariable, 0);
    double clock = 0;
    if (task->callback)
        if (const short result = task->callback(task->callbackReference, kTaskCallbackGetAutoTime, &clock))
            Failure(result, 0);
    *seconds = clock;
}

void CMacroTasks::DoResetAutoTime(taskExecuteRec* task)
{
    if (task->callback)
        if (const short result = task->callback(task->callbackReference, kTaskCallbackResetAutoTime, nullptr))
            Failure(result, 0);
}

void CMacroTasks::DoKeyWait(taskExecuteRec* task)
{
    Handle data = UsableData(task->settings, kTaskKeyWait);
    // These starting values apply when there is no usable record: the task then waits for any key.
    short mode = 1;
    UInt8 code = 0;
    bool defined = false;
    if (data) {
        const UInt8* bytes = reinterpret_cast<const UInt8*>(*data);
        mode = short(toolbox::LoadBE16(bytes));
        // The same offsets as in the set-up panel: the mode in bytes 0 and 1, the key code in byte
        // 2 and the defined flag in byte 260.
        code = bytes[2];
        defined = bytes[260] != 0;
    }
    // Key codes beyond the key map's 128 keys can never be down: such a record waits for any key.
    if (code >= 128)
        defined = false;
    // Without a screen no key can ever be pressed: the wait would never end.
    if (toolbox::Unattended()) {
        toolbox::NoteUnattendedAnswer("the wait for a key", "given up, no key can be pressed");
        Failure(gRB + kMacroErrNobodyAtKeyboard, 0);
    }
    // Looks at the state of the keys, not at events, so a key already held down when the task
    // starts ends the wait on the first pass.
    for (;;) {
        bool waiting = false;
        // Mode 2 with a defined key waits for that key alone. Mode 1, and mode 2 without a key,
        // wait for any key but Caps Lock. Any other mode leaves waiting false and returns after
        // one pass.
        if (mode == 2 && defined) {
            KeyMap keys;
            GetKeys(keys);
            waiting = !KeyIsDown(keys, code);
        } else if (mode == 1 || mode == 2)
            waiting = !AnyKeyDown();
        // Stays 0 when there is no callback, so then only a key can end the loop.
        UInt8 stop = 0;
        if (task->callback)
            task->callback(task->callbackReference, kTaskCallbackPollStop, &stop);
        if (!waiting || stop)
            return;
        // Gives other threads a turn between two looks at the keyboard.
        CThread::Yield(0);
    }
}

void CMacroTasks::DoCopyVariable(taskExecuteRec* task)
{
    CVariable* value = TaskParameter(task, 1);
    if (!value || !gClipboard)
        return;
    const CBetterString& text = value->GetAsCString();
    // An empty value returns before EmptyScrap, so the clipboard keeps what it had.
    if (text.length() == 0)
        return;
    Handle bytes = NewHandle(Size(text.length()));
    FailIfNull(bytes);
    // The handle still belongs to this method after PutData, and the guard disposes of it on
    // failure as well.
    ScopeGuard dispose([&] { DisposeHandle(bytes); });
    std::memcpy(*bytes, text.View().data(), size_t(text.length()));
    // Emptied first, so that no other kind of data from an earlier copy stays beside the new text.
    gClipboard->EmptyScrap();
    gClipboard->PutData(kTextScrap, bytes);
}

void CMacroTasks::DoPasteVariable(taskExecuteRec* task)
{
    CVariable* result = TaskParameter(task, 1);
    if (!result)
        Failure(gRB + kMacroErrNoOutputVariable, 0);
    Handle text = nullptr;
    if (!gClipboard || !gClipboard->GetData(kTextScrap, &text) || !text)
        Failure(gRB + kMacroErrNoClipboardText, 0);
    // The handle that GetData returned is disposed of here, once its bytes have been copied into
    // the string.
    ScopeGuard dispose([&] { DisposeHandle(text); });
    CBetterString pasted;
    // The length comes from the handle's size, as clipboard text has no terminating zero.
    pasted.SetFromHandle(text, GetHandleSize(text));
    *result = pasted;
}
