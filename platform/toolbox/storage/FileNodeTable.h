#pragma once

// The process-wide table of the paths that FSRefs and directory ids stand for. A path is entered once and
// keeps its id for the life of the process, whatever happens to the item on disk.

#include "toolbox/base/MacTypes.h"

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace toolbox {

class FileNodeTable {
public:
    static FileNodeTable& Shared();

    // The id of an absolute, normalised path ("/" is fsRtDirID).
    UInt32 Intern(const std::string& path);
    // The path of an id; false for an id never handed out (fsRtParID included).
    bool PathOf(UInt32 id, std::string* path) const;

    // An absolute path without ".", ".." or a trailing slash; relative paths start at the working folder.
    static std::string Normalize(const std::string& path);
    static std::string ParentOf(const std::string& path);
    static std::string NameOf(const std::string& path);
    static std::string Join(const std::string& folder, const std::string& name);

private:
    FileNodeTable() = default;

    mutable std::mutex mLock;
    std::unordered_map<std::string, UInt32> mIds;
    std::vector<std::string> mPaths; // by id - kFirstNodeId
};

} // namespace toolbox
