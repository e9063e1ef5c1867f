#include "toolbox/storage/FileExchange.h"

#include "toolbox/base/MacErrors.h"
#include "toolbox/base/PosixError.h"
#include "toolbox/storage/AppleDouble.h"
#include "toolbox/storage/FileNodeTable.h"
#include "toolbox/storage/FileReplacement.h"
#include "toolbox/storage/FolderLock.h"
#include "toolbox/storage/LockedTemporary.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace toolbox {

namespace {

bool gAtomicExchange = true;

bool Exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// A second name for the file at path, in its folder, named as the safe replacements name their temporaries (so
// that one an interruption leaves behind is cleared by the next replacement there); empty when no hard link can be
// made.
std::string LinkUnderTemporaryName(const std::string& path)
{
    const std::string folder = FileNodeTable::ParentOf(path);
    for (int tries = 0; tries < 100; ++tries) {
        std::string kept = folder + "/" + FileReplacement::TemporaryName(FileNodeTable::NameOf(path));
        if (link(path.c_str(), kept.c_str()) == 0)
            return kept;
        if (errno != EEXIST)
            break;
    }
    return {};
}

// Where the file system cannot exchange atomically: each file's data is kept under a second name (a hard link),
// then each second name is renamed over the other file's name, the first's first. Both names name a whole file,
// old or new, at every moment, so a save interrupted halfway leaves its file old or new, never missing; the second
// name is the last to change. Without hard links: three renames. The second names look like leftovers of safe
// replacements: the caller holds the folders' lock against their clean-up until they are gone.
OSErr ExchangeByRenames(const std::string& first, const std::string& second)
{
    const std::string keptFirst = LinkUnderTemporaryName(first);
    const std::string keptSecond = keptFirst.empty() ? std::string() : LinkUnderTemporaryName(second);
    if (!keptSecond.empty()) {
        if (rename(keptSecond.c_str(), first.c_str()) != 0) {
            int error = errno;
            unlink(keptSecond.c_str());
            unlink(keptFirst.c_str());
            return OSErrFromErrno(error);
        }
        if (rename(keptFirst.c_str(), second.c_str()) != 0) {
            int error = errno;
            rename(keptFirst.c_str(), first.c_str()); // the first's data back under its own name
            return OSErrFromErrno(error);
        }
        return noErr;
    }
    if (!keptFirst.empty())
        unlink(keptFirst.c_str());
    std::string temporary = first + ".exchange";
    for (int i = 0; Exists(temporary); ++i)
        temporary = first + ".exchange" + std::to_string(i);
    if (rename(first.c_str(), temporary.c_str()) != 0)
        return OSErrFromErrno(errno);
    if (rename(second.c_str(), first.c_str()) != 0) {
        int error = errno;
        rename(temporary.c_str(), first.c_str());
        return OSErrFromErrno(error);
    }
    return rename(temporary.c_str(), second.c_str()) == 0 ? OSErr(noErr) : OSErrFromErrno(errno);
}

// The two names' files trade places; the caller holds the folders' lock.
OSErr ExchangePaths(const std::string& first, const std::string& second)
{
    if (gAtomicExchange && renameat2(AT_FDCWD, first.c_str(), AT_FDCWD, second.c_str(), RENAME_EXCHANGE) == 0)
        return noErr;
    if (gAtomicExchange && errno != EINVAL && errno != ENOSYS)
        return OSErrFromErrno(errno);
    return ExchangeByRenames(first, second);
}

// Moves one file's companion to the other's name, or exchanges the two companions, as a step of an exchange or
// its undoing: to is the name whose readers must see its old companion until the step is done.
OSErr MoveCompanions(const std::string& from, const std::string& to, bool both)
{
    if (both)
        return ExchangePaths(from, to);
    return rename(from.c_str(), to.c_str()) == 0 ? OSErr(noErr) : OSErrFromErrno(errno);
}

// The first file's companion names the first file as its origin, and exists where the second has one, so that
// the second's readers find its old companion beside the first's name until the data are exchanged. Writing a
// companion takes the folder's lock: this comes before the exchange takes it.
OSErr PrepareFirstCompanion(const std::string& first, bool secondHasOne)
{
    AppleDouble companion;
    const std::string path = AppleDouble::CompanionPath(first);
    AppleDouble::State state = AppleDouble::LoadCompanion(path, &companion);
    struct stat info;
    if (state == AppleDouble::State::Corrupt || (state == AppleDouble::State::Absent && !secondHasOne)
        || lstat(first.c_str(), &info) != 0)
        return noErr;
    const std::optional<AppleDouble::Origin>& origin = companion.GetOrigin();
    if (state == AppleDouble::State::Valid && origin && origin->node == UInt64(info.st_ino)
        && origin->name == FileNodeTable::NameOf(first))
        return noErr;
    return companion.Save(first);
}

} // namespace

void FileExchange::SetAtomic(bool available)
{
    gAtomicExchange = available;
}

void FileExchange::FlushFolderOf(const std::string& path)
{
    int fd = open(FileNodeTable::ParentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

OSErr FileExchange::Exchange(const std::string& first, const std::string& second)
{
    const std::string companion1 = AppleDouble::CompanionPath(first);
    const std::string companion2 = AppleDouble::CompanionPath(second);
    OSErr err = PrepareFirstCompanion(first, Exists(companion2));
    if (err != noErr)
        return err;
    FolderLock lock({ FileNodeTable::ParentOf(first), FileNodeTable::ParentOf(second) });
    const bool has1 = Exists(companion1);
    const bool has2 = Exists(companion2);
    if (has2 && !has1)
        return fnfErr; // the first's companion went while the lock was not held
    if (has1) {
        err = MoveCompanions(companion1, companion2, has2);
        if (err != noErr)
            return err;
    }
    err = ExchangePaths(first, second);
    if (err != noErr) {
        if (has1)
            MoveCompanions(companion2, companion1, has2);
        return err;
    }
    FlushFolderOf(first);
    if (FileNodeTable::ParentOf(first) != FileNodeTable::ParentOf(second))
        FlushFolderOf(second);
    return noErr;
}

void FileExchange::Recover(const std::string& path)
{
    // Nothing to undo, as almost always: found without the lock.
    std::optional<AppleDouble::Origin> origin = AppleDouble::ReadOrigin(AT_FDCWD, AppleDouble::CompanionPath(path));
    struct stat info;
    struct stat other;
    if (!origin || lstat(path.c_str(), &info) != 0)
        return;
    const std::string otherPath = FileNodeTable::Join(FileNodeTable::ParentOf(path), origin->name);
    const bool otherExists = lstat(otherPath.c_str(), &other) == 0;
    if (!AppleDouble::IsMovedAhead(
            UInt64(info.st_ino), FileNodeTable::NameOf(path), *origin, otherExists ? &other : nullptr))
        return;
    int folderFd = open(FileNodeTable::ParentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return;
    {
        FolderLock lock(folderFd);
        RecoverInFolder(folderFd, FileNodeTable::NameOf(path), {});
    }
    close(folderFd);
}

void FileExchange::RecoverInFolder(int folderFd, const std::string& name, const std::string& held)
{
    const std::string companion = "._" + name;
    std::optional<AppleDouble::Origin> origin = AppleDouble::ReadOrigin(folderFd, companion);
    struct stat info;
    struct stat other;
    if (!origin || fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    const bool otherExists = fstatat(folderFd, origin->name.c_str(), &other, AT_SYMLINK_NOFOLLOW) == 0;
    if (!AppleDouble::IsMovedAhead(UInt64(info.st_ino), name, *origin, otherExists ? &other : nullptr))
        return;
    // A save still running holds its temporary's lock: its exchange goes on.
    int otherFd = openat(folderFd, origin->name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (otherFd < 0)
        return;
    if (origin->name == held || flock(otherFd, LOCK_EX | LOCK_NB) == 0) {
        const std::string otherCompanion = "._" + origin->name;
        struct stat present;
        const bool both = fstatat(folderFd, otherCompanion.c_str(), &present, AT_SYMLINK_NOFOLLOW) == 0;
        bool undone = false;
        if (both && gAtomicExchange)
            undone = renameat2(folderFd, companion.c_str(), folderFd, otherCompanion.c_str(), RENAME_EXCHANGE) == 0;
        if (!undone && !both)
            undone = renameat(folderFd, companion.c_str(), folderFd, otherCompanion.c_str()) == 0;
        if (!undone && both) {
            // The old companion comes back first under the file's name: the name never goes without it.
            char folder[64];
            std::snprintf(folder, sizeof folder, "/proc/self/fd/%d/", folderFd);
            undone = ExchangeByRenames(folder + companion, folder + otherCompanion) == noErr;
        }
        // The temporary holds the new data and the new companion: the save it ends is undone.
        if (undone && LockedTemporary::IsTemporaryName(origin->name)) {
            unlinkat(folderFd, otherCompanion.c_str(), 0);
            unlinkat(folderFd, origin->name.c_str(), 0);
        }
        fsync(folderFd);
    }
    close(otherFd);
}

void FileExchange::RecoverFromTemporary(
    int folderFd, const std::vector<std::string>& names, const std::string& temporary)
{
    // A temporary's name begins with the name of its file, cut: only files whose names begin so are looked at.
    const std::string base = LockedTemporary::BaseOfTemporary(temporary);
    if (base.empty())
        return;
    for (const std::string& name : names) {
        if (name.compare(0, base.size(), base) == 0 && !AppleDouble::IsCompanionName(name)
            && !LockedTemporary::IsTemporaryName(name))
            RecoverInFolder(folderFd, name, temporary);
    }
}

} // namespace toolbox
