#pragma once

// The Menu Manager: menus with their items, the menu bar drawn on the screen's top strip, and the
// tracking of a press in the bar or in a pop-up menu over the event queue. A choice answers the menu's
// id in the high 16 bits and the item in the low 16 bits, 0 for none.
//
// Item texts given to AppendMenu and InsertMenuItem hold metacharacters: ';' or return separates
// items, '^' gives the icon, '!' the mark, '<' the style (B I U O S C E), '/' the command key (0x1B:
// a submenu, whose id is the mark) and '(' disables the item; a text starting with '-' is a separator.
// SetMenuItemText and AppendMenuItemText take the text literally.

#include "toolbox/events/Events.h"

struct OpaqueMenuRef;
typedef OpaqueMenuRef* MenuRef;
typedef MenuRef MenuHandle;
typedef SInt16 MenuID;
typedef UInt16 MenuItemIndex;
typedef UInt32 MenuAttributes;
typedef Handle MenuBarHandle;

enum {
    hMenuCmd = 0x1B, // the command key of an item that opens a submenu
    noMark = 0,
    checkMark = 0x12, // the check mark of the system font
    kMenuNoModifiers = 0,
    kMenuShiftModifier = 1,
    kMenuOptionModifier = 2,
    kMenuControlModifier = 4,
    kMenuNoCommandModifier = 8
};

// Messages to a menu definition. The size message sets the width and height (SetMenuWidth,
// SetMenuHeight); pop-up placement passes the wanted top in hitPt.h and left in hitPt.v, the item in
// *whichItem, and answers the rectangle in menuRect; find item and hilite item pass a MDEFFindItemData
// and a MDEFHiliteItemData through whichItem.
enum {
    kMenuDrawMsg = 0,
    kMenuSizeMsg = 2,
    kMenuPopUpMsg = 3,
    kMenuThemeSavvyMsg = 7,
    kMenuFindItemMsg = 10,
    kMenuHiliteItemMsg = 11
};

struct MenuTrackingData {
    MenuRef menu;
    MenuItemIndex itemSelected;
    MenuItemIndex itemUnderMouse;
    Rect itemRect;
    SInt32 virtualMenuTop;
    SInt32 virtualMenuBottom;
};

struct MDEFFindItemData {
    MenuTrackingData trackingData;
    void* context;
};

struct MDEFHiliteItemData {
    MenuItemIndex previousItem;
    MenuItemIndex newItem;
    void* context;
};

typedef void (*MenuDefProcPtr)(short message, MenuRef theMenu, Rect* menuRect, Point hitPt, short* whichItem);
typedef MenuDefProcPtr MenuDefUPP;
MenuDefUPP NewMenuDefUPP(MenuDefProcPtr userRoutine);
void DisposeMenuDefUPP(MenuDefUPP userUPP);

typedef UInt32 MenuDefType;
enum { kMenuDefProcPtr = 0 };
struct MenuDefSpec {
    MenuDefType defType;
    union {
        MenuDefUPP defProc;
    } u;
};

// ---- Menus ----------------------------------------------------------------------------------------------

MenuRef NewMenu(MenuID menuID, ConstStr255Param menuTitle);
// A new menu from the 'MENU' resource of the chain, each call a new one. Null when it is missing
// (ResError resNotFound) or cut short.
MenuRef GetMenu(short resourceID);
OSStatus CreateCustomMenu(
    const MenuDefSpec* inDefSpec, MenuID inMenuID, MenuAttributes inMenuAttributes, MenuRef* outMenuRef);
OSStatus GetMenuDefinition(MenuRef menu, MenuDefSpec* outDefSpec);
// Also takes the menu out of the menu bar and the submenu list.
void DisposeMenu(MenuRef theMenu);

MenuID GetMenuID(MenuRef menu);
void SetMenuID(MenuRef menu, MenuID menuID);
StringPtr GetMenuTitle(MenuRef menu, Str255 title);
OSStatus SetMenuTitle(MenuRef menu, ConstStr255Param title);
void CalcMenuSize(MenuRef theMenu);
SInt16 GetMenuWidth(MenuRef menu);
SInt16 GetMenuHeight(MenuRef menu);
void SetMenuWidth(MenuRef menu, SInt16 width);
void SetMenuHeight(MenuRef menu, SInt16 height);
// The font of the items (0: the system font), its size (0: 12) and the character of CheckMenuItem.
void SetMenuFont(MenuRef menu, short fontID, short size, char checkChar = char(checkMark));

// ---- Items ----------------------------------------------------------------------------------------------

void AppendMenu(MenuRef menu, ConstStr255Param data);
void InsertMenuItem(MenuRef theMenu, ConstStr255Param itemString, short afterItem);
OSStatus AppendMenuItemText(MenuRef menu, ConstStr255Param inString);
OSStatus InsertMenuItemText(MenuRef menu, ConstStr255Param inString, MenuItemIndex afterItem);
void DeleteMenuItem(MenuRef theMenu, short item);
// Font types ('FONT', 'FOND') append the names of the installed fonts in alphabetical order; other types append
// nothing.
void AppendResMenu(MenuRef theMenu, ResType theType);
OSStatus DeleteMenuItems(MenuRef menu, MenuItemIndex firstItem, UInt32 numItems);
UInt16 CountMenuItems(MenuRef theMenu);
void SetMenuItemText(MenuRef theMenu, short item, ConstStr255Param itemString);
void GetMenuItemText(MenuRef theMenu, short item, Str255 itemString);

// Item 0 is the menu as a whole: a disabled menu offers none of its items.
void EnableMenuItem(MenuRef theMenu, MenuItemIndex item);
void DisableMenuItem(MenuRef theMenu, MenuItemIndex item);
void EnableAllMenuItems(MenuRef theMenu);
void DisableAllMenuItems(MenuRef theMenu);
Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item);

void CheckMenuItem(MenuRef theMenu, short item, Boolean checked);
void SetItemMark(MenuRef theMenu, short item, CharParameter markChar);
void GetItemMark(MenuRef theMenu, short item, CharParameter* markChar);
void SetItemCmd(MenuRef theMenu, short item, CharParameter cmdChar);
void GetItemCmd(MenuRef theMenu, short item, CharParameter* cmdChar);
void SetItemStyle(MenuRef theMenu, short item, StyleParameter chStyle);
void GetItemStyle(MenuRef theMenu, short item, Style* chStyle);
OSErr SetMenuItemHierarchicalID(MenuRef inMenu, MenuItemIndex inItem, MenuID inHierID);
OSErr GetMenuItemHierarchicalID(MenuRef inMenu, MenuItemIndex inItem, MenuID* outHierID);
OSErr SetMenuItemCommandKey(MenuRef inMenu, MenuItemIndex inItem, Boolean inSetVirtualKey, UInt16 inKey);
OSErr SetMenuItemModifiers(MenuRef inMenu, MenuItemIndex inItem, UInt8 inModifiers);
OSErr GetMenuItemModifiers(MenuRef inMenu, MenuItemIndex inItem, UInt8* outModifiers);
OSErr SetMenuItemRefCon(MenuRef inMenu, MenuItemIndex inItem, UInt32 inRefCon);
OSErr GetMenuItemRefCon(MenuRef inMenu, MenuItemIndex inItem, UInt32* outRefCon);

// ---- The menu bar ---------------------------------------------------------------------------------------

// Into the bar before the menu beforeID (0 or an id not in the bar: at the end); beforeID -1 (hierMenu)
// puts it into the submenu list. Nothing when a menu of that id is there already.
enum { hierMenu = -1 };
void InsertMenu(MenuRef theMenu, MenuID beforeID);
void DeleteMenu(MenuID menuID);
MenuRef GetMenuHandle(MenuID menuID);
MenuRef GetMenuRef(MenuID menuID);
void ClearMenuBar();
void DrawMenuBar();
void InvalMenuBar();
void HideMenuBar();
void ShowMenuBar();
Boolean IsMenuBarVisible();
// The 'MBAR' of the chain: a list handle of its menus (GetMenu each); null when it or one of its menus
// is missing.
MenuBarHandle GetNewMBar(short menuBarID);
// The current bar and submenu list as a handle, and a bar made current from one. The handle holds the
// menu references, not copies: disposing of a menu still in a saved list leaves a dangling entry.
MenuBarHandle GetMenuBar();
void SetMenuBar(MenuBarHandle mbar);
void HiliteMenu(MenuID menuID);

// Tracks the press at startPt (global) through the queued mouse movements until the release.
SInt32 MenuSelect(Point startPt);
SInt32 PopUpMenuSelect(MenuRef menu, short top, short left, short popUpItem);
// The enabled item of a menu in the bar (or a submenu) whose command key is ch (letters in either case).
SInt32 MenuKey(CharParameter ch);
// A command-key event: as MenuKey, with the item's shift, option and control modifiers matched.
UInt32 MenuEvent(const EventRecord* inEvent);

// ---- Commands of the application menu ----------------------------------------------------------------

// The system's application menu (a null menu) holds the standard Quit and Preferences commands, enabled at
// first; no other menu carries command ids here.
typedef UInt32 MenuCommand;
enum : MenuCommand { kHICommandQuit = 'quit', kHICommandPreferences = 'pref' };
void EnableMenuCommand(MenuRef inMenu, MenuCommand inCommandID);
void DisableMenuCommand(MenuRef inMenu, MenuCommand inCommandID);
Boolean IsMenuCommandEnabled(MenuRef inMenu, MenuCommand inCommandID);

namespace toolbox {

// Takes every menu out of the bar and the submenu list and repaints the strip (tests).
void ResetMenus();
// How many times DrawMenuBar has run (tests).
UInt32 MenuBarDrawCount();
// PopUpMenuSelect with the menu at least minWidth wide: a pop-up button's menu is never narrower than the button.
SInt32 PopUpMenuSelectAtLeast(MenuRef menu, short top, short left, short popUpItem, short minWidth);

} // namespace toolbox
