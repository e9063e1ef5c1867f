#pragma once

// Follows a held mouse button over the menu bar, the open menus and their submenus, through the
// movements queued for it, and answers the choice made at the release.

#include "toolbox/quickdraw/ScreenSnapshot.h"
#include "toolbox/ui/MenuRecord.h"

namespace toolbox {

class MenuTracker {
public:
    MenuTracker() = default;
    // Puts back whatever the open menus cover.
    ~MenuTracker();
    MenuTracker(const MenuTracker&) = delete;
    MenuTracker& operator=(const MenuTracker&) = delete;

    // A press in the menu bar at start (global).
    SInt32 TrackBar(Point start);
    // A pop-up menu already placed in box.
    SInt32 TrackPopUp(MenuRef menu, const Rect& box);

private:
    struct OpenMenu {
        MenuRef menu;
        Rect box;
        ScreenSnapshot under;
        MenuItemIndex hilited = 0;
        Rect hilitedRect {};
    };

    SInt32 Track();
    void Follow(Point pt);
    bool FollowBar(Point pt);
    // The deepest open menu whose box holds pt, -1 for none; the item under it.
    int LevelAt(Point pt, MenuItemIndex* item, Rect* itemRect) const;
    void Open(MenuRef menu, const Rect& box);
    void CloseFrom(size_t level);
    void SetHilite(size_t level, MenuItemIndex item, const Rect& itemRect);
    void OpenSubmenu(size_t level);
    SInt32 Choice(Point pt) const;

    std::vector<OpenMenu> mOpen;
    bool mInBar = false;
};

} // namespace toolbox
