#pragma once

// Resource Manager: resource files in the classic layout, opened into a chain, with resources found by
// type and id.
//
// Every opened file goes on top of the chain and becomes the current file. GetResource and its relatives
// search from the current file down to the oldest one; the Get1 calls look in the current file only. The
// base of the chain is the system file (reference number 0), which holds no resources here. A resource's
// handle comes from the Memory Manager with its resource bit set; asking for the same resource again gives
// the same handle until it is released or detached. ResError answers the result of the last call.

#include "toolbox/base/MacTypes.h"
#include "toolbox/storage/Files.h"

// Resource attributes.
enum {
    resSysRefBit = 7,
    resSysHeapBit = 6,
    resPurgeableBit = 5,
    resLockedBit = 4,
    resProtectedBit = 3,
    resPreloadBit = 2,
    resChangedBit = 1,
    resSysHeap = 64,
    resPurgeable = 32,
    resLocked = 16,
    resProtected = 8,
    resPreload = 4,
    resChanged = 2
};

// Resource file attributes.
enum { mapReadOnlyBit = 7, mapCompactBit = 6, mapChangedBit = 5, mapReadOnly = 128, mapCompact = 64, mapChanged = 32 };

enum { kResFileNotOpened = -1, kSystemResFile = 0 };

// Opening and creating resource files. The FS...ResourceFile calls take the name of the fork that holds the
// resources (FSGetDataForkName or FSGetResourceForkName); the others use the resource fork.
ResFileRefNum FSOpenResFile(const FSRef* ref, SInt8 permission);
ResFileRefNum FSpOpenResFile(const FSSpec* spec, SInt8 permission);
OSErr FSOpenResourceFile(
    const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName, SInt8 permissions, ResFileRefNum* refNum);
void FSpCreateResFile(const FSSpec* spec, OSType creator, OSType fileType, ScriptCode scriptTag);
OSErr FSCreateResourceFile(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
    FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, UniCharCount forkNameLength,
    const UniChar* forkName, FSRef* newRef, FSSpec* newSpec);
OSErr FSCreateResourceFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName, UInt32 flags);

// The chain.
void CloseResFile(ResFileRefNum refNum);
void UseResFile(ResFileRefNum refNum);
ResFileRefNum CurResFile();
ResFileRefNum HomeResFile(Handle theResource);
void UpdateResFile(ResFileRefNum refNum);
ResFileAttributes GetResFileAttrs(ResFileRefNum refNum);
void SetResFileAttrs(ResFileRefNum refNum, ResFileAttributes attrs);
OSErr ResError();
void SetResLoad(Boolean load);

// Finding resources.
Handle GetResource(ResType theType, ResID theID);
Handle Get1Resource(ResType theType, ResID theID);
Handle GetNamedResource(ResType theType, ConstStr255Param name);
Handle Get1NamedResource(ResType theType, ConstStr255Param name);
ResourceCount CountResources(ResType theType);
ResourceCount Count1Resources(ResType theType);
Handle GetIndResource(ResType theType, ResourceIndex index);
Handle Get1IndResource(ResType theType, ResourceIndex index);
ResourceCount CountTypes();
ResourceCount Count1Types();
void GetIndType(ResType* theType, ResourceIndex index);
void Get1IndType(ResType* theType, ResourceIndex index);
ResID UniqueID(ResType theType);
ResID Unique1ID(ResType theType);

// One resource.
void GetResInfo(Handle theResource, ResID* theID, ResType* theType, Str255 name);
void SetResInfo(Handle theResource, ResID theID, ConstStr255Param name);
ResAttributes GetResAttrs(Handle theResource);
void SetResAttrs(Handle theResource, ResAttributes attrs);
long GetResourceSizeOnDisk(Handle theResource);
long GetMaxResourceSize(Handle theResource);
void LoadResource(Handle theResource);
void ReleaseResource(Handle theResource);
void DetachResource(Handle theResource);

// Changing resource files.
void AddResource(Handle theData, ResType theType, ResID theID, ConstStr255Param name);
void RemoveResource(Handle theResource);
void ChangedResource(Handle theResource);
void WriteResource(Handle theResource);

// Strings: item index (from 1) of the 'STR#' list strListID, and the 'STR ' resource stringID.
void GetIndString(Str255 theString, SInt16 strListID, SInt16 index);
StringHandle GetString(SInt16 stringID);
