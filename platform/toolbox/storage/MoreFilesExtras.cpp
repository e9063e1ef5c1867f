#include "toolbox/storage/MoreFilesExtras.h"

#include "toolbox/base/MacErrors.h"
#include "toolbox/base/PosixError.h"
#include "toolbox/storage/FileItems.h"

#include <cerrno>
#include <sys/stat.h>
#include <vector>

OSErr FSExchangeObjectsCompat(const FSRef* sourceRef, const FSRef* destRef, FSRef* newSourceRef, FSRef* newDestRef)
{
    OSErr err = FSExchangeObjects(sourceRef, destRef);
    if (err != noErr)
        return err;
    if (newSourceRef)
        *newSourceRef = *sourceRef;
    if (newDestRef)
        *newDestRef = *destRef;
    return noErr;
}

OSErr FSChangeCreatorType(const FSRef* ref, OSType fileCreator, OSType fileType)
{
    FSCatalogInfo info;
    OSErr err = FSGetCatalogInfo(ref, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr);
    if (err != noErr)
        return err;
    if (info.nodeFlags & kFSNodeIsDirectoryMask)
        return notAFileErr;
    FileInfo* finder = reinterpret_cast<FileInfo*>(info.finderInfo);
    finder->fileCreator = fileCreator;
    finder->fileType = fileType;
    return FSSetCatalogInfo(ref, kFSCatInfoFinderInfo, &info);
}

OSErr FSGetForkSizes(const FSRef* ref, UInt64* dataLogicalSize, UInt64* rsrcLogicalSize)
{
    FSCatalogInfo info;
    OSErr err = FSGetCatalogInfo(
        ref, kFSCatInfoNodeFlags | kFSCatInfoDataSizes | kFSCatInfoRsrcSizes, &info, nullptr, nullptr, nullptr);
    if (err != noErr)
        return err;
    if (info.nodeFlags & kFSNodeIsDirectoryMask)
        return notAFileErr;
    if (dataLogicalSize)
        *dataLogicalSize = info.dataLogicalSize;
    if (rsrcLogicalSize)
        *rsrcLogicalSize = info.rsrcLogicalSize;
    return noErr;
}

OSErr FSGetNodeID(const FSRef* ref, long* nodeID, Boolean* isDirectory)
{
    FSCatalogInfo info;
    OSErr err = FSGetCatalogInfo(ref, kFSCatInfoNodeFlags | kFSCatInfoNodeID, &info, nullptr, nullptr, nullptr);
    if (err != noErr)
        return err;
    if (nodeID)
        *nodeID = long(info.nodeID);
    if (isDirectory)
        *isDirectory = (info.nodeFlags & kFSNodeIsDirectoryMask) != 0;
    return noErr;
}

OSErr FSGetVRefNum(const FSRef* ref, FSVolumeRefNum* vRefNum)
{
    FSCatalogInfo info;
    OSErr err = FSGetCatalogInfo(ref, kFSCatInfoVolume, &info, nullptr, nullptr, nullptr);
    if (err == noErr && vRefNum)
        *vRefNum = info.volume;
    return err;
}

OSErr FSpGetDirectoryID(const FSSpec* spec, long* theDirID, Boolean* isDirectory)
{
    FSRef ref;
    OSErr err = FSpMakeFSRef(spec, &ref);
    return err == noErr ? FSGetNodeID(&ref, theDirID, isDirectory) : err;
}

namespace {

using ForkOpener = OSErr (*)(const FSSpec*, SInt8, FSIORefNum*);

OSErr ReadWholeFork(const FSSpec* spec, ForkOpener open, std::vector<UInt8>* bytes)
{
    FSIORefNum fork = 0;
    OSErr err = open(spec, fsRdPerm, &fork);
    if (err != noErr)
        return err;
    SInt32 length = 0;
    err = GetEOF(fork, &length);
    if (err == noErr) {
        bytes->resize(size_t(length));
        SInt32 count = length;
        if (length > 0)
            err = FSRead(fork, &count, bytes->data());
    }
    OSErr closed = FSClose(fork);
    return err != noErr ? err : closed;
}

OSErr WriteWholeFork(const FSSpec* spec, ForkOpener open, const std::vector<UInt8>& bytes)
{
    if (bytes.empty())
        return noErr;
    FSIORefNum fork = 0;
    OSErr err = open(spec, fsRdWrPerm, &fork);
    if (err != noErr)
        return err;
    SInt32 count = SInt32(bytes.size());
    err = FSWrite(fork, &count, bytes.data());
    OSErr closed = FSClose(fork);
    return err != noErr ? err : closed;
}

OSErr CopyForks(const FSSpec* source, const FSSpec* copy)
{
    std::vector<UInt8> data;
    std::vector<UInt8> resources;
    FInfo finder;
    OSErr err = ReadWholeFork(source, FSpOpenDF, &data);
    if (err == noErr)
        err = ReadWholeFork(source, FSpOpenRF, &resources);
    if (err == noErr)
        err = FSpGetFInfo(source, &finder);
    if (err == noErr)
        err = WriteWholeFork(copy, FSpOpenDF, data);
    if (err == noErr)
        err = WriteWholeFork(copy, FSpOpenRF, resources);
    if (err == noErr)
        err = FSpSetFInfo(copy, &finder);
    return err;
}

} // namespace

OSErr FSpCreateWithPermissions(const FSSpec* spec, OSType creator, OSType fileType, UInt16 mode)
{
    std::string path;
    OSErr err = toolbox::FileItems::PathOfSpec(spec, &path);
    if (err == noErr)
        return dupFNErr;
    if (err != fnfErr)
        return err;
    err = toolbox::FileItems::Create(path, false, mode_t(mode & 07777));
    if (err == noErr && (creator || fileType))
        err = toolbox::FileItems::SetTypeAndCreator(path, fileType, creator);
    return err;
}

OSErr FSpFileCopy(const FSSpec* source, const FSSpec* destFolder, ConstStr255Param copyName)
{
    long folderID = 0;
    Boolean isDirectory = false;
    OSErr err = FSpGetDirectoryID(destFolder, &folderID, &isDirectory);
    if (err != noErr)
        return err;
    if (!isDirectory)
        return dirNFErr;
    FSSpec copy;
    err = FSMakeFSSpec(destFolder->vRefNum, SInt32(folderID), copyName, &copy);
    if (err == noErr)
        return dupFNErr;
    if (err != fnfErr)
        return err;
    std::string sourcePath;
    struct stat sourceInfo;
    err = toolbox::FileItems::PathOfSpec(source, &sourcePath);
    if (err != noErr)
        return err;
    // The permissions of what is copied: the file a link leads to, whose forks are read.
    if (stat(sourcePath.c_str(), &sourceInfo) != 0)
        return toolbox::OSErrFromErrno(errno);
    constexpr OSType kNoParticularType = 0x3F3F3F3F; // four question marks, spelt out: "??'" is a trigraph
    err = FSpCreateWithPermissions(&copy, kNoParticularType, kNoParticularType, UInt16(sourceInfo.st_mode & 0777));
    if (err != noErr)
        return err;
    err = CopyForks(source, &copy);
    if (err != noErr)
        FSpDelete(&copy);
    return err;
}
