#include "toolbox/storage/FileReplacement.h"

#include "toolbox/base/MacErrors.h"
#include "toolbox/base/PosixError.h"
#include "toolbox/storage/AppleDouble.h"
#include "toolbox/storage/FileNodeTable.h"
#include "toolbox/storage/FolderLock.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace toolbox {

namespace {

constexpr char kMarker[] = ".~saving.";
constexpr size_t kMarkerSize = sizeof kMarker - 1;
constexpr size_t kSuffixSize = 6;
constexpr size_t kMaxBaseSize = 200; // leaves room for the rest within the 255 bytes of a name

bool IsTemporaryName(const std::string& name)
{
    return AppleDouble::IsCompanionName(name) && name.size() >= 2 + kMarkerSize + kSuffixSize
        && name.compare(name.size() - kSuffixSize - kMarkerSize, kMarkerSize, kMarker) == 0;
}

OSErr WriteAll(int fd, const void* bytes, size_t count)
{
    const UInt8* next = static_cast<const UInt8*>(bytes);
    while (count > 0) {
        ssize_t n = write(fd, next, count);
        if (n < 0 && errno == EINTR)
            continue;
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
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random { std::random_device {}() };
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    std::string result = "._" + name.substr(0, kMaxBaseSize) + kMarker;
    for (size_t i = 0; i < kSuffixSize; ++i)
        result += kLetters[pick(random)];
    return result;
}

FileReplacement::FileReplacement(const std::string& path)
{
    std::string target = path;
    struct stat info;
    char resolved[PATH_MAX];
    if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) && realpath(path.c_str(), resolved))
        target = resolved;
    mFolder = FileNodeTable::ParentOf(target);
    mName = FileNodeTable::NameOf(target);
}

FileReplacement::~FileReplacement()
{
    Discard(&mData);
    if (mFolderFd >= 0)
        close(mFolderFd);
}

void FileReplacement::Discard(Temporary* temporary)
{
    if (temporary->fd < 0)
        return;
    if (!temporary->name.empty())
        unlinkat(mFolderFd, temporary->name.c_str(), 0);
    close(temporary->fd);
    temporary->fd = -1;
}

void FileReplacement::RemoveLeftovers()
{
    int fd = openat(mFolderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd >= 0 ? fdopendir(fd) : nullptr;
    if (!dir) {
        if (fd >= 0)
            close(fd);
        return;
    }
    while (struct dirent* entry = readdir(dir)) {
        if (!IsTemporaryName(entry->d_name))
            continue;
        // A save still running holds its temporary's lock.
        int leftover = openat(mFolderFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (leftover < 0)
            continue;
        if (flock(leftover, LOCK_EX | LOCK_NB) == 0)
            unlinkat(mFolderFd, entry->d_name, 0);
        close(leftover);
    }
    closedir(dir);
}

OSErr FileReplacement::CreateTemporary(Temporary* temporary)
{
    FolderLock lock(mFolderFd);
    if (mData.fd < 0)
        RemoveLeftovers();
    for (int tries = 0; tries < 100; ++tries) {
        temporary->name = TemporaryName(mName);
        temporary->fd = openat(mFolderFd, temporary->name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (temporary->fd >= 0)
            return flock(temporary->fd, LOCK_EX) == 0 ? OSErr(noErr) : OSErrFromErrno(errno);
        if (errno != EEXIST)
            return OSErrFromErrno(errno);
    }
    return dupFNErr;
}

OSErr FileReplacement::Begin()
{
    if (mFolderFd >= 0)
        return paramErr;
    mFolderFd = open(mFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (mFolderFd < 0)
        return OSErrFromErrno(errno);
    struct stat old;
    bool exists = fstatat(mFolderFd, mName.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && S_ISDIR(old.st_mode))
        return notAFileErr;
    OSErr err = CreateTemporary(&mData);
    // The new file keeps the old one's permissions.
    if (err == noErr && exists && S_ISREG(old.st_mode) && fchmod(mData.fd, old.st_mode & 07777) != 0)
        err = OSErrFromErrno(errno);
    return err;
}

OSErr FileReplacement::Write(const void* bytes, size_t count)
{
    return mData.fd < 0 ? OSErr(paramErr) : WriteAll(mData.fd, bytes, count);
}

OSErr FileReplacement::RenameIntoPlace(Temporary* temporary, const std::string& name)
{
    if (renameat(mFolderFd, temporary->name.c_str(), mFolderFd, name.c_str()) != 0)
        return OSErrFromErrno(errno);
    temporary->name.clear(); // no temporary any more: nothing to discard
    return Flush(mFolderFd);
}

OSErr FileReplacement::Commit()
{
    if (mData.fd < 0 || mCommitted)
        return paramErr;
    OSErr err = Flush(mData.fd);
    if (err == noErr && mCompanion) {
        Temporary companion;
        err = CreateTemporary(&companion);
        if (err == noErr)
            err = WriteAll(companion.fd, mCompanion->data(), mCompanion->size());
        if (err == noErr)
            err = Flush(companion.fd);
        if (err == noErr)
            err = RenameIntoPlace(&companion, "._" + mName);
        Discard(&companion);
    }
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
