/*
 * Gives automation tasks their default behaviour: the set-up dialog, the stored task record,
 * registration with the runner, and tracing. SetupTask builds the dialog through
 * AddItemsToSetupDialog, where a task calls the Add... methods; these place views at the shared
 * layout position, move it down and tie each view to a parameter by IDs derived from the parameter
 * ID. While the dialog runs, DoSetupDialogCommand turns clicks back into parameters and keeps the
 * menus current. DialogOK then writes the views' contents into the parameter list and has it
 * tokenised.
 */
#include "automation/MAutomatorTask.h"

#include "automation/MAutomatorTaskSetupDialog.h"
#include "automation/MParameterMenus.h"
#include "automation/MParameterPopupPane.h"
#include "automation/MTraceView.h"
#include "controls/CBetterCheckBox.h"
#include "controls/CButton.h"
#include "controls/CDialogText.h"
#include "controls/CRadioControl.h"
#include "controls/CStaticText.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/CClassRegistry.h"
#include "foundation/CRect.h"
#include "foundation/CStream.h"
#include "foundation/CStringTable.h"
#include "foundation/CVariable.h"
#include "foundation/CVariableList.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "plugin-host/ApplicationPlugIns.h"
#include "plugin-host/CPlugIn.h"
#include "toolbox/ui/Dialogs.h"
#include "views/CApplication.h"
#include "views/CEmbossedLine.h"
#include "views/CWindow.h"

#include <cstdio>
#include <memory>

namespace {

const UInt8 kTaskRecordVersion = 1;
const int kReservedRecordWords = 5;

// The items every set-up dialog resource holds.
enum : short { kOKItem = 1, kCancelItem = 2, kNewVariableItem = 3, kSeparatorItem = 4 };
// The dialog that asks for the name of a custom output variable: its text item and its OK command.
enum : short { kCustomNameDialog = 9506, kCustomNameItem = 4 };

const short kStandardLeft = 19;
const short kStandardTop = 20;
const short kLineHeight = 16;
const short kRowGap = 16;
const short kOneLineFieldHeight = 22;
const short kInputPopupWidth = 22;
const short kPopupHeight = 20;
const short kNoWrapping = 32000;
const short kWrapAtFrame = -1;

// The field's text, and its insertion point between a pair of quotes or its whole text selected.
void ShowFieldText(CDialogText* field, const CBetterString& text)
{
    const std::string_view characters = text.View();
    field->SetTextPtr(characters.data(), long(characters.size()));
    if (CParamList::IsEmptyQuotes(text))
        field->SetSelection(1, 1, false);
    else
        field->SetSelection(0, 32767, false);
}

CBetterString FieldText(CDialogText* field)
{
    CBetterString text;
    text.SetFromHandle(field->GetTextHandle(), field->GetLength());
    return text;
}

// A parameter of the list by its ID; a new one is appended.
CParameter* FindOrAppend(CParamList& list, short paramID)
{
    CParameter* parameter = list.FindByParamID(paramID);
    if (parameter)
        return parameter;
    // The unique_ptr holds the parameter until Add has returned, so an Add that throws does not
    // leak it. After that the holder of the list must delete it, as the list itself does not.
    auto made = std::make_unique<CParameter>(paramID);
    list.Add(made.get());
    return made.release();
}

CVariableList& GlobalsOf(const CParamList& list)
{
    CVariableList* theGlobals = list.GetTheGlobals();
    QX_ASSERT(theGlobals);
    return *theGlobals;
}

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

// Answers true only when the dialog ends with OK. A task without a dialog ID gets an alert
// instead, and a CException on the way is reported and answered as false.
Boolean MAutomatorTask::SetupTask(MAutomatorTaskData* data)
{
    if (GetDlogID() == 0) {
        Alert(kNoSetupAlert, nullptr);
        return false;
    }
    try {
        // The check comes before any view is built or parameter touched, so data of a newer
        // version leaves through the handler below unchanged.
        CheckTaskDataVersionNotTooNew(UInt32(data->dataVersion));
        MAutomatorTaskSetupDialog dialog(this, data);
        BuildStandardSetupDialog(&dialog, data);
        ChangeSetupDialogTitle(&dialog);
        // The settings are restored after the build because an override can only fill in items
        // that exist by then.
        RestoreSetupDialogSettings(&dialog, data);
        return DoSetupDialog(&dialog, data);
    } catch (const CException&) {
        // The dialog is local to the try block, so it has been destroyed by the time the failure
        // is reported.
        ReportFailure(-1, nullptr);
        return false;
    }
}

// Answers whether the command was handled. OK, Cancel and New Variable are fixed commands; any
// other is taken as a click command and translated back to a parameter ID.
Boolean MAutomatorTask::DoSetupDialogCommand(long command, MAutomatorTaskData* data, MAutomatorTaskSetupDialog* dialog)
{
    switch (command) {
    case kSetupOK:
        DialogOK(dialog, data);
        return true;
    case kSetupCancel:
        DialogCancelled(dialog, data);
        return true;
    case kAutoCmdNewVariable:
        if (auto* runnerTask = reinterpret_cast<MAutomatorRunnerTask*>(data->taskReference))
            runnerTask->NewVariable();
        // The globals may have gained a variable, so the menus are rebuilt, also when there was no
        // runner task to ask.
        UpdateParameterPopups(dialog, data->params);
        return true;
    default:
        break;
    }
    CParameter* parameter = data->params.FindByParamID(GetParameterForClickCmd(command));
    // Parameters made for check boxes, radio buttons and control menus carry popupID 0 and not the
    // ID of their control. A command that leads to no pop-up is answered with false.
    CBetterPopupPane* popup = parameter ? dialog->FindPopup(parameter->popupID) : nullptr;
    if (!popup)
        return false;
    if (parameter->IsInput())
        DoInputParameterPopupChanged(*parameter, popup, dialog, data->params);
    else
        DoOutputParameterPopupChanged(*parameter, popup, dialog, data->params);
    return true;
}

Boolean MAutomatorTask::DoSetupDialogProviderChanged(
    CCollaborator*, long, void*, MAutomatorTaskData*, MAutomatorTaskSetupDialog*)
{
    return false;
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
    // Five zero words, 20 bytes, close the record. GetFrom reads and drops the same number, so
    // that the next object in the stream starts at the right place.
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
    // The record is read into locals first, so a read that throws leaves the task unchanged.
    // Whether the task is registered and its description are not part of the record.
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

Boolean MAutomatorTask::DoSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData*)
{
    return dialog->DoChangeableModalDialog(kSetupOK, true) == kSetupOK;
}

void MAutomatorTask::DoCustomSetupDialog(MAutomatorTaskData*)
{
}

// The order matters: the parameter texts are saved first, so an override of
// SaveSetupDialogSettings finds them current and MakeTokenLists works on what the user typed. The
// trace view stays null when the callback supplies none. The result of MakeTokenLists is not
// consulted, so an expression in error does not keep the dialog open.
void MAutomatorTask::DialogOK(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data)
{
    SaveParameterItems(dialog, data->params);
    SaveSetupDialogSettings(dialog, data);
    MTraceView* trace = nullptr;
    data->Callback(kTaskCallbackTraceView, &trace);
    data->params.MakeTokenLists(trace);
    dialog->EndDialog(kSetupOK, false);
}

void MAutomatorTask::DialogCancelled(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData*)
{
    dialog->EndDialog(kSetupCancel, false);
}

void MAutomatorTask::RestoreSetupDialogSettings(MAutomatorTaskSetupDialog*, MAutomatorTaskData*)
{
}

void MAutomatorTask::SaveSetupDialogSettings(MAutomatorTaskSetupDialog*, MAutomatorTaskData*)
{
}

void MAutomatorTask::AddItemsToSetupDialog(MAutomatorTaskSetupDialog*, MAutomatorTaskData*)
{
}

// ---- The standard set-up dialog ------------------------------------------------------------------------------

void MAutomatorTask::BuildStandardSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data)
{
    // The Add... methods move this position, so each build starts again at top 20, left 19. The
    // resizing comes last because it needs the final height of the rows.
    layout = { kStandardTop, kStandardLeft };
    AddItemsToSetupDialog(dialog, data);
    ResizeSetupDialog(dialog);
}

// Fits the window to the rows. The distance from the separator's top to layout.v is added to the
// window's height, and the separator and the three buttons move by the same amount. With one
// single-line input, layout.v goes from 20 to 58 (22 for the field, 16 for the gap); a separator
// at 40 then gives 18. A negative distance shrinks the window.
void MAutomatorTask::ResizeSetupDialog(MAutomatorTaskSetupDialog* dialog)
{
    auto* separator = dynamic_cast<CEmbossedLine*>(dialog->FindViewByID(kSeparatorItem));
    QX_ASSERT(separator);
    auto* okButton = dynamic_cast<CButton*>(dialog->FindViewByID(kOKItem));
    QX_ASSERT(okButton);
    auto* cancelButton = dynamic_cast<CButton*>(dialog->FindViewByID(kCancelItem));
    QX_ASSERT(cancelButton);
    auto* newVariableButton = dynamic_cast<CButton*>(dialog->FindViewByID(kNewVariableItem));
    QX_ASSERT(newVariableButton);
    LongRect line;
    separator->GetFrame(&line);
    // The frame is converted to the enclosure's coordinates, in which layout.v is counted; without
    // this the two could not be subtracted.
    separator->FrameToEnclR(&line);
    const long delta = layout.v - line.top;
    CWindow* window = dialog->GetWindow();
    CRect bounds;
    window->GetBounds(&bounds);
    window->ChangeSize(short(bounds.right - bounds.left), short(bounds.bottom - bounds.top + delta));
    for (CPane* pane : { static_cast<CPane*>(okButton), static_cast<CPane*>(cancelButton),
             static_cast<CPane*>(newVariableButton), static_cast<CPane*>(separator) })
        pane->Offset(0, delta, true);
}

void MAutomatorTask::ChangeSetupDialogTitle(MAutomatorTaskSetupDialog* dialog)
{
    // The bytes 0xD2 and 0xD3 are the curly double quotes of Mac Roman. Abbreviate leaves at most
    // 35 characters of the name, so the title has at most 48 and fits the Str255.
    CBetterString title("Setup task \xD2");
    title += CParamList::Abbreviate(GetName());
    title += "\xD3";
    Str255 text;
    title.GetPStr(text);
    dialog->GetWindow()->SetTitle(text);
}

void MAutomatorTask::AddParameterDescriptionToDialog(const CBetterString& text, CView* enclosure,
    MAutomatorTaskSetupDialog* dialog, short width, short lines, short layoutKind)
{
    // An empty description takes no room and leaves the position alone. Callers that undo the
    // sideways move have to allow for that.
    if (text.length() == 0)
        return;
    auto* description = new CStaticText(enclosure, dialog->GetWindow(), width, short(lines * kLineHeight), layout.h,
        layout.v, sizFIXEDLEFT, sizFIXEDTOP, kWrapAtFrame);
    description->SetFontNumber(systemFont);
    description->SetFontSize(0);
    const std::string_view characters = text.View();
    description->SetTextPtr(characters.data(), long(characters.size()));
    // Beside moves the position right past the text and a gap of 8, and the caller must move it
    // back. Above moves it down, by 46 for two lines (32 and 14). Another layout kind leaves it
    // where it was.
    if (layoutKind == kLayoutBeside)
        layout.h = short(layout.h + width + 8);
    else if (layoutKind == kLayoutAbove)
        layout.v = short(layout.v + lines * kLineHeight + 14);
}

void MAutomatorTask::AddInputParameterToDialog(short paramID, const CBetterString& description, short kind,
    const CBetterString& defaultText, CView* enclosure, MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data,
    short descriptionWidth, short fieldWidth, short descriptionLines, short fieldLines, short layoutKind)
{
    const short height = short(fieldLines * kLineHeight + 6);
    // An empty description does not move layout.h, so it must not count as beside; otherwise the
    // step back at the end would shift the following rows to the left.
    const bool beside = layoutKind == kLayoutBeside && description.length() > 0;
    // The text sits 3 pixels lower than the field next to it. The position is restored before the
    // field is placed.
    if (beside)
        layout.v = short(layout.v + 3);
    AddParameterDescriptionToDialog(description, enclosure, dialog, descriptionWidth, descriptionLines, layoutKind);
    if (beside)
        layout.v = short(layout.v - 3);
    const bool oneLine = fieldLines <= 1;
    const short textLeft = short(layout.h + 1);
    // The field gives up 28 pixels of its width towards the menu. For a fieldWidth of 200 the text
    // gets 172, followed by a gap of 8 and the menu, 22 wide.
    const short textWidth = short(fieldWidth - 28);
    // A one-line field has a fixed size and does not wrap. A field of more lines wraps at its
    // frame and has sticky right and bottom sides; three lines make it 54 high (48 and 6).
    auto* field = new CDialogText(enclosure, dialog->GetWindow(), textWidth, oneLine ? kOneLineFieldHeight : height,
        textLeft, layout.v, oneLine ? sizFIXEDLEFT : sizFIXEDSTICKY, oneLine ? sizFIXEDTOP : sizFIXEDSTICKY,
        oneLine ? kNoWrapping : kWrapAtFrame, false, false, CDialogText::kUnlimitedLength, false);
    field->SetFontNumber(systemFont);
    field->SetFontSize(0);
    field->SetID(GetSetupDialogItemIDBase() + paramID);
    auto* popup = new MParameterPopupPane(0, enclosure, dialog->GetWindow(), kInputPopupWidth, kPopupHeight,
        short(textLeft + textWidth + 8), short(layout.v - 1), false);
    popup->SetID(GetParameterPopupIDBase() + paramID);
    popup->SetClickCmd(GetClickCmdForParameter(paramID));
    layout.v = short(layout.v + height + kRowGap);
    // Undoes the step that the description made to the right: with a width of 100, layout.h went
    // from 19 to 127 and is now 19 again.
    if (beside)
        layout.h = short(layout.h - descriptionWidth - 8);
    // The field and the menu need their IDs by now: the call looks the field up by its item ID,
    // asserting that it is there, and records the menu's ID in the parameter.
    CParameter* parameter = CreateParameterItem(paramID, kParamInput, kind, defaultText, data->params, popup, dialog);
    if (parameter)
        MAutomatorTaskSetupDialog::SetViewState(field, parameter->enabled != 0);
}

void MAutomatorTask::AddOutputParameterToDialog(short paramID, const CBetterString& description, short kind,
    CView* enclosure, MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data, short descriptionWidth,
    short menuWidth, short descriptionLines, short layoutKind)
{
    // Only the above layout makes a separate text. For the beside layout the description becomes
    // the menu's own title, so layout.h never moves and need not be put back.
    if (layoutKind == kLayoutAbove)
        AddParameterDescriptionToDialog(
            description, enclosure, dialog, descriptionWidth, descriptionLines, kLayoutAbove);
    auto* popup
        = new MParameterPopupPane(0, enclosure, dialog->GetWindow(), menuWidth, kPopupHeight, layout.h, layout.v, true);
    if (layoutKind == kLayoutBeside) {
        Str255 title;
        description.GetPStr(title);
        SetMenuTitle(popup->GetMacMenu(), title);
        popup->SetTitleWidth(descriptionWidth);
    }
    popup->SetID(GetParameterPopupIDBase() + paramID);
    popup->SetClickCmd(GetClickCmdForParameter(paramID));
    layout.v = short(layout.v + kPopupHeight + kRowGap);
    CreateParameterItem(paramID, kParamOutput, kind, CBetterString(), data->params, popup, dialog);
}

// Shared end of every control row. The control needs its ID first, because its value is set
// through the dialog by item ID. When a second control uses the same paramID, the parameter of the
// first is found again, so the later defaultValue has no effect.
void MAutomatorTask::FinishControlRow(CView* control, short paramID, short defaultValue, short height,
    MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data)
{
    control->SetID(GetSetupDialogItemIDBase() + paramID);
    layout.v = short(layout.v + height + kRowGap);
    CParameter* parameter = CreateParameterItemForControl(paramID, defaultValue, data->params, dialog);
    MAutomatorTaskSetupDialog::SetViewState(control, parameter->enabled != 0);
}

void MAutomatorTask::AddCheckBoxControlToDialog(short paramID, const CBetterString& title, short defaultValue,
    CView* enclosure, MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data, short width, short height)
{
    Str255 text;
    title.GetPStr(text);
    auto* box = new CBetterCheckBox(
        width, height, layout.h, layout.v, text, true, kControlCheckBoxProc, enclosure, dialog->GetWindow());
    box->SetClickCmd(GetClickCmdForParameter(paramID));
    box->SetValue(0);
    FinishControlRow(box, paramID, defaultValue, height, dialog, data);
}

void MAutomatorTask::AddRadioButtonControlToDialog(short paramID, short buttonValue, const CBetterString& title,
    short defaultValue, CView* enclosure, MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data, short width,
    short height)
{
    Str255 text;
    title.GetPStr(text);
    auto* button = new CRadioControl(
        width, height, layout.h, layout.v, text, true, kControlRadioButtonProc, enclosure, dialog->GetWindow());
    button->SetGroupID(buttonValue);
    button->SetClickCmd(GetClickCmdForParameter(paramID));
    button->SetValue(0);
    FinishControlRow(button, paramID, defaultValue, height, dialog, data);
}

void MAutomatorTask::AddPopupControlToDialog(short paramID, short menuID, short defaultValue, CView* enclosure,
    MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data, short width, short titleAlignment)
{
    auto* popup = new MParameterPopupPane(
        menuID, enclosure, dialog->GetWindow(), width, kPopupHeight, layout.h, layout.v, true);
    popup->SetTitleAlign(titleAlignment);
    popup->SetClickCmd(GetClickCmdForParameter(paramID));
    popup->UpdateMaxValue();
    FinishControlRow(popup, paramID, defaultValue, kPopupHeight, dialog, data);
}

// Takes over the menu: on success the pane has it, and on a failure before that it is disposed of
// here. A null menu fails.
void MAutomatorTask::AddPopupControlToDialog(short paramID, MenuRef menu, const CBetterString& title,
    short defaultValue, CView* enclosure, MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data, short titleWidth,
    short width, short titleAlignment)
{
    ScopeGuard disposeMenu([&] {
        if (menu)
            DisposeMenu(menu);
    });
    FailIfNull(menu);
    auto* popup
        = new MParameterPopupPane(0, enclosure, dialog->GetWindow(), width, kPopupHeight, layout.h, layout.v, true);
    Str255 text;
    title.GetPStr(text);
    SetMenuTitle(menu, text);
    popup->TakeMenu(menu);
    // The guard refers to this variable, so clearing it keeps the guard from disposing of a menu
    // that the pane now holds.
    menu = nullptr;
    popup->SetTitleWidth(titleWidth);
    popup->SetTitleAlign(titleAlignment);
    popup->SetClickCmd(GetClickCmdForParameter(paramID));
    FinishControlRow(popup, paramID, defaultValue, kPopupHeight, dialog, data);
}

// Finds or appends the parameter behind a control and shows its value. The default goes only to a
// new parameter, as text: 3 becomes "3". One that was there already keeps its text, which is read
// back as a number.
CParameter* MAutomatorTask::CreateParameterItemForControl(
    short paramID, short defaultValue, CParamList& list, MAutomatorTaskSetupDialog* dialog)
{
    const bool existed = list.FindByParamID(paramID) != nullptr;
    CParameter* parameter = FindOrAppend(list, paramID);
    parameter->itemID = short(GetSetupDialogItemIDBase() + paramID);
    parameter->typeText = "number";
    parameter->direction = kParamInput;
    // Zero marks a parameter whose value comes from a control; SaveParameterItems relies on it to
    // tell such an input from one with a text field.
    parameter->popupID = 0;
    short value = defaultValue;
    if (existed) {
        value = short(long(parameter->valueText));
    } else {
        char text[32];
        std::snprintf(text, sizeof text, "%g", double(defaultValue));
        parameter->valueText = text;
    }
    dialog->SetControlValue(parameter->itemID, value);
    return parameter;
}

// Finds or appends the parameter behind a field or an output menu and fills its view. IDs, type
// and direction are set for an existing parameter too, since the item and menu IDs are not stored
// with it. The default text matters only for a new input.
CParameter* MAutomatorTask::CreateParameterItem(short paramID, short direction, short kind,
    const CBetterString& defaultText, CParamList& list, CBetterPopupPane* popup, MAutomatorTaskSetupDialog* dialog)
{
    const bool existed = list.FindByParamID(paramID) != nullptr;
    CParameter* parameter = FindOrAppend(list, paramID);
    parameter->itemID = short(GetSetupDialogItemIDBase() + paramID);
    CBetterString fallback = defaultText;
    if (kind == kParamKindText) {
        parameter->typeText = "string";
        // An empty pair of quotes is the default for a text, and ShowFieldText then puts the
        // insertion point between them.
        if (fallback.length() == 0)
            fallback = "\"\"";
    } else {
        parameter->typeText = kind == kParamKindNumber ? "number" : "";
    }
    parameter->direction = direction;
    parameter->popupID = short(popup->GetID());
    if (direction == kParamOutput) {
        parameter->SetChoices(nullptr);
        // The name in use is kept as the custom name, and the old choices are dropped, before the
        // menu is built, so that the name is at hand even if the globals no longer hold such a
        // variable.
        parameter->customName = parameter->valueText;
    } else {
        CDialogText* textBox = dialog->FindField(parameter->itemID);
        QX_ASSERT(textBox);
        if (!existed)
            parameter->valueText = fallback;
        ShowFieldText(textBox, parameter->valueText);
    }
    UpdateParameterPopup(popup, *parameter, GlobalsOf(list));
    return parameter;
}

// Copies the dialog's contents into the parameters' value texts: a control's number, a field's
// text, or the variable name that an output menu stands for.
void MAutomatorTask::SaveParameterItems(MAutomatorTaskSetupDialog* dialog, CParamList& list)
{
    for (long index = 1; index <= list.GetNumItems(); ++index) {
        CParameter* parameter = list.NthItem(index);
        // Controls are inputs too, so they have to be sorted out before the branch that looks for
        // a text field.
        if (parameter->IsInput() && parameter->popupID == 0) {
            parameter->valueText = CBetterString(long(dialog->GetControlValue(parameter->itemID)));
        } else if (parameter->IsInput()) {
            // An input whose field is not found keeps the text it had.
            if (CDialogText* field = dialog->FindField(parameter->itemID))
                parameter->valueText = FieldText(field);
        } else {
            CBetterPopupPane* popup = dialog->FindPopup(parameter->popupID);
            parameter->valueText = MParameterMenus::SavedOutputName(*parameter, popup ? popup->GetValue() : 0);
            // The choices and the custom name serve the open dialog only. They are cleared after
            // SavedOutputName has been given the parameter.
            parameter->SetChoices(nullptr);
            parameter->customName = CBetterString();
        }
    }
}

void MAutomatorTask::DoInputParameterPopupChanged(
    CParameter& parameter, CBetterPopupPane* popup, MAutomatorTaskSetupDialog* dialog, CParamList& list)
{
    const short choice = popup->GetValue();
    // The menu works as a list of commands, so the choice is taken and then cleared; the field
    // shows the result.
    popup->SetValue(0);
    if (choice <= 0)
        return;
    MenuRef scratch = MParameterMenus::NewEmptyMenu(MParameterMenus::kInputMenuID);
    ScopeGuard dispose([&] { DisposeMenu(scratch); });
    CPtrArray<CVariable> variables;
    CStringTable inserts;
    // Builds the same items as UpdateInputParameterPopup, this time collecting the variables and
    // insert texts that belong to them. The item numbers match only while the globals are those
    // the visible menu was built from.
    const long count = MParameterMenus::AppendInputItems(scratch, parameter, GlobalsOf(list), &variables, &inserts);
    CBetterString text;
    short offset = 0;
    if (choice <= count) {
        text = variables.NthItem(choice)->GetName();
        offset = short(text.length());
    } else {
        // The inserts follow the variables and one item between them. With 3 variables, item 5 is
        // insert 1 (5 - 4) and item 4 gives 0, which is refused below. Without variables there is
        // no such item, and item 1 is insert 1.
        const long insert = choice - (count > 0 ? count + 1 : 0);
        if (insert < 1 || insert > inserts.GetNumItems())
            return;
        text = *inserts.NthItem(insert);
        // Without an insertion mark the insertion point goes after the inserted text.
        offset = std::min<short>(CVariable::ProcessOperatorString(text), short(text.length()));
    }
    CDialogText* field = dialog->FindField(parameter.itemID);
    if (!field)
        return;
    long start = 0, end = 0;
    field->GetSelection(&start, &end);
    // A selection is replaced, as in typing. Clearing it leaves start as the place of insertion:
    // with start 4, the variable "Speed" puts the insertion point at 9.
    if (start != end)
        field->DoCommand(CAbstractText::cmdClear);
    const std::string_view characters = text.View();
    field->InsertTextPtr(characters.data(), long(characters.size()), true);
    field->SetSelection(start + offset, start + offset, true);
    field->BecomeGopher(true);
}

void MAutomatorTask::DoOutputParameterPopupChanged(
    CParameter& parameter, CBetterPopupPane* popup, MAutomatorTaskSetupDialog* dialog, CParamList& list)
{
    CPtrArray<CVariable>* choices = parameter.GetChoices();
    const long custom = (choices ? choices->GetNumItems() : 0) + MParameterMenus::kOutputFixedItems;
    // Only the custom name item needs action now. Any other choice simply stays in the menu until
    // SaveParameterItems reads it.
    if (popup->GetValue() != custom)
        return;
    CQuorvexDLOGDirector ask(kCustomNameDialog, gApplication, nullptr, gAppClassRegistry);
    ask.SetTextItemText(kCustomNameItem, parameter.customName);
    if (ask.DoChangeableModalDialog(kSetupOK, false) != kSetupOK)
        return;
    ask.GetTextItemText(kCustomNameItem, parameter.customName);
    // The new name is stored in the parameter before the menus are rebuilt, since the rebuild
    // takes its items from there. After a cancel neither changes.
    UpdateParameterPopups(dialog, list);
}

void MAutomatorTask::UpdateParameterPopups(MAutomatorTaskSetupDialog* dialog, CParamList& list)
{
    for (long index = 1; index <= list.GetNumItems(); ++index) {
        CParameter* parameter = list.NthItem(index);
        if (CBetterPopupPane* popup = dialog->FindPopup(parameter->popupID))
            UpdateParameterPopup(popup, *parameter, GlobalsOf(list));
    }
}

void MAutomatorTask::UpdateParameterPopup(CBetterPopupPane* popup, CParameter& parameter, CVariableList& globals)
{
    if (parameter.IsInput())
        UpdateInputParameterPopup(popup, parameter, globals);
    else
        UpdateOutputParameterPopup(popup, parameter, globals);
}

void MAutomatorTask::UpdateInputParameterPopup(CBetterPopupPane* popup, CParameter& parameter, CVariableList& globals)
{
    // The items are removed first because AppendInputItems adds to what the menu holds.
    popup->RemoveAllItems();
    MParameterMenus::AppendInputItems(popup->GetMacMenu(), parameter, globals, parameter.GetChoices(), nullptr);
    popup->UpdateMaxValue();
    popup->Refresh();
    // Without variables the menu is greyed out even for an enabled parameter.
    MAutomatorTaskSetupDialog::SetViewState(popup, MParameterMenus::HasVariables(globals) && parameter.enabled != 0);
}

void MAutomatorTask::UpdateOutputParameterPopup(CBetterPopupPane* popup, CParameter& parameter, CVariableList& globals)
{
    // The current name must be worked out before BuildOutputMenu, while the menu's value still
    // refers to the old items and choices.
    const CBetterString current = MParameterMenus::CurrentOutputName(parameter, popup->GetValue());
    const short value = MParameterMenus::BuildOutputMenu(popup->GetMacMenu(), parameter, globals, current);
    popup->UpdateMaxValue();
    popup->SetValue(value);
    popup->Refresh();
    // This depends on BuildOutputMenu having given the parameter a choice list, as
    // CreateParameterItem sets it to null beforehand.
    const bool listed = parameter.GetChoices()->GetNumItems() > 0;
    MAutomatorTaskSetupDialog::SetViewState(popup, listed && parameter.enabled != 0);
}

// Takes ownership of the task and offers it to the runner, or to the fallback when the first is
// not found. Without a runner, or when it does not register the task, the task is deleted, so the
// caller must not count on the pointer afterwards.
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
    // Equal or older data passes: a task of version 2 accepts 1 and 2 and fails on 3. The answer
    // is the task's own version, not that of the data.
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
    // The callback gets a Pascal string in a local buffer, so it has to copy whatever it wants to
    // keep.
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
    // The pointer stays null when the callback does not fill it in, and the answer is then null.
    callback(reference, kTaskCallbackTarget, &target);
    // The target has to be a CCollaborator for the first cast; the dynamic_cast then answers null
    // for one that is not a main document.
    return target ? dynamic_cast<CBenchMainDocument*>(static_cast<CCollaborator*>(target->target)) : nullptr;
}
