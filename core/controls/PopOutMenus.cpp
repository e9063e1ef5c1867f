/*
 * Builds menus of tool buttons from 'IMNU' resources and acts as their menu definition procedure.
 * GetPopOutMenu creates the record, the menu and the button list, and MakePopOutMenu ties them to
 * the tool button that opens the menu. The Menu Manager then calls PopOutMenu with messages, which
 * finds the record through the shared map and sizes, places, draws or hit-tests the buttons. After
 * a choice, SwapToolButtons exchanges the chosen tool with the one on the owning button.
 * DisposePopOutMenu takes it all down again.
 */
#include "controls/PopOutMenus.h"

#include "foundation/Failure.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/BigEndianReader.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "views/CApplication.h"
#include "views/DrawingUtilities.h"

#include <map>

namespace {

constexpr size_t kMenuHeader = 10;
constexpr size_t kMenuEntry = 10;
constexpr short kMenuButtonSide = 32;
constexpr short kScreenInset = 4;
constexpr short kThemeSavvy = 0x7473;

// The records of pop-out menus, found from the menu (an item's 32-bit reference constant cannot hold one).
std::map<MenuRef, POMenuInfo**>& Records()
{
    static std::map<MenuRef, POMenuInfo**> records;
    return records;
}

// The tool set's button size and gaps, or a 32-pixel grid without gaps for a menu outside any set.
toolSet GridOf(const POMenuInfo& info)
{
    if (info.owningSet)
        return **info.owningSet;
    // Zeroed, so both gaps are 0 unless a tool set supplies them.
    toolSet grid {};
    grid.buttonRect = Rect { 0, 0, kMenuButtonSide, kMenuButtonSide };
    return grid;
}

void SizeMenu(POMenuInfo** info)
{
    // A gap goes before each button and after the last: 3 columns of 32 pixels with a gap of 2
    // make (32 + 2) * 3 + 2 = 104, and without gaps 96.
    toolSet grid = GridOf(**info);
    short width = short((grid.buttonRect.right - grid.buttonRect.left + grid.hGap) * (**info).columns + grid.hGap);
    short height = short((grid.buttonRect.bottom - grid.buttonRect.top + grid.vGap) * (**info).rows + grid.vGap);
    SetMenuWidth((**info).menu, width);
    SetMenuHeight((**info).menu, height);
}

void DrawMenuItemButton(POMenuInfo** info, short n, unsigned char state)
{
    button** b = GetButton(n, (**info).buttons);
    if (!b)
        return;
    (**b).state = state;
    DrawTSButton((**info).owningSet, b, true);
}

// Moves r into the desktop's bounds inset by 4: right edge, left edge, bottom, top, in that order.
void KeepOnDesktop(Rect* r)
{
    Rect desk;
    GetRegionBounds(GetGrayRgn(), &desk);
    InsetRect(&desk, kScreenInset, kScreenInset);
    // Each test sees the rectangle as the earlier ones moved it. Left comes after right and top
    // after bottom, so a menu too large for the desktop keeps its top left corner visible and runs
    // over at the other side.
    if (r->right > desk.right)
        OffsetRect(r, short(desk.right - r->right), 0);
    if (r->left < desk.left)
        OffsetRect(r, short(desk.left - r->left), 0);
    if (r->bottom > desk.bottom)
        OffsetRect(r, 0, short(desk.bottom - r->bottom));
    if (r->top < desk.top)
        OffsetRect(r, 0, short(desk.top - r->top));
}

} // namespace

POMenuInfo** PopOutMenuInfo(MenuRef menu)
{
    auto found = Records().find(menu);
    return found == Records().end() ? nullptr : found->second;
}

POMenuInfo** GetPopOutMenu(short id)
{
    Handle resource = GetResource('IMNU', id);
    if (!resource)
        return nullptr;
    HNoPurge(resource);
    // Gives the resource back on each way out, also when Failure raises.
    struct Release {
        Handle h;
        ~Release() { ReleaseResource(h); }
    } release { resource };
    toolbox::BigEndianReader in(*resource, size_t(GetHandleSize(resource)));
    in.Skip(2);
    short rows = short(in.Word());
    short columns = short(in.Word());
    short count = short(in.Word());
    in.Skip(2);
    // Rejects a short header, a negative count and a count the data cannot hold: 3 entries need 30
    // bytes after the header.
    if (!in.Ok() || count < 0 || in.Remaining() < size_t(count) * kMenuEntry)
        return nullptr;
    // Cleared memory matters: the button list, the owner and the tool set start out null, and
    // GridOf takes its default grid until MakePopOutMenu sets owningSet.
    auto info = reinterpret_cast<POMenuInfo**>(NewHandleClear(sizeof(POMenuInfo)));
    if (!info)
        return nullptr;
    (**info).rows = rows;
    (**info).columns = columns;
    (**info).menuID = short(-gMenuIDSeed++);
    MenuDefSpec definition {};
    definition.defType = kMenuDefProcPtr;
    definition.u.defProc = NewMenuDefUPP(PopOutMenu);
    MenuRef menu = nullptr;
    OSStatus error = CreateCustomMenu(&definition, (**info).menuID, 0, &menu);
    if (error != noErr) {
        // Nothing else refers to the procedure pointer or the record yet, so both are freed here
        // before raising.
        DisposeMenuDefUPP(definition.u.defProc);
        DisposeHandle(reinterpret_cast<Handle>(info));
        Failure(error, 0);
    }
    (**info).menu = menu;
    // Must come before CalcMenuSize: that call reaches PopOutMenu, which does nothing for a menu
    // that has no record in the map.
    Records()[menu] = info;
    CalcMenuSize(menu);
    const UInt8* entries = in.Take(size_t(count) * kMenuEntry);
    Rect bounds { 0, 0, kMenuButtonSide, kMenuButtonSide };
    for (short i = short(count - 1); i >= 0; --i) {
        // Entry i starts at byte i * 10, with the command in its first word and the icon id in its
        // second; for i = 2 these are at 20 and 22. The other six bytes are not used.
        short command = short(toolbox::LoadBE16(entries + i * kMenuEntry));
        short icon = short(toolbox::LoadBE16(entries + i * kMenuEntry + 2));
        if (button** b = NewButton(icon, command, &bounds, kToolButton))
            LinkButton(b, &(**info).buttons);
    }
    // -1 puts the menu among the hierarchical and pop-up menus, where it can be found by its id
    // without showing in the menu bar.
    InsertMenu(menu, -1);
    return info;
}

void MakePopOutMenu(short menuID, button** b, toolSet** ts)
{
    if (menuID == 0 || !b || !ts)
        return;
    // The caller passes the resource id negated, so -130 loads 'IMNU' 130. The button then gets
    // the id generated for the new menu, not this one. The menu keeps the size of the default grid
    // until it is sized again, by CalcPOMenuRect or when it pops up.
    POMenuInfo** info = GetPopOutMenu(short(-menuID));
    if (!info)
        return;
    (**b).menuID = (**info).menuID;
    (**b).popOut = info;
    (**b).flags |= kButtonHasMenu | kButtonPopOutMenu;
    (**info).owner = b;
    (**info).owningSet = ts;
}

void DisposePopOutMenu(POMenuInfo** info)
{
    if (!info)
        return;
    // Takes the head of the list each time, so the loop ends only because DeleteButton unlinks it
    // through the list's address.
    while (button** b = (**info).buttons)
        DeleteButton(b, &(**info).buttons);
    if (MenuRef menu = (**info).menu) {
        MenuDefSpec definition {};
        // The definition has to be read while the menu still exists; its procedure pointer is
        // freed only after the menu that calls it is gone.
        bool hasDefinition = GetMenuDefinition(menu, &definition) == noErr;
        Records().erase(menu);
        DeleteMenu(GetMenuID(menu));
        DisposeMenu(menu);
        if (hasDefinition && definition.u.defProc)
            DisposeMenuDefUPP(definition.u.defProc);
    }
    DisposeHandle(reinterpret_cast<Handle>(info));
}

void CalcPOMenuRect(POMenuInfo** info)
{
    if (info && (**info).menu)
        SizeMenu(info);
}

void CalcMenuButtonRects(POMenuInfo** info, Point topLeft)
{
    if (info)
        LayOutButtons((**info).buttons, GridOf(**info), (**info).columns, topLeft);
}

void ChooseMenuButton(POMenuInfo** info, Rect* menuRect, Point pt, MenuTrackingData* data)
{
    if (!info || !menuRect || !data)
        return;
    // Uses the bounds that the last draw message laid out. A point outside the menu counts as item
    // 0, and itemRect is left as it was when the item has no button.
    short item = PtInRect(pt, menuRect) ? FindButton(pt, (**info).buttons) : 0;
    data->itemSelected = MenuItemIndex(item);
    data->itemUnderMouse = MenuItemIndex(item);
    if (button** b = GetButton(item, (**info).buttons))
        data->itemRect = (**b).bounds;
}

void DrawMenuButton(POMenuInfo** info, MDEFHiliteItemData* data)
{
    if (!info || !data)
        return;
    // The old item is released before the new one is pressed, so if both are the same it ends up
    // pressed.
    DrawMenuItemButton(info, short(data->previousItem), kButtonUp);
    DrawMenuItemButton(info, short(data->newItem), kButtonPressed);
}

void SwapToolButtons(POMenuInfo** info, short n)
{
    SwapToolButtons(info, n, false);
}

void SwapToolButtons(POMenuInfo** info, short n, unsigned char redraw)
{
    if (!info || n == 0)
        return;
    button** chosen = GetButton(n, (**info).buttons);
    button** owner = (**info).owner;
    if (!chosen || !owner)
        return;
    // Only the command and the icon change places; each button keeps its position and links. If
    // the owner holds command 5 and the chosen item 9, the owner ends with 9 and the item with 5,
    // so GetPopOutButtonCmd must be asked before the swap to learn what was chosen.
    std::swap((**chosen).command, (**owner).command);
    std::swap((**chosen).iconID, (**owner).iconID);
    if (redraw)
        RedrawTSButton((**info).owningSet, owner);
}

short GetPopOutButtonCmd(POMenuInfo** info, short n)
{
    button** b = info ? GetButton(n, (**info).buttons) : nullptr;
    return b ? (**b).command : 0;
}

// The meaning of whichItem depends on the message: a plain number to fill in for the theme query,
// but a pointer to a larger structure for finding and highlighting items, hence the casts below.
void PopOutMenu(short message, MenuRef menu, Rect* menuRect, Point hitPoint, short* whichItem)
{
    POMenuInfo** info = PopOutMenuInfo(menu);
    if (!info)
        return;
    PortStateSaver saved;
    switch (message) {
    case kMenuDrawMsg:
        if (!menuRect)
            return;
        // Laid out again at each draw because the menu may have opened elsewhere; the hit test
        // relies on these positions.
        CalcMenuButtonRects(info, Point { menuRect->top, menuRect->left });
        for (button** b = (**info).buttons; b; b = (**b).next) {
            Rect overlap;
            if (SectRect(&(**b).bounds, menuRect, &overlap)) {
                (**b).state = kButtonUp;
                DrawTSButton((**info).owningSet, b, true);
            }
        }
        ForeColor(blackColor);
        BackColor(whiteColor);
        break;
    case kMenuSizeMsg:
        SizeMenu(info);
        break;
    case kMenuPopUpMsg:
        if (!menuRect)
            return;
        // Stores the current size in the menu first, since the height and width are read back from
        // it below, and the tool set may have been assigned after the menu was made.
        SizeMenu(info);
        menuRect->top = hitPoint.h;
        menuRect->left = hitPoint.v;
        menuRect->bottom = short(menuRect->top + GetMenuHeight(menu));
        menuRect->right = short(menuRect->left + GetMenuWidth(menu));
        // Needs all four sides set, as it shifts the rectangle without resizing it.
        KeepOnDesktop(menuRect);
        break;
    case kMenuThemeSavvyMsg:
        if (whichItem)
            *whichItem = kThemeSavvy;
        break;
    case kMenuFindItemMsg:
        if (menuRect && whichItem)
            ChooseMenuButton(info, menuRect, hitPoint, &reinterpret_cast<MDEFFindItemData*>(whichItem)->trackingData);
        break;
    case kMenuHiliteItemMsg:
        if (whichItem)
            DrawMenuButton(info, reinterpret_cast<MDEFHiliteItemData*>(whichItem));
        break;
    default:
        break;
    }
}
