/*
 * Translates between path strings and numeric ids, and does the string work on paths that callers
 * need first. Intern appends to a vector and records the position in a hash map, so both
 * directions are direct lookups under one mutex. The root bypasses both containers. The static
 * helpers only handle text, and Intern expects a path that Normalize has already cleaned.
 */
#include "toolbox/storage/FileNodeTable.h"

#include "toolbox/storage/Files.h"

#include <filesystem>

namespace toolbox {

namespace {

// Ids below 16 are reserved, as on the Mac.
constexpr UInt32 kFirstNodeId = 16;

} // namespace

FileNodeTable& FileNodeTable::Shared()
{
    static FileNodeTable* table = new FileNodeTable; // never destroyed: refs may be used by static destructors
    return *table;
}

UInt32 FileNodeTable::Intern(const std::string& path)
{
    if (path == "/")
        return fsRtDirID;
    std::lock_guard<std::mutex> guard(mLock);
    auto found = mIds.find(path);
    if (found != mIds.end())
        return found->second;
    // The id is the position plus 16: the first path gets 16, the third 18. Entries must never be
    // removed or reordered, or ids already given out would change meaning.
    UInt32 id = kFirstNodeId + UInt32(mPaths.size());
    mPaths.push_back(path);
    mIds.emplace(path, id);
    return id;
}

bool FileNodeTable::PathOf(UInt32 id, std::string* path) const
{
    if (id == fsRtDirID) {
        path->assign(1, '/'); // not = "/": g++ 12 warns falsely (-Wrestrict) on that
        return true;
    }
    std::lock_guard<std::mutex> guard(mLock);
    // Testing the lower bound first keeps the unsigned subtraction from wrapping.
    if (id < kFirstNodeId || id - kFirstNodeId >= mPaths.size())
        return false;
    *path = mPaths[id - kFirstNodeId];
    return true;
}

std::string FileNodeTable::Normalize(const std::string& path)
{
    std::filesystem::path p(path);
    if (p.is_relative()) {
        std::error_code error;
        p = std::filesystem::current_path(error) / p;
    }
    std::string normal = p.lexically_normal().string();
    // lexically_normal keeps a trailing slash, so "/a/b/" would otherwise get a different id from
    // "/a/b".
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal.empty() ? "/" : normal;
}

std::string FileNodeTable::ParentOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string FileNodeTable::NameOf(const std::string& path)
{
    if (path == "/")
        return "/";
    return path.substr(path.rfind('/') + 1);
}

std::string FileNodeTable::Join(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

} // namespace toolbox
