/*
 * Connects FRET to the host in two ways: a menu command that runs a modal dialog on the front
 * document, and an automation task that works on a target document without one. The task's choices
 * live in an encoded record behind a handle, which the set-up handlers create, show, read back and
 * describe; its seven numbers come from parameters, whose variables are looked up when the task
 * runs. AutoDoFunction decodes the record, then RunTask finds the document, checks the selection
 * and fills a CFRETDialogHelper from the saved dialog settings or from the task before it makes
 * the layers.
 */
#include "CFRETModule.h"

#include "CFRETDialogDirector.h"
#include "CFRETDialogHelper.h"
#include "CSmartValidatedText.h"
#include "FRETTaskRecord.h"

#include "shared/entry/TaskTexts.h"
#include "shared/widgets/CRatioRangeSlider.h"

#include "automation/CParamList.h"
#include "controls/CValidatedText.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CGWorldPreviewPane.h"
#include "foundation/CVariable.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "image/CPalEditHandler.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Controls.h"
#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/Menus.h"
#include "views/CApplication.h"

#include "shared/entry/PlugInEntry.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

// Set by the constructor to the latest module and cleared by that module's destructor, so it is
// null outside a module's lifetime.
CFRETModule* gModule = nullptr;
extern short gRB;

namespace {

constexpr long kFRETTask = 1;
constexpr short kPlugInMenu = 130;
constexpr short kMenuItemText = 1;
constexpr short kTaskNames = 17401;
constexpr short kDialogTaskName = 3;
constexpr UInt32 kDialogTaskID = 3;
constexpr OSType kSignature = 'FreT';
// Menus whose item texts AutoTaskDescription quotes; the panel itself reaches its pop-ups by item
// number.
constexpr short kMethodMenu = 17401, kLayerOrderMenu = 17402, kIMRMenu = 17414, kColourMenu = 17415;
// Index into tImageDocInfo::words of the slot that holds the document's layer manager.
constexpr size_t kImageDocLayerManager = 4;

// Set-up panel items, from the panel's first item.
enum : short {
    kIMRPopup = 2,
    kLinearRadio = 5,
    kLogRadio = 6,
    kMethodPopup = 7,
    kMinimumField = 9,
    kMaximumField = 10,
    kDonorThresholdField = 17,
    kFRETThresholdField = 18,
    kAcceptorThresholdField = 19,
    kBleedBField = 22,
    kBleedAField = 23,
    kColourPopup = 25,
    kDialogSettingsRadio = 27,
    kOwnSettingsRadio = 28,
    kLayerOrderPopup = 29
};
// Numbered 1 to 7 without a gap, because DoCaptureStatusChange loops from the first to the last.
// The item table below and the texts in AutoEnterSetupPanel keep the same order, so parameter 3 is
// entry 2 of both; a new parameter must go into all three.
enum : short {
    kBleedAParam = 1,
    kBleedBParam = 2,
    kAcceptorThresholdParam = 3,
    kDonorThresholdParam = 4,
    kFRETThresholdParam = 5,
    kMinimumParam = 6,
    kMaximumParam = 7
};
// The text items of the parameters, in parameter order.
constexpr short kParamItems[] = { kBleedAField, kBleedBField, kAcceptorThresholdField, kDonorThresholdField,
    kFRETThresholdField, kMinimumField, kMaximumField };

// %g keeps six significant digits and drops trailing zeros: 0.25 stays "0.25", 0.123456789 becomes
// "0.123457".
CBetterString General(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%g", value);
    return CBetterString(text);
}

CBetterString Decimal(SInt32 value)
{
    return CBetterString(std::to_string(value).c_str());
}

// The settings record of a task, or the defaults when it has none that can be read.
TFRETTaskRecord RecordOf(Handle settings)
{
    TFRETTaskRecord record;
    // The second test covers a handle whose block has been purged, which leaves a null master
    // pointer.
    if (settings && *settings)
        DecodeFRETTaskRecord(reinterpret_cast<const UInt8*>(*settings), size_t(GetHandleSize(settings)), record);
    return record;
}

void StoreRecord(Handle settings, const TFRETTaskRecord& record)
{
    const auto bytes = EncodeFRETTaskRecord(record);
    // MemError reports on the latest Memory Manager call, so it is read before anything else;
    // going on after a failed resize could copy past the end of the block.
    SetHandleSize(settings, Size(bytes.size()));
    if (const OSErr error = MemError())
        Failure(error, 0);
    // Resizing may move the block, so the handle is dereferenced only now.
    std::memcpy(*settings, bytes.data(), bytes.size());
}

bool IsFRETSetup(const taskSetupRec* setup)
{
    return setup && setup->header[0] == kFRETTask;
}

// The fallback is returned when the panel has no such control, which lets AutoAcceptSetupPanel
// keep the stored choice.
short PanelValue(const taskSetupRec* setup, short item, short fallback)
{
    ControlRef control = SetupPanelControl(setup, item);
    return control ? GetControlValue(control) : fallback;
}

void SetPanelValue(const taskSetupRec* setup, short item, short value)
{
    if (ControlRef control = SetupPanelControl(setup, item))
        SetControlValue(control, value);
}

// A threshold from a task's number: truncated toward zero, inside 0 .. top.
SInt32 ThresholdFrom(float value, UInt32 top)
{
    // NaN is tested by name because it fails every ordered comparison and would otherwise reach
    // the integer cast, which is undefined for it.
    if (std::isnan(value) || value <= 0.0f)
        return 0;
    // The limit is applied while the number is still a double, since casting one too large for
    // SInt32 is undefined. With a top of 65535, 812.7 gives 812 and 70000.9 gives 65535.
    const double truncated = std::trunc(double(value));
    return truncated >= double(top) ? SInt32(top) : SInt32(truncated);
}

} // namespace

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CFRETModule(plugIn);
}

CFRETModule::CFRETModule(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    gRB = GetResBase();
    gModule = this;
    ForceClassReferences();
    // The loader must be in scope before the palette tool is made, as it is around the menu text,
    // the dialog, the set-up panel and the run.
    CPlugLoader own(this);
    CFRETHelper::InitialisePaletteTool();
}

CFRETModule::~CFRETModule()
{
    CFRETHelper::DisposePaletteTool();
    // A module made later may already have taken the global, and its pointer must survive this
    // one's end.
    if (gModule == this)
        gModule = nullptr;
}

void CFRETModule::ForceClassReferences()
{
    // Each string must be the exact class name, as the registry finds the factory by it. Naming
    // the factories here also makes the linker keep them, though nothing else in this code calls
    // them.
    const std::pair<const char*, TCL_CClassInfo::Factory> classes[] = {
        { "CGWorldPreviewPane", _TCLNewCGWorldPreviewPane }, { "CValidatedText", _TCLNewCValidatedText },
        { "CRatioRangeSlider", _TCLNewCRatioRangeSlider }, { "CSmartValidatedText", _TCLNewCSmartValidatedText }
    };
    for (const auto& [name, factory] : classes)
        registry.RegisterClass(CBetterString(name), factory);
}

// ---- Menus and commands ------------------------------------------------------------------------------------

void CFRETModule::MakeMenus()
{
    CPlugLoader own(this);
    Str255 text;
    CBetterString(kFRETTexts, kMenuItemText).GetPStr(text);
    InstallMenuItem(kPlugInMenu, -1, text, kFRETCommand);
}

void CFRETModule::UpdateMenus()
{
    // Zeroed first, so that without an image document the tests below see null words and the
    // command stays disabled.
    tImageDocInfo info {};
    GetImageDocInfo(&info);
    auto* manager = reinterpret_cast<CLayerManager*>(info.words[kImageDocLayerManager]);
    // One set needs a donor, an acceptor and a FRET layer, hence at least three selected. The
    // cheap tests come first, and the helper is built only once the manager is known to exist.
    if (info.words[0] && manager && manager->CountSelections() >= 3 && CFRETDialogHelper(*manager).IsValidSelection())
        EnableCommand(kFRETCommand);
    CAutoModule::UpdateMenus();
}

void CFRETModule::DoCommand(long command)
{
    if (command != kFRETCommand) {
        CAutoModule::DoCommand(command);
        return;
    }
    DoFRETDialog();
}

void CFRETModule::DoFRETDialog()
{
    tImageDocInfo info {};
    GetImageDocInfo(&info);
    auto* manager = reinterpret_cast<CLayerManager*>(info.words[kImageDocLayerManager]);
    QX_ASSERT(manager);
    CPlugLoader own(this);
    // Declared after the loader and so destroyed before it: the dialog is gone by the time the
    // loader lets go.
    CFRETDialogDirector dialog(*manager, gApplication);
    dialog.DoModalDialog(kOKCommand);
}

// ---- Automation ------------------------------------------------------------------------------------------------

short CFRETModule::DispatchPlugMessage(short message, void* data)
{
    if (message != kAutoMsgRegisterTasks)
        return CAutoModule::DispatchPlugMessage(message, data);
    const CBetterString name(ModuleText(this, kTaskNames, kDialogTaskName).c_str());
    // This task only issues the menu command, so it opens the dialog; the task that runs without a
    // dialog is number 1, handled by AutoDoFunction.
    RegisterDialogCommandTask(this, name, kDialogTaskID, kSignature, kFRETCommand, kErrFRETNoSelection);
    return noErr;
}

void CFRETModule::AutoSetupDefaultState(taskSetupRec* setup)
{
    if (!IsFRETSetup(setup))
        return;
    Handle settings = NewHandleClear(Size(kFRETTaskRecordLength));
    if (!settings)
        Failure(memFullErr, 0);
    StoreRecord(settings, TFRETTaskRecord());
    // Handed over only once the defaults are written, so the set-up never refers to a half-filled
    // record.
    setup->settings = settings;
}

void CFRETModule::InitialiseVarControl(taskSetupRec* setup, short item, const CBetterString& text)
{
    FillEmptySetupText(setup, item, text);
}

void CFRETModule::DoCaptureStatusChange(bool enable, taskSetupRec* setup)
{
    // The two radio buttons that choose between dialog and own settings are left out on purpose:
    // dimming them would leave no way to switch back.
    for (short item : { kLinearRadio, kLogRadio, kMethodPopup, kColourPopup, kIMRPopup, kLayerOrderPopup })
        if (ControlRef control = SetupPanelControl(setup, item))
            HiliteControl(control, enable ? kControlNoPart : kControlInactivePart);
    if (setup->params)
        for (short id = kBleedAParam; id <= kMaximumParam; ++id)
            setup->params->EnableParam(setup->dialog, id, enable);
}

// Fills the panel from two sources: the choices come from the task's record, while the numbers,
// which the record does not hold, are proposed from the saved dialog settings and go only into
// fields that are still empty.
void CFRETModule::AutoEnterSetupPanel(taskSetupRec* setup)
{
    if (!IsFRETSetup(setup) || !setup->dialog)
        return;
    const TFRETTaskRecord record = RecordOf(setup->settings);
    CPlugLoader own(this);
    CFRETHelper saved;
    saved.RestoreState();
    const CBetterString texts[] = { General(saved.GetBleedthroughA()), General(saved.GetBleedthroughB()),
        Decimal(saved.GetAcceptorThreshold()), Decimal(saved.GetDonorThreshold()), Decimal(saved.GetFRETThreshold()),
        General(saved.GetMinNetOutput()), General(saved.GetMaxNetOutput()) };
    for (size_t n = 0; n < std::size(kParamItems); ++n)
        InitialiseVarControl(setup, kParamItems[n], texts[n]);
    // Both buttons of a pair are set, because setting one radio control does not clear the other.
    SetPanelValue(setup, kLinearRadio, !record.logarithmic);
    SetPanelValue(setup, kLogRadio, record.logarithmic);
    if (ControlRef colours = SetupPanelControl(setup, kColourPopup)) {
        // The order matters: the palette files are added first, then the items are counted, then
        // the maximum is raised, and only then is the value set, since a control limits its value
        // to its present maximum.
        MenuRef menu = GetControlPopupMenuHandle(colours);
        if (menu)
            CFRETHelper::GetPaletteTool().MakePEMenu(menu);
        const short count = menu ? short(CountMenuItems(menu)) : 0;
        QX_ASSERT(count);
        SetControlMaximum(colours, count);
        const short chosen = CFRETHelper::ChooseColourItem(menu, record.clutIndex);
        SetControlValue(colours, chosen);
    }
    SetPanelValue(setup, kIMRPopup, short(record.imrLayer));
    SetPanelValue(setup, kMethodPopup, short(record.method));
    SetPanelValue(setup, kLayerOrderPopup, short(record.layerOrder));
    SetPanelValue(setup, kDialogSettingsRadio, record.useDialogSettings);
    SetPanelValue(setup, kOwnSettingsRadio, !record.useDialogSettings);
    // Comes last, when all controls have their values; a task that uses the dialog's settings
    // shows its own ones dimmed.
    DoCaptureStatusChange(!record.useDialogSettings, setup);
}

void CFRETModule::AutoClickSetupPanel(taskSetupRec* setup)
{
    if (!IsFRETSetup(setup))
        return;
    // itemHit counts over the whole dialog, the constants from the panel's first item: with
    // firstItem 40, a hit on 67 is 27, the dialog settings button.
    const short hit = short(setup->itemHit - setup->firstItem);
    if (hit == kDialogSettingsRadio)
        DoCaptureStatusChange(false, setup);
    else if (hit == kOwnSettingsRadio)
        DoCaptureStatusChange(true, setup);
}

void CFRETModule::AutoAcceptSetupPanel(taskSetupRec* setup)
{
    if (!IsFRETSetup(setup))
        return;
    QX_ASSERT(setup->settings);
    // Starts from the stored record, so a choice whose control is absent keeps its old value. The
    // number fields are not read here, as they belong to the task's parameters.
    TFRETTaskRecord record = RecordOf(setup->settings);
    record.method = UInt32(PanelValue(setup, kMethodPopup, short(record.method)));
    record.logarithmic = PanelValue(setup, kLogRadio, record.logarithmic) != 0;
    record.clutIndex = UInt32(PanelValue(setup, kColourPopup, short(record.clutIndex)));
    record.imrLayer = UInt32(PanelValue(setup, kIMRPopup, short(record.imrLayer)));
    record.useDialogSettings = PanelValue(setup, kDialogSettingsRadio, record.useDialogSettings) != 0;
    record.layerOrder = UInt32(PanelValue(setup, kLayerOrderPopup, short(record.layerOrder)));
    StoreRecord(setup->settings, record);
}

void CFRETModule::AutoTaskDescription(taskSetupRec* setup)
{
    if (!IsFRETSetup(setup) || !setup->description)
        return;
    const TFRETTaskRecord record = RecordOf(setup->settings);
    std::string text = "Perform FRET operation on the selected layers using %1";
    // The task's own values play no part in this case, so the text ends after one sentence.
    if (record.useDialogSettings) {
        ReplaceFirst(text, "%1", "settings from FRET dialog");
        *setup->description = CBetterString(text.c_str());
        return;
    }
    ReplaceFirst(text, "%1", "the following settings.");
    const CParamList* params = setup->params;
    const CFRETHelper defaults;
    // Gives the text of the parameter, with the helper's built-in default as the fallback, not the
    // saved preference.
    auto parameter = [&](short id, const CBetterString& fallback) {
        return ParameterText(params, id, std::string(fallback.View()));
    };
    // Puts the values into %1, %2 and so on in list order and appends the result after a space:
    // "Output range: Min = %1, Max = %2." with 0 and 2 becomes "Output range: Min = 0, Max = 2."
    auto sentence = [&](std::string pattern, std::initializer_list<std::string> values) {
        short n = 0;
        for (const std::string& value : values)
            ReplaceFirst(pattern, "%" + std::to_string(++n), value);
        text += " " + pattern;
    };
    sentence("Method = %1.", { MenuItemText(this, kMethodMenu, short(record.method)) });
    sentence("Layer order = %1.", { MenuItemText(this, kLayerOrderMenu, short(record.layerOrder)) });
    // Constant B is the donor's and A the acceptor's, so the parameters appear here in the reverse
    // of their numbering.
    sentence("Bleed-through constants: Donor = %1, Acceptor = %2.",
        { parameter(kBleedBParam, General(defaults.GetBleedthroughB())),
            parameter(kBleedAParam, General(defaults.GetBleedthroughA())) });
    sentence("Input thresholds: Donor = %1, FRET = %2, Acceptor = %3.",
        { parameter(kDonorThresholdParam, Decimal(defaults.GetDonorThreshold())),
            parameter(kFRETThresholdParam, Decimal(defaults.GetFRETThreshold())),
            parameter(kAcceptorThresholdParam, Decimal(defaults.GetAcceptorThreshold())) });
    sentence("Output range: Min = %1, Max = %2.",
        { parameter(kMinimumParam, General(defaults.GetMinNetOutput())),
            parameter(kMaximumParam, General(defaults.GetMaxNetOutput())) });
    sentence("Distribution: %1.", { record.logarithmic ? "Logarithmic" : "Linear" });
    sentence("Colour table = %1.", { MenuItemText(this, kColourMenu, short(record.clutIndex)) });
    sentence("Generate Intensity Modulated image from \"%1\".", { MenuItemText(this, kIMRMenu, short(record.imrLayer)) });
    *setup->description = CBetterString(text.c_str());
}

CVariable* CFRETModule::SafeExtractVariable(taskExecuteRec* task, short parameter)
{
    // A task without a parameter list fails in the same way as one whose parameter has no
    // variable.
    CVariable* variable = task->params ? task->params->ExtractVariable(parameter) : nullptr;
    if (!variable)
        Failure(kErrFRETNoVariable, 0);
    return variable;
}

void CFRETModule::FailBadLayer(CLayer* layer)
{
    if (!layer)
        Failure(kErrFRETNoLayer, 0);
    const unsigned long type = layer->GetImageTypeCode();
    // Type codes 5 and 9 upwards pass; 0 to 4 and 6 to 8 fail.
    if (type != 5 && type < 9)
        Failure(kErrFRETBadSelection, 0);
}

CBenchMainDocument* CFRETModule::TargetDocument(taskExecuteRec* task)
{
    AutoTargetRecord* target = nullptr;
    if (const short error = task->callback(task->callbackReference, kTaskCallbackTarget, &target))
        Failure(error, 0);
    if (!target || !target->target)
        Failure(kErrFRETNoTarget, 0);
    // The target may be some other collaborator, so the dynamic cast decides: null means it is not
    // an image document.
    auto* document = dynamic_cast<CBenchMainDocument*>(static_cast<CCollaborator*>(target->target));
    if (!document)
        Failure(kErrFRETNotImageDocument, 0);
    return document;
}

void CFRETModule::SetFromTask(CFRETHelper& helper, taskExecuteRec* task, const TFRETTaskRecord& record)
{
    // The record comes from stored bytes, so each choice is forced into its range before use:
    // method 0 becomes 1 and method 9 becomes 4.
    helper.SetFRETMethod(std::clamp<UInt32>(record.method, 1, 4));
    helper.SetLogarithmic(record.logarithmic);
    helper.SetIMRLayer(std::clamp<UInt32>(record.imrLayer, 1, 8));
    helper.SetAcquisitionOrder(std::clamp<UInt32>(record.layerOrder, 1, 2));
    // An index the palette files no longer reach, or one never chosen, takes the grey table.
    const UInt32 lastItem = CFRETHelper::GetPaletteFileCount() + 2;
    // The 2 stands for the menu's fixed items: with 3 palette files the last item is 5, so 5 is
    // kept while 0 and 6 become 1.
    helper.SetCLUTIndex(record.clutIndex >= 1 && record.clutIndex <= lastItem ? record.clutIndex : 1);
    const UInt32 top = helper.GetMaxThresholdValue();
    helper.SetBleedthroughA(SafeExtractVariable(task, kBleedAParam)->GetAsFloat());
    helper.SetBleedthroughB(SafeExtractVariable(task, kBleedBParam)->GetAsFloat());
    helper.SetAcceptorThreshold(ThresholdFrom(SafeExtractVariable(task, kAcceptorThresholdParam)->GetAsFloat(), top));
    helper.SetDonorThreshold(ThresholdFrom(SafeExtractVariable(task, kDonorThresholdParam)->GetAsFloat(), top));
    helper.SetFRETThreshold(ThresholdFrom(SafeExtractVariable(task, kFRETThresholdParam)->GetAsFloat(), top));
    helper.SetMinNetOutput(SafeExtractVariable(task, kMinimumParam)->GetAsFloat());
    helper.SetMaxNetOutput(SafeExtractVariable(task, kMaximumParam)->GetAsFloat());
}

void CFRETModule::AutoDoFunction(taskExecuteRec* task)
{
    if (!task || task->taskNumber != kFRETTask || !task->callback)
        return;
    RunTask(task, RecordOf(task->settings));
}

void CFRETModule::RunTask(taskExecuteRec* task, const TFRETTaskRecord& record)
{
    CBenchMainDocument* document = TargetDocument(task);
    CLayerManager* manager = document->GetLayerManager();
    QX_ASSERT(manager);
    // Tested apart from the validity check below, so that an empty selection reports its own
    // error.
    if (manager->CountSelections() == 0)
        Failure(kErrFRETNoSelection, 0);
    CPlugLoader own(this);
    CFRETDialogHelper helper(*manager);
    if (!helper.IsValidSelection())
        Failure(kErrFRETBadSelection, 0);
    // The input sets must be listed before the run, which works through them, and before
    // GetInputSetCount is asked below.
    helper.MakeInputList();
    if (record.useDialogSettings)
        helper.RestoreState();
    else
        SetFromTask(helper, task, record);
    // The runner keeps the count of outputs made so far, so that later runs number theirs on.
    const UInt32 made = task->counter > 0 ? UInt32(task->counter) : 0;
    // Numbering goes on from earlier runs: with a counter of 3 and two input sets, outputs start
    // at 4 and the counter ends at 5. It is stored only after the run, so a run that fails leaves
    // it unchanged.
    helper.DoSelectedLayersFRET(made + 1);
    task->counter = long(made + helper.GetInputSetCount());
}
