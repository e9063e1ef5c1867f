#pragma once

// The registry of the older save-filter protocol, through which plug-ins offered save formats by file type:
// gFSFilterList holds a 16-bit count and then one record per registered filter, numbered from 1.

#include "toolbox/storage/Files.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Menus.h"

class CPlugIn;

enum : OSErr { kErrNoSaveFilterRegistry = 1870, kErrSaveFilterOutOfRange = 1874, kErrSaveFilterWithoutPlugIn = 1876 };

struct FSFilterRecord {
    OSType type; // the file type the filter writes
    CPlugIn* plugIn; // null for the host's own entries
    SInt32 flags;
    SInt32 option; // kept up to date by the filter's options dialog
    Str31 name;
};

// What the caller of a save filter passes besides the file: four words, the third of which the request replaces
// with the filter's file type.
struct SaveFileExtraInfo {
    UInt32 words[4];
};

enum : short { kPlugMsgGatherSaveFilters = 21, kPlugMsgFSSaveRequest = 22, kPlugMsgFSSaveOptions = 24 };

// The request of message 22: the file (72 bytes), the caller's four words with the filter's type third, and
// the filter's option value.
struct FSSaveRequest {
    FSSpec spec;
    UInt32 extra[4];
    SInt32 option;
};
static_assert(sizeof(FSSpec) == 72, "a save request holds the file in 72 bytes");

// The request of message 24: the plug-in leaves the new option value in option.
struct FSSaveOptionsRequest {
    SInt32 option;
    OSType type;
    Str255 name;
};

extern Handle gFSFilterList;

// Appends a filter (its name cut to 31 characters).
OSErr RegisterFilter(unsigned long type, CPlugIn* plugIn, unsigned char* name, long flags);
// Makes a new, empty registry (disposing of one there was) and asks the plug-ins to register their filters.
OSErr GatherFilterInfo();
// The number of the first filter of the type; -1 when none or without a registry.
short MatchFSIndex(unsigned long type);
// A copy of filter n's record; false without a registry or for n outside 1 to the count.
bool GetFSFilterRecord(short n, FSFilterRecord* record);
// The type, plug-in and flags of filter n; 0 without a registry or for n out of range.
unsigned long GetFSTypeIndex(short n);
CPlugIn* GetFSObjectIndex(short n);
long GetFSFlags(short n);
// Replaces the menu's items with one per filter, its name taken literally.
OSErr MakeFilterMenu(MenuRef menu);
// Asks the plug-in of filter n to save into the file (message 22). 1870 without a registry, 1874 for n outside
// 1 to the count, 1876 for a filter of the host's own; else the plug-in's answer, and on 0 the file and the
// four words it left are copied back.
OSErr SendFSaveRequest(short n, FSSpec* spec, SaveFileExtraInfo* extra);
// Lets the plug-in of filter n show its options for saving under the name (message 24); on its answer 0 the
// filter's option value becomes the one it left. Nothing (0) without a registry, for n out of range or for a
// filter without a plug-in.
OSErr DoFSSaveOptions(short n, unsigned char* name);
