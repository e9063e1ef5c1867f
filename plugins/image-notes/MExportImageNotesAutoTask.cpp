#include "MExportImageNotesAutoTask.h"

#include "CImageNotes.h"
#include "CImageNotesDirector.h"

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
#include "foundation/MProcessEventsMutexLock.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "views/CControl.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr short kTaskNames = 1, kGroupNames = 2, kDescriptions = 4; // string lists from the resource base
constexpr OSType kNotesSignature = 'Kwph';
// Where the name's row goes in the set-up dialog, and where the dialog's buttons go below the resource's items.
constexpr Point kNameRow = { 49, 20 };
constexpr short kButtonsTop = 214;
constexpr short kNameFieldWidth = 338;
constexpr short kFolderTextWidth = 552;

CBetterString Text(short list, short item)
{
    return CBetterString(ModuleText(gImageNotes, short(gRB + list), item).c_str());
}

// The module's name: the plug-in's string resource at its base.
CBetterString ModuleName()
{
    CBetterString name;
    if (gImageNotes) {
        CPlugLoader own(gImageNotes);
        name.LoadString(gRB);
    }
    return name;
}

std::string Unquoted(std::string text)
{
    if (!text.empty() && text.front() == '"')
        text.erase(0, 1);
    if (!text.empty() && text.back() == '"')
        text.pop_back();
    return text;
}

// The text shortened in the middle to width pixels of the current port's font.
std::string MiddleTruncated(const std::string& text)
{
    Str255 shown;
    shown[0] = UInt8(std::min<size_t>(text.size(), 255));
    std::memcpy(shown + 1, text.data(), shown[0]);
    TruncString(kFolderTextWidth, shown, smTruncMiddle);
    return std::string(reinterpret_cast<const char*>(shown + 1), shown[0]);
}

} // namespace

MExportImageNotesAutoTask::MExportImageNotesAutoTask()
    : MAutomatorTask(Text(kTaskNames, 2), kExportNotesTaskID, 0, UInt32(gRB + 1), UInt32(gRB + 4), ModuleName(),
        kNotesSignature, kNotesSignature, Text(kGroupNames, 1))
    , itsDefaultFileName("\"\"")
{
}

MExportImageNotesAutoTask::~MExportImageNotesAutoTask()
{
    TakeFolder(nullptr);
}

void MExportImageNotesAutoTask::TakeFolder(Handle folder)
{
    if (itsFolder)
        DisposeHandle(itsFolder);
    itsFolder = folder;
}

std::string MExportImageNotesAutoTask::FolderShown()
{
    return MiddleTruncated(export_folder::FolderText(itsFolder));
}

void MExportImageNotesAutoTask::SetupDefaults(MAutomatorTaskData* data)
{
    MAutomatorTask::SetupDefaults(data);
    if (!data)
        return;
    try {
        char here[4096];
        if (getcwd(here, sizeof here))
            data->AttachTaskData(export_folder::FolderData(here));
    } catch (const CException&) {
        // Without a default folder the task keeps no data.
    }
}

Boolean MExportImageNotesAutoTask::SetupTask(MAutomatorTaskData* data)
{
    CPlugLoader own(gImageNotes);
    return MAutomatorTask::SetupTask(data);
}

void MExportImageNotesAutoTask::AddItemsToSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data)
{
    layout = kNameRow;
    AddInputParameterToDialog(kFileNameParam, CBetterString(), kParamKindText, itsDefaultFileName,
        dialog->GetEnclosure(), dialog, data, 0, kNameFieldWidth, 0, 1, kLayoutAbove);
    CreateParameterItemForControl(kUseThisNameParam, short(!itsAskForName), data->params, dialog);
    CreateParameterItemForControl(kAskForNameParam, short(itsAskForName), data->params, dialog);
    auto* folderButton = dynamic_cast<CButton*>(dialog->FindViewByID(short(GetSetupDialogItemIDBase() + kFolderParam)));
    QX_ASSERT(folderButton);
    folderButton->SetClickCmd(GetClickCmdForParameter(kFolderParam));
    layout.v = kButtonsTop;
    // The name's row follows the choice the dialog opens with.
    const bool asking = dialog->GetControlValue(short(GetSetupDialogItemIDBase() + kAskForNameParam)) != 0;
    dialog->SetParameterState(kFileNameParam, !asking);
    MAutomatorTaskSetupDialog::SetViewState(folderButton, !asking);
}

Boolean MExportImageNotesAutoTask::DoSetupDialogCommand(
    long command, MAutomatorTaskData* data, MAutomatorTaskSetupDialog* dialog)
{
    if (GetParameterForClickCmd(command) == kFolderParam) {
        CNavigation navigation;
        MFileSpec folder;
        if (navigation.PickFolder(folder))
            FolderChosen(folder, dialog);
        return true;
    }
    return MAutomatorTask::DoSetupDialogCommand(command, data, dialog);
}

Boolean MExportImageNotesAutoTask::DoSetupDialogProviderChanged(
    CCollaborator* provider, long code, void* info, MAutomatorTaskData* data, MAutomatorTaskSetupDialog* dialog)
{
    if (code != kControlValueChanged)
        return MAutomatorTask::DoSetupDialogProviderChanged(provider, code, info, data, dialog);
    const short base = GetSetupDialogItemIDBase();
    auto* usingThisNameButton = dynamic_cast<CRadioControl*>(dialog->FindViewByID(short(base + kUseThisNameParam)));
    QX_ASSERT(usingThisNameButton);
    auto* askForNameButton = dynamic_cast<CRadioControl*>(dialog->FindViewByID(short(base + kAskForNameParam)));
    QX_ASSERT(askForNameButton);
    const bool switchedOn = info && *static_cast<const short*>(info) != 0;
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

void MExportImageNotesAutoTask::FolderChosen(const MFileSpec& folder, MAutomatorTaskSetupDialog* dialog)
{
    MFileSpec chosen(folder);
    TakeFolder(export_folder::FolderData(chosen.GetPathName()));
    UpdateFolderDisplay(dialog);
}

void MExportImageNotesAutoTask::UpdateFolderDisplay(MAutomatorTaskSetupDialog* dialog)
{
    const short item = short(GetSetupDialogItemIDBase() + kFolderTextItem);
    if (auto* pane = dynamic_cast<CPane*>(dialog->FindViewByID(item)))
        pane->Prepare(true);
    dialog->SetTextItemText(item, CBetterString(FolderShown().c_str()));
}

void MExportImageNotesAutoTask::RestoreSetupDialogSettings(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data)
{
    try {
        TakeFolder(data->GetTaskDataCopy());
        UpdateFolderDisplay(dialog);
    } catch (const CException&) {
    }
}

void MExportImageNotesAutoTask::SaveSetupDialogSettings(MAutomatorTaskSetupDialog*, MAutomatorTaskData* data)
{
    Handle copy = itsFolder;
    if (copy && HandToHand(&copy) == noErr)
        data->AttachTaskData(copy);
}

CBetterString MExportImageNotesAutoTask::GetTaskDescription(MAutomatorTaskData* data)
{
    if (!data)
        return CBetterString();
    const CParameter* name = data->params.FindByParamID(kFileNameParam);
    const CParameter* ask = data->params.FindByParamID(kAskForNameParam);
    const bool asking = ask ? ask->valueText.View() == "1" : itsAskForName;
    try {
        TakeFolder(data->GetTaskDataCopy());
    } catch (const CException&) {
        TakeFolder(nullptr);
    }
    if (asking) {
        itsDescription = Text(kDescriptions, 1);
        return itsDescription;
    }
    std::string text(Text(kDescriptions, 2).View());
    const std::string nameText = Unquoted(std::string((name ? name->valueText : itsDefaultFileName).View()));
    ReplaceFirst(text, "%1", "\"" + nameText + "\"");
    ReplaceFirst(text, "%2", "\"" + FolderShown() + "\"");
    itsDescription = CBetterString(text.c_str());
    return itsDescription;
}

void MExportImageNotesAutoTask::DoTask(MAutomatorTaskData* data)
{
    CBenchMainDocument* document = GetTargetDoc(data);
    if (!document)
        CImageNotes::Fail(kErrNoTarget);
    if (data->params.FindByParamID(kAskForNameParam) && data->params.GetParamFloat(kAskForNameParam, 0) != 0) {
        MProcessEventsMutexLock lock;
        if (CImageNotesDirector* director = gImageNotes->GetImageNoteFromImageDoc(document))
            director->SaveImageNotesAsText();
        return;
    }
    DoExportImageNotesUsingThisName(data, document);
}

void MExportImageNotesAutoTask::DoExportImageNotesUsingThisName(MAutomatorTaskData* data, CBenchMainDocument* document)
{
    const std::string name(data->params.GetParamString(kFileNameParam, CBetterString()).View());
    export_folder::CheckFileName(name, kErrNoNotesName);
    const std::string folder = export_folder::ResolveFolder(data->GetTaskData());
    const MFileSpec file = export_folder::FileInFolder(folder, name, kErrNoNotesName);
    if (CImageNotesDirector* director = gImageNotes->GetImageNoteFromImageDoc(document))
        director->SaveImageNotesAsText(file);
}
