/*
 * Implements the Menu Manager's calls on top of the menu records and the shared MenuBar. Calls on
 * a menu or an item look the record up, quietly ignore or refuse a missing one, and change it in
 * place without drawing; calls on the bar are handed to MenuBar. Item texts come in by two paths,
 * through MenuItemParser when metacharacters count and through LiteralItem when they do not.
 * Choices made by mouse or by key come back in one form, the menu id in the high 16 bits and the
 * item number in the low 16, with 0 for no choice. Menus are held by plain pointers, so
 * DisposeMenu takes a menu out of the bar before deleting it.
 */
#include "toolbox/ui/Menus.h"

#include "toolbox/quickdraw/Fonts.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/MenuBar.h"
#include "toolbox/ui/MenuBox.h"
#include "toolbox/ui/MenuItemParser.h"
#include "toolbox/ui/MenuResource.h"
#include "toolbox/ui/MenuTracker.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <new>

using toolbox::MenuBar;
using toolbox::MenuItemRecord;

namespace {

// Counts the calls of DrawMenuBar, those made through InvalMenuBar included; MenuBarDrawCount
// reports it.
UInt32 gMenuBarDraws = 0;
// Only the commands that were ever changed; the others are enabled.
std::map<MenuCommand, bool> gApplicationMenuCommands;

// A null string reads as an empty one, which lets NewMenu and SetMenuTitle take null for no title.
std::string FromPascal(ConstStr255Param s)
{
    return s ? std::string(reinterpret_cast<const char*>(s + 1), s[0]) : std::string();
}

void ToPascal(const std::string& text, Str255 out)
{
    size_t length = std::min<size_t>(text.size(), 255);
    out[0] = UInt8(length);
    std::memcpy(out + 1, text.data(), length);
}

// The one lookup behind the item calls. Items count from 1, so 0, a negative number, a number past
// the end or a null menu all give null, and callers need only that one test. The pointer goes into
// the menu's vector and is good only until items are inserted or erased.
MenuItemRecord* ItemOf(MenuRef menu, long item)
{
    return menu ? menu->Item(item) : nullptr;
}

void InsertItems(MenuRef menu, std::vector<MenuItemRecord> items, long afterItem)
{
    if (!menu)
        return;
    // Out of range positions are pulled to the nearest end: in a menu of three items, -5 or 0
    // inserts before the first and 99 appends.
    size_t at = size_t(std::clamp<long>(afterItem, 0, long(menu->items.size())));
    menu->items.insert(menu->items.begin() + long(at), items.begin(), items.end());
}

// Takes the text as it is, metacharacters included. Only a text of exactly "-" makes a separator,
// which starts disabled; "-x" is an ordinary item here, though ReadItems takes any text that
// begins with a dash for a separator.
MenuItemRecord LiteralItem(ConstStr255Param text)
{
    MenuItemRecord item;
    item.text = FromPascal(text);
    item.separator = item.text == "-";
    item.enabled = !item.separator;
    return item;
}

UInt8 UpperKey(UInt16 c)
{
    // Only ASCII is folded to capitals; bytes from 0x80 up are compared unchanged.
    return UInt8(c < 0x80 ? std::toupper(c) : c);
}

bool IsCommandKey(const MenuItemRecord& item)
{
    // Command values below 0x20 are not keys that can be typed for an item. Separators are tested
    // on their own, because EnableAllMenuItems sets their enabled flag as well.
    return item.command >= 0x20 && !item.HasSubmenu() && item.enabled && !item.separator;
}

// The menu's item whose command key is key with these modifiers; 0 for none.
MenuItemIndex FindKey(MenuRef menu, UInt8 key, UInt8 modifiers)
{
    // A menu with its own definition procedure is left out, as its records do not describe what it
    // shows.
    if (!menu->enabled || menu->definition)
        return 0;
    for (size_t i = 0; i < menu->items.size(); ++i) {
        const MenuItemRecord& item = menu->items[i];
        // The modifiers must be equal, not merely include the item's: a key pressed with shift
        // does not find an item set for command alone. Of two items with the same key, the upper
        // one wins.
        if (IsCommandKey(item) && UpperKey(item.command) == key && item.modifiers == modifiers)
            return MenuItemIndex(i + 1);
    }
    return 0;
}

// Searches the bar from its last menu, then the submenus; the bar title of a found menu is
// highlighted.
SInt32 FindKeyInMenus(UInt8 key, UInt8 modifiers)
{
    MenuBar& bar = MenuBar::Shared();
    // Going backwards means that when two menus of the bar share a key, the one further right
    // wins.
    std::vector<MenuRef> order(bar.Menus().rbegin(), bar.Menus().rend());
    order.insert(order.end(), bar.Submenus().begin(), bar.Submenus().end());
    for (MenuRef menu : order) {
        if (MenuItemIndex item = FindKey(menu, UpperKey(key), modifiers)) {
            bar.Hilite(menu->id);
            // Menu 128 with item 3 gives 0x00800003. Item numbers start at 1, so a choice is never
            // 0, even in a menu whose id is 0.
            return SInt32((UInt32(UInt16(menu->id)) << 16) | item);
        }
    }
    return 0;
}

// Leads the block behind a MenuBarHandle; the menu pointers follow it, those of the bar first and
// then the submenus. NewMenuList writes this layout and SetMenuBar reads it, so the two have to
// change together.
struct MenuListHeader {
    UInt32 barCount;
    UInt32 submenuCount;
};

// The handle holds pointers to the menus, not copies, so freeing it leaves the menus alive, and
// disposing of a menu leaves a dead pointer in any list made earlier. With two bar menus and one
// submenu, the pointers at 0 and 1 are the bar's and the one at 2 is the submenu.
MenuBarHandle NewMenuList(const std::vector<MenuRef>& menus, const std::vector<MenuRef>& submenus)
{
    size_t count = menus.size() + submenus.size();
    Handle h = NewHandle(Size(sizeof(MenuListHeader) + count * sizeof(MenuRef)));
    if (!h)
        return nullptr;
    MenuListHeader header { UInt32(menus.size()), UInt32(submenus.size()) };
    std::memcpy(*h, &header, sizeof header);
    auto refs = reinterpret_cast<MenuRef*>(*h + sizeof header);
    std::copy(menus.begin(), menus.end(), refs);
    std::copy(submenus.begin(), submenus.end(), refs + menus.size());
    return h;
}

} // namespace

// ---- Menus ----------------------------------------------------------------------------------------------

MenuRef NewMenu(MenuID menuID, ConstStr255Param menuTitle)
{
    auto menu = new (std::nothrow) OpaqueMenuRef;
    if (!menu)
        return nullptr;
    menu->id = menuID;
    menu->title = FromPascal(menuTitle);
    return menu;
}

// Each call reads the resource into a new menu, which the caller must dispose of. It is measured
// at once, so its width and height can be asked for before it is ever opened.
MenuRef GetMenu(short resourceID)
{
    MenuRef menu = toolbox::MenuResource::ReadMenu(GetResource('MENU', resourceID));
    if (menu)
        toolbox::MenuBox::CalcSize(menu);
    return menu;
}

// Accepts only a definition given as a procedure pointer, and ignores the attributes. The menu
// starts with an empty title and no items.
OSStatus CreateCustomMenu(const MenuDefSpec* inDefSpec, MenuID inMenuID, MenuAttributes, MenuRef* outMenuRef)
{
    if (!inDefSpec || !outMenuRef || inDefSpec->defType != kMenuDefProcPtr || !inDefSpec->u.defProc)
        return paramErr;
    *outMenuRef = NewMenu(inMenuID, nullptr);
    if (!*outMenuRef)
        return memFullErr;
    (*outMenuRef)->definition = inDefSpec->u.defProc;
    return noErr;
}

// A standard menu answers with a null procedure, which CreateCustomMenu would refuse if it were
// passed on.
OSStatus GetMenuDefinition(MenuRef menu, MenuDefSpec* outDefSpec)
{
    if (!menu || !outDefSpec)
        return paramErr;
    outDefSpec->defType = kMenuDefProcPtr;
    outDefSpec->u.defProc = menu->definition;
    return noErr;
}

// The UPP is the procedure pointer itself, with nothing allocated, which is why DisposeMenuDefUPP
// has nothing to free.
MenuDefUPP NewMenuDefUPP(MenuDefProcPtr userRoutine)
{
    return userRoutine;
}

void DisposeMenuDefUPP(MenuDefUPP)
{
}

void DisposeMenu(MenuRef theMenu)
{
    if (!theMenu)
        return;
    // Has to come before the delete, or the bar would keep a pointer to freed memory.
    MenuBar::Shared().Forget(theMenu);
    delete theMenu;
}

MenuID GetMenuID(MenuRef menu)
{
    return menu ? menu->id : 0;
}

void SetMenuID(MenuRef menu, MenuID menuID)
{
    if (menu)
        menu->id = menuID;
}

// A null menu gives an empty title. The buffer is returned so that the call can be used inside an
// expression; null comes back as null.
StringPtr GetMenuTitle(MenuRef menu, Str255 title)
{
    if (title)
        ToPascal(menu ? menu->title : std::string(), title);
    return title;
}

OSStatus SetMenuTitle(MenuRef menu, ConstStr255Param title)
{
    if (!menu)
        return paramErr;
    menu->title = FromPascal(title);
    return noErr;
}

void CalcMenuSize(MenuRef theMenu)
{
    toolbox::MenuBox::CalcSize(theMenu);
}

SInt16 GetMenuWidth(MenuRef menu)
{
    return menu ? menu->width : 0;
}

SInt16 GetMenuHeight(MenuRef menu)
{
    return menu ? menu->height : 0;
}

void SetMenuWidth(MenuRef menu, SInt16 width)
{
    if (menu)
        menu->width = width;
}

void SetMenuHeight(MenuRef menu, SInt16 height)
{
    if (menu)
        menu->height = height;
}

// Also chooses the character that later CheckMenuItem calls put on an item; marks already set stay
// as they are.
void SetMenuFont(MenuRef menu, short fontID, short size, char checkChar)
{
    if (!menu)
        return;
    menu->fontID = fontID;
    menu->fontSize = size;
    menu->checkChar = UInt8(checkChar);
}

// ---- Items ----------------------------------------------------------------------------------------------

void AppendMenu(MenuRef menu, ConstStr255Param data)
{
    // The count is read before InsertItems can refuse a null menu, so null is tested here too.
    InsertItems(menu, toolbox::MenuItemParser::Parse(data), menu ? long(menu->items.size()) : 0);
}

void InsertMenuItem(MenuRef theMenu, ConstStr255Param itemString, short afterItem)
{
    InsertItems(theMenu, toolbox::MenuItemParser::Parse(itemString), afterItem);
}

OSStatus AppendMenuItemText(MenuRef menu, ConstStr255Param inString)
{
    if (!menu)
        return paramErr;
    // One call adds exactly one item, whatever separators the text holds, whereas AppendMenu may
    // add several.
    InsertItems(menu, { LiteralItem(inString) }, long(menu->items.size()));
    return noErr;
}

void AppendResMenu(MenuRef theMenu, ResType theType)
{
    if (!theMenu || (theType != 'FONT' && theType != 'FOND'))
        return;
    Str255 name;
    // The comma fetches the name before testing it, and the first empty name ends the list.
    // Appending the names literally keeps a metacharacter in a font's name from being read as an
    // attribute.
    for (short index = 1; GetIndFontName(index, name), name[0] != 0; ++index)
        AppendMenuItemText(theMenu, name);
}

OSStatus InsertMenuItemText(MenuRef menu, ConstStr255Param inString, MenuItemIndex afterItem)
{
    if (!menu)
        return paramErr;
    InsertItems(menu, { LiteralItem(inString) }, afterItem);
    return noErr;
}

void DeleteMenuItem(MenuRef theMenu, short item)
{
    if (ItemOf(theMenu, item))
        theMenu->items.erase(theMenu->items.begin() + (item - 1));
}

OSStatus DeleteMenuItems(MenuRef menu, MenuItemIndex firstItem, UInt32 numItems)
{
    if (!ItemOf(menu, firstItem))
        return paramErr;
    // A count that is too large stops at the end: from item 3 of 5, asking for 10 erases 5 - 2 =
    // 3. The lookup above proved firstItem to lie between 1 and the size, so the subtraction
    // cannot wrap.
    size_t count = std::min<size_t>(numItems, menu->items.size() - (firstItem - 1));
    auto first = menu->items.begin() + (firstItem - 1);
    menu->items.erase(first, first + long(count));
    return noErr;
}

UInt16 CountMenuItems(MenuRef theMenu)
{
    // Capped, as a plain cast would turn 65536 items into 0.
    return theMenu ? UInt16(std::min<size_t>(theMenu->items.size(), 0xFFFF)) : 0;
}

void SetMenuItemText(MenuRef theMenu, short item, ConstStr255Param itemString)
{
    if (MenuItemRecord* record = ItemOf(theMenu, item)) {
        MenuItemRecord literal = LiteralItem(itemString);
        record->text = literal.text;
        // The enabled flag changes only when the item turns into a separator or stops being one,
        // so renaming a disabled item keeps it disabled. Mark, command key and style are kept in
        // either case.
        if (literal.separator != record->separator) {
            record->separator = literal.separator;
            record->enabled = !literal.separator;
        }
    }
}

void GetMenuItemText(MenuRef theMenu, short item, Str255 itemString)
{
    if (!itemString)
        return;
    MenuItemRecord* record = ItemOf(theMenu, item);
    ToPascal(record ? record->text : std::string(), itemString);
}

// Item 0 stands for the whole menu and sets only the menu's own flag. The items keep theirs, so
// disabling a menu and enabling it again brings back the same mixture.
void EnableMenuItem(MenuRef theMenu, MenuItemIndex item)
{
    if (theMenu && item == 0)
        theMenu->enabled = true;
    else if (MenuItemRecord* record = ItemOf(theMenu, item))
        record->enabled = true;
}

void DisableMenuItem(MenuRef theMenu, MenuItemIndex item)
{
    if (theMenu && item == 0)
        theMenu->enabled = false;
    else if (MenuItemRecord* record = ItemOf(theMenu, item))
        record->enabled = false;
}

void EnableAllMenuItems(MenuRef theMenu)
{
    if (!theMenu)
        return;
    theMenu->enabled = true;
    for (auto& item : theMenu->items)
        item.enabled = true;
}

void DisableAllMenuItems(MenuRef theMenu)
{
    if (!theMenu)
        return;
    // Unlike disabling item 0, this overwrites each item's flag, and EnableAllMenuItems will not
    // bring back which ones were off before.
    theMenu->enabled = false;
    for (auto& item : theMenu->items)
        item.enabled = false;
}

Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item)
{
    if (menu && item == 0)
        return menu->enabled;
    MenuItemRecord* record = ItemOf(menu, item);
    // Answers from the item's own flag alone: an enabled item in a disabled menu still gives true.
    return record && record->enabled;
}

void CheckMenuItem(MenuRef theMenu, short item, Boolean checked)
{
    // Unchecking removes whatever mark the item had, not just the check character.
    if (MenuItemRecord* record = ItemOf(theMenu, item))
        record->mark = checked ? theMenu->checkChar : UInt8(noMark);
}

void SetItemMark(MenuRef theMenu, short item, CharParameter markChar)
{
    if (MenuItemRecord* record = ItemOf(theMenu, item)) {
        record->mark = UInt8(markChar);
        // The mark doubles as the submenu's id in this older form, so on a submenu item a mark of
        // 5 attaches menu 5. SetItemCmd does its half of the same work, which lets the two calls
        // come in either order.
        if (record->HasSubmenu())
            record->submenu = record->mark;
    }
}

void GetItemMark(MenuRef theMenu, short item, CharParameter* markChar)
{
    if (!markChar)
        return;
    MenuItemRecord* record = ItemOf(theMenu, item);
    *markChar = record ? record->mark : 0;
}

void SetItemCmd(MenuRef theMenu, short item, CharParameter cmdChar)
{
    if (MenuItemRecord* record = ItemOf(theMenu, item)) {
        record->command = UInt8(cmdChar);
        // Turning the item into a submenu item takes the id from the mark already there; any other
        // command drops the submenu.
        record->submenu = record->HasSubmenu() ? MenuID(record->mark) : 0;
    }
}

void GetItemCmd(MenuRef theMenu, short item, CharParameter* cmdChar)
{
    if (!cmdChar)
        return;
    MenuItemRecord* record = ItemOf(theMenu, item);
    *cmdChar = record ? record->command : 0;
}

void SetItemStyle(MenuRef theMenu, short item, StyleParameter chStyle)
{
    if (MenuItemRecord* record = ItemOf(theMenu, item))
        record->style = Style(chStyle);
}

void GetItemStyle(MenuRef theMenu, short item, Style* chStyle)
{
    if (!chStyle)
        return;
    MenuItemRecord* record = ItemOf(theMenu, item);
    *chStyle = record ? record->style : 0;
}

// Sets the id directly and leaves the mark alone, so ids that do not fit in the mark's single byte
// work here. An id of 0 takes the submenu away and leaves the item without a command key.
OSErr SetMenuItemHierarchicalID(MenuRef inMenu, MenuItemIndex inItem, MenuID inHierID)
{
    MenuItemRecord* record = ItemOf(inMenu, inItem);
    if (!record)
        return paramErr;
    record->command = inHierID ? UInt8(hMenuCmd) : 0;
    record->submenu = inHierID;
    return noErr;
}

OSErr GetMenuItemHierarchicalID(MenuRef inMenu, MenuItemIndex inItem, MenuID* outHierID)
{
    MenuItemRecord* record = ItemOf(inMenu, inItem);
    if (!record || !outHierID)
        return paramErr;
    *outHierID = record->HasSubmenu() ? record->submenu : 0;
    return noErr;
}

OSErr SetMenuItemCommandKey(MenuRef inMenu, MenuItemIndex inItem, Boolean inSetVirtualKey, UInt16 inKey)
{
    // The value hMenuCmd is refused because storing it would make the item a submenu item. A key
    // of 0 is accepted and removes the key.
    MenuItemRecord* record = ItemOf(inMenu, inItem);
    // Virtual key codes and keys beyond one byte are not offered.
    if (!record || inSetVirtualKey || inKey > 0xFF || inKey == hMenuCmd)
        return paramErr;
    record->command = UInt8(inKey);
    return noErr;
}

OSErr SetMenuItemModifiers(MenuRef inMenu, MenuItemIndex inItem, UInt8 inModifiers)
{
    MenuItemRecord* record = ItemOf(inMenu, inItem);
    if (!record)
        return paramErr;
    // FindKey compares this value for equality, so it must hold exactly the bits that MenuEvent
    // builds for the wanted keys.
    record->modifiers = inModifiers;
    return noErr;
}

OSErr GetMenuItemModifiers(MenuRef inMenu, MenuItemIndex inItem, UInt8* outModifiers)
{
    MenuItemRecord* record = ItemOf(inMenu, inItem);
    if (!record || !outModifiers)
        return paramErr;
    *outModifiers = record->modifiers;
    return noErr;
}

OSErr SetMenuItemRefCon(MenuRef inMenu, MenuItemIndex inItem, UInt32 inRefCon)
{
    MenuItemRecord* record = ItemOf(inMenu, inItem);
    if (!record)
        return paramErr;
    record->refCon = inRefCon;
    return noErr;
}

OSErr GetMenuItemRefCon(MenuRef inMenu, MenuItemIndex inItem, UInt32* outRefCon)
{
    MenuItemRecord* record = ItemOf(inMenu, inItem);
    if (!record || !outRefCon)
        return paramErr;
    *outRefCon = record->refCon;
    return noErr;
}

// ---- The menu bar ---------------------------------------------------------------------------------------

void InsertMenu(MenuRef theMenu, MenuID beforeID)
{
    MenuBar::Shared().Insert(theMenu, beforeID);
}

void DeleteMenu(MenuID menuID)
{
    MenuBar::Shared().Remove(menuID);
}

MenuRef GetMenuHandle(MenuID menuID)
{
    return MenuBar::Shared().Find(menuID);
}

MenuRef GetMenuRef(MenuID menuID)
{
    return GetMenuHandle(menuID);
}

void ClearMenuBar()
{
    MenuBar::Shared().Clear();
}

void DrawMenuBar()
{
    ++gMenuBarDraws;
    MenuBar::Shared().Draw();
}

void InvalMenuBar()
{
    // The bar is redrawn at once rather than marked for a later update.
    DrawMenuBar();
}

void HideMenuBar()
{
    MenuBar::Shared().SetVisible(false);
}

void ShowMenuBar()
{
    MenuBar::Shared().SetVisible(true);
}

Boolean IsMenuBarVisible()
{
    return MenuBar::Shared().Visible();
}

MenuBarHandle GetNewMBar(short menuBarID)
{
    std::vector<MenuID> ids;
    if (!toolbox::MenuResource::ReadBar(GetResource('MBAR', menuBarID), ids))
        return nullptr;
    std::vector<MenuRef> menus;
    for (MenuID id : ids) {
        // The 'MBAR' entries serve as resource ids here; the id a menu then goes by is the one
        // stored in its own 'MENU' resource.
        MenuRef menu = GetMenu(id);
        if (!menu) {
            // All or nothing: if one menu cannot be read, those already made are disposed of,
            // since no list will carry them to the caller.
            std::for_each(menus.begin(), menus.end(), DisposeMenu);
            return nullptr;
        }
        menus.push_back(menu);
    }
    MenuBarHandle list = NewMenuList(menus, {});
    // Without the list nobody else holds these menus, so they are freed here.
    if (!list)
        std::for_each(menus.begin(), menus.end(), DisposeMenu);
    return list;
}

// A snapshot of the bar that SetMenuBar can put back later, as long as the menus in it have not
// been disposed of meanwhile.
MenuBarHandle GetMenuBar()
{
    return NewMenuList(MenuBar::Shared().Menus(), MenuBar::Shared().Submenus());
}

void SetMenuBar(MenuBarHandle mbar)
{
    // A handle shorter than the header is turned away first, or the subtraction below would wrap
    // to a huge size.
    if (!mbar || size_t(GetHandleSize(mbar)) < sizeof(MenuListHeader))
        return;
    MenuListHeader header;
    std::memcpy(&header, *mbar, sizeof header);
    size_t count = size_t(header.barCount) + header.submenuCount;
    // Checks that the pointers the header promises really fit in the block. With room for three
    // pointers, counts of 2 and 1 pass, while 2 and 2 leave the bar unchanged.
    if ((size_t(GetHandleSize(mbar)) - sizeof header) / sizeof(MenuRef) < count)
        return;
    auto refs = reinterpret_cast<MenuRef*>(*mbar + sizeof header);
    MenuBar::Shared().Replace(
        std::vector<MenuRef>(refs, refs + header.barCount), std::vector<MenuRef>(refs + header.barCount, refs + count));
}

void HiliteMenu(MenuID menuID)
{
    MenuBar::Shared().Hilite(menuID);
}

SInt32 MenuSelect(Point startPt)
{
    // The tracker lives for this one call, and its destructor closes any menu still open.
    toolbox::MenuTracker tracker;
    return tracker.TrackBar(startPt);
}

SInt32 PopUpMenuSelect(MenuRef menu, short top, short left, short popUpItem)
{
    // A minimum of 0 leaves the measured width as it is.
    return toolbox::PopUpMenuSelectAtLeast(menu, top, left, popUpItem, 0);
}

SInt32 MenuKey(CharParameter ch)
{
    // Looks only for items set for command alone; those that want shift, option or control are
    // found through MenuEvent.
    return FindKeyInMenus(UInt8(ch), kMenuNoModifiers);
}

UInt32 MenuEvent(const EventRecord* inEvent)
{
    if (!inEvent || (inEvent->what != keyDown && inEvent->what != autoKey))
        return 0;
    // Shift and option change the character: the item's key is that of the key pressed alone.
    UInt8 key = UInt8(inEvent->message & charCodeMask);
    if (inEvent->modifiers & (shiftKey | optionKey)) {
        UInt32 state = 0;
        UInt16 keyCode = UInt16((inEvent->message & keyCodeMask) >> 8);
        // The key code is translated with no modifiers beside it, so shift with the "=" key looks
        // for "=" rather than "+". If the low byte comes back as 0, the event's own character is
        // kept.
        if (UInt8 plain = UInt8(KeyTranslate(nullptr, keyCode, &state)))
            key = plain;
    }
    // The command bit works the other way round: it is set when the key is up. Command with shift
    // gives just the shift bit, and a key pressed without command can match only items that carry
    // kMenuNoCommandModifier.
    UInt8 modifiers = (inEvent->modifiers & shiftKey ? kMenuShiftModifier : 0)
        | (inEvent->modifiers & optionKey ? kMenuOptionModifier : 0)
        | (inEvent->modifiers & controlKey ? kMenuControlModifier : 0)
        | (inEvent->modifiers & cmdKey ? 0 : kMenuNoCommandModifier);
    return UInt32(FindKeyInMenus(key, modifiers));
}

// The states kept here belong to the application as a whole, which a null menu stands for; a call
// that names a menu changes nothing.
void EnableMenuCommand(MenuRef inMenu, MenuCommand inCommandID)
{
    if (!inMenu)
        gApplicationMenuCommands[inCommandID] = true;
}

void DisableMenuCommand(MenuRef inMenu, MenuCommand inCommandID)
{
    if (!inMenu)
        gApplicationMenuCommands[inCommandID] = false;
}

Boolean IsMenuCommandEnabled(MenuRef inMenu, MenuCommand inCommandID)
{
    if (inMenu)
        return false;
    // Looked up with find because the index operator would add an unknown command as false, and so
    // disable it just by asking.
    auto found = gApplicationMenuCommands.find(inCommandID);
    return found == gApplicationMenuCommands.end() || found->second;
}

namespace toolbox {

UInt32 MenuBarDrawCount()
{
    return gMenuBarDraws;
}

SInt32 PopUpMenuSelectAtLeast(MenuRef menu, short top, short left, short popUpItem, short minWidth)
{
    if (!menu)
        return 0;
    MenuBox::CalcSize(menu);
    // The minimum is applied after measuring and before placing, so PopUp works out the box from
    // the widened menu. A measured width of 80 with a minimum of 120 gives 120, and a width of 150
    // stays.
    menu->width = std::max(menu->width, minWidth);
    MenuTracker tracker;
    return tracker.TrackPopUp(menu, MenuBox::PopUp(menu, top, left, popUpItem));
}

// Empties the bar and shows it again; the count of draws and the command states stay as they were.
void ResetMenus()
{
    MenuBar::Shared().Clear();
    MenuBar::Shared().SetVisible(true);
}

} // namespace toolbox
