/*
 * Keeps one folder handle in step between the set-up dialog, the task data and the text shown.
 * SetupDefaults starts the data with the working directory, RestoreSetupDialogSettings loads the
 * data's folder into the task, FolderChosen replaces it and SaveSetupDialogSettings hands a
 * duplicate back. Each new handle passes through TakeFolder, which disposes of the one before.
 * FolderShownOf goes the same way, so merely describing task data also changes the task's folder.
 */
#include "shared/entry/MExportToFolderAutoTask.h"

#include "shared/entry/ExportFolder.h"
#include "shared/entry/TaskTexts.h"

#include "automation/CParameter.h"
#include "automation/MAutomatorTaskData.h"
#include "automation/MAutomatorTaskSetupDialog.h"
#include "controls/CButton.h"
#include "controls/CRadioControl.h"
#include "files/CNavigation.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/MFileSpec.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "views/CControl.h"
#include "views/CPane.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr short kNameFieldWidth = 338;
// Must agree with the folder item in the dialog's resource, or the shortened path no longer fits
// it.
constexpr short kFolderTextWidth = 552;

// The text shortened in the middle to the width of the folder item in the current port's font.
std::string MiddleTruncated(const std::string& text)
{
    Str255 shown;
    // A Pascal string holds at most 255 characters, so a path of 300 loses its last 45 here,
    // before the cut by width.
    shown[0] = UInt8(std::min<size_t>(text.size(), 255));
    std::memcpy(shown + 1, text.data(), shown[0]);
    // Shortens in place and updates the length byte, which the return line reads again.
    TruncString(kFolderTextWidth, shown, smTruncMiddle);
    return std::string(reinterpret_cast<const char*>(shown + 1), shown[0]);
}

} // namespace

MExportToFolderAutoTask::MExportToFolderAutoTask(const CBetterString& name, UInt32 taskID, UInt32 iconID, UInt32 dlogID,
    const CBetterString& moduleName, OSType signature, OSType groupID, const CBetterString& groupName)
    : MAutomatorTask(name, taskID, 0, iconID, dlogID, moduleName, signature, groupID, groupName)
    , itsDefaultFileName("\"\"")
{
}

MExportToFolderAutoTask::~MExportToFolderAutoTask()
{
    // Taking null disposes of the folder still held.
    TakeFolder(nullptr);
}

void MExportToFolderAutoTask::TakeFolder(Handle folder)
{
    // The old handle goes first, so folder must never be the handle already held. Ownership of the
    // new one passes to the task.
    if (itsFolder)
        DisposeHandle(itsFolder);
    itsFolder = folder;
}

std::string MExportToFolderAutoTask::FolderShown()
{
    return MiddleTruncated(export_folder::FolderText(itsFolder));
}

void MExportToFolderAutoTask::SetupDefaults(MAutomatorTaskData* data)
{
    // The base fills in its own defaults first; the folder is added only when there is data to
    // hold it.
    MAutomatorTask::SetupDefaults(data);
    if (!data)
        return;
    try {
        char here[4096];
        // A path that does not fit the buffer with its closing zero makes getcwd answer null, and
        // no folder is attached.
        if (getcwd(here, sizeof here))
            data->AttachTaskData(export_folder::FolderData(here));
    } catch (const CException&) {
        // Without a default folder the task keeps no data.
    }
}

Boolean MExportToFolderAutoTask::SetupTask(MAutomatorTaskData* data)
{
    // Lives until the base's set-up has returned, so it covers the whole run of the dialog.
    CPlugLoader own(OwningModule());
    return MAutomatorTask::SetupTask(data);
}

void MExportToFolderAutoTask::AddNamingItems(
    MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data, Point nameRow, short buttonsTop)
{
    layout = nameRow;
    AddInputParameterToDialog(kFileNameParam, CBetterString(), kParamKindText, itsDefaultFileName,
        dialog->GetEnclosure(), dialog, data, 0, kNameFieldWidth, 0, 1, kLayoutAbove);
    // Both values come from one flag and are opposites, so just one button is given 1: with
    // itsAskForName false they are 1 and 0.
    CreateParameterItemForControl(kUseThisNameParam, short(!itsAskForName), data->params, dialog);
    CreateParameterItemForControl(kAskForNameParam, short(itsAskForName), data->params, dialog);
    auto* folderButton = dynamic_cast<CButton*>(dialog->FindViewByID(short(GetSetupDialogItemIDBase() + kFolderParam)));
    QX_ASSERT(folderButton);
    // Gives the button the command that DoSetupDialogCommand maps back to kFolderParam.
    folderButton->SetClickCmd(GetClickCmdForParameter(kFolderParam));
    layout.v = buttonsTop;
    // The name's row follows the choice the dialog opens with.
    const bool asking = dialog->GetControlValue(short(GetSetupDialogItemIDBase() + kAskForNameParam)) != 0;
    // Name and folder are switched together, as both matter only when the sequence supplies the
    // name. DoSetupDialogProviderChanged keeps the same pairing later.
    dialog->SetParameterState(kFileNameParam, !asking);
    MAutomatorTaskSetupDialog::SetViewState(folderButton, !asking);
}

Boolean MExportToFolderAutoTask::DoSetupDialogCommand(
    long command, MAutomatorTaskData* data, MAutomatorTaskSetupDialog* dialog)
{
    if (GetParameterForClickCmd(command) == kFolderParam) {
        CNavigation navigation;
        MFileSpec folder;
        if (navigation.PickFolder(folder))
            FolderChosen(folder, dialog);
        // The command counts as handled even when the picker is cancelled; the folder then stays
        // as it was.
        return true;
    }
    return MAutomatorTask::DoSetupDialogCommand(command, data, dialog);
}

Boolean MExportToFolderAutoTask::DoSetupDialogProviderChanged(
    CCollaborator* provider, long code, void* info, MAutomatorTaskData* data, MAutomatorTaskSetupDialog* dialog)
{
    // Other notices leave before the button lookups, whose assertions therefore apply to value
    // changes only.
    if (code != kControlValueChanged)
        return MAutomatorTask::DoSetupDialogProviderChanged(provider, code, info, data, dialog);
    const short base = GetSetupDialogItemIDBase();
    auto* usingThisNameButton = dynamic_cast<CRadioControl*>(dialog->FindViewByID(short(base + kUseThisNameParam)));
    QX_ASSERT(usingThisNameButton);
    auto* askForNameButton = dynamic_cast<CRadioControl*>(dialog->FindViewByID(short(base + kAskForNameParam)));
    QX_ASSERT(askForNameButton);
    // The new value is read as a short; a null info counts as off.
    const bool switchedOn = info && *static_cast<const short*>(info) != 0;
    // Only a button turning on is acted on. Changing the choice may also report the other button
    // turning off, and that notice goes to the base.
    if (!switchedOn || (provider != usingThisNameButton && provider != askForNameButton))
        return MAutomatorTask::DoSetupDialogProviderChanged(provider, code, info, data, dialog);
    const bool useThisName = provider == usingThisNameButton;
    dialog->SetParameterState(kFileNameParam, useThisName);
    if (useThisName)
        dialog->EnableControl(kFolderParam);
    else
        dialog->DisableControl(kFolderParam);
    return true;
}

void MExportToFolderAutoTask::FolderChosen(const MFileSpec& folder, MAutomatorTaskSetupDialog* dialog)
{
    MFileSpec chosen(folder);
    // Only the task's own folder changes here; the task data receives it in
    // SaveSetupDialogSettings.
    TakeFolder(export_folder::FolderData(chosen.GetPathName()));
    UpdateFolderDisplay(dialog);
}

void MExportToFolderAutoTask::UpdateFolderDisplay(MAutomatorTaskSetupDialog* dialog)
{
    const short item = short(GetSetupDialogItemIDBase() + kFolderTextItem);
    // Prepared before FolderShown runs, because the path is measured in the current port's font.
    // Without the pane the text is measured in whatever port is current.
    if (auto* pane = dynamic_cast<CPane*>(dialog->FindViewByID(item)))
        pane->Prepare(true);
    dialog->SetTextItemText(item, CBetterString(FolderShown().c_str()));
}

void MExportToFolderAutoTask::RestoreSetupDialogSettings(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data)
{
    try {
        // The copy is made before TakeFolder is entered, so when it fails the task keeps the
        // folder it had.
        TakeFolder(data->GetTaskDataCopy());
        UpdateFolderDisplay(dialog);
    } catch (const CException&) {
    }
}

void MExportToFolderAutoTask::SaveSetupDialogSettings(MAutomatorTaskSetupDialog*, MAutomatorTaskData* data)
{
    Handle copy = itsFolder;
    // HandToHand puts a duplicate in copy, so the task keeps its own handle and the data gets a
    // separate one. Without a folder, or when duplicating fails, nothing is attached.
    if (copy && HandToHand(&copy) == noErr)
        data->AttachTaskData(copy);
}

bool MExportToFolderAutoTask::AsksForName(MAutomatorTaskData* data) const
{
    const CParameter* ask = data->params.FindByParamID(kAskForNameParam);
    // A stored parameter counts as on only when its text is exactly "1"; the task's default
    // decides when the parameter is absent.
    return ask ? ask->valueText.View() == "1" : itsAskForName;
}

std::string MExportToFolderAutoTask::NameShown(MAutomatorTaskData* data) const
{
    return ParameterText(&data->params, kFileNameParam, std::string());
}

std::string MExportToFolderAutoTask::FolderShownOf(MAutomatorTaskData* data)
{
    try {
        TakeFolder(data->GetTaskDataCopy());
    } catch (const CException&) {
        // Unlike RestoreSetupDialogSettings, this drops the old folder, so that one read from
        // other task data is not shown for this data.
        TakeFolder(nullptr);
    }
    return FolderShown();
}
