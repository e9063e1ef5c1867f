#pragma once

// File Manager over POSIX files.
//
// An FSRef names an existing item by a key into a process-wide table of absolute paths; the key of a
// path never changes for the life of the process, and it doubles as the item's node id (the folder's
// directory id in an FSSpec). The whole file system is one volume whose root folder has id 2.
//
// A file's Finder information (type, creator, flags) and its resource fork live in an AppleDouble
// companion "._name" beside it; listings hide those companions, and deleting, renaming, moving and
// exchanging a file carry its companion along.

#include "toolbox/base/MacTypes.h"

#include <string>

typedef SInt16 FSVolumeRefNum;
typedef SInt16 FSIORefNum;
typedef UInt32 FSCatalogInfoBitmap;
typedef UInt32 FSIteratorFlags;
typedef UInt32 TextEncoding;
typedef struct OpaqueFSIterator* FSIterator;

enum : TextEncoding { kTextEncodingUnknown = 0xFFFF };

enum {
    fsRtParID = 1, // the parent of the root folder
    fsRtDirID = 2 // the root folder
};

// The one volume, as FSSpec and catalog information give it.
enum : FSVolumeRefNum { kFSVolumeRefNum = -100 };

struct FSRef {
    UInt8 hidden[80];
};
typedef FSRef* FSRefPtr;

struct FSSpec {
    FSVolumeRefNum vRefNum;
    SInt32 parID;
    Str63 name; // Mac Roman; at most 31 characters
};
typedef FSSpec* FSSpecPtr;

struct HFSUniStr255 {
    UInt16 length;
    UniChar unicode[255];
};
typedef const HFSUniStr255* ConstHFSUniStr255Param;

// Seconds since 1904-01-01 UTC (48 bits) and a 16-bit fraction of a second.
struct UTCDateTime {
    UInt16 highSeconds;
    UInt32 lowSeconds;
    UInt16 fraction;
};

// Finder information, in host byte order in memory (big-endian in the companion file).
struct FileInfo {
    OSType fileType;
    OSType fileCreator;
    UInt16 finderFlags;
    Point location;
    UInt16 reservedField;
};

struct FolderInfo {
    Rect windowBounds;
    UInt16 finderFlags;
    Point location;
    UInt16 reservedField;
};

struct ExtendedFileInfo {
    SInt16 reserved1[4];
    UInt16 extendedFinderFlags;
    SInt16 reserved2;
    SInt32 putAwayFolderID;
};

struct ExtendedFolderInfo {
    Point scrollPosition;
    SInt32 reserved1;
    UInt16 extendedFinderFlags;
    SInt16 reserved2;
    SInt32 putAwayFolderID;
};

struct FInfo {
    OSType fdType;
    OSType fdCreator;
    UInt16 fdFlags;
    Point fdLocation;
    SInt16 fdFldr;
};

struct FXInfo {
    SInt16 fdIconID;
    SInt16 fdReserved[3];
    SInt8 fdScript;
    SInt8 fdXFlags;
    SInt16 fdComment;
    SInt32 fdPutAway;
};

// Finder flags.
enum : UInt16 {
    kIsOnDesk = 0x0001,
    kColor = 0x000E,
    kIsShared = 0x0040,
    kHasNoINITs = 0x0080,
    kHasBeenInited = 0x0100,
    kHasCustomIcon = 0x0400,
    kIsStationery = 0x0800,
    kNameLocked = 0x1000,
    kHasBundle = 0x2000,
    kIsInvisible = 0x4000,
    kIsAlias = 0x8000
};

struct FSPermissionInfo {
    UInt32 userID;
    UInt32 groupID;
    UInt8 reserved1;
    UInt8 userAccess;
    UInt16 mode;
    UInt32 reserved2;
};

struct FSCatalogInfo {
    UInt16 nodeFlags;
    FSVolumeRefNum volume;
    UInt32 parentDirID;
    UInt32 nodeID;
    UInt8 sharingFlags;
    UInt8 userPrivileges;
    UInt8 reserved1;
    UInt8 reserved2;
    UTCDateTime createDate;
    UTCDateTime contentModDate;
    UTCDateTime attributeModDate;
    UTCDateTime accessDate;
    UTCDateTime backupDate;
    UInt32 permissions[4]; // an FSPermissionInfo
    UInt8 finderInfo[16]; // a FileInfo or FolderInfo
    UInt8 extFinderInfo[16]; // an ExtendedFileInfo or ExtendedFolderInfo
    UInt64 dataLogicalSize;
    UInt64 dataPhysicalSize;
    UInt64 rsrcLogicalSize;
    UInt64 rsrcPhysicalSize;
    UInt32 valence;
    TextEncoding textEncodingHint;
};
typedef FSCatalogInfo* FSCatalogInfoPtr;

enum : FSCatalogInfoBitmap {
    kFSCatInfoNone = 0x00000000,
    kFSCatInfoTextEncoding = 0x00000001,
    kFSCatInfoNodeFlags = 0x00000002,
    kFSCatInfoVolume = 0x00000004,
    kFSCatInfoParentDirID = 0x00000008,
    kFSCatInfoNodeID = 0x00000010,
    kFSCatInfoCreateDate = 0x00000020,
    kFSCatInfoContentMod = 0x00000040,
    kFSCatInfoAttrMod = 0x00000080,
    kFSCatInfoAccessDate = 0x00000100,
    kFSCatInfoBackupDate = 0x00000200,
    kFSCatInfoPermissions = 0x00000400,
    kFSCatInfoFinderInfo = 0x00000800,
    kFSCatInfoFinderXInfo = 0x00001000,
    kFSCatInfoValence = 0x00002000,
    kFSCatInfoDataSizes = 0x00004000,
    kFSCatInfoRsrcSizes = 0x00008000,
    kFSCatInfoSharingFlags = 0x00010000,
    kFSCatInfoUserPrivs = 0x00020000,
    kFSCatInfoUserAccess = 0x00080000,
    kFSCatInfoAllDates = 0x000003E0,
    kFSCatInfoGettableInfo = 0x0003FFFF,
    kFSCatInfoSettableInfo = 0x00001FE3
};

enum : UInt16 {
    kFSNodeLockedBit = 0,
    kFSNodeLockedMask = 0x0001,
    kFSNodeResOpenBit = 2,
    kFSNodeResOpenMask = 0x0004,
    kFSNodeDataOpenBit = 3,
    kFSNodeDataOpenMask = 0x0008,
    kFSNodeIsDirectoryBit = 4,
    kFSNodeIsDirectoryMask = 0x0010,
    kFSNodeForkOpenBit = 7,
    kFSNodeForkOpenMask = 0x0080
};

enum : FSIteratorFlags { kFSIterateFlat = 0, kFSIterateSubtree = 1, kFSIterateDelete = 2 };

// Fork access permissions.
enum : SInt8 { fsCurPerm = 0x00, fsRdPerm = 0x01, fsWrPerm = 0x02, fsRdWrPerm = 0x03, fsRdWrShPerm = 0x04 };

// Position modes (the low two bits; cache hints above them are accepted and ignored).
enum : UInt16 {
    fsAtMark = 0,
    fsFromStart = 1,
    fsFromLEOF = 2,
    fsFromMark = 3,
    pleaseCacheMask = 0x0010,
    noCacheMask = 0x0020,
    rdVerifyMask = 0x0040
};

// Items and paths.
OSErr FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory);
OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize);
OSErr FSMakeFSRefUnicode(
    const FSRef* parentRef, UniCharCount nameLength, const UniChar* name, TextEncoding textEncodingHint, FSRef* newRef);
OSErr FSCompareFSRefs(const FSRef* ref1, const FSRef* ref2);
OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
    HFSUniStr255* outName, FSSpec* fsSpec, FSRef* parentRef);
OSErr FSSetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo);
OSErr FSCreateFileUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
    FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef, FSSpec* newSpec);
OSErr FSCreateDirectoryUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
    FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef, FSSpec* newSpec, UInt32* newDirID);
OSErr FSDeleteObject(const FSRef* ref);
// Deletes like FSDeleteObject, but a file that is open loses its name (and companion) at once, its open forks
// keeping the data until they are closed; so does a folder whose open files have lost theirs.
OSErr FSDeleteObjectEvenIfOpen(const FSRef* ref);
OSErr FSRenameUnicode(
    const FSRef* ref, UniCharCount nameLength, const UniChar* name, TextEncoding textEncodingHint, FSRef* newRef);
OSErr FSMoveObject(const FSRef* ref, const FSRef* destDirectory, FSRef* newRef);
OSErr FSExchangeObjects(const FSRef* ref, const FSRef* destRef);

// Folder listing, in name order; companions are not listed.
OSErr FSOpenIterator(const FSRef* container, FSIteratorFlags iteratorFlags, FSIterator* iterator);
OSErr FSCloseIterator(FSIterator iterator);
OSErr FSGetCatalogInfoBulk(FSIterator iterator, ItemCount maximumObjects, ItemCount* actualObjects,
    Boolean* containerChanged, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfos, FSRef* refs, FSSpec* specs,
    HFSUniStr255* names);

// Forks.
OSErr FSGetDataForkName(HFSUniStr255* dataForkName);
OSErr FSGetResourceForkName(HFSUniStr255* resourceForkName);
OSErr FSOpenFork(
    const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName, SInt8 permissions, FSIORefNum* forkRefNum);
OSErr FSReadFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
    void* buffer, ByteCount* actualCount);
OSErr FSWriteFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
    const void* buffer, ByteCount* actualCount);
OSErr FSGetForkPosition(FSIORefNum forkRefNum, SInt64* position);
OSErr FSSetForkPosition(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset);
OSErr FSGetForkSize(FSIORefNum forkRefNum, SInt64* forkSize);
OSErr FSSetForkSize(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset);
OSErr FSFlushFork(FSIORefNum forkRefNum);
OSErr FSCloseFork(FSIORefNum forkRefNum);

// The classic calls on an open fork (32-bit counts and positions).
OSErr FSRead(FSIORefNum refNum, SInt32* count, void* buffPtr);
OSErr FSWrite(FSIORefNum refNum, SInt32* count, const void* buffPtr);
OSErr FSClose(FSIORefNum refNum);
OSErr GetFPos(FSIORefNum refNum, SInt32* filePos);
OSErr SetFPos(FSIORefNum refNum, SInt16 posMode, SInt32 posOff);
OSErr GetEOF(FSIORefNum refNum, SInt32* logEOF);
OSErr SetEOF(FSIORefNum refNum, SInt32 logEOF);

// Parameter blocks, as far as the system fills them in.
struct IOParam {
    OSErr ioResult;
    StringPtr ioNamePtr;
    FSVolumeRefNum ioVRefNum;
    FSIORefNum ioRefNum;
};

union ParamBlockRec {
    IOParam ioParam;
};
typedef ParamBlockRec* ParmBlkPtr;

OSErr PBFlushFileSync(ParmBlkPtr paramBlock);

// Catalog information of a folder by directory id (ioFDirIndex -1); the only form the system asks for.
struct DirInfo {
    OSErr ioResult;
    StringPtr ioNamePtr; // receives the folder's name when not null
    FSVolumeRefNum ioVRefNum;
    SInt16 ioFDirIndex;
    SInt32 ioDrDirID;
    SInt32 ioDrParID; // out: the folder's parent
};

union CInfoPBRec {
    DirInfo dirInfo;
};
typedef CInfoPBRec* CInfoPBPtr;

OSErr PBGetCatInfoSync(CInfoPBPtr paramBlock);

// Volumes.
typedef UInt32 FSVolumeInfoBitmap;
enum : FSVolumeInfoBitmap { kFSVolInfoNone = 0, kFSVolInfoSizes = 0x0040, kFSVolInfoFSInfo = 0x4000 };

// The one volume answers as an HFS Plus volume of the size of the file system that holds the root.
struct FSVolumeInfo {
    UInt64 totalBytes;
    UInt64 freeBytes;
    UInt16 filesystemID;
    UInt16 signature;
};

OSErr FSGetVolumeInfo(FSVolumeRefNum volume, ItemCount volumeIndex, FSVolumeRefNum* actualVolume,
    FSVolumeInfoBitmap whichInfo, FSVolumeInfo* info, HFSUniStr255* volumeName, FSRef* rootDirectory);

// FSSpec calls. Names are Mac Roman; a name that is longer than 31 characters or has no Mac Roman form
// is shortened to a unique name ending in "#" and the item's node id in hex, which these calls accept.
OSErr FSMakeFSSpec(FSVolumeRefNum vRefNum, SInt32 dirID, ConstStr255Param fileName, FSSpec* spec);
OSErr FSpMakeFSRef(const FSSpec* source, FSRef* newRef);
OSErr FSpCreate(const FSSpec* spec, OSType creator, OSType fileType, ScriptCode scriptTag);
OSErr FSpDirCreate(const FSSpec* spec, ScriptCode scriptTag, SInt32* createdDirID);
OSErr FSpDelete(const FSSpec* spec);
OSErr FSpRename(const FSSpec* spec, ConstStr255Param newName);
OSErr FSpCatMove(const FSSpec* source, const FSSpec* dest);
OSErr FSpExchangeFiles(const FSSpec* source, const FSSpec* dest);
OSErr FSpGetFInfo(const FSSpec* spec, FInfo* fndrInfo);
OSErr FSpSetFInfo(const FSSpec* spec, const FInfo* fndrInfo);
OSErr FSpOpenDF(const FSSpec* spec, SInt8 permission, FSIORefNum* refNum);
OSErr FSpOpenRF(const FSSpec* spec, SInt8 permission, FSIORefNum* refNum);

namespace toolbox {

// Replaces the file of a name in a folder as a whole, or creates it, carrying the type and creator given and
// no resource fork. The new file is written beside the old one and renamed over it (see FileReplacement), so that
// a failure or a kill at any moment leaves the old file or the new one, whole and typed; notAFileErr for a folder.
OSErr ReplaceFile(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name, const void* bytes,
    ByteCount count, OSType fileType, OSType creator, FSRef* newRef);
// Replaces the whole contents of an open fork the same way, written through to disk before it returns: a data
// fork by a new file (the forks open on the old one follow it), a resource fork by a new companion.
OSErr ReplaceForkContents(FSIORefNum forkRefNum, const void* bytes, ByteCount count);

// The absolute POSIX path an FSRef names (empty for a bad FSRef); for the other stand-ins.
bool PathOfFSRef(const FSRef* ref, std::string* path);
// An FSRef for an absolute path, whether or not the item exists.
void FSRefOfPath(const std::string& path, FSRef* ref);

} // namespace toolbox
