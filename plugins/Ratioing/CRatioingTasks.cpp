// Task 1 of the ratio-imaging module: a ratio layer from two named layers of the target document, without the
// dialog.

#include "AutoRatioRecord.h"
#include "CRatioDlgDirector.h"
#include "CRatioTable.h"
#include "CRatioing.h"
#include "RatioGeometry.h"
#include "RatioLayers.h"

#include "automation/AutomationRunner.h"
#include "automation/CParamList.h"
#include "automation/CParameter.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/CException.h"
#include "foundation/CVariable.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CDensityCalibration.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "image/CPalEditHandler.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Controls.h"
#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/Menus.h"
#include "views/CDesktop.h"
#include "views/CWindow.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr long kRatioTask = 1;
// RunTask's messages spell these two limits out as text, so a change here needs one there.
constexpr double kLowestRatio = 0.00002;
constexpr double kHighestValue = 65535.0;
constexpr short kGreyTableID = 40;
constexpr short kSystemTableID = 8;

// Texts of the task's 'STR#' (resource base + 3).
enum : short {
    kNoTargetText = 2,
    kMinimumRangeText = 3,
    kMaximumRangeText = 4,
    kInvertedRangeText = 5,
    kThresholdARangeText = 6,
    kThresholdBRangeText = 7,
    // The first of four consecutive texts, 8 to 11, that name the variables attached to the ratio
    // layer.
    kFirstVariableText = 8,
    kNoNumeratorText = 12,
    kNoDenominatorText = 13,
    kNoRecordText = 14,
    kUntitledText = 15,
    kDefaultMinimumText = 16,
    kDefaultMaximumText = 17,
    kDefaultThresholdText = 18,
    kPrepareFailedText = 19,
    kNoDestinationText = 20,
    kNoRatioLayerText = 21,
    kUnknownModulationText = 22
};
// Set-up panel items, from the panel's first item.
enum : short {
    kAllowUpdatesBox = 5,
    kBringToFrontBox = 6,
    kNumeratorField = 10,
    kDenominatorField = 11,
    kTitleField = 14,
    kSameDocumentRadio = 16,
    kTitledDocumentRadio = 17,
    kDocumentField = 18,
    kThresholdAField = 23,
    kThresholdBField = 24,
    kLinearRadio = 25,
    kLogarithmicRadio = 26,
    kMinimumField = 29,
    kMaximumField = 30,
    kColourPopup = 34,
    kModulationPopup = 37
};
enum : short { kNumeratorParam = 1, kDenominatorParam = 2, kTitleParam = 3, kDocumentParam = 4, kThresholdAParam = 5,
    kThresholdBParam = 6, kMinimumParam = 7, kMaximumParam = 8 };

CBetterString TaskText(short index)
{
    CPlugLoader own(gRatioing);
    return CBetterString(short(gRB + kRatioTaskTexts), index);
}

std::string Text(short index)
{
    return std::string(TaskText(index).View());
}

// The parameter's text as the user gave it, without the quotes at its ends; fallback when there is none.
std::string ParameterText(CParamList* params, short id, const std::string& fallback)
{
    CParameter* parameter = params ? params->FindByParamID(id) : nullptr;
    if (!parameter)
        return fallback;
    // At most one quote goes from each end. A text that is a lone quote becomes empty after the
    // first step, which is why the second tests for empty again.
    std::string text(parameter->valueText.View());
    if (!text.empty() && text.front() == '"')
        text.erase(0, 1);
    if (!text.empty() && text.back() == '"')
        text.pop_back();
    return text;
}

// Takes the variable's value, where ParameterText takes the text as typed; a missing list or
// parameter gives the fallback.
double NumberParameter(CParamList* params, short id, double fallback)
{
    CVariable* variable = params ? params->ExtractVariable(id) : nullptr;
    return variable ? variable->GetAsDouble() : fallback;
}

CBetterString StringParameter(CParamList* params, short id, const CBetterString& fallback)
{
    CVariable* variable = params ? params->ExtractVariable(id) : nullptr;
    if (!variable)
        return fallback;
    Str255 text;
    variable->GetAsStr255(text);
    return CBetterString(text);
}

// Fixed notation with 20 decimals, trailing zeros removed (and the point after them, when asked).
std::string GivenValue(double value, bool dropPoint)
{
    // A double has at most 309 digits before the point; with a sign, the point and 20 decimals
    // that is 331 characters, so 400 hold any value.
    char text[400];
    std::snprintf(text, sizeof text, "%.20f", value);
    std::string given(text);
    // The loop stops at the point, so zeros of the whole part stay: 70000 becomes "70000." and,
    // with dropPoint, "70000"; 0.5 stays "0.5".
    while (!given.empty() && given.back() == '0')
        given.pop_back();
    if (dropPoint && !given.empty() && given.back() == '.')
        given.pop_back();
    return given;
}

void ReplaceFirst(std::string& text, const std::string& what, const std::string& with)
{
    const size_t at = text.find(what);
    if (at != std::string::npos)
        text.replace(at, what.size(), with);
}

std::string MenuItemText(short menuID, short item)
{
    CPlugLoader own(gRatioing);
    MenuRef menu = GetMenu(menuID);
    if (!menu)
        return std::string();
    Str255 text;
    GetMenuItemText(menu, item, text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// Turns a panel item into its control. Item numbers count from the panel's first item, so item 5
// in a panel starting at 20 is dialog item 25. Null means no dialog, or an item that is not a
// control, and the two helpers below then do nothing or give the fallback.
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

short PanelValue(taskSetupRec* setup, short item, short fallback)
{
    ControlRef control = PanelControl(setup, item);
    return control ? GetControlValue(control) : fallback;
}

// An empty text item of the panel gets the text, selected whole.
void FillEmptyField(taskSetupRec* setup, short item, const CBetterString& text)
{
    DialogItemType kind = 0;
    Handle handle = nullptr;
    Rect box;
    GetDialogItem(setup->dialog, short(setup->firstItem + item), &kind, &handle, &box);
    if (!handle)
        return;
    Str255 shown;
    GetDialogItemText(handle, shown);
    if (shown[0] != 0)
        return;
    Str255 fill;
    text.GetPStr(fill);
    SetDialogItemText(handle, fill);
    SelectDialogItemText(setup->dialog, short(setup->firstItem + item), 0, 32767);
}

// Admits task 1 once it has a settings record. AutoSetupDefaultState cannot use this test, since
// it is the call that creates the record.
bool IsRatioSetup(taskSetupRec* setup)
{
    return setup && setup->header[0] == kRatioTask && setup->settings;
}

} // namespace

// ---- Set-up --------------------------------------------------------------------------------------------------

void CRatioing::AutoSetupDefaultState(taskSetupRec* setup)
{
    if (!setup || setup->header[0] != kRatioTask)
        return;
    setup->settings = NewAutoRatioRecord();
}

// Shows the record in the panel: default texts go into empty fields, then the boxes, radios and
// popups take the stored bytes. AutoAcceptSetupPanel does the reverse, so the popup translations
// in the two must stay in step.
void CRatioing::AutoEnterSetupPanel(taskSetupRec* setup)
{
    if (!IsRatioSetup(setup) || !UpgradeAutoRatioRecord(setup->settings, false) || !setup->dialog)
        return;
    const UInt8* bytes = reinterpret_cast<const UInt8*>(*setup->settings);
    for (short item : { kNumeratorField, kDenominatorField, kTitleField, kDocumentField })
        FillEmptyField(setup, item, TaskText(kUntitledText));
    FillEmptyField(setup, kMinimumField, TaskText(kDefaultMinimumText));
    FillEmptyField(setup, kMaximumField, TaskText(kDefaultMaximumText));
    FillEmptyField(setup, kThresholdAField, TaskText(kDefaultThresholdText));
    FillEmptyField(setup, kThresholdBField, TaskText(kDefaultThresholdText));
    SetPanelValue(setup, kAllowUpdatesBox, bytes[kAllowUpdates]);
    SetPanelValue(setup, kBringToFrontBox, bytes[kBringToFront]);
    SetPanelValue(setup, kSameDocumentRadio, bytes[kSameDocument] != 0);
    SetPanelValue(setup, kTitledDocumentRadio, bytes[kSameDocument] == 0);
    if (setup->params)
        setup->params->EnableParam(setup->dialog, kDocumentParam, bytes[kSameDocument] == 0);
    SetPanelValue(setup, kLinearRadio, bytes[kLinearMapping] != 0);
    SetPanelValue(setup, kLogarithmicRadio, bytes[kLinearMapping] == 0);
    if (ControlRef colours = PanelControl(setup, kColourPopup)) {
        MenuRef menu = GetControlPopupMenuHandle(colours);
        // Runs before the items are counted, so that any it adds fall within the control's
        // maximum.
        if (menu && paletteHandler)
            paletteHandler->MakePEMenu(menu);
        if (menu)
            SetControlMaximum(colours, short(CountMenuItems(menu)));
        const UInt8 choice = bytes[kColourChoice];
        // Items 2 and 5 stand for no choice: choices 0, 1, 2, 3 and 4 select items 1, 3, 4, 6 and
        // 7.
        SetControlValue(colours, choice == 0 ? 1 : (choice == 1 ? 3 : (choice == 2 ? 4 : short(choice + 3))));
    }
    if (ControlRef modulation = PanelControl(setup, kModulationPopup)) {
        if (MenuRef menu = GetControlPopupMenuHandle(modulation))
            SetControlMaximum(modulation, short(CountMenuItems(menu)));
        const UInt8 choice = bytes[kModulationChoice];
        // Choice 0 is item 1 and choice 1 is item 3; a stored value above kLastModulation shows as
        // item 1.
        SetControlValue(modulation, choice >= 1 && choice <= kLastModulation ? short(choice + 2) : short(1));
    }
}

void CRatioing::AutoClickSetupPanel(taskSetupRec* setup)
{
    if (!IsRatioSetup(setup) || !setup->params)
        return;
    const short hit = short(setup->itemHit - setup->firstItem);
    if (hit == kSameDocumentRadio || hit == kTitledDocumentRadio)
        setup->params->EnableParam(setup->dialog, kDocumentParam, hit == kTitledDocumentRadio);
}

void CRatioing::AutoAcceptSetupPanel(taskSetupRec* setup)
{
    if (!IsRatioSetup(setup) || !UpgradeAutoRatioRecord(setup->settings, false))
        return;
    UInt8* bytes = reinterpret_cast<UInt8*>(*setup->settings);
    // Zero is the name criterion of TargetLayer, so accepting the panel replaces an ID or position
    // criterion stored earlier.
    bytes[kNumeratorBy] = 0;
    bytes[kDenominatorBy] = 0;
    // For the radios and boxes, a missing control leaves the stored bytes as they were; the two
    // boxes are taken together or not at all.
    if (PanelControl(setup, kSameDocumentRadio))
        bytes[kSameDocument] = PanelValue(setup, kSameDocumentRadio, 1) == 1;
    if (PanelControl(setup, kAllowUpdatesBox) && PanelControl(setup, kBringToFrontBox)) {
        bytes[kAllowUpdates] = UInt8(PanelValue(setup, kAllowUpdatesBox, 1));
        bytes[kBringToFront] = UInt8(PanelValue(setup, kBringToFrontBox, 0));
    }
    if (PanelControl(setup, kLinearRadio))
        bytes[kLinearMapping] = PanelValue(setup, kLinearRadio, 1) == 1;
    // Undoes the popup translation: items 1, 3, 4 and 6 give choices 0, 1, 2 and 3. Items 2 and 5,
    // or a missing popup, match no branch and keep the stored choice.
    const short colour = PanelValue(setup, kColourPopup, 0);
    if (colour == 1)
        bytes[kColourChoice] = 0;
    else if (colour == 3 || colour == 4)
        bytes[kColourChoice] = UInt8(colour - 2);
    else if (colour > 5)
        bytes[kColourChoice] = UInt8(colour - 3);
    const short modulation = PanelValue(setup, kModulationPopup, 1);
    // Items 3 to 6 give 1 to 4. Anything else gives 0, and so does a missing popup through the
    // fallback of 1, where the colour choice would have been kept.
    bytes[kModulationChoice] = modulation >= 3 && modulation <= 6 ? UInt8(modulation - 2) : UInt8(0);
}

void CRatioing::AutoExitSetupPanel(taskSetupRec* setup)
{
    CAutoModule::AutoExitSetupPanel(setup);
}

// Builds the description in pieces. A later piece starts again at %1, so the markers of one piece
// have to be filled before the next is appended; otherwise ReplaceFirst would hit the earlier %1.
void CRatioing::AutoTaskDescription(taskSetupRec* setup)
{
    if (!IsRatioSetup(setup) || !setup->description || !UpgradeAutoRatioRecord(setup->settings, false))
        return;
    const UInt8* bytes = reinterpret_cast<const UInt8*>(*setup->settings);
    CParamList* params = setup->params;
    std::string text = "In the targetted image document, select source layers where A image name is \"%1\" and where B "
                       "image name is \"%2\" and create ratio layer A/B titled \"%3\".";
    ReplaceFirst(text, "%1", ParameterText(params, kNumeratorParam, "untitled"));
    ReplaceFirst(text, "%2", ParameterText(params, kDenominatorParam, "untitled"));
    ReplaceFirst(text, "%3", ParameterText(params, kTitleParam, "untitled"));
    if (bytes[kSameDocument]) {
        text += " Use the same document as the source images.";
    } else {
        text += " Use an image document titled \"%1\".";
        ReplaceFirst(text, "%1", ParameterText(params, kDocumentParam, "untitled"));
    }
    text += " Use %1 ratio parameters, with Min = \"%2\", Max = \"%3\", Threshold A = \"%4\" and Threshold B = \"%5\".";
    ReplaceFirst(text, "%1", bytes[kLinearMapping] ? "Linear" : "Logarithmic");
    // The texts shown for missing parameters mirror the defaults RunTask uses: 0.1, 3.0 and 0.
    ReplaceFirst(text, "%2", ParameterText(params, kMinimumParam, "0.10"));
    ReplaceFirst(text, "%3", ParameterText(params, kMaximumParam, "3.00"));
    ReplaceFirst(text, "%4", ParameterText(params, kThresholdAParam, "0"));
    ReplaceFirst(text, "%5", ParameterText(params, kThresholdBParam, "0"));
    const UInt8 colour = bytes[kColourChoice];
    text += " Colour table = %1.";
    ReplaceFirst(text, "%1", MenuItemText(short(gRB + kRatioTaskTexts), short(colour + 1 + (colour > 0 ? 1 : 0))));
    const UInt8 modulation = bytes[kModulationChoice];
    text += " Generate Intensity Modulated image from \"%1\".";
    ReplaceFirst(text, "%1",
        MenuItemText(short(gRB + kModulationMenuOffset), short(modulation + 1 + (modulation > 0 ? 1 : 0))));
    if (bytes[kAllowUpdates])
        text += " Allow layer manager updates.";
    if (bytes[kBringToFront])
        text += " Bring the ratio layer to the front.";
    *setup->description = CBetterString(text.c_str());
}

// ---- Running ---------------------------------------------------------------------------------------------------

void CRatioing::ReportTaskText(taskExecuteRec* task, short index, const char* a, const char* b, const char* c)
{
    std::string text = Text(index);
    if (a)
        ReplaceFirst(text, "%1", a);
    if (b)
        ReplaceFirst(text, "%2", b);
    if (c)
        ReplaceFirst(text, "%3", c);
    // Callers must have checked task->callback. A null argument leaves its marker in the text, and
    // the text lives just for the length of the callback.
    task->callback(task->callbackReference, kTaskCallbackShowText, const_cast<char*>(text.c_str()));
}

// Has to run before AutoDoFunction and sets up what it needs: the table, and the grey colours that
// RatioInto8Bit insists on. An existing table is reused.
void CRatioing::AutoPrepareFunction(taskExecuteRec* task)
{
    if (!task || task->taskNumber != kRatioTask)
        return;
    if (!taskTable) {
        try {
            // Built in a local first, so taskTable never points to an object without its cells.
            auto table = std::make_unique<CRatioTable>();
            table->IRatioTable();
            taskTable = std::move(table);
        } catch (const CException&) {
            taskTable.reset();
            if (task->callback)
                ReportTaskText(task, kPrepareFailedText, std::to_string(gLastError).c_str());
            return;
        }
    }
    DisposeColourTable(fGrayScaleCT);
    fGrayScaleCT = GetCTable(kGreyTableID);
}

// Drops what preparation and the runs left behind, so another run needs AutoPrepareFunction again.
// fOriginalCT stays until the next 8-bit pair or the destructor.
void CRatioing::AutoCleanUpFunction(taskExecuteRec* task)
{
    if (!task || task->taskNumber != kRatioTask)
        return;
    taskTable.reset();
    DisposeColourTable(fGrayScaleCT);
    DisposeColourTable(resultColours);
    fGrayBufferA.reset();
    fGrayBufferB.reset();
    fGrayBufferC.reset();
    taskWork.reset();
}

void CRatioing::AutoDoFunction(taskExecuteRec* task)
{
    if (!task || task->taskNumber != kRatioTask || !task->callback)
        return;
    if (!task->settings) {
        ReportTaskText(task, kNoRecordText);
        return;
    }
    if (!UpgradeAutoRatioRecord(task->settings, true)) {
        ReportTaskText(task, kNoRecordText);
        return;
    }
    // The run works on its own copy, so nothing that happens to the settings handle during
    // callbacks or layer work can reach it.
    UInt8 record[kAutoRatioRecordLength];
    std::memcpy(record, *task->settings, sizeof record);
    RunTask(task, record);
}

// Checks first, then makes and dresses the layer. A missing document or layer is reported and ends
// the run at once, while the numeric checks collect all their messages before stopping. Until the
// checks pass, neither the table nor a document is changed here.
void CRatioing::RunTask(taskExecuteRec* task, const UInt8* record)
{
    // Without its table (its preparation failed, or never ran) the task cannot ratio: nothing is made.
    if (!taskTable) {
        ReportTaskText(task, kPrepareFailedText, std::to_string(memFullErr).c_str());
        return;
    }
    CParamList* params = task->params;
    AutoTargetRecord* target = nullptr;
    // The result is looked at further down, after both documents are known, so a missing target or
    // destination gets its own message; an error alone ends the run silently.
    const short found = task->callback(task->callbackReference, kTaskCallbackTarget, &target);
    auto* source
        = target ? dynamic_cast<CBenchMainDocument*>(static_cast<CCollaborator*>(target->target)) : nullptr;
    if (!source) {
        ReportTaskText(task, kNoTargetText);
        return;
    }
    CBenchMainDocument* destination = source;
    if (!record[kSameDocument]) {
        Str255 title;
        StringParameter(params, kDocumentParam, TaskText(kUntitledText)).GetPStr(title);
        CWindow* window = FindImageWindowByTitle(title);
        destination = window ? dynamic_cast<CBenchMainDocument*>(window->GetSupervisor()) : nullptr;
        if (!destination) {
            ReportTaskText(task, kNoDestinationText);
            return;
        }
    }
    if (found != noErr)
        return;
    CLayer* numerator = TargetLayer(source, record[kNumeratorBy], params ? params->ExtractVariable(kNumeratorParam) : nullptr);
    CLayer* denominator
        = TargetLayer(source, record[kDenominatorBy], params ? params->ExtractVariable(kDenominatorParam) : nullptr);
    if (!numerator) {
        ReportTaskText(task, kNoNumeratorText);
        return;
    }
    if (!denominator) {
        ReportTaskText(task, kNoDenominatorText);
        return;
    }
    const tMappingType mapping = record[kLinearMapping] ? 0 : 1;

    const double minimum = NumberParameter(params, kMinimumParam, 0.1);
    const double maximum = NumberParameter(params, kMaximumParam, 3.0);
    const double thresholdA = NumberParameter(params, kThresholdAParam, 0);
    const double thresholdB = NumberParameter(params, kThresholdBParam, 0);
    const std::string lowestRatio = "0.00002", lowestThreshold = "0", highest = "65535";
    bool valid = true;
    // Written as in-range tests so that a NaN, which fails such comparisons, is refused along with
    // values outside the limits.
    const bool minimumValid = minimum >= kLowestRatio && minimum <= kHighestValue;
    if (!minimumValid) {
        ReportTaskText(task, kMinimumRangeText, lowestRatio.c_str(), highest.c_str(), GivenValue(minimum, false).c_str());
        valid = false;
    }
    // The order of the ends is compared only when both are in range, which spares a second message
    // about the same bad value. Equal ends pass.
    if (!(maximum >= kLowestRatio && maximum <= kHighestValue)) {
        ReportTaskText(task, kMaximumRangeText, lowestRatio.c_str(), highest.c_str(), GivenValue(maximum, true).c_str());
        valid = false;
    } else if (minimumValid && maximum < minimum) {
        ReportTaskText(task, kInvertedRangeText);
        valid = false;
    }
    const std::pair<double, short> thresholds[] = { { thresholdA, kThresholdARangeText }, { thresholdB, kThresholdBRangeText } };
    for (const auto& [value, message] : thresholds) {
        if (!(value >= 0 && value <= kHighestValue)) {
            ReportTaskText(task, message, lowestThreshold.c_str(), highest.c_str(), GivenValue(value, true).c_str());
            valid = false;
        }
    }
    // A modulation the task does not know makes nothing, rather than a blank layer.
    if (record[kModulationChoice] > kLastModulation) {
        ReportTaskText(task, kUnknownModulationText);
        valid = false;
    }
    if (!valid)
        return;
    // Must precede DoAutoRatio, whose ratio uses the range stored in the table. The checks above
    // keep the ends off zero, which SetRange asserts, and the thresholds within UInt16; fractions
    // are cut, so 12.7 becomes 12.
    taskTable->SetRange(mapping, minimum, maximum, UInt16(thresholdA), UInt16(thresholdB));

    Str255 title;
    StringParameter(params, kTitleParam, TaskText(kUntitledText)).GetPStr(title);
    CLayer* ratio = DoAutoRatio(source, destination, numerator, denominator, title);
    if (!ratio) {
        ReportTaskText(task, kNoRatioLayerText);
        return;
    }
    CLayerManager* manager = destination->GetLayerManager();
    // From here until the dismissal, leaving by an exception deletes the layer that DoAutoRatio
    // added to the document.
    ScopeGuard undo([&] { manager->DeleteLayer(ratio); });
    ColourTaskLayer(ratio, record[kColourChoice]);
    try {
        CPlugLoader own(this);
        const short list = short(gRB + kRatioTaskTexts);
        AttachRatioVariables(ratio,
            { CBetterString(list, kFirstVariableText), CBetterString(list, short(kFirstVariableText + 1)),
                CBetterString(list, short(kFirstVariableText + 2)), CBetterString(list, short(kFirstVariableText + 3)) },
            { minimum, maximum, double(UInt16(thresholdA)), double(UInt16(thresholdB)) });
        if (CDensityCalibration::IsIndexLayer(ratio))
            CRatioDlgDirector::AddDensityCalibrationTo(ratio, minimum, maximum, record[kLinearMapping] != 0);
    } catch (const CException&) {
        // The layer keeps what it was given before the failure.
    }
    if (record[kModulationChoice] != 0) {
        // Adding 2 gives the popup's item number: choice 1 goes in as 3. A null result adds
        // nothing and the ratio layer stays.
        std::unique_ptr<CLayer> modulated
            = MakeModulatedLayer(ratio, numerator, denominator, short(record[kModulationChoice] + 2));
        if (modulated) {
            // Released only after AddLayer returns, so a failure inside it still deletes the
            // modulated layer here.
            manager->AddLayer(modulated.get());
            modulated.release();
        }
    }
    // Dismissed before the selection, so a failure while bringing the layer forward does not
    // delete a finished layer.
    undo.Dismiss();
    if (record[kBringToFront])
        manager->SelectLayerAndRefresh(ratio);
}

// Choice 0 loads no table, 1 is the grey one, 2 the system one, and 3 and up are palette files;
// the loaded table is kept in resultColours until the next call, the cleanup or the destructor.
void CRatioing::ColourTaskLayer(CLayer* layer, UInt8 choice)
{
    DisposeColourTable(resultColours);
    if (choice == 1) {
        resultColours = GetCTable(kGreyTableID);
    } else if (choice == 2) {
        resultColours = GetCTable(kSystemTableID);
    } else if (choice >= 3 && paletteHandler) {
        FSSpec file;
        short seed = 0;
        // Choice 3 asks for the item just after the handler's base items: with 5 of them, 5 + 3 -
        // 2 = 6.
        paletteHandler->GetPEFile(&file, short(paletteHandler->GetBaseItemCount() + choice - 2), &seed);
        resultColours = CPalEditHandler::GetPECTableFromFile(&file, seed);
    }
    if (!resultColours || !layer->GetImage())
        return;
    CLayerLocker lock(layer, true);
    layer->GetImage()->SetColours(resultColours, false);
}

// ---- Finding windows and layers, and the ratio itself ------------------------------------------------------------

CWindow* CRatioing::FindImageWindowByTitle(ConstStr255Param title)
{
    if (!gDesktop)
        return nullptr;
    for (long n = 1; n <= gDesktop->GetNumWindows(); ++n) {
        CWindow* window = gDesktop->NthWindow(n);
        // Windows without an image document are passed over, so a dialog with the same title is
        // never taken.
        if (!window || !dynamic_cast<CBenchMainDocument*>(window->GetSupervisor()))
            continue;
        Str255 shown;
        window->GetTitle(shown);
        // Lengths first, then bytes, so case counts and "Cell" does not match "Cell 2".
        if (shown[0] == title[0] && std::memcmp(shown + 1, title + 1, title[0]) == 0)
            return window;
    }
    return nullptr;
}

CLayer* CRatioing::TargetLayer(CBenchMainDocument* document, unsigned char criterion, CVariable* variable)
{
    QX_ASSERT(document);
    CLayerManager* manager = document->GetLayerManager();
    if (!variable || !manager)
        return nullptr;
    switch (criterion) {
    case 0: {
        Str255 name;
        variable->GetAsStr255(name);
        return manager->FindLayerByName(name);
    }
    case 1:
        // Fractions are dropped toward zero: 3.9 asks for layer 3.
        return manager->FindLayer(long(std::trunc(variable->GetAsDouble())));
    case 2:
        return manager->GetNthSortedLayer(long(std::trunc(variable->GetAsDouble())));
    default:
        return nullptr;
    }
}

// Chooses the depth from the two type codes, adds a new layer to the destination, then fills it
// through one of three methods. It needs the range already set in taskTable and, for 8-bit pairs,
// the grey table from preparation.
CLayer* CRatioing::DoAutoRatio(CBenchMainDocument* source, CBenchMainDocument* destination, CLayer* numerator,
    CLayer* denominator, ConstStr255Param title)
{
    QX_ASSERT(numerator);
    QX_ASSERT(denominator);
    QX_ASSERT(source);
    QX_ASSERT(destination);
    CLayerManager* sourceManager = source->GetLayerManager();
    CLayerManager* manager = destination->GetLayerManager();
    if (!sourceManager || !manager)
        return nullptr;
    unsigned long typeN = 0, typeD = 0;
    {
        CLayerLocker lockN(numerator, false);
        CLayerLocker lockD(denominator, false);
        typeN = numerator->GetImageTypeCode();
        typeD = denominator->GetImageTypeCode();
        if (typeN == typeD && (typeN == 5 || typeN == 6)) {
            CTabHandle colours = CopyColourTable(numerator->GetLayerColourTable());
            DisposeColourTable(fOriginalCT);
            fOriginalCT = colours;
        }
    }
    // Pairs of different types are ratioed at 32 bits, for example 5 over 6, except that a
    // numerator of type 9 to 16 is refused. Equal types give 8 for 5 or 6, and 128 plus the bits
    // for deep grey: 12 over 12 gives 140, from which the last branch below takes 128 off again.
    short depth = 32;
    if (typeN != typeD) {
        if (typeN >= 9 && typeN <= 16)
            Failure(gRB + kErrDeepOverOther, 0);
    } else if (typeN == 5 || typeN == 6) {
        depth = 8;
    } else if (typeN >= 9 && typeN <= 16) {
        depth = short(128 + typeN);
    }
    CLayer* layer = manager->AddNewLayer(kImageLayer, depth, title, false);
    QX_ASSERT(layer);
    // Removes the new layer if a step below throws; once dismissed, the caller answers for it, as
    // RunTask does with its own guard.
    ScopeGuard remove([&] { manager->DeleteLayer(layer); });
    AverageTimeStamps(layer, numerator, denominator);
    if (taskTable) {
        if (depth == 8)
            RatioInto8Bit(numerator, denominator, layer);
        else if (depth == 32)
            RatioInto32Bit(numerator, denominator, layer);
        else
            RatioIntoDeep(numerator, denominator, layer, short(depth - 128));
    }
    remove.Dismiss();
    destination->SetChanged(true);
    return layer;
}

// Ratios colour indices by way of the grey table. Both images are copied into buffers under the
// numerator's original colours, the buffers are then relabelled with the grey table, and after the
// ratio the result is relabelled with the original colours. This relies on SetColours with false
// changing the table and leaving the pixels alone.
void CRatioing::RatioInto8Bit(CLayer* numerator, CLayer* denominator, CLayer* result)
{
    CLayerLocker lockN(numerator, false);
    CLayerLocker lockD(denominator, false);
    CLayerLocker lockR(result, true);
    CGWorld* numeratorImage = numerator->GetImage();
    CGWorld* denominatorImage = denominator->GetImage();
    QX_ASSERT(numeratorImage);
    QX_ASSERT(denominatorImage);
    QX_ASSERT(fOriginalCT);
    QX_ASSERT(fGrayScaleCT);
    const Rect bounds = BoundsAtOrigin(*numeratorImage);
    if (!fGrayBufferA || !HasSize(*fGrayBufferA, bounds)) {
        fGrayBufferA = std::make_unique<CGWorld>(&bounds, 8, fOriginalCT, 0);
        fGrayBufferB = std::make_unique<CGWorld>(&bounds, 8, fOriginalCT, 0);
        fGrayBufferC = std::make_unique<CGWorld>(&bounds, 8, fOriginalCT, 0);
    }
    // Buffers kept from an earlier run still carry the grey table, so the colours must be put back
    // before anything is copied in.
    fGrayBufferA->SetColours(fOriginalCT, false);
    fGrayBufferB->SetColours(fOriginalCT, false);
    Rect from;
    numeratorImage->GetSize(&from);
    {
        CGWLocker lockA(*fGrayBufferA, false), lockB(*fGrayBufferB, false);
        // Both copies fill the numerator's bounds, so a denominator of another size is fitted to
        // them and RatioGWorlds2 meets its equal sizes.
        fGrayBufferA->CopyIn(numeratorImage, &from, &bounds, srcCopy, nullptr);
        denominatorImage->GetSize(&from);
        fGrayBufferB->CopyIn(denominatorImage, &from, &bounds, srcCopy, nullptr);
    }
    for (CGWorld* buffer : { fGrayBufferA.get(), fGrayBufferB.get(), fGrayBufferC.get() })
        buffer->SetColours(fGrayScaleCT, false);
    // Inputs and output share the grey table here, so indices go in and come out through one grey
    // scale. An error code becomes a failure, and the guard in DoAutoRatio then deletes the layer.
    FailIfOSErr(taskTable->RatioGWorlds2(fGrayBufferA.get(), fGrayBufferB.get(), fGrayBufferC.get()));
    fGrayBufferC->SetColours(fOriginalCT, false);
    CGWorld* image = result->GetImage();
    QX_ASSERT(image);
    // Source and destination must share one table before the copy, or the copy would match colours
    // instead of keeping indices.
    image->SetColours(fOriginalCT, false);
    Rect to;
    image->GetSize(&to);
    CGWLocker lockC(*fGrayBufferC, false);
    image->CopyIn(fGrayBufferC.get(), &bounds, &to, srcCopy, nullptr);
}

void CRatioing::RatioInto32Bit(CLayer* numerator, CLayer* denominator, CLayer* result)
{
    CLayerLocker lockN(numerator, false);
    CLayerLocker lockD(denominator, false);
    CLayerLocker lockR(result, true);
    CGWorld* numeratorImage = numerator->GetImage();
    CGWorld* image = result->GetImage();
    const Rect bounds = BoundsAtOrigin(*numeratorImage);
    // The layer's image can differ in size from the numerator. Equal sizes ratio straight into it
    // and free the work image; otherwise the ratio is made at the numerator's size and the copy
    // fits it to the layer.
    if (HasSize(*image, bounds)) {
        taskWork.reset();
        // Unlike in RatioInto8Bit, the denominator must already have the numerator's size, or
        // RatioGWorlds2 returns an error.
        FailIfOSErr(taskTable->RatioGWorlds2(numeratorImage, denominator->GetImage(), image));
        return;
    }
    // taskWork is shared with RatioIntoDeep, so an image of the right size may still be a deep
    // grey one left from there.
    if (!taskWork || taskWork->GetDepth() != 32 || dynamic_cast<CDeepGrayGWorld*>(taskWork.get())
        || !HasSize(*taskWork, bounds))
        taskWork = std::make_unique<CGWorld>(&bounds, 32, nullptr, 0);
    FailIfOSErr(taskTable->RatioGWorlds2(numeratorImage, denominator->GetImage(), taskWork.get()));
    Rect to;
    image->GetSize(&to);
    CGWLocker lockWork(*taskWork, false);
    image->CopyIn(taskWork.get(), &bounds, &to, srcCopy, nullptr);
}

void CRatioing::RatioIntoDeep(CLayer* numerator, CLayer* denominator, CLayer* result, short bits)
{
    CLayerLocker lockN(numerator, false);
    CLayerLocker lockD(denominator, false);
    CLayerLocker lockR(result, true);
    auto* a = dynamic_cast<CDeepGrayGWorld*>(numerator->GetImage());
    auto* b = dynamic_cast<CDeepGrayGWorld*>(denominator->GetImage());
    auto* image = dynamic_cast<CDeepGrayGWorld*>(result->GetImage());
    // DoAutoRatio comes here only for equal type codes from 9 to 16; this checks that the images
    // really are deep grey.
    QX_ASSERT(a && b && image);
    const Rect bounds = BoundsAtOrigin(*a);
    if (HasSize(*image, bounds)) {
        taskWork.reset();
        FailIfOSErr(taskTable->RatioDeepGrayGWorlds(a, b, image, bits));
        return;
    }
    auto* work = dynamic_cast<CDeepGrayGWorld*>(taskWork.get());
    // A plain image left by RatioInto32Bit makes work null. The bit depth has to match as well as
    // the size: a 12-bit work image cannot take a 16-bit ratio.
    if (!work || work->GetBitsDepth() != bits || !HasSize(*work, bounds)) {
        taskWork = std::make_unique<CDeepGrayGWorld>(&bounds, bits, nullptr, 0);
        work = static_cast<CDeepGrayGWorld*>(taskWork.get());
    }
    FailIfOSErr(taskTable->RatioDeepGrayGWorlds(a, b, work, bits));
    Rect to;
    image->GetSize(&to);
    CGWLocker lockWork(*work, false);
    image->CopyIn(work, &bounds, &to, srcCopy, nullptr);
}
