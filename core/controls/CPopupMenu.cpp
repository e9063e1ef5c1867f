/*
 * Keeps a Mac menu, registered with gBartender, as a pop-up with a current item and check marks.
 * PopupSelect shows the menu, sends the chosen command to the supervisor, then updates the current
 * item and broadcasts its number, through SelectItem when auto-select is on. Item numbers start at
 * 1, and 0 stands for no item. The menu comes from LoadMenu, called by the constructor or, for an
 * object read from a stream, by GetFrom.
 */
#include "controls/CPopupMenu.h"

#include "foundation/CStream.h"
#include "foundation/Failure.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/events/Events.h"
#include "views/CBartender.h"

#include <cctype>
#include <utility>

TCL_DEFINE_CLASS_INFO_AS(CPopupMenu, CPopupMenu(0, nullptr, false, false, false))

namespace {

constexpr short kCheckMark = 18;
constexpr char kEscape = 27;

// The item's command number, or the negative number that stands for the item itself.
long CommandOf(short menuID, short item)
{
    // Item 2 of menu 130 without a command number gives -(130 * 65536 + 2) = -8519682, from which
    // menu and item can be worked out again.
    long command = gBartender->FindCmdNumber(menuID, item);
    return command != 0 ? command : -(long(menuID) * 65536 + item);
}

} // namespace

CPopupMenu::CPopupMenu(short aMenuID, CBureaucrat* supervisor, Boolean isAutoSelect, Boolean isMultiSelect,
    Boolean isRadioStyle)
    : CBureaucrat(supervisor)
    , macMenu(nullptr)
    , menuID(aMenuID)
    , lastCommand(0)
    , autoSelect(isAutoSelect)
    , multiSelect(isMultiSelect)
    , currentItem(1)
    , radioStyle(isRadioStyle)
    , markChar(kCheckMark)
{
    // With menu ID 0, as the class info passes it, no menu is loaded yet; GetFrom can do that
    // later.
    if (aMenuID == 0 || !gBartender)
        return;
    LoadMenu();
    MenuItemsChanged();
    PreparePopup();
}

void CPopupMenu::LoadMenu()
{
    gBartender->AddMenu(menuID, false, 0);
    macMenu = gBartender->FindMacMenu(menuID);
    FailIfNoResource(macMenu);
}

CPopupMenu::~CPopupMenu()
{
    if (macMenu && gBartender)
        gBartender->RemoveMenu(menuID);
}

// Running from the last item to the first lets the topmost mark win: if items 2 and 5 carry
// different marks, item 2's becomes markChar. The second pass then gives all checked items that
// mark.
void CPopupMenu::MenuItemsChanged()
{
    for (short item = GetNumItems(); item >= 1; --item) {
        CharParameter mark = 0;
        GetItemMark(macMenu, item, &mark);
        // In an item with a submenu the mark field holds the submenu's ID, not a check mark.
        if (mark != 0 && !IsSubmenuItem(item))
            markChar = short(UInt8(mark));
    }
    for (short item = GetNumItems(); item >= 1; --item) {
        if (ItemIsChecked(item))
            SetItemMark(macMenu, item, CharParameter(markChar));
    }
    currentItem = GetCheckedItem();
}

void CPopupMenu::SetBartenderOptions()
{
    gBartender->SetDimOption(menuID, dimNONE);
    // With auto-select on, this class looks after the marks, so the bartender is told not to
    // uncheck the items.
    gBartender->SetUnchecking(menuID, !autoSelect);
}

void CPopupMenu::PreparePopup()
{
    SetBartenderOptions();
    if (autoSelect && GetNumItems() > 0) {
        CheckMenuItemSelf(1, true);
        currentItem = 1;
    }
}

Boolean CPopupMenu::IsSubmenuItem(short item)
{
    CharParameter key = 0;
    GetItemCmd(macMenu, item, &key);
    return key == hMenuCmd;
}

short CPopupMenu::GetNumItems()
{
    return macMenu ? short(CountMenuItems(macMenu)) : 0;
}

void CPopupMenu::GetTitle(Str255 title)
{
    title[0] = 0;
    if (macMenu)
        GetMenuTitle(macMenu, title);
}

short CPopupMenu::GetWidth()
{
    if (!macMenu)
        return 0;
    // Measured again on each call, since item texts may have changed.
    CalcMenuSize(macMenu);
    return GetMenuWidth(macMenu);
}

void CPopupMenu::GetItemString(short item, Str255 text)
{
    text[0] = 0;
    if (item >= 1 && item <= GetNumItems())
        GetMenuItemText(macMenu, item, text);
}

long CPopupMenu::GetItemCommand(short item)
{
    return CommandOf(menuID, item);
}

Boolean CPopupMenu::ItemIsChecked(short item)
{
    if (!macMenu || item < 1 || item > GetNumItems() || IsSubmenuItem(item))
        return false;
    CharParameter mark = 0;
    GetItemMark(macMenu, item, &mark);
    return mark != 0;
}

short CPopupMenu::GetCheckedItem()
{
    if (!macMenu)
        return 0;
    // PopupSelect takes the radio mark off again after tracking, so the marks do not tell which
    // item is current.
    if (radioStyle)
        return currentItem;
    for (short item = 1; item <= GetNumItems(); ++item) {
        if (ItemIsChecked(item))
            return item;
    }
    return 0;
}

void CPopupMenu::GetCurrItemString(Str255 text)
{
    // Item 0, for nothing checked, is out of range for GetItemString and gives an empty string.
    GetItemString(GetCheckedItem(), text);
}

void CPopupMenu::CheckMenuItemSelf(short item, Boolean checked)
{
    if (item < 1 || item > GetNumItems() || IsSubmenuItem(item))
        return;
    SetItemMark(macMenu, item, checked ? CharParameter(markChar) : CharParameter(0));
}

Boolean CPopupMenu::SetAutoSelect(Boolean on)
{
    // Returns the former setting, so that a caller can put it back.
    return std::exchange(autoSelect, on);
}

Boolean CPopupMenu::SetMultiSelect(Boolean on)
{
    return std::exchange(multiSelect, on);
}

Boolean CPopupMenu::SetRadioStyle(Boolean on)
{
    return std::exchange(radioStyle, on);
}

void CPopupMenu::SetMarkChar(short mark)
{
    markChar = mark;
    for (short item = GetNumItems(); item >= 1; --item) {
        if (ItemIsChecked(item))
            CheckMenuItemSelf(item, true);
    }
}

void CPopupMenu::Broadcast(short item)
{
    SInt16 chosen = item;
    // Dependants get a pointer to a local copy, valid only during the broadcast.
    BroadcastChange(kPopupMenuItemChosen, &chosen);
}

void CPopupMenu::SelectItem(short item, tPMSelectAction action)
{
    if (item < 1 || item > GetNumItems())
        return;
    if (multiSelect) {
        Boolean mark = action == kPMMarkItem || (action == kPMToggleItem && !ItemIsChecked(item));
        CheckMenuItemSelf(item, mark);
        // The current item is the first one still checked, not always the one just changed: with 2
        // and 4 checked, toggling 4 off broadcasts 2.
        currentItem = GetCheckedItem();
        Broadcast(currentItem);
        return;
    }
    // In single selection an item is replaced by choosing another, not by unmarking it.
    if (action == kPMUnmarkItem)
        return;
    if (currentItem >= 1 && currentItem <= GetNumItems())
        CheckMenuItemSelf(currentItem, false);
    CheckMenuItemSelf(item, true);
    // Choosing the current item again renews its mark but broadcasts nothing.
    if (item != currentItem) {
        currentItem = item;
        Broadcast(item);
    }
}

void CPopupMenu::SelectItemName(ConstStr255Param name, tPMSelectAction action)
{
    for (short item = 1; item <= GetNumItems(); ++item) {
        Str255 text;
        GetMenuItemText(macMenu, item, text);
        // The comparison ignores case and diacritical marks, and the first match is taken.
        if (EqualString(text, name, false, false)) {
            SelectItem(item, action);
            return;
        }
    }
}

long CPopupMenu::PopupSelect(Point where, long command)
{
    if (!macMenu)
        return 0;
    gBartender->UpdateAllMenus();
    short item = currentItem;
    // A command other than 0 decides which item pops up under the mouse in place of the current
    // one; if that leaves 0, the first item is used.
    if (command != 0) {
        short foundID = 0;
        MenuHandle found = nullptr;
        item = 0;
        gBartender->FindMenuItem(command, &foundID, &found, &item);
    }
    if (item == 0 && GetNumItems() > 0)
        item = 1;
    if (radioStyle && item > 0)
        CheckMenuItemSelf(item, true);
    // PopUpMenuSelect needs the menu in the menu list; inserted as hierMenu it does not show in
    // the menu bar.
    InsertMenu(macMenu, hierMenu);
    CalcMenuSize(macMenu);
    long choice = PopUpMenuSelect(macMenu, where.v, where.h, item);
    DeleteMenu(menuID);
    if (radioStyle && item > 0)
        CheckMenuItemSelf(item, false);
    // The high word is the menu, the low word the item: 0x00820003 means item 3 of menu 130. A
    // zero in either means that nothing was chosen.
    short chosenMenu = short(choice >> 16);
    short chosenItem = short(choice & 0xFFFF);
    if (chosenMenu == 0 || chosenItem == 0)
        return 0;
    long chosenCommand = CommandOf(chosenMenu, chosenItem);
    // The supervisor acts before lastCommand and the current item change, so during DoCommand both
    // still describe the earlier choice.
    if (chosenCommand != 0 && itsSupervisor)
        itsSupervisor->DoCommand(chosenCommand);
    lastCommand = chosenCommand;
    if (autoSelect && chosenMenu == menuID) {
        // In single selection a toggle only ever marks, so choosing the current item again keeps
        // it checked.
        SelectItem(chosenItem, kPMToggleItem);
    } else {
        currentItem = chosenItem;
        Broadcast(chosenItem);
    }
    return chosenCommand;
}

void CPopupMenu::CheckCmdKey(char theChar, UInt8, const EventRecord* event, long* command, short* item)
{
    *command = 0;
    *item = 0;
    // Submenu items carry character 27 (hMenuCmd) as their command key, so Escape would otherwise
    // match them.
    if (!event || !(event->modifiers & cmdKey) || theChar == kEscape)
        return;
    char key = char(std::toupper(static_cast<unsigned char>(theChar)));
    for (short n = 1; n <= GetNumItems(); ++n) {
        CharParameter itemKey = 0;
        GetItemCmd(macMenu, n, &itemKey);
        // Both keys are raised to upper case, so Command-s finds an item with the key S. The casts
        // keep characters above 127 from reaching toupper as negative numbers.
        if (itemKey != 0 && char(std::toupper(static_cast<unsigned char>(itemKey))) == key) {
            *command = CommandOf(menuID, n);
            *item = n;
            return;
        }
    }
}

// ---- Streams -------------------------------------------------------------------------------------------------

namespace {

enum : UInt8 { kMultiSelectBit = 1, kRadioStyleBit = 2 };

} // namespace

void CPopupMenu::PutTo(CStream& stream)
{
    // Both options together give 1 + 2 = 3; auto-select is written separately.
    UInt8 flags = UInt8((multiSelect ? kMultiSelectBit : 0) | (radioStyle ? kRadioStyleBit : 0));
    stream << UInt8(markChar) << SInt16(menuID) << SInt32(lastCommand) << bool(autoSelect) << flags
           << SInt16(currentItem);
    CBureaucrat::PutTo(stream);
}

void CPopupMenu::GetFrom(CStream& stream)
{
    UInt8 mark, flags;
    SInt16 id, current;
    SInt32 command;
    bool isAutoSelect;
    // The order and sizes must match PutTo exactly, or every later value is read from the wrong
    // place.
    stream >> mark >> id >> command >> isAutoSelect >> flags >> current;
    CBureaucrat::GetFrom(stream);
    menuID = id;
    lastCommand = command;
    autoSelect = isAutoSelect;
    multiSelect = (flags & kMultiSelectBit) != 0;
    radioStyle = (flags & kRadioStyleBit) != 0;
    currentItem = current;
    if (!gBartender)
        Failure(paramErr, 0);
    // Only the menu's ID is in the stream, so the menu is fetched anew, which needs menuID already
    // set.
    LoadMenu();
    SetBartenderOptions();
    // Comes after LoadMenu because it also rewrites the marks of items already checked in the
    // menu.
    SetMarkChar(mark);
}
