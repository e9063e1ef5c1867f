#pragma once

// A data-fork file with a safe save: the new contents go into a temporary file beside the real one while the real
// file stays open (image data not yet loaded is still read from it); only when writing has finished are the two
// files' contents exchanged, so the real file keeps its identity and never holds half-written data. A file saved
// for the first time is written the same way and its temporary renamed into place. A save that fails throws away
// what it made and leaves the real file as it was.
//
// The temporary (".name.~saving~XXXXXX", see LockedTemporary) takes the real file's permissions, owner and group,
// and is locked while its save runs: the next save into the folder removes one that an interrupted save left.

#include "foundation/CDataFile.h"
#include "toolbox/storage/LockedTemporary.h"

#include <string>

class CBetterDataFile : public CDataFile {
public:
    CBetterDataFile();
    // Abandons a safe save still open: the real file stays as it was.
    ~CBetterDataFile() override;

    // Finishes a safe save, then closes the data fork, reporting errors.
    void Close() override;

    // Starts a safe save of the file, which need not exist yet: the fork reference becomes the temporary file's.
    virtual void OpenSafe();
    // Exchanges the temporary file's contents with the real file's and deletes the temporary file; without a real
    // file, the temporary is renamed into place. A failure abandons the safe save before it passes on; one opening
    // the real file again afterwards (when it was open) gives the old contents their name back first.
    virtual void CloseSafe();
    virtual const MFileSpec& GetTempFileSpec();
    virtual bool IsSafe();
    // The real file's fork: during a safe save the one kept open beside the temporary file.
    virtual FSIORefNum GetTrueFileRef();
    // Gives the file on disk that type, keeping its creator; during a safe save the type comes with the new
    // contents, so that a failed save leaves the old file untouched.
    virtual void SetFileTypeOnDisk(unsigned long type);
    // The same for creator and type together: a file saved under a new name takes its name with both.
    void SetCreatorTypeOnDisk(OSType creator, OSType type);

    // Abandons a safe save after a failure: deletes what this save created and leaves the real file as it was.
    void CleanUpSafeSaveOnException();

    // For a save with steps of its own after the new contents take the name: the next CloseSafe keeps the file
    // they replace under the temporary's name beside it, with its companion, until DiscardReplacedFile (the save
    // is complete) or PutBackReplacedFile (it failed). Destroyed before either, the file puts the old one back.
    void HoldReplacedFile() { mHoldReplaced = true; }
    // The file the save replaced goes; nothing is held any more.
    void DiscardReplacedFile();
    // Undoes the save that took the name, this file's fork on it closed: the file that had the name has it again,
    // with its companion, and one written under a name that was free is removed; nothing is held any more. Never
    // throws: it runs after a failure, whose report it leaves alone.
    void PutBackReplacedFile();

protected:
    MFileSpec mTempSpec;
    bool mSafe;
    FSIORefNum mTrueForkRef;

private:
    void CreateTempFile();
    void CloseTrueFork();
    void ExchangeWithTemp();
    void DeleteTemp();
    // The old contents take the name back from the new ones, which are removed.
    void ExchangeBack();
    void WriteHeldCompanion();
    void DiscardHeldCompanion();

    toolbox::LockedTemporary mTemporary; // holds the temporary file's lock while the save runs
    std::string mHeldCompanion; // the temporary file's path while its companion is held in memory
    OSType mPendingType; // the type the saved file takes (0: the one it has)
    OSType mPendingCreator = 0; // the creator the saved file takes (0: the one it has, a new one the program's)
    // What the last CloseSafe did with the name while the file it replaced is held.
    enum class Replaced { kNothing, kExchanged, kRenamed };
    bool mHoldReplaced = false;
    Replaced mReplaced = Replaced::kNothing;
};
