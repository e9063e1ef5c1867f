/*
 * Implements the File Manager calls on top of a POSIX file system. Most calls follow one path:
 * turn an FSRef or FSSpec into a path string through FileItems, stop at the first error, act on
 * that path, then build fresh references from the result. Open forks are handled by the shared
 * ForkTable, to which the fork calls forward, with the older 32-bit calls layered on the fork
 * calls. Directory iterators are the state kept here: a locked set records which ones are open,
 * and each holds a listing and a position.
 */
#include "toolbox/storage/Files.h"

#include "toolbox/base/MacErrors.h"
#include "toolbox/base/PosixError.h"
#include "toolbox/storage/AppleDouble.h"
#include "toolbox/storage/FileItems.h"
#include "toolbox/storage/FileNodeTable.h"
#include "toolbox/storage/ForkTable.h"
#include "toolbox/storage/MoreFilesExtras.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <sys/statvfs.h>

using toolbox::FileItems;
using toolbox::FileNodeTable;
using toolbox::ForkTable;

// A snapshot of a folder's names, taken when the iterator is opened. next is the index of the
// first name not yet looked at and only moves forward.
struct OpaqueFSIterator {
    std::string folder;
    std::vector<std::string> names;
    size_t next = 0;
};

namespace {

const std::u16string kDataForkName;
const std::u16string kResourceForkName = u"RESOURCE_FORK";

// Guards the set and also the contents of the iterators in it, since a bulk read advances next.
std::mutex gIteratorLock;
std::set<FSIterator> gIterators;

// Writes a counted string without a terminator: "RESOURCE_FORK" sets length to 13 and fills 13
// units. The name must fit the 255 units of the output.
void SetForkName(const std::u16string& name, HFSUniStr255* out)
{
    out->length = UInt16(name.size());
    std::copy(name.begin(), name.end(), out->unicode);
}

// A null name is accepted only with length 0, where there is nothing to compare. The length test
// comes first, so equal never reads past the caller's text.
bool IsForkName(UniCharCount length, const UniChar* name, const std::u16string& fork)
{
    return length == fork.size() && (length == 0 || (name && std::equal(fork.begin(), fork.end(), name)));
}

// The item of a name inside the folder of a reference.
OSErr ChildPath(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name, std::string* path)
{
    std::string folder;
    std::string utf8;
    // Errors are reported in this order: a bad parent reference, a bad name, then a parent that
    // fails the folder check. The child itself is not looked up, so the same helper serves for
    // creating items and for finding them.
    OSErr err = FileItems::PathOf(parentRef, &folder);
    if (err == noErr)
        err = FileItems::NameFromUnicode(nameLength, name, &utf8);
    if (err == noErr)
        err = FileItems::CheckFolder(folder);
    *path = FileNodeTable::Join(folder, utf8);
    return err;
}

// Shared by the file and the directory call; the folder flag is the only difference. Catalog
// information can only be applied once the item exists, so it is a second step, and the outputs
// are filled only when both steps succeed.
OSErr CreateFromRef(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name, bool folder,
    FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef, FSSpec* newSpec)
{
    std::string path;
    OSErr err = ChildPath(parentRef, nameLength, name, &path);
    if (err == noErr)
        err = FileItems::Create(path, folder);
    if (err == noErr && catalogInfo && whichInfo != kFSCatInfoNone)
        err = FileItems::SetCatalogInfo(path, whichInfo, *catalogInfo);
    if (err != noErr)
        return err;
    if (newRef)
        FileItems::MakeRef(path, newRef);
    if (newSpec)
        FileItems::MakeSpec(path, newSpec);
    return noErr;
}

// Used by the FSSpec calls that deal with forks or Finder information, which apply to files alone.
// lstat looks at the item itself, so a symbolic link is not taken for a folder here.
OSErr ForkPathFromSpec(const FSSpec* spec, std::string* path)
{
    OSErr err = FileItems::PathOfSpec(spec, path);
    struct stat info;
    if (err == noErr && lstat(path->c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        err = fnfErr; // as the Mac answers for a folder
    return err;
}

} // namespace

// The outputs are written only after the item has been found, so a failed call leaves them as they
// were.
OSErr FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory)
{
    if (!path || !ref || !*path)
        return paramErr;
    // Normalising first gives "/a/./b" and "/a/b" the same path, and therefore references that
    // compare equal.
    std::string normal = FileNodeTable::Normalize(reinterpret_cast<const char*>(path));
    struct stat info;
    OSErr err = FileItems::Stat(normal, &info);
    if (err != noErr)
        return err;
    FileItems::MakeRef(normal, ref);
    if (isDirectory)
        *isDirectory = S_ISDIR(info.st_mode);
    return noErr;
}

// The reference is resolved before the buffer is checked, so a bad reference is reported even when
// path is null.
OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize)
{
    std::string itemPath;
    OSErr err = FileItems::ExistingPathOf(ref, &itemPath);
    if (err != noErr)
        return err;
    if (!path)
        return paramErr;
    // The terminating zero counts: a path of 10 bytes needs maxPathSize of at least 11. A short
    // buffer is left untouched instead of receiving a cut-off path.
    if (itemPath.size() + 1 > maxPathSize)
        return pathTooLongErr;
    std::memcpy(path, itemPath.c_str(), itemPath.size() + 1);
    return noErr;
}

// Succeeds only for an item that Stat finds. The encoding hint is ignored, and newRef may be null
// when the caller only wants to know whether the item is there.
OSErr FSMakeFSRefUnicode(
    const FSRef* parentRef, UniCharCount nameLength, const UniChar* name, TextEncoding, FSRef* newRef)
{
    std::string path;
    OSErr err = ChildPath(parentRef, nameLength, name, &path);
    struct stat info;
    if (err == noErr)
        err = FileItems::Stat(path, &info);
    if (err == noErr && newRef)
        FileItems::MakeRef(path, newRef);
    return err;
}

namespace {

// The paths of two existing items.
OSErr ExistingPathsOf(const FSRef* ref1, const FSRef* ref2, std::string* path1, std::string* path2)
{
    OSErr err = FileItems::ExistingPathOf(ref1, path1);
    return err == noErr ? FileItems::ExistingPathOf(ref2, path2) : err;
}

} // namespace

// Compares path strings and not the files behind them, so two hard links to one file count as
// different. Both items are resolved first, and an error there takes precedence over the
// comparison.
OSErr FSCompareFSRefs(const FSRef* ref1, const FSRef* ref2)
{
    std::string path1;
    std::string path2;
    OSErr err = ExistingPathsOf(ref1, ref2, &path1, &path2);
    if (err != noErr)
        return err;
    return path1 == path2 ? OSErr(noErr) : OSErr(errFSRefsDifferent);
}

OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
    HFSUniStr255* outName, FSSpec* fsSpec, FSRef* parentRef)
{
    std::string path;
    OSErr err = FileItems::ExistingPathOf(ref, &path);
    if (err != noErr)
        return err;
    // The catalog information is fetched before any other output is written, because it is the one
    // step here that can still fail.
    if (catalogInfo && whichInfo != kFSCatInfoNone) {
        err = FileItems::GetCatalogInfo(path, whichInfo, catalogInfo);
        if (err != noErr)
            return err;
    }
    if (outName)
        FileItems::MakeUnicodeName(FileNodeTable::NameOf(path), outName);
    if (fsSpec)
        FileItems::MakeSpec(path, fsSpec);
    if (parentRef) {
        // ParentOf gives "/" for the root as well, so without this case the root would appear as
        // its own parent and a walk up the tree would never end. A zeroed reference marks the top
        // instead.
        if (path == "/")
            std::memset(parentRef, 0, sizeof(FSRef));
        else
            FileItems::MakeRef(FileNodeTable::ParentOf(path), parentRef);
    }
    return noErr;
}

OSErr FSSetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo)
{
    std::string path;
    OSErr err = FileItems::ExistingPathOf(ref, &path);
    if (err != noErr)
        return err;
    if (!catalogInfo)
        return paramErr;
    return FileItems::SetCatalogInfo(path, whichInfo, *catalogInfo);
}

OSErr FSCreateFileUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
    FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef, FSSpec* newSpec)
{
    return CreateFromRef(parentRef, nameLength, name, false, whichInfo, catalogInfo, newRef, newSpec);
}

OSErr FSCreateDirectoryUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
    FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef, FSSpec* newSpec, UInt32* newDirID)
{
    // A local reference is needed because newRef may be null while newDirID still has to be
    // derived from the new folder's path.
    FSRef made;
    OSErr err = CreateFromRef(parentRef, nameLength, name, true, whichInfo, catalogInfo, &made, newSpec);
    if (err != noErr)
        return err;
    if (newRef)
        *newRef = made;
    if (newDirID) {
        std::string path;
        FileItems::PathOf(&made, &path);
        *newDirID = FileNodeTable::Shared().Intern(path);
    }
    return noErr;
}

OSErr FSDeleteObject(const FSRef* ref)
{
    std::string path;
    OSErr err = FileItems::ExistingPathOf(ref, &path);
    return err == noErr ? FileItems::Delete(path) : err;
}

// Takes the same steps as FSDeleteObject except that it ends in Remove instead of Delete.
OSErr FSDeleteObjectEvenIfOpen(const FSRef* ref)
{
    std::string path;
    OSErr err = FileItems::ExistingPathOf(ref, &path);
    return err == noErr ? FileItems::Remove(path) : err;
}

// The item stays in its folder: "/a/b" renamed to "c" becomes "/a/c". The encoding hint is
// ignored.
OSErr FSRenameUnicode(const FSRef* ref, UniCharCount nameLength, const UniChar* name, TextEncoding, FSRef* newRef)
{
    std::string path;
    std::string newName;
    OSErr err = FileItems::ExistingPathOf(ref, &path);
    if (err == noErr)
        err = FileItems::NameFromUnicode(nameLength, name, &newName);
    // The root has no parent folder in which it could take another name.
    if (err == noErr && path == "/")
        err = paramErr;
    if (err != noErr)
        return err;
    std::string newPath = FileNodeTable::Join(FileNodeTable::ParentOf(path), newName);
    // Renaming to the present name succeeds without a move, which would have the item as both
    // source and destination. newRef is still filled.
    if (newPath != path)
        err = FileItems::Move(path, newPath);
    // The new path is a different entry in the node table, so the caller has to continue with
    // newRef; the old reference keeps standing for the old path.
    if (err == noErr && newRef)
        FileItems::MakeRef(newPath, newRef);
    return err;
}

// The item keeps its name and only the folder part changes: "/a/x" moved into "/b" becomes "/b/x".
// A move into the folder it is already in succeeds without touching the disk.
OSErr FSMoveObject(const FSRef* ref, const FSRef* destDirectory, FSRef* newRef)
{
    std::string path;
    std::string folder;
    OSErr err = FileItems::ExistingPathOf(ref, &path);
    if (err == noErr)
        err = FileItems::PathOf(destDirectory, &folder);
    // Checked before the move so that a destination that is not a usable folder gets an error of
    // its own.
    if (err == noErr)
        err = FileItems::CheckFolder(folder);
    if (err != noErr)
        return err;
    std::string newPath = FileNodeTable::Join(folder, FileNodeTable::NameOf(path));
    if (newPath != path)
        err = FileItems::Move(path, newPath);
    if (err == noErr && newRef)
        FileItems::MakeRef(newPath, newRef);
    return err;
}

// Both items must resolve before anything is exchanged, so a bad second reference leaves the first
// item alone.
OSErr FSExchangeObjects(const FSRef* ref, const FSRef* destRef)
{
    std::string path1;
    std::string path2;
    OSErr err = ExistingPathsOf(ref, destRef, &path1, &path2);
    return err == noErr ? FileItems::Exchange(path1, path2) : err;
}

OSErr FSOpenIterator(const FSRef* container, FSIteratorFlags iteratorFlags, FSIterator* iterator)
{
    if (!iterator)
        return paramErr;
    *iterator = nullptr;
    // Only the flat listing of one folder is offered; other flags are refused before anything is
    // allocated.
    if (iteratorFlags != kFSIterateFlat)
        return errFSIteratorNotSupported;
    // Owned by the smart pointer until the listing has succeeded, so each early return frees it.
    auto opened = std::make_unique<OpaqueFSIterator>();
    OSErr err = FileItems::PathOf(container, &opened->folder);
    if (err == noErr)
        err = FileItems::CheckFolder(opened->folder);
    // The names are read in one go. Items added to the folder later do not appear in this
    // iterator; items removed later are noticed in FSGetCatalogInfoBulk.
    if (err == noErr)
        err = FileItems::List(opened->folder, &opened->names);
    if (err != noErr)
        return err;
    std::lock_guard<std::mutex> guard(gIteratorLock);
    *iterator = opened.release();
    // Ownership now rests with the caller through the raw pointer, and FSCloseIterator must be
    // called to free it. The set does not own its entries.
    gIterators.insert(*iterator);
    return noErr;
}

OSErr FSCloseIterator(FSIterator iterator)
{
    std::lock_guard<std::mutex> guard(gIteratorLock);
    // The pointer is looked up by value before it is used, so a null or already closed iterator
    // gives an error instead of being dereferenced.
    if (!gIterators.erase(iterator))
        return errFSBadIteratorFlags;
    delete iterator;
    return noErr;
}

OSErr FSGetCatalogInfoBulk(FSIterator iterator, ItemCount maximumObjects, ItemCount* actualObjects,
    Boolean* containerChanged, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfos, FSRef* refs, FSSpec* specs,
    HFSUniStr255* names)
{
    // Set before any check, so the caller sees no items and no change when the call fails.
    if (actualObjects)
        *actualObjects = 0;
    if (containerChanged)
        *containerChanged = false;
    // Held for the whole batch, so that another thread can neither close the iterator during the
    // loop nor advance it at the same time.
    std::lock_guard<std::mutex> guard(gIteratorLock);
    if (!gIterators.count(iterator))
        return errFSBadIteratorFlags;
    if (!actualObjects || maximumObjects == 0)
        return errFSBadItemCount;
    ItemCount count = 0;
    // For names A to E with B deleted since the listing and maximumObjects 3, the first call
    // returns A, C and D, the second returns E with noErr, and the third returns 0 items with
    // errFSNoMoreItems.
    while (count < maximumObjects && iterator->next < iterator->names.size()) {
        // The position moves on before the item is examined, so a name that fails is passed over
        // for good and cannot stall the loop.
        const std::string& name = iterator->names[iterator->next++];
        std::string path = FileNodeTable::Join(iterator->folder, name);
        FSCatalogInfo info;
        // Called even when the caller wants no catalog fields, because its result also tells
        // whether the item can still be read.
        if (FileItems::GetCatalogInfo(path, whichInfo, &info) != noErr) {
            if (containerChanged)
                *containerChanged = true; // gone since the listing was taken
            // count stays as it is, so the output arrays are filled without gaps and one index
            // serves all four.
            continue;
        }
        if (catalogInfos && whichInfo != kFSCatInfoNone)
            catalogInfos[count] = info;
        if (refs)
            FileItems::MakeRef(path, &refs[count]);
        if (specs)
            FileItems::MakeSpec(path, &specs[count]);
        if (names)
            FileItems::MakeUnicodeName(name, &names[count]);
        ++count;
    }
    *actualObjects = count;
    // A partly filled last batch still counts as success, so callers loop until errFSNoMoreItems
    // and handle the items of each successful call.
    return count == 0 ? OSErr(errFSNoMoreItems) : OSErr(noErr);
}

OSErr FSGetDataForkName(HFSUniStr255* dataForkName)
{
    if (!dataForkName)
        return paramErr;
    SetForkName(kDataForkName, dataForkName);
    return noErr;
}

OSErr FSGetResourceForkName(HFSUniStr255* resourceForkName)
{
    if (!resourceForkName)
        return paramErr;
    SetForkName(kResourceForkName, resourceForkName);
    return noErr;
}

OSErr FSOpenFork(
    const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName, SInt8 permissions, FSIORefNum* forkRefNum)
{
    // Cleared first, so a failed open does not leave an old number in the caller's variable.
    if (forkRefNum)
        *forkRefNum = 0;
    std::string path;
    OSErr err = FileItems::ExistingPathOf(ref, &path);
    if (err != noErr)
        return err;
    bool resourceFork = IsForkName(forkNameLength, forkName, kResourceForkName);
    // These two forks are the only ones known; any other name is refused before the fork table is
    // involved.
    if (!resourceFork && !IsForkName(forkNameLength, forkName, kDataForkName))
        return errFSForkNotFound;
    return ForkTable::Shared().Open(path, resourceFork, permissions, forkRefNum);
}

OSErr FSReadFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
    void* buffer, ByteCount* actualCount)
{
    return ForkTable::Shared().Read(forkRefNum, positionMode, positionOffset, requestCount, buffer, actualCount);
}

OSErr FSWriteFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
    const void* buffer, ByteCount* actualCount)
{
    return ForkTable::Shared().Write(forkRefNum, positionMode, positionOffset, requestCount, buffer, actualCount);
}

OSErr FSGetForkPosition(FSIORefNum forkRefNum, SInt64* position)
{
    return ForkTable::Shared().GetPosition(forkRefNum, position);
}

OSErr FSSetForkPosition(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset)
{
    return ForkTable::Shared().SetPosition(forkRefNum, positionMode, positionOffset);
}

OSErr FSGetForkSize(FSIORefNum forkRefNum, SInt64* forkSize)
{
    return ForkTable::Shared().GetSize(forkRefNum, forkSize);
}

OSErr FSSetForkSize(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset)
{
    return ForkTable::Shared().SetSize(forkRefNum, positionMode, positionOffset);
}

OSErr FSFlushFork(FSIORefNum forkRefNum)
{
    return ForkTable::Shared().Flush(forkRefNum);
}

OSErr FSCloseFork(FSIORefNum forkRefNum)
{
    return ForkTable::Shared().Close(forkRefNum);
}

// count is both input and output: the bytes wanted on entry, the bytes transferred on return. It
// is written back on errors too, so that a read cut short can still report what it delivered.
OSErr FSRead(FSIORefNum refNum, SInt32* count, void* buffPtr)
{
    // A negative count must be refused before the conversion to ByteCount, which is unsigned and
    // would turn -1 into a huge request.
    if (!count || *count < 0)
        return paramErr;
    // Starts at 0 so that a call failing before any transfer reports no bytes.
    ByteCount actual = 0;
    OSErr err = FSReadFork(refNum, fsAtMark, 0, ByteCount(*count), buffPtr, &actual);
    *count = SInt32(actual);
    return err;
}

// Works as FSRead does: it starts at the fork's current mark, and count returns the bytes written.
OSErr FSWrite(FSIORefNum refNum, SInt32* count, const void* buffPtr)
{
    if (!count || *count < 0)
        return paramErr;
    ByteCount actual = 0;
    OSErr err = FSWriteFork(refNum, fsAtMark, 0, ByteCount(*count), buffPtr, &actual);
    *count = SInt32(actual);
    return err;
}

OSErr FSClose(FSIORefNum refNum)
{
    return FSCloseFork(refNum);
}

OSErr GetFPos(FSIORefNum refNum, SInt32* filePos)
{
    SInt64 position = 0;
    OSErr err = FSGetForkPosition(refNum, &position);
    // The old call has only 32 bits, so larger positions stop at the limit: 3,000,000,000 is
    // reported as 2,147,483,647 instead of wrapping to a negative number.
    if (err == noErr && filePos)
        *filePos = SInt32(std::min<SInt64>(position, INT32_MAX));
    return err;
}

// The offset is signed and is widened to 64 bits with its sign, so modes that count backwards keep
// working.
OSErr SetFPos(FSIORefNum refNum, SInt16 posMode, SInt32 posOff)
{
    return FSSetForkPosition(refNum, UInt16(posMode), posOff);
}

OSErr GetEOF(FSIORefNum refNum, SInt32* logEOF)
{
    SInt64 size = 0;
    OSErr err = FSGetForkSize(refNum, &size);
    // Clamped in the same way as in GetFPos; callers that handle forks beyond 2 GB need
    // FSGetForkSize.
    if (err == noErr && logEOF)
        *logEOF = SInt32(std::min<SInt64>(size, INT32_MAX));
    return err;
}

// The old call takes an absolute length, hence the fixed fsFromStart mode.
OSErr SetEOF(FSIORefNum refNum, SInt32 logEOF)
{
    return FSSetForkSize(refNum, fsFromStart, logEOF);
}

OSErr PBFlushFileSync(ParmBlkPtr paramBlock)
{
    if (!paramBlock)
        return paramErr;
    // Parameter block calls report their result twice, in ioResult and as the return value, and
    // the two must agree.
    paramBlock->ioParam.ioResult = FSFlushFork(paramBlock->ioParam.ioRefNum);
    return paramBlock->ioParam.ioResult;
}

OSErr PBGetCatInfoSync(CInfoPBPtr paramBlock)
{
    if (!paramBlock)
        return paramErr;
    DirInfo& block = paramBlock->dirInfo;
    std::string path;
    // A negative index asks about the directory given by ioDrDirID itself, so it is resolved
    // without a name. Other index values are not supported and give paramErr.
    OSErr err = block.ioFDirIndex < 0 ? FileItems::ResolveSpec(block.ioVRefNum, block.ioDrDirID, nullptr, &path)
                                      : OSErr(paramErr);
    if (err == noErr) {
        FSSpec spec;
        FileItems::MakeSpec(path, &spec);
        // The spec of a directory holds its parent's id and its own name, which are just the
        // values asked for. On an error none of these fields change and only ioResult is set.
        block.ioDrParID = spec.parID;
        block.ioVRefNum = spec.vRefNum;
        if (block.ioNamePtr)
            std::memcpy(block.ioNamePtr, spec.name, spec.name[0] + 1);
    }
    block.ioResult = err;
    return err;
}

OSErr FSGetVolumeInfo(FSVolumeRefNum volume, ItemCount volumeIndex, FSVolumeRefNum* actualVolume,
    FSVolumeInfoBitmap whichInfo, FSVolumeInfo* info, HFSUniStr255* volumeName, FSRef* rootDirectory)
{
    // There is a single volume, reached by index 1 or by its reference number with index 0. Index
    // 2 gives nsvErr, which ends a loop that counts the index up.
    if (volumeIndex > 1 || (volumeIndex == 0 && volume != kFSVolumeRefNum))
        return nsvErr;
    if (whichInfo != kFSVolInfoNone && info) {
        struct statvfs sizes;
        if (statvfs("/", &sizes) != 0)
            return toolbox::OSErrFromErrno(errno);
        // Widened before multiplying, so the product cannot overflow a narrower block count:
        // 2,000,000 blocks of 4096 bytes are 8,192,000,000 bytes. The counts are in units of
        // f_frsize, not f_bsize.
        info->totalBytes = UInt64(sizes.f_blocks) * sizes.f_frsize;
        // f_bavail counts the blocks open to ordinary users, which can be fewer than all free
        // blocks.
        info->freeBytes = UInt64(sizes.f_bavail) * sizes.f_frsize;
        info->filesystemID = 0;
        info->signature = 0x482B; // 'H+'
    }
    if (actualVolume)
        *actualVolume = kFSVolumeRefNum;
    if (volumeName)
        FileItems::MakeUnicodeName("/", volumeName);
    if (rootDirectory)
        FileItems::MakeRef("/", rootDirectory);
    return noErr;
}

OSErr FSMakeFSSpec(FSVolumeRefNum vRefNum, SInt32 dirID, ConstStr255Param fileName, FSSpec* spec)
{
    if (!spec)
        return paramErr;
    // Cleared first, so that errors other than fnfErr leave an empty spec instead of stale
    // contents.
    std::memset(spec, 0, sizeof(FSSpec));
    std::string path;
    OSErr err = FileItems::ResolveSpec(vRefNum, dirID, fileName, &path);
    // A missing file still yields a usable spec, since callers need one to create the file. They
    // must therefore treat fnfErr as an answer and not as a failure.
    if (err == noErr || err == fnfErr)
        FileItems::MakeSpec(path, spec);
    return err;
}

// Unlike FSMakeFSSpec, this passes fnfErr on without a result, so a reference is made only for an
// item that was found.
OSErr FSpMakeFSRef(const FSSpec* source, FSRef* newRef)
{
    std::string path;
    OSErr err = FileItems::PathOfSpec(source, &path);
    if (err == noErr && newRef)
        FileItems::MakeRef(path, newRef);
    return err;
}

// The script code is ignored. 0666 asks for read and write access for everyone and no execute
// access.
OSErr FSpCreate(const FSSpec* spec, OSType creator, OSType fileType, ScriptCode)
{
    return FSpCreateWithPermissions(spec, creator, fileType, 0666);
}

OSErr FSpDirCreate(const FSSpec* spec, ScriptCode, SInt32* createdDirID)
{
    std::string path;
    OSErr err = FileItems::PathOfSpec(spec, &path);
    // Success here means that the name is already taken. fnfErr is the outcome wanted, and path is
    // filled in that case too, so the code below can use it.
    if (err == noErr)
        return dupFNErr;
    if (err != fnfErr)
        return err;
    err = FileItems::Create(path, true);
    if (err == noErr && createdDirID)
        *createdDirID = SInt32(FileNodeTable::Shared().Intern(path));
    return err;
}

// The FSSpec counterpart of FSDeleteObject; both end in the same Delete.
OSErr FSpDelete(const FSSpec* spec)
{
    std::string path;
    OSErr err = FileItems::PathOfSpec(spec, &path);
    return err == noErr ? FileItems::Delete(path) : err;
}

OSErr FSpRename(const FSSpec* spec, ConstStr255Param newName)
{
    std::string path;
    std::string name;
    OSErr err = FileItems::PathOfSpec(spec, &path);
    // The new name arrives as a Mac Roman Pascal string and has to be converted before it can
    // become part of a path.
    if (err == noErr)
        err = FileItems::NameFromMacRoman(newName, &name);
    if (err != noErr)
        return err;
    std::string newPath = FileNodeTable::Join(FileNodeTable::ParentOf(path), name);
    return newPath == path ? OSErr(noErr) : FileItems::Move(path, newPath);
}

// dest names the folder that receives the item, not the item's new name; the item keeps its own
// name.
OSErr FSpCatMove(const FSSpec* source, const FSSpec* dest)
{
    std::string path;
    std::string folder;
    OSErr err = FileItems::PathOfSpec(source, &path);
    if (err == noErr)
        err = FileItems::PathOfSpec(dest, &folder);
    if (err == noErr)
        err = FileItems::CheckFolder(folder);
    if (err != noErr)
        return err;
    std::string newPath = FileNodeTable::Join(folder, FileNodeTable::NameOf(path));
    return newPath == path ? OSErr(noErr) : FileItems::Move(path, newPath);
}

// Both specs must lead to existing items, and nothing is exchanged unless both resolve.
OSErr FSpExchangeFiles(const FSSpec* source, const FSSpec* dest)
{
    std::string path1;
    std::string path2;
    OSErr err = FileItems::PathOfSpec(source, &path1);
    if (err == noErr)
        err = FileItems::PathOfSpec(dest, &path2);
    return err == noErr ? FileItems::Exchange(path1, path2) : err;
}

OSErr FSpGetFInfo(const FSSpec* spec, FInfo* fndrInfo)
{
    std::string path;
    // Resolving comes before the null check, so a missing file or a folder gives fnfErr even when
    // fndrInfo is null.
    OSErr err = ForkPathFromSpec(spec, &path);
    if (err != noErr)
        return err;
    if (!fndrInfo)
        return paramErr;
    FSCatalogInfo info;
    err = FileItems::GetCatalogInfo(path, kFSCatInfoFinderInfo, &info);
    // Only the leading sizeof(FInfo) bytes of the Finder information are handed out.
    if (err == noErr)
        std::memcpy(fndrInfo, info.finderInfo, sizeof(FInfo));
    return err;
}

OSErr FSpSetFInfo(const FSSpec* spec, const FInfo* fndrInfo)
{
    std::string path;
    OSErr err = ForkPathFromSpec(spec, &path);
    if (err != noErr)
        return err;
    if (!fndrInfo)
        return paramErr;
    FSCatalogInfo info;
    // The stored information is read first and the caller's FInfo laid over it, so the block
    // written back starts from what the file has. If the read fails, nothing is written.
    err = FileItems::GetCatalogInfo(path, kFSCatInfoFinderInfo, &info);
    if (err != noErr)
        return err;
    std::memcpy(info.finderInfo, fndrInfo, sizeof(FInfo));
    // The mask limits the change to the Finder information; the other fields of info were not
    // asked for and must not be used.
    return FileItems::SetCatalogInfo(path, kFSCatInfoFinderInfo, info);
}

OSErr FSpOpenDF(const FSSpec* spec, SInt8 permission, FSIORefNum* refNum)
{
    std::string path;
    OSErr err = ForkPathFromSpec(spec, &path);
    // The false selects the data fork. A folder has already been turned away with fnfErr by
    // ForkPathFromSpec.
    return err == noErr ? ForkTable::Shared().Open(path, false, permission, refNum) : err;
}

OSErr FSpOpenRF(const FSSpec* spec, SInt8 permission, FSIORefNum* refNum)
{
    std::string path;
    OSErr err = ForkPathFromSpec(spec, &path);
    // The same as FSpOpenDF with true for the resource fork.
    return err == noErr ? ForkTable::Shared().Open(path, true, permission, refNum) : err;
}

namespace toolbox {

OSErr ReplaceFile(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name, const void* bytes,
    ByteCount count, OSType fileType, OSType creator, FSRef* newRef)
{
    std::string path;
    OSErr err = ChildPath(parentRef, nameLength, name, &path);
    // Null bytes are allowed with a count of 0, which replaces the contents with nothing.
    if (err == noErr && !bytes && count > 0)
        err = paramErr;
    if (err == noErr)
        err = FileItems::Replace(path, bytes, count, fileType, creator);
    // Made only after the replacement succeeded, so newRef is untouched on an error.
    if (err == noErr && newRef)
        FileItems::MakeRef(path, newRef);
    return err;
}

// Takes an open fork's number instead of a name, so the fork table carries out the replacement.
OSErr ReplaceForkContents(FSIORefNum forkRefNum, const void* bytes, ByteCount count)
{
    return ForkTable::Shared().ReplaceContents(forkRefNum, bytes, count);
}

bool PathOfFSRef(const FSRef* ref, std::string* path)
{
    return FileItems::PathOf(ref, path) == noErr;
}

// Does not check that the item exists, unlike FSPathMakeRef. Relative paths are completed from the
// working folder of the moment, so a later change of that folder does not affect the reference.
void FSRefOfPath(const std::string& path, FSRef* ref)
{
    FileItems::MakeRef(FileNodeTable::Normalize(path), ref);
}

} // namespace toolbox
