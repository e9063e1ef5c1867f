#pragma once

// The automation task that exports the notes of the target document as a plain text file: under the name the
// sequence gives into the folder set up in the task (kept in the task data as an alias), or under a name the
// user picks when the task runs. Its set-up dialog chooses between the two, takes the name's expression and
// chooses the folder.

#include "automation/MAutomatorTask.h"
#include "toolbox/storage/MacMemory.h"

#include <string>

class MFileSpec;

enum : short { kErrNoNotesName = 9502 };
enum : UInt32 { kExportNotesTaskID = 2 };
// The task's parameters.
enum : short { kUseThisNameParam = 1, kAskForNameParam = 2, kFolderParam = 3, kFileNameParam = 7 };
// The set-up dialog's item that shows the folder, counted from the task's item base.
enum : short { kFolderTextItem = 5 };

class MExportImageNotesAutoTask : public MAutomatorTask {
public:
    MExportImageNotesAutoTask();
    ~MExportImageNotesAutoTask() override;
    MExportImageNotesAutoTask(const MExportImageNotesAutoTask&) = delete;
    MExportImageNotesAutoTask& operator=(const MExportImageNotesAutoTask&) = delete;

    // The task data: an alias of the current default folder.
    void SetupDefaults(MAutomatorTaskData* data) override;
    // The set-up dialog is one of the plug-in's resources.
    Boolean SetupTask(MAutomatorTaskData* data) override;
    // No target document fails with the module's no-target error.
    void DoTask(MAutomatorTaskData* data) override;
    // The folder button asks for a folder; the rest is the base's.
    Boolean DoSetupDialogCommand(long command, MAutomatorTaskData* data, MAutomatorTaskSetupDialog* dialog) override;
    // The name's field and the folder button are usable only while the use-this-name button is on.
    Boolean DoSetupDialogProviderChanged(CCollaborator* provider, long code, void* info, MAutomatorTaskData* data,
        MAutomatorTaskSetupDialog* dialog) override;
    UInt32 GetVersion() const override { return 1; }
    CBetterString GetTaskDescription(MAutomatorTaskData* data) override;
    // The folder of the task data becomes the task's and is shown; task data that cannot be read is ignored.
    void RestoreSetupDialogSettings(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data) override;
    // The task's folder becomes the task data's; a failure keeps the old data.
    void SaveSetupDialogSettings(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data) override;
    void AddItemsToSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data) override;

    // The folder's path (or the name its alias keeps when it no longer resolves), shortened in the middle to
    // the width of the dialog's folder item.
    void UpdateFolderDisplay(MAutomatorTaskSetupDialog* dialog);
    // The chosen folder becomes the task's and is shown.
    void FolderChosen(const MFileSpec& folder, MAutomatorTaskSetupDialog* dialog);
    // The task's folder as task data (an alias), or null.
    Handle GetFolder() const { return itsFolder; }

    // The name is one leaf name: empty fails 9502, "/" or ".." -37, so that nothing is written outside the
    // folder; an existing plain file of that name is replaced whole.
    static void DoExportImageNotesUsingThisName(MAutomatorTaskData* data, CBenchMainDocument* document);

private:
    // Takes the folder (task data of an alias, or null) in place of the task's.
    void TakeFolder(Handle folder);
    std::string FolderShown();

    Handle itsFolder = nullptr;
    CBetterString itsDefaultFileName;
    bool itsAskForName = false;
};
