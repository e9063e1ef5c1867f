/*
 * Runs a save through a temporary file by keeping two forks open at once. OpenSafe moves the real
 * file's fork to mTrueForkRef and points mForkRef at an empty temporary file, so inherited writes
 * land there. CloseSafe closes both, exchanges the two files and deletes the temporary one. The
 * flags mSafe, mMadeTemp and mMadeRealFile record what has been begun, and
 * CleanUpSafeSaveOnException, which the destructor also runs, undoes just that much.
 */
#include "files/CBetterDataFile.h"

#include "foundation/CApplication.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/base/RandomNumbers.h"
#include "toolbox/storage/MoreFilesExtras.h"

#include <cstdlib>
#include <string>

namespace {

constexpr OSType kTempFileType = 'temp';
constexpr int kTempNameTries = 100;

enum : SInt8 { kReadPermission = 1, kReadWritePermission = 3 };

// Swallows every exception because the cleanup runs from the destructor and while another failure
// is passing through, where a second exception would end the program.
void DeleteQuietly(MFileSpec& spec)
{
    try {
        spec.Delete(false);
    } catch (...) {
    }
}

} // namespace

CBetterDataFile::CBetterDataFile()
    : mSafe(false)
    , mTrueForkRef(-1)
    , mMadeTemp(false)
    , mMadeRealFile(false)
    , mPendingType(0)
{
}

CBetterDataFile::~CBetterDataFile()
{
    CleanUpSafeSaveOnException();
}

void CBetterDataFile::Close()
{
    CloseSafe();
    CFile::Close();
    // Cleared only after the close has succeeded: if it throws, the flag stays set and the cleanup
    // still deletes the new file.
    mMadeRealFile = false;
}

const MFileSpec& CBetterDataFile::GetTempFileSpec()
{
    return mTempSpec;
}

bool CBetterDataFile::IsSafe()
{
    return mSafe;
}

FSIORefNum CBetterDataFile::GetTrueFileRef()
{
    return mSafe ? mTrueForkRef : mForkRef;
}

void CBetterDataFile::SetFileTypeOnDisk(unsigned long type)
{
    if (mSafe) {
        mPendingType = OSType(type);
        return;
    }
    if (!ExistsOnDisk())
        return;
    unsigned long creator = 0;
    unsigned long oldType = 0;
    mSpec.GetCreatorType(creator, oldType);
    mSpec.ChangeCreatorType(creator, type);
}

void CBetterDataFile::ChooseTempSpec()
{
    CBetterString name = mSpec.GetFileNameNoExt();
    if (name.length() > 10)
        name.Trunc(10, 0);
    // Two 16-bit draws form one number: 2 and 5 give 2 * 65536 + 5 = 131077. The absolute value
    // keeps a minus sign out of the name.
    long number = (long(Random()) << 16) + long(Random());
    std::string digits = std::to_string(std::labs(number)).substr(0, 20);
    name += digits.c_str();
    mTempSpec = MFileSpec(mSpec.GetParent(), name);
}

void CBetterDataFile::CreateTempFile()
{
    // Another item may hold the name drawn: it is left alone and another name drawn.
    for (int tries = 1;; ++tries) {
        try {
            mTempSpec.CreateNewFile();
            break;
        } catch (const CException& e) {
            if (e.error != dupFNErr || tries == kTempNameTries)
                throw;
        }
        ChooseTempSpec();
    }
    // Set only once creation has succeeded, so that the cleanup never deletes another item that
    // holds the name.
    mMadeTemp = true;
    mTempSpec.ChangeCreatorType(gSignature, kTempFileType);
}

void CBetterDataFile::OpenSafe()
{
    // A second start keeps the temporary file that is open: a new name would part it from its file.
    if (mSafe)
        return;
    ChooseTempSpec();
    if (IsOpen())
        DoClose(true);
    ScopeGuard undo([this] {
        mSafe = true; // everything begun so far is undone as for a failed save
        CleanUpSafeSaveOnException();
    });
    mTrueForkRef = OpenDataFork(mSpec, kReadWritePermission);
    CreateTempFile();
    mForkRef = OpenDataFork(mTempSpec, kReadWritePermission);
    SetLength(0);
    SetMark(0, fsFromStart);
    mSafe = true;
    undo.Dismiss();
}

void CBetterDataFile::CloseTrueFork()
{
    if (mTrueForkRef > 0)
        FSCloseFork(mTrueForkRef);
    mTrueForkRef = -1;
}

void CBetterDataFile::ExchangeWithTemp()
{
    // The exchange needs two existing files, so a real file that has vanished is made again,
    // empty, beside the temporary one. The flag lets a failed exchange remove it.
    if (!mSpec.DoesExist(true)) {
        mSpec = MFileSpec(mTempSpec.GetParent(), mSpec.GetFileName());
        mSpec.CreateNewFile();
        mMadeRealFile = true;
    }
    // The exchange takes the forks' whole companions along: the temporary file wears the real one's type first.
    unsigned long creator = 0;
    unsigned long type = 0;
    mSpec.GetCreatorType(creator, type);
    mTempSpec.ChangeCreatorType(creator, mPendingType ? mPendingType : type);
    FSRef temp = mTempSpec.GetResolvedFSRef(true);
    FSRef real = mSpec.GetResolvedFSRef(true);
    FSRef newTemp;
    FSRef newReal;
    FailIfOSErr(FSExchangeObjectsCompat(&temp, &real, &newTemp, &newReal));
    mTempSpec = MFileSpec(newTemp);
    mSpec = MFileSpec(newReal);
}

void CBetterDataFile::CloseSafe()
{
    if (!mSafe)
        return;
    // Noted now because CloseTrueFork resets the reference to -1.
    bool trueForkWasOpen = mTrueForkRef > 0;
    {
        // Until the exchange has happened, a failure abandons the save.
        ScopeGuard abandon([this] { CleanUpSafeSaveOnException(); });
        FSIORefNum tempFork = mForkRef;
        // Cleared before the close is checked, so that the cleanup after a failed close does not
        // close the same fork twice.
        mForkRef = 0;
        FailIfOSErr(FSCloseFork(tempFork));
        CloseTrueFork();
        ExchangeWithTemp();
        abandon.Dismiss();
    }
    // The save is complete here. With the flags cleared before reopening, a failing Open cannot
    // make a later cleanup delete the saved file.
    mSafe = false;
    mMadeRealFile = false;
    mMadeTemp = false;
    mPendingType = 0;
    DeleteQuietly(mTempSpec); // it holds the former contents now
    if (trueForkWasOpen)
        Open(kReadPermission);
}

void CBetterDataFile::CleanUpSafeSaveOnException()
{
    // A second call finds both flags clear and does nothing.
    if (!mSafe && !mMadeRealFile)
        return;
    mSafe = false;
    if (mForkRef > 0)
        FSCloseFork(mForkRef);
    mForkRef = 0;
    CloseTrueFork();
    if (mMadeTemp)
        DeleteQuietly(mTempSpec);
    mMadeTemp = false;
    if (mMadeRealFile)
        DeleteQuietly(mSpec);
    mMadeRealFile = false;
    mPendingType = 0;
}
