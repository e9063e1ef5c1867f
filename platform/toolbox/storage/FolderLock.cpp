/*
 * Holds exclusive flock locks on a set of folders for as long as an object lives. The constructors
 * gather descriptors and Lock then waits for each in turn; the destructor unlocks in reverse and
 * closes only the descriptors that were opened here.
 */
#include "toolbox/storage/FolderLock.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace toolbox {

namespace {

// Device and inode together identify a folder whatever path or symbolic link led to it.
std::pair<dev_t, ino_t> IdentityOf(int fd)
{
    struct stat info {};
    fstat(fd, &info);
    return { info.st_dev, info.st_ino };
}

} // namespace

FolderLock::FolderLock(int folderFd)
    : mFds { folderFd }
{
    Lock();
}

FolderLock::FolderLock(const std::vector<std::string>& folders)
{
    for (const std::string& folder : folders) {
        int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            continue;
        mOwnedFds.push_back(fd);
        // A second lock of the same folder through another descriptor would wait for the first.
        const bool known = std::any_of(
            mFds.begin(), mFds.end(), [&](int other) { return IdentityOf(other) == IdentityOf(fd); });
        if (!known)
            mFds.push_back(fd);
    }
    // Sorting by identity rather than by path gives holders that name the same folders differently
    // the same order.
    std::sort(mFds.begin(), mFds.end(), [](int a, int b) { return IdentityOf(a) < IdentityOf(b); });
    Lock();
}

FolderLock::~FolderLock()
{
    for (auto fd = mFds.rbegin(); fd != mFds.rend(); ++fd)
        flock(*fd, LOCK_UN);
    for (int fd : mOwnedFds)
        close(fd);
}

void FolderLock::Lock()
{
    for (int fd : mFds) {
        // A signal can interrupt the wait, so the call is repeated.
        while (flock(fd, LOCK_EX) != 0 && errno == EINTR) { }
    }
}

} // namespace toolbox
