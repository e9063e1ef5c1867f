/*
 * Gives plug-ins' submenus host IDs that do not clash and translates between the two numberings.
 * Each table entry packs the host ID in the high 16 bits and the plug-in's ID in the low 16, and 0
 * marks a free entry. Without a table, Register answers memFullErr and both lookups return the ID
 * they were given, as they do for an unknown ID.
 */
#include "plugin-host/HierMenuTable.h"

#include "foundation/ScopeGuard.h"
#include "toolbox/ui/Menus.h"
#include "views/CBartender.h"

Ptr gHierMenuPIInsertTable = nullptr;

namespace {

enum : short { kNewMenuParent = 130 };

UInt32* Table()
{
    return reinterpret_cast<UInt32*>(gHierMenuPIInsertTable);
}

int FindEntry(bool byHostID, short id)
{
    if (!Table())
        return -1;
    for (int n = 0; n < HierMenuTable::kEntries; ++n) {
        const UInt32 entry = Table()[n];
        // Free entries are skipped, so a search for ID 0 cannot match one.
        if (entry != 0 && short(byHostID ? entry >> 16 : entry & 0xFFFF) == id)
            return n;
    }
    return -1;
}

} // namespace

short HierMenuTable::Register(short menuID, short parentID, short item, long command)
{
    if (!Table() || !gBartender)
        return memFullErr;
    if (FindEntry(false, menuID) >= 0)
        return paramErr;
    int free = 0;
    while (free < kEntries && Table()[free] != 0)
        ++free;
    if (free == kEntries)
        return memFullErr;
    MenuRef menu = GetMenu(menuID);
    if (!menu)
        return resNotFound;
    // The slot number makes the host ID unique among the entries.
    const short hostID = short(kFirstHostID + free);
    SetMenuID(menu, hostID);
    // Any early return below gives the menu its own ID back; only a finished registration
    // dismisses the guard.
    ScopeGuard restoreID([&] { SetMenuID(menu, menuID); });
    if (parentID == kNewMenuParent && !gBartender->FindMacMenu(kNewMenuParent))
        gBartender->InsertInBar(kNewMenuParent, 0);
    short position = item;
    if (item == -1) {
        MenuRef parent = gBartender->FindMacMenu(parentID);
        if (!parent)
            return paramErr;
        position = short(CountMenuItems(parent) + 1);
    }
    gBartender->InsertHierMenu(menu, hostID, command, parentID, short(position - 1));
    if (command == 0)
        gBartender->SetDimOption(parentID, dimSOME);
    MenuRef inserted = gBartender->FindMacMenu(hostID);
    if (!inserted)
        return paramErr;
    CalcMenuSize(inserted);
    restoreID.Dismiss();
    // Written last, so a failed registration leaves the slot free. Host ID 200 and menu 300 give
    // 200 * 65536 + 300 = 13107500. The UInt16 cast keeps a negative menu ID from spilling into
    // the high half.
    Table()[free] = (UInt32(UInt16(hostID)) << 16) + UInt16(menuID);
    return noErr;
}

short HierMenuTable::PlugInMenuID(short hostID)
{
    const int n = FindEntry(true, hostID);
    return n < 0 ? hostID : short(Table()[n] & 0xFFFF);
}

short HierMenuTable::HostMenuID(short plugInMenuID)
{
    const int n = FindEntry(false, plugInMenuID);
    return n < 0 ? plugInMenuID : short(Table()[n] >> 16);
}
