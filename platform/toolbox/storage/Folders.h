/*
 * Declares two lookups of a folder by four-character type code, one answering with an FSRef, the
 * other with a volume number and directory id.
 */
#pragma once

// Folder Manager: the user's standard folders, laid out by the XDG conventions.

#include "toolbox/storage/Files.h"

// These values run without a gap because the volume check in Folders.cpp tests them as a range
// from first to last.
enum : FSVolumeRefNum {
    kOnSystemDisk = -32768,
    kOnAppropriateDisk = -32767,
    kSystemDomain = -32766,
    kLocalDomain = -32765,
    kNetworkDomain = -32764,
    kUserDomain = -32763,
    kClassicDomain = -32762
};

enum : Boolean { kDontCreateFolder = 0, kCreateFolder = 1 };

enum : OSType {
    kPreferencesFolderType = 'pref',
    kTemporaryFolderType = 'temp',
    kApplicationSupportFolderType = 'asup',
    kFrameworksFolderType = 'fram',
    kDocumentsFolderType = 'docs',
    kDesktopFolderType = 'desk',
    kCurrentUserFolderType = 'cusr'
};

OSErr FSFindFolder(FSVolumeRefNum vRefNum, OSType folderType, Boolean createFolder, FSRef* foundRef);
OSErr FindFolder(
    FSVolumeRefNum vRefNum, OSType folderType, Boolean createFolder, FSVolumeRefNum* foundVRefNum, SInt32* foundDirID);
