#pragma once

// Follows the mouse over the menu bar, the open menus and their submenus, through the movements queued
// for it, and answers the choice made. A press held over a title opens its menu until the release, which
// chooses the item under it. A release on a title leaves the menu open: the mouse then moves with the
// button up, highlighting items and opening the menu of any title it passes over, until a click on an
// item chooses it, or a click elsewhere closes the menus with no choice. A pop-up menu is the same: a
// press dragged to an item chooses it at the release, and a click (released where it was pressed, the hand
// never further than two pixels from there) leaves the menu open for the next click. Escape or
// command-period closes them with no choice at any time, the button held or not.

#include "toolbox/quickdraw/ScreenSnapshot.h"
#include "toolbox/ui/MenuRecord.h"

#include <optional>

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

    // Follows a held button; answers where it was released, none when escape or command-period came first.
    std::optional<Point> FollowPress();
    // The menus stay open with the button up, until a choice (answered) or a dismissal (0).
    SInt32 TrackOpen();
    // A press while the menus are open: the choice it made (0 when it dismissed the menus), none when
    // they stay open.
    std::optional<SInt32> Click(Point pt);
    // The choice of a release at pt; none when it keeps the menus open: on a title, or (open: the menus
    // were open before the press) on an item that cannot be chosen.
    std::optional<SInt32> Release(Point pt, bool open);
    // A held button that takes the mouse further than a click's slop from where a pop-up's press went down makes
    // the press no click.
    void NoteHand(Point pt);
    void Follow(Point pt);
    bool FollowBar(Point pt);
    // The deepest open menu whose box holds pt, -1 for none; the item under it.
    int LevelAt(Point pt, MenuItemIndex* item, Rect* itemRect) const;
    void Open(MenuRef menu, const Rect& box);
    void CloseFrom(size_t level);
    // The open menus' boxes become what covers the windows.
    void CoverWindows() const;
    void SetHilite(size_t level, MenuItemIndex item, const Rect& itemRect);
    void OpenSubmenu(size_t level);
    SInt32 Choice(Point pt) const;

    std::vector<OpenMenu> mOpen;
    bool mInBar = false;
    // While a pop-up's first press is followed: where it went down, as long as the hand stays there (a click).
    std::optional<Point> mClickAt;
};

} // namespace toolbox
