/*
 * Runs the measurement tasks of an automation runner against its target image document, and
 * handles their settings panels and descriptions. AutoSetupDefaultState creates a small big-endian
 * settings record, the panel methods move it to and from the dialog's controls, and AutoDoFunction
 * later reads it to carry the task out. Each task finds its document's director through
 * TaskDirector, takes its arguments by parameter number, and leaves the measuring or table work to
 * the director. Conditions a user can cause, such as a missing mask, are traced to the runner,
 * while missing required parameters raise a failure. Tasks are told apart everywhere by the same
 * number, so a new one needs a place in running, set-up and description alike.
 */
#include "CAdvMeasurements.h"

#include "CAdvMeasureDirector.h"
#include "shared/entry/PlugInEntry.h"

#include "automation/AutomationRunner.h"
#include "automation/CParamList.h"
#include "automation/CParameter.h"
#include "automation/MAutomatorTask.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/CBetterString.h"
#include "foundation/CVariable.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "plugin-host/ApplicationPlugIns.h"
#include "plugin-host/CPlugInManager.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/ui/Controls.h"
#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/Menus.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace {

constexpr unsigned long kBinaryLayers = 1UL << 1;
// Adding the selected-only bit narrows the count to selected binary layers; LayerMatches is given
// the plain binary bit, since it judges one particular layer.
constexpr unsigned long kSelectedBinaryLayers = kBinaryLayers | kCritSelectedOnly;
// String lists and menus, from the resource base.
constexpr OSType kOlderMeasureSignature = 'MESR';
// These are offsets: gRB has to be added before they name a resource.
constexpr short kObjectTexts = 51, kOlderPlugInText = 5, kOlderPlugInLogLevel = 512;
constexpr short kLayerConditions = 53, kTaskDescriptions = 58, kTableMenu = 73;
enum : short {
    kNotBinaryText = 1,
    kNoCurrentLayerText = 2,
    kNoSelectedBinaryText = 3,
    kNoMaskText = 4,
    kMaskNotBinaryText = 5,
    kNoSelectedLayerText = 6
};
// An empty selection is traced as a warning, a missing or unsuitable layer as an error.
enum : short { kTraceWarning = 4, kTraceError = 5 };
// Positions within a set-up panel, added to the panel's firstItem. The pop-up may share number 1
// with the top layer button because they belong to panels of different tasks.
enum : short { kTopLayerItem = 1, kAllSelectedItem = 2, kSkipEdgeItem = 3, kTablePopupItem = 1 };
// Failures of the table queries: no column named, no row given, no result variable.
constexpr long kErrNoColumn = 9800, kErrNoRow = 9801, kErrNoResult = 50;
// The description texts.
enum : short {
    // The enumerators count on from 1 and serve directly as string list indexes, so kClearText is
    // 13. Inserting one in the middle shifts all those after it away from their texts.
    kObjectsText = 1,
    kAllSelectedText,
    kTheText,
    kCurrentLayerText,
    kIgnoreEdgesText,
    kAndText,
    kSmallestAreaText,
    kMaskObjectsText,
    kExtractText,
    kNoneText,
    kCountText,
    kFindText,
    kClearText
};

// Tasks 1 and 2 share one record layout and one panel. The capture task, 3, is in neither this
// group nor the table group, which is how it goes without settings.
bool IsObjectsTask(long task)
{
    return task == kMeasureObjectsTask || task == kMeasureMaskTask;
}

// A range test, valid only while the table tasks keep the adjoining numbers 4 to 7.
bool IsTableTask(long task)
{
    return task >= kExtractMeasureTask && task <= kClearMeasuresTask;
}

// Taking each character as unsigned char matters: tolower is undefined for negative values other
// than EOF, which a signed char could give for accented letters.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Fills one placeholder per call; a text without the placeholder stays unchanged.
void ReplaceFirst(std::string& text, const std::string& what, const std::string& with)
{
    const size_t at = text.find(what);
    if (at != std::string::npos)
        text.replace(at, what.size(), with);
}

// A parameter's text as the user wrote it, or empty; stripped of its enclosing double quotes when asked.
std::string ParamText(CParamList* params, short id, bool stripped)
{
    CParameter* parameter = params ? params->FindByParamID(id) : nullptr;
    std::string text = parameter ? std::string(parameter->valueText.View()) : std::string();
    // The two quotes are removed independently. Emptiness is tested again for the second, because
    // a text of one lone quote is already empty after the first step.
    if (stripped && !text.empty() && text.front() == '"')
        text.erase(0, 1);
    if (stripped && !text.empty() && text.back() == '"')
        text.pop_back();
    return text;
}

// Null both for a task without a parameter list and for a parameter that is not found, so optional
// parameters need one test only.
CVariable* Param(taskExecuteRec* task, short id)
{
    return task->params ? task->params->ExtractVariable(id) : nullptr;
}

// A parameter the task cannot do without: missing, the task fails with the error.
CVariable* Required(taskExecuteRec* task, short id, long error)
{
    // Callers dereference the result without testing it, so they depend on Failure not coming back
    // here.
    CVariable* variable = Param(task, id);
    if (!variable)
        Failure(error, 0);
    return variable;
}

// Null when there is no dialog or the item is not a control; the two helpers below then do nothing
// or read 0.
ControlRef PanelControl(taskSetupRec* setup, short item)
{
    ControlRef control = nullptr;
    if (!setup->dialog || GetDialogItemAsControl(setup->dialog, short(setup->firstItem + item), &control) != noErr)
        return nullptr;
    return control;
}

void SetPanelValue(taskSetupRec* setup, short item, short value)
{
    if (ControlRef control = PanelControl(setup, item))
        SetControlValue(control, value);
}

// A missing control reads as 0, just like an unchecked box.
short PanelValue(taskSetupRec* setup, short item)
{
    ControlRef control = PanelControl(setup, item);
    return control ? GetControlValue(control) : 0;
}

} // namespace

// Only the first 6 of the 14 bytes are used: four for the flags, two for the selection. Bytes 00
// 00 00 01 00 01 give finderFlags 1 and allSelected 1. The size is checked first so that a short
// handle is not read past its end.
TObjectsTaskRecord TObjectsTaskRecord::Read(Handle record)
{
    TObjectsTaskRecord read;
    if (!record || GetHandleSize(record) < kSize)
        return read;
    read.finderFlags = toolbox::LoadBE32(*record);
    read.allSelected = toolbox::LoadBE16(*record + 4);
    return read;
}

// Writes in place and does not resize: a null or short handle is left alone, and bytes 6 to 13
// keep their contents.
void TObjectsTaskRecord::Write(Handle record) const
{
    if (!record || GetHandleSize(record) < kSize)
        return;
    toolbox::StoreBE32(*record, finderFlags);
    toolbox::StoreBE16(*record + 4, allSelected);
}

// The table number is the first two bytes; a missing or short record yields table 2.
TTableTaskRecord TTableTaskRecord::Read(Handle record)
{
    TTableTaskRecord read;
    if (record && GetHandleSize(record) >= kSize)
        read.table = toolbox::LoadBE16(*record);
    return read;
}

void TTableTaskRecord::Write(Handle record) const
{
    if (record && GetHandleSize(record) >= kSize)
        toolbox::StoreBE16(*record, table);
}

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CAdvMeasurements(plugIn);
}

CAdvMeasurements::CAdvMeasurements(CPlugIn* plugIn)
    : CMeasurements(plugIn)
{
}

void CAdvMeasurements::AppStartingUp()
{
    CPlugInManager* manager = ApplicationPlugInManager();
    if (manager && manager->GetPlugInSignature(kOlderMeasureSignature)) {
        // A CPlugLoader is in scope wherever a resource counted from gRB is read here; keep that
        // pattern when adding such a read.
        CPlugLoader own(this);
        AddSessionLogLine(CBetterString(short(gRB + kObjectTexts), kOlderPlugInText), kOlderPlugInLogLevel);
    }
    CMeasurements::AppStartingUp();
}

// ---- Running ----------------------------------------------------------------------------------------------

CBenchMainDocument* CAdvMeasurements::GetTargetDoc(taskExecuteRec* task)
{
    return task ? MAutomatorTask::GetTargetDoc(task->callback, task->callbackReference) : nullptr;
}

// Having no target document is not an error: the tasks just end. Only a document without a
// director fails.
CMeasureDirector* CAdvMeasurements::TaskDirector(taskExecuteRec* task)
{
    CBenchMainDocument* document = GetTargetDoc(task);
    if (!document)
        return nullptr;
    CMeasureDirector* director = GetMeasureFromImageDoc(document);
    if (!director)
        Failure(memFullErr, 0);
    return director;
}

void CAdvMeasurements::TraceAutoMessage(taskExecuteRec* task, short index, short list, short kind)
{
    // Without a callback there is nobody to tell, so the message is dropped before any resource is
    // read.
    if (!task || !task->callback)
        return;
    // The text is copied to a local buffer so that the loader's block has ended before the
    // runner's callback is entered.
    Str255 text;
    {
        CPlugLoader own(this);
        CBetterString(short(gRB + list), index).GetPStr(text);
    }
    task->callback(task->callbackReference, kind, text);
}

void CAdvMeasurements::AutoDoFunction(taskExecuteRec* task)
{
    if (!task)
        return;
    SetAutomating(true);
    // The guard clears the automating flag on every way out, including a failure raised by a
    // missing parameter.
    ScopeGuard done([this] { SetAutomating(false); });
    switch (task->taskNumber) {
    case kMeasureObjectsTask:
        AutoDoMeasureObjects(task);
        break;
    case kMeasureMaskTask:
        AutoDoMeasureMask(task);
        break;
    case kCaptureMeasureTask:
        AutoDoCaptureMeasure(task);
        break;
    case kExtractMeasureTask:
        AutoDoExtractMeasure(task);
        break;
    case kCountMeasuresTask:
        AutoDoCountMeasures(task);
        break;
    case kFindMeasureTask:
        AutoDoFindMeasure(task);
        break;
    case kClearMeasuresTask:
        AutoDoClearMeasures(task);
        break;
    default:
        break;
    }
}

namespace {

// A missing parameter and a NaN both become 0, so the director is not handed a threshold that no
// comparison could satisfy.
double MinimumArea(taskExecuteRec* task)
{
    CVariable* minimum = Param(task, 1);
    const double value = minimum ? minimum->GetAsDouble() : 0.0;
    return std::isnan(value) ? 0.0 : value;
}

} // namespace

void CAdvMeasurements::AutoDoMeasureObjects(taskExecuteRec* task)
{
    // Asserted here because Read would quietly turn a missing handle into the defaults, top layer
    // and no flags.
    if (!task->settings)
        quorvex_assertion_failed("execRecord->taskData", __FILE__, __LINE__);
    const TObjectsTaskRecord record = TObjectsTaskRecord::Read(task->settings);
    // Object measuring exists only in the derived director. The cast of a null pointer is null, so
    // one test covers both a missing target and a director of another class.
    auto* director = dynamic_cast<CAdvMeasureDirector*>(TaskDirector(task));
    if (!director)
        return;
    const double minimum = MinimumArea(task);
    CLayerManager* layers = director->GetLayerManager();
    // The layers are counted beforehand so that an empty selection gives a warning rather than a
    // run that measures nothing.
    if (record.allSelected) {
        if (layers && layers->CountLayers(kSelectedBinaryLayers) > 0)
            director->MeasureObjects(1, long(record.finderFlags), minimum);
        else
            TraceAutoMessage(task, kNoSelectedBinaryText, kLayerConditions, kTraceWarning);
        return;
    }
    CLayer* top = layers ? layers->GetTopLayer() : nullptr;
    // The order matters: without a layer manager top is null too, so this first branch keeps the
    // next one from calling through a null manager.
    if (!top)
        TraceAutoMessage(task, kNoCurrentLayerText, kLayerConditions, kTraceError);
    else if (!layers->LayerMatches(top, kBinaryLayers))
        TraceAutoMessage(task, kNotBinaryText, kLayerConditions, kTraceError);
    else
        director->MeasureObjects(0, long(record.finderFlags), minimum);
}

void CAdvMeasurements::AutoDoMeasureMask(taskExecuteRec* task)
{
    if (!task->settings)
        quorvex_assertion_failed("execRecord->taskData", __FILE__, __LINE__);
    const TObjectsTaskRecord record = TObjectsTaskRecord::Read(task->settings);
    auto* director = dynamic_cast<CAdvMeasureDirector*>(TaskDirector(task));
    if (!director)
        return;
    const double minimum = MinimumArea(task);
    // Initialised to an empty Pascal string, so that the search below does not read stray bytes
    // when the name parameter is missing.
    Str255 name = { 0 };
    if (CVariable* maskName = Param(task, 2))
        maskName->GetAsStr255(name);
    CLayerManager* layers = director->GetLayerManager();
    // Unlike the objects task, which traces a message, a missing layer manager fails here, as the
    // mask cannot be looked up without it.
    if (!layers)
        Failure(memFullErr, 0);
    CLayer* mask = layers->FindLayerByName(name);
    if (!mask) {
        TraceAutoMessage(task, kNoMaskText, kLayerConditions, kTraceError);
        return;
    }
    // Only the mask has to be binary. The layers measured through it may be of other kinds, which
    // is why the count below takes every selected layer.
    if (!layers->LayerMatches(mask, kBinaryLayers)) {
        TraceAutoMessage(task, kMaskNotBinaryText, kLayerConditions, kTraceError);
        return;
    }
    if (record.allSelected && layers->CountLayers(kCritEverySelectedLayer) == 0) {
        TraceAutoMessage(task, kNoSelectedLayerText, kLayerConditions, kTraceWarning);
        return;
    }
    director->MeasureMaskObjects(mask, record.allSelected ? 1 : 0, long(record.finderFlags), minimum);
}

// Needs neither settings nor parameters, only a director.
void CAdvMeasurements::AutoDoCaptureMeasure(taskExecuteRec* task)
{
    if (CMeasureDirector* director = TaskDirector(task))
        director->Capture1Measure();
}

void CAdvMeasurements::AutoDoExtractMeasure(taskExecuteRec* task)
{
    const TTableTaskRecord record = TTableTaskRecord::Read(task->settings);
    CMeasureDirector* director = TaskDirector(task);
    if (!director)
        return;
    // All three parameters are fetched before the table is touched, so a missing one fails with
    // its own error and nothing half done.
    CVariable* column = Required(task, 1, kErrNoColumn);
    CVariable* row = Required(task, 2, kErrNoRow);
    CVariable* result = Required(task, 3, kErrNoResult);
    // The conversion to long cuts the fraction off: a row given as 3.7 means row 3.
    director->ExtractMeasure(short(record.table), column->GetAsCString(), long(row->GetAsDouble()), result);
}

void CAdvMeasurements::AutoDoCountMeasures(taskExecuteRec* task)
{
    const TTableTaskRecord record = TTableTaskRecord::Read(task->settings);
    CMeasureDirector* director = TaskDirector(task);
    if (!director)
        return;
    // Checked only once a director is found, so a task without a target document ends quietly even
    // if its result variable is missing.
    CVariable* result = Required(task, 1, kErrNoResult);
    *result = double(director->CountMeasures(short(record.table)));
}

void CAdvMeasurements::AutoDoFindMeasure(taskExecuteRec* task)
{
    const TTableTaskRecord record = TTableTaskRecord::Read(task->settings);
    CMeasureDirector* director = TaskDirector(task);
    if (!director)
        return;
    CVariable* column = Required(task, 1, kErrNoColumn);
    CVariable* start = Param(task, 2);
    // Optional, as is the start row: a missing value goes to the director as null, whereas a
    // missing column or result fails.
    CVariable* value = Param(task, 3);
    CVariable* result = Required(task, 4, kErrNoResult);
    // The search begins at row 1 unless a start is given; a fraction is cut off.
    const long from = start ? long(start->GetAsFloat()) : 1;
    *result = double(director->FindMeasure(short(record.table), column->GetAsCString(), value, from));
}

void CAdvMeasurements::AutoDoClearMeasures(taskExecuteRec* task)
{
    const TTableTaskRecord record = TTableTaskRecord::Read(task->settings);
    if (CMeasureDirector* director = TaskDirector(task))
        director->ClearMeasures(short(record.table));
}

// ---- Set-up -----------------------------------------------------------------------------------------------

void CAdvMeasurements::AutoSetupDefaultState(taskSetupRec* setup)
{
    if (!setup)
        return;
    const long task = setup->header[0];
    // Set to null first, so that the capture task, unknown tasks and a failed allocation all leave
    // without a record.
    setup->settings = nullptr;
    if (!IsObjectsTask(task) && !IsTableTask(task))
        return;
    Handle record = NewHandleClear(IsObjectsTask(task) ? long(TObjectsTaskRecord::kSize) : long(TTableTaskRecord::kSize));
    if (!record)
        Failure(memFullErr, 0);
    // A cleared handle already holds the objects defaults, which are all zero. The table default
    // is 2, so it has to be written.
    if (IsTableTask(task))
        TTableTaskRecord().Write(record);
    setup->settings = record;
}

void CAdvMeasurements::AutoEnterSetupPanel(taskSetupRec* setup)
{
    if (!setup)
        return;
    const long task = setup->header[0];
    // Only tasks with a record are held to this; the capture task legitimately arrives with null
    // settings.
    if ((IsObjectsTask(task) || IsTableTask(task)) && !setup->settings)
        quorvex_assertion_failed("setupRecord->taskData", __FILE__, __LINE__);
    if (IsObjectsTask(task)) {
        const TObjectsTaskRecord record = TObjectsTaskRecord::Read(setup->settings);
        // The two buttons exclude each other, so one is switched on and the other off explicitly.
        SetPanelValue(setup, record.allSelected ? kAllSelectedItem : kTopLayerItem, 1);
        SetPanelValue(setup, record.allSelected ? kTopLayerItem : kAllSelectedItem, 0);
        // Only the lowest flag bit has a control in the panel.
        SetPanelValue(setup, kSkipEdgeItem, (record.finderFlags & 1) ? 1 : 0);
    } else if (IsTableTask(task))
        SetPanelValue(setup, kTablePopupItem, short(TTableTaskRecord::Read(setup->settings).table));
}

void CAdvMeasurements::AutoClickSetupPanel(taskSetupRec* setup)
{
    if (!setup || !IsObjectsTask(setup->header[0]))
        return;
    // Turns the dialog's item number into the panel's own. With firstItem 10, a click on item 12
    // gives 2, so all selected is switched on and top layer off. Clicks on other items are left
    // alone.
    const short item = short(setup->itemHit - setup->firstItem);
    if (item != kTopLayerItem && item != kAllSelectedItem)
        return;
    SetPanelValue(setup, kAllSelectedItem, item == kAllSelectedItem ? 1 : 0);
    SetPanelValue(setup, kTopLayerItem, item == kTopLayerItem ? 1 : 0);
}

void CAdvMeasurements::AutoAcceptSetupPanel(taskSetupRec* setup)
{
    if (!setup || !setup->settings)
        return;
    const long task = setup->header[0];
    if (IsObjectsTask(task)) {
        TObjectsTaskRecord record = TObjectsTaskRecord::Read(setup->settings);
        record.allSelected = UInt16(PanelValue(setup, kAllSelectedItem));
        // The flags are stored as exactly 1 or 0, taken from the check box alone.
        record.finderFlags = PanelValue(setup, kSkipEdgeItem) ? 1 : 0;
        record.Write(setup->settings);
    } else if (IsTableTask(task)) {
        TTableTaskRecord record;
        // The pop-up's value is stored unchanged as the table number, and TableName later uses
        // that number as a menu item index.
        record.table = UInt16(PanelValue(setup, kTablePopupItem));
        record.Write(setup->settings);
    }
}

// ---- Descriptions -----------------------------------------------------------------------------------------

std::string CAdvMeasurements::TableName(short table)
{
    // The name comes from a menu resource, so the description shows the wording of the menu item
    // with the table's number. Without the menu the name is empty.
    CPlugLoader own(this);
    MenuRef menu = GetMenu(short(gRB + kTableMenu));
    if (!menu)
        return std::string();
    Str255 text;
    GetMenuItemText(menu, table, text);
    // A Pascal string holds its length in byte 0, so the characters start at byte 1.
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

void CAdvMeasurements::AutoTaskDescription(taskSetupRec* setup)
{
    if (!setup || !setup->description)
        return;
    const long task = setup->header[0];
    // The capture task gets an empty description and then leaves at the next test, being in
    // neither group.
    if (task == kCaptureMeasureTask)
        *setup->description = CBetterString("");
    if (!IsObjectsTask(task) && !IsTableTask(task))
        return;
    const auto text = [this](short index) {
        CPlugLoader own(this);
        return std::string(CBetterString(short(gRB + kTaskDescriptions), index).View());
    };
    CParamList* params = setup->params;
    std::string description;
    if (IsObjectsTask(task)) {
        const TObjectsTaskRecord record = TObjectsTaskRecord::Read(setup->settings);
        // Put in lower case because the layer words land inside a sentence.
        const std::string layers = record.allSelected ? Lower(text(kAllSelectedText))
                                                      : Lower(text(kTheText) + " " + text(kCurrentLayerText));
        const std::string smallest = text(kSmallestAreaText);
        if (task == kMeasureObjectsTask) {
            description = text(kObjectsText);
            ReplaceFirst(description, "%1", layers);
            // The edge note becomes a sentence of its own, joined to the smallest area by the
            // connecting text; without it that text follows the objects directly.
            description += record.finderFlags ? ". " + text(kIgnoreEdgesText) + text(kAndText) : text(kAndText);
            description += Lower(smallest);
        } else {
            description = text(kMaskObjectsText);
            ReplaceFirst(description, "%1", ParamText(params, 2, true));
            description += layers + ".";
            // After the edge note the smallest area continues a sentence and is lowered; alone it
            // starts one and keeps its capital.
            description += record.finderFlags ? " " + text(kIgnoreEdgesText) + text(kAndText) + Lower(smallest)
                                              : " " + smallest;
        }
        // The first %1 was filled before the smallest area text was added, so this call reaches
        // the %1 of that text. Filling the area any earlier would put it where the layers or mask
        // belong.
        ReplaceFirst(description, "%1", ParamText(params, 1, true));
    } else {
        const short table = short(TTableTaskRecord::Read(setup->settings).table);
        // Shows the none text where a result variable was left blank, instead of a gap.
        const auto orNone = [&](short id) {
            const std::string given = ParamText(params, id, false);
            return given.empty() ? text(kNoneText) : given;
        };
        if (task == kExtractMeasureTask) {
            description = text(kExtractText);
            ReplaceFirst(description, "%2", ParamText(params, 1, true));
            ReplaceFirst(description, "%3", ParamText(params, 2, true));
            ReplaceFirst(description, "%4", orNone(3));
        } else if (task == kCountMeasuresTask) {
            description = text(kCountText);
            ReplaceFirst(description, "%2", orNone(1));
        } else if (task == kFindMeasureTask) {
            description = text(kFindText);
            // Placeholder numbers run one ahead of the parameters because %1 is kept for the
            // table: parameter 1 fills %2 and parameter 4 fills %5. Quotes are kept here, so a
            // text value can be told from a variable.
            for (short id = 1; id <= 4; ++id)
                ReplaceFirst(description, "%" + std::to_string(id + 1), ParamText(params, id, false));
        } else
            description = text(kClearText);
        // Shared by the four table tasks, whose texts all take the table's name as %1.
        ReplaceFirst(description, "%1", TableName(table));
    }
    *setup->description = CBetterString(description.c_str());
}
