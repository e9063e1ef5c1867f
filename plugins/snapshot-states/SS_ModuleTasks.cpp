// The saved-states module's task: restoring the state chosen from the list, by the name in parameter 1 or by the
// F-key number in parameter 2, with its set-up panel and description.

#include "SS_Module.h"

#include "shared/entry/TaskPanel.h"
#include "shared/entry/TaskTexts.h"

#include "automation/MAutomatorTask.h"
#include "foundation/CVariable.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "plugin-host/MStateSaver.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Menus.h"

#include <cstring>
#include <string>

namespace {

// Panel items, from the panel's first item.
enum : short { kListRadio = 2, kNameRadio = 3, kFKeyRadio = 4, kStatePopup = 5, kHighlightBox = 9 };
enum : short { kNameParam = 1, kFKeyParam = 2 };

// The defaults describe a fresh task and also stand in for data too short to hold a record. For a
// choice from the list, name is what identifies the state when the task runs.
struct TaskRecord {
    short choice = SS_Module::kChooseFromList;
    short position = 1;
    bool highlight = false;
    CBetterString name;
};

TaskRecord ReadRecord(Handle data)
{
    TaskRecord record;
    // The full size is needed because the name can take 256 bytes: it starts at 5 and may run to
    // 260, and the spare byte at 261 makes 262. Longer data is accepted and its tail ignored.
    if (!data || GetHandleSize(data) < SS_Module::kTaskDataSize)
        return record;
    const auto* bytes = reinterpret_cast<const UInt8*>(*data);
    record.choice = SInt16(toolbox::LoadBE16(bytes + SS_Module::kChoiceOffset));
    record.position = SInt16(toolbox::LoadBE16(bytes + SS_Module::kPositionOffset));
    record.highlight = bytes[SS_Module::kHighlightOffset] != 0;
    record.name = CBetterString(bytes + SS_Module::kNameOffset);
    return record;
}

// The caller provides at least kTaskDataSize bytes. Clearing them first keeps the remains of a
// longer earlier name from staying behind a shorter one.
void WriteRecord(Handle data, const TaskRecord& record)
{
    auto* bytes = reinterpret_cast<UInt8*>(*data);
    std::memset(bytes, 0, SS_Module::kTaskDataSize);
    toolbox::StoreBE16(bytes + SS_Module::kChoiceOffset, UInt16(record.choice));
    toolbox::StoreBE16(bytes + SS_Module::kPositionOffset, UInt16(record.position));
    bytes[SS_Module::kHighlightOffset] = record.highlight ? 1 : 0;
    record.name.GetPStr(bytes + SS_Module::kNameOffset);
}

bool IsOurTask(long task)
{
    return task == SS_Module::kRestoreTask;
}

// A text of decimal digits alone as a number; -1 for anything else.
long DecimalNumber(const std::string& text)
{
    // Six digits at most keep std::stol far from overflow. "07" gives 7, while "-3", "5 " and an
    // empty text give -1, which ChosenState's range check turns down.
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stol(text);
}

std::string Text(const CBetterString& text)
{
    return std::string(text.View());
}

} // namespace

void SS_Module::AutoSetupDefaultState(taskSetupRec* setup)
{
    if (!setup || !IsOurTask(setup->header[0]))
        return;
    Handle data = NewHandleClear(kTaskDataSize);
    if (!data)
        Failure(memFullErr, 0);
    WriteRecord(data, TaskRecord {});
    setup->settings = data;
}

void SS_Module::AutoEnterSetupPanel(taskSetupRec* setup)
{
    if (!setup || !IsOurTask(setup->header[0]) || !setup->dialog)
        return;
    const TaskRecord record = ReadRecord(setup->settings);
    const short radio = record.choice == kChooseByName ? kNameRadio
        : record.choice == kChooseByFKey               ? kFKeyRadio
                                                       : kListRadio;
    SetPanelValue(setup, radio, 1);
    // The chosen radio button is entered as the item hit, so that the closing call of
    // AutoClickSetupPanel enables the right inputs as if the user had clicked it.
    setup->itemHit = PanelItem(setup, radio);
    DetachDialogPopup(setup->dialog, PanelItem(setup, kStatePopup));
    if (MenuRef menu = GetDialogPopUpMenu(setup->dialog, PanelItem(setup, kStatePopup))) {
        while (CountMenuItems(menu) > 0)
            DeleteMenuItem(menu, short(CountMenuItems(menu)));
        const unsigned char placeholder[] = { 1, 'x' };
        for (short position = 1; position <= GetNumStates(); ++position) {
            CBetterString name;
            GetStateName(position, name);
            if (name.length() == 0)
                continue;
            // AppendMenu gives characters such as ; ( / and ! a special meaning, so a plain item
            // goes in first and SetMenuItemText then puts the name in literally.
            AppendMenu(menu, placeholder);
            Str255 text;
            name.GetPStr(text);
            SetMenuItemText(menu, short(CountMenuItems(menu)), text);
        }
        // The control's maximum has to follow the menu before a value is set below, because a
        // control limits its value to its maximum.
        if (ControlRef popup = SetupPanelControl(setup, kStatePopup))
            SetControlMaximum(popup, SInt16(CountMenuItems(menu)));
    }
    const short found = FindStateByName(record.name);
    SetPanelValue(setup, kStatePopup, found < 1 ? 1 : found);
    SetPanelValue(setup, kHighlightBox, record.highlight ? 1 : 0);
    AutoClickSetupPanel(setup);
}

void SS_Module::AutoClickSetupPanel(taskSetupRec* setup)
{
    if (!setup || !IsOurTask(setup->header[0]) || !setup->dialog)
        return;
    // Each radio button enables just the input it uses: the pop-up, parameter 1 or parameter 2.
    // Hits on other items leave by the default case and change neither the inputs nor the buttons.
    switch (PanelHit(setup)) {
    case kListRadio:
        EnablePanelParam(setup, kNameParam, false);
        EnablePanelParam(setup, kFKeyParam, false);
        EnablePanelItem(setup, kStatePopup, true);
        break;
    case kNameRadio:
        EnablePanelParam(setup, kNameParam, true);
        EnablePanelParam(setup, kFKeyParam, false);
        EnablePanelItem(setup, kStatePopup, false);
        break;
    case kFKeyRadio:
        EnablePanelParam(setup, kNameParam, false);
        EnablePanelParam(setup, kFKeyParam, true);
        EnablePanelItem(setup, kStatePopup, false);
        break;
    default:
        return;
    }
    for (short radio : { kListRadio, kNameRadio, kFKeyRadio })
        SetPanelValue(setup, radio, PanelHit(setup) == radio ? 1 : 0);
}

void SS_Module::AutoAcceptSetupPanel(taskSetupRec* setup)
{
    if (!setup || !IsOurTask(setup->header[0]) || !setup->dialog)
        return;
    // Starting from the stored record keeps its position and name when another choice than the
    // list is accepted. It must be read before the old handle may be disposed of below.
    TaskRecord record = ReadRecord(setup->settings);
    if (PanelValue(setup, kListRadio)) {
        record.choice = kChooseFromList;
        record.position = short(PanelValue(setup, kStatePopup));
        if (MenuRef menu = GetDialogPopUpMenu(setup->dialog, PanelItem(setup, kStatePopup))) {
            Str255 text { 0 };
            if (record.position >= 1 && record.position <= CountMenuItems(menu))
                GetMenuItemText(menu, record.position, text);
            record.name = CBetterString(text);
        }
    } else {
        record.choice = PanelValue(setup, kNameRadio) ? kChooseByName : kChooseByFKey;
    }
    record.highlight = PanelValue(setup, kHighlightBox) != 0;
    // A missing handle, or one of any size but 262 bytes, is replaced by a cleared one, so that
    // WriteRecord has its room.
    if (!setup->settings || GetHandleSize(setup->settings) != kTaskDataSize) {
        DisposeHandle(setup->settings);
        setup->settings = NewHandleClear(kTaskDataSize);
        if (!setup->settings)
            Failure(memFullErr, 0);
    }
    WriteRecord(setup->settings, record);
}

void SS_Module::AutoTaskDescription(taskSetupRec* setup)
{
    if (!setup || !IsOurTask(setup->header[0]) || !setup->description)
        return;
    const TaskRecord record = ReadRecord(setup->settings);
    std::string text;
    // For the choices by name and by F key the wording draws on the task's parameters, because the
    // record stores neither the name nor the number they use.
    if (record.choice == kChooseByName) {
        text = "Restore the state whose name is \"%1\"";
        ReplaceFirst(text, "%1", ParameterText(setup->params, kNameParam, ""));
    } else if (record.choice == kChooseByFKey) {
        text = "Restore the state whose F key is \"%1\"";
        ReplaceFirst(text, "%1", ParameterText(setup->params, kFKeyParam, ""));
    } else if (GetNumStates() == 0) {
        text.clear();
    } else {
        CBetterString name = record.name;
        if (name.length() == 0)
            GetStateName(1, name);
        text = "Restore the state whose name is \"%1\"";
        ReplaceFirst(text, "%1", Text(name));
    }
    if (record.highlight)
        text += ". Highlight \"Restore\" button when executing.";
    *setup->description = CBetterString(text.c_str());
}

// The task must not be null. The result is a position in 1..n; every other outcome leaves through
// Failure with gRB, so the caller needs no test for 0.
short SS_Module::ChosenState(const taskExecuteRec* task)
{
    const TaskRecord record = ReadRecord(task->settings);
    short position = 0;
    if (record.choice == kChooseByName || record.choice == kChooseByFKey) {
        CVariable* variable = task->params
            ? task->params->ExtractVariable(record.choice == kChooseByName ? kNameParam : kFKeyParam)
            : nullptr;
        if (!variable)
            Failure(gRB, 0);
        if (record.choice == kChooseByName) {
            position = FindStateByName(variable->GetAsCString());
        } else {
            const long number = DecimalNumber(Text(variable->GetAsCString()));
            // The range check also catches the -1 of DecimalNumber and comes before the narrowing
            // to short. With "5" the number becomes key code 0x60, and the first intact state
            // carrying that key is chosen.
            if (number < 1 || number > kFunctionKeys)
                Failure(gRB, 0);
            position = FindStateByFunctionKey(FKeyCode(short(number)));
        }
    } else {
        // The stored position isn't used here: the name still finds the state after the list has
        // been reordered or shortened.
        position = FindStateByName(record.name);
    }
    if (position == 0)
        Failure(gRB, 0);
    return position;
}

// This uses its own saver instead of RestoreStateByID: the state's description is sent before the
// restore begins, and failures go to the task's caller without the alert. A record whose reading
// throws ends the task before RestoreStates is called.
void SS_Module::AutoDoFunction(taskExecuteRec* task)
{
    if (!task || !IsOurTask(task->taskNumber))
        return;
    // The choice is settled first, so a task without a matching state fails before anything
    // flashes or is restored.
    const short position = ChosenState(task);
    Handle handle = GetState(position);
    QX_ASSERT(handle);
    CBenchMainDocument* document = MAutomatorTask::GetTargetDoc(task->callback, task->callbackReference);
    if (ReadRecord(task->settings).highlight)
        FlashOnPalette(position, true);
    MStateSaver saver;
    saver.RestoreFromHandle(handle);
    SendTaskText(task, kTaskCallbackMessage, Text(saver.GetDescription()));
    saver.RestoreStates(true, document);
}
