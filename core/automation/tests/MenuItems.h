/*
 * Turns a menu into C++ strings that tests can compare as one list.
 */
#pragma once

// The texts of a menu's items, in order.

#include "toolbox/ui/Menus.h"

#include <string>
#include <vector>

inline std::vector<std::string> MenuItemTexts(MenuRef menu)
{
    std::vector<std::string> items;
    for (short item = 1; item <= short(CountMenuItems(menu)); ++item) {
        Str255 text;
        GetMenuItemText(menu, item, text);
        // A Str255 starts with its length byte, so the characters begin at 1.
        items.emplace_back(reinterpret_cast<const char*>(text + 1), text[0]);
    }
    return items;
}
