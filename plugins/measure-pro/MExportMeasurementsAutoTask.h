#pragma once

// The automation task that exports a measurement table of the target document as text into a chosen folder,
// under a name the sequence gives, or asking for the file. The folder is kept in the task's data as an alias; the
// set-up dialog chooses the table above the ways of naming the file.

#include "shared/entry/MExportToFolderAutoTask.h"

#include <string>

class CMeasureDirector;

enum : short { kErrNoExportName = 9502 };
enum : UInt32 { kExportTaskID = 8 };
// The table's parameter: 1 lines, 2 areas, 3 points.
enum : short { kExportTableParam = 6 };

class MExportMeasurementsAutoTask : public MExportToFolderAutoTask {
public:
    MExportMeasurementsAutoTask();

    void DoTask(MAutomatorTaskData* data) override;
    UInt32 GetVersion() const override { return 1; }
    void AddItemsToSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data) override;
    CBetterString GetTaskDescription(MAutomatorTaskData* data) override;

    // The task data holding an alias of that folder; -43 when there is no such folder.
    static Handle FolderData(const std::string& folder);
    // The folder the task data's alias stands for; its error when it cannot be resolved.
    static std::string ResolveFolder(Handle data);
    // Exports the table into the file of that name in the folder. The name is one file name: empty fails 9502;
    // separators, "..", NUL and a leading dot fail -37. Only a regular file of that name is replaced (never a
    // link or folder: -1302), whole, so that a failure keeps the old file; a missing folder fails -120.
    static void ExportInto(CMeasureDirector* director, short table, const std::string& folder, const std::string& name);
    // The same check of a name alone.
    static void CheckFileName(const std::string& name);

protected:
    CModule* OwningModule() const override;
};
