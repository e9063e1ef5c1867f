#pragma once

// A new file that a save writes beside the file it saves, created exclusively under a name of its own and locked
// (flock) for as long as this object holds it. Two kinds of name mark a file as one of the program's temporaries:
//
//   "._name.~saving.XXXXXX"   written by the whole-file replacements: named as a companion, so no listing shows it
//   ".name.~saving~XXXXXX"    written through the File Manager (a document's safe save), which needs a name that
//                             is no companion's; hidden from the usual listings by its leading dot
//
// Making a temporary first removes, from its folder, every temporary that no running save holds locked: what
// interrupted saves left behind, with their companions. Nothing else is ever removed, however similar its name,
// but an exchange that an interrupted save stopped halfway is undone first (see FileExchange).

#include "toolbox/base/MacTypes.h"

#include <string>
#include <sys/stat.h>
#include <vector>

namespace toolbox {

class LockedTemporary {
public:
    enum class Kind { Companion, File };

    LockedTemporary() = default;
    // Gives up the lock; the file stays (Remove removes it).
    ~LockedTemporary();
    LockedTemporary(const LockedTemporary&) = delete;
    LockedTemporary& operator=(const LockedTemporary&) = delete;

    // Clears the folder's leftovers (unless told not to: a second temporary of one save), then makes a temporary
    // for a save of the named file, open for reading and writing. The folder descriptor stays the caller's and must
    // stay open while this object lives.
    OSErr Create(int folderFd, const std::string& forName, Kind kind, bool clearLeftovers = true);
    // The same in the folder at that path.
    OSErr Create(const std::string& folder, const std::string& forName, Kind kind);
    // Gives the temporary the permissions of the file described, and its owner and group where the system lets
    // this user keep them.
    OSErr TakeAccessOf(const struct stat& original);
    // The same from the file at that path.
    OSErr TakeAccessOf(const std::string& path);

    int Descriptor() const { return mFd; }
    // The temporary's name in its folder; empty once it is no temporary any more.
    const std::string& Name() const { return mName; }
    std::string Path() const;
    // The file now has another name (it was renamed into place): it is no temporary any more.
    void Renamed() { mName.clear(); }
    // The temporary's name now holds another file (an exchange traded the two): the lock goes to that one, so that
    // no clearing of leftovers takes it while it is kept. The lock held stays when the new one cannot be taken.
    OSErr Relock();
    // Deletes the temporary (with any companion it was given) and gives up the lock.
    void Remove();
    // Gives up the lock and forgets the temporary, which stays where it is.
    void Release();

    // A temporary's name for a save of the named file (the name cut to fit).
    static std::string NameFor(const std::string& name, Kind kind);
    static bool IsTemporaryName(const std::string& name);
    // What a File Manager temporary's name begins with: the (cut) name of the file it was made for; empty for any
    // other name.
    static std::string BaseOfTemporary(const std::string& name);
    // Removes the folder's temporaries that no running save holds, with their companions and the companions left
    // without their temporaries, first undoing an exchange that a kill stopped halfway (see FileExchange); the
    // caller holds the folder's lock.
    static void RemoveLeftovers(int folderFd);

private:
    static void RemoveLeftover(int folderFd, const std::vector<std::string>& names, const std::string& name);
    OSErr Make(int folderFd, const std::string& forName, Kind kind, bool clearLeftovers);

    int mFolderFd = -1;
    int mOwnedFolderFd = -1;
    int mFd = -1;
    std::string mFolder;
    std::string mName;
};

} // namespace toolbox
