#pragma once

// Alias Manager. An alias record holds the absolute path of its target; an alias file is a symbolic link.
//
// The record is flattened (big-endian) so that it can be stored: user type (4 bytes), total size
// (2 bytes), format (2 bytes), path length (2 bytes), then the path in UTF-8. Read the size with
// GetAliasSize.

#include "toolbox/storage/Files.h"

struct AliasRecord {
    UInt8 userType[4];
    UInt8 aliasSize[2];
};
typedef AliasRecord* AliasPtr;
typedef AliasPtr* AliasHandle;

typedef SInt16 AliasInfoType;
enum : AliasInfoType { asiZoneName = -3, asiServerName = -2, asiVolumeName = -1, asiAliasName = 0, asiParentName = 1 };

enum : unsigned long { kResolveAliasFileNoUI = 0x00000001 };

OSErr FSNewAlias(const FSRef* fromFile, const FSRef* target, AliasHandle* inAlias);
OSErr FSNewAliasMinimal(const FSRef* target, AliasHandle* inAlias);
OSErr NewAlias(const FSSpec* fromFile, const FSSpec* target, AliasHandle* alias);
OSErr FSResolveAlias(const FSRef* fromFile, AliasHandle alias, FSRef* target, Boolean* wasChanged);
OSErr FSResolveAliasWithMountFlags(
    const FSRef* fromFile, AliasHandle inAlias, FSRef* target, Boolean* wasChanged, unsigned long mountFlags);
OSErr ResolveAlias(const FSSpec* fromFile, AliasHandle alias, FSSpec* target, Boolean* wasChanged);
// index 0 the target's name, 1 its folder's, n the n-th folder up; asiVolumeName the volume's.
OSErr GetAliasInfo(AliasHandle alias, AliasInfoType index, Str63 theString);
Size GetAliasSize(AliasHandle alias);

OSErr FSIsAliasFile(const FSRef* fileRef, Boolean* aliasFileFlag, Boolean* folderFlag);
OSErr FSResolveAliasFile(FSRef* theRef, Boolean resolveAliasChains, Boolean* targetIsFolder, Boolean* wasAliased);
OSErr FSResolveAliasFileWithMountFlags(
    FSRef* theRef, Boolean resolveAliasChains, Boolean* targetIsFolder, Boolean* wasAliased, unsigned long mountFlags);
