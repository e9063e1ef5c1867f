#pragma once

// The plug-ins' hierarchical menus (gHierMenuPIInsertTable, shared with the mini menu bar): 64 entries of 32 bits,
// each (host menu ID << 16) + the plug-in's own menu ID, 0 when free. Entry i gives its menu host ID 150 + i.

#include "toolbox/base/MacTypes.h"

// 256 bytes, zero at first: the sub-menu identifiers of the plug-ins' hierarchical menus. The application makes
// it at start-up.
extern Ptr gHierMenuPIInsertTable;

class HierMenuTable {
public:
    enum : short { kEntries = 64, kFirstHostID = 150 };

    // Gives the plug-in's menu a host ID and inserts it under the parent's item (-1: after the last); answers 0,
    // paramErr (already registered, parent missing), memFullErr (table full) or resNotFound (no such menu).
    // The table changes only when the menu was inserted.
    static short Register(short menuID, short parentID, short item, long command);
    // The plug-in's own ID of a host menu ID, and the other way round; an ID without an entry answers itself.
    static short PlugInMenuID(short hostID);
    static short HostMenuID(short plugInMenuID);
};
