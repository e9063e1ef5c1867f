/*
 * Runs a task's set-up dialog by offering each command and each provider change to the task first,
 * and to the base director only when the task returns false. It also keeps a parameter's enabled
 * flag in step with the views that show it. The task and its data are held as plain pointers, so
 * both must outlive the dialog.
 */
#include "automation/MAutomatorTaskSetupDialog.h"

#include "automation/MAutomatorTask.h"
#include "automation/MParameterMenus.h"
#include "automation/MParameterPopupPane.h"
#include "controls/CDialogText.h"
#include "foundation/CClassRegistry.h"
#include "foundation/CVariableList.h"
#include "views/CApplication.h"
#include "views/CWindow.h"

namespace {

// The dialog's separator line, whose enclosure holds the dialog's items.
const short kSeparatorItem = 4;

} // namespace

void MAutomatorTaskSetupDialog::SetViewState(CView* view, Boolean state)
{
    if (!view)
        return;
    if (state)
        view->Enable();
    else
        view->Disable();
}

// The task is asked for its dialog ID while the base is being built, so it must not be null.
MAutomatorTaskSetupDialog::MAutomatorTaskSetupDialog(MAutomatorTask* task, MAutomatorTaskData* data)
    : CQuorvexDLOGDirector(short(task->GetDlogID()), gApplication, nullptr, gAppClassRegistry)
    , itsTask(task)
    , itsData(data)
{
}

// Works on the view alone and leaves the parameter's enabled flag as it is. With the default base
// of 4, n = 3 reaches item 7.
void MAutomatorTaskSetupDialog::DisableControl(unsigned long n)
{
    SetControlState(short(itsTask->GetSetupDialogItemIDBase() + long(n)), false);
}

void MAutomatorTaskSetupDialog::EnableControl(unsigned long n)
{
    SetControlState(short(itsTask->GetSetupDialogItemIDBase() + long(n)), true);
}

void MAutomatorTaskSetupDialog::EnableParameter(unsigned long n)
{
    SetParameterState(short(n), true);
}

void MAutomatorTaskSetupDialog::DisableParameter(unsigned long n)
{
    SetParameterState(short(n), false);
}

// An ID without a parameter is ignored. The flag is set even when no view is found.
void MAutomatorTaskSetupDialog::SetParameterState(short paramID, Boolean state)
{
    CParameter* parameter = itsData->params.FindByParamID(paramID);
    if (!parameter)
        return;
    parameter->enabled = state ? 1 : 0;
    // Without a pop-up the row is a plain control, and its item is all there is to switch.
    if (!FindPopup(parameter->popupID)) {
        SetViewState(FindViewByID(parameter->itemID), state);
        return;
    }
    // An input has a field beside its menu; for an output only the menu changes.
    if (parameter->IsInput())
        SetViewState(FindViewByID(parameter->itemID), state);
    SetPopupState(*parameter, state);
}

// An empty menu stays disabled even when state is true: an input needs variables in the globals,
// an output needs at least one choice.
void MAutomatorTaskSetupDialog::SetPopupState(const CParameter& parameter, Boolean state)
{
    CVariableList* globals = itsData->params.GetTheGlobals();
    Boolean usable = false;
    if (parameter.IsInput())
        usable = globals && MParameterMenus::HasVariables(*globals);
    else
        usable = parameter.GetChoices() && parameter.GetChoices()->GetNumItems() > 0;
    SetViewState(FindPopup(parameter.popupID), state && usable);
}

void MAutomatorTaskSetupDialog::DoCommand(long command)
{
    if (!itsTask->DoSetupDialogCommand(command, itsData, this))
        CQuorvexDLOGDirector::DoCommand(command);
}

void MAutomatorTaskSetupDialog::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (!itsTask->DoSetupDialogProviderChanged(provider, reason, info, itsData, this))
        CQuorvexDLOGDirector::ProviderChanged(provider, reason, info);
}

// Falls back to the window when the separator or its enclosure is missing.
CView* MAutomatorTaskSetupDialog::GetEnclosure()
{
    CView* separator = FindViewByID(kSeparatorItem);
    CView* enclosure = separator ? separator->GetEnclosure() : nullptr;
    return enclosure ? enclosure : static_cast<CView*>(itsWindow);
}

// Null also when the item is another kind of view, which SetParameterState takes as a row without
// a menu.
MParameterPopupPane* MAutomatorTaskSetupDialog::FindPopup(short item)
{
    return item > 0 ? dynamic_cast<MParameterPopupPane*>(FindViewByID(item)) : nullptr;
}

CDialogText* MAutomatorTaskSetupDialog::FindField(short item)
{
    return item > 0 ? dynamic_cast<CDialogText*>(FindViewByID(item)) : nullptr;
}
