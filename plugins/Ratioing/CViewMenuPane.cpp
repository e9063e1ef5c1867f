/*
 * Runs a pop-up in which item 9 flips a flag while the visible choice stays. DoClick saves the
 * shown item in previousItem before the base class handles the click. While the value is 9,
 * GetSelectedItem and BroadcastChange answer with that saved item, until DoClick puts it back.
 */
#include "CViewMenuPane.h"

#include "shared/entry/PlugInUtilities.h"
#include "toolbox/ui/Menus.h"

TCL_DEFINE_CLASS_INFO(CViewMenuPane)

CViewMenuPane::CViewMenuPane(
    short menuID, CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl)
    : CBetterPopupPane(menuID, enclosure, supervisor, width, height, hEncl, vEncl)
{
}

CViewMenuPane::~CViewMenuPane() = default;

short CViewMenuPane::GetSelectedItem()
{
    const short value = GetValue();
    return value == kToggleItem ? previousItem : value;
}

void CViewMenuPane::SetSelectedItem(short item, bool)
{
    if (item == kToggleItem)
        toggle = true;
    else
        CBetterPopupPane::SetSelectedItem(item, false);
}

void CViewMenuPane::DoClick(Point hitPt, short modifiers, long when)
{
    const short shown = GetSelectedItem();
    // With item 1 or 5 shown the bullet is hidden, yet the flag keeps its state for later choices.
    if (MenuRef menu = GetMacMenu(); menu && GetItemCount() >= kToggleItem)
        SetItemMark(menu, kToggleItem, toggle && TakesToggle(shown) ? kBulletChar : 0);
    previousItem = shown;
    if (GetItemCount() >= kToggleItem)
        SetItemState(kToggleItem, TakesToggle(shown));
    CBetterPopupPane::DoClick(hitPt, modifiers, when);
    if (GetValue() == kToggleItem) {
        // The toggle was told already: the shown item comes back without a second announcement.
        SetValue(previousItem);
        Refresh();
    }
    previousItem = 0;
}

void CViewMenuPane::BroadcastChange(long reason, void* info)
{
    if (reason == kPopupChanged && GetValue() == kToggleItem) {
        toggle = !toggle;
        // With item 3 shown, choosing 9 passes on a pointer to 3.
        info = &previousItem;
    }
    CBetterPopupPane::BroadcastChange(reason, info);
}
