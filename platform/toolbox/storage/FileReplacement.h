#pragma once

// Replacing a file as a whole without ever putting the old one at risk. The new bytes go into a uniquely named
// temporary beside the file, are flushed (the file, then the folder) and renamed over it; a new companion is
// renamed into place before the data, so that a failure or a kill at any moment leaves the old file or the new
// one, whole and typed (between the two renames: the old data with the new companion's type). A file reached
// through a symbolic link is replaced where the link leads.
//
// Temporaries are named as companions ("._name.~saving.XXXXXX", see LockedTemporary), so listings never show them,
// and each is locked while its save runs: the next save into the folder removes those that an interrupted save
// left behind. The new file keeps the old one's permissions, owner and group (as far as this user may).

#include "toolbox/base/MacTypes.h"
#include "toolbox/storage/LockedTemporary.h"

#include <optional>
#include <string>
#include <vector>

namespace toolbox {

class FileReplacement {
public:
    explicit FileReplacement(const std::string& path);
    // Abandons an uncommitted replacement: its temporaries go, the file stays as it was.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Makes the temporary for the new data; notAFileErr when a folder has the file's name.
    OSErr Begin();
    // Appends to the new data.
    OSErr Write(const void* bytes, size_t count);
    // The companion the new file gets; without one the file keeps the companion it has.
    void SetCompanion(std::vector<UInt8> bytes) { mCompanion = std::move(bytes); }
    OSErr Commit();
    // Begin, Write and Commit in one.
    OSErr WriteWhole(const void* bytes, size_t count);
    // The new data's open descriptor (read and write), which stays this object's: from Begin until destruction.
    int Descriptor() const { return mData.Descriptor(); }

    // A new temporary name for a replacement of the named file: one that an interrupted save leaves behind is
    // removed by the next replacement in the folder.
    static std::string TemporaryName(const std::string& name);

    static OSErr Replace(const std::string& path, const void* bytes, size_t count,
        std::optional<std::vector<UInt8>> companion = std::nullopt);

private:
    bool AccessModel(struct stat* model) const;
    OSErr RenameIntoPlace(LockedTemporary* temporary, const std::string& name);

    std::string mFolder;
    std::string mName;
    int mFolderFd = -1;
    LockedTemporary mData;
    std::optional<std::vector<UInt8>> mCompanion;
    bool mCommitted = false;
};

} // namespace toolbox
