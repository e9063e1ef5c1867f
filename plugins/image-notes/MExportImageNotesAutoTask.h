#pragma once

// The automation task that exports the notes of the target document as a plain text file: under the name the
// sequence gives into the folder set up in the task (kept in the task data as an alias), or under a name the
// user picks when the task runs.

#include "shared/entry/MExportToFolderAutoTask.h"

enum : short { kErrNoNotesName = 9502 };
enum : UInt32 { kExportNotesTaskID = 2 };

class MExportImageNotesAutoTask : public MExportToFolderAutoTask {
public:
    MExportImageNotesAutoTask();

    // No target document fails with the module's no-target error.
    void DoTask(MAutomatorTaskData* data) override;
    UInt32 GetVersion() const override { return 1; }
    CBetterString GetTaskDescription(MAutomatorTaskData* data) override;
    void AddItemsToSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data) override;

    // The name is one leaf name: empty fails 9502, "/" or ".." -37, so that nothing is written outside the
    // folder; an existing plain file of that name is replaced whole.
    static void DoExportImageNotesUsingThisName(MAutomatorTaskData* data, CBenchMainDocument* document);

protected:
    CModule* OwningModule() const override;
};
