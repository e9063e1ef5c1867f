#pragma once

// What the Menu Manager keeps for a menu and its items. Texts are Mac Roman.

#include "toolbox/ui/Menus.h"

#include <string>
#include <vector>

namespace toolbox {

struct MenuItemRecord {
    std::string text;
    bool enabled = true;
    UInt8 icon = 0;
    UInt8 command = 0; // the command key, or hMenuCmd for a submenu
    UInt8 mark = 0; // the mark character
    MenuID submenu = 0; // with hMenuCmd: the submenu's id
    bool separator = false;
    Style style = 0;
    UInt8 modifiers = kMenuNoModifiers;
    UInt32 refCon = 0;

    bool IsSeparator() const { return separator; }
    bool HasSubmenu() const { return command == hMenuCmd; }
};

} // namespace toolbox

struct OpaqueMenuRef {
    MenuID id = 0;
    std::string title;
    bool enabled = true; // item 0: the menu as a whole
    std::vector<toolbox::MenuItemRecord> items;
    SInt16 width = 0;
    SInt16 height = 0;
    MenuDefUPP definition = nullptr; // null: the standard text menu
    SInt16 fontID = 0;
    SInt16 fontSize = 0;
    UInt8 checkChar = checkMark;

    // The item from 1, null out of range.
    toolbox::MenuItemRecord* Item(long index)
    {
        return index >= 1 && size_t(index) <= items.size() ? &items[size_t(index - 1)] : nullptr;
    }
};
