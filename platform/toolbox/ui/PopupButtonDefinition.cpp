/*
 * Shows the current item of a menu as a button and lets the user pick another by popping the menu
 * up. Initialize must run first: it finds the menu and turns the control's range into item
 * numbers, which Draw and Track then use as the value. The menu and its ownership flag live in the
 * control record, so the definition itself keeps no state.
 */
#include "toolbox/ui/ControlRecord.h"
#include "toolbox/ui/PopupButtonDefinition.h"

#include <algorithm>

void PopupButtonDefinition::Initialize(ControlRef control) const
{
    // The minimum carries the menu id only until it is overwritten with 1 below, so it has to be
    // read first.
    MenuID id = MenuID(control->minimum);
    control->menu = GetMenuHandle(id);
    if (!control->menu) {
        // A menu not already installed is loaded here, and only then does the control own it;
        // Dispose leaves a menu found by GetMenuHandle alone.
        control->menu = GetMenu(id);
        control->ownsMenu = control->menu != nullptr;
    }
    control->minimum = 1;
    control->maximum = control->menu ? CountMenuItems(control->menu) : 0;
    control->value = control->maximum > 0 ? 1 : 0;
}

void PopupButtonDefinition::Dispose(ControlRef control) const
{
    if (control->ownsMenu && control->menu)
        DisposeMenu(control->menu);
    control->menu = nullptr;
    control->ownsMenu = false;
}

void PopupButtonDefinition::Draw(ControlRef control) const
{
    const Rect& r = control->bounds;
    EraseRect(&r);
    FrameRect(&r);
    Rect text = toolbox::InsetBy(r, 4, 0);
    text.right = SInt16(text.right - 12);
    if (control->menu && control->value > 0) {
        Str255 item;
        GetMenuItemText(control->menu, short(control->value), item);
        toolbox::DrawControlText(std::string(reinterpret_cast<const char*>(item + 1), item[0]), text, false);
    }
    // The arrow: a small triangle pointing down at the right end.
    int middle = (r.top + r.bottom) / 2;
    // Each row starts one pixel further right and ends one further left, giving widths of 7, 5, 3
    // and 1.
    for (int row = 0; row < 4; ++row) {
        MoveTo(SInt16(r.right - 13 + row), SInt16(middle - 2 + row));
        LineTo(SInt16(r.right - 7 - row), SInt16(middle - 2 + row));
    }
    if (control->hilite == kControlMenuPart) {
        Rect inside = toolbox::InsetBy(r, 1, 1);
        InvertRect(&inside);
    }
}

ControlPartCode PopupButtonDefinition::TestPart(ControlRef control, Point where) const
{
    return toolbox::PointInRect(where, control->bounds) ? kControlMenuPart : kControlNoPart;
}

bool PopupButtonDefinition::Track(ControlRef control, Point, ControlPartCode* part) const
{
    *part = kControlNoPart;
    if (!control->menu)
        return true;
    Point topLeft { control->bounds.top, control->bounds.left };
    LocalToGlobal(&topLeft);
    SInt32 choice = toolbox::PopUpMenuSelectAtLeast(control->menu, topLeft.v, topLeft.h,
        short(std::max<SInt32>(control->value, 1)), short(control->bounds.right - control->bounds.left));
    // The low word of the choice is the item number, counted from 1 like the control's value; a
    // choice of 0 means nothing was picked, and the value stays as it was.
    short item = short(choice & 0xFFFF);
    if (choice == 0 || item <= 0)
        return true;
    SetControlValue(control, item);
    *part = kControlMenuPart;
    return true;
}

bool PopupButtonDefinition::HasText() const
{
    return false;
}
