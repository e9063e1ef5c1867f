#include "app/CWindowsMenu.h"

#include "controls/CKVPalette.h"
#include "views/CBartender.h"
#include "views/CDesktop.h"
#include "views/CWindow.h"

namespace {

// The items of menu 500 and 240 before the list: 2 and 3; the separator follows them.
enum : short { kFixedWindowItems = 2, kFixedPaletteItems = 3 };

// Length-prefixed item texts.
const unsigned char kSeparator[] = { 2, '(', '-' };
const unsigned char kPlaceholder[] = { 5, 'D', 'U', 'M', 'M', 'Y' };

// A list of entries below a menu's fixed items, the separator first. Entry n (1-based) is item fixed + 1 + n.
struct MenuList {
    MenuHandle menu;
    short fixedItems;

    short ItemOf(long entry) const { return short(fixedItems + 1 + entry); }
    long EntryOf(short item) const { return long(item) - fixedItems - 1; }

    void Append(ConstStr255Param title) const
    {
        if (CountMenuItems(menu) < fixedItems + 2)
            AppendMenu(menu, kSeparator);
        AppendMenu(menu, kPlaceholder);
        SetText(CountMenuItems(menu), title);
    }
    // Set as text, so that no character of a title acts as a menu meta-character; an empty title keeps the item's.
    void SetText(short item, ConstStr255Param title) const
    {
        if (title[0] > 0)
            SetMenuItemText(menu, item, title);
    }
    // The entries after it move one item up; the separator goes with the last entry.
    void Remove(long entry) const
    {
        short last = short(CountMenuItems(menu));
        for (short item = ItemOf(entry); item < last; ++item) {
            Str255 text;
            GetMenuItemText(menu, short(item + 1), text);
            SetMenuItemText(menu, item, text);
        }
        DeleteMenuItem(menu, last);
        if (CountMenuItems(menu) <= fixedItems + 1)
            DeleteMenuItem(menu, short(fixedItems + 1));
    }
};

MenuHandle FindOrAddMenu(short menuID)
{
    MenuHandle menu = gBartender->FindMacMenu(menuID);
    if (!menu) {
        gBartender->InsertInBar(menuID, 0);
        menu = gBartender->FindMacMenu(menuID);
    }
    gBartender->SetDimOption(menuID, dimSOME);
    return menu;
}

void PaletteTitle(CKVPalette* palette, Str255 title)
{
    title[0] = 0;
    palette->GetPaletteTitle(title);
}

void WindowTitle(CWindow* window, Str255 title)
{
    title[0] = 0;
    window->GetTitle(title);
}

// Sets the entry of a registered object to its current title.
template <class T>
void UpdateEntry(const MenuList& list, const CPtrArray<T>& entries, T* object, void (*titleOf)(T*, Str255))
{
    long offset = entries.Offset(object);
    if (!list.menu || offset < 0)
        return;
    Str255 title;
    titleOf(object, title);
    list.SetText(list.ItemOf(offset + 1), title);
}

} // namespace

CWindowsMenu::CWindowsMenu(CBureaucrat* supervisor)
    : CBureaucrat(supervisor)
    , windowMenu(nullptr)
    , paletteMenu(nullptr)
    , itsWindows(3)
    , itsPalettes(3)
    , markedItem(0)
{
    if (!gBartender)
        return;
    windowMenu = FindOrAddMenu(kWindowMenuID);
    paletteMenu = FindOrAddMenu(kPaletteMenuID);
}

CWindowsMenu::~CWindowsMenu()
{
    for (long n = 1; n <= itsPalettes.GetNumItems(); ++n)
        CancelDependency(itsPalettes.NthItem(n));
}

void CWindowsMenu::RegisterWindow(CWindow* window)
{
    if (!windowMenu || !window || itsWindows.Includes(window))
        return;
    itsWindows.Add(window);
    Str255 title;
    WindowTitle(window, title);
    MenuList { windowMenu, kFixedWindowItems }.Append(title);
}

void CWindowsMenu::RegisterPalette(CKVPalette* palette)
{
    if (!paletteMenu || !palette || itsPalettes.Includes(palette))
        return;
    itsPalettes.Add(palette);
    DependUpon(palette);
    Str255 title;
    PaletteTitle(palette, title);
    MenuList { paletteMenu, kFixedPaletteItems }.Append(title);
}

void CWindowsMenu::UnregisterWindow(CWindow* window)
{
    long offset = itsWindows.Offset(window);
    if (!windowMenu || offset < 0)
        return;
    MenuList list { windowMenu, kFixedWindowItems };
    // The check mark stays with its window, or goes with it.
    if (markedItem == list.ItemOf(offset + 1))
        markedItem = 0;
    else if (markedItem > list.ItemOf(offset + 1))
        --markedItem;
    itsWindows.Remove(window);
    list.Remove(offset + 1);
}

void CWindowsMenu::UnregisterPalette(CKVPalette* palette)
{
    long offset = itsPalettes.Offset(palette);
    if (!paletteMenu || offset < 0)
        return;
    itsPalettes.Remove(palette);
    CancelDependency(palette);
    MenuList { paletteMenu, kFixedPaletteItems }.Remove(offset + 1);
}

void CWindowsMenu::UpdateWindowEntry(CWindow* window)
{
    UpdateEntry(MenuList { windowMenu, kFixedWindowItems }, itsWindows, window, WindowTitle);
}

void CWindowsMenu::UpdatePaletteEntry(CKVPalette* palette)
{
    UpdateEntry(MenuList { paletteMenu, kFixedPaletteItems }, itsPalettes, palette, PaletteTitle);
}

void CWindowsMenu::SelectEntry(Boolean isWindow, short item)
{
    if (isWindow) {
        if (CWindow* window = itsWindows.NthItem(MenuList { windowMenu, kFixedWindowItems }.EntryOf(item)))
            window->Select();
        return;
    }
    if (CKVPalette* palette = itsPalettes.NthItem(MenuList { paletteMenu, kFixedPaletteItems }.EntryOf(item)))
        palette->MakeAvailableToUser(false);
}

void CWindowsMenu::SetWindowCheckedItem(CWindow* window)
{
    if (!windowMenu)
        return;
    if (markedItem > 0)
        CheckMenuItem(windowMenu, markedItem, false);
    markedItem = 0;
    long offset = itsWindows.Offset(window);
    if (offset < 0)
        return;
    markedItem = MenuList { windowMenu, kFixedWindowItems }.ItemOf(offset + 1);
    CheckMenuItem(windowMenu, markedItem, true);
}

void CWindowsMenu::DoCommand(long command)
{
    if (command >= 0) {
        CBureaucrat::DoCommand(command);
        return;
    }
    long menuItem = -command;
    short menuID = short(menuItem >> 16);
    short item = short(menuItem & 0xFFFF);
    SelectEntry(menuID == kWindowMenuID, item);
}

// Called by the application's own menu update, so it does not go up the chain again.
void CWindowsMenu::UpdateMenus()
{
    if (gBartender)
        gBartender->EnableCmd(kWindowsMenuCommand);
    // Titles change in many places (a save under a new name, a rename): the menu shows them as they now are.
    for (long n = 1; n <= itsWindows.GetNumItems(); ++n)
        UpdateWindowEntry(itsWindows.NthItem(n));
    SetWindowCheckedItem(gDesktop ? gDesktop->GetTopWindow() : nullptr);
}

void CWindowsMenu::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (reason == CKVPalette::kTitleChanged) {
        for (long n = 1; n <= itsPalettes.GetNumItems(); ++n) {
            if (static_cast<CCollaborator*>(itsPalettes.NthItem(n)) == provider)
                UpdatePaletteEntry(itsPalettes.NthItem(n));
        }
        return;
    }
    CBureaucrat::ProviderChanged(provider, reason, info);
}
