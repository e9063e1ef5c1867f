/*
 * Makes files under hidden random names in a folder and holds an flock on each while it is in use,
 * so that one left by a killed process can be told by its lock being free. Both Create calls end
 * in Make, which may first sweep the folder for such leftovers and then makes and locks the new
 * file. Every later step works through the folder descriptor and name kept there, until Remove
 * unlinks the file or Release merely lets go of it.
 */
#include "toolbox/storage/LockedTemporary.h"

#include "toolbox/base/MacErrors.h"
#include "toolbox/base/PosixError.h"
#include "toolbox/storage/AppleDouble.h"
#include "toolbox/storage/FileExchange.h"
#include "toolbox/storage/FolderLock.h"

#include <cctype>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace toolbox {

namespace {

constexpr char kCompanionMarker[] = ".~saving.";
constexpr char kFileMarker[] = ".~saving~";
// Stands for the length of both markers, so they must stay equally long (nine bytes now).
constexpr size_t kMarkerSize = sizeof kCompanionMarker - 1;
constexpr size_t kSuffixSize = 6;
constexpr size_t kMaxBaseSize = 200; // leaves room for the rest within the 255 bytes of a name
constexpr int kNameTries = 100;

// The name cut to at most kMaxBaseSize bytes, never inside a UTF-8 sequence.
std::string BaseOf(const std::string& name)
{
    if (name.size() <= kMaxBaseSize)
        return name;
    size_t size = kMaxBaseSize;
    // If a three-byte character fills bytes 199 to 201, byte 200 is a continuation byte, so the
    // cut moves back to 199 and drops the whole character.
    while (size > 0 && (UInt8(name[size]) & 0xC0) == 0x80)
        --size;
    return name.substr(0, size);
}

bool EndsInMarkerAndSuffix(const std::string& name, size_t prefixSize, const char* marker)
{
    if (name.size() < prefixSize + kMarkerSize + kSuffixSize)
        return false;
    const size_t suffix = name.size() - kSuffixSize;
    if (name.compare(suffix - kMarkerSize, kMarkerSize, marker) != 0)
        return false;
    for (size_t i = suffix; i < name.size(); ++i) {
        if (!std::isalnum(UInt8(name[i])))
            return false;
    }
    return true;
}

} // namespace

LockedTemporary::~LockedTemporary()
{
    Release();
}

// The file stays on disk under its name. The folder descriptor is closed only if Create opened it;
// a borrowed one is left to the caller, who must keep it open until then.
void LockedTemporary::Release()
{
    if (mFd >= 0)
        close(mFd);
    mFd = -1;
    mName.clear();
    if (mOwnedFolderFd >= 0)
        close(mOwnedFolderFd);
    mOwnedFolderFd = -1;
    mFolderFd = -1;
}

std::string LockedTemporary::NameFor(const std::string& name, Kind kind)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Seeded again in a forked child: programs forked from one would otherwise all draw the same names.
    thread_local std::mt19937 random;
    thread_local pid_t seededIn = 0;
    if (seededIn != getpid()) {
        random.seed(std::random_device {}());
        seededIn = getpid();
    }
    // The bounds are inclusive and the array ends in a null: 63 bytes give indexes 0 to 61.
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    std::string result
        = kind == Kind::Companion ? "._" + BaseOf(name) + kCompanionMarker : "." + BaseOf(name) + kFileMarker;
    for (size_t i = 0; i < kSuffixSize; ++i)
        result += kLetters[pick(random)];
    return result;
}

bool LockedTemporary::IsTemporaryName(const std::string& name)
{
    // A file temporary's own companion, such as "._a.~saving~Ab3xYz", does not count as a
    // temporary here; RemoveLeftovers handles it apart.
    if (AppleDouble::IsCompanionName(name))
        return EndsInMarkerAndSuffix(name, 2, kCompanionMarker);
    return name.size() > 1 && name[0] == '.' && EndsInMarkerAndSuffix(name, 1, kFileMarker);
}

std::string LockedTemporary::BaseOfTemporary(const std::string& name)
{
    if (AppleDouble::IsCompanionName(name) || !IsTemporaryName(name))
        return {};
    // For ".a.txt.~saving~Ab3xYz", 21 - 1 - 9 - 6 leaves the five bytes of "a.txt". A name that
    // NameFor cut comes back cut.
    return name.substr(1, name.size() - 1 - kMarkerSize - kSuffixSize);
}

void LockedTemporary::RemoveLeftovers(int folderFd)
{
    // Opened anew because closedir closes the descriptor it reads from, and folderFd must outlive
    // the sweep.
    int fd = openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd >= 0 ? fdopendir(fd) : nullptr;
    if (!dir) {
        if (fd >= 0)
            close(fd);
        return;
    }
    std::vector<std::string> names;
    while (struct dirent* entry = readdir(dir))
        names.emplace_back(entry->d_name);
    closedir(dir);
    for (const std::string& name : names) {
        if (IsTemporaryName(name)) {
            RemoveLeftover(folderFd, names, name);
        } else if (AppleDouble::IsCompanionName(name) && IsTemporaryName(name.substr(2))) {
            // The companion of a temporary that is gone: what a save killed while it removed its temporary left.
            struct stat info;
            if (fstatat(folderFd, name.c_str() + 2, &info, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
                unlinkat(folderFd, name.c_str(), 0);
        }
    }
}

void LockedTemporary::RemoveLeftover(int folderFd, const std::vector<std::string>& names, const std::string& name)
{
    // A save still running holds its temporary's lock.
    int leftover = openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (leftover < 0)
        return;
    // The kernel drops an flock when its holder dies, so getting it without waiting shows that no
    // one is using the file.
    if (flock(leftover, LOCK_EX | LOCK_NB) == 0) {
        if (!AppleDouble::IsCompanionName(name)) {
            // A save killed inside its exchange may have moved the temporary's companion to its file already.
            FileExchange::RecoverFromTemporary(folderFd, names, name);
            // The companion goes before the temporary: if this is interrupted between the two, the
            // next sweep still finds the temporary.
            unlinkat(folderFd, ("._" + name).c_str(), 0);
        }
        unlinkat(folderFd, name.c_str(), 0);
    }
    close(leftover);
}

OSErr LockedTemporary::Create(const std::string& folder, const std::string& forName, Kind kind)
{
    Release();
    int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return OSErrFromErrno(errno);
    mOwnedFolderFd = folderFd;
    mFolder = folder;
    return Make(folderFd, forName, kind, true);
}

OSErr LockedTemporary::Create(int folderFd, const std::string& forName, Kind kind, bool clearLeftovers)
{
    Release();
    mFolder.clear();
    return Make(folderFd, forName, kind, clearLeftovers);
}

OSErr LockedTemporary::Make(int folderFd, const std::string& forName, Kind kind, bool clearLeftovers)
{
    mFolderFd = folderFd;
    // Held until the new file has its own lock: between openat and flock it stands unlocked, and
    // another process's sweep would take it for a leftover.
    FolderLock lock(folderFd);
    if (clearLeftovers)
        RemoveLeftovers(folderFd);
    for (int tries = 0; tries < kNameTries; ++tries) {
        mName = NameFor(forName, kind);
        mFd = openat(folderFd, mName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (mFd >= 0)
            return flock(mFd, LOCK_EX) == 0 ? OSErr(noErr) : OSErrFromErrno(errno);
        if (errno != EEXIST) {
            mName.clear();
            return OSErrFromErrno(errno);
        }
    }
    mName.clear();
    return dupFNErr;
}

OSErr LockedTemporary::TakeAccessOf(const struct stat& original)
{
    if (mFd < 0)
        return paramErr;
    // Someone else's file cannot be given away by an ordinary user: the group alone may still be kept.
    if (fchown(mFd, original.st_uid, original.st_gid) != 0 && fchown(mFd, uid_t(-1), original.st_gid) != 0) { }
    // The mode is set after the owner because a change of owner can clear the set-ID bits.
    return fchmod(mFd, original.st_mode & 07777) == 0 ? OSErr(noErr) : OSErrFromErrno(errno);
}

OSErr LockedTemporary::TakeAccessOf(const std::string& path)
{
    struct stat original;
    if (stat(path.c_str(), &original) != 0)
        return OSErrFromErrno(errno);
    return TakeAccessOf(original);
}

std::string LockedTemporary::Path() const
{
    // Only the Create that takes a folder path sets mFolder; after the other one this is no usable
    // path.
    return mFolder + "/" + mName;
}

OSErr LockedTemporary::Relock()
{
    if (mFd < 0 || mName.empty())
        return paramErr;
    // For when the name has come to stand for another file than the one held. Were it still the
    // same file, the flock below would fail against our own lock, which belongs to the older open.
    // The old descriptor is closed only once the new lock is held, and the new one is read-only.
    int fd = openat(mFolderFd, mName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return OSErrFromErrno(errno);
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd);
        return OSErrFromErrno(error);
    }
    close(mFd);
    mFd = fd;
    return noErr;
}

void LockedTemporary::Remove()
{
    if (mFd >= 0 && !mName.empty()) {
        // Unlinked while the lock is still held, so no sweep can work on the same names meanwhile.
        if (!AppleDouble::IsCompanionName(mName))
            unlinkat(mFolderFd, ("._" + mName).c_str(), 0);
        unlinkat(mFolderFd, mName.c_str(), 0);
    }
    Release();
}

} // namespace toolbox
