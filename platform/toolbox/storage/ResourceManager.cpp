/*
 * Keeps a chain of open resource files and answers lookups, edits and saves on the resources in
 * them. A lookup starts at the current file and, for calls that search the chain, goes on to older
 * files until it reaches the system file at the bottom. The entry it finds gets a handle, filled
 * from the fork's bytes when loading is on, and later calls use that handle to find the entry
 * again. Edits change the map in memory and mark it; the fork is rewritten when the file is
 * updated or closed. The chain, the current file and the load flag sit in one shared state behind
 * a lock, while the result code is kept per thread.
 */
#include "toolbox/storage/Resources.h"

#include "toolbox/base/BigEndian.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/CoreEndian.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/ResourceMap.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace {

using toolbox::ResourceMap;
using Resource = ResourceMap::Resource;

// Bigger forks are not resource files (their data offsets could not reach past 16 MB anyway).
constexpr SInt64 kMaxResourceFileSize = 0x7FFFFFFF;
// FirstUnusedID tries the IDs from here up to 0x7FFF first and falls back to 1 through 127 when
// those are taken.
constexpr ResID kFirstUniqueID = 128;
constexpr ResFileRefNum kFirstRefNum = 2; // 0 and 1 stand for the system file

// One link of the chain. The defaults describe the system file; OpenResourceFork fills in the rest
// for a real fork and leaves the fork open until CloseResFile.
struct ResourceFile {
    ResFileRefNum refNum = kSystemResFile;
    FSIORefNum fork = 0; // 0 for the system file
    std::string path; // the file and fork this map was read from
    std::u16string forkName;
    ResourceMap map;
};

// The state shared by all threads; public calls take the lock before they touch it. The lock is
// recursive because public calls nest: GetIndString holds it while it calls GetResource and
// LoadResource.
struct ResourceState {
    std::recursive_mutex lock;
    std::vector<std::unique_ptr<ResourceFile>> chain; // oldest first: the system file is the base
    // Held as a number, not a pointer, and looked up again on each use. CloseResFile must move it
    // on when it closes the current file.
    ResFileRefNum current = kSystemResFile;
    // One below the first number, so that the first file opened gets 2.
    ResFileRefNum lastRefNum = kFirstRefNum - 1;
    // While false, lookups hand out handles without reading their data in.
    bool load = true;
};

ResourceState& State()
{
    // Never destroyed: resource handles may outlive static destructors.
    static ResourceState* state = [] {
        // The base entry keeps the default reference number and fork 0, and its map is read only,
        // so CanWrite refuses it and UpdateFile passes it by.
        auto* created = new ResourceState;
        created->chain.push_back(std::make_unique<ResourceFile>());
        created->chain.front()->map.SetAttributes(mapReadOnly);
        return created;
    }();
    return *state;
}

// The caller must keep the returned guard in a named local: the lock is released when the guard is
// destroyed, which for an unnamed result is at the end of the same statement.
std::unique_lock<std::recursive_mutex> Lock()
{
    return std::unique_lock(State().lock);
}

// One per thread, so a call on another thread cannot replace the result before the caller asks
// ResError for it.
thread_local OSErr tResError = noErr;

// Hands the code back so that a caller can record and return, or record and test, in one
// expression.
OSErr SetResError(OSErr err)
{
    tResError = err;
    return err;
}

// --- The chain -----------------------------------------------------------------------------------------

// The position of an open file in the chain, or -1.
int ChainIndex(ResFileRefNum refNum)
{
    auto& chain = State().chain;
    for (size_t i = 0; i < chain.size(); ++i) {
        if (chain[i]->refNum == refNum)
            return int(i);
    }
    return -1;
}

// The pointer stays good while other files are opened, since the chain holds its files through
// unique_ptr and only the owning pointers move when the vector grows. It dies when its own file is
// closed.
ResourceFile* FileOf(ResFileRefNum refNum)
{
    int index = ChainIndex(refNum);
    return index < 0 ? nullptr : State().chain[index].get();
}

ResourceFile& CurrentFile()
{
    ResourceFile* file = FileOf(State().current);
    return file ? *file : *State().chain.front();
}

// Calls visit on the files from the current one down to the system file until it answers true.
template <typename Visit> void SearchChain(Visit visit)
{
    auto& chain = State().chain;
    // Files opened after the current one sit higher in the chain and are not visited. With files
    // 2, 3 and 4 open and 3 current, the order is 3, 2, system file.
    for (int i = ChainIndex(State().current); i >= 0; --i) {
        if (visit(*chain[i]))
            return;
    }
}

// Both pointers are set or both are null, so testing either one is enough.
struct Located {
    ResourceFile* file = nullptr;
    Resource* resource = nullptr;
};

// The file and entry of a live resource handle.
Located LocateHandle(Handle handle)
{
    // Validity is checked first, so a stale or foreign handle ends as an empty result and is not
    // searched for in the maps.
    if (handle && toolbox::IsValidHandle(handle)) {
        for (auto& file : State().chain) {
            if (Resource* resource = file->map.FindHandle(handle))
                return { file.get(), resource };
        }
    }
    return {};
}

bool CanWrite(const ResourceFile& file)
{
    return file.fork != 0 && !(file.map.Attributes() & mapReadOnly);
}

// The entries are scanned as well as the map's own flag, because SetResAttrs can set resChanged on
// a resource without setting mapChanged.
bool HasChanges(const ResourceFile& file)
{
    if (file.map.Attributes() & mapChanged)
        return true;
    for (const auto& type : file.map.Types()) {
        for (const auto& resource : type.resources) {
            if (resource.attributes & resChanged)
                return true;
        }
    }
    return false;
}

// Numbers are handed out in rotation, which keeps a just-closed number from being reused at once.
// After 0x7FFF the count goes back to 2, and numbers still in the chain are skipped.
ResFileRefNum NewRefNum()
{
    ResourceState& state = State();
    // There are 0x7FFE candidates from 2 to 0x7FFF, so 0x8000 tries reach each of them before
    // giving up.
    for (int tries = 0; tries < 0x8000; ++tries) {
        state.lastRefNum = state.lastRefNum >= 0x7FFF ? kFirstRefNum : ResFileRefNum(state.lastRefNum + 1);
        if (ChainIndex(state.lastRefNum) < 0)
            return state.lastRefNum;
    }
    return kResFileNotOpened;
}

// --- Resource handles ----------------------------------------------------------------------------------

void ApplyAttributes(Handle handle, UInt8 attributes)
{
    // Marks the handle as belonging to a resource; DetachResource and RemoveResource take the mark
    // off again.
    HSetRBit(handle);
    if (attributes & resPurgeable)
        HPurge(handle);
    if (attributes & resLocked)
        HLock(handle);
}

// Fills a resource's purged or empty handle with its bytes on disk.
OSErr Reload(const ResourceFile& file, Resource& resource)
{
    std::span<const UInt8> bytes = file.map.DiskData(resource);
    // The saved state carries the lock, purge and resource bits. It is put back on success and on
    // failure alike, so a reload does not change how the handle behaves.
    HandleState state = HGetState(resource.handle);
    HSetState(resource.handle, 0); // an empty handle may be locked; it holds nothing to keep in place
    ReallocateHandle(resource.handle, Size(bytes.size()));
    if (OSErr err = MemError(); err != noErr) {
        HSetState(resource.handle, state);
        return err;
    }
    if (!bytes.empty())
        std::memcpy(*resource.handle, bytes.data(), bytes.size());
    HSetState(resource.handle, state);
    // Fork data is big-endian, so a little-endian host passes it through the flipper registered
    // for the type. The final false says that the data is not yet in native order.
    if constexpr (std::endian::native == std::endian::little)
        CoreEndianFlipData(kCoreEndianResourceManagerDomain, resource.type, resource.id, *resource.handle,
            ByteCount(bytes.size()), false);
    return noErr;
}

// The resource's handle, made (and, with loading on, filled) when it has none or was purged.
Handle HandleOf(const ResourceFile& file, Resource& resource)
{
    if (resource.handle && !toolbox::IsValidHandle(resource.handle))
        resource.handle = nullptr; // disposed of behind our back: treat it as released
    if (!resource.handle) {
        resource.handle = NewEmptyHandle();
        if (!resource.handle) {
            SetResError(memFullErr);
            return nullptr;
        }
        // Done before the data is read: Reload saves these bits, clears them for the reallocation
        // and then restores them.
        ApplyAttributes(resource.handle, resource.attributes);
    }
    // With loading off, a handle without data is returned as it is and counts as success;
    // LoadResource can fill it later. If Reload fails the caller gets nil, but the handle stays
    // with the entry for a later call.
    if (State().load && !*resource.handle && SetResError(Reload(file, resource)) != noErr)
        return nullptr;
    SetResError(noErr);
    return resource.handle;
}

// Turns the outcome of a search into a handle and a result code. The file may be null only when
// the resource is null too.
Handle Found(const ResourceFile* file, Resource* resource)
{
    if (!resource) {
        SetResError(resNotFound);
        return nullptr;
    }
    return HandleOf(*file, *resource);
}

// Runs find on the maps down the chain and stops at the first match, so a resource in a newer file
// hides one with the same type and ID in an older file.
template <typename Find> Handle SearchForResource(Find find)
{
    ResourceFile* home = nullptr;
    Resource* found = nullptr;
    SearchChain([&](ResourceFile& file) {
        // Set on each visit. After a match it names the file that holds the resource, whose disk
        // bytes HandleOf needs; without a match Found ignores it.
        home = &file;
        found = find(file.map);
        return found != nullptr;
    });
    return Found(home, found);
}

// Finds the resource of a handle; with none, sets ResError to notFound.
Located Lookup(Handle theResource, OSErr notFound = resNotFound)
{
    Located located = LocateHandle(theResource);
    // Success sets noErr as well, so callers that have no later error to report need not set the
    // result again.
    SetResError(located.resource ? OSErr(noErr) : notFound);
    return located;
}

// Used when a file closes. Handles given up through DetachResource or RemoveResource are no longer
// in the map's entries, so they outlive the file.
void DisposeResourceHandles(ResourceFile& file)
{
    for (auto& type : file.map.Types()) {
        for (auto& resource : type.resources) {
            // The program may have disposed of the handle itself; disposing of it a second time
            // would corrupt the heap.
            if (resource.handle && toolbox::IsValidHandle(resource.handle))
                DisposeHandle(resource.handle);
            resource.handle = nullptr;
        }
    }
}

// --- Files ---------------------------------------------------------------------------------------------

std::u16string ForkNameOf(UniCharCount length, const UniChar* name)
{
    if (!name)
        return {};
    return std::u16string(reinterpret_cast<const char16_t*>(name), length);
}

std::u16string ResourceForkName()
{
    HFSUniStr255 resourceFork;
    FSGetResourceForkName(&resourceFork);
    return ForkNameOf(resourceFork.length, resourceFork.unicode);
}

OSErr PathOf(const FSRef* ref, std::string* path)
{
    // FSRefMakePath writes a zero-terminated path or fails when the buffer is too small, so the
    // text can be taken as a C string.
    std::vector<UInt8> buffer(4096);
    OSErr err = OSErr(FSRefMakePath(ref, buffer.data(), UInt32(buffer.size())));
    if (err == noErr)
        path->assign(reinterpret_cast<const char*>(buffer.data()));
    return err;
}

OSErr OpenForkOf(const FSRef* ref, const std::u16string& forkName, SInt8 permission, FSIORefNum* fork)
{
    return FSOpenFork(ref, forkName.size(), reinterpret_cast<const UniChar*>(forkName.data()), permission, fork);
}

// Picks out the errors that mean writing is not allowed, for which a second try with read
// permission makes sense. Others, such as a missing file or fork, would only fail again.
bool WriteRefused(OSErr err)
{
    return err == permErr || err == opWrErr || err == wrPermErr || err == afpAccessDenied || err == fLckdErr
        || err == vLckdErr || err == wPrErr;
}

// Opens a fork with the permission asked for; the current permission is read and write when that is
// allowed, else read only.
OSErr OpenWithPermission(
    const FSRef* ref, const std::u16string& forkName, SInt8 permission, FSIORefNum* fork, bool* writable)
{
    if (permission != fsCurPerm) {
        *writable = permission != fsRdPerm;
        return OpenForkOf(ref, forkName, permission, fork);
    }
    *writable = true;
    OSErr err = OpenForkOf(ref, forkName, fsRdWrPerm, fork);
    // Success leaves here too, with writable still true.
    if (!WriteRefused(err))
        return err;
    *writable = false;
    return OpenForkOf(ref, forkName, fsRdPerm, fork);
}

OSErr ReadWholeFork(FSIORefNum fork, std::vector<UInt8>* bytes)
{
    SInt64 size = 0;
    OSErr err = FSGetForkSize(fork, &size);
    if (err != noErr)
        return err;
    // Even a resource file without resources holds a map, as CreateEmptyMap writes one, so a fork
    // of no bytes cannot be read as one.
    if (size == 0)
        return eofErr;
    if (size > kMaxResourceFileSize)
        return mapReadErr;
    // The size comes from the file and may be larger than memory allows; the exception becomes an
    // error code here, before it can reach callers that expect an OSErr.
    try {
        bytes->resize(size_t(size));
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    ByteCount actual = 0;
    err = FSReadFork(fork, fsFromStart, 0, ByteCount(size), bytes->data(), &actual);
    // A short read that reports no error would leave zeros at the end of the buffer, so it is
    // treated as a failure.
    if (err == noErr && actual != ByteCount(size))
        err = eofErr;
    return err;
}

// Writes the map and the changed resources out, through to the disk, replacing the fork as a whole so that the
// old file stays whole until the new one is; read-only maps and maps without changes are left alone.
OSErr UpdateFile(ResourceFile& file)
{
    if (!CanWrite(file) || !HasChanges(file))
        return noErr;
    std::vector<UInt8> bytes;
    OSErr err = file.map.Flatten(&bytes);
    if (err == noErr)
        err = toolbox::ReplaceForkContents(file.fork, bytes.data(), bytes.size());
    // The map takes over the new bytes as its disk data only after the fork really holds them.
    if (err == noErr)
        file.map.Written(std::move(bytes));
    return err;
}

// The open file of the same fork that can be written, or nil.
ResourceFile* OpenForWriting(const std::string& path, const std::u16string& forkName)
{
    for (auto& file : State().chain) {
        // Path and fork name must both match, since two forks of one file are separate resource
        // files. Files open read only do not count, so the same fork can be in the chain more than
        // once for reading.
        if (file->fork != 0 && file->path == path && file->forkName == forkName && CanWrite(*file))
            return file.get();
    }
    return nullptr;
}

OSErr ReadMap(FSIORefNum fork, bool writable, ResourceMap* map)
{
    std::vector<UInt8> bytes;
    OSErr err = ReadWholeFork(fork, &bytes);
    if (err == noErr)
        err = map->Read(std::move(bytes));
    // Records the fork's permission in the map, where CanWrite looks before AddResource,
    // RemoveResource, ChangedResource and UpdateFile go ahead.
    if (err == noErr && !writable)
        map->SetAttributes(map->Attributes() | mapReadOnly);
    return err;
}

// The new file joins the chain and becomes current as the last step, so a failure on the way
// leaves the chain and the current file as they were.
OSErr OpenResourceFork(const FSRef* ref, const std::u16string& forkName, SInt8 permission, ResFileRefNum* refNum)
{
    *refNum = kResFileNotOpened;
    std::string path;
    OSErr err = PathOf(ref, &path);
    if (err != noErr)
        return err;
    // A fork already open for writing is not opened again: its reference number is the answer.
    if (ResourceFile* open = permission != fsRdPerm ? OpenForWriting(path, forkName) : nullptr) {
        *refNum = open->refNum;
        // This path does not make the file current; a caller that wants to search from it must
        // call UseResFile.
        return noErr;
    }
    auto file = std::make_unique<ResourceFile>();
    bool writable = false;
    err = OpenWithPermission(ref, forkName, permission, &file->fork, &writable);
    if (err != noErr)
        return err;
    err = ReadMap(file->fork, writable, &file->map);
    // A number is taken only for a map that was read. Running out of numbers is reported as
    // tmfoErr, like having too many files open.
    file->refNum = err == noErr ? NewRefNum() : ResFileRefNum(kResFileNotOpened);
    if (err == noErr && file->refNum == kResFileNotOpened)
        err = tmfoErr;
    if (err != noErr) {
        // ResourceFile has no destructor that closes its fork, so it must be closed by hand until
        // the chain has taken the file over.
        FSCloseFork(file->fork);
        return err;
    }
    file->path = std::move(path);
    file->forkName = forkName;
    *refNum = file->refNum;
    State().current = file->refNum;
    State().chain.push_back(std::move(file));
    return noErr;
}

// Writes an empty resource map into a fork that is empty; existsErr when the fork holds anything.
OSErr CreateEmptyMap(const FSRef* ref, const std::u16string& forkName, OSErr existsErr)
{
    FSIORefNum fork = 0;
    OSErr err = OpenForkOf(ref, forkName, fsRdWrPerm, &fork);
    if (err != noErr)
        return err;
    SInt64 size = 0;
    err = FSGetForkSize(fork, &size);
    // This keeps a fork with contents from being overwritten; the steps below run only while err
    // is noErr.
    if (err == noErr && size > 0)
        err = existsErr;
    std::vector<UInt8> bytes;
    if (err == noErr)
        err = ResourceMap().Flatten(&bytes);
    if (err == noErr)
        err = toolbox::ReplaceForkContents(fork, bytes.data(), bytes.size());
    OSErr closeErr = FSCloseFork(fork);
    // The fork is closed on success and failure alike, and the earlier error wins over the one
    // from closing.
    return err != noErr ? err : closeErr;
}

// --- Counting and indexing over the chain --------------------------------------------------------------

std::vector<ResType> TypesInChain()
{
    std::vector<ResType> types;
    SearchChain([&](ResourceFile& file) {
        for (const auto& type : file.map.Types()) {
            if (std::find(types.begin(), types.end(), type.type) == types.end())
                types.push_back(type.type);
        }
        // False keeps the search going to the system file. Types come in the order first met: A
        // and B in the current file over B and C in the system file give A, B, C.
        return false;
    });
    return types;
}

// With wholeChain the search runs from the current file downwards, so an ID used only in a file
// above the current one counts as free.
ResID FirstUnusedID(ResType theType, bool wholeChain)
{
    auto used = [&](ResID id) {
        bool found = false;
        auto look = [&](ResourceFile& file) { return found = file.map.Find(theType, id) != nullptr; };
        if (wholeChain)
            SearchChain(look);
        else
            look(CurrentFile());
        return found;
    };
    // The counter is an int because a 16-bit ID could not go past 0x7FFF, and the loop would not
    // end.
    for (int id = kFirstUniqueID; id <= 0x7FFF; ++id) {
        if (!used(ResID(id)))
            return ResID(id);
    }
    for (int id = 1; id < kFirstUniqueID; ++id) {
        if (!used(ResID(id)))
            return ResID(id);
    }
    // Replaces the noErr that UniqueID and Unique1ID set before calling; -1 alone would not tell
    // the caller that the search failed.
    SetResError(addResFailed);
    return -1;
}

void CopyName(const Resource& resource, Str255 name)
{
    // Without a name the length byte is 0 and the copy below moves nothing. The caller's buffer
    // must have room for 256 bytes.
    name[0] = UInt8(resource.hasName ? resource.name.size() : 0);
    std::memcpy(name + 1, resource.name.data(), name[0]);
}

// A view into the caller's string, not a copy, so it must not outlive the name. A null name gives
// an empty view.
std::span<const UInt8> PascalText(ConstStr255Param name)
{
    if (!name)
        return {};
    return { name + 1, name[0] };
}

// The text of item index of a string list's bytes; false when the list ends before that item does.
bool StringListItem(const UInt8* bytes, size_t size, int index, Str255 theString)
{
    if (size < 2)
        return false;
    int count = toolbox::LoadBE16(bytes);
    // An index outside the list is not an error: theString is left alone, and GetIndString has
    // already made it empty.
    if (index < 1 || index > count)
        return true;
    size_t position = 2;
    // Steps over the earlier items by their length bytes. In 00 02 03 a b c 02 d e, item 2 is
    // reached by going from position 2 to 2 + 1 + 3 = 6; its end, 6 + 1 + 2 = 9, just fits the 9
    // bytes.
    for (int item = 1; item < index; ++item) {
        if (position >= size)
            return false;
        position += 1 + bytes[position];
    }
    if (position >= size || position + 1 + bytes[position] > size)
        return false;
    std::memcpy(theString, bytes + position, 1 + bytes[position]);
    return true;
}

} // namespace

// --- Opening and creating ------------------------------------------------------------------------------

OSErr FSOpenResourceFile(
    const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName, SInt8 permissions, ResFileRefNum* refNum)
{
    auto lock = Lock();
    ResFileRefNum opened = kResFileNotOpened;
    OSErr err = SetResError(OpenResourceFork(ref, ForkNameOf(forkNameLength, forkName), permissions, &opened));
    // Written on failure too, so the caller gets kResFileNotOpened and not a leftover value.
    if (refNum)
        *refNum = opened;
    return err;
}

// Opens the standard resource fork. The error is not returned, so a caller that gets
// kResFileNotOpened must ask ResError for the reason.
ResFileRefNum FSOpenResFile(const FSRef* ref, SInt8 permission)
{
    std::u16string forkName = ResourceForkName();
    ResFileRefNum refNum = kResFileNotOpened;
    FSOpenResourceFile(ref, forkName.size(), reinterpret_cast<const UniChar*>(forkName.data()), permission, &refNum);
    return refNum;
}

ResFileRefNum FSpOpenResFile(const FSSpec* spec, SInt8 permission)
{
    FSRef ref;
    OSErr err = FSpMakeFSRef(spec, &ref);
    if (err != noErr) {
        SetResError(err);
        return kResFileNotOpened;
    }
    return FSOpenResFile(&ref, permission);
}

void FSpCreateResFile(const FSSpec* spec, OSType creator, OSType fileType, ScriptCode scriptTag)
{
    auto lock = Lock();
    FSRef ref;
    OSErr err = FSpMakeFSRef(spec, &ref);
    // Only a missing file is created. An existing one keeps its contents and gets a map if its
    // resource fork is empty, otherwise the result is dupFNErr. The reference is made again after
    // creation because the first attempt had no file to refer to.
    if (err == fnfErr) {
        err = FSpCreate(spec, creator, fileType, scriptTag);
        if (err == noErr)
            err = FSpMakeFSRef(spec, &ref);
    }
    if (err == noErr)
        err = CreateEmptyMap(&ref, ResourceForkName(), dupFNErr);
    SetResError(err);
}

OSErr FSCreateResourceFile(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
    FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, UniCharCount forkNameLength,
    const UniChar* forkName, FSRef* newRef, FSSpec* newSpec)
{
    auto lock = Lock();
    FSRef made;
    OSErr err = FSCreateFileUnicode(parentRef, nameLength, name, whichInfo, catalogInfo, &made, newSpec);
    if (err != noErr)
        return SetResError(err);
    err = CreateEmptyMap(&made, ForkNameOf(forkNameLength, forkName), errFSForkExists);
    if (err != noErr) {
        FSDeleteObject(&made); // leave no file without its map behind
        return SetResError(err);
    }
    // Set only once the map is in place, so on failure the caller's reference is untouched.
    if (newRef)
        *newRef = made;
    return SetResError(noErr);
}

OSErr FSCreateResourceFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName, UInt32)
{
    auto lock = Lock();
    return SetResError(CreateEmptyMap(ref, ForkNameOf(forkNameLength, forkName), errFSForkExists));
}

// --- The chain -----------------------------------------------------------------------------------------

void CloseResFile(ResFileRefNum refNum)
{
    auto lock = Lock();
    int index = ChainIndex(refNum);
    // The system file must stay as the base of the chain, so closing it does nothing and reports
    // noErr.
    if (refNum == kSystemResFile || index < 0) {
        SetResError(OSErr(refNum == kSystemResFile ? noErr : int(resFNotFound)));
        return;
    }
    ResourceState& state = State();
    ResourceFile& file = *state.chain[index];
    // The update comes before the handles are disposed of, because changed data lives in those
    // handles. The file is closed even if the update fails, and the unsaved changes are then lost.
    OSErr err = UpdateFile(file);
    DisposeResourceHandles(file);
    OSErr closeErr = FSCloseFork(file.fork);
    // The next older file takes over as current. The index is at least 1 here, because the system
    // file at 0 has been turned away above.
    if (state.current == refNum)
        state.current = state.chain[index - 1]->refNum;
    // Destroys the ResourceFile, so the reference named file must not be used after this.
    state.chain.erase(state.chain.begin() + index);
    SetResError(err != noErr ? err : closeErr);
}

void UseResFile(ResFileRefNum refNum)
{
    auto lock = Lock();
    // An unknown number leaves the current file as it was. The system file's number is accepted,
    // which limits searches to the base.
    if (ChainIndex(refNum) < 0) {
        SetResError(resFNotFound);
        return;
    }
    State().current = refNum;
    SetResError(noErr);
}

ResFileRefNum CurResFile()
{
    auto lock = Lock();
    return State().current;
}

ResFileRefNum HomeResFile(Handle theResource)
{
    auto lock = Lock();
    Located located = Lookup(theResource);
    return located.file ? located.file->refNum : ResFileRefNum(kResFileNotOpened);
}

void UpdateResFile(ResFileRefNum refNum)
{
    auto lock = Lock();
    ResourceFile* file = FileOf(refNum);
    SetResError(file ? UpdateFile(*file) : OSErr(resFNotFound));
}

ResFileAttributes GetResFileAttrs(ResFileRefNum refNum)
{
    auto lock = Lock();
    ResourceFile* file = FileOf(refNum);
    SetResError(OSErr(file ? noErr : int(resFNotFound)));
    return file ? ResFileAttributes(file->map.Attributes()) : 0;
}

void SetResFileAttrs(ResFileRefNum refNum, ResFileAttributes attrs)
{
    auto lock = Lock();
    ResourceFile* file = FileOf(refNum);
    // The given attributes replace the old ones entirely. For the system file nothing changes,
    // though the result is still noErr, so its map stays read only.
    if (file && file->refNum != kSystemResFile)
        file->map.SetAttributes(UInt16(attrs));
    SetResError(OSErr(file ? noErr : int(resFNotFound)));
}

OSErr ResError()
{
    // Needs no lock, since the value belongs to the calling thread. It is not cleared by reading.
    return tResError;
}

// The setting holds for all threads until it is changed again, so a caller that turns loading off
// should turn it back on. ResError is left alone.
void SetResLoad(Boolean load)
{
    auto lock = Lock();
    State().load = load;
}

// --- Finding resources ---------------------------------------------------------------------------------

Handle GetResource(ResType theType, ResID theID)
{
    auto lock = Lock();
    return SearchForResource([&](ResourceMap& map) { return map.Find(theType, theID); });
}

Handle Get1Resource(ResType theType, ResID theID)
{
    auto lock = Lock();
    ResourceFile& file = CurrentFile();
    return Found(&file, file.map.Find(theType, theID));
}

Handle GetNamedResource(ResType theType, ConstStr255Param name)
{
    auto lock = Lock();
    return SearchForResource([&](ResourceMap& map) { return map.FindNamed(theType, PascalText(name)); });
}

Handle Get1NamedResource(ResType theType, ConstStr255Param name)
{
    auto lock = Lock();
    ResourceFile& file = CurrentFile();
    return Found(&file, file.map.FindNamed(theType, PascalText(name)));
}

// Adds up the files without removing duplicates: a resource hidden by one with the same ID is
// counted, just as GetIndResource can reach it by index. The sum is capped at 0x7FFF.
ResourceCount CountResources(ResType theType)
{
    auto lock = Lock();
    int count = 0;
    SearchChain([&](ResourceFile& file) {
        count += file.map.Count(theType);
        return false;
    });
    SetResError(noErr);
    return ResourceCount(std::min(count, 0x7FFF));
}

ResourceCount Count1Resources(ResType theType)
{
    auto lock = Lock();
    SetResError(noErr);
    return ResourceCount(std::min(CurrentFile().map.Count(theType), 0x7FFF));
}

Handle GetIndResource(ResType theType, ResourceIndex index)
{
    auto lock = Lock();
    // Turns an index over the chain into one within a file. With 3 resources of the type in the
    // current file and 5 in the next, index 5 passes the first, leaving 5 - 3 = 2, and picks the
    // second resource of the next file.
    int remaining = index;
    return SearchForResource([&](ResourceMap& map) {
        int count = map.Count(theType);
        if (remaining > count) {
            remaining -= count;
            // The cast gives both returns of the lambda the same pointer type, which type
            // deduction requires.
            return static_cast<Resource*>(nullptr);
        }
        return map.AtIndex(theType, remaining);
    });
}

Handle Get1IndResource(ResType theType, ResourceIndex index)
{
    auto lock = Lock();
    ResourceFile& file = CurrentFile();
    return Found(&file, file.map.AtIndex(theType, index));
}

ResourceCount CountTypes()
{
    auto lock = Lock();
    SetResError(noErr);
    return ResourceCount(TypesInChain().size());
}

ResourceCount Count1Types()
{
    auto lock = Lock();
    SetResError(noErr);
    return ResourceCount(CurrentFile().map.Types().size());
}

// Uses the same merged list as CountTypes, so 1 up to that count is valid while the chain stays
// unchanged. Other indexes give type 0 and still report noErr.
void GetIndType(ResType* theType, ResourceIndex index)
{
    auto lock = Lock();
    std::vector<ResType> types = TypesInChain();
    *theType = index >= 1 && size_t(index) <= types.size() ? types[index - 1] : 0;
    SetResError(noErr);
}

void Get1IndType(ResType* theType, ResourceIndex index)
{
    auto lock = Lock();
    const auto& types = CurrentFile().map.Types();
    *theType = index >= 1 && size_t(index) <= types.size() ? types[index - 1].type : 0;
    SetResError(noErr);
}

ResID UniqueID(ResType theType)
{
    auto lock = Lock();
    SetResError(noErr);
    return FirstUnusedID(theType, true);
}

ResID Unique1ID(ResType theType)
{
    auto lock = Lock();
    SetResError(noErr);
    return FirstUnusedID(theType, false);
}

// --- One resource --------------------------------------------------------------------------------------

void GetResInfo(Handle theResource, ResID* theID, ResType* theType, Str255 name)
{
    auto lock = Lock();
    Located located = Lookup(theResource);
    // For a handle that is not a resource the outputs are left untouched and ResError holds
    // resNotFound.
    if (!located.resource)
        return;
    if (theID)
        *theID = located.resource->id;
    if (theType)
        *theType = located.resource->type;
    if (name)
        CopyName(*located.resource, name);
}

void SetResInfo(Handle theResource, ResID theID, ConstStr255Param name)
{
    auto lock = Lock();
    Resource* resource = Lookup(theResource).resource;
    if (!resource)
        return;
    if (resource->attributes & resProtected) {
        SetResError(resAttrErr);
        return;
    }
    resource->id = theID;
    // A null or empty name keeps the old one, so this call cannot remove a name. Neither the
    // resource nor the map is marked as changed; ChangedResource does that.
    if (name && name[0] > 0) {
        resource->hasName = true;
        resource->name.assign(reinterpret_cast<const char*>(name + 1), name[0]);
    }
}

ResAttributes GetResAttrs(Handle theResource)
{
    auto lock = Lock();
    Resource* resource = Lookup(theResource).resource;
    return resource ? ResAttributes(resource->attributes) : 0;
}

void SetResAttrs(Handle theResource, ResAttributes attrs)
{
    auto lock = Lock();
    if (Resource* resource = Lookup(theResource).resource)
        resource->attributes = UInt8(attrs);
}

long GetResourceSizeOnDisk(Handle theResource)
{
    auto lock = Lock();
    Located located = Lookup(theResource);
    if (!located.resource)
        return -1;
    const ResourceMap& map = located.file->map;
    // A resource that has not been written yet has no length on disk, so the size of its current
    // data stands in.
    return long(located.resource->onDisk ? located.resource->diskLength : map.CurrentData(*located.resource).size());
}

long GetMaxResourceSize(Handle theResource)
{
    auto lock = Lock();
    Located located = Lookup(theResource);
    if (!located.resource)
        return -1;
    // A purged handle points to nothing and counts as 0, so the length on disk decides.
    long inMemory = *theResource ? long(GetHandleSize(theResource)) : 0;
    return std::max(inMemory, long(located.resource->diskLength));
}

void LoadResource(Handle theResource)
{
    auto lock = Lock();
    Located located = Lookup(theResource);
    // Works whatever SetResLoad says. A handle that already has data is left alone, so edits in
    // memory are not overwritten.
    if (located.resource && !*theResource)
        SetResError(Reload(*located.file, *located.resource));
}

void ReleaseResource(Handle theResource)
{
    auto lock = Lock();
    Resource* resource = Lookup(theResource).resource;
    if (!resource || (resource->attributes & resChanged))
        return; // a changed resource stays until it is written
    // The entry forgets the handle before it is disposed of; the next lookup makes a new one and
    // reads the data again.
    resource->handle = nullptr;
    DisposeHandle(theResource);
    SetResError(noErr);
}

void DetachResource(Handle theResource)
{
    auto lock = Lock();
    Resource* resource = Lookup(theResource).resource;
    if (!resource)
        return;
    // A changed resource may have its newest data only in this handle, and letting it go would
    // lose the change.
    if (resource->attributes & resChanged) {
        SetResError(resAttrErr);
        return;
    }
    // From here on the handle belongs to the caller, and closing the file no longer disposes of
    // it. The resource itself stays in the file and gets a fresh handle when next asked for.
    resource->handle = nullptr;
    HClrRBit(theResource);
    SetResError(noErr);
}

// --- Changing resource files ---------------------------------------------------------------------------

void AddResource(Handle theData, ResType theType, ResID theID, ConstStr255Param name)
{
    auto lock = Lock();
    ResourceFile& file = CurrentFile();
    // A handle may stand for one resource only, so one that already belongs to an open file is
    // refused; DetachResource frees it for adding elsewhere.
    bool usable = theData && toolbox::IsValidHandle(theData) && !LocateHandle(theData).resource;
    if (!usable || !CanWrite(file)) {
        SetResError(addResFailed);
        return;
    }
    Resource resource;
    resource.type = theType;
    resource.id = theID;
    resource.hasName = name && name[0] > 0;
    if (resource.hasName)
        resource.name.assign(reinterpret_cast<const char*>(name + 1), name[0]);
    // Marks the data as existing only in memory, so that it is written at the next update and
    // ReleaseResource does not drop it before then.
    resource.attributes = resChanged;
    resource.handle = theData;
    try {
        file.map.Add(resource);
    } catch (const std::bad_alloc&) {
        SetResError(memFullErr);
        return;
    }
    // Done after Add has succeeded, so on failure the handle is still an ordinary one owned by the
    // caller. On success it belongs to the file, and closing the file disposes of it.
    HSetRBit(theData);
    file.map.SetAttributes(file.map.Attributes() | mapChanged);
    SetResError(noErr);
}

void RemoveResource(Handle theResource)
{
    auto lock = Lock();
    Located located = Lookup(theResource, rmvResFailed);
    if (!located.resource)
        return;
    if ((located.resource->attributes & resProtected) || !CanWrite(*located.file)) {
        SetResError(rmvResFailed);
        return;
    }
    ResourceMap& map = located.file->map;
    map.Remove(located.resource);
    // The removed entry can no longer carry a changed flag, so the map's own flag is what makes
    // the next update write the file without it.
    map.SetAttributes(map.Attributes() | mapChanged);
    // The handle is not disposed of: it passes to the caller as an ordinary handle with its data.
    HClrRBit(theResource);
}

void ChangedResource(Handle theResource)
{
    auto lock = Lock();
    Located located = Lookup(theResource);
    if (!located.resource)
        return;
    if (located.resource->attributes & resProtected) {
        SetResError(resAttrErr);
        return;
    }
    if (!CanWrite(*located.file)) {
        SetResError(wrPermErr);
        return;
    }
    // Both flags are set: this one protects the handle's data from release, and mapChanged makes
    // the file due for an update. Nothing is written until UpdateResFile, WriteResource or
    // CloseResFile.
    located.resource->attributes |= resChanged;
    ResourceMap& map = located.file->map;
    map.SetAttributes(map.Attributes() | mapChanged);
}

void WriteResource(Handle theResource)
{
    auto lock = Lock();
    Located located = Lookup(theResource);
    // Saves the whole file, along with any other changes in it, because the fork is replaced as a
    // unit. An unchanged resource causes no write.
    if (located.resource && (located.resource->attributes & resChanged))
        SetResError(UpdateFile(*located.file));
}

// --- Strings -------------------------------------------------------------------------------------------

void GetIndString(Str255 theString, SInt16 strListID, SInt16 index)
{
    auto lock = Lock();
    // Emptied first, so that each early return below leaves a valid empty string.
    theString[0] = 0;
    Handle list = GetResource('STR#', strListID);
    if (!list)
        return;
    // With loading off GetResource returns a handle without data, so it is filled explicitly
    // before the bytes are read.
    if (!*list)
        LoadResource(list);
    if (ResError() != noErr)
        return;
    const UInt8* bytes = reinterpret_cast<const UInt8*>(*list);
    // False means that the list's bytes end before the item does; that is reported as resNotFound,
    // unlike an index outside the count, which gives an empty string and noErr.
    if (!StringListItem(bytes, size_t(GetHandleSize(list)), index, theString)) {
        theString[0] = 0;
        SetResError(resNotFound);
    }
}

// The data of such a resource is itself a Pascal string, so the handle needs only a cast. It
// remains a resource handle, and closing its file disposes of it.
StringHandle GetString(SInt16 stringID)
{
    return reinterpret_cast<StringHandle>(GetResource('STR ', stringID));
}
