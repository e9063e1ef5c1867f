/*
 * Translates between the two ways callers name an item, FSRef and FSSpec, and POSIX paths, and
 * does the file operations on those paths. Both kinds of name rest on ids that FileNodeTable gives
 * to paths: a call turns a reference into a path, works on the path, and makes references from
 * paths for its results. Finder information lives in big-endian form in the item's companion and
 * is converted on the way in and out. Operations that move, exchange or delete items must keep
 * three things in step: the item, its companion and the forks ForkTable has open.
 */
#include "toolbox/storage/FileItems.h"

#include "toolbox/base/BigEndian.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/base/MacRoman.h"
#include "toolbox/base/PosixError.h"
#include "toolbox/storage/AppleDouble.h"
#include "toolbox/storage/FileExchange.h"
#include "toolbox/storage/FileNodeTable.h"
#include "toolbox/storage/FileReplacement.h"
#include "toolbox/storage/ForkTable.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace toolbox {

namespace {

constexpr UInt32 kRefTag = 0x51764652; // "QvFR"
constexpr size_t kMaxSpecName = 31;
// 66 years with 17 leap days: (66 * 365 + 17) * 86400 = 2082844800.
constexpr UInt32 kSecondsFrom1904To1970 = 2082844800u;

// The one place where stored names change encoding, so that the conversion can be swapped.
bool Utf8NameToMacRoman(const std::string& utf8, std::string* macRoman)
{
    return Utf8ToMacRoman(utf8, macRoman, '?');
}

std::string MacRomanNameToUtf8(const std::string& macRoman)
{
    return MacRomanToUtf8(macRoman);
}

// The limit is 255 bytes of UTF-8, not characters: 100 characters of three bytes each make 300
// bytes and are refused. An embedded zero byte must be refused because c_str() would end the path
// there and name another item.
OSErr CheckName(const std::string& utf8)
{
    if (utf8.empty())
        return errFSMissingName;
    if (utf8.size() > 255)
        return errFSNameTooLong;
    // "._" names are the companions, which no listing shows.
    if (utf8 == "." || utf8 == ".." || utf8.find('/') != std::string::npos || utf8.find('\0') != std::string::npos
        || AppleDouble::IsCompanionName(utf8))
        return bdNamErr;
    return noErr;
}

// Finder information fields by size: big-endian in the companion, host order in FSCatalogInfo.
constexpr UInt8 kFileInfoFields[] = { 4, 4, 2, 2, 2, 2, 0 };
constexpr UInt8 kFileXInfoFields[] = { 2, 2, 2, 2, 2, 2, 4, 0 };
constexpr UInt8 kFolderInfoFields[] = { 2, 2, 2, 2, 2, 2, 2, 2, 0 };
constexpr UInt8 kFolderXInfoFields[] = { 2, 2, 4, 2, 2, 4, 0 };

// Between big-endian and host order, each way: on a little-endian host both reverse each field's bytes.
void ConvertFields(const UInt8* from, UInt8* to, const UInt8* sizes)
{
    // A size of 0 ends the table. Each table adds up to 16 bytes (4 + 4 + 2 + 2 + 2 + 2 for a
    // file), so one call converts one half of the 32 bytes of Finder information. The two buffers
    // must not overlap, since neither memcpy nor reverse_copy allows it.
    for (; *sizes; from += *sizes, to += *sizes, ++sizes) {
        if (kHostIsBigEndian)
            std::memcpy(to, from, *sizes);
        else
            std::reverse_copy(from, from + *sizes, to);
    }
}

// Counts from 1904 instead of 1970, in 48 bits split into high and low parts: Unix second
// 2212122496 is 4294967296 seconds after 1904, so highSeconds is 1 and lowSeconds 0. Times before
// 1904 become 0, because the unsigned count would otherwise wrap to a huge date.
UTCDateTime DateOf(SInt64 seconds, SInt64 nanoseconds)
{
    UInt64 macSeconds = UInt64(std::max<SInt64>(0, seconds + SInt64(kSecondsFrom1904To1970)));
    UTCDateTime date;
    date.highSeconds = UInt16(macSeconds >> 32);
    date.lowSeconds = UInt32(macSeconds);
    // The fraction counts 1/65536 of a second: 500000000 nanoseconds give 32768. Anything below a
    // full second stays at or below 65535 and so fits 16 bits.
    date.fraction = UInt16((UInt64(nanoseconds) << 16) / 1000000000u);
    return date;
}

struct timespec TimeOf(const UTCDateTime& date)
{
    SInt64 macSeconds = (SInt64(date.highSeconds) << 32) | date.lowSeconds;
    struct timespec time;
    time.tv_sec = time_t(macSeconds - SInt64(kSecondsFrom1904To1970));
    // The largest fraction, 65535, gives 999984741, so the result stays below the full second that
    // the system calls would refuse.
    time.tv_nsec = long((UInt64(date.fraction) * 1000000000u) >> 16);
    return time;
}

OSErr RenameNoReplace(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return noErr;
    // Only these two errors can mean that the flag or the call is unsupported. Any other, such as
    // a target that exists, is a real answer and must not reach the plain rename below, which
    // would overwrite the target.
    if (errno != EINVAL && errno != ENOSYS)
        return OSErrFromErrno(errno);
    // A file system without the flag: the caller has already checked that the target is free.
    return rename(from.c_str(), to.c_str()) == 0 ? OSErr(noErr) : OSErrFromErrno(errno);
}

// Looks at the name itself, so a symbolic link whose target is gone still counts as existing. Any
// failure of lstat counts as absent.
bool Exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// The result is ignored because having no companion is an ordinary case.
void RemoveCompanion(const std::string& path)
{
    unlink(AppleDouble::CompanionPath(path).c_str());
}

} // namespace

// An FSRef holds the tag in its first four bytes and the id in the next four. The tag rejects
// memory that MakeRef did not fill. Nothing here asks whether the item is still on disk;
// ExistingPathOf adds that check.
OSErr FileItems::PathOf(const FSRef* ref, std::string* path)
{
    if (!ref)
        return paramErr;
    UInt32 tag;
    UInt32 id;
    std::memcpy(&tag, ref->hidden, 4);
    std::memcpy(&id, ref->hidden + 4, 4);
    if (tag != kRefTag || !FileNodeTable::Shared().PathOf(id, path))
        return errFSBadFSRef;
    return noErr;
}

OSErr FileItems::ExistingPathOf(const FSRef* ref, std::string* path)
{
    OSErr err = PathOf(ref, path);
    struct stat info;
    return err == noErr ? Stat(*path, &info) : err;
}

void FileItems::MakeRef(const std::string& path, FSRef* ref)
{
    // Clearing the bytes after the id makes two references with the same id equal byte for byte.
    std::memset(ref, 0, sizeof(FSRef));
    UInt32 id = FileNodeTable::Shared().Intern(path);
    std::memcpy(ref->hidden, &kRefTag, 4);
    std::memcpy(ref->hidden + 4, &id, 4);
}

// Gives the name an FSSpec carries, never more than 31 bytes. A name that fits is used as it is;
// otherwise the path's id goes in before the extension. With the suffix "#1A2F" and the extension
// ".html", 31 - 5 - 5 = 21 bytes of the base remain. The id must come from the same table that
// FindShortenedName asks, or the name could not be resolved again.
std::string FileItems::SpecName(const std::string& path)
{
    std::string name = FileNodeTable::NameOf(path);
    std::string macRoman;
    bool exact = Utf8NameToMacRoman(name, &macRoman);
    if (exact && macRoman.size() <= kMaxSpecName && macRoman.find(':') == std::string::npos)
        return macRoman;
    // Too long or not expressible: a short unique form that FindShortenedName recognises.
    std::replace(macRoman.begin(), macRoman.end(), ':', '-');
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "#%X", unsigned(FileNodeTable::Shared().Intern(path)));
    size_t dot = macRoman.rfind('.');
    // Only an ending of up to five bytes, dot included, counts as an extension. With the longest
    // suffix, "#FFFFFFFF", that leaves 31 - 9 - 5 = 17 bytes for the base, so the subtraction
    // below cannot go under zero.
    std::string extension = (dot != std::string::npos && macRoman.size() - dot <= 5) ? macRoman.substr(dot) : "";
    std::string base = macRoman.substr(0, macRoman.size() - extension.size());
    base.resize(std::min(base.size(), kMaxSpecName - std::strlen(suffix) - extension.size()));
    return base + suffix + extension;
}

// Reads the hexadecimal id after the last '#'; parsing stops by itself at the dot of an extension.
// An ordinary name can contain '#' too, so the id's path must lie in this folder, exist, and give
// exactly this name again through SpecName. The path is written only on success: ResolveSpec
// relies on keeping its own value otherwise.
bool FileItems::FindShortenedName(const std::string& folder, const std::string& macRoman, std::string* path)
{
    size_t hash = macRoman.rfind('#');
    if (hash == std::string::npos)
        return false;
    char* end = nullptr;
    unsigned long id = std::strtoul(macRoman.c_str() + hash + 1, &end, 16);
    std::string candidate;
    if (end == macRoman.c_str() + hash + 1 || id > 0xFFFFFFFFul
        || !FileNodeTable::Shared().PathOf(UInt32(id), &candidate) || FileNodeTable::ParentOf(candidate) != folder
        || candidate == folder || !Exists(candidate) || SpecName(candidate) != macRoman)
        return false;
    *path = candidate;
    return true;
}

void FileItems::MakeSpec(const std::string& path, FSSpec* spec)
{
    std::memset(spec, 0, sizeof(FSSpec));
    spec->vRefNum = kFSVolumeRefNum;
    // The root has no parent folder, so it gets fsRtParID and the name "/", the pair that
    // ResolveSpec turns back into the root.
    std::string name = path == "/" ? std::string("/") : SpecName(path);
    spec->parID
        = path == "/" ? SInt32(fsRtParID) : SInt32(FileNodeTable::Shared().Intern(FileNodeTable::ParentOf(path)));
    spec->name[0] = UInt8(std::min<size_t>(name.size(), 63));
    std::memcpy(spec->name + 1, name.data(), spec->name[0]);
}

// Goes from the volume to the folder to the name. A missing folder gives dirNFErr, while fnfErr
// means that the folder is good and only the item is absent; in that case the path is filled in,
// so that a caller can create the item there. Folder id 0 stands for the current directory.
OSErr FileItems::ResolveSpec(FSVolumeRefNum vRefNum, SInt32 dirID, ConstStr255Param name, std::string* path)
{
    if (vRefNum != 0 && vRefNum != -1 && vRefNum != kFSVolumeRefNum)
        return nsvErr;
    std::string macRoman = name ? std::string(reinterpret_cast<const char*>(name + 1), name[0]) : "";
    if (dirID == fsRtParID) {
        path->assign(1, '/'); // the compiler takes an assignment of "/" here for an overlapping copy
        return (macRoman.empty() || macRoman == "/") ? OSErr(noErr) : OSErr(nsvErr);
    }
    std::string folder;
    if (dirID == 0)
        folder = FileNodeTable::Normalize(".");
    else if (dirID < 0 || !FileNodeTable::Shared().PathOf(UInt32(dirID), &folder))
        return dirNFErr;
    OSErr err = CheckFolder(folder);
    // The missing item is the parent here, and passing fnfErr on would tell the caller that the
    // path is ready for a new item.
    if (err != noErr)
        return err == fnfErr ? OSErr(dirNFErr) : err;
    *path = folder;
    // With no name, the spec means the folder itself.
    if (macRoman.empty())
        return noErr;
    if (macRoman.find(':') != std::string::npos)
        return bdNamErr;
    std::string utf8;
    err = NameFromMacRoman(name, &utf8);
    if (err != noErr)
        return err;
    *path = FileNodeTable::Join(folder, utf8);
    // An item that really has this name wins over a shortened one. When both tests fail, the path
    // still holds the joined name.
    if (Exists(*path) || FindShortenedName(folder, macRoman, path))
        return noErr;
    return fnfErr;
}

OSErr FileItems::PathOfSpec(const FSSpec* spec, std::string* path)
{
    if (!spec)
        return paramErr;
    return ResolveSpec(spec->vRefNum, spec->parID, spec->name, path);
}

// Two limits apply: 255 UTF-16 units here, then 255 bytes in CheckName after conversion. A null
// name is accepted with length 0 only, and CheckName then reports it as missing.
OSErr FileItems::NameFromUnicode(UniCharCount length, const UniChar* name, std::string* utf8)
{
    if (length > 255)
        return errFSNameTooLong;
    if (length > 0 && !name)
        return paramErr;
    *utf8 = Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(name), length));
    return CheckName(*utf8);
}

OSErr FileItems::NameFromMacRoman(ConstStr255Param name, std::string* utf8)
{
    if (!name)
        return paramErr;
    *utf8 = MacRomanNameToUtf8(std::string(reinterpret_cast<const char*>(name + 1), name[0]));
    return CheckName(*utf8);
}

// A longer name is cut at 255 units. No terminator is written, and units beyond the length keep
// what they held.
void FileItems::MakeUnicodeName(const std::string& utf8, HFSUniStr255* name)
{
    std::u16string text = Utf8ToUtf16(utf8);
    name->length = UInt16(std::min<size_t>(text.size(), 255));
    std::copy(text.begin(), text.begin() + name->length, name->unicode);
}

// Describes a symbolic link itself, not its target.
OSErr FileItems::Stat(const std::string& path, struct stat* info)
{
    return lstat(path.c_str(), info) == 0 ? OSErr(noErr) : OSErrFromErrno(errno);
}

// Follows symbolic links, unlike Stat, so a link to a folder can serve as a parent folder.
OSErr FileItems::CheckFolder(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return OSErrFromErrno(errno);
    return S_ISDIR(info.st_mode) ? OSErr(noErr) : OSErr(errFSNotAFolder);
}

OSErr FileItems::List(const std::string& folder, std::vector<std::string>* names)
{
    names->clear();
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return OSErrFromErrno(errno);
    while (struct dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != ".." && !AppleDouble::IsCompanionName(name))
            names->push_back(name);
    }
    closedir(dir);
    // readdir promises no order; sorting by bytes makes the listing repeatable.
    std::sort(names->begin(), names->end());
    return noErr;
}

// Fills the cheap fields whatever whichInfo asks for. Only reading the companion and counting a
// folder's entries wait for their bits; without them those fields stay 0.
OSErr FileItems::GetCatalogInfo(const std::string& path, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* info)
{
    struct statx extra;
    if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &extra) != 0)
        return OSErrFromErrno(errno);
    std::memset(info, 0, sizeof(FSCatalogInfo));
    bool folder = S_ISDIR(extra.stx_mode);
    FileNodeTable& nodes = FileNodeTable::Shared();

    bool dataOpen = false;
    bool resourceOpen = false;
    ForkTable::Shared().OpenForksOf(path, &dataOpen, &resourceOpen);
    info->nodeFlags = UInt16((folder ? kFSNodeIsDirectoryMask : 0) | (dataOpen ? kFSNodeDataOpenMask : 0)
        | (resourceOpen ? kFSNodeResOpenMask : 0) | (dataOpen || resourceOpen ? kFSNodeForkOpenMask : 0));
    info->volume = kFSVolumeRefNum;
    info->parentDirID = path == "/" ? UInt32(fsRtParID) : nodes.Intern(FileNodeTable::ParentOf(path));
    info->nodeID = nodes.Intern(path);

    // Not every file system records a birth time; the modification time stands in where the mask
    // says there is none.
    const statx_timestamp& born = (extra.stx_mask & STATX_BTIME) ? extra.stx_btime : extra.stx_mtime;
    info->createDate = DateOf(born.tv_sec, born.tv_nsec);
    info->contentModDate = DateOf(extra.stx_mtime.tv_sec, extra.stx_mtime.tv_nsec);
    info->attributeModDate = DateOf(extra.stx_ctime.tv_sec, extra.stx_ctime.tv_nsec);
    info->accessDate = DateOf(extra.stx_atime.tv_sec, extra.stx_atime.tv_nsec);

    FSPermissionInfo permissions = {};
    permissions.userID = extra.stx_uid;
    permissions.groupID = extra.stx_gid;
    permissions.mode = UInt16(extra.stx_mode);
    permissions.userAccess
        = UInt8((access(path.c_str(), R_OK) == 0 ? 0x02 : 0) | (access(path.c_str(), W_OK) == 0 ? 0x04 : 0));
    std::memcpy(info->permissions, &permissions, sizeof permissions);

    if (whichInfo & (kFSCatInfoFinderInfo | kFSCatInfoFinderXInfo | kFSCatInfoRsrcSizes)) {
        AppleDouble companion;
        AppleDouble::Load(path, &companion);
        const UInt8* stored = companion.FinderInfo();
        // The first 16 bytes are the basic Finder information and the next 16 the extended. The
        // same bytes divide into different fields for files and folders, so the wrong table would
        // scramble values.
        ConvertFields(stored, info->finderInfo, folder ? kFolderInfoFields : kFileInfoFields);
        ConvertFields(stored + 16, info->extFinderInfo, folder ? kFolderXInfoFields : kFileXInfoFields);
        // The flag is set after the conversion, when the field is in host order. It is derived
        // from the link and never stored: SetCatalogInfo takes it out again.
        if (S_ISLNK(extra.stx_mode))
            reinterpret_cast<FileInfo*>(info->finderInfo)->finderFlags |= kIsAlias;
        // While the resource fork is open, ForkTable's size takes precedence over that of the
        // companion on disk.
        SInt64 openSize = 0;
        bool open = ForkTable::Shared().OpenResourceForkSize(path, &openSize);
        info->rsrcLogicalSize = open ? UInt64(openSize) : companion.ResourceFork().size();
        info->rsrcPhysicalSize = info->rsrcLogicalSize;
    }
    if (!folder) {
        info->dataLogicalSize = extra.stx_size;
        // stx_blocks counts units of 512 bytes whatever the file system's block size: a 100-byte
        // file with 8 blocks has a logical size of 100 and a physical size of 4096.
        info->dataPhysicalSize = extra.stx_blocks * 512;
    }
    if (folder && (whichInfo & kFSCatInfoValence)) {
        std::vector<std::string> names;
        if (List(path, &names) == noErr)
            info->valence = UInt32(names.size());
    }
    return noErr;
}

// Applies the Finder information, then the dates, then the permissions. A failure returns at once
// and leaves the earlier steps done. Bits that cannot be set are refused before anything changes.
OSErr FileItems::SetCatalogInfo(const std::string& path, FSCatalogInfoBitmap whichInfo, const FSCatalogInfo& info)
{
    if (whichInfo & ~FSCatalogInfoBitmap(kFSCatInfoSettableInfo))
        return errFSBadInfoBitmap;
    struct stat status;
    OSErr err = Stat(path, &status);
    if (err != noErr)
        return err;
    bool folder = S_ISDIR(status.st_mode);
    if (whichInfo & (kFSCatInfoFinderInfo | kFSCatInfoFinderXInfo)) {
        AppleDouble companion;
        // A companion that cannot be read is not replaced: it may hold a resource fork.
        if (AppleDouble::Load(path, &companion) == AppleDouble::State::Corrupt)
            return ioErr;
        // Starting from the stored bytes keeps the half that whichInfo does not name. Saving the
        // whole companion likewise carries its resource fork along.
        UInt8 stored[AppleDouble::kFinderInfoSize];
        std::memcpy(stored, companion.FinderInfo(), sizeof stored);
        if (whichInfo & kFSCatInfoFinderInfo) {
            FileInfo finder;
            std::memcpy(&finder, info.finderInfo, sizeof finder);
            if (S_ISLNK(status.st_mode))
                finder.finderFlags &= UInt16(~kIsAlias); // the link itself says that
            ConvertFields(
                reinterpret_cast<const UInt8*>(&finder), stored, folder ? kFolderInfoFields : kFileInfoFields);
        }
        if (whichInfo & kFSCatInfoFinderXInfo)
            ConvertFields(info.extFinderInfo, stored + 16, folder ? kFolderXInfoFields : kFileXInfoFields);
        companion.SetFinderInfo(stored);
        err = companion.Save(path);
        if (err != noErr)
            return err;
    }
    if (whichInfo & (kFSCatInfoContentMod | kFSCatInfoAccessDate)) {
        // UTIME_OMIT leaves a time as it is, so setting one date does not disturb the other. The
        // first entry is the access time, the second the modification time.
        struct timespec times[2] = { { 0, UTIME_OMIT }, { 0, UTIME_OMIT } };
        if (whichInfo & kFSCatInfoAccessDate)
            times[0] = TimeOf(info.accessDate);
        if (whichInfo & kFSCatInfoContentMod)
            times[1] = TimeOf(info.contentModDate);
        if (utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
            return OSErrFromErrno(errno);
    }
    // chmod follows links, so for a link it would change the target's permissions.
    if ((whichInfo & kFSCatInfoPermissions) && !S_ISLNK(status.st_mode)) {
        FSPermissionInfo permissions;
        std::memcpy(&permissions, info.permissions, sizeof permissions);
        // The mask drops the file type bits that GetCatalogInfo reports in the mode: 0100644
        // becomes 0644.
        if (chmod(path.c_str(), permissions.mode & 07777) != 0)
            return OSErrFromErrno(errno);
    }
    return noErr;
}

// Reads the Finder information first, so that the flags and the other fields survive the change of
// these two.
OSErr FileItems::SetTypeAndCreator(const std::string& path, OSType fileType, OSType creator)
{
    FSCatalogInfo info;
    OSErr err = GetCatalogInfo(path, kFSCatInfoFinderInfo, &info);
    if (err != noErr)
        return err;
    FileInfo* finder = reinterpret_cast<FileInfo*>(info.finderInfo);
    finder->fileType = fileType;
    finder->fileCreator = creator;
    return SetCatalogInfo(path, kFSCatInfoFinderInfo, info);
}

// Both mkdir and O_EXCL fail when the name is taken, so an existing item is left alone and its
// companion is never reached by the removal below.
OSErr FileItems::Create(const std::string& path, bool folder, mode_t fileMode)
{
    if (folder) {
        if (mkdir(path.c_str(), 0777) != 0)
            return OSErrFromErrno(errno);
    } else {
        int fd = open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, fileMode);
        if (fd < 0)
            return OSErrFromErrno(errno);
        close(fd);
    }
    // A companion left behind by some other program must not dress up the new item.
    RemoveCompanion(path);
    return noErr;
}

// Refuses while any fork of the item, or of anything below it, is open; Remove does the rest
// without that check.
OSErr FileItems::Delete(const std::string& path)
{
    struct stat info;
    OSErr err = Stat(path, &info);
    if (err != noErr)
        return err;
    return ForkTable::Shared().AnyOpenAtOrBelow(path) ? OSErr(fBsyErr) : Remove(path);
}

OSErr FileItems::Remove(const std::string& path)
{
    struct stat info;
    OSErr err = Stat(path, &info);
    if (err != noErr)
        return err;
    if (path == "/")
        return fBsyErr;
    if (S_ISDIR(info.st_mode)) {
        std::vector<std::string> names;
        err = List(path, &names);
        if (err != noErr)
            return err;
        // Companions are not in the list, so a folder that looks empty to callers passes this test
        // even if rmdir would still refuse it.
        if (!names.empty())
            return fBsyErr;
        // Only companions whose files are gone can be left: they go with the folder.
        if (DIR* dir = opendir(path.c_str())) {
            while (struct dirent* entry = readdir(dir)) {
                if (AppleDouble::IsCompanionName(entry->d_name))
                    unlink(FileNodeTable::Join(path, entry->d_name).c_str());
            }
            closedir(dir);
        }
        if (rmdir(path.c_str()) != 0)
            return OSErrFromErrno(errno);
    } else if (unlink(path.c_str()) != 0) {
        return OSErrFromErrno(errno);
    }
    // The companion goes last, so an item that could not be removed keeps its type and resources.
    RemoveCompanion(path);
    return noErr;
}

OSErr FileItems::Move(const std::string& from, const std::string& to)
{
    // This must come before the companion is renamed, since that rename would overwrite the
    // companion of an existing target.
    if (Exists(to))
        return dupFNErr;
    // A folder cannot go inside itself. Testing for the slash after the prefix tells "/a" to
    // "/a/b", which is refused, from "/a" to "/ab", which is allowed.
    if (to.size() > from.size() && to.compare(0, from.size(), from) == 0 && to[from.size()] == '/')
        return badMovErr;
    // The companion goes first, so that the item never shows under its new name without its type and resources
    // (a save renames its new file into place this way).
    const std::string companion = AppleDouble::CompanionPath(from);
    const std::string movedCompanion = AppleDouble::CompanionPath(to);
    const bool hasCompanion = Exists(companion);
    if (hasCompanion && rename(companion.c_str(), movedCompanion.c_str()) != 0)
        return OSErrFromErrno(errno);
    OSErr err = RenameNoReplace(from, to);
    if (err != noErr) {
        // The item kept its old name, so its companion has to return to it.
        if (hasCompanion)
            rename(movedCompanion.c_str(), companion.c_str());
        return err;
    }
    // Open forks are told only once the item has its new name; after a failure they must keep the
    // old path.
    ForkTable::Shared().Moved(from, to);
    // A leftover companion at the new name would otherwise attach itself to an item that had none.
    // Where the item had one, the rename has already replaced the leftover.
    if (!hasCompanion)
        RemoveCompanion(to);
    FileExchange::FlushFolderOf(to);
    return noErr;
}

void FileItems::SetAtomicExchange(bool available)
{
    FileExchange::SetAtomic(available);
}

OSErr FileItems::Exchange(const std::string& first, const std::string& second)
{
    struct stat info1;
    struct stat info2;
    OSErr err = Stat(first, &info1);
    if (err == noErr)
        err = Stat(second, &info2);
    if (err != noErr)
        return err;
    if (S_ISDIR(info1.st_mode) || S_ISDIR(info2.st_mode))
        return notAFileErr;
    // Tested after the checks above, so exchanging a missing item or a folder with itself still
    // reports the error.
    if (first == second)
        return noErr;
    err = FileExchange::Exchange(first, second);
    // Follows only a successful exchange, so that the open forks are matched to the names their
    // data now has.
    if (err == noErr)
        ForkTable::Shared().Exchanged(first, second);
    return err;
}

// Builds the companion from nothing instead of loading the one at path, so the old Finder flags do
// not carry over. Only the first 16 bytes are converted; the extended half stays zero. The
// serialized companion is handed over together with the data, so that FileReplacement deals with
// both.
OSErr FileItems::Replace(const std::string& path, const void* bytes, size_t count, OSType fileType, OSType creator)
{
    FileInfo finder = {};
    finder.fileType = fileType;
    finder.fileCreator = creator;
    UInt8 stored[AppleDouble::kFinderInfoSize] = {};
    ConvertFields(reinterpret_cast<const UInt8*>(&finder), stored, kFileInfoFields);
    AppleDouble companion;
    companion.SetFinderInfo(stored);
    return FileReplacement::Replace(path, bytes, count, companion.Serialize());
}

} // namespace toolbox
