/*
 * Measures, places, draws and hit-tests a menu's box, keeping no state of its own beyond the size
 * stored in the menu record. CalcSize, PopUp, Draw, FindItem and Hilite hand the work to the
 * menu's definition, through Send, when it has one. Otherwise ItemHeight and ItemRect fix where an
 * item lies, for drawing and hit-testing alike. BelowTitle, BesideItem and the standard PopUp read
 * the stored width and height, so CalcSize has to run first. Item numbers start at 1, and 0 stands
 * for none.
 */
#include "toolbox/ui/MenuBox.h"

#include "toolbox/quickdraw/Screen.h"
#include "toolbox/ui/MenuPainter.h"
#include "toolbox/ui/WindowGeometry.h"

#include <algorithm>
#include <cstdlib>

namespace toolbox {

namespace {

constexpr short kMarkColumn = 16;
constexpr short kKeyGap = 20; // between the longest text and the longest shortcut
constexpr short kArrowColumn = 18;
constexpr short kRightMargin = 10;
constexpr short kSeparatorHeight = 9;
constexpr UInt8 kCheckGlyph = 0xC3; // the square-root sign, which menus use as a check mark too

MenuFont FontOf(const OpaqueMenuRef& menu, Style face = 0)
{
    // A size of 0 or less means 12 points. ItemHeight applies the same rule, and the two must
    // agree for the text to fit its row.
    return MenuFont { menu.fontID, SInt16(menu.fontSize > 0 ? menu.fontSize : 12), face };
}

// Sends a message to a custom menu's definition. It draws, as every menu does, on the whole screen in global
// coordinates, whichever port was current: a dialog's port would shift its drawing and clip it to the dialog.
void Send(MenuRef menu, short message, Rect* box, Point hitPt, short* whichItem)
{
    // Locals take the place of a missing box or result, so the definition gets valid pointers with
    // every message.
    Rect unused {};
    short none = 0;
    GrafPtr saved = MenuPainter::UseScreenPort();
    menu->definition(message, menu, box ? box : &unused, hitPt, whichItem ? whichItem : &none);
    SetPort(saved);
}

Rect Sized(MenuRef menu, short top, short left)
{
    return Rect { top, left, SInt16(top + menu->height), SInt16(left + menu->width) };
}

} // namespace

void MenuBox::CalcSize(MenuRef menu)
{
    if (!menu)
        return;
    if (menu->definition) {
        Send(menu, kMenuSizeMsg, nullptr, Point {}, nullptr);
        return;
    }
    int width = 0;
    int right = 0; // the shortcut or submenu arrow column
    int height = 0;
    for (const auto& item : menu->items) {
        width = std::max<int>(width, MenuPainter::Width(item.text, FontOf(*menu, item.style)));
        std::string key = ShortcutText(item);
        if (!key.empty())
            right = std::max<int>(right, kKeyGap + MenuPainter::Width(key, FontOf(*menu)));
        if (item.HasSubmenu())
            right = std::max<int>(right, kArrowColumn);
        height += ItemHeight(*menu, item);
    }
    // Text 80 wide and a shortcut 40 wide give 16 + 80 + (20 + 40) + 10 = 166. The sum is made in
    // int and capped so that it fits 16 bits.
    menu->width = SInt16(std::min(kMarkColumn + width + right + kRightMargin, 0x7FFF));
    // The 2 is for the frame's top and bottom rows: three 12-point items and a separator make 3 *
    // 18 + 9 + 2 = 65.
    menu->height = SInt16(std::min(height + 2, 0x7FFF));
}

std::string MenuBox::ShortcutText(const MenuItemRecord& item)
{
    if (!item.command || item.HasSubmenu())
        return {};
    std::string label;
    if (item.modifiers & kMenuControlModifier)
        label += "Super+";
    if (!(item.modifiers & kMenuNoCommandModifier))
        label += "Ctrl+";
    if (item.modifiers & kMenuOptionModifier)
        label += "Alt+";
    if (item.modifiers & kMenuShiftModifier)
        label += "Shift+";
    // Only a to z are raised to capitals, so 's' with the option modifier gives "Ctrl+Alt+S".
    UInt8 key = item.command;
    return label + char(key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key);
}

Rect MenuBox::BelowTitle(MenuRef menu, const Rect& title)
{
    return OnScreen(Sized(menu, kMenuBarHeight, title.left));
}

Rect MenuBox::BesideItem(MenuRef menu, const Rect& itemRect)
{
    Rect r = Sized(menu, SInt16(itemRect.top - 1), SInt16(itemRect.right - 2));
    // With no room at the right, the box flips to the item's left, its right edge 2 pixels inside
    // the item to match the overlap used on the other side.
    if (r.right > ScreenBounds().right)
        r = RectMoved(r, SInt16(itemRect.left - r.right + 2), 0);
    return OnScreen(r);
}

Rect MenuBox::PopUp(MenuRef menu, short top, short left, short item)
{
    if (menu->definition) {
        Rect r {};
        Point where;
        where.h = top; // the definition reads the top from h and the left from v
        where.v = left;
        short which = item;
        Send(menu, kMenuPopUpMsg, &r, where, &which);
        return r;
    }
    Rect sized = Sized(menu, top, left);
    // Lays the box out at top, then moves it up by the item's offset: for item 3 of 12-point items
    // and a top of 200, ItemRect gives 237, so the box goes up 37 to 163. An item below 1 counts
    // as the first. OnScreen may still shift the result.
    Rect at = ItemRect(*menu, sized, MenuItemIndex(std::max<short>(item, 1)));
    sized = RectMoved(sized, 0, SInt16(top - at.top));
    return OnScreen(sized);
}

void MenuBox::Draw(MenuRef menu, Rect box)
{
    if (menu->definition) {
        Send(menu, kMenuDrawMsg, &box, Point {}, nullptr);
        return;
    }
    MenuPainter::Box(box);
    for (size_t i = 1; i <= menu->items.size(); ++i)
        DrawItem(*menu, box, MenuItemIndex(i), false);
}

MenuItemIndex MenuBox::FindItem(MenuRef menu, Rect box, Point pt, Rect* itemRect)
{
    if (menu->definition) {
        // For this message the whichItem pointer leads to this structure, not to a short. It
        // starts zeroed, so it reads as no item if the definition leaves it untouched.
        MDEFFindItemData data {};
        data.trackingData.menu = menu;
        Send(menu, kMenuFindItemMsg, &box, pt, reinterpret_cast<short*>(&data));
        if (itemRect)
            *itemRect = data.trackingData.itemRect;
        return data.trackingData.itemSelected;
    }
    if (!RectHolds(box, pt))
        return 0;
    for (size_t i = 1; i <= menu->items.size(); ++i) {
        Rect r = ItemRect(*menu, box, MenuItemIndex(i));
        if (pt.v >= r.top && pt.v < r.bottom) {
            if (itemRect)
                *itemRect = r;
            return MenuItemIndex(i);
        }
    }
    return 0;
}

void MenuBox::Hilite(MenuRef menu, Rect box, MenuItemIndex previous, MenuItemIndex next)
{
    if (menu->definition) {
        MDEFHiliteItemData data { previous, next, nullptr };
        Send(menu, kMenuHiliteItemMsg, &box, Point {}, reinterpret_cast<short*>(&data));
        return;
    }
    if (previous)
        DrawItem(*menu, box, previous, false);
    if (next)
        DrawItem(*menu, box, next, true);
}

bool MenuBox::Choosable(MenuRef menu, MenuItemIndex item)
{
    if (!menu || !menu->enabled)
        return false;
    // The item records are not consulted for a custom menu, so any nonzero number is accepted once
    // the menu is enabled.
    if (menu->definition)
        return item != 0;
    const MenuItemRecord* record = menu->Item(item);
    return record && record->enabled && !record->IsSeparator();
}

short MenuBox::ItemHeight(const OpaqueMenuRef& menu, const MenuItemRecord& item)
{
    return item.IsSeparator() ? kSeparatorHeight : SInt16((menu.fontSize > 0 ? menu.fontSize : 12) + 6);
}

Rect MenuBox::ItemRect(const OpaqueMenuRef& menu, const Rect& box, MenuItemIndex item)
{
    int top = box.top + 1;
    for (size_t i = 1; i < item && i <= menu.items.size(); ++i)
        top += ItemHeight(menu, menu.items[i - 1]);
    const MenuItemRecord* record = const_cast<OpaqueMenuRef&>(menu).Item(item);
    int height = record ? ItemHeight(menu, *record) : 0;
    // Kept in range because a long menu could otherwise overflow when top and bottom are narrowed
    // to 16 bits.
    top = std::clamp(top, -0x7FFF, 0x7FFF - height);
    return Rect { SInt16(top), SInt16(box.left + 1), SInt16(top + height), SInt16(box.right - 1) };
}

void MenuBox::DrawItem(const OpaqueMenuRef& menu, const Rect& box, MenuItemIndex index, bool hilited)
{
    const MenuItemRecord& item = menu.items[index - 1];
    Rect r = ItemRect(menu, box, index);
    // Keeps the frame's bottom row intact when OnScreen has shortened the box; items wholly below
    // it are skipped.
    r.bottom = std::min(r.bottom, SInt16(box.bottom - 1));
    if (r.bottom <= r.top)
        return;
    bool enabled = menu.enabled && item.enabled && !item.IsSeparator();
    hilited = hilited && enabled;
    UInt32 paper = hilited ? kMenuBlack : kMenuWhite;
    MenuPainter::Fill(r, paper);
    if (item.IsSeparator()) {
        short middle = SInt16((r.top + r.bottom) / 2);
        MenuPainter::Fill(Rect { middle, r.left, SInt16(middle + 1), r.right }, kMenuGrey);
        return;
    }
    UInt32 ink = hilited ? kMenuWhite : (enabled ? kMenuBlack : kMenuGrey);
    MenuFont font = FontOf(menu, item.style);
    MenuPainter::Text(item.text, SInt16(r.left + kMarkColumn - 1), r, ink, paper, font);
    // With a submenu the mark is not a glyph to draw: MenuItemParser takes the submenu's id from
    // it.
    if (item.mark && !item.HasSubmenu()) {
        if (item.mark == checkMark || item.mark == kCheckGlyph)
            MenuPainter::Check(SInt16(r.left + 3), r, ink);
        else
            MenuPainter::Text(std::string(1, char(item.mark)), SInt16(r.left + 3), r, ink, paper, FontOf(menu));
    }
    if (item.HasSubmenu()) {
        short middle = SInt16((r.top + r.bottom) / 2);
        // Nine rows, 1 to 5 pixels wide and widest in the middle, make a triangle pointing right.
        for (short dy = -4; dy <= 4; ++dy) {
            short left = SInt16(r.right - 12);
            MenuPainter::Fill(
                Rect { SInt16(middle + dy), left, SInt16(middle + dy + 1), SInt16(left + 5 - std::abs(dy)) }, ink);
        }
    } else if (std::string key = ShortcutText(item); !key.empty()) {
        short h = SInt16(r.right - kRightMargin + 1 - MenuPainter::Width(key, FontOf(menu)));
        MenuPainter::Text(key, h, r, ink, paper, FontOf(menu));
    }
}

Rect MenuBox::OnScreen(Rect r)
{
    Rect screen = ScreenBounds();
    // A box wider than the screen moves only until the left edges meet, so the start of the item
    // texts stays visible. On a screen from 0 to 1024, a box from 900 to 1100 moves by -76.
    if (r.right > screen.right)
        r = RectMoved(r, SInt16(std::max(screen.right - r.right, screen.left - r.left)), 0);
    if (r.left < screen.left)
        r = RectMoved(r, SInt16(screen.left - r.left), 0);
    if (r.top < kMenuBarHeight)
        r = RectMoved(r, 0, SInt16(kMenuBarHeight - r.top));
    if (r.bottom > screen.bottom)
        r = RectMoved(r, 0, SInt16(std::max<int>(screen.bottom - r.bottom, kMenuBarHeight - r.top)));
    // What is still too tall after moving up to the menu bar is cut off here.
    r.bottom = std::min(r.bottom, screen.bottom);
    return r;
}

} // namespace toolbox
