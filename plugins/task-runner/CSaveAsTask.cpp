/*
 * Saves the run's target document into a new file named after the file it was opened from. DoTask
 * reads the three text parameters, picks a file filter by the extension, has ResultFile check the
 * names and make the folder, and only then selects the filter's type and saves. A refusal leaves
 * through Failure, so each step relies on the checks before it. One table of rows feeds both the
 * default parameters and the set-up dialog, which keeps the two in agreement.
 */
#include "task-runner/CSaveAsTask.h"

#include "automation/CParameter.h"
#include "automation/MAutomatorTaskSetupDialog.h"
#include "documents/CBenchMainDocument.h"
#include "files/CFileFilter.h"
#include "files/CFileFilterManager.h"
#include "foundation/CFile.h"
#include "foundation/CVariable.h"
#include "foundation/Failure.h"
#include "foundation/MFileSpec.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/base/MacRoman.h"

#include <cerrno>
#include <sys/stat.h>

namespace {

// The standard set-up dialog of the automation engine.
constexpr UInt32 kStandardSetupDialog = 9530;
constexpr short kRowWidth = 340;
constexpr OSType kRunnerSignature = 'AUTO';

struct Row {
    short id;
    const char* label;
    const char* defaultText;
};
// The defaults are expressions, so a literal keeps its own quotes inside the C string. With these
// three, photo.tif is saved as photo-result.liff in the same folder.
constexpr Row kRows[] = {
    { CSaveAsTask::kSuffixParam, "Added to the opened file's name:", "\"-result\"" },
    { CSaveAsTask::kFolderParam, "Into the folder beside the opened file (none: beside it):", "\"\"" },
    { CSaveAsTask::kFormatParam, "In the format of files ending:", "\"liff\"" },
};

} // namespace

CSaveAsTask::CSaveAsTask(const CBetterString& moduleName)
    : MAutomatorTask(CBetterString("Save As"), kTaskID, 0, 0, kStandardSetupDialog, moduleName, kRunnerSignature,
        kRunnerSignature, moduleName)
{
}

void CSaveAsTask::SetupDefaults(MAutomatorTaskData* data)
{
    for (const Row& row : kRows) {
        // A parameter already there keeps its value, and a second call adds no duplicates.
        if (data->params.FindByParamID(row.id))
            continue;
        auto* parameter = new CParameter(row.id);
        parameter->valueText = row.defaultText;
        data->params.Add(parameter);
    }
}

std::string CSaveAsTask::Text(MAutomatorTaskData* data, short id)
{
    const CParameter* parameter = data->params.FindByParamID(id);
    if (!parameter)
        return {};
    // An evaluated result wins. Without one, as when a description is wanted before a run, the
    // text as typed is used.
    if (CVariable* result = parameter->GetResult())
        return std::string(result->GetAsCString().View());
    std::string text(parameter->valueText.View());
    // The size test matters for a lone quote, which is both front and back: it is left as it is.
    // "-result" in quotes becomes -result, and text without quotes at both ends stays whole.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    return text;
}

bool CSaveAsTask::IsPlainName(const std::string& name)
{
    // The explicit length 3 brings the NUL into the set; without it the set would end at the colon
    // and a name holding a NUL would pass.
    return !name.empty() && name != "." && name != ".."
        && name.find_first_of(std::string("/:\0", 3)) == std::string::npos;
}

CFileFilter* CSaveAsTask::SaveFilterFor(const std::string& extension)
{
    if (!gFileFilterManager || !IsPlainName(extension))
        return nullptr;
    CFileFilterList& filters = gFileFilterManager->GetFilters();
    // The list counts from 1, and the first filter that fits is taken, so the order of the filters
    // decides between two that write the same extension.
    for (long n = 1; n <= filters.GetNumItems(); ++n) {
        CFileFilter* filter = filters.NthItem(n);
        if (!filter->Anonymous() && filter->CanSave() && filter->CanWriteImageDocuments()
            && filter->DoesSupportExtension(CBetterString(extension.c_str())))
            return filter;
    }
    return nullptr;
}

MFileSpec CSaveAsTask::ResultFile(
    MFileSpec opened, const std::string& suffix, const std::string& folder, const std::string& extension)
{
    // The suffix never stands alone, so it is tested behind a letter: "." passes as "x.", while
    // "a/b" still fails. The folder is a whole name and is tested as it is.
    if ((!suffix.empty() && !IsPlainName("x" + suffix)) || (!folder.empty() && !IsPlainName(folder)))
        Failure(kErrBadName, 0);
    const std::string name = std::string(opened.GetFileNameNoExt().View()) + suffix + "." + extension;
    // The joined name is tested again, since the opened name and the extension were not covered
    // above. The length is counted before the conversion to UTF-8.
    if (!IsPlainName(name) || long(name.size()) > MFileSpec::GetMaxFileNameSize())
        Failure(kErrBadName, 0);
    MFileSpec into = opened.GetParent();
    struct stat info;
    if (!folder.empty()) {
        const std::string path = into.GetPathName() + "/" + toolbox::MacRomanToUtf8(folder);
        // Made when missing: the other processes of a job array may make it at the same moment.
        if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
            Failure(kErrNoFolder, 0);
        // EEXIST tells only that something has the name, so it is looked at here. lstat does not
        // follow a link, which lets the next test see one.
        if (lstat(path.c_str(), &info) != 0)
            Failure(kErrNoFolder, 0);
        if (S_ISLNK(info.st_mode))
            Failure(kErrLinked, 0);
        if (!S_ISDIR(info.st_mode))
            Failure(kErrNoFolder, 0);
        into = MFileSpec(into, CBetterString(folder.c_str()));
    }
    // A link at the result's name would have the save replace whatever it points at.
    const std::string path = into.GetPathName() + "/" + toolbox::MacRomanToUtf8(name);
    // A name not yet taken makes lstat fail and passes, as does a plain file, such as the result
    // of an earlier run.
    if (lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        Failure(kErrLinked, 0);
    return MFileSpec(into, CBetterString(name.c_str()));
}

void CSaveAsTask::DoTask(MAutomatorTaskData* data)
{
    CBenchMainDocument* document = GetTargetDoc(data);
    if (!document)
        Failure(kErrNoTarget, 0);
    CFile* file = document->GetFile();
    if (!file)
        Failure(kErrNoFile, 0);
    const std::string extension = Text(data, kFormatParam);
    CFileFilter* filter = SaveFilterFor(extension);
    if (!filter || !gFileFilterManager)
        Failure(kErrNoFormat, 0);
    MFileSpec opened(file->GetFileSpec());
    const MFileSpec result = ResultFile(opened, Text(data, kSuffixParam), Text(data, kFolderParam), extension);
    // Reached when the suffix and folder are empty and the format is the opened file's own:
    // photo.liff would be saved over photo.liff.
    if (result == opened)
        Failure(kErrSameFile, 0);
    // The format chosen for the user's next Save dialog stays as it was.
    CFileType* selected = gFileFilterManager->GetSelectedType();
    // Set up before the selection changes, so the old type comes back on every way out of here, a
    // failure raised by the save included.
    ScopeGuard restore([selected] { gFileFilterManager->SelectAFileType(selected); });
    gFileFilterManager->SelectAFileType(filter->GetFileType());
    if (!document->DoSaveAs(result, filter->GetSavedFileType(nullptr)))
        Failure(kErrNoFormat, 0);
}

CBetterString CSaveAsTask::GetTaskDescription(MAutomatorTaskData* data)
{
    const std::string folder = Text(data, kFolderParam);
    // With the defaults this reads: Save the document as its file's name with "-result" added, as
    // .liff beside it.
    std::string text = "Save the document as its file's name with \"" + Text(data, kSuffixParam) + "\" added, as ."
        + Text(data, kFormatParam) + (folder.empty() ? " beside it" : " in \"" + folder + "\" beside it");
    itsDescription = CBetterString(text.c_str());
    return itsDescription;
}

void CSaveAsTask::AddItemsToSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data)
{
    for (const Row& row : kRows)
        AddInputParameterToDialog(row.id, CBetterString(row.label), kParamKindText, CBetterString(row.defaultText),
            dialog->GetEnclosure(), dialog, data, kRowWidth, kRowWidth, 1, 1, kLayoutAbove);
}
