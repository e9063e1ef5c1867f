/*
 * Connects the binary-morphology tools to the host: menu commands open the Boolean and the erosion
 * dialog, and an automation task combines two layers found by name. New layers come from
 * MakeResultLayer, which hands a layer to the manager after the tool has filled it and takes it
 * back on a failure. The task's settings are a handle with the operator in the first byte and the
 * bring-to-top flag in the second; set-up, description and run share this layout. Resource and
 * command numbers count from gRB, which the constructor sets, and resource texts are read while a
 * CPlugLoader is in scope.
 */
#include "CBinaryOper.h"

#include "CBooleanOperDlg.h"
#include "CErosionDlg.h"

#include "automation/AutomationRunner.h"
#include "automation/CParamList.h"
#include "automation/CParameter.h"
#include "automation/MAutomatorTask.h"
#include "automation/MDoCommandAutoTask.h"
#include "controls/CBetterPopupPane.h"
#include "controls/CCheckBox.h"
#include "controls/CExpansion.h"
#include "controls/CProgressBarPane.h"
#include "controls/CValidatedText.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CGWorldPreviewPane.h"
#include "documents/CLayerPopupPane.h"
#include "documents/CLayerPreviewPane.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Controls.h"
#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/Menus.h"
#include "views/CApplication.h"
#include "views/CPane.h"

#include "shared/entry/PlugInEntry.h"

#include <cstring>

CBinaryOper* gBinaryOper = nullptr;

namespace {

constexpr short kProcessMenu = 400;
constexpr short kHostTaskGroups = 9502;
constexpr short kDialogTaskGroup = 4;
constexpr UInt32 kDialogTaskID = 2;
constexpr UInt32 kDialogTaskIcon = 9621;
constexpr OSType kModuleSignature = 'BiOp';
constexpr OSType kDialogTaskKind = 'DLOG';
constexpr long kCommandDisabled = 9503;
constexpr long kNamedLayersTask = 1;
constexpr long kBinaryLayers = 2;
// Entries of the menu 'STR#' (the resource base) and of the task names (base + 50).
enum : short { kBooleanItemText = 1, kErosionItemText = 2, kDialogTaskName = 2 };
// Task messages (base + 2): no lhs, no rhs, rhs not binary, a feature operation failed over the layer %1.
enum : short { kNoLhsText = 1, kNoRhsText = 2, kRhsNotBinaryText = 3, kFeatureFailedText = 4 };
// Task data bytes and set-up panel items (from the panel's first item).
enum : short { kOperatorByte = 0, kBringToTopByte = 1 };
// The dialogs' failure text (base + 3).
constexpr short kLayerFailureText = 1;
enum : short { kOperatorPopupItem = 4, kBringToTopBox = 5 };
enum : long { kBooleanCommand = 1, kErosionCommand = 2 };

// The parameter's text without the double quotation marks at its ends; empty when there is none.
std::string ParameterText(CParamList* params, short id)
{
    CParameter* parameter = params ? params->FindByParamID(id) : nullptr;
    if (!parameter)
        return std::string();
    std::string text(parameter->valueText.View());
    if (!text.empty() && text.front() == '"')
        text.erase(0, 1);
    // The ends are treated separately, so a mark at one end alone goes too. The text is tested for
    // empty again because a lone quotation mark is already gone by now, and back() needs a
    // character.
    if (!text.empty() && text.back() == '"')
        text.pop_back();
    return text;
}

// Changes the first occurrence and leaves a text without the mark as it is.
void ReplaceFirst(std::string& text, const std::string& what, const std::string& with)
{
    const size_t at = text.find(what);
    if (at != std::string::npos)
        text.replace(at, what.size(), with);
}

// Finds the manager through the layer's supervisor. A layer that hangs under anything else raises
// paramErr, so callers use the result without a null test.
CLayerManager* ManagerOf(const CLayer* layer)
{
    auto* manager = dynamic_cast<CLayerManager*>(layer->GetSupervisor());
    if (!manager)
        Failure(paramErr, 0);
    return manager;
}

// Item numbers count from the panel's first item in the host's dialog: with a first item of 10,
// the pop-up's 4 is dialog item 14. Without a dialog or such a control the result is null, and the
// callers skip that setting.
ControlRef PanelControl(taskSetupRec* setup, short item)
{
    ControlRef control = nullptr;
    if (!setup->dialog || GetDialogItemAsControl(setup->dialog, short(setup->firstItem + item), &control) != noErr)
        return nullptr;
    return control;
}

// Refuses a null handle and one that is too short, so that the callers can index the data bytes. A
// longer handle passes.
bool IsTaskData(Handle data)
{
    return data && GetHandleSize(data) >= kBooleanTaskDataSize;
}

} // namespace

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CBinaryOper(plugIn);
}

CBinaryOper::CBinaryOper(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    gBinaryOper = this;
    ForceReferences();
    // Menu items, commands, dialogs and texts are all numbered from this base, so it has to be set
    // before any of the other methods runs.
    gRB = GetResBase();
}

CBinaryOper::~CBinaryOper()
{
    // Another module object may have put itself here since; its pointer must stay.
    if (gBinaryOper == this)
        gBinaryOper = nullptr;
}

// Registers the pane classes under their names, so that the registry can make them from a name
// alone. Naming the factories here also makes the linker keep them.
void CBinaryOper::ForceReferences()
{
    const std::pair<const char*, TCL_CClassInfo::Factory> classes[] = { { "CBetterPopupPane", _TCLNewCBetterPopupPane },
        { "CLayerPopupPane", _TCLNewCLayerPopupPane }, { "CGWorldPreviewPane", _TCLNewCGWorldPreviewPane },
        { "CLayerPreviewPane", _TCLNewCLayerPreviewPane }, { "CValidatedText", _TCLNewCValidatedText },
        { "CExpansion", _TCLNewCExpansion }, { "CPane", _TCLNewCPane }, { "CProgressBarPane", _TCLNewCProgressBarPane },
        { "CCheckBox", _TCLNewCCheckBox } };
    for (const auto& [name, factory] : classes)
        registry.RegisterClass(CBetterString(name), factory);
}

void CBinaryOper::MakeMenus()
{
    CPlugLoader own(this);
    Str255 text;
    // A Pascal string: the length 1, then the hyphen that stands for a separator line.
    Str255 separator = { 1, '-' };
    InstallMenuItem(kProcessMenu, -1, separator, 0);
    CBetterString(gRB, kBooleanItemText).GetPStr(text);
    // DoCommand takes gRB off again and compares with the same constants, so a menu item and its
    // case must change together.
    InstallMenuItem(kProcessMenu, -1, text, gRB + kBooleanCommand);
    CBetterString(gRB, kErosionItemText).GetPStr(text);
    InstallMenuItem(kProcessMenu, -1, text, gRB + kErosionCommand);
}

void CBinaryOper::UpdateMenus()
{
    // The record starts zeroed, so the document pointer in its first word is null if the call
    // fills in nothing.
    tImageDocInfo info {};
    GetImageDocInfo(&info);
    auto* document = reinterpret_cast<CBenchMainDocument*>(info.words[0]);
    // Both operations need a binary layer, so the commands are enabled once the document has at
    // least one.
    if (document && document->GetLayerManager() && document->GetLayerManager()->CountLayers(kBinaryLayers) > 0) {
        EnableCommand(gRB + kBooleanCommand);
        EnableCommand(gRB + kErosionCommand);
    }
    CAutoModule::UpdateMenus();
}

void CBinaryOper::DoCommand(long command)
{
    switch (command - gRB) {
    case kBooleanCommand:
        DoBooleanOper();
        break;
    case kErosionCommand:
        DoErosionOper();
        break;
    default:
        CAutoModule::DoCommand(command);
    }
}

void CBinaryOper::DoBooleanOper()
{
    // Declared before the dialog and so destroyed after it: the dialog is built, run and taken
    // down while the loader is in place. DoErosionOper relies on the same order.
    CPlugLoader own(this);
    CBooleanOperDlg dialog(short(gRB + kBooleanDialogOffset), gApplication);
    dialog.DoModalDialog(kOKCommand);
}

void CBinaryOper::DoErosionOper()
{
    CPlugLoader own(this);
    CErosionDlg dialog(short(gRB + kErosionDialogOffset), gApplication);
    dialog.DoModalDialog(kOKCommand);
}

// Makes a layer modelled on source, names it, lets run fill it and then adds it to source's
// manager. The manager does not know the layer while run works, so a failing operation leaves no
// half-finished layer in the document. The failure is raised again after the clean-up.
CLayer* CBinaryOper::MakeResultLayer(
    const CLayer* source, ConstStr255Param name, bool bringToTop, const std::function<void(CLayer*)>& run)
{
    CLayerManager* manager = ManagerOf(source);
    // Kept for the failure path, so that a failed operation does not leave the document marked as
    // changed.
    const Boolean changed = manager->GetChanged();
    CLayerLocker lock(source, false);
    CLayer* layer = nullptr;
    bool added = false;
    try {
        layer = new CLayer(manager, source, kCropScale);
        // A null name and a Pascal string of length 0 both mean that the manager chooses the next
        // layer name.
        if (name && name[0])
            layer->SetLayerName(name);
        else {
            CBetterString next;
            manager->GetNextLayerName(&next);
            layer->SetLayerName(next);
        }
        run(layer);
        manager->AddLayer(layer);
        added = true;
        if (bringToTop)
            manager->SelectLayerAndRefresh(layer);
    } catch (...) {
        // If run failed, the layer was not added yet. If selecting it failed, the manager already
        // holds it and must let go before the delete, or it would keep a dangling pointer. After a
        // failed construction the pointer is null, which delete accepts.
        if (added)
            manager->RemoveLayer(layer, false);
        delete layer;
        manager->SetChanged(changed);
        throw;
    }
    return layer;
}

CLayer* CBinaryOper::DoUnvalidatedBooleanOper(const CLayer* lhs, const CLayer* rhs, ConstStr255Param name,
    const TAutoBoolOperInfo& info, CBooleanOperTool* tool)
{
    // A caller may bring its own tool; without one the module's tool is used. The run has to stay
    // inside the call, because MakeResultLayer adds the layer as soon as this function returns.
    // The erosion variant works the same way.
    CBooleanOperTool* runner = tool ? tool : &booleanTool;
    return MakeResultLayer(lhs, name, info.bringToTop != 0,
        [&](CLayer* layer) { runner->BooleanProcess(lhs, rhs, layer, info.operation, kRunInCall); });
}

CLayer* CBinaryOper::DoUnvalidatedErosionOper(
    const CLayer* source, ConstStr255Param name, const TAutoErosionInfo& info, CErosionOperTool* tool)
{
    CErosionOperTool* runner = tool ? tool : &erosionTool;
    return MakeResultLayer(source, name, info.bringToTop != 0,
        [&](CLayer* layer) { runner->ErosionProcess(source, layer, info.erosion, kRunInCall); });
}

void CBinaryOper::ReportLayerFailure(const CLayer* layer)
{
    CBetterString name;
    if (layer)
        layer->GetLayerName(name);
    std::string text;
    {
        // The text is copied out in a scope of its own, so the loader is gone before the failure
        // is reported.
        CPlugLoader own(this);
        text = std::string(CBetterString(short(gRB + kDialogTextsOffset), kLayerFailureText).View());
    }
    ReplaceFirst(text, "%1", std::string(name.View()));
    CBetterString message(text.c_str());
    ReportFailure(-1, &message);
}

// ---- Automation ----------------------------------------------------------------------------------------------

void CBinaryOper::RegisterDialogTask()
{
    CPlugLoader own(this);
    const CBetterString name(short(gRB + kTaskNamesOffset), kDialogTaskName);
    CBetterString moduleName;
    moduleName.LoadString(gRB);
    CBetterString group;
    try {
        group = CBetterString(kHostTaskGroups, kDialogTaskGroup);
    } catch (const CException&) {
        // A host without its task groups leaves the group unnamed.
    }
    // The task stands for the menu command: it carries gRB + 1, the number that DoCommand answers
    // with the Boolean dialog.
    MAutomatorTask::RegisterTask(new MDoCommandAutoTask(name, kDialogTaskID, kDialogTaskIcon, moduleName,
        kModuleSignature, kDialogTaskKind, group, UInt32(gRB + kBooleanCommand), kCommandDisabled));
}

short CBinaryOper::DispatchPlugMessage(short message, void* data)
{
    if (message == kAutoMsgRegisterTasks) {
        RegisterDialogTask();
        return noErr;
    }
    return CAutoModule::DispatchPlugMessage(message, data);
}

void CBinaryOper::AutoSetupDefaultState(taskSetupRec* setup)
{
    if (!setup || setup->header[0] != kNamedLayersTask)
        return;
    // The cleared handle leaves the bytes after the first two at zero. FailIfNull has to come
    // before the bytes are set, since without memory there is no handle to write through. The
    // finished handle goes to the set-up record and is not disposed of here.
    Handle data = NewHandleClear(kBooleanTaskDataSize);
    FailIfNull(data);
    (*data)[kOperatorByte] = char(kBooleanAND);
    (*data)[kBringToTopByte] = 1;
    setup->settings = data;
}

void CBinaryOper::AutoEnterSetupPanel(taskSetupRec* setup)
{
    if (!setup || setup->header[0] != kNamedLayersTask)
        return;
    if (!IsTaskData(setup->settings))
        return;
    const UInt8* bytes = reinterpret_cast<const UInt8*>(*setup->settings);
    // The pop-up's value is the operator code itself, with no translation. AutoTaskDescription
    // uses the same byte as a menu item number, so the order of the menu items and the codes must
    // agree.
    if (ControlRef control = PanelControl(setup, kOperatorPopupItem))
        SetControlValue(control, bytes[kOperatorByte]);
    if (ControlRef control = PanelControl(setup, kBringToTopBox))
        SetControlValue(control, bytes[kBringToTopByte]);
}

void CBinaryOper::AutoAcceptSetupPanel(taskSetupRec* setup)
{
    if (!setup || setup->header[0] != kNamedLayersTask)
        return;
    if (!IsTaskData(setup->settings))
        return;
    UInt8* bytes = reinterpret_cast<UInt8*>(*setup->settings);
    // A control that cannot be found leaves its byte as it was, so the former setting survives.
    if (ControlRef control = PanelControl(setup, kBringToTopBox))
        bytes[kBringToTopByte] = UInt8(GetControlValue(control));
    if (ControlRef control = PanelControl(setup, kOperatorPopupItem))
        bytes[kOperatorByte] = UInt8(GetControlValue(control));
}

void CBinaryOper::AutoTaskDescription(taskSetupRec* setup)
{
    if (!setup || setup->header[0] != kNamedLayersTask || !setup->description || !IsTaskData(setup->settings))
        return;
    const UInt8* bytes = reinterpret_cast<const UInt8*>(*setup->settings);
    std::string operatorName;
    {
        CPlugLoader own(this);
        // The operator names are in the menu numbered like the erosion dialog, gRB + 1, though
        // this task is a Boolean one. Without the menu the operator stays empty in the sentence.
        if (MenuRef menu = GetMenu(short(gRB + kErosionDialogOffset))) {
            Str255 text;
            GetMenuItemText(menu, bytes[kOperatorByte], text);
            // Byte 0 of the Pascal string is its length, and the characters begin at byte 1.
            operatorName.assign(reinterpret_cast<const char*>(text + 1), text[0]);
        }
    }
    // With the layers Cells and Nuclei, the operator text AND and the new name Both, this becomes:
    // Perform the operation "Cells" AND "Nuclei" and place the result in a new layer called
    // "Both".
    std::string text = "Perform the operation \"%1\" %2 \"%3\" and place the result in a new layer called \"%4\"";
    ReplaceFirst(text, "%1", ParameterText(setup->params, kLhsNameParam));
    ReplaceFirst(text, "%2", operatorName);
    ReplaceFirst(text, "%3", ParameterText(setup->params, kRhsNameParam));
    ReplaceFirst(text, "%4", ParameterText(setup->params, kNewLayerNameParam));
    if (bytes[kBringToTopByte])
        text += ". Bring the new layer to the top.";
    *setup->description = CBetterString(text.c_str());
}

void CBinaryOper::AutoDoFunction(taskExecuteRec* task)
{
    if (!task || task->taskNumber != kNamedLayersTask)
        return;
    AutoDoBooleanOper(task);
}

// Fills the layer name into the message and passes it to the host's trace as a Pascal string. The
// loader's scope ends before the callback, so the host's code does not run under it.
void CBinaryOper::ReportTaskMessage(taskExecuteRec* task, short index, const std::string& name)
{
    std::string text;
    {
        CPlugLoader own(this);
        text = std::string(CBetterString(short(gRB + kTaskMessagesOffset), index).View());
    }
    ReplaceFirst(text, "%1", name);
    Str255 message;
    CBetterString(text.c_str()).GetPStr(message);
    task->callback(task->callbackReference, kTaskCallbackTraceError, message);
}

void CBinaryOper::AutoDoBooleanOper(taskExecuteRec* task)
{
    // The data is the runner's: it must be the task's own ten bytes.
    if (!IsTaskData(task->settings))
        Failure(paramErr, 0);
    TAutoBoolOperInfo info;
    info.operation = TBooleanInfo((*task->settings)[kOperatorByte]);
    info.bringToTop = UInt8((*task->settings)[kBringToTopByte]);
    AutoTargetRecord* target = nullptr;
    // The host is asked for the document to work on. Without a callback, or when no target comes
    // back, the task ends quietly, while unusable settings above raise a failure.
    if (!task->callback || task->callback(task->callbackReference, kTaskCallbackTarget, &target) != noErr || !target
        || !target->target)
        return;
    auto* document = dynamic_cast<CBenchMainDocument*>(static_cast<CCollaborator*>(target->target));
    QX_ASSERT(document);
    CLayerManager* manager = document->GetLayerManager();
    const std::string lhsName = ParameterText(task->params, kLhsNameParam);
    const std::string rhsName = ParameterText(task->params, kRhsNameParam);
    const std::string newName = ParameterText(task->params, kNewLayerNameParam);
    auto find = [&](const std::string& name) -> CLayer* {
        // An absent or empty parameter counts as a layer that was not found, without asking the
        // manager.
        if (name.empty())
            return nullptr;
        Str255 title;
        CBetterString(name.c_str()).GetPStr(title);
        return manager->FindLayerByName(title);
    };
    CLayer* lhs = find(lhsName);
    CLayer* rhs = find(rhsName);
    // No return yet: when both layers are missing, the user gets both messages in one run. The
    // test after the rhs check then ends the task.
    if (!lhs)
        ReportTaskMessage(task, kNoLhsText);
    if (!rhs) {
        ReportTaskMessage(task, kNoRhsText);
        return;
    }
    if (!lhs)
        return;
    // The type is checked for the rhs alone; the lhs goes to the tool whatever its type.
    if (rhs->GetLayerType() != kMarkerLayer) {
        ReportTaskMessage(task, kRhsNotBinaryText);
        return;
    }
    // An empty new name becomes a string of length 0, for which MakeResultLayer takes the
    // manager's next layer name.
    Str255 name;
    CBetterString(newName.c_str()).GetPStr(name);
    // Error gRB + 1 is reported with the lhs name and gRB + 2 with the rhs name, and the task then
    // ends normally. Other failures go on to the caller. In both cases MakeResultLayer has already
    // removed the new layer.
    try {
        DoUnvalidatedBooleanOper(lhs, rhs, name, info, nullptr);
    } catch (const CException& failure) {
        if (failure.error == gRB + kErrFeaturesLhs)
            ReportTaskMessage(task, kFeatureFailedText, lhsName);
        else if (failure.error == gRB + kErrFeaturesRhs)
            ReportTaskMessage(task, kFeatureFailedText, rhsName);
        else
            throw;
    }
}
