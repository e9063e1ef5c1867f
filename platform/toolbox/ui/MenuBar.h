#pragma once

// The menus of the menu bar, in order, and the submenu list; where the titles lie on the screen's
// top strip and how the bar looks.

#include "toolbox/ui/MenuRecord.h"

namespace toolbox {

class MenuBar {
public:
    static MenuBar& Shared();

    // Into the bar before beforeID (at the end when it is not in the bar), or into the submenu list for
    // hierMenu. False when a menu of that id is already in the bar or the list.
    bool Insert(MenuRef menu, MenuID beforeID);
    void Remove(MenuID id);
    // Forgets a menu being disposed of.
    void Forget(MenuRef menu);
    // The bar's menu of that id, else the submenu list's.
    MenuRef Find(MenuID id) const;
    void Clear();

    const std::vector<MenuRef>& Menus() const { return mMenus; }
    const std::vector<MenuRef>& Submenus() const { return mSubmenus; }
    void Replace(std::vector<MenuRef> menus, std::vector<MenuRef> submenus);

    // The title of the bar's menu at index; empty past the last.
    Rect TitleRect(size_t index) const;
    // The bar's menu whose title holds pt (global), with its title rectangle; null for none.
    MenuRef TitleAt(Point pt, Rect* titleRect) const;
    Rect TitleOf(MenuRef menu) const;

    void Draw() const;
    void Hilite(MenuID id);
    MenuID Hilited() const { return mHilited; }
    void SetVisible(bool visible);
    bool Visible() const { return mVisible; }

private:
    void DrawTitle(size_t index) const;
    std::vector<MenuRef> mMenus;
    std::vector<MenuRef> mSubmenus;
    MenuID mHilited = 0;
    bool mVisible = true;
};

} // namespace toolbox
