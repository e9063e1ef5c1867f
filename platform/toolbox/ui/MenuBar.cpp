/*
 * Keeps two lists of menus, those with titles in the bar and those reached as submenus, and draws
 * and hit-tests the titles. Title positions are not stored: TitleRect adds them up from the
 * current titles, so drawing and finding agree after the list changes. mHilited holds the id of
 * the title shown inverted, 0 for none, and DrawTitle reads it. Changing the lists draws nothing;
 * the new bar shows after a call to Draw.
 */
#include "toolbox/ui/MenuBar.h"

#include "toolbox/quickdraw/Screen.h"
#include "toolbox/ui/MenuPainter.h"
#include "toolbox/ui/WindowStack.h"

#include <algorithm>

namespace toolbox {

namespace {

constexpr short kFirstTitleLeft = 10;
constexpr short kTitlePadding = 10;

bool HasID(const std::vector<MenuRef>& list, MenuID id)
{
    return std::any_of(list.begin(), list.end(), [id](MenuRef m) { return m->id == id; });
}

void EraseID(std::vector<MenuRef>& list, MenuID id)
{
    list.erase(std::remove_if(list.begin(), list.end(), [id](MenuRef m) { return m->id == id; }), list.end());
}

} // namespace

MenuBar& MenuBar::Shared()
{
    static MenuBar bar;
    return bar;
}

bool MenuBar::Insert(MenuRef menu, MenuID beforeID)
{
    // The id must be new to both lists, since Find and Remove look menus up by id alone.
    if (!menu || HasID(mMenus, menu->id) || HasID(mSubmenus, menu->id))
        return false;
    if (beforeID == hierMenu) {
        mSubmenus.push_back(menu);
        return true;
    }
    auto before = std::find_if(mMenus.begin(), mMenus.end(), [beforeID](MenuRef m) { return m->id == beforeID; });
    // The search gives the end for an unknown beforeID as well. Zero is tested separately so that
    // it means the end even if a menu has id 0.
    mMenus.insert(beforeID == 0 ? mMenus.end() : before, menu);
    return true;
}

void MenuBar::Remove(MenuID id)
{
    EraseID(mMenus, id);
    EraseID(mSubmenus, id);
    if (mHilited == id)
        mHilited = 0;
}

void MenuBar::Forget(MenuRef menu)
{
    // Compares pointers, not ids, so a different menu with the same id stays.
    std::erase(mMenus, menu);
    std::erase(mSubmenus, menu);
}

MenuRef MenuBar::Find(MenuID id) const
{
    for (const auto* list : { &mMenus, &mSubmenus }) {
        auto found = std::find_if(list->begin(), list->end(), [id](MenuRef m) { return m->id == id; });
        if (found != list->end())
            return *found;
    }
    return nullptr;
}

void MenuBar::Clear()
{
    mMenus.clear();
    mSubmenus.clear();
    mHilited = 0;
}

void MenuBar::Replace(std::vector<MenuRef> menus, std::vector<MenuRef> submenus)
{
    mMenus = std::move(menus);
    mSubmenus = std::move(submenus);
    mHilited = 0;
}

Rect MenuBar::TitleRect(size_t index) const
{
    short left = kFirstTitleLeft;
    for (size_t i = 0; i < mMenus.size(); ++i) {
        // Titles touch: one 40 pixels wide fills 10 to 70, with 10 of padding on each side, and
        // the next starts at 70.
        short right = SInt16(left + MenuPainter::Width(mMenus[i]->title, MenuFont {}) + 2 * kTitlePadding);
        if (i == index)
            return Rect { 0, left, SInt16(kMenuBarHeight - 1), right };
        left = right;
    }
    return Rect {};
}

MenuRef MenuBar::TitleAt(Point pt, Rect* titleRect) const
{
    if (!mVisible || pt.v < 0 || pt.v >= kMenuBarHeight)
        return nullptr;
    for (size_t i = 0; i < mMenus.size(); ++i) {
        Rect r = TitleRect(i);
        // Only h is compared, so the strip's last row, which TitleRect leaves out, still counts as
        // part of the title.
        if (pt.h >= r.left && pt.h < r.right) {
            if (titleRect)
                *titleRect = r;
            return mMenus[i];
        }
    }
    return nullptr;
}

Rect MenuBar::TitleOf(MenuRef menu) const
{
    auto found = std::find(mMenus.begin(), mMenus.end(), menu);
    return found == mMenus.end() ? Rect {} : TitleRect(size_t(found - mMenus.begin()));
}

void MenuBar::Draw() const
{
    PaintMenuBarStrip();
    if (!mVisible)
        return;
    for (size_t i = 0; i < mMenus.size(); ++i)
        DrawTitle(i);
}

void MenuBar::Hilite(MenuID id)
{
    MenuID previous = mHilited;
    // Set before drawing, because DrawTitle picks its colours from mHilited: the previous title
    // then comes out plain and the new one inverted. While the bar is hidden only the id is
    // recorded.
    mHilited = id;
    for (size_t i = 0; mVisible && i < mMenus.size(); ++i) {
        if (mMenus[i]->id == previous || mMenus[i]->id == id)
            DrawTitle(i);
    }
}

void MenuBar::SetVisible(bool visible)
{
    if (visible == mVisible)
        return;
    mVisible = visible;
    // Hidden, the strip is desktop: the windows below it show there, and give it back when the bar returns.
    SetMenuBarStripReserved(visible);
    WindowStack::Shared().Refresh(true);
    Draw();
}

void MenuBar::DrawTitle(size_t index) const
{
    MenuRef menu = mMenus[index];
    Rect r = TitleRect(index);
    bool hilited = menu->id == mHilited && mHilited != 0;
    UInt32 paper = hilited ? kMenuBlack : kMenuWhite;
    MenuPainter::Fill(r, paper);
    UInt32 ink = hilited ? kMenuWhite : (menu->enabled ? kMenuBlack : kMenuGrey);
    MenuPainter::Text(menu->title, SInt16(r.left + kTitlePadding), r, ink, paper, MenuFont {});
}

} // namespace toolbox
