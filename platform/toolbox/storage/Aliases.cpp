/*
 * Creates and resolves aliases by storing the target's absolute path in a small big-endian record
 * inside a handle. The creating calls turn an FSRef or FSSpec into a path and have it packed; the
 * resolving and inquiry calls unpack and check the record before using the path. Alias files are a
 * separate matter: they are symbolic links, followed on disk with no record involved.
 */
#include "toolbox/storage/Aliases.h"

#include "toolbox/base/BigEndian.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/base/MacRoman.h"
#include "toolbox/storage/FileItems.h"
#include "toolbox/storage/FileNodeTable.h"
#include "toolbox/storage/MacMemory.h"

#include <cstring>
#include <limits.h>
#include <unistd.h>

using toolbox::FileItems;
using toolbox::FileNodeTable;

namespace {

constexpr size_t kHeaderSize = 10;
constexpr UInt16 kFormat = 0x5150;
constexpr int kMaxAliasChain = 16;

// Layout: bytes 0 to 3 stay zero from NewHandleClear, then three 16-bit fields: the whole size at
// 4, the format at 6 and the path length at 8. The path follows at 10 without a terminator, so
// "/tmp/a" makes a 16-byte record. On failure *alias is left null.
OSErr MakeRecord(const std::string& path, AliasHandle* alias)
{
    if (!alias)
        return paramErr;
    *alias = nullptr;
    // The size field has 16 bits, so the longest path that fits is 65525 bytes; the sum is tested
    // before the casts below could cut it short.
    if (kHeaderSize + path.size() > 0xFFFF)
        return paramErr;
    UInt16 size = UInt16(kHeaderSize + path.size());
    Handle h = NewHandleClear(size);
    if (!h)
        return memFullErr;
    UInt8* p = reinterpret_cast<UInt8*>(*h);
    toolbox::StoreBE16(p + 4, size);
    toolbox::StoreBE16(p + 6, kFormat);
    toolbox::StoreBE16(p + 8, UInt16(path.size()));
    std::memcpy(p + kHeaderSize, path.data(), path.size());
    *alias = reinterpret_cast<AliasHandle>(h);
    return noErr;
}

// The target path a record holds; false for anything that is not one of our records.
bool PathOfRecord(AliasHandle alias, std::string* path)
{
    Handle h = reinterpret_cast<Handle>(alias);
    if (!h || !*h)
        return false;
    Size handleSize = GetHandleSize(h);
    const UInt8* p = reinterpret_cast<const UInt8*>(*h);
    // The handle's size is tested first, since the fields read after it lie within the first ten
    // bytes. The stored size may be less than the handle's but not more, and the path must end
    // inside it: with a stored size of 16, a path length of 6 passes and 7 is refused.
    if (handleSize < Size(kHeaderSize) || toolbox::LoadBE16(p + 6) != kFormat || toolbox::LoadBE16(p + 4) > handleSize
        || kHeaderSize + toolbox::LoadBE16(p + 8) > toolbox::LoadBE16(p + 4))
        return false;
    path->assign(reinterpret_cast<const char*>(p + kHeaderSize), toolbox::LoadBE16(p + 8));
    return !path->empty() && path->front() == '/';
}

// A record holds no identity beyond the path, so a target that has moved is not searched for and
// wasChanged is only ever set to false. The path is filled in even when Stat fails, so callers
// must test the error before using it.
OSErr ResolveRecord(AliasHandle alias, std::string* path, Boolean* wasChanged)
{
    if (wasChanged)
        *wasChanged = false;
    if (!PathOfRecord(alias, path))
        return paramErr;
    struct stat info;
    return FileItems::Stat(*path, &info);
}

} // namespace

OSErr FSNewAlias(const FSRef*, const FSRef* target, AliasHandle* inAlias)
{
    return FSNewAliasMinimal(target, inAlias);
}

OSErr FSNewAliasMinimal(const FSRef* target, AliasHandle* inAlias)
{
    std::string path;
    OSErr err = FileItems::ExistingPathOf(target, &path);
    return err == noErr ? MakeRecord(path, inAlias) : err;
}

OSErr NewAlias(const FSSpec*, const FSSpec* target, AliasHandle* alias)
{
    std::string path;
    OSErr err = FileItems::PathOfSpec(target, &path);
    return err == noErr ? MakeRecord(path, alias) : err;
}

OSErr FSResolveAlias(const FSRef*, AliasHandle alias, FSRef* target, Boolean* wasChanged)
{
    std::string path;
    OSErr err = ResolveRecord(alias, &path, wasChanged);
    if (err == noErr && target)
        FileItems::MakeRef(path, target);
    return err;
}

OSErr FSResolveAliasWithMountFlags(
    const FSRef* fromFile, AliasHandle inAlias, FSRef* target, Boolean* wasChanged, unsigned long)
{
    return FSResolveAlias(fromFile, inAlias, target, wasChanged);
}

OSErr ResolveAlias(const FSSpec*, AliasHandle alias, FSSpec* target, Boolean* wasChanged)
{
    std::string path;
    OSErr err = ResolveRecord(alias, &path, wasChanged);
    if (err == noErr && target)
        FileItems::MakeSpec(path, target);
    return err;
}

OSErr GetAliasInfo(AliasHandle alias, AliasInfoType index, Str63 theString)
{
    std::string path;
    if (!theString || !PathOfRecord(alias, &path))
        return paramErr;
    theString[0] = 0;
    std::string name;
    if (index == asiVolumeName) {
        name = "/";
    } else if (index >= asiAliasName) {
        // Climbs one folder per index. For /a/b/c, index 0 names c, 1 names b and 2 names a, while
        // 3 reaches the root and gives an empty name.
        for (AliasInfoType level = 0; level < index && path != "/"; ++level)
            path = FileNodeTable::ParentOf(path);
        if (path == "/" && index > 0)
            return noErr; // above the root: an empty name
        name = FileNodeTable::NameOf(path);
    } else {
        return noErr; // no zone or server
    }
    std::string macRoman;
    toolbox::Utf8ToMacRoman(name, &macRoman);
    // A Str63 has a length byte and 63 characters, so longer names are cut, after conversion so
    // that the count is in MacRoman bytes.
    theString[0] = UInt8(std::min<size_t>(macRoman.size(), 63));
    std::memcpy(theString + 1, macRoman.data(), theString[0]);
    return noErr;
}

Size GetAliasSize(AliasHandle alias)
{
    Handle h = reinterpret_cast<Handle>(alias);
    if (!h || !*h || GetHandleSize(h) < Size(kHeaderSize))
        return 0;
    // The record's own size, which may be smaller than the handle holding it.
    return toolbox::LoadBE16(reinterpret_cast<const UInt8*>(*h) + 4);
}

OSErr FSIsAliasFile(const FSRef* fileRef, Boolean* aliasFileFlag, Boolean* folderFlag)
{
    std::string path;
    OSErr err = FileItems::ExistingPathOf(fileRef, &path);
    if (err != noErr)
        return err;
    struct stat info;
    FileItems::Stat(path, &info);
    if (aliasFileFlag)
        *aliasFileFlag = S_ISLNK(info.st_mode);
    if (folderFlag)
        *folderFlag = S_ISDIR(info.st_mode);
    return noErr;
}

OSErr FSResolveAliasFile(FSRef* theRef, Boolean resolveAliasChains, Boolean* targetIsFolder, Boolean* wasAliased)
{
    std::string path;
    OSErr err = FileItems::ExistingPathOf(theRef, &path);
    if (err != noErr)
        return err;
    if (wasAliased)
        *wasAliased = false;
    struct stat info;
    FileItems::Stat(path, &info);
    // Depends on Stat describing a link itself, not what it points to. Without resolveAliasChains
    // one link is followed and the result may be another link; with it, up to 16 are.
    for (int hops = 0; S_ISLNK(info.st_mode); ++hops) {
        if (hops == kMaxAliasChain || (hops == 1 && !resolveAliasChains))
            break;
        char target[PATH_MAX];
        ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
        if (length <= 0)
            return fnfErr;
        // readlink writes no terminator, so the length it returns bounds the string.
        std::string link(target, size_t(length));
        // A relative link is taken from the folder that holds the link, not from the working
        // directory.
        path = FileNodeTable::Normalize(
            link.front() == '/' ? link : FileNodeTable::Join(FileNodeTable::ParentOf(path), link));
        err = FileItems::Stat(path, &info);
        if (err != noErr)
            return err;
        if (wasAliased)
            *wasAliased = true;
    }
    // Still on a link after 16 hops, as with one that points to itself. theRef has not been
    // changed at this point.
    if (resolveAliasChains && S_ISLNK(info.st_mode))
        return fnfErr; // a chain that does not end
    FileItems::MakeRef(path, theRef);
    if (targetIsFolder)
        *targetIsFolder = S_ISDIR(info.st_mode);
    return noErr;
}

OSErr FSResolveAliasFileWithMountFlags(
    FSRef* theRef, Boolean resolveAliasChains, Boolean* targetIsFolder, Boolean* wasAliased, unsigned long)
{
    return FSResolveAliasFile(theRef, resolveAliasChains, targetIsFolder, wasAliased);
}
