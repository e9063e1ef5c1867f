#include "MExportImageNotesAutoTask.h"

#include "CImageNotes.h"
#include "CImageNotesDirector.h"

#include "shared/entry/ExportFolder.h"
#include "shared/entry/TaskTexts.h"

#include "automation/CParameter.h"
#include "automation/MAutomatorTaskData.h"
#include "foundation/CException.h"
#include "foundation/MProcessEventsMutexLock.h"
#include "plugin-host/CPlugLoader.h"

#include <unistd.h>

namespace {

constexpr short kTaskNames = 1, kGroupNames = 2, kDescriptions = 4; // string lists from the resource base
constexpr OSType kNotesSignature = 'Kwph';

CBetterString Text(short list, short item)
{
    return CBetterString(ModuleText(gImageNotes, short(gRB + list), item).c_str());
}

CBetterString ModuleName()
{
    Str255 name = { 0 };
    if (gImageNotes) {
        CPlugLoader own(gImageNotes);
        GetIndString(name, gRB, 3);
    }
    return CBetterString(name);
}

std::string Unquoted(std::string text)
{
    if (!text.empty() && text.front() == '"')
        text.erase(0, 1);
    if (!text.empty() && text.back() == '"')
        text.pop_back();
    return text;
}

bool AsksForName(MAutomatorTaskData* data)
{
    return data->params.FindByParamID(kAskForNameParam) && data->params.GetParamFloat(kAskForNameParam, 0) != 0;
}

} // namespace

MExportImageNotesAutoTask::MExportImageNotesAutoTask()
    : MAutomatorTask(Text(kTaskNames, 2), kExportNotesTaskID, 0, UInt32(gRB + 1), UInt32(gRB + 4), ModuleName(),
        kNotesSignature, kNotesSignature, Text(kGroupNames, 1))
{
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

CBetterString MExportImageNotesAutoTask::GetTaskDescription(MAutomatorTaskData* data)
{
    if (!data)
        return CBetterString();
    if (AsksForName(data))
        return Text(kDescriptions, 1);
    const CParameter* name = data->params.FindByParamID(kFileNameParam);
    std::string folder;
    try {
        folder = export_folder::ResolveFolder(data->GetTaskData());
    } catch (const CException&) {
    }
    std::string text(Text(kDescriptions, 2).View());
    ReplaceFirst(text, "%1", "\"" + Unquoted(name ? std::string(name->valueText.View()) : std::string()) + "\"");
    ReplaceFirst(text, "%2", "\"" + folder + "\"");
    return CBetterString(text.c_str());
}

void MExportImageNotesAutoTask::DoTask(MAutomatorTaskData* data)
{
    CBenchMainDocument* document = GetTargetDoc(data);
    if (!document)
        CImageNotes::Fail(kErrNoTarget);
    if (AsksForName(data)) {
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
