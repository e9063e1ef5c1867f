#include "toolbox/storage/MoreFilesExtras.h"

#include "toolbox/base/MacErrors.h"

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
