/*
 * Writes a file's new contents to a locked temporary in the same folder and renames it over the
 * target. The constructor settles which folder and name are meant, Begin opens the folder and
 * creates the temporary, Write appends, and Commit flushes and renames. All later steps work
 * relative to the folder descriptor Begin opened, so they stay in that folder even if its path
 * changes meanwhile. Begin must come first, since Write and Commit return paramErr without a
 * temporary.
 */
#include "toolbox/storage/FileReplacement.h"

#include "toolbox/base/MacErrors.h"
#include "toolbox/base/PosixError.h"
#include "toolbox/storage/AppleDouble.h"
#include "toolbox/storage/FileNodeTable.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace toolbox {

namespace {

// Loops because write may accept only part of the bytes; a call interrupted by a signal is simply
// repeated.
OSErr WriteAll(int fd, const void* bytes, size_t count)
{
    const UInt8* next = static_cast<const UInt8*>(bytes);
    while (count > 0) {
        ssize_t n = write(fd, next, count);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that accepts nothing is reported as a full disk, since looping on would never
        // end.
        if (n <= 0)
            return OSErrFromErrno(n < 0 ? errno : ENOSPC);
        next += n;
        count -= size_t(n);
    }
    return noErr;
}

OSErr Flush(int fd)
{
    return fsync(fd) == 0 ? OSErr(noErr) : OSErrFromErrno(errno);
}

} // namespace

std::string FileReplacement::TemporaryName(const std::string& name)
{
    return LockedTemporary::NameFor(name, LockedTemporary::Kind::Companion);
}

FileReplacement::FileReplacement(const std::string& path)
{
    std::string target = path;
    struct stat info;
    char resolved[PATH_MAX];
    // Only a final link is resolved, so that the rename replaces the file and not the link. If
    // realpath fails, as for a link that leads nowhere, the path stays as given.
    if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) && realpath(path.c_str(), resolved))
        target = resolved;
    mFolder = FileNodeTable::ParentOf(target);
    mName = FileNodeTable::NameOf(target);
}

FileReplacement::~FileReplacement()
{
    mData.Remove(); // nothing once committed: the file has its own name then
    if (mFolderFd >= 0)
        close(mFolderFd);
}

// The permissions a new file of that name takes: the old file's; a companion made for the first time takes its
// file's, so that a private document keeps a private companion.
bool FileReplacement::AccessModel(struct stat* model) const
{
    if (fstatat(mFolderFd, mName.c_str(), model, 0) == 0)
        return S_ISREG(model->st_mode);
    // Skipping two characters drops the "._" prefix: "._photo.tif" takes its model from
    // "photo.tif".
    return AppleDouble::IsCompanionName(mName) && fstatat(mFolderFd, mName.c_str() + 2, model, 0) == 0
        && S_ISREG(model->st_mode);
}

OSErr FileReplacement::Begin()
{
    // The folder descriptor doubles as the mark that Begin has run, so an object serves one
    // replacement.
    if (mFolderFd >= 0)
        return paramErr;
    mFolderFd = open(mFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (mFolderFd < 0)
        return OSErrFromErrno(errno);
    struct stat old;
    if (fstatat(mFolderFd, mName.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(old.st_mode))
        return notAFileErr;
    OSErr err = mData.Create(mFolderFd, mName, LockedTemporary::Kind::Companion);
    struct stat model;
    if (err == noErr && AccessModel(&model))
        err = mData.TakeAccessOf(model);
    return err;
}

OSErr FileReplacement::Write(const void* bytes, size_t count)
{
    return mData.Descriptor() < 0 ? OSErr(paramErr) : WriteAll(mData.Descriptor(), bytes, count);
}

OSErr FileReplacement::RenameIntoPlace(LockedTemporary* temporary, const std::string& name)
{
    if (renameat(mFolderFd, temporary->Name().c_str(), mFolderFd, name.c_str()) != 0)
        return OSErrFromErrno(errno);
    temporary->Renamed(); // no temporary any more: nothing to discard
    return Flush(mFolderFd);
}

OSErr FileReplacement::Commit()
{
    if (mData.Descriptor() < 0 || mCommitted)
        return paramErr;
    // The bytes must reach the disk before the rename, or a crash could leave the name on a file
    // with missing contents.
    OSErr err = Flush(mData.Descriptor());
    if (err == noErr && mCompanion) {
        LockedTemporary companion;
        struct stat model;
        err = companion.Create(mFolderFd, mName, LockedTemporary::Kind::Companion, false);
        // The data temporary already carries the access chosen in Begin, so the companion copies
        // it from there.
        if (err == noErr && fstat(mData.Descriptor(), &model) == 0)
            err = companion.TakeAccessOf(model);
        if (err == noErr)
            err = WriteAll(companion.Descriptor(), mCompanion->data(), mCompanion->size());
        if (err == noErr)
            err = Flush(companion.Descriptor());
        if (err == noErr)
            err = RenameIntoPlace(&companion, "._" + mName);
        companion.Remove();
    }
    // Reached with an error when any companion step failed; the data is then not renamed and the
    // old file keeps its name.
    if (err == noErr)
        err = RenameIntoPlace(&mData, mName);
    mCommitted = err == noErr;
    return err;
}

OSErr FileReplacement::WriteWhole(const void* bytes, size_t count)
{
    OSErr err = Begin();
    if (err == noErr)
        err = Write(bytes, count);
    return err == noErr ? Commit() : err;
}

OSErr FileReplacement::Replace(
    const std::string& path, const void* bytes, size_t count, std::optional<std::vector<UInt8>> companion)
{
    FileReplacement replacement(path);
    if (companion)
        replacement.SetCompanion(std::move(*companion));
    return replacement.WriteWhole(bytes, count);
}

} // namespace toolbox
