#pragma once

// The AppleDouble companion "._name" that holds a file's Finder information and resource fork on file
// systems without forks, in the layout Mac OS X writes (version 2; entry 9 the Finder information,
// entry 2 the resource fork). Entries this system does not use are kept as they were.

#include "toolbox/base/MacTypes.h"

#include <string>
#include <vector>

namespace toolbox {

class AppleDouble {
public:
    enum : UInt32 { kMagic = 0x00051607, kVersion = 0x00020000, kResourceForkEntry = 2, kFinderInfoEntry = 9 };
    static constexpr size_t kFinderInfoSize = 32;
    static constexpr size_t kMaxResourceForkSize = size_t(256) << 20;

    enum class State { Absent, Valid, Corrupt };

    static std::string CompanionPath(const std::string& path);
    static bool IsCompanionName(const std::string& name);

    AppleDouble();

    // Reads the companion of a file; an absent or corrupt one leaves the record empty.
    static State Load(const std::string& path, AppleDouble* record);
    // Replaces the companion of a file as a whole (a new file renamed over the old one).
    OSErr Save(const std::string& path) const;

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

private:
    struct Entry {
        UInt32 id;
        std::vector<UInt8> data;
    };

    std::vector<UInt8> mFinderInfo; // 32 bytes, then whatever else the writer kept in that entry
    std::vector<UInt8> mResourceFork;
    std::vector<Entry> mOtherEntries;
};

} // namespace toolbox
