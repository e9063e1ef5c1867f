#pragma once

// A menu's box on the screen: its size, where it opens, how its items are drawn, found and
// highlighted. A custom menu is asked through its menu definition; the others get the standard look
// (a framed white box of text items, the mark at the left, the command key or submenu arrow at the
// right).

#include "toolbox/ui/MenuRecord.h"

#include <string>

namespace toolbox {

class MenuBox {
public:
    static void CalcSize(MenuRef menu);
    // Below a title of the menu bar; to the right of an item rectangle (a submenu); placed so that
    // item lies at top and left (a pop-up). Moved to stay on the screen.
    static Rect BelowTitle(MenuRef menu, const Rect& title);
    static Rect BesideItem(MenuRef menu, const Rect& itemRect);
    static Rect PopUp(MenuRef menu, short top, short left, short item);

    static void Draw(MenuRef menu, Rect box);
    // The item under pt (global) in the box, 0 for none, with its rectangle.
    static MenuItemIndex FindItem(MenuRef menu, Rect box, Point pt, Rect* itemRect);
    static void Hilite(MenuRef menu, Rect box, MenuItemIndex previous, MenuItemIndex next);
    // Whether the item can be chosen: it exists, it and its menu are enabled, it is no separator.
    static bool Choosable(MenuRef menu, MenuItemIndex item);

    // The item's shortcut as this desktop writes it ("Ctrl+Shift+Q"): Control is the command key, Alt
    // the option key, Super the control key. Empty for none.
    static std::string ShortcutText(const MenuItemRecord& item);

private:
    static short ItemHeight(const OpaqueMenuRef& menu, const MenuItemRecord& item);
    static Rect ItemRect(const OpaqueMenuRef& menu, const Rect& box, MenuItemIndex item);
    static void DrawItem(const OpaqueMenuRef& menu, const Rect& box, MenuItemIndex item, bool hilited);
    static Rect OnScreen(Rect r);
};

} // namespace toolbox
