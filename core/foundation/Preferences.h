#pragma once

// The preference manager: settings that outlive a run of the application are records (a resource of a type and a
// 16-bit id) in resource files of type 'pref' and the application's creator. The files lie in the preferences folder,
// named by item 1 of STR# 166, inside the user's Preferences folder; items 2 to N are the names the preference file
// has had, the last being the current one. The machine file is the file of the current name in the preferences
// folder, the user file the one in the current preferences folder (a logged-in user's sub-folder, or the preferences
// folder itself). The record's type alone decides which of the two holds it. Main thread only.

#include "toolbox/storage/Files.h"

#include <functional>
#include <initializer_list>

// Passed to every read and write; the record type alone chooses the file.
typedef SInt16 PrefLevel;
enum : PrefLevel { kUserPrefLevel = 0, kMachinePrefLevel = 1 };

enum : OSType { kPrefFileType = 'pref' };
enum : SInt16 { kPrefNamesStringList = 166 };
// What a write answers when the preference file cannot be opened or created.
enum : SInt32 { kPrefFileUnavailable = -700 };
// The descriptors of the application's own panels: colours, new image windows, palettes, the time display.
enum : SInt16 {
    kColourPrefDescriptor = 129,
    kNewWindowPrefDescriptor = 130,
    kPalettePrefDescriptor = 131,
    kTimePrefDescriptor = 138
};

// The descriptor of a preference record and its panel ('pDSC', 82 bytes, big-endian in the resource).
struct prefInfo {
    SInt16 iconID;
    SInt16 prefID;
    SInt16 ditlID;
    SInt16 itemBase;
    SInt16 itemCount;
    ResType prefType;
    UInt32 attributes;
    Str63 name;
};

// The current preferences folder (0: not yet looked up) and its volume.
extern SInt32 gQuorvexPrefsDirID;
extern FSVolumeRefNum gQuorvexPrefsVolume;
// How many preference files are open through OpenPrefResourceFile: 0 or 1.
extern SInt16 gPrefFileStatus;

// A detached copy of the record, which belongs to the caller; null when it is in neither its file nor any other
// preference file of the current preferences folder.
Handle GetPrefResource(ResType type, SInt16 id, PrefLevel level);
// Writes the handle as the record, replacing one of the same type and id; the handle then belongs to the
// preference manager. 0 on success and for a null handle (nothing written); kPrefFileUnavailable when the file
// cannot be opened, the caller keeping its handle. A resource error while writing (a full disk) raises it as a
// failure, the handle disposed of. A record that cannot be written leaves the one stored before it, and says so
// in the session log. A record stored already with the same bytes leaves the file unwritten.
SInt32 UpdateOrAddPrefResource(ResType type, SInt16 id, Handle data, PrefLevel level);
// The same, answering a resource error instead of raising it; on any error the caller keeps its handle.
SInt32 TryUpdateOrAddPrefResource(ResType type, SInt16 id, Handle data, PrefLevel level);
// Removes from the type's file every record of the type whose id remove answers true for; 0, or
// kPrefFileUnavailable when the file cannot be opened. A resource error raises it as a failure.
SInt32 RemovePrefResources(ResType type, const std::function<bool(SInt16 id)>& remove, PrefLevel level);
SInt16 UpdateOrAddPrefResMakingFile(ResType type, SInt16 id, Handle data, PrefLevel level);
// Writes the record into the named preference file of the current preferences folder, creating the file, and
// removes it from the user file (an empty name is UpdateOrAddPrefResource).
SInt16 UpdateOrAddPrefToFile(ResType type, SInt16 id, Handle data, ConstStr255Param fileName, PrefLevel level);
// The record that descriptor names, read from its file only.
Handle GetDescribedPref(SInt16 descriptorID, PrefLevel level);
// resNotFound when the descriptor is missing from the resource chain, badExtResource when it is too short.
SInt16 GetPrefDescriptor(SInt16 descriptorID, prefInfo* info);
// The first four bytes of the record as a big-endian integer; the default when it is missing or shorter.
SInt32 ReadSInt32Pref(ResType type, SInt16 id, SInt32 defaultValue, PrefLevel level);
SInt32 WriteSInt32Pref(ResType type, SInt16 id, SInt32 value, PrefLevel level);

// Opens (creating as needed) the machine or the user preference file as the current resource file and answers its
// reference number, or -1 with the former current file restored. Only one may be open at a time.
SInt16 OpenPrefResourceFile(FSSpec* fileSpec, Boolean machine);
void ClosePrefsFile(SInt16 refNum);
// In the current resource file: the handle replaces any resource of that type and id, is written and released.
// When it cannot be written the file keeps the resource it had, and the error is raised as a failure.
void ReplaceResource(ResType type, SInt16 id, Handle data);

OSErr GetPrefsFolderSpec(FSSpec* folder);
OSErr GetMainPrefsFolderSpec(FSSpec* folder);
// The preference file to open in a folder: the newest name that exists, copied to the current name when older.
// False, with the current name in the folder, when there is none or the copy failed.
Boolean GetLatestPrefFile(FSSpec* file, const FSSpec* folder, SInt32 folderID);
// Moves a preference file left in the parent folder into the preferences folder there.
OSErr MovePrefsFileToFolder(FSVolumeRefNum volume, SInt32 parentID, SInt32 folderID);
// Whether the name is one the preference file has had (STR# 166 items 2 to N), whatever its case.
Boolean IsMainPrefFile(ConstStr255Param name);

// Calls visit with the node flags and Finder information of each item of the folder, one level deep, until it
// answers false; the error of opening the folder, else noErr.
OSErr VisitFolderItems(const FSSpec& folder, const std::function<bool(const FSCatalogInfo&, const FSSpec&)>& visit);

// Deletes the preferences folder with every file in it and forgets the current preferences folder (a fresh
// installation; for tests).
void ClearPreferences();

// A new record of 16-bit fields in the processor's order from offset 0, the rest zero; null when memory is short.
Handle MakePanelRecord(Size size, std::initializer_list<UInt16> fields);
