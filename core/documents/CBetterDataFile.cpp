#include "documents/CBetterDataFile.h"

#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/base/MacRoman.h"
#include "toolbox/storage/AppleDouble.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/MoreFilesExtras.h"
#include "views/CApplication.h"

namespace {

constexpr OSType kTempFileType = 'temp';
// Enough of the file's name to tell whose temporary a file is.
constexpr long kTempNameChars = 60;

enum : SInt8 { kReadPermission = 1, kReadWritePermission = 3 };

} // namespace

CBetterDataFile::CBetterDataFile()
    : mSafe(false)
    , mTrueForkRef(-1)
    , mPendingType(0)
{
}

CBetterDataFile::~CBetterDataFile()
{
    CleanUpSafeSaveOnException();
    PutBackReplacedFile();
}

void CBetterDataFile::Close()
{
    CloseSafe();
    CFile::Close();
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

void CBetterDataFile::SetCreatorTypeOnDisk(OSType creator, OSType type)
{
    if (mSafe) {
        mPendingCreator = creator;
        mPendingType = type;
        return;
    }
    if (ExistsOnDisk())
        mSpec.ChangeCreatorType(creator, type);
}

void CBetterDataFile::CreateTempFile()
{
    CBetterString name = mSpec.GetFileName();
    if (name.length() > kTempNameChars)
        name.Trunc(kTempNameChars, 0);
    MFileSpec folder = mSpec.GetParent();
    if (!folder.DoesExist())
        Failure(dirNFErr, 0);
    FailIfOSErr(mTemporary.Create(
        folder.GetPathName(), toolbox::MacRomanToUtf8(name.View()), toolbox::LockedTemporary::Kind::File));
    // The new file is as private as the old one.
    if (mTrueForkRef > 0)
        FailIfOSErr(mTemporary.TakeAccessOf(mSpec.GetPathName()));
    FSRef ref;
    toolbox::FSRefOfPath(mTemporary.Path(), &ref);
    mTempSpec = MFileSpec(ref);
    // Its type and resources change many times while the save runs: its companion is written once, at the end.
    mHeldCompanion = mTempSpec.GetPathName();
    toolbox::AppleDouble::Hold(mHeldCompanion);
    mTempSpec.ChangeCreatorType(gSignature, kTempFileType);
}

void CBetterDataFile::WriteHeldCompanion()
{
    std::string path;
    path.swap(mHeldCompanion);
    if (!path.empty())
        FailIfOSErr(toolbox::AppleDouble::Release(path));
}

void CBetterDataFile::DiscardHeldCompanion()
{
    if (!mHeldCompanion.empty())
        toolbox::AppleDouble::Discard(mHeldCompanion);
    mHeldCompanion.clear();
}

void CBetterDataFile::OpenSafe()
{
    // A second start keeps the temporary file that is open: a new one would part it from its file.
    if (mSafe)
        return;
    if (IsOpen())
        DoClose(true);
    ScopeGuard undo([this] {
        mSafe = true; // everything begun so far is undone as for a failed save
        CleanUpSafeSaveOnException();
    });
    if (mSpec.DoesExist(true))
        mTrueForkRef = OpenDataFork(mSpec, kReadWritePermission);
    CreateTempFile();
    mForkRef = OpenDataFork(mTempSpec, kReadWritePermission);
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
    unsigned long creator = gSignature;
    unsigned long type = 0;
    const bool exists = mSpec.DoesExist(true);
    if (exists)
        mSpec.GetCreatorType(creator, type);
    // The exchange takes the forks' whole companions along: the temporary file wears the real one's type first.
    mTempSpec.ChangeCreatorType(mPendingCreator ? mPendingCreator : creator, mPendingType ? mPendingType : type);
    WriteHeldCompanion();
    if (!exists) {
        // A first save, or a file deleted by someone else meanwhile: the new file takes the name, never replacing
        // a file that appeared there in the meantime.
        mTempSpec.Rename(mSpec.GetFileName());
        mTemporary.Renamed();
        mSpec = mTempSpec;
        mReplaced = Replaced::kRenamed;
        return;
    }
    FSRef temp = mTempSpec.GetResolvedFSRef(true);
    FSRef real = mSpec.GetResolvedFSRef(true);
    FSRef newTemp;
    FSRef newReal;
    FailIfOSErr(FSExchangeObjectsCompat(&temp, &real, &newTemp, &newReal));
    mTempSpec = MFileSpec(newTemp);
    mSpec = MFileSpec(newReal);
    mReplaced = Replaced::kExchanged;
}

void CBetterDataFile::DeleteTemp()
{
    DiscardHeldCompanion();
    // Its companion first, so that a kill in between leaves a temporary that the next save clears whole; forks of
    // the real file that the exchange moved to it keep their data until they are closed.
    mTemporary.Remove();
}

void CBetterDataFile::CloseSafe()
{
    if (!mSafe)
        return;
    bool trueForkWasOpen = mTrueForkRef > 0;
    {
        // Until the exchange has happened, a failure abandons the save.
        ScopeGuard abandon([this] { CleanUpSafeSaveOnException(); });
        // The new contents are on the disk before they take the file's name, so that a power cut leaves the old
        // file or the new one.
        Flush();
        FSIORefNum tempFork = mForkRef;
        mForkRef = 0;
        FailIfOSErr(FSCloseFork(tempFork));
        CloseTrueFork();
        ExchangeWithTemp();
        abandon.Dismiss();
    }
    mSafe = false;
    mPendingType = 0;
    mPendingCreator = 0;
    // The temporary holds the former contents now.
    if (mHoldReplaced && mReplaced == Replaced::kExchanged)
        mTemporary.Relock();
    if (trueForkWasOpen) {
        // Contents that cannot be opened again are no save: the old ones get the name back.
        ScopeGuard undo([this] { PutBackReplacedFile(); });
        Open(kReadPermission);
        undo.Dismiss();
    }
    if (!mHoldReplaced)
        DiscardReplacedFile();
}

void CBetterDataFile::DiscardReplacedFile()
{
    if (mReplaced != Replaced::kNothing)
        DeleteTemp();
    mReplaced = Replaced::kNothing;
    mHoldReplaced = false;
}

void CBetterDataFile::PutBackReplacedFile()
{
    const Replaced replaced = mReplaced;
    mReplaced = Replaced::kNothing;
    mHoldReplaced = false;
    if (replaced == Replaced::kNothing)
        return;
    if (mForkRef > 0)
        FSCloseFork(mForkRef);
    mForkRef = 0;
    if (replaced == Replaced::kExchanged) {
        ExchangeBack();
        return;
    }
    mTemporary.Release();
    try {
        mSpec.Delete(false);
    } catch (...) {
        // The failure that undoes the save is the one to report.
    }
}

void CBetterDataFile::ExchangeBack()
{
    try {
        FSRef temp = mTempSpec.GetResolvedFSRef(true);
        FSRef real = mSpec.GetResolvedFSRef(true);
        if (FSExchangeObjectsCompat(&temp, &real, nullptr, nullptr) == noErr) {
            DeleteTemp();
            return;
        }
    } catch (...) {
    }
    // The old contents stay beside the name under the temporary's, now no running save's: nothing more can be
    // done with them here.
    mTemporary.Release();
}

void CBetterDataFile::CleanUpSafeSaveOnException()
{
    if (!mSafe)
        return;
    mSafe = false;
    if (mForkRef > 0)
        FSCloseFork(mForkRef);
    mForkRef = 0;
    CloseTrueFork();
    DeleteTemp();
    mPendingType = 0;
    mPendingCreator = 0;
}
