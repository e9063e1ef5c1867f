#pragma once

// The runner's own step "Save As": saves the target image document into a new file named after the file it was
// opened from, through the file filters' save (the file is written beside its name and put in place only when
// whole). Parameter 1 is the suffix added to the opened file's name, parameter 2 a folder beside the opened file to
// save into (none: beside it; made when missing), parameter 3 the name extension of the format to save in. Each is
// a text expression; the suffix and the folder must be plain names, so that a result never lands outside the
// opened file's folder, and the result never replaces the opened file itself.

#include "automation/MAutomatorTask.h"

#include <string>

class CFileFilter;
class MFileSpec;

class CSaveAsTask : public MAutomatorTask {
public:
    enum : UInt32 { kTaskID = 1 };
    enum : short { kSuffixParam = 1, kFolderParam = 2, kFormatParam = 3 };
    // Failures, whose texts are the runner's 'Estr' resources.
    enum : short {
        kErrNoTarget = 29020,
        kErrNoFile = 29021,
        kErrBadName = 29022,
        kErrNoFormat = 29023,
        kErrSameFile = 29024,
        kErrLinked = 29026,
        kErrNoFolder = 29027
    };

    explicit CSaveAsTask(const CBetterString& moduleName);

    void SetupDefaults(MAutomatorTaskData* data) override;
    void DoTask(MAutomatorTaskData* data) override;
    CBetterString GetTaskDescription(MAutomatorTaskData* data) override;
    void AddItemsToSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data) override;
    UInt32 GetVersion() const override { return 1; }

    // Whether the text may name a file or folder inside a folder: not empty, not "." or "..", no "/", ":" or NUL.
    static bool IsPlainName(const std::string& name);
    // The save filter of image documents that writes files of the extension (any case), or null.
    static CFileFilter* SaveFilterFor(const std::string& extension);
    // The file the document is saved to: in the folder (or beside the file when empty), the file's name without
    // its extension, then the suffix and the extension. Fails kErrBadName for a suffix or folder that is no
    // plain name; the folder is made when missing (kErrNoFolder when it cannot be, or is no folder); a folder
    // that is a link, or a link (or anything but a plain file) at the result's name, fails kErrLinked.
    static MFileSpec ResultFile(
        MFileSpec opened, const std::string& suffix, const std::string& folder, const std::string& extension);

private:
    // The text of a parameter, evaluated when the run evaluated it, else as the set-up left it without quotes.
    static std::string Text(MAutomatorTaskData* data, short id);
};
