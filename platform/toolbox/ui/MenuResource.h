#pragma once

// Reads the 'MENU' and 'MBAR' resource layouts (big-endian).

#include "toolbox/ui/MenuRecord.h"

namespace toolbox {

class MenuResource {
public:
    // A new menu from a 'MENU' resource's bytes; null when they are cut short or cannot be allocated.
    static MenuRef ReadMenu(Handle resource);
    // The menu ids of an 'MBAR'; false when it is cut short.
    static bool ReadBar(Handle resource, std::vector<MenuID>& ids);

private:
    static bool ReadItems(const UInt8* bytes, size_t length, size_t at, OpaqueMenuRef& menu, UInt32 enableFlags);
};

} // namespace toolbox
