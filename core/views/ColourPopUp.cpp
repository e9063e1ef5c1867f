#include "views/ColourPopUp.h"

#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Appearance.h"
#include "toolbox/ui/Menus.h"
#include "views/ColourTableMenus.h"

namespace {

constexpr short kBoxInset = 6;
constexpr short kArrowRoom = 20;

} // namespace

long PopUpColourTable(Point where, CTabHandle table, RGBColor* chosen, short)
{
    if (!table)
        return 0;
    Handle copy = reinterpret_cast<Handle>(table);
    if (HandToHand(&copy) != noErr)
        return 0;
    MenuRef menu = NewCTableMenuOf(reinterpret_cast<CTabHandle>(copy), kColourPopUpMenuID);
    InsertMenu(menu, hierMenu);
    long choice = PopUpMenuSelect(menu, where.v, where.h, 1);
    DeleteMenu(kColourPopUpMenuID);
    if ((choice >> 16) == kColourPopUpMenuID && chosen)
        GetCTableMenuItemColour(menu, short(choice & 0xFFFF), chosen);
    DisposeCTableMenu(menu);
    return choice;
}

long PopUpColourPalette(Point where, short tableID, RGBColor* chosen, short currentItem)
{
    CTabHandle table = GetCTable(tableID);
    if (!table)
        return 0;
    long choice = PopUpColourTable(where, table, chosen, currentItem);
    DisposeCTable(table);
    return choice;
}

void DrawStandardColourSelector(const Rect* r, const RGBColor* colour, bool pressed, bool enabled)
{
    ThemeDrawState state = !enabled ? kThemeStateInactive : pressed ? kThemeStatePressed : kThemeStateActive;
    RGBColor fore;
    GetForeColor(&fore);
    EraseRect(r);
    ThemeButtonDrawInfo info { state, kThemeButtonOff, kThemeAdornmentNone };
    DrawThemeButton(r, kThemePopupButton, &info, nullptr, nullptr, nullptr, 0);
    Rect box = *r;
    InsetRect(&box, kBoxInset, kBoxInset);
    box.right = short(box.right - kArrowRoom);
    DrawThemeEditTextFrame(&box, state);
    RGBForeColor(colour);
    PaintRect(&box);
    RGBForeColor(&fore);
}
