#pragma once

// The registry of the older save-filter protocol, through which plug-ins offered save formats by file type:
// gFSFilterList holds a 16-bit count and then one record per registered filter, numbered from 1.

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

extern Handle gFSFilterList;

// Appends a filter (its name cut to 31 characters).
OSErr RegisterFilter(unsigned long type, CPlugIn* plugIn, unsigned char* name, long flags);
// Makes a new, empty registry (disposing of one there was).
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
