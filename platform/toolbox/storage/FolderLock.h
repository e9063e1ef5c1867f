#pragma once

// The lock of one or more folders, held for a scope. The safe replacements make and clear their temporaries under
// it, so that no save takes another's temporary for a leftover; an exchange without the file system's help keeps its
// second names (named as temporaries) under it, so that no clean-up of leftovers deletes one halfway through.
// Folders are locked once each and in one order, so that two holders never wait for each other.

#include <string>
#include <vector>

namespace toolbox {

class FolderLock {
public:
    // The folder open at folderFd, which stays the caller's.
    explicit FolderLock(int folderFd);
    // The folders at these paths; one that cannot be opened is passed over (nothing can list it for a clean-up
    // either).
    explicit FolderLock(const std::vector<std::string>& folders);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    void Lock();

    std::vector<int> mFds; // in locking order
    std::vector<int> mOwnedFds;
};

} // namespace toolbox
