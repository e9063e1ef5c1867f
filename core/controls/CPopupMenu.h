#pragma once

#include "foundation/CBureaucrat.h"
#include "toolbox/ui/Menus.h"

// What SelectItem does with the item: mark it, toggle it (multiple select) or make it current (single select),
// or take its mark off (multiple select only).
enum tPMSelectAction : short { kPMMarkItem = 0, kPMToggleItem = 1, kPMUnmarkItem = 2 };

enum : long { kPopupMenuItemChosen = 'POP0' };

// A 'MENU' that the menu bar manager keeps without putting it in the bar, shown at a point. It knows its current
// item (the one it pops up on) and which items carry marks, sends a chosen item's command up the chain, and
// broadcasts 'POP0' with a pointer to the 16-bit item. With auto select a choice becomes the marked, current item;
// with multiple select any number of items carry marks and a choice toggles; with radio style the current item
// carries the mark only while the menu is open. Items with submenus are never marked or unmarked.
class CPopupMenu : public CBureaucrat {
public:
    // A missing 'MENU' fails with the Resource Manager's error, -192 when it gives none.
    CPopupMenu(short menuID, CBureaucrat* supervisor, Boolean autoSelect, Boolean multiSelect, Boolean radioStyle);
    // Takes the menu out of the menu bar manager's list.
    ~CPopupMenu() override;
    CPopupMenu(const CPopupMenu&) = delete;
    CPopupMenu& operator=(const CPopupMenu&) = delete;

    // Pops the menu up with its top-left at where (global), on the item of command when it is not 0, else on the
    // current item. Answers the chosen item's command, 0 when nothing was chosen.
    virtual long PopupSelect(Point where, long command);
    virtual MenuRef GetMacMenu() { return macMenu; }
    virtual void GetTitle(Str255 title);
    // In the current port's font and size.
    virtual short GetWidth();
    virtual short GetNumItems();
    // Empty for an item out of range.
    virtual void GetItemString(short item, Str255 text);
    virtual long GetItemCommand(short item);
    // With radio style the current item; else the lowest marked item, or 0.
    virtual short GetCheckedItem();
    virtual void GetCurrItemString(Str255 text);
    virtual Boolean ItemIsChecked(short item);
    // Each answers the setting before.
    virtual Boolean SetAutoSelect(Boolean on);
    virtual Boolean SetMultiSelect(Boolean on);
    virtual Boolean SetRadioStyle(Boolean on);
    virtual short GetHighlightSelection() { return currentItem; }
    // Re-marks every marked item with the new character.
    virtual void SetMarkChar(short mark);
    virtual short GetMarkChar() { return markChar; }
    // Items outside 1 ... the item count are ignored.
    virtual void SelectItem(short item, tPMSelectAction action);
    // The first item of that text, whatever the case and diacritical marks; none: nothing.
    virtual void SelectItemName(ConstStr255Param name, tPMSelectAction action);
    // After the program changed the items: the marks take the mark character, and the current item is the checked one.
    virtual void MenuItemsChanged();
    virtual void PreparePopup();
    virtual void CheckMenuItemSelf(short item, Boolean checked);
    // With the command key and a character other than Escape: the command and item whose key is the character.
    virtual void CheckCmdKey(char theChar, UInt8 keyCode, const EventRecord* event, long* command, short* item);

    // The mark character (a byte), the menu number, the last command, auto select (a byte), a byte with multiple
    // select in bit 0 and radio style in bit 1, the current item, then the bureaucrat.
    void PutTo(CStream& stream) override;
    // Loads the menu again and marks its marked items with the stored character.
    void GetFrom(CStream& stream) override;

    short GetMenuID() const { return menuID; }
    long GetLastCommand() const { return lastCommand; }

protected:
    // Loads the 'MENU' into the menu bar manager's list and takes its handle.
    void LoadMenu();
    // No automatic dimming; marks cleared before each menu update unless auto select is on.
    void SetBartenderOptions();
    Boolean IsSubmenuItem(short item);
    void Broadcast(short item);

    MenuRef macMenu;
    short menuID;
    long lastCommand;
    Boolean autoSelect;
    Boolean multiSelect;
    short currentItem;
    Boolean radioStyle;
    short markChar;
};
