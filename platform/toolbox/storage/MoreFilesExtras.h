#pragma once

// The MoreFiles and MoreFilesX calls the system uses, over the File Manager.

#include "toolbox/storage/Files.h"

// Swaps the contents, Finder information and resource forks of two files; each reference still names
// the same path afterwards (so the new references equal the old ones).
OSErr FSExchangeObjectsCompat(const FSRef* sourceRef, const FSRef* destRef, FSRef* newSourceRef, FSRef* newDestRef);
OSErr FSChangeCreatorType(const FSRef* ref, OSType fileCreator, OSType fileType);
OSErr FSGetForkSizes(const FSRef* ref, UInt64* dataLogicalSize, UInt64* rsrcLogicalSize);
OSErr FSGetNodeID(const FSRef* ref, long* nodeID, Boolean* isDirectory);
OSErr FSGetVRefNum(const FSRef* ref, FSVolumeRefNum* vRefNum);
OSErr FSpGetDirectoryID(const FSSpec* spec, long* theDirID, Boolean* isDirectory);
// FSpCreate for a file that has these permissions (less the umask) from the moment it exists: a file that is to
// hold what other accounts must not read is never open to them, not even while it is still empty.
OSErr FSpCreateWithPermissions(const FSSpec* spec, OSType creator, OSType fileType, UInt16 mode);
// Copies a file, both forks and its Finder information, to a new file of the given name in the folder destFolder
// names; dupFNErr when that name is taken. The copy is made with the source's permissions (less the umask), so a
// private file's copy is private too. A copy that fails halfway is deleted again.
OSErr FSpFileCopy(const FSSpec* source, const FSSpec* destFolder, ConstStr255Param copyName);
