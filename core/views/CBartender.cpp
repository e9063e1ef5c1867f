/*
 * Keeps a table of menus and, for each, an array of command numbers running parallel to its items,
 * so that a menu choice can be turned into a command and a command into its item. Adding a menu
 * makes room, writes its row, cuts the command numbers out of the item texts and then adds the
 * submenus its items open, which may recurse. Use counts decide when a removed menu really goes.
 * Changes to the bar set flags and schedule one redraw. Table and arrays live in handles, so a row
 * pointer must be fetched again after anything that may resize the table.
 */
#include "views/CBartender.h"

#include "foundation/CBureaucrat.h"
#include "foundation/CanFailAllocation.h"
#include "foundation/Failure.h"
#include "foundation/ItemCommand.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "views/CApplication.h"
#include "views/CMBarChore.h"

#include <algorithm>
#include <cstring>
#include <vector>

CBartender* gBartender = nullptr;

namespace {

constexpr CharParameter kSubmenuKey = hMenuCmd;
// SetMenuBarState gives each menu one bit of a UInt32, and a shift by 32 or more would be
// undefined.
constexpr short kMaxStateMenus = 32;

[[noreturn]] void FailMemory()
{
    // An allocation can come back null while MemError reads noErr; memFullErr then stands in, so
    // that Failure never gets a zero error.
    OSErr err = MemError();
    Failure(err != noErr ? long(err) : long(memFullErr), 0);
}

// The pointer holds only until the array's handle is resized or moved, so callers fetch it after
// any resize.
SInt32* Commands(Handle cmdArray)
{
    return reinterpret_cast<SInt32*>(*cmdArray);
}

bool IsSubmenuItem(MenuHandle menu, short item)
{
    // A command key of hMenuCmd marks an item that opens a submenu. The key starts at 0, so an
    // item without one answers false.
    CharParameter key = 0;
    GetItemCmd(menu, item, &key);
    return key == kSubmenuKey;
}

// The submenu id, which the item's mark holds.
short SubmenuOf(MenuHandle menu, short item)
{
    MenuID subMenuID = 0;
    GetMenuItemHierarchicalID(menu, MenuItemIndex(item), &subMenuID);
    return subMenuID;
}

// The menu ids of an 'MBAR': a count word, then one word each.
void ReadMenuBar(Handle mbar, std::vector<short>& ids)
{
    Size size = GetHandleSize(mbar);
    const UInt8* bytes = reinterpret_cast<const UInt8*>(*mbar);
    if (size < 2)
        Failure(paramErr, 0);
    size_t count = toolbox::LoadBE16(bytes);
    // The count comes from the resource and is checked against its real size before any id is
    // read. With 8 bytes, a count of 3 needs 2 + 6 = 8 and passes, while 4 needs 10 and fails.
    // Extra bytes at the end are accepted.
    if (Size(2 + 2 * count) > size)
        Failure(paramErr, 0);
    for (size_t i = 0; i < count; ++i)
        ids.push_back(toolbox::LoadSignedBE16(bytes + 2 + 2 * i));
}

} // namespace

CBartender::CBartender(short menuBarID)
    : numMenus(0)
    , menuTable(nullptr)
    , chorePending(false)
    , barChanged(false)
{
    // With id 0 the table stays null and numMenus 0, so the loops over rows never reach Row, which
    // would dereference the null handle.
    if (menuBarID == 0)
        return;
    // C++ runs no destructor for an object whose constructor throws, so the cleanup of the
    // destructor is repeated here before the error goes on.
    try {
        IBartender(menuBarID);
    } catch (...) {
        // A bar that could not be built leaves nothing behind.
        DisposeMenus();
        FreeTable();
        throw;
    }
}

// The menus of the table leave the bar with the bartender; those it made or loaded go with it.
CBartender::~CBartender()
{
    DisposeMenus();
    FreeTable();
}

// Must run before FreeTable, which discards the rows read here. The rows still name the disposed
// menus afterwards, so FreeTable has to follow.
void CBartender::DisposeMenus()
{
    for (short index = 0; index < numMenus; ++index) {
        MenuHandle menu = Row(index)->macMenu;
        // Another menu may be installed under the same id; only the row's own menu is taken out of
        // the bar.
        if (GetMenuHandle(Row(index)->menuID) == menu)
            ::DeleteMenu(Row(index)->menuID);
        LetGo(*Row(index));
    }
}

void CBartender::LetGo(const MenuEntry& row)
{
    // Three cases: a menu made by NewMenu lacks kReleaseResource and is disposed of; one loaded by
    // id has both flags and is disposed of too; one handed in as a handle has kReleaseResource
    // alone and is left to its owner.
    if (!(row.menuFlags & kReleaseResource) || (row.menuFlags & kLoadedHere))
        DisposeMenu(row.macMenu);
}

void CBartender::FreeTable()
{
    // The arrays go first, because the table holds the handles to them.
    for (short index = 0; index < numMenus; ++index)
        if (Row(index)->cmdArray)
            DisposeHandle(Row(index)->cmdArray);
    if (menuTable)
        DisposeHandle(menuTable);
    menuTable = nullptr;
    numMenus = 0;
}

void CBartender::IBartender(short menuBarID)
{
    Handle mbar = GetResource('MBAR', menuBarID);
    FailIfNoResource(mbar);
    std::vector<short> ids;
    try {
        ReadMenuBar(mbar, ids);
    } catch (...) {
        ReleaseResource(mbar);
        throw;
    }
    ReleaseResource(mbar);
    // The ids were copied out, so the 'MBAR' is already released while menus load. Here kInBar is
    // set directly and the menu inserted last in the bar, without PutMenuInBar, so no redraw is
    // scheduled per menu; a single DrawMenuBar follows the loop.
    for (short menuID : ids) {
        GrowTable();
        MenuHandle menu = GetMenu(menuID);
        FailIfNoResource(menu);
        short index = AddRow(menu, menuID, kInBar | kReleaseResource | kLoadedHere, true);
        ::InsertMenu(Row(index)->macMenu, 0);
    }
    DrawMenuBar();
    chorePending = false;
    barChanged = false;
}

// ---- Rows -----------------------------------------------------------------------------------------------

CBartender::MenuEntry* CBartender::Row(short rowIndex) const
{
    // No range check: the table must exist and rowIndex lie below numMenus. The pointer goes stale
    // when GrowTable or ForgetRow resizes the handle.
    return reinterpret_cast<MenuEntry*>(*menuTable) + rowIndex;
}

SInt32 CBartender::CommandAt(const MenuEntry& row, short item) const
{
    // Items count from 1 and the array from 0. The caller makes sure that item lies in 1 to
    // numCmds, which also rules out a null array.
    return Commands(row.cmdArray)[item - 1];
}

void CBartender::SetCommandAt(const MenuEntry& row, short item, SInt32 command)
{
    Commands(row.cmdArray)[item - 1] = command;
}

// Called before a menu is loaded or made, so that running out of memory here leaves no menu
// without a row. numMenus does not change; AddRow raises it when it fills the space.
void CBartender::GrowTable()
{
    Size size = Size(numMenus + 1) * Size(sizeof(MenuEntry));
    if (!menuTable) {
        if (!(menuTable = NewHandleCanFail(size)))
            FailMemory();
    } else if (GetHandleSize(menuTable) < size) {
        ResizeHandleCanFail(menuTable, size);
        if (MemError() != noErr)
            FailMemory();
    }
}

short CBartender::AddRow(MenuHandle menu, short menuID, UInt32 flags, bool extract)
{
    // Needs a preceding GrowTable, as the row is written without a size check.
    short index = numMenus++;
    SetMenuID(menu, menuID);
    if (IsMenuItemEnabled(menu, 0))
        flags |= kWasEnabled;
    *Row(index) = MenuEntry { menuID, menu, dimALL, flags, 1, 0, nullptr };
    // The row is already in the table at this point, so a submenu that leads back to this menu
    // finds it and raises its use count instead of loading it without end. Nested rows are
    // appended behind, so index stays right even if the table moves.
    if (extract) {
        ExtractCommands(index);
        ExtractHierMenus(menu, index);
    }
    return index;
}

void CBartender::PutMenuInBar(short rowIndex, short beforeID)
{
    MenuEntry* row = Row(rowIndex);
    // A menu already in place is not moved, whatever beforeID says. Submenus carry kInBar too,
    // once they are in the submenu list.
    if (row->menuFlags & kInBar)
        return;
    row->menuFlags |= kInBar;
    ::InsertMenu(row->macMenu, beforeID);
    // A submenu has no title in the bar, so inserting one needs no redraw.
    if (beforeID != hierMenu) {
        barChanged = true;
        DeleteFromBar(0);
    }
}

void CBartender::ForgetRow(short rowIndex)
{
    MenuEntry* row = Row(rowIndex);
    // The flags and the array handle must be used before the move below overwrites the row.
    LetGo(*row);
    if (row->cmdArray)
        DisposeHandle(row->cmdArray);
    // Closes the gap: with 4 rows and rowIndex 1, the 4 - 1 - 1 = 2 rows behind move down by one.
    // Indexes of later rows held by callers are wrong from here on.
    std::memmove(row, row + 1, size_t(numMenus - rowIndex - 1) * sizeof(MenuEntry));
    --numMenus;
    ResizeHandleCanFail(menuTable, Size(numMenus) * Size(sizeof(MenuEntry)));
    if (MemError() != noErr)
        FailMemory();
}

// ---- Building the bar -----------------------------------------------------------------------------------

void CBartender::AddMenu(short menuID, Boolean putInBar, short beforeID)
{
    short index = FindMenuIndex(menuID);
    if (index >= 0) {
        // A menu already in the table is not loaded again; it gains one use, which one RemoveMenu
        // gives back.
        ++Row(index)->useCount;
    } else {
        GrowTable();
        Boolean canFail = SetAllocation(true);
        MenuHandle menu = GetMenu(menuID);
        // The earlier setting is restored before the check, since a failure there leaves the
        // function.
        SetAllocation(canFail);
        FailIfNoResource(menu);
        index = AddRow(menu, menuID,
            (beforeID == hierMenu ? UInt32(kIsSubmenu) : UInt32(0)) | kReleaseResource | kLoadedHere, true);
    }
    if (putInBar)
        PutMenuInBar(index, beforeID);
}

void CBartender::AddMenu(MenuHandle menu, short menuID, Boolean putInBar, short beforeID)
{
    FailIfNull(menu);
    short index = FindMenuIndex(menuID);
    if (index >= 0) {
        // The existing row keeps the menu it has; the handle passed in is not used in this case.
        ++Row(index)->useCount;
    } else {
        GrowTable();
        index = AddRow(menu, menuID, (beforeID == hierMenu ? UInt32(kIsSubmenu) : UInt32(0)) | kReleaseResource, true);
    }
    if (putInBar)
        PutMenuInBar(index, beforeID);
}

void CBartender::NewMenu(short menuID, ConstStr255Param title, Boolean putInBar, short beforeID)
{
    short index = FindMenuIndex(menuID);
    if (index >= 0) {
        ++Row(index)->useCount;
    } else {
        GrowTable();
        Boolean canFail = SetAllocation(true);
        MenuHandle menu = ::NewMenu(menuID, title);
        SetAllocation(canFail);
        if (!menu)
            FailMemory();
        // A menu just made has no items, so there is nothing to extract; commands come later
        // through InsertMenuCmd.
        index = AddRow(menu, menuID, beforeID == hierMenu ? UInt32(kIsSubmenu) : UInt32(0), false);
    }
    if (putInBar)
        PutMenuInBar(index, beforeID);
}

void CBartender::RemoveMenu(short menuID)
{
    short index = FindMenuIndex(menuID);
    // A use count already at 0 is a menu being removed, reached again through a submenu cycle.
    if (index < 0 || Row(index)->useCount <= 0 || --Row(index)->useCount > 0)
        return;
    // The row must still exist here, since its flags tell whether a title leaves the bar. It also
    // stays, with use count 0, while its submenus are removed, which is what ends a cycle.
    DeleteFromBar(menuID);
    RemoveSubmenus(Row(index)->macMenu);
    // Removing submenus moved the rows after them.
    index = FindMenuIndex(menuID);
    if (index >= 0)
        ForgetRow(index);
}

void CBartender::RemoveSubmenus(MenuHandle menu)
{
    // Gives back the one use that each submenu item took when its menu was extracted or attached.
    // A submenu used elsewhere therefore survives.
    for (short item = short(CountMenuItems(menu)); item >= 1; --item) {
        if (!IsSubmenuItem(menu, item))
            continue;
        if (short subMenuID = SubmenuOf(menu, item))
            RemoveMenu(subMenuID);
    }
}

void CBartender::InsertInBar(short menuID, short beforeID)
{
    AddMenu(menuID, true, beforeID);
}

void CBartender::DeleteFromBar(short menuID)
{
    if (menuID != 0) {
        ::DeleteMenu(menuID);
        short index = FindMenuIndex(menuID);
        if (index >= 0) {
            MenuEntry* row = Row(index);
            // Read before kInBar is cleared. Taking out a submenu, or a menu that was not in the
            // bar, changes nothing visible and returns without scheduling a redraw.
            bool topLevelInBar = (row->menuFlags & kInBar) && !(row->menuFlags & kIsSubmenu);
            row->menuFlags &= ~UInt32(kInBar);
            if (!topLevelInBar)
                return;
            barChanged = true;
        }
    }
    // Requests made while a chore is waiting share it, so a run of menu changes leads to one
    // update.
    if (chorePending)
        return;
    chorePending = true;
    if (gApplication) {
        gApplication->AssignUrgentChore(new CMBarChore);
    } else {
        // No event loop to run the chore: redraw at once.
        UpdateMenuBar();
        chorePending = false;
    }
}

void CBartender::InsertHierMenu(short subMenuID, long command, short parentID, short afterItem)
{
    // Checked before the submenu is added, so that a missing parent does not leave a submenu with
    // a use that no item accounts for.
    if (FindMenuIndex(parentID) < 0)
        return;
    AddMenu(subMenuID, true, hierMenu);
    AttachSubmenuItem(parentID, subMenuID, command, afterItem);
}

void CBartender::InsertHierMenu(MenuHandle subMenu, short subMenuID, long command, short parentID, short afterItem)
{
    if (FindMenuIndex(parentID) < 0)
        return;
    AddMenu(subMenu, subMenuID, true, hierMenu);
    AttachSubmenuItem(parentID, subMenuID, command, afterItem);
}

void CBartender::AttachSubmenuItem(short parentID, short subMenuID, long command, short afterItem)
{
    MenuHandle subMenu = FindMacMenu(subMenuID);
    MenuHandle parent = FindMacMenu(parentID);
    if (!subMenu || !parent)
        Failure(memFullErr, 0);
    Str255 title;
    GetMenuTitle(subMenu, title);
    // The same clamp as in InsertMenuCmd, so that after + 1 is the number of the new item. With 5
    // commands and afterItem 99, after is 5 and the item is number 6.
    short after = short(std::clamp<int>(afterItem, 0, Row(FindMenuIndex(parentID))->numCmds));
    InsertMenuCmd(command, title, parentID, after);
    // Mark and command key 27 in one call, for ids beyond a mark character too.
    SetMenuItemHierarchicalID(parent, MenuItemIndex(after + 1), subMenuID);
    // Tells Uncheck to look out for submenu items. The index is searched for again instead of
    // keeping a row pointer across the insertion.
    Row(FindMenuIndex(parentID))->menuFlags |= kHasSubmenus;
}

// ---- Commands -------------------------------------------------------------------------------------------

void CBartender::ExtractCommands(short rowIndex)
{
    MenuEntry* row = Row(rowIndex);
    MenuHandle menu = row->macMenu;
    // Lets the commands be extracted again for the same row without leaking the old array. The
    // texts have lost their numbers by then, so items cut earlier would come back with command 0.
    if (row->cmdArray) {
        DisposeHandle(row->cmdArray);
        row->cmdArray = nullptr;
    }
    short count = short(std::min<UInt16>(CountMenuItems(menu), 0x7FFF));
    // The row counts no commands until the array is filled, so a failed allocation leaves it
    // consistent with its null array.
    row->numCmds = 0;
    if (count == 0)
        return;
    Handle array = NewHandleCanFail(Size(count) * Size(sizeof(SInt32)));
    if (!array)
        FailMemory();
    for (short item = 1; item <= count; ++item) {
        Str255 text;
        long command = 0;
        GetMenuItemText(menu, item, text);
        // Changes text in place: "Save#4" becomes "Save" with command 4, and the shortened text is
        // written back to the item.
        ParseItemString(text, &command);
        Commands(array)[item - 1] = SInt32(command);
        SetMenuItemText(menu, item, text);
    }
    row = Row(rowIndex);
    row->cmdArray = array;
    row->numCmds = count;
}

void CBartender::ParseItemString(Str255 text, long* command)
{
    *command = CutItemCommand(text);
}

void CBartender::ExtractHierMenus(MenuHandle menu, short rowIndex)
{
    for (short item = short(CountMenuItems(menu)); item >= 1; --item) {
        if (!IsSubmenuItem(menu, item))
            continue;
        // Row is asked on each pass because AddMenu below can grow the table and move it.
        Row(rowIndex)->menuFlags |= kHasSubmenus;
        if (short subMenuID = SubmenuOf(menu, item))
            AddMenu(subMenuID, true, hierMenu);
    }
}

void CBartender::InsertMenuCmd(long command, ConstStr255Param text, short menuID, short afterItem)
{
    short index = FindMenuIndex(menuID);
    if (index < 0)
        return;
    MenuEntry* row = Row(index);
    short count = row->numCmds;
    short after = short(std::clamp<int>(afterItem, 0, count));
    Handle array = row->cmdArray;
    if (!array) {
        if (!(array = NewHandleCanFail(Size(sizeof(SInt32)))))
            FailMemory();
    } else {
        // The array grows before the menu is touched, so a lack of memory leaves items and
        // commands still matching.
        ResizeHandleCanFail(array, Size(count + 1) * Size(sizeof(SInt32)));
        if (MemError() != noErr)
            FailMemory();
    }
    row = Row(index);
    row->cmdArray = array;
    // A text may end in "/" and a key, the item's command key, as plug-ins give their items; the rest stands
    // as it is, so names holding other menu metacharacters show unchanged.
    Str255 itemText;
    std::memcpy(itemText, text, size_t(text[0]) + 1);
    // In "Save/S" the length is 6 and character 5 is the slash, so the text shrinks to 4
    // characters and the key is character 6, "S". A text of just "/S" is too short to count as
    // keyed and stays whole.
    const bool keyed = itemText[0] > 2 && itemText[itemText[0] - 1] == '/';
    if (keyed)
        itemText[0] = UInt8(itemText[0] - 2);
    InsertMenuItemText(row->macMenu, itemText, MenuItemIndex(after));
    if (keyed)
        SetItemCmd(row->macMenu, short(after + 1), text[text[0]]);
    SInt32* commands = Commands(array);
    // Shifts the commands behind the new item: with count 5 and after 2, three entries move up
    // from index 2 to 3, and index 2 takes the command of the new item 3.
    std::memmove(commands + after + 1, commands + after, size_t(count - after) * sizeof(SInt32));
    commands[after] = SInt32(command);
    row->numCmds = short(count + 1);
}

void CBartender::RemoveMenuCmd(long command)
{
    short menuID = 0;
    short item = 0;
    MenuHandle menu = nullptr;
    // A positive command removes only the first item that carries it, in table order; further
    // items with the same command stay.
    FindMenuItem(command, &menuID, &menu, &item);
    if (!menu || item < 1)
        return;
    DeleteMenuItem(menu, item);
    short index = FindMenuIndex(menuID);
    if (index < 0)
        return;
    MenuEntry* row = Row(index);
    // Items past numCmds, and those of menus without a row, have no entry in an array, so deleting
    // the item is all there is to do.
    if (item > row->numCmds)
        return;
    SInt32* commands = Commands(row->cmdArray);
    // Closes the gap: with 5 commands and item 2, the three entries from index 2 move down to
    // index 1.
    std::memmove(commands + item - 1, commands + item, size_t(row->numCmds - item) * sizeof(SInt32));
    --row->numCmds;
    ResizeHandleCanFail(row->cmdArray, Size(row->numCmds) * Size(sizeof(SInt32)));
    if (MemError() != noErr)
        FailMemory();
}

short CBartender::FindMenuIndex(short menuID)
{
    for (short index = 0; index < numMenus; ++index)
        if (Row(index)->menuID == menuID)
            return index;
    return -1;
}

MenuHandle CBartender::FindMacMenu(short menuID)
{
    short index = FindMenuIndex(menuID);
    return index >= 0 ? Row(index)->macMenu : nullptr;
}

long CBartender::FindCmdNumber(short menuID, short item)
{
    short index = FindMenuIndex(menuID);
    // An item within the array answers its command, 0 included. An item outside it, or one with a
    // negative number stored, falls through to the encoded form: menu 129, item 3 gives -(129 ×
    // 65536 + 3) = -8454147.
    if (index >= 0 && item >= 1 && item <= Row(index)->numCmds) {
        SInt32 command = CommandAt(*Row(index), item);
        if (command >= 0)
            return command;
    }
    return -(long(menuID) * 65536 + item);
}

void CBartender::FindMenuItem(long command, short* menuID, MenuHandle* menu, short* item)
{
    *menuID = 0;
    *menu = nullptr;
    *item = 0;
    // Undoes the encoding of FindCmdNumber: -8454147 becomes 8454147, whose high word is 129 and
    // low word 3. The item number is not checked against the menu.
    if (command < 0) {
        UInt32 itself = UInt32(-command);
        *menuID = short(itself >> 16);
        *item = short(itself & 0xFFFF);
        // A menu outside the table is one the Menu Manager knows (the bar or the submenu list).
        *menu = FindMenuIndex(*menuID) >= 0 ? FindMacMenu(*menuID) : GetMenuHandle(*menuID);
        return;
    }
    // The first match in table order wins. Without a match the outputs keep the zeros and null set
    // above, which callers test for. Searching for 0 finds the first item that has no command.
    for (short index = 0; index < numMenus; ++index) {
        const MenuEntry& row = *Row(index);
        for (short i = 1; i <= row.numCmds; ++i) {
            if (CommandAt(row, i) == command) {
                *menuID = row.menuID;
                *menu = row.macMenu;
                *item = i;
                return;
            }
        }
    }
}

short CBartender::FindItemText(short menuID, ConstStr255Param text)
{
    MenuHandle menu = FindMacMenu(menuID);
    if (!menu)
        return 0;
    short count = short(std::min<UInt16>(CountMenuItems(menu), 0x7FFF));
    for (short item = 1; item <= count; ++item) {
        Str255 itemText;
        GetMenuItemText(menu, item, itemText);
        // The length byte is compared along with the characters, so only the whole text matches,
        // with case: "Open" does not find "Open…" or "open".
        if (std::memcmp(itemText, text, size_t(text[0]) + 1) == 0)
            return item;
    }
    return 0;
}

// ---- Enabling and marking -------------------------------------------------------------------------------

MenuHandle CBartender::MenuOfCommand(long command, short* item)
{
    short menuID = 0;
    MenuHandle menu = nullptr;
    *item = 0;
    FindMenuItem(command, &menuID, &menu, item);
    return menu;
}

// A command that two menus carry (the session log is both in the application's menu and in the Windows menu) is
// enabled or disabled in both, so that neither stays grey while the other works.
void CBartender::ForEachItemOfCommand(long command, void (*apply)(MenuHandle, MenuItemIndex))
{
    short item = 0;
    // A negative command names one item by its place, so there are no others to look for.
    if (command < 0) {
        if (MenuHandle menu = MenuOfCommand(command, &item))
            apply(menu, MenuItemIndex(item));
        return;
    }
    for (short index = 0; index < numMenus; ++index) {
        const MenuEntry& row = *Row(index);
        for (short i = 1; i <= row.numCmds; ++i) {
            if (CommandAt(row, i) == command && row.macMenu)
                apply(row.macMenu, MenuItemIndex(i));
        }
    }
}

void CBartender::EnableCmd(long command)
{
    ForEachItemOfCommand(command, [](MenuHandle menu, MenuItemIndex item) { EnableMenuItem(menu, item); });
}

void CBartender::DisableCmd(long command)
{
    ForEachItemOfCommand(command, [](MenuHandle menu, MenuItemIndex item) { DisableMenuItem(menu, item); });
}

void CBartender::SetCmdText(long command, ConstStr255Param text)
{
    // Only the first item with the command gets the text, unlike EnableCmd. The text is set as it
    // stands, with no "#n" cut off, and the command of the item stays the same.
    short item = 0;
    if (MenuHandle menu = MenuOfCommand(command, &item))
        SetMenuItemText(menu, item, text);
}

void CBartender::GetCmdText(long command, Str255 text)
{
    // When the command is in no menu, text is not written, so the caller should fill it beforehand
    // if it reads it regardless.
    short item = 0;
    if (MenuHandle menu = MenuOfCommand(command, &item))
        GetMenuItemText(menu, item, text);
}

void CBartender::CheckMarkCmd(long command, Boolean mark)
{
    short item = 0;
    if (MenuHandle menu = MenuOfCommand(command, &item))
        CheckMenuItem(menu, item, mark);
}

void CBartender::EnableMenu(short menuID)
{
    MenuHandle menu = FindMacMenu(menuID);
    // Item 0 stands for the menu as a whole. Leaving early when it is already enabled avoids
    // scheduling a needless update.
    if (!menu || IsMenuItemEnabled(menu, 0))
        return;
    EnableMenuItem(menu, 0);
    DeleteFromBar(0);
}

void CBartender::DisableMenu(short menuID)
{
    // The Menu Manager is asked first, so a menu in the bar without a row can be disabled too;
    // EnableMenu looks only in the table.
    MenuHandle menu = GetMenuHandle(menuID);
    if (!menu)
        menu = FindMacMenu(menuID);
    if (!menu || !IsMenuItemEnabled(menu, 0))
        return;
    DisableMenuItem(menu, 0);
    DeleteFromBar(0);
}

void CBartender::EnableMenuBar()
{
    for (short index = 0; index < numMenus; ++index)
        if (Row(index)->menuFlags & kInBar)
            EnableMenu(Row(index)->menuID);
}

void CBartender::DisableMenuBar()
{
    for (short index = 0; index < numMenus; ++index)
        if (Row(index)->menuFlags & kInBar)
            DisableMenu(Row(index)->menuID);
}

long CBartender::SetMenuBarState(long mask)
{
    UInt32 previous = 0;
    short k = 0;
    // Bits follow the order of the rows, which can differ from the order of titles in the bar, and
    // submenus take no bit. With three menus and mask 5 (binary 101), the first and third are
    // enabled and the second disabled. Passing the result back later restores the state, provided
    // the rows have not changed in between.
    for (short index = 0; index < numMenus && k < kMaxStateMenus; ++index) {
        const MenuEntry& row = *Row(index);
        if (!(row.menuFlags & kInBar) || (row.menuFlags & kIsSubmenu))
            continue;
        UInt32 bit = UInt32(1) << k++;
        if (IsMenuItemEnabled(row.macMenu, 0))
            previous |= bit;
        if (UInt32(mask) & bit)
            EnableMenu(row.menuID);
        else
            DisableMenu(row.menuID);
    }
    return long(previous);
}

void CBartender::SetDimOption(short menuID, DimOption option)
{
    short index = FindMenuIndex(menuID);
    // Takes effect at the next UpdateAllMenus, not at once.
    if (index >= 0)
        Row(index)->dimOption = option;
}

void CBartender::SetUnchecking(short menuID, Boolean unchecking)
{
    short index = FindMenuIndex(menuID);
    if (index < 0)
        return;
    if (unchecking)
        Row(index)->menuFlags |= kUncheckAll;
    else
        Row(index)->menuFlags &= ~UInt32(kUncheckAll);
}

// ---- Updating -------------------------------------------------------------------------------------------

void CBartender::ApplyDimOption(const MenuEntry& row)
{
    // The items change; whether the menu as a whole is available is EnableMenu's and DisableMenu's to say.
    Boolean titleEnabled = IsMenuItemEnabled(row.macMenu, 0);
    switch (row.dimOption) {
    // Every item within the command array is disabled, those with command 0 included. Items past
    // numCmds stay enabled, since no command handler would turn them on again.
    case dimSOME:
        EnableAllMenuItems(row.macMenu);
        for (short item = 1; item <= row.numCmds; ++item)
            DisableMenuItem(row.macMenu, MenuItemIndex(item));
        break;
    case dimALL:
        DisableAllMenuItems(row.macMenu);
        break;
    default:
        return;
    }
    if (titleEnabled)
        EnableMenuItem(row.macMenu, 0);
    else
        DisableMenuItem(row.macMenu, 0);
}

void CBartender::Uncheck(const MenuEntry& row)
{
    // The mark of a submenu item holds the submenu's id, so clearing it would cut the item off
    // from its submenu.
    bool keepSubmenuItems = row.menuFlags & kHasSubmenus;
    short count = short(std::min<UInt16>(CountMenuItems(row.macMenu), 0x7FFF));
    for (short item = 1; item <= count; ++item)
        if (!(keepSubmenuItems && IsSubmenuItem(row.macMenu, item)))
            CheckMenuItem(row.macMenu, item, false);
}

void CBartender::UpdateAllMenus()
{
    DisableMenuCommand(nullptr, kHICommandQuit);
    DisableMenuCommand(nullptr, kHICommandPreferences);
    // Dimming comes before the chain of command is asked, because UpdateMenus then enables what is
    // available now. Run the other way round, it would wipe out those answers.
    for (short index = 0; index < numMenus; ++index) {
        const MenuEntry& row = *Row(index);
        ApplyDimOption(row);
        if (row.menuFlags & kUncheckAll)
            Uncheck(row);
    }
    // Without a gopher nobody enables anything, so the menus stay as the dim options left them.
    if (!gGopher)
        return;
    try {
        gGopher->UpdateMenus();
    } catch (...) {
        // The menus stay as far as the chain got.
    }
}

void CBartender::UpdateMenuBar()
{
    bool redraw = barChanged;
    barChanged = false;
    for (short index = 0; index < numMenus; ++index) {
        MenuEntry* row = Row(index);
        bool enabled = IsMenuItemEnabled(row->macMenu, 0);
        // Compares each menu with its state at the last check and flips the flag to match. Several
        // changes that cancel out before the chore runs therefore cause no redraw.
        if (enabled != bool(row->menuFlags & kWasEnabled)) {
            row->menuFlags ^= kWasEnabled;
            redraw = true;
        }
    }
    if (redraw)
        DrawMenuBar();
}
