/*
 * Routes the automation calls for running, setting up and describing a macro task to the handler
 * for its task number. Settings live in handles as byte records with big-endian numbers, so they
 * are read and written by offset and not through a struct. DataSize decides which tasks have a
 * record: NewDefaultData creates it with its starting values, the setup panels edit it, and
 * UsableData turns away one that is too short. The constructor publishes the module and its
 * resource base in globals.
 */
#include "CMacroTasks.h"

#include "shared/entry/PlugInEntry.h"

#include "automation/MAutomatorTask.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/Failure.h"
#include "image/CLayerManager.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/Folders.h"
#include "toolbox/storage/MacMemory.h"

#include <algorithm>
#include <cctype>
#include <cstring>

CMacroTasks* gMacroTasks = nullptr;
short gRB = 0;

namespace {

constexpr size_t kFolderOffset = 4;

// Zero means that the task keeps no record, and both NewDefaultData and UsableData then return
// null. A task that gains a record needs its size here first.
Size DataSize(long taskNumber)
{
    switch (taskNumber) {
    case kTaskViewLayer:
        return kViewLayerDataSize;
    case kTaskNewLayer:
        return kNewLayerDataSize;
    case kTaskGetInfo:
        return kGetInfoDataSize;
    case kTaskSetInfo:
        return kSetInfoDataSize;
    case kTaskOpenDocument:
        return kOpenDocumentDataSize;
    case kTaskInput:
        return kInputDataSize;
    case kTaskKeyWait:
        return kKeyWaitDataSize;
    default:
        return 0;
    }
}

} // namespace

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CMacroTasks(plugIn);
}

CMacroTasks::CMacroTasks(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    gRB = GetResBase();
    gMacroTasks = this;
}

CMacroTasks::~CMacroTasks()
{
    // The global is cleared only while it still points to this module, so destroying an older
    // instance does not wipe out a newer one.
    if (gMacroTasks == this)
        gMacroTasks = nullptr;
}

Handle CMacroTasks::NewDefaultData(long taskNumber)
{
    const Size size = DataSize(taskNumber);
    if (size == 0)
        return nullptr;
    // The block starts zeroed, so the cases below set just the fields whose default is not 0.
    Handle data = NewHandleClear(size);
    FailIfNull(data);
    UInt8* bytes = reinterpret_cast<UInt8*>(*data);
    switch (taskNumber) {
    case kTaskViewLayer:
        toolbox::StoreBE16(bytes, 1);
        toolbox::StoreBE16(bytes + 4, 1);
        break;
    case kTaskNewLayer:
    case kTaskInput:
        bytes[0] = 1;
        break;
    case kTaskOpenDocument: {
        toolbox::StoreBE16(bytes, 1);
        FSSpec folder {};
        FSRef ref;
        // The folder is looked up but not created. If it is not found, the specification stays all
        // zero and is stored like that, so the record is still complete.
        if (FSFindFolder(kUserDomain, kDocumentsFolderType, kDontCreateFolder, &ref) == noErr)
            FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &folder, nullptr);
        // StoreFolder takes the handle and dereferences it afresh, so it does not depend on bytes
        // still being valid after the folder lookup.
        StoreFolder(data, folder);
        break;
    }
    case kTaskKeyWait:
        toolbox::StoreBE16(bytes, 1);
        break;
    default:
        break;
    }
    return data;
}

// A longer record is accepted and a shorter one refused, so callers can read up to the task's size
// without further checks. A handle whose block is gone, with a null master pointer, is refused as
// well.
Handle CMacroTasks::UsableData(Handle data, long taskNumber)
{
    const Size size = DataSize(taskNumber);
    if (!data || !*data || size == 0 || GetHandleSize(data) < size)
        return nullptr;
    return data;
}

// The length of data is not checked here, so it must already have passed UsableData for the
// open-document task. From byte 4 the record holds the volume in two bytes, the parent ID in four,
// then the name.
FSSpec CMacroTasks::StoredFolder(Handle data)
{
    const UInt8* bytes = reinterpret_cast<const UInt8*>(*data) + kFolderOffset;
    FSSpec folder {};
    // The cast restores the sign: volume -100 is stored as 0xFF9C and comes back as -100.
    folder.vRefNum = FSVolumeRefNum(toolbox::LoadBE16(bytes));
    folder.parID = SInt32(toolbox::LoadBE32(bytes + 2));
    std::memcpy(folder.name, bytes + 6, sizeof folder.name);
    // The first byte of a Pascal string is its length and must leave room for itself: in a 64-byte
    // field 63 is the longest. A larger value means a damaged record, and an empty specification
    // is returned instead.
    if (folder.name[0] >= sizeof folder.name)
        return FSSpec {};
    return folder;
}

void CMacroTasks::StoreFolder(Handle data, const FSSpec& folder)
{
    UInt8* bytes = reinterpret_cast<UInt8*>(*data) + kFolderOffset;
    toolbox::StoreBE16(bytes, UInt16(folder.vRefNum));
    toolbox::StoreBE32(bytes + 2, UInt32(folder.parID));
    std::memcpy(bytes + 6, folder.name, sizeof folder.name);
}

void CMacroTasks::AutoPrepareFunction(taskExecuteRec*)
{
}

void CMacroTasks::AutoCleanUpFunction(taskExecuteRec*)
{
}

void CMacroTasks::AutoExitSetupPanel(taskSetupRec*)
{
}

void CMacroTasks::AutoDoFunction(taskExecuteRec* task)
{
    if (!task)
        return;
    switch (task->taskNumber) {
    case kTaskViewLayer:
        return DoViewLayer(task);
    case kTaskNewLayer:
        return DoNewLayer(task);
    case kTaskGetInfo:
        return DoGetInfo(task);
    case kTaskSetInfo:
        return DoSetInfo(task);
    case kTaskLayerCount:
        return DoGetLayerCount(task);
    case kTaskDeleteLayer:
        return DoDeleteCurrentLayer(task);
    case kTaskSetUserData:
        return DoSetLayerUserData(task);
    case kTaskGetUserData:
        return DoGetLayerUserData(task);
    case kTaskWavelengthLUT:
        return DoWavelengthLUT(task);
    case kTaskCloseDocument:
        return DoCloseImageDoc(task);
    case kTaskSubroutine:
        return DoSubroutine(task);
    case kTaskOpenDocument:
        return DoOpenDocument(task);
    case kTaskInput:
        return DoInputTask(task);
    case kTaskGetAutoTime:
        return DoGetAutoTime(task);
    case kTaskResetAutoTime:
        return DoResetAutoTime(task);
    // These two are not carried out here but passed to the runner through its callback, without
    // data. With no callback, nothing happens.
    case kTaskRunnerSelector13:
    case kTaskRunnerSelector14:
        if (task->callback)
            task->callback(task->callbackReference,
                task->taskNumber == kTaskRunnerSelector13 ? kTaskCallbackRunnerSelector13
                                                          : kTaskCallbackRunnerSelector14,
                nullptr);
        return;
    case kTaskKeyWait:
        return DoKeyWait(task);
    case kTaskROIToBinary:
        return DoROIToBinary(task);
    case kTaskCopyVariable:
        return DoCopyVariable(task);
    case kTaskPasteVariable:
        return DoPasteVariable(task);
    case kTaskWavelengthLUTSelected:
        return DoWavelengthLUTSelected(task);
    case kTaskCloneCurrentLayer:
        return DoCloneCurrentLayer(task);
    case kTaskCloneSelectedLayers:
        return DoCloneSelectedLayers(task);
    case kTaskSetMultipleUserData:
        return DoSetMultipleUserData(task);
    case kTaskGetMultipleUserData:
        return DoGetMultipleUserData(task);
    default:
        return;
    }
}

// Layer count and subroutine get their settings set to null explicitly. For other tasks without a
// record, NewDefaultData returns null and settings keeps the value it came with.
void CMacroTasks::AutoSetupDefaultState(taskSetupRec* setup)
{
    if (!setup)
        return;
    const long taskNumber = setup->header[0];
    if (taskNumber == kTaskLayerCount || taskNumber == kTaskSubroutine) {
        setup->settings = nullptr;
        return;
    }
    if (Handle data = NewDefaultData(taskNumber))
        setup->settings = data;
}

void CMacroTasks::AutoEnterSetupPanel(taskSetupRec* setup)
{
    if (!setup || !setup->dialog)
        return;
    switch (setup->header[0]) {
    case kTaskViewLayer:
        return EnterSetupViewLayer(setup);
    case kTaskNewLayer:
        return EnterSetupNewLayer(setup);
    case kTaskGetInfo:
        return EnterSetupGetInfo(setup);
    case kTaskSetInfo:
        return EnterSetupSetInfo(setup);
    case kTaskSubroutine:
        return EnterSetupSubroutine(setup);
    case kTaskOpenDocument:
        return EnterSetupOpenDocument(setup);
    case kTaskInput:
        return EnterSetupInput(setup);
    case kTaskKeyWait:
        return EnterSetupKeyWait(setup);
    default:
        return;
    }
}

void CMacroTasks::AutoClickSetupPanel(taskSetupRec* setup)
{
    if (!setup || !setup->dialog)
        return;
    switch (setup->header[0]) {
    case kTaskViewLayer:
        return ClickSetupViewLayer(setup);
    case kTaskGetInfo:
        return ClickSetupGetInfo(setup);
    case kTaskSetInfo:
        return ClickSetupSetInfo(setup);
    case kTaskSubroutine:
        return ClickSetupSubroutine(setup);
    case kTaskOpenDocument:
        return ClickSetupOpenDocument(setup);
    case kTaskInput:
        return ClickSetupInput(setup);
    case kTaskKeyWait:
        return ClickSetupKeyWait(setup);
    default:
        return;
    }
}

// The subroutine task has enter and click handlers but no case here, so accepting its panel stores
// nothing at this point.
void CMacroTasks::AutoAcceptSetupPanel(taskSetupRec* setup)
{
    if (!setup || !setup->dialog)
        return;
    switch (setup->header[0]) {
    case kTaskViewLayer:
        return AcceptSetupViewLayer(setup);
    case kTaskNewLayer:
        return AcceptSetupNewLayer(setup);
    case kTaskGetInfo:
        return AcceptSetupGetInfo(setup);
    case kTaskSetInfo:
        return AcceptSetupSetInfo(setup);
    case kTaskOpenDocument:
        return AcceptSetupOpenDocument(setup);
    case kTaskInput:
        return AcceptSetupInput(setup);
    case kTaskKeyWait:
        return AcceptSetupKeyWait(setup);
    default:
        return;
    }
}

void CMacroTasks::AutoTaskDescription(taskSetupRec* setup)
{
    if (!setup || !setup->description)
        return;
    // For these tasks the description is left as the caller set it, not emptied.
    switch (setup->header[0]) {
    case kTaskDeleteLayer:
    case kTaskCloseDocument:
    case kTaskSubroutine:
    case kTaskResetAutoTime:
    case kTaskRunnerSelector13:
    case kTaskRunnerSelector14:
    case kTaskCloneSelectedLayers:
        return;
    default:
        break;
    }
    const std::string text = Description(setup);
    // An empty text normally leaves the caller's description alone. The two info tasks write
    // theirs even when empty, which clears any earlier text.
    if (!text.empty() || setup->header[0] == kTaskGetInfo || setup->header[0] == kTaskSetInfo)
        *setup->description = CBetterString(text.c_str());
}

CBenchMainDocument* CMacroTasks::GetTargetDoc(taskExecuteRec* task)
{
    return task ? MAutomatorTask::GetTargetDoc(task->callback, task->callbackReference) : nullptr;
}

// Forces value into low to high and tells whether it had to change: 300 with the range 0 to 255
// becomes 255 and returns true, 255 returns false. low must not exceed high, as std::clamp
// requires.
bool CMacroTasks::CheckRange(long& value, long low, long high)
{
    const long clamped = std::clamp(value, low, high);
    const bool changed = clamped != value;
    value = clamped;
    return changed;
}

// Mode 2 steps down from the top layer and falls back to the first layer when there is none below.
// Any mode other than 1, 2 and 4 steps up and wraps round to the bottom layer. The manager must
// not be null.
CLayer* CMacroTasks::FindStartLayer(CLayerManager* manager, short mode)
{
    switch (mode) {
    case 1:
        return manager->GetFirstLayer();
    case 2:
        if (CLayer* below = manager->GetLayerBelow(manager->GetTopLayer()))
            return below;
        return manager->GetFirstLayer();
    case 4:
        return manager->GetLastAddedLayer();
    default:
        if (CLayer* above = manager->GetLayerAbove(manager->GetTopLayer()))
            return above;
        return manager->GetBottomLayer();
    }
}

// Keys without a visible character are named by their virtual key code, whatever the character is;
// the rest show the character in capitals. Results begin with a space: code 36 gives " Return",
// and code 0 with character a gives " A". As character is unsigned, toupper never receives a
// negative value.
std::string CMacroTasks::KeyString(UInt8 keyCode, UInt8 character)
{
    static const struct {
        UInt8 code;
        const char* name;
    } names[] = { { 36, " Return" }, { 48, " Tab" }, { 49, " Space" }, { 51, " Back Space" }, { 53, " Escape" },
        { 71, " Clear" }, { 76, " Enter" }, { 96, " F5" }, { 97, " F6" }, { 98, " F7" }, { 99, " F3" }, { 100, " F8" },
        { 101, " F9" }, { 103, " F11" }, { 105, " F13" }, { 107, " F14" }, { 109, " F10" }, { 111, " F12" },
        { 113, " F15" }, { 114, " Help" }, { 115, " Home" }, { 116, " Page up" }, { 117, " Forward delete" },
        { 118, " F4" }, { 119, " End" }, { 120, " F2" }, { 121, " Page down" }, { 122, " F1" }, { 123, " Left cursor" },
        { 124, " Right cursor" }, { 125, " Down Cursor" }, { 126, " Up cursor" } };
    for (const auto& entry : names)
        if (entry.code == keyCode)
            return entry.name;
    return std::string(" ") + char(std::toupper(character));
}
