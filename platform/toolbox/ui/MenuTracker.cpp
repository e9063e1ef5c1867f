#include "toolbox/ui/MenuTracker.h"

#include "toolbox/events/EventQueue.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/ui/MenuBar.h"
#include "toolbox/ui/MenuBox.h"
#include "toolbox/ui/WindowGeometry.h"
#include "toolbox/ui/WindowStack.h"

#include <cstdlib>

namespace toolbox {

namespace {

// Escape or command-period pressed while the button is held; one pressed after the release is for whoever reads the
// events next.
bool CancelledWhileHeld()
{
    EventRecord cancel;
    return EventQueue::Shared().RemoveFirstBefore(
        IsUserCancel, [](const EventRecord& event) { return event.what == mouseUp || event.what == mouseDown; },
        &cancel);
}

} // namespace

MenuTracker::~MenuTracker()
{
    CloseFrom(0);
}

SInt32 MenuTracker::TrackBar(Point start)
{
    mInBar = true;
    Follow(start);
    std::optional<Point> released = FollowPress();
    std::optional<SInt32> choice = released ? Release(*released, false) : 0;
    if (!choice)
        choice = TrackOpen();
    CloseFrom(0);
    if (!*choice)
        MenuBar::Shared().Hilite(0);
    return *choice;
}

SInt32 MenuTracker::TrackPopUp(MenuRef menu, const Rect& box)
{
    // Where the press that pops the menu went down: its caller may have followed the hand a while already.
    mClickAt = PressLocation();
    Open(menu, box);
    std::optional<Point> released = FollowPress();
    std::optional<SInt32> choice = !released ? 0 : mClickAt ? std::nullopt : std::optional<SInt32>(Choice(*released));
    mClickAt.reset();
    if (!choice)
        choice = TrackOpen();
    CloseFrom(0);
    return *choice;
}

std::optional<Point> MenuTracker::FollowPress()
{
    Point pt;
    while (StillDown()) {
        // The release that follows comes to the event loop, which has no use for it.
        if (CancelledWhileHeld())
            return std::nullopt;
        GetGlobalMouse(&pt);
        NoteHand(pt);
        Follow(pt);
    }
    // Where the release happened, read while it is still queued: after it the mouse reads where the next
    // queued press will be.
    GetGlobalMouse(&pt);
    WaitMouseUp();
    NoteHand(pt);
    Follow(pt);
    return pt;
}

SInt32 MenuTracker::TrackOpen()
{
    constexpr EventMask kHand = mDownMask | mUpMask | keyDownMask | autoKeyMask | keyUpMask;
    for (;;) {
        EventRecord event;
        switch (AwaitHand(kHand, &event)) {
        case HandAction::gone:
            return 0;
        case HandAction::event:
            if (event.what == mouseDown) {
                if (std::optional<SInt32> choice = Click(event.where))
                    return *choice;
            } else if (IsUserCancel(event)) {
                return 0;
            }
            break;
        case HandAction::moved:
        case HandAction::none:
            break;
        }
        // Where the last movement left the mouse, not where a queued press will find it.
        Follow(MouseLocation());
    }
}

std::optional<SInt32> MenuTracker::Click(Point pt)
{
    Follow(pt);
    MenuItemIndex item = 0;
    Rect itemRect;
    if (MenuBar::Shared().TitleAt(pt, &itemRect) || LevelAt(pt, &item, &itemRect) < 0) {
        // On the open menu's title or off the menus: they close, and the click does nothing else.
        CloseFrom(0);
        while (WaitMouseUp()) { }
        return 0;
    }
    std::optional<Point> released = FollowPress();
    if (!released)
        return 0;
    return Release(*released, true);
}

std::optional<SInt32> MenuTracker::Release(Point pt, bool open)
{
    Rect title;
    if (mInBar && MenuBar::Shared().TitleAt(pt, &title))
        return std::nullopt;
    if (SInt32 choice = Choice(pt))
        return choice;
    // With the menus open, a release on an item that cannot be chosen (or opens a submenu) keeps them so.
    MenuItemIndex item = 0;
    if (open && LevelAt(pt, &item, &title) >= 0)
        return std::nullopt;
    return 0;
}

void MenuTracker::NoteHand(Point pt)
{
    constexpr int kClickSlop = 2;
    if (mClickAt && (std::abs(pt.h - mClickAt->h) > kClickSlop || std::abs(pt.v - mClickAt->v) > kClickSlop))
        mClickAt.reset();
}

void MenuTracker::Follow(Point pt)
{
    if (mInBar && FollowBar(pt))
        return;
    MenuItemIndex item = 0;
    Rect itemRect {};
    int level = LevelAt(pt, &item, &itemRect);
    if (level < 0) {
        // Off every menu: the submenus stay open, nothing is highlighted.
        if (!mOpen.empty())
            SetHilite(mOpen.size() - 1, 0, Rect {});
        return;
    }
    if (item != mOpen[size_t(level)].hilited)
        CloseFrom(size_t(level) + 1);
    SetHilite(size_t(level), item, itemRect);
    if (size_t(level) + 1 == mOpen.size())
        OpenSubmenu(size_t(level));
}

// A title under the mouse opens its menu in place of the one open. True when pt is in the bar.
bool MenuTracker::FollowBar(Point pt)
{
    Rect title;
    MenuRef menu = MenuBar::Shared().TitleAt(pt, &title);
    if (!menu)
        return pt.v >= 0 && pt.v < kMenuBarHeight && MenuBar::Shared().Visible();
    if (!mOpen.empty() && mOpen[0].menu == menu)
        return true;
    CloseFrom(0);
    MenuBar::Shared().Hilite(menu->id);
    MenuBox::CalcSize(menu);
    Open(menu, MenuBox::BelowTitle(menu, title));
    return true;
}

int MenuTracker::LevelAt(Point pt, MenuItemIndex* item, Rect* itemRect) const
{
    for (int level = int(mOpen.size()) - 1; level >= 0; --level) {
        const OpenMenu& open = mOpen[size_t(level)];
        *item = MenuBox::FindItem(open.menu, open.box, pt, itemRect);
        if (*item || RectHolds(open.box, pt))
            return level;
    }
    *item = 0;
    return -1;
}

void MenuTracker::Open(MenuRef menu, const Rect& box)
{
    mOpen.push_back(OpenMenu { menu, box, ScreenSnapshot(box) });
    CoverWindows();
    MenuBox::Draw(menu, box);
}

void MenuTracker::CloseFrom(size_t level)
{
    if (mOpen.size() <= level)
        return;
    while (mOpen.size() > level) {
        mOpen.back().under.Restore();
        mOpen.pop_back();
    }
    CoverWindows();
}

// Threads and timers keep drawing into windows while the menus are tracked: the open menus stay above it.
void MenuTracker::CoverWindows() const
{
    OwnedRegion cover;
    OwnedRegion box;
    for (const OpenMenu& open : mOpen) {
        RectRgn(box.get(), &open.box);
        UnionRgn(cover.get(), box.get(), cover.get());
    }
    WindowStack::Shared().SetCover(cover.get());
}

void MenuTracker::SetHilite(size_t level, MenuItemIndex item, const Rect& itemRect)
{
    OpenMenu& open = mOpen[level];
    if (open.hilited == item)
        return;
    MenuBox::Hilite(open.menu, open.box, open.hilited, item);
    open.hilited = item;
    open.hilitedRect = itemRect;
}

void MenuTracker::OpenSubmenu(size_t level)
{
    const OpenMenu& open = mOpen[level];
    const MenuItemRecord* item = open.menu->definition ? nullptr : open.menu->Item(open.hilited);
    if (!item || !item->HasSubmenu() || !open.menu->enabled || !item->enabled)
        return;
    MenuRef submenu = MenuBar::Shared().Find(item->submenu);
    if (!submenu || submenu == open.menu)
        return;
    for (const auto& other : mOpen) {
        if (other.menu == submenu)
            return;
    }
    MenuBox::CalcSize(submenu);
    Open(submenu, MenuBox::BesideItem(submenu, open.hilitedRect));
}

SInt32 MenuTracker::Choice(Point pt) const
{
    MenuItemIndex item = 0;
    Rect itemRect;
    int level = LevelAt(pt, &item, &itemRect);
    if (level < 0)
        return 0;
    MenuRef menu = mOpen[size_t(level)].menu;
    const MenuItemRecord* record = menu->definition ? nullptr : menu->Item(item);
    if (!MenuBox::Choosable(menu, item) || (record && record->HasSubmenu()))
        return 0;
    return SInt32((UInt32(UInt16(menu->id)) << 16) | item);
}

} // namespace toolbox
