#pragma once

// Finder icons of files: from the volumes' desktop databases, else from resources. None of these raises:
// each answers null or an error code.

#include "toolbox/quickdraw/Icons.h"
#include "toolbox/storage/DesktopManager.h"

// The desktop database of a volume: -123 for a volume without one.
OSErr GetDTRefNumFromVRefNum(short vRefNum, short* dtRefNum);
// The generic hard-disk icon, for every volume.
short GetVolIconResID(short vRefNum);
// A new suite of the 'ics#', 'ics8', 'ICN#' and 'icl8' resources of that id in the resource chain.
IconSuiteRef DTDBGenericIconSuiteGetter(short id);
// A new suite of the custom icon in the file's own resource fork; null for a file without one.
IconSuiteRef DTDBCustomIconSuiteGetter(FSSpec* spec);
// Looks the icon up on the boot volume, then on vRefNum, then on every other volume on line: 0 when one
// answered, else -5012.
OSErr PBDTGetIconFromAnyVolume(DTPBRec* paramBlock, short vRefNum);
// One icon (type 'ICN#', 'icl4', 'icl8', 'ics#', 'ics4' or 'ics8') of files of that type and creator: from
// a desktop database, else the icon that the 'slut' table names for the file type, else the generic
// document icon. A new purgeable handle, or null.
Handle DTDBIconGetter(unsigned long iconType, unsigned long fileType, unsigned long creator, short vRefNum);
// A new suite of the 'ICN#', 'ics#', 'icl8' and 'ics8' icons that `DTDBIconGetter` finds.
IconSuiteRef DTDBIconSuiteGetter(unsigned long fileType, unsigned long creator, short vRefNum);
// The icon suite of a file, from its Finder type and creator; null when the file cannot be asked.
IconSuiteRef DTDBFSIconSuiteGetter(FSSpec* spec);
