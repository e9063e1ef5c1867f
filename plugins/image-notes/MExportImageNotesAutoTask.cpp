/*
 * Writes an image document's notes to a text file as an automation step, and supplies the texts
 * that describe the step. DoTask needs a target document, then takes one of two ways: the
 * director's own save without a given file, or DoExportImageNotesUsingThisName, which works from
 * the name and folder in the task data. GetTaskDescription words the step for the same two ways.
 * Both the texts and the director are reached through gImageNotes, so the module must be there
 * before a task runs.
 */
#include "MExportImageNotesAutoTask.h"

#include "CImageNotes.h"
#include "CImageNotesDirector.h"

#include "shared/entry/ExportFolder.h"
#include "shared/entry/TaskTexts.h"

#include "automation/CParameter.h"
#include "automation/MAutomatorTaskData.h"
#include "automation/MAutomatorTaskSetupDialog.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/MProcessEventsMutexLock.h"
#include "plugin-host/CPlugLoader.h"

namespace {

constexpr short kTaskNames = 1, kGroupNames = 2, kDescriptions = 4; // string lists from the resource base
constexpr OSType kNotesSignature = 'Kwph';
// Where the name's row goes in the set-up dialog, and where the dialog's buttons go below the resource's items.
constexpr Point kNameRow = { 49, 20 };
constexpr short kButtonsTop = 214;

// The list number counts from the module's resource base: kDescriptions is list gRB + 4.
CBetterString Text(short list, short item)
{
    return CBetterString(ModuleText(gImageNotes, short(gRB + list), item).c_str());
}

// The module's name: the plug-in's string resource at its base.
CBetterString ModuleName()
{
    CBetterString name;
    // Without a module the name stays empty.
    if (gImageNotes) {
        CPlugLoader own(gImageNotes);
        name.LoadString(gRB);
    }
    return name;
}

} // namespace

MExportImageNotesAutoTask::MExportImageNotesAutoTask()
    : MExportToFolderAutoTask(Text(kTaskNames, 2), kExportNotesTaskID, UInt32(gRB + 1), UInt32(gRB + 4), ModuleName(),
        kNotesSignature, kNotesSignature, Text(kGroupNames, 1))
{
}

CModule* MExportImageNotesAutoTask::OwningModule() const
{
    return gImageNotes;
}

void MExportImageNotesAutoTask::AddItemsToSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data)
{
    AddNamingItems(dialog, data, kNameRow, kButtonsTop);
}

CBetterString MExportImageNotesAutoTask::GetTaskDescription(MAutomatorTaskData* data)
{
    if (!data)
        return CBetterString();
    const std::string folder = FolderShownOf(data);
    if (AsksForName(data)) {
        itsDescription = Text(kDescriptions, 1);
        return itsDescription;
    }
    std::string text(Text(kDescriptions, 2).View());
    ReplaceFirst(text, "%1", "\"" + NameShown(data) + "\"");
    ReplaceFirst(text, "%2", "\"" + folder + "\"");
    itsDescription = CBetterString(text.c_str());
    return itsDescription;
}

void MExportImageNotesAutoTask::DoTask(MAutomatorTaskData* data)
{
    CBenchMainDocument* document = GetTargetDoc(data);
    if (!document)
        CImageNotes::Fail(kErrNoTarget);
    // An absent parameter counts as 0, which means the stored name is used. In both branches a
    // document without a notes director is passed over without a failure.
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
    // The name is checked before the folder is resolved, so a bad name is what gets reported when
    // both are wrong.
    export_folder::CheckFileName(name, kErrNoNotesName);
    const std::string folder = export_folder::ResolveFolder(data->GetTaskData());
    const MFileSpec file = export_folder::FileInFolder(folder, name, kErrNoNotesName);
    if (CImageNotesDirector* director = gImageNotes->GetImageNoteFromImageDoc(document))
        director->SaveImageNotesAsText(file);
}
