#pragma once

// The AppleDouble companion "._name" that holds a file's Finder information and resource fork on file
// systems without forks, in the layout Mac OS X writes (version 2; entry 9 the Finder information first,
// entry 2 the resource fork last, where a Mac lets it grow). Entries this system does not use are kept as they
// were.
//
// Every companion this system writes also names its origin, in an entry of the range the format leaves to
// applications: the node (inode) and the name of the file it was written for. An exchange of two files moves
// their companions first and their data second; a companion whose origin is another node than its file's, while
// the file of its origin's name holds that node (or its file's own), has been moved ahead of its file's data, and
// the file's own companion is the one beside that other name. Reading follows it there; see FileExchange.

#include "toolbox/base/MacTypes.h"

#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace toolbox {

class AppleDouble {
public:
    enum : UInt32 {
        kMagic = 0x00051607,
        kVersion = 0x00020000,
        kResourceForkEntry = 2,
        kFinderInfoEntry = 9,
        kOriginEntry = 0x80515645 // an application's entry: 8 bytes of node, then the name
    };
    static constexpr size_t kFinderInfoSize = 32;
    static constexpr size_t kMaxResourceForkSize = size_t(256) << 20;

    enum class State { Absent, Valid, Corrupt };

    struct Origin {
        UInt64 node = 0;
        std::string name;
    };

    static std::string CompanionPath(const std::string& path);
    static bool IsCompanionName(const std::string& name);

    AppleDouble();

    // Reads the companion of a file (the one beside the other name of an exchange moved ahead of its data, see
    // above); an absent or corrupt one leaves the record empty.
    static State Load(const std::string& path, AppleDouble* record);
    // Replaces the companion of a file as a whole (a new file renamed over the old one), naming the file's node
    // and name as its origin.
    OSErr Save(const std::string& path) const;
    // Reads the companion file itself (at a path, or a name in the folder open at folderFd), without following it.
    static State LoadCompanion(const std::string& companion, AppleDouble* record);
    // The origin a companion file names, read from the disk alone; none when it is absent, unreadable or names none.
    static std::optional<Origin> ReadOrigin(int folderFd, const std::string& companion);
    // Whether a file of that node and name, whose companion names that origin, has its companion moved ahead of
    // its data by an exchange with the file of the origin's name, whose status is other (null: there is none).
    static bool IsMovedAhead(UInt64 node, const std::string& name, const Origin& origin, const struct stat* other);

    // A save that changes a new file's companion many times (its type, each resource it adds) holds it in memory:
    // from Hold on, Save keeps the companion of that path and Load reads it there; Release writes it once and
    // ends the hold, Discard ends it without writing (the file is going). Paths as the File Manager spells them.
    static void Hold(const std::string& path);
    static OSErr Release(const std::string& path);
    static void Discard(const std::string& path);

    bool Parse(const std::vector<UInt8>& bytes);
    std::vector<UInt8> Serialize() const;

    // The 32 bytes of Finder information, big-endian.
    const UInt8* FinderInfo() const { return mFinderInfo.data(); }
    void SetFinderInfo(const UInt8* info);
    const std::vector<UInt8>& ResourceFork() const { return mResourceFork; }
    void SetResourceFork(std::vector<UInt8> bytes) { mResourceFork = std::move(bytes); }
    const std::optional<Origin>& GetOrigin() const { return mOrigin; }
    void SetOrigin(std::optional<Origin> origin) { mOrigin = std::move(origin); }

private:
    std::vector<UInt8> SerializeWith(const std::optional<Origin>& origin) const;

    struct Entry {
        UInt32 id;
        std::vector<UInt8> data;
    };

    std::vector<UInt8> mFinderInfo; // 32 bytes, then whatever else the writer kept in that entry
    std::vector<UInt8> mResourceFork;
    std::optional<Origin> mOrigin;
    std::vector<Entry> mOtherEntries;
};

} // namespace toolbox
