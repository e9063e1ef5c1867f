/*
 * Runs automation tasks on an image document's layers: selecting them by name, type or index
 * position, selecting all, counting the selection and deleting it. The three matching tasks keep a
 * big-endian record with a 16-bit qualifier, a 16-bit layer type for the type task only, and two
 * flag bytes. The setup panel methods translate between that record and dialog item numbers, and
 * at run time AutoDoFunction leads to SelectMatching, which applies it. An unusable record makes a
 * matching task do nothing, while the panel replaces it with defaults. The constructor sets gRB,
 * the base of the error, text and menu numbers, so an instance has to exist before these are used.
 */
#include "CMacroTasksExtra.h"

#include "shared/entry/PlugInEntry.h"
#include "shared/entry/TaskPanel.h"
#include "shared/entry/TaskTexts.h"
#include "shared/entry/TaskValues.h"

#include "automation/CParamList.h"
#include "automation/MAutomatorTask.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/CVariable.h"
#include "foundation/Failure.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"

#include <cstring>

CMacroTasksExtra* gMacroTasksExtra = nullptr;
short gRB = 0;

namespace {

// The locked and unlocked masks are kSelected with one more bit, 0x40000000 or 0x20000000.
// kEveryLayer has none of these three top bits, so it asks neither for selection nor for a lock
// state.
constexpr unsigned long kSelectedUnlocked = 0xA0003FFF, kSelectedLocked = 0xC0003FFF, kSelected = 0x80003FFF,
                        kEveryLayer = 0x1FFFFFFF;
// The index-position qualifiers of the panel's items, and the layer types of the type pop-up's items.
constexpr short kIndexQualifiers[] = { 4, 5, 7, 8, 9, 10, 14, 15, 16, 17, 18 };
// An item's position is its place in the table, so the order has to follow the pop-up: item 3 is
// type 4, because code 3 is left out.
constexpr short kTypeCodes[] = { 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15, 16, 17 };
constexpr short kLockedText = 1;

// A size of 0 marks a task without a settings record, and callers use it as that test.
Size DataSize(long taskNumber)
{
    switch (taskNumber) {
    case kTaskSelectByName:
        return kSelectByNameSize;
    case kTaskSelectByType:
        return kSelectByTypeSize;
    case kTaskSelectByIndex:
        return kSelectByIndexSize;
    default:
        return 0;
    }
}

// Where the two flags of a selection record are.
size_t FlagsAt(long taskNumber)
{
    // The type record holds the layer type in bytes 2 and 3, so its flags are at 4 and 5. In the
    // other two records they follow the qualifier at 2 and 3.
    return taskNumber == kTaskSelectByType ? 4 : 2;
}

// Turns a stored code into a 1-based item: index qualifier 7 is third in its table and gives 3. A
// code that is not in the table gives item 1.
template <size_t N> short ItemOfCode(const short (&codes)[N], short code)
{
    for (size_t n = 0; n < N; ++n)
        if (codes[n] == code)
            return short(n + 1);
    return 1;
}

// The way back from item to code: item 3 of the index qualifiers gives 7. Item 0 or one past the
// end gives the first code, so the table is not read out of range.
template <size_t N> short CodeOfItem(const short (&codes)[N], long item)
{
    return item >= 1 && item <= long(N) ? codes[item - 1] : codes[0];
}

// Callers use the result without a null test, so a missing parameter has to end in Failure here.
CVariable* RequiredParam(const taskExecuteRec* task, short id)
{
    CVariable* variable = TaskParameter(task, id);
    if (!variable)
        Failure(gRB + kExtraErrNoParameter, 0);
    return variable;
}

} // namespace

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CMacroTasksExtra(plugIn);
}

CMacroTasksExtra::CMacroTasksExtra(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    gRB = GetResBase();
    gMacroTasksExtra = this;
}

CMacroTasksExtra::~CMacroTasksExtra()
{
    // A newer instance may have taken the pointer over, and it must not lose it when an older one
    // goes.
    if (gMacroTasksExtra == this)
        gMacroTasksExtra = nullptr;
}

Handle CMacroTasksExtra::NewDefaultData(long taskNumber)
{
    const Size size = DataSize(taskNumber);
    if (size == 0)
        return nullptr;
    Handle data = NewHandleClear(size);
    FailIfNull(data);
    // The cleared handle leaves both flags off. The start qualifier is the first panel item in
    // each case: 1 for names, while for types and index positions the first item is code 4.
    toolbox::StoreBE16(*data, taskNumber == kTaskSelectByName ? 1 : 4);
    return data;
}

Handle CMacroTasksExtra::UsableData(Handle data, long taskNumber)
{
    const Size size = DataSize(taskNumber);
    // A longer record passes, since only the leading bytes are read. The result is the caller's
    // own handle, not a copy, so it must not be disposed of separately.
    return data && *data && size && GetHandleSize(data) >= size ? data : nullptr;
}

CBenchMainDocument* CMacroTasksExtra::GetTargetDoc(taskExecuteRec* task)
{
    return task ? MAutomatorTask::GetTargetDoc(task->callback, task->callbackReference) : nullptr;
}

void CMacroTasksExtra::AutoPrepareFunction(taskExecuteRec*)
{
}

void CMacroTasksExtra::AutoCleanUpFunction(taskExecuteRec*)
{
}

void CMacroTasksExtra::AutoClickSetupPanel(taskSetupRec*)
{
}

void CMacroTasksExtra::AutoExitSetupPanel(taskSetupRec*)
{
}

void CMacroTasksExtra::AutoDoFunction(taskExecuteRec* task)
{
    if (!task)
        return;
    switch (task->taskNumber) {
    case kTaskSelectByName:
        return DoSelectLayersByName(task);
    case kTaskSelectByType:
        return DoSelectLayersByType(task);
    case kTaskSelectByIndex:
        return DoSelectLayersByIndexPosition(task);
    case kTaskDeleteSelected:
        return DoDeleteSelectedLayers(task);
    case kTaskCountSelected:
        return DoGetSelectedLayerCount(task);
    case kTaskSelectAll:
        return DoSelectAllLayers(task);
    default:
        return;
    }
}

// The value is read according to the property, so its type has to fit: a Str255 for a name, an
// SInt16 for a type, an SInt32 for a position.
void CMacroTasksExtra::SelectMatching(
    taskExecuteRec* task, short property, short qualifier, void* value, size_t flagsAt)
{
    CBenchMainDocument* document = GetTargetDoc(task);
    CLayerManager* manager = document ? document->GetLayerManager() : nullptr;
    Handle data = UsableData(task->settings, task->taskNumber);
    if (!manager || !data)
        return;
    const bool withinSelection = (*data)[flagsAt] != 0;
    const bool leaveSelection = (*data)[flagsAt + 1] != 0;
    // The changes run as one ChangeSelection, with layers numbered from 1.
    manager->ChangeSelection([&] {
        for (long n = 1; n <= manager->CountLayers(); ++n) {
            CLayer* layer = manager->GetNthLayer(n);
            const bool matches = manager->LayerMatches(layer, property, qualifier, value);
            // With A and B selected and B and C matching, no flag gives B and C. Searching within
            // the selection gives B, leaving the selection gives A, B and C, and both flags
            // together change nothing.
            if (layer->IsSelected() && !matches && !leaveSelection)
                layer->Deselect();
            else if (!layer->IsSelected() && matches && !withinSelection)
                layer->Select();
        }
    });
}

void CMacroTasksExtra::DoSelectLayersByName(taskExecuteRec* task)
{
    Str255 name;
    // The parameter is fetched before the record is looked at, so a missing one fails the task
    // even when the settings are unusable.
    RequiredParam(task, 1)->GetAsStr255(name);
    Handle data = UsableData(task->settings, kTaskSelectByName);
    if (data)
        SelectMatching(task, kPropName, short(toolbox::LoadBE16(*data)), name, FlagsAt(kTaskSelectByName));
}

void CMacroTasksExtra::DoSelectLayersByType(taskExecuteRec* task)
{
    Handle data = UsableData(task->settings, kTaskSelectByType);
    if (!data)
        return;
    SInt16 type = SInt16(toolbox::LoadBE16(*data + 2));
    SelectMatching(task, kPropType, short(toolbox::LoadBE16(*data)), &type, FlagsAt(kTaskSelectByType));
}

void CMacroTasksExtra::DoSelectLayersByIndexPosition(taskExecuteRec* task)
{
    // The parameter is read as a double and turned into the 32-bit integer whose address
    // SelectMatching expects for a position.
    SInt32 position = SaturatedInteger<SInt32>(RequiredParam(task, 1)->GetAsDouble());
    Handle data = UsableData(task->settings, kTaskSelectByIndex);
    if (data)
        SelectMatching(task, kPropPosition, short(toolbox::LoadBE16(*data)), &position, FlagsAt(kTaskSelectByIndex));
}

void CMacroTasksExtra::DoDeleteSelectedLayers(taskExecuteRec* task)
{
    CBenchMainDocument* document = GetTargetDoc(task);
    CLayerManager* manager = document ? document->GetLayerManager() : nullptr;
    if (!manager)
        return;
    // One walk down the list: each next layer is found before the one above it goes.
    CLayer* layer = manager->GetLayerBelow(nullptr, kSelectedUnlocked);
    while (layer) {
        CLayer* next = manager->GetLayerBelow(layer, kSelectedUnlocked);
        // The manager gives the layer up before it is deleted, so it does not hold a pointer to a
        // destroyed layer.
        manager->RemoveLayer(layer, true);
        delete layer;
        layer = next;
    }
    // The walk passes over locked layers, so selected ones are still there, and the task reports
    // them in a trace text instead of failing.
    if (manager->CountLayers(kSelectedLocked) > 0)
        SendTaskText(task, kTaskCallbackTraceResult, ModuleText(this, short(gRB + kExtraTexts), kLockedText));
    manager->RefreshEnclosure();
    // Reached even when no layer was removed, so the document then counts as changed too.
    document->SetChanged(true);
}

void CMacroTasksExtra::DoGetSelectedLayerCount(taskExecuteRec* task)
{
    CVariable* count = RequiredParam(task, 1);
    CBenchMainDocument* document = GetTargetDoc(task);
    // Without a document the variable keeps its earlier value and is not set to 0.
    if (CLayerManager* manager = document ? document->GetLayerManager() : nullptr)
        *count = double(manager->CountLayers(kSelected));
}

void CMacroTasksExtra::DoSelectAllLayers(taskExecuteRec* task)
{
    CBenchMainDocument* document = GetTargetDoc(task);
    CLayerManager* manager = document ? document->GetLayerManager() : nullptr;
    if (!manager)
        return;
    // The palette follows the whole selection at once.
    manager->ChangeSelection([manager] {
        // Layers are only added here, so one that fails the mask keeps the state it had.
        for (long n = 1; n <= manager->CountLayers(); ++n)
            if (CLayer* layer = manager->GetNthLayer(n); manager->LayerMatches(layer, kEveryLayer))
                layer->Select();
    });
}

void CMacroTasksExtra::AutoSetupDefaultState(taskSetupRec* setup)
{
    if (!setup)
        return;
    // Tasks without a record get null here, and their settings stay as they were.
    if (Handle data = NewDefaultData(setup->header[0]))
        setup->settings = data;
}

// ---- Panels: 1 the qualifier, 2 the type (task 2), 3 search within the selection, 4 leave the selection ----

UInt8* CMacroTasksExtra::PanelRecord(taskSetupRec* setup) const
{
    // Only for tasks that have a record: for others NewDefaultData gives null and the return below
    // would go through it. The callers check DataSize first.
    if (!UsableData(setup->settings, setup->header[0])) {
        Handle fresh = NewDefaultData(setup->header[0]);
        // The old handle goes after the new one exists, so a failed allocation leaves the setup
        // with the settings it had.
        if (setup->settings)
            DisposeHandle(setup->settings);
        setup->settings = fresh;
    }
    // The pointer leads into the handle's block and holds only while that block is neither resized
    // nor disposed of.
    return reinterpret_cast<UInt8*>(*setup->settings);
}

void CMacroTasksExtra::AutoEnterSetupPanel(taskSetupRec* setup)
{
    // The DataSize test lets through just the three tasks with a record, which is why the default
    // branch below can stand for the index task.
    if (!setup || !setup->dialog || !DataSize(setup->header[0]))
        return;
    switch (setup->header[0]) {
    case kTaskSelectByName:
        return EnterSetupSelectLayersByName(setup);
    case kTaskSelectByType:
        return EnterSetupSelectLayersByType(setup);
    default:
        return EnterSetupSelectLayersByIndexPosition(setup);
    }
}

void CMacroTasksExtra::AutoAcceptSetupPanel(taskSetupRec* setup)
{
    if (!setup || !setup->dialog || !DataSize(setup->header[0]))
        return;
    switch (setup->header[0]) {
    case kTaskSelectByName:
        return AcceptSetupSelectLayersByName(setup);
    case kTaskSelectByType:
        return AcceptSetupSelectLayersByType(setup);
    default:
        return AcceptSetupSelectLayersByIndexPosition(setup);
    }
}

void CMacroTasksExtra::EnterSetupSelectLayersByName(taskSetupRec* setup)
{
    const UInt8* record = PanelRecord(setup);
    // The name qualifier is stored as the item number itself, so it needs no translation.
    SetPanelValue(setup, 1, toolbox::LoadBE16(record));
    SetPanelValue(setup, 3, record[2]);
    SetPanelValue(setup, 4, record[3]);
}

void CMacroTasksExtra::EnterSetupSelectLayersByType(taskSetupRec* setup)
{
    const UInt8* record = PanelRecord(setup);
    // The type qualifiers start at 4 and run on without gaps, so taking 3 off gives the item: 4
    // shows as item 1. The accept method adds the 3 again.
    SetPanelValue(setup, 1, toolbox::LoadBE16(record) - 3);
    SetPanelValue(setup, 2, ItemOfCode(kTypeCodes, short(toolbox::LoadBE16(record + 2))));
    SetPanelValue(setup, 3, record[4]);
    SetPanelValue(setup, 4, record[5]);
}

void CMacroTasksExtra::EnterSetupSelectLayersByIndexPosition(taskSetupRec* setup)
{
    const UInt8* record = PanelRecord(setup);
    // The index qualifiers have gaps, so a table is used in place of an offset: code 14 is item 7.
    SetPanelValue(setup, 1, ItemOfCode(kIndexQualifiers, short(toolbox::LoadBE16(record))));
    SetPanelValue(setup, 3, record[2]);
    SetPanelValue(setup, 4, record[3]);
}

void CMacroTasksExtra::AcceptSetupSelectLayersByName(taskSetupRec* setup)
{
    UInt8* record = PanelRecord(setup);
    toolbox::StoreBE16(record, UInt16(PanelValue(setup, 1)));
    // Whatever the control returns, the record gets 0 or 1.
    record[2] = PanelValue(setup, 3) ? 1 : 0;
    record[3] = PanelValue(setup, 4) ? 1 : 0;
}

void CMacroTasksExtra::AcceptSetupSelectLayersByType(taskSetupRec* setup)
{
    UInt8* record = PanelRecord(setup);
    toolbox::StoreBE16(record, UInt16(PanelValue(setup, 1) + 3));
    // A pop-up value outside the table, such as 0, is stored as the first type.
    toolbox::StoreBE16(record + 2, UInt16(CodeOfItem(kTypeCodes, PanelValue(setup, 2))));
    record[4] = PanelValue(setup, 3) ? 1 : 0;
    record[5] = PanelValue(setup, 4) ? 1 : 0;
}

void CMacroTasksExtra::AcceptSetupSelectLayersByIndexPosition(taskSetupRec* setup)
{
    UInt8* record = PanelRecord(setup);
    // Item 6, for example, is stored as code 10.
    toolbox::StoreBE16(record, UInt16(CodeOfItem(kIndexQualifiers, PanelValue(setup, 1))));
    record[2] = PanelValue(setup, 3) ? 1 : 0;
    record[3] = PanelValue(setup, 4) ? 1 : 0;
}

// ---- Descriptions ----

void CMacroTasksExtra::AutoTaskDescription(taskSetupRec* setup)
{
    if (!setup || !setup->description)
        return;
    const long taskNumber = setup->header[0];
    // For the other tasks, deleting and selecting all, the description is left as it was found.
    if (taskNumber == kTaskSelectByName || taskNumber == kTaskSelectByType || taskNumber == kTaskSelectByIndex
        || taskNumber == kTaskCountSelected)
        *setup->description = CBetterString(Description(setup).c_str());
}

std::string CMacroTasksExtra::Description(taskSetupRec* setup) const
{
    // The text helpers take a module that is not const, while this method is.
    auto* self = const_cast<CMacroTasksExtra*>(this);
    const long taskNumber = setup->header[0];
    const std::string value = ParameterText(setup->params, 1, "");
    if (taskNumber == kTaskCountSelected)
        return "Put the layer count into \"" + (value.empty() ? std::string("None") : value) + "\"";
    Handle data = UsableData(setup->settings, taskNumber);
    const UInt8* record = data ? reinterpret_cast<const UInt8*>(*data) : nullptr;
    // Without a usable record the texts below fall back to item 1 of their menus and no flag
    // sentence is added.
    const short qualifier = record ? short(toolbox::LoadBE16(record)) : 0;
    std::string text = "In the targetted image document, select all layers whose ";
    if (taskNumber == kTaskSelectByName)
        text += "name " + MenuItemText(self, short(gRB + kNameQualifierMenu), record ? qualifier : 1) + " \"" + value
            + "\"";
    else if (taskNumber == kTaskSelectByType) {
        // The same offset of 3 as in the panel, except that a stored 0 is read as item 1 rather
        // than -3.
        const short item = record && qualifier != 0 ? short(qualifier - 3) : 1;
        const short type = record ? ItemOfCode(kTypeCodes, short(toolbox::LoadBE16(record + 2))) : 1;
        text += "type " + MenuItemText(self, short(gRB + kTypeQualifierMenu), item) + " \""
            + MenuItemText(self, short(gRB + kLayerTypeMenu), type);
    } else
        text += "index position "
            + MenuItemText(self, short(gRB + kIndexQualifierMenu), record ? ItemOfCode(kIndexQualifiers, qualifier) : 1)
            + " \"" + value + "\"";
    const size_t flags = FlagsAt(taskNumber);
    const bool within = record && record[flags];
    if (within)
        text += ". Search only within current selection.";
    // Whichever flag sentence comes first also closes the main sentence with a full stop. After
    // "Search only within current selection." a blank is enough.
    if (record && record[flags + 1])
        text += std::string(within ? " " : ". ") + "Leave current selection.";
    return text;
}
