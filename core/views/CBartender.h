#pragma once

#include "toolbox/base/MacTypes.h"
#include "toolbox/ui/Menus.h"

// How UpdateAllMenus prepares a menu before the chain of command enables what it can do.
enum DimOption : SInt32 {
    dimNONE = 0, // items keep their state
    dimSOME = 1, // the menu is enabled, its commanded items disabled
    dimALL = 2 // the menu is disabled as a whole (every added menu starts so)
};

// The menu bar manager: owns the menus and translates between menu items and command numbers. An item text
// "Open…#3" shows as "Open…" and sends command 3; an item without '#' has command 0 (none); a negative
// number means the item itself is sent, as -(menu id × 65536 + item).
class CBartender {
public:
    // Row flags.
    enum : UInt32 {
        kUncheckAll = 1, // uncheck every item at each update
        kHasSubmenus = 2,
        kInBar = 4,
        kWasEnabled = 8, // the enable state when the bar was last drawn
        kIsSubmenu = 16,
        kReleaseResource = 32, // let go as a resource (menus added by id or by reference), else DisposeMenu
        // Read from its resource by the bartender: letting it go disposes of it. A menu handed in by reference
        // is no resource of ours and stays the caller's.
        kLoadedHere = 64
    };

    // One row of the menu table.
    struct MenuEntry {
        SInt16 menuID;
        MenuHandle macMenu;
        DimOption dimOption;
        UInt32 menuFlags;
        SInt16 useCount;
        SInt16 numCmds;
        Handle cmdArray; // numCmds big SInt32 command numbers, item 1 first; may be null
    };

    // A non-zero menuBarID builds the bar from that 'MBAR'.
    explicit CBartender(short menuBarID);
    virtual ~CBartender();
    CBartender(const CBartender&) = delete;
    CBartender& operator=(const CBartender&) = delete;

    void IBartender(short menuBarID);

    // Building the bar. beforeID -1 inserts a submenu (hierarchical).
    virtual void AddMenu(short menuID, Boolean putInBar, short beforeID);
    virtual void AddMenu(MenuHandle menu, short menuID, Boolean putInBar, short beforeID);
    virtual void NewMenu(short menuID, ConstStr255Param title, Boolean putInBar, short beforeID);
    virtual void RemoveMenu(short menuID);
    virtual void InsertInBar(short menuID, short beforeID);
    // Id 0 only schedules the redraw of the bar.
    virtual void DeleteFromBar(short menuID);
    virtual void InsertHierMenu(short subMenuID, long command, short parentID, short afterItem);
    virtual void InsertHierMenu(MenuHandle subMenu, short subMenuID, long command, short parentID, short afterItem);

    // Enabling and marking, by command number; a command in no menu does nothing.
    virtual void EnableCmd(long command);
    virtual void DisableCmd(long command);
    virtual void EnableMenu(short menuID);
    virtual void DisableMenu(short menuID);
    virtual void EnableMenuBar();
    virtual void DisableMenuBar();
    virtual void SetCmdText(long command, ConstStr255Param text);
    virtual void GetCmdText(long command, Str255 text);
    virtual void CheckMarkCmd(long command, Boolean mark);
    // Bit k stands for the k-th top-level menu in the bar; answers the enabled mask before the call.
    virtual long SetMenuBarState(long mask);

    // Commands.
    virtual void InsertMenuCmd(long command, ConstStr255Param text, short menuID, short afterItem);
    virtual void RemoveMenuCmd(long command);
    virtual short FindMenuIndex(short menuID);
    virtual MenuHandle FindMacMenu(short menuID);
    virtual long FindCmdNumber(short menuID, short item);
    virtual void FindMenuItem(long command, short* menuID, MenuHandle* menu, short* item);
    virtual short FindItemText(short menuID, ConstStr255Param text);
    virtual void ExtractCommands(short rowIndex);
    // Cuts "#n" off text and answers n in command (0 without '#').
    virtual void ParseItemString(Str255 text, long* command);
    virtual void ExtractHierMenus(MenuHandle menu, short rowIndex);
    virtual void SetDimOption(short menuID, DimOption option);
    virtual void SetUnchecking(short menuID, Boolean unchecking);

    // Updating: before a menu selection or shortcut, and the redraw that the CMBarChore runs.
    // A plug-in added the New command's sub-menu to the bar. The framework's menu bar does nothing with it.
    virtual void RejigNewMenu() { }
    virtual void UpdateAllMenus();
    virtual void UpdateMenuBar();

    short GetNumMenus() const { return numMenus; }
    void ClearChorePending() { chorePending = false; }

protected:
    MenuEntry* Row(short rowIndex) const;
    SInt32 CommandAt(const MenuEntry& row, short item) const;
    void SetCommandAt(const MenuEntry& row, short item, SInt32 command);

    SInt16 numMenus;
    Handle menuTable;
    Boolean chorePending;
    Boolean barChanged;

private:
    // The menu holding command (null when none) and, through item, its item.
    MenuHandle MenuOfCommand(long command, short* item);
    // Every item of the menus that carries the command (a negative command: its own item).
    void ForEachItemOfCommand(long command, void (*apply)(MenuHandle, MenuItemIndex));
    void FreeTable();
    // Takes the table's menus out of the bar and disposes of them.
    void DisposeMenus();
    // Lets a row's menu go as its flags say.
    static void LetGo(const MenuEntry& row);
    // Room for one more row in the table.
    void GrowTable();
    // A new last row for menu (dim option dimALL, use count 1); with extract, its commands and submenus too.
    short AddRow(MenuHandle menu, short menuID, UInt32 flags, bool extract);
    void PutMenuInBar(short rowIndex, short beforeID);
    void AttachSubmenuItem(short parentID, short subMenuID, long command, short afterItem);
    void RemoveSubmenus(MenuHandle menu);
    void ForgetRow(short rowIndex);
    void ApplyDimOption(const MenuEntry& row);
    void Uncheck(const MenuEntry& row);
};

extern CBartender* gBartender;
