#pragma once

// The exchange of two files' contents with their companions, as a safe save ends: the file system renames one
// name at a time, so a file and its companion are exchanged in two steps that a kill can part. The companions go
// first, then the data. Every companion names its origin (see AppleDouble), so between the two steps the second
// file's new companion names the first file's data, which is still at the first name: reading the second file
// then follows its companion's origin to the first name and finds the old companion there, with the old data.
// Whatever moment a kill stops an exchange at, the second file reads as its old data with its old companion or
// its new data with its new one.
//
// An exchange that a kill stopped between its steps is undone by the next open of the second file, or by the
// next save in its folder when it clears the interrupted save's temporary: its old companion is put back and the
// temporary, which holds the new data and the new companion, is removed. Exchanges, undoing and the clearing of
// temporaries hold the folders' lock, so that none of them sees another halfway; a save still running holds its
// temporary's lock, and its exchange is never undone.

#include "toolbox/base/MacTypes.h"

#include <string>
#include <vector>

namespace toolbox {

class FileExchange {
public:
    // Exchanges the data and the companions of two files; the second is the one whose readers see old or new at
    // every moment (a safe save passes its temporary first).
    static OSErr Exchange(const std::string& first, const std::string& second);
    // Undoes an exchange into the file at path that a kill stopped between its steps, unless the save that
    // makes it still runs; takes the folder's lock.
    static void Recover(const std::string& path);
    // In the folder open at folderFd, whose lock the caller holds: undoes the stopped exchange, if any, that
    // moved the companion of the temporary named temporary (whose lock the caller holds: no save runs with it)
    // into one of the names of the folder it may be a temporary of.
    static void RecoverFromTemporary(int folderFd, const std::vector<std::string>& names, const std::string& temporary);

    // Whether Exchange uses the file system's atomic exchange; off, it works as where there is none (for tests).
    static void SetAtomic(bool available);
    // Writes the entries of the folder that holds path through to the disk.
    static void FlushFolderOf(const std::string& path);

private:
    // held: a temporary whose lock the caller holds (empty for none).
    static void RecoverInFolder(int folderFd, const std::string& name, const std::string& held);
};

} // namespace toolbox
