/*
 * Keeps a menu and a pop-up button control in step. The menu holds the items and outlives the
 * control, which MakeControl disposes of and builds again when a title setting changes. The menu
 * has to exist before the control, so the constructor with a menu id, IViewTemp and GetFrom all
 * make it first. Adding or removing items calls UpdateMaxValue to fit the control's range to the
 * menu, and choices made by clicks and by code meet in NewMenuSelection.
 */
#include "controls/CBetterPopupPane.h"

#include "foundation/CStream.h"
#include "foundation/Failure.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/Gestalt.h"
#include "views/RedrawPane.h"

TCL_DEFINE_CLASS_INFO(CBetterPopupPane)

namespace {

constexpr long kSelectionChanged = 'POP0';
constexpr short kFirstResourceMenuID = 128;
constexpr short kTemplateMenuID = 22;
// The title justifications of the pop-up button.
constexpr short kJustLeft = 0;
constexpr short kJustCentre = 1;
constexpr short kJustRight = 255;

bool IsBlankTitle(ConstStr255Param title)
{
    return title[0] == 0 || (title[0] == 1 && title[1] == ' ');
}

// The Mac OS X pop-up button always puts its title flush left.
bool TitlesAlwaysFlushLeft()
{
    // The version is binary-coded decimal: 0x0922 is 9.2.2 and 0x1000 is 10.0. If Gestalt fails,
    // the answer is false and the pane's own alignment is used.
    SInt32 version = 0;
    return Gestalt(gestaltSystemVersion, &version) == noErr && version >= 0x1000;
}

} // namespace

CBetterPopupPane::CBetterPopupPane()
{
    // A virtual call from a constructor runs this class's version, so an override of CommonInit in
    // a subclass is not reached from here. No menu or control exists yet; IViewTemp or GetFrom
    // makes them.
    CommonInit();
}

CBetterPopupPane::CBetterPopupPane(
    short aMenuID, CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl, short vEncl)
    : CControl(enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, sizFIXEDSTICKY, sizFIXEDSTICKY)
{
    // Has to come before menuID is set, since it resets the id to -1.
    CommonInit();
    menuID = aMenuID;
    SetWantsClicks(true);
    MakeMacMenu();
    MakeControl();
}

CBetterPopupPane::~CBetterPopupPane()
{
    DisposePopupControl();
    if (macMenu)
        DisposeMenu(macMenu);
}

void CBetterPopupPane::CommonInit()
{
    macMenu = nullptr;
    titleWidth = -1;
    titleAlign = 0;
    menuID = -1;
    fixedWidth = false;
    clickCmd = 0;
}

// ---- Making the menu and the control -------------------------------------------------------------------------

void CBetterPopupPane::MakeMacMenu()
{
    // The replaced id is kept in menuID, so PutTo writes kNoResourceMenuID for such a menu.
    if (menuID < kFirstResourceMenuID) {
        menuID = kNoResourceMenuID;
        macMenu = NewMenu(menuID, reinterpret_cast<ConstStr255Param>("\0"));
        FailIfNull(macMenu);
        return;
    }
    // Each load is a copy of its own, which the pane owns.
    macMenu = GetMenu(menuID);
    FailIfNoResource(macMenu);
}

void CBetterPopupPane::MakeControl()
{
    // A first control starts on item 1; a remade one takes over the old value, which has to be
    // read before the old control goes.
    short restore = 1;
    if (macControl) {
        restore = GetControlValue(macControl);
        DisposePopupControl();
    }
    Str255 title;
    GetMenuTitle(title);
    // Replaces whatever SetTitleWidth stored, so a blank title takes no room beside the button.
    if (IsBlankTitle(title))
        titleWidth = 0;
    short justification = kJustLeft;
    if (!TitlesAlwaysFlushLeft())
        justification = titleAlign == 1 ? kJustCentre : titleAlign == -1 ? kJustRight : kJustLeft;
    // While it is being created, a pop-up button reads its value as the title justification, its
    // minimum as a menu id and its maximum as the title width. The real range and value can
    // therefore be set only afterwards.
    NewPopupControl(
        title, justification, kNoResourceMenuID, titleWidth, fixedWidth ? kFixedWidthProcID : kVariableWidthProcID);
    SetControlValue(macControl, restore);
}

void CBetterPopupPane::NewPopupControl(
    ConstStr255Param title, short initialValue, short minimum, short maximum, short procID)
{
    Prepare(true);
    ForceNextPrepare();
    MakeMacControl(title, initialValue, minimum, maximum, procID);
    SetControlVisibility(macControl, ReallyVisible(), false);
    MenuRef attached = macMenu;
    SetDataTag(kControlMenuPart, kControlPopupButtonMenuHandleTag, sizeof attached, &attached);
    // Replaces the creation parameters left in the minimum and maximum by the real range, which
    // MakeControl needs before it sets the value.
    UpdateMaxValue();
}

void CBetterPopupPane::DisposePopupControl()
{
    if (!macControl)
        return;
    // The same menu is attached to the next control by MakeControl, or disposed of by the
    // destructor, so the control has to let go of it first.
    MenuRef none = nullptr;
    SetControlData(macControl, kControlMenuPart, kControlPopupButtonMenuHandleTag, sizeof none, &none);
    DisposeControl(macControl);
    macControl = nullptr;
}

void CBetterPopupPane::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    CControl::IViewTemp(enclosure, supervisor, viewTemplate);
    menuID = toolbox::LoadSignedBE16(viewTemplate + kTemplateMenuID);
    MakeMacMenu();
    MakeControl();
}

// ---- Selection -----------------------------------------------------------------------------------------------

void CBetterPopupPane::NewMenuSelection(short)
{
    // The argument is ignored and the control's current value is sent. The pointer is to a local
    // variable, so receivers have to copy the item during the broadcast. They hear of the change
    // before the supervisor gets the command.
    short selected = GetValue();
    BroadcastChange(kSelectionChanged, &selected);
    if (clickCmd != 0 && itsSupervisor)
        itsSupervisor->DoCommand(clickCmd);
}

void CBetterPopupPane::DoGoodClick(short)
{
    NewMenuSelection(GetValue());
}

short CBetterPopupPane::GetSelectedItem()
{
    return GetValue();
}

void CBetterPopupPane::SetSelectedItem(short item, bool drawNow)
{
    // With 5 items, 9 becomes 5 and 0 becomes 1; in an empty menu the maximum of 0 wins and gives
    // 0. Unlike a click, setting the item already selected announces nothing.
    item = std::min(std::max<short>(item, 1), GetMaxValue());
    if (item == GetValue())
        return;
    SetValue(item);
    NewMenuSelection(GetValue());
    if (drawNow)
        RedrawPane(this);
    else
        Refresh();
}

void CBetterPopupPane::CalcPopupBox()
{
    UpdateMaxValue();
}

void CBetterPopupPane::UpdateMaxValue()
{
    // A minimum of 0 leaves a value for a menu without items, since items count from 1.
    SetMinValue(0);
    SetMaxValue(GetItemCount());
}

// ---- Items ---------------------------------------------------------------------------------------------------

short CBetterPopupPane::MenuItemCount() const
{
    return macMenu ? short(CountMenuItems(macMenu)) : short(0);
}

short CBetterPopupPane::GetItemCount()
{
    return MenuItemCount();
}

void CBetterPopupPane::AppendMenuItem(ConstStr255Param text)
{
    InsertMenuItem(text, GetItemCount());
}

void CBetterPopupPane::InsertMenuItem(ConstStr255Param text, short afterItem)
{
    if (!macMenu)
        return;
    Refresh();
    // A plain placeholder first, then the text set as it is, so that ; ^ ! < / ( in it are shown.
    ::InsertMenuItem(macMenu, reinterpret_cast<ConstStr255Param>("\1x"), afterItem);
    // Counted after the insertion, so that the clamp finds the new item when afterItem lies past
    // the end: with 5 items and afterItem 9, the placeholder becomes item 6 and 10 is clamped to
    // 6.
    short count = MenuItemCount();
    SetMenuItemText(macMenu, std::clamp<short>(short(afterItem + 1), 1, count), text);
    UpdateMaxValue();
    Refresh();
}

void CBetterPopupPane::RemoveMenuItem(short item)
{
    if (!macMenu)
        return;
    Refresh();
    DeleteMenuItem(macMenu, item);
    UpdateMaxValue();
    Refresh();
}

void CBetterPopupPane::RemoveAllItems()
{
    if (!macMenu)
        return;
    Refresh();
    if (short count = MenuItemCount(); count > 0)
        DeleteMenuItems(macMenu, 1, UInt32(count));
    UpdateMaxValue();
    Refresh();
}

void CBetterPopupPane::SetItemState(long item, bool enabled)
{
    if (!macMenu)
        return;
    // Item 0 stands for the whole menu in the Menu Manager; SetItemStateAll starts at 1 and so
    // leaves that state alone.
    if (enabled)
        EnableMenuItem(macMenu, MenuItemIndex(item));
    else
        DisableMenuItem(macMenu, MenuItemIndex(item));
}

void CBetterPopupPane::SetItemStateAll(bool enabled)
{
    for (short item = 1; item <= GetItemCount(); ++item)
        SetItemState(item, enabled);
}

MenuRef CBetterPopupPane::GetMacMenu()
{
    return macMenu;
}

void CBetterPopupPane::GetMenuTitle(Str255 title)
{
    title[0] = 0;
    if (macMenu)
        ::GetMenuTitle(macMenu, title);
}

short CBetterPopupPane::GetMenuWidth()
{
    if (!macMenu)
        return 0;
    Prepare(true);
    CGrafPtr port = GetMacPort();
    // The width depends on the font and is stored in the menu, so the font is set and the size
    // calculated anew before it is read.
    SetMenuFont(macMenu, GetPortTextFont(port), GetPortTextSize(port));
    CalcMenuSize(macMenu);
    return ::GetMenuWidth(macMenu);
}

void CBetterPopupPane::GetItemString(short item, Str255 text)
{
    text[0] = 0;
    if (macMenu && item >= 1 && item <= MenuItemCount())
        GetMenuItemText(macMenu, item, text);
}

// ---- Settings ------------------------------------------------------------------------------------------------

void CBetterPopupPane::SetClickCmd(long command)
{
    clickCmd = command;
}

long CBetterPopupPane::GetClickCmd()
{
    return clickCmd;
}

void CBetterPopupPane::SetTitleWidth(short width)
{
    titleWidth = width;
    MakeControl();
    Refresh();
}

short CBetterPopupPane::GetTitleWidth()
{
    return titleWidth;
}

void CBetterPopupPane::SetTitleAlign(short align)
{
    titleAlign = align;
    MakeControl();
    Refresh();
}

short CBetterPopupPane::GetTitleAlign()
{
    return titleAlign;
}

// ---- Streams -------------------------------------------------------------------------------------------------

void CBetterPopupPane::PutTo(CStream& stream)
{
    CControl::PutTo(stream);
    // GetFrom reads these fields in the same order and sizes, so the two have to change together.
    // Of each item only the text and the enabled state are kept.
    stream << menuID << titleWidth << titleAlign << bool(fixedWidth) << SInt32(clickCmd);
    Str255 text;
    GetMenuTitle(text);
    stream.PutStr255(text);
    short count = MenuItemCount();
    stream << count;
    for (short item = 1; item <= count; ++item) {
        GetMenuItemText(macMenu, item, text);
        stream.PutStr255(text);
        stream << bool(IsMenuItemEnabled(macMenu, MenuItemIndex(item)));
    }
}

void CBetterPopupPane::GetFrom(CStream& stream)
{
    SInt16 value, minimum, maximum;
    Str255 text;
    // The control's values are read here directly, followed by CPane::GetFrom. Only value is used
    // later; the range and the first title are read to move the stream on, as MakeControl derives
    // both from the menu.
    stream >> value >> minimum >> maximum;
    stream.GetStr255(text);
    CPane::GetFrom(stream);
    bool isFixed;
    SInt32 command;
    stream >> menuID >> titleWidth >> titleAlign >> isFixed >> command;
    fixedWidth = isFixed;
    clickCmd = command;
    stream.GetStr255(text);
    if (macMenu)
        DisposeMenu(macMenu);
    // The menu is rebuilt from the stream even when menuID names a resource, so items added or
    // removed before saving are kept.
    macMenu = NewMenu(menuID, text);
    FailIfNull(macMenu);
    short count;
    stream >> count;
    for (short item = 1; item <= count; ++item) {
        bool enabled;
        stream.GetStr255(text);
        stream >> enabled;
        ::InsertMenuItem(macMenu, reinterpret_cast<ConstStr255Param>("\1x"), short(item - 1));
        SetMenuItemText(macMenu, item, text);
        SetItemState(item, enabled);
    }
    MakeControl();
    // Comes last, because MakeControl sets a value of its own and the range has to cover the items
    // first. NewMenuSelection is not called here, so the restored choice sends no click command.
    SetControlValue(macControl, value);
}
