#pragma once

// A data-fork file with a safe save: when an existing file is written again, the new contents go into a
// temporary file beside it while the real file stays open (image data not yet loaded is still read from it);
// only when writing has finished are the two files' contents exchanged, so the real file keeps its identity and
// never holds half-written data. A save that fails throws away what it made and leaves the real file as it was.

#include "foundation/CDataFile.h"

class CBetterDataFile : public CDataFile {
public:
    CBetterDataFile();
    // Abandons a safe save still open: the real file stays as it was.
    ~CBetterDataFile() override;

    // Finishes a safe save, then closes the data fork, reporting errors.
    void Close() override;

    // Starts a safe save of the existing file: the fork reference becomes the temporary file's, emptied.
    virtual void OpenSafe();
    // Exchanges the temporary file's contents with the real file's and deletes the temporary file. A failure
    // abandons the safe save before it passes on.
    virtual void CloseSafe();
    virtual const MFileSpec& GetTempFileSpec();
    virtual bool IsSafe();
    // The real file's fork: during a safe save the one kept open beside the temporary file.
    virtual FSIORefNum GetTrueFileRef();
    // Gives the file on disk that type, keeping its creator; during a safe save the type comes with the new
    // contents, so that a failed save leaves the old file untouched.
    virtual void SetFileTypeOnDisk(unsigned long type);

    // Abandons a safe save after a failure: deletes what this save created and leaves the real file as it was.
    // A file that a save into a new file created is deleted as well.
    void CleanUpSafeSaveOnException();

protected:
    // The file was created for the save that is writing it: a failure removes it, a close keeps it.
    void MadeForSave() { mMadeRealFile = true; }

    MFileSpec mTempSpec;
    bool mSafe;
    FSIORefNum mTrueForkRef;

private:
    void ChooseTempSpec();
    void CreateTempFile();
    void CloseTrueFork();
    void ExchangeWithTemp();

    bool mMadeTemp; // the temporary file is this save's own
    bool mMadeRealFile; // the real file is this save's own: new, or gone and made again
    OSType mPendingType; // the type the saved file takes (0: the one it has)
};
