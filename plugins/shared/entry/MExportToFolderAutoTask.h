#pragma once

// An automation task that exports something of the target document as a file: under the name the sequence gives
// into the folder set up in the task (kept in the task data as an alias), or under a name the user picks when the
// task runs. Its set-up dialog chooses between the two, takes the name's expression and chooses the folder; the
// dialog's resource is the plug-in's, with the folder button at item base + 3 and the folder shown at base + 5.

#include "automation/MAutomatorTask.h"
#include "toolbox/storage/MacMemory.h"

#include <string>

class CModule;
class MFileSpec;

// The task's parameters.
enum : short { kUseThisNameParam = 1, kAskForNameParam = 2, kFolderParam = 3, kFileNameParam = 7 };
// The set-up dialog's item that shows the folder, counted from the task's item base.
enum : short { kFolderTextItem = 5 };

class MExportToFolderAutoTask : public MAutomatorTask {
public:
    MExportToFolderAutoTask(const CBetterString& name, UInt32 taskID, UInt32 iconID, UInt32 dlogID,
        const CBetterString& moduleName, OSType signature, OSType groupID, const CBetterString& groupName);
    ~MExportToFolderAutoTask() override;
    MExportToFolderAutoTask(const MExportToFolderAutoTask&) = delete;
    MExportToFolderAutoTask& operator=(const MExportToFolderAutoTask&) = delete;

    // The task data: an alias of the current default folder.
    void SetupDefaults(MAutomatorTaskData* data) override;
    // The set-up dialog is one of the plug-in's resources.
    Boolean SetupTask(MAutomatorTaskData* data) override;
    // The folder button asks for a folder; the rest is the base's.
    Boolean DoSetupDialogCommand(long command, MAutomatorTaskData* data, MAutomatorTaskSetupDialog* dialog) override;
    // The name's field and the folder button are usable only while the use-this-name button is on.
    Boolean DoSetupDialogProviderChanged(CCollaborator* provider, long code, void* info, MAutomatorTaskData* data,
        MAutomatorTaskSetupDialog* dialog) override;
    // The folder of the task data becomes the task's and is shown; task data that cannot be read is ignored.
    void RestoreSetupDialogSettings(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data) override;
    // The task's folder becomes the task data's; a failure keeps the old data.
    void SaveSetupDialogSettings(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data) override;

    // The folder's path (or the name its alias keeps when it no longer resolves), shortened in the middle to
    // the width of the dialog's folder item.
    void UpdateFolderDisplay(MAutomatorTaskSetupDialog* dialog);
    // The chosen folder becomes the task's and is shown.
    void FolderChosen(const MFileSpec& folder, MAutomatorTaskSetupDialog* dialog);
    // The task's folder as task data (an alias), or null.
    Handle GetFolder() const { return itsFolder; }

protected:
    // The module whose resources hold the set-up dialog.
    virtual CModule* OwningModule() const = 0;
    // The name's field at nameRow, the two ways of naming bound to their buttons and the folder button to its
    // command; the base's items then follow from buttonsTop.
    void AddNamingItems(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data, Point nameRow, short buttonsTop);
    // Whether the task data asks for the name when the task runs.
    bool AsksForName(MAutomatorTaskData* data) const;
    // The name's expression of the task data without its enclosing quotes.
    std::string NameShown(MAutomatorTaskData* data) const;
    // The folder of the task data becomes the task's (none when it cannot be read) and is answered as shown.
    std::string FolderShownOf(MAutomatorTaskData* data);

private:
    // Takes the folder (task data of an alias, or null) in place of the task's.
    void TakeFolder(Handle folder);
    std::string FolderShown();

    Handle itsFolder = nullptr;
    CBetterString itsDefaultFileName;
    bool itsAskForName = false;
};
