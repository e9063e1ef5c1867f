#include "controls/ToolSets.h"

#include "controls/ColourShades.h"
#include "controls/PopOutMenus.h"
#include "foundation/CPlugInResourceScope.h"
#include "foundation/Failure.h"
#include "foundation/GraphicsUtilities.h"
#include "toolbox/base/BigEndianReader.h"
#include "toolbox/base/Clock.h"
#include "toolbox/quickdraw/Icons.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Appearance.h"
#include "views/CApplication.h"
#include "views/DrawingUtilities.h"

#include <cstring>
#include <map>

namespace {

constexpr short kSubmenuDelay = 20;
// The button count follows the header.
constexpr size_t kToolSetHeader = 100;
constexpr size_t kButtonEntry = 10;
constexpr short kToolFont = 3;
constexpr short kToolFontSize = 9;
constexpr short kMarkedItem = 0xA5;

// The tool sets of tool windows (a 32-bit reference constant cannot hold one).
std::map<WindowRef, toolSet**>& ToolWindows()
{
    static std::map<WindowRef, toolSet**> windows;
    return windows;
}

// Keeps a resource unpurgeable while it is read and releases it afterwards.
class HeldResource {
public:
    HeldResource(ResType type, short id)
        : handle(GetResource(type, id))
    {
        if (handle)
            HNoPurge(handle);
    }
    ~HeldResource()
    {
        if (handle)
            ReleaseResource(handle);
    }
    HeldResource(const HeldResource&) = delete;
    HeldResource& operator=(const HeldResource&) = delete;

    Handle Get() const { return handle; }
    toolbox::BigEndianReader Reader() const
    {
        return toolbox::BigEndianReader(handle ? *handle : nullptr, handle ? size_t(GetHandleSize(handle)) : 0);
    }

private:
    Handle handle;
};

RGBColor ReadColour(toolbox::BigEndianReader& in)
{
    RGBColor colour;
    colour.red = in.Word();
    colour.green = in.Word();
    colour.blue = in.Word();
    return colour;
}

StringHandle NewTitle(const UInt8* pascal)
{
    size_t length = pascal ? std::min<size_t>(pascal[0], 63) : 0;
    auto title = reinterpret_cast<StringHandle>(NewHandle(Size(length + 1)));
    if (title) {
        (*title)[0] = UInt8(length);
        if (length)
            std::memcpy(*title + 1, pascal + 1, length);
    }
    return title;
}

// The upper-left triangle of the button rectangle and the rest of it.
void MakeTriangles(toolSet& ts)
{
    const Rect& r = ts.buttonRect;
    ts.upperLeft = NewRgn();
    ts.lowerRight = NewRgn();
    if (!ts.upperLeft || !ts.lowerRight)
        return;
    OpenRgn();
    MoveTo(r.left, r.top);
    LineTo(r.right, r.top);
    LineTo(r.left, r.bottom);
    LineTo(r.left, r.top);
    CloseRgn(ts.upperLeft);
    RgnHandle whole = NewRgn();
    if (!whole)
        return;
    RectRgn(whole, &r);
    XorRgn(whole, ts.upperLeft, ts.lowerRight);
    DisposeRgn(whole);
}

// Reads one 10-byte entry into a new button; null when it cannot be allocated.
button** ReadButton(toolbox::BigEndianReader in, toolSet** ts)
{
    short type = short(in.Byte());
    unsigned char options = in.Byte();
    short command = short(in.Word());
    short icon = short(in.Word());
    short menuID = short(in.Word());
    unsigned char enabled = in.Byte();
    Rect bounds = (**ts).buttonRect;
    button** b = NewButton(icon, command, &bounds, type);
    if (!b)
        return nullptr;
    (**b).flags = (enabled & 1 ? kButtonEnabled : 0) | (options & 1 ? kButtonMarksMenuItem : 0);
    if (menuID > 0)
        AttachButtonMenu(b, menuID);
    else if (menuID < 0)
        MakePopOutMenu(menuID, b, ts);
    return b;
}

short RoundedUpQuotient(short n, short d)
{
    return d > 0 ? short((n + d - 1) / d) : n;
}

// How many cells of cell length fit length, one more on the conditions of the layout.
short FittedCount(short n, short length, short cell)
{
    short count = cell > 0 ? short(length / cell) : 1;
    if (count < 1)
        count = 1;
    short leftover = short(length - count * cell);
    if (leftover * 2 >= cell || (n % count != 0 && n % count <= count / 2))
        ++count;
    return count;
}

void DrawButtonIcon(const Rect& box, short icon, IconTransformType transform)
{
    CPlugInResourceScope resources;
    PlotIconID(&box, kAlignAbsoluteCenter, transform, icon);
}

void DrawMenuArrow(const Rect& bounds, bool enabled)
{
    short top = short(bounds.top + (bounds.bottom - bounds.top - 7) / 2);
    Rect arrow { top, short(bounds.right - 8), short(top + 7), short(bounds.right - 1) };
    OSStatus error = DrawThemePopupArrow(
        &arrow, kThemeArrowRight, kThemeArrow7pt, enabled ? kThemeStateActive : kThemeStateInactive, nullptr, 0);
    if (error != noErr)
        Failure(error, 0);
}

long gPreviousClickTime = 0;

bool ShouldPop(const button& b, long when, short delay)
{
    return (b.flags & kButtonHasMenu) && (b.type == kMenuButton || long(TickCount()) - when > delay);
}

void PopMenuOf(toolSet** ts, button** b)
{
    toolSet& set = **ts;
    if (set.menuCallback) {
        MenuRef menu = (**b).flags & kButtonPopOutMenu ? ((**b).popOut ? (**(**b).popOut).menu : nullptr) : (**b).menu;
        set.menuCallback(set.callbackRefcon, menu, (**b).menuID);
    }
    long result = PopUpSubMenu(b);
    (**ts).popResult = result;
}

} // namespace

// ---- Buttons and lists --------------------------------------------------------------------------------------

button** NewButton(short icon, short command, Rect* bounds, short type)
{
    auto b = reinterpret_cast<button**>(NewHandleClear(sizeof(button)));
    if (!b)
        return nullptr;
    if (bounds)
        (**b).bounds = *bounds;
    (**b).type = type;
    (**b).command = command;
    (**b).iconID = icon;
    (**b).flags = kButtonEnabled;
    return b;
}

void LinkButton(button** b, button*** list)
{
    if (!b || !list)
        return;
    (**b).next = *list;
    *list = b;
}

void UnlinkButton(button** b, button*** list)
{
    if (!b || !list)
        return;
    for (button*** link = list; *link; link = &(***link).next) {
        if (*link == b) {
            *link = (**b).next;
            (**b).next = nullptr;
            return;
        }
    }
}

void UnlinkButtonByID(short n, button*** list)
{
    if (list)
        UnlinkButton(GetButton(n, *list), list);
}

void DisposeButton(button** b)
{
    if (!b)
        return;
    if ((**b).flags & kButtonHasMenu) {
        if ((**b).flags & kButtonPopOutMenu) {
            DisposePopOutMenu((**b).popOut);
        } else if (MenuRef menu = (**b).menu) {
            DeleteMenu(GetMenuID(menu));
            DisposeMenu(menu);
        }
    }
    DisposeHandle(reinterpret_cast<Handle>(b));
}

void DeleteButton(button** b, button*** list)
{
    UnlinkButton(b, list);
    DisposeButton(b);
}

void DeleteButtonByID(short n, button*** list)
{
    if (list)
        DeleteButton(GetButton(n, *list), list);
}

button** GetButton(short n, button** list)
{
    if (n < 1)
        return nullptr;
    button** b = list;
    for (short i = 1; b && i < n; ++i)
        b = (**b).next;
    return b;
}

button** GetNextButton(button** b)
{
    return b ? (**b).next : nullptr;
}

Boolean PtInButton(Point pt, button** b)
{
    return b && ((**b).flags & kButtonEnabled) && PtInRect(pt, &(**b).bounds);
}

short FindButton(Point pt, button** list)
{
    short index = 1;
    for (button** b = list; b; b = (**b).next, ++index) {
        if (PtInButton(pt, b))
            return index;
    }
    return 0;
}

void GetButtonAttributes(button** b, short* type, short* command, short* icon, Rect* bounds)
{
    if (!b)
        return;
    if (type)
        *type = (**b).type;
    if (command)
        *command = (**b).command;
    if (icon)
        *icon = (**b).iconID;
    if (bounds)
        *bounds = (**b).bounds;
}

void SetButtonAttributes(button** b, short type, short command, short icon, Rect* bounds)
{
    if (!b)
        return;
    (**b).type = type;
    (**b).command = command;
    (**b).iconID = icon;
    if (bounds)
        (**b).bounds = *bounds;
}

void GetButtonMenuInfo(button** b, MenuRef* menu, short* menuID, short* menuItem)
{
    if (!b)
        return;
    if (menu)
        *menu = (**b).flags & kButtonPopOutMenu ? ((**b).popOut ? (**(**b).popOut).menu : nullptr) : (**b).menu;
    if (menuID)
        *menuID = (**b).menuID;
    if (menuItem)
        *menuItem = (**b).menuItem;
}

void SetButtonIcon(toolSet** ts, button** b, short icon)
{
    if (!b)
        return;
    (**b).iconID = icon;
    RedrawTSButton(ts, b);
}

bool AttachButtonMenu(button** b, short menuResID)
{
    if (!b)
        return false;
    MenuRef menu = GetMenu(menuResID);
    if (!menu)
        return false;
    short id = gMenuIDSeed++;
    SetMenuID(menu, id);
    InsertMenu(menu, -1);
    (**b).menu = menu;
    (**b).menuID = id;
    (**b).menuItem = 1;
    (**b).flags |= kButtonHasMenu;
    return true;
}

void SetOptimumRect(Rect* buttonRect, Rect* iconRect)
{
    if (!buttonRect || !iconRect)
        return;
    auto side = [](int length) -> short { return length > 32 ? 32 : length >= 13 ? 16 : 12; };
    Rect inset = *buttonRect;
    InsetRect(&inset, 2, 2);
    short s = std::min(side(inset.right - inset.left), side(inset.bottom - inset.top));
    *iconRect = Rect { 0, 0, s, s };
    CentreRects(buttonRect, iconRect);
}

void AlignRgnToRect(RgnHandle region, Rect* r)
{
    if (!region || !r)
        return;
    Rect bounds;
    GetRegionBounds(region, &bounds);
    OffsetRgn(region, short(r->left - bounds.left), short(r->top - bounds.top));
}

// ---- Tool sets ----------------------------------------------------------------------------------------------

toolSet** GetNewToolset(short id)
{
    HeldResource resource('TLST', id);
    if (!resource.Get())
        return nullptr;
    toolbox::BigEndianReader in = resource.Reader();
    in.Skip(kToolSetHeader);
    short count = short(in.Word());
    if (!in.Ok() || count < 0 || in.Remaining() < size_t(count) * kButtonEntry)
        return nullptr;
    auto ts = reinterpret_cast<toolSet**>(NewHandleClear(sizeof(toolSet)));
    if (!ts)
        return nullptr;
    in = resource.Reader();
    toolSet& set = **ts;
    set.buttonRect = in.ReadRect();
    set.hGap = short(in.Word());
    set.vGap = short(in.Word());
    set.unused1 = short(in.Word());
    in.Skip(4);
    set.unused2 = short(in.Word());
    set.rows = short(in.Word());
    set.columns = short(in.Word());
    set.background = ReadColour(in);
    set.secondColour = ReadColour(in);
    set.title = NewTitle(in.Take(64));
    in.Skip(2);
    set.buttonCount = count;
    set.submenuDelay = kSubmenuDelay;
    set.white = RGBColor { 0xFFFF, 0xFFFF, 0xFFFF };
    set.shade = set.background;
    MakeDarkerShade(&set.shade);
    const UInt8* entries = in.Take(size_t(count) * kButtonEntry);
    for (short i = short(count - 1); i >= 0; --i) {
        button** b = ReadButton(toolbox::BigEndianReader(entries + i * kButtonEntry, kButtonEntry), ts);
        if (b)
            LinkButton(b, &(**ts).buttons);
    }
    MakeTriangles(**ts);
    CalcButtonRects(ts);
    return ts;
}

void DisposeToolset(toolSet** ts)
{
    if (!ts)
        return;
    while (button** b = (**ts).buttons)
        DeleteButton(b, &(**ts).buttons);
    if ((**ts).title)
        DisposeHandle(reinterpret_cast<Handle>((**ts).title));
    if ((**ts).upperLeft)
        DisposeRgn((**ts).upperLeft);
    if ((**ts).lowerRight)
        DisposeRgn((**ts).lowerRight);
    for (auto it = ToolWindows().begin(); it != ToolWindows().end();)
        it = it->second == ts ? ToolWindows().erase(it) : std::next(it);
    DisposeHandle(reinterpret_cast<Handle>(ts));
}

void LayOutButtons(button** list, const toolSet& ts, short columns, Point topLeft)
{
    short width = short(ts.buttonRect.right - ts.buttonRect.left);
    short height = short(ts.buttonRect.bottom - ts.buttonRect.top);
    short cellWidth = short(width + ts.hGap), cellHeight = short(height + ts.vGap);
    if (columns < 1)
        columns = 1;
    short index = 0;
    for (button** b = list; b; b = (**b).next, ++index) {
        short left = short(topLeft.h + ts.buttonRect.left + ts.hGap + (index % columns) * cellWidth);
        short top = short(topLeft.v + ts.buttonRect.top + ts.vGap + (index / columns) * cellHeight);
        (**b).bounds = Rect { top, left, short(top + height), short(left + width) };
    }
}

void CalcButtonRects(toolSet** ts)
{
    if (ts)
        LayOutButtons((**ts).buttons, **ts, (**ts).columns, Point { 0, 0 });
}

void CalcClosestRect(toolSet** ts, Rect* r)
{
    if (!ts || !r || (**ts).buttonCount == 0)
        return;
    toolSet& set = **ts;
    short n = set.buttonCount;
    short cellWidth = short(set.buttonRect.right + set.hGap);
    short cellHeight = short(set.buttonRect.bottom + set.vGap);
    short rows, columns;
    if (set.rows != 0) {
        columns = set.columns;
        rows = RoundedUpQuotient(n, columns);
    } else {
        short width = short(r->right - r->left), height = short(r->bottom - r->top);
        if (height > width) {
            rows = FittedCount(n, height, cellHeight);
            columns = RoundedUpQuotient(n, rows);
        } else {
            columns = FittedCount(n, width, cellWidth);
            rows = RoundedUpQuotient(n, columns);
        }
        if (rows < 1)
            rows = 1;
        if (columns < 2) {
            columns = 1;
            rows = n;
        }
        if (rows == 1)
            columns = n;
        set.rows = rows;
        set.columns = columns;
    }
    r->right = short(r->left + columns * cellWidth + set.hGap);
    r->bottom = short(r->top + rows * cellHeight + set.vGap);
}

void DrawTSButton(toolSet** ts, button** b, unsigned char active)
{
    if (!ts || !b)
        return;
    const button& face = **b;
    bool enabled = face.flags & kButtonEnabled;
    bool live = active && enabled;
    ThemeButtonDrawInfo info { kThemeStateInactive, kThemeButtonOff, kThemeAdornmentNone };
    if (live)
        info.state = face.state ? kThemeStatePressed : kThemeStateActive;
    Rect bevel = face.bounds;
    bevel.left = short(bevel.left - 1);
    bevel.right = short(bevel.right + 1);
    bevel.top = short(bevel.top - 1);
    DrawThemeButton(&bevel, kThemeSmallBevelButton, &info, nullptr, nullptr, nullptr, 0);
    Rect bounds = face.bounds;
    Rect box;
    SetOptimumRect(&bounds, &box);
    if (bounds.right - bounds.left < 20 && (face.flags & kButtonHasMenu))
        OffsetRect(&box, -3, 0);
    bool pressed = (face.state == kButtonPressed && enabled) || face.state == kTogglePressed;
    short icon = face.iconID;
    unsigned char flags = face.flags;
    if (active && pressed) {
        OffsetRect(&box, 1, 1);
        DrawButtonIcon(box, icon, kTransformSelected);
    } else {
        DrawButtonIcon(box, icon, live ? kTransformNone : kTransformDisabled);
    }
    if (flags & kButtonHasMenu)
        DrawMenuArrow((**b).bounds, live);
}

void RedrawTSButton(toolSet** ts, button** b)
{
    if (!ts || !b || !(**ts).port)
        return;
    PortStateSaver saved;
    SetPort((**ts).port);
    DrawTSButton(ts, b, true);
}

Boolean TrackToolButton(toolSet** ts, button** b, Point pt, long when)
{
    if (!ts || !b)
        return false;
    if ((**b).type == kToolButton) {
        (**b).state = kButtonPressed;
        RedrawTSButton(ts, b);
        return true;
    }
    unsigned char before = (**b).state;
    unsigned char pressed = (**b).type == kToggleButton ? kTogglePressed : kButtonPressed;
    bool inside = false;
    bool popped = false;
    for (;;) {
        bool now = PtInRect(pt, &(**b).bounds);
        if (now != inside) {
            inside = now;
            (**b).state = inside ? pressed : static_cast<unsigned char>(kButtonUp);
            RedrawTSButton(ts, b);
        }
        if (inside && !popped && ShouldPop(**b, when, (**ts).submenuDelay)) {
            popped = true;
            PopMenuOf(ts, b);
            break;
        }
        if (!WaitMouseUp())
            break;
        GetMouse(&pt);
    }
    // Released where the mouse last moved to.
    if (!popped)
        inside = PtInRect(pt, &(**b).bounds);
    if (inside) {
        (**b).state = kButtonUp;
        RedrawTSButton(ts, b);
    }
    if ((**b).type == kToggleButton)
        (**b).state = before;
    return inside;
}

long ClickInToolset(toolSet** ts, Point pt, short modifiers, long when)
{
    if (!ts)
        return 0;
    short index = FindButton(pt, (**ts).buttons);
    button** b = GetButton(index, (**ts).buttons);
    if (!b)
        return 0;
    (**ts).popResult = 0;
    if (!TrackToolButton(ts, b, pt, when))
        return 0;
    (**ts).lastClicked = index;
    bool doubleClick = false;
    if ((**b).type == kToolButton) {
        if ((**ts).currentTool == index) {
            doubleClick = when - gPreviousClickTime < long(GetDblTime());
        } else {
            if (button** previous = GetButton((**ts).currentTool, (**ts).buttons)) {
                (**previous).state = kButtonUp;
                RedrawTSButton(ts, previous);
            }
            (**ts).currentTool = index;
        }
        if ((**b).flags & kButtonHasMenu) {
            while (StillDown()) {
                if (long(TickCount()) - when > (**ts).submenuDelay) {
                    PopMenuOf(ts, b);
                    break;
                }
            }
        }
    } else if ((**b).type == kToggleButton) {
        (**b).state ^= 1;
    }
    if ((**b).type == kToggleButton)
        RedrawTSButton(ts, b);
    gPreviousClickTime = when;

    long pop = (**ts).popResult;
    if (pop & 0x7FFFFFFF)
        return pop;
    UInt32 result = (**b).state && ((**b).flags & kButtonEnabled) ? 0x80020000 : 0x80000000;
    if (doubleClick)
        result |= kToolDoubleClickResult;
    result |= UInt16((**b).command);
    result |= UInt32(modifiers & 0x1F00) << 10;
    if (pop == kToolCommandResult)
        result |= kToolMenuDismissedResult;
    return long(SInt32(result));
}

long PopUpSubMenu(button** b)
{
    if (!b || !((**b).flags & kButtonHasMenu))
        return 0;
    bool popOut = (**b).flags & kButtonPopOutMenu;
    const Rect bounds = (**b).bounds;
    MenuRef menu;
    Point where;
    if (popOut) {
        if (!(**b).popOut)
            return 0;
        menu = (**(**b).popOut).menu;
        where = Point { bounds.top, short(bounds.right + 1) };
    } else {
        menu = (**b).menu;
        if (!menu)
            return 0;
        where = Point { short(bounds.bottom - 16), short(bounds.right - 2) };
        if ((**b).flags & kButtonMarksMenuItem) {
            for (short item = 1; item <= short(CountMenuItems(menu)); ++item)
                SetItemMark(menu, item, item == (**b).menuItem ? CharParameter(kMarkedItem) : CharParameter(noMark));
        }
        SetMenuFont(menu, kToolFont, kToolFontSize);
    }
    LocalToGlobal(&where);
    long chosen = PopUpMenuSelect(menu, where.v, where.h, 1);
    short menuID = short(chosen >> 16), item = short(chosen & 0xFFFF);
    if (chosen == 0 || item == 0)
        return kToolCommandResult;
    (**b).menuItem = item;
    if (menuID != (**b).menuID)
        return chosen;
    if (menuID < 0) {
        POMenuInfo** info = (**b).popOut;
        long command = GetPopOutButtonCmd(info, item) & 0xFFFF;
        SwapToolButtons(info, item, true);
        return kToolCommandResult | kToolPressedResult | command;
    }
    return (long((**b).menuID) << 16) | item;
}

button** FindCommandButton(toolSet** ts, short command, short* position)
{
    if (!ts)
        return nullptr;
    for (button** b = (**ts).buttons; b; b = (**b).next) {
        if ((**b).command == command) {
            if (position)
                *position = 0;
            return b;
        }
        if (((**b).flags & (kButtonHasMenu | kButtonPopOutMenu)) == (kButtonHasMenu | kButtonPopOutMenu)
            && (**b).popOut) {
            short n = 1;
            for (button** item = (**(**b).popOut).buttons; item; item = (**item).next, ++n) {
                if ((**item).command == command) {
                    if (position)
                        *position = n;
                    return b;
                }
            }
        }
    }
    return nullptr;
}

Boolean SelectTSButton(toolSet** ts, short command, unsigned char redraw)
{
    if (!ts)
        return false;
    short position = 0;
    button** found = FindCommandButton(ts, command, &position);
    if (button** current = GetButton((**ts).currentTool, (**ts).buttons)) {
        (**current).state = kButtonUp;
        if (redraw)
            RedrawTSButton(ts, current);
    }
    (**ts).currentTool = 0;
    if (!found || (**found).type == kMenuButton)
        return false;
    (**found).state = kButtonPressed;
    if (position)
        SwapToolButtons((**found).popOut, position, redraw);
    else if (redraw)
        RedrawTSButton(ts, found);
    if ((**found).type == kToolButton) {
        short index = 1;
        for (button** b = (**ts).buttons; b && b != found; b = (**b).next)
            ++index;
        (**ts).currentTool = index;
    }
    return true;
}

// ---- Tool windows -------------------------------------------------------------------------------------------

toolSet** GetToolWindowSet(WindowRef window)
{
    auto found = ToolWindows().find(window);
    return found == ToolWindows().end() ? nullptr : found->second;
}

Boolean IsToolWindow(WindowRef window)
{
    return window && (GetWindowKind(window) & 0x3FFF) == kToolWindowKind;
}

WindowRef InitToolbar(short id)
{
    WindowRef window = GetNewCWindow(id, nullptr, WindowRef(-1));
    if (window)
        InstallToolset(window, id);
    return window;
}

namespace {

// Fits the layout to (0, 0, height, width), sizes the window to it and lays the buttons out.
Rect FitToolWindow(WindowRef window, toolSet** ts, short width, short height)
{
    Rect r { 0, 0, height, width };
    CalcClosestRect(ts, &r);
    SizeWindow(window, r.right, r.bottom, true);
    CalcButtonRects(ts);
    return r;
}

short LaidOutHeight(const toolSet& ts)
{
    return short(ts.rows * (ts.buttonRect.bottom - ts.buttonRect.top + ts.vGap) + ts.vGap);
}

} // namespace

void InstallToolset(WindowRef window, short id)
{
    if (!window)
        return;
    toolSet** ts = GetNewToolset(id);
    if (!ts)
        return;
    SetWindowKind(window, kToolWindowKind);
    (**ts).port = GetWindowPort(window);
    ToolWindows()[window] = ts;
    {
        PortStateSaver saved;
        SetPortWindowPort(window);
        TextFont(kToolFont);
        TextSize(kToolFontSize);
    }
    if ((**ts).title)
        SetWTitle(window, *(**ts).title);
    Rect content;
    GetPortBounds(GetWindowPort(window), &content);
    FitToolWindow(window, ts, short(content.right - content.left), short(content.bottom - content.top));
}

void ChangeToolSet(WindowRef window, short id)
{
    if (!window)
        return;
    DisposeToolset(GetToolWindowSet(window));
    InstallToolset(window, id);
    Rect content;
    GetPortBounds(GetWindowPort(window), &content);
    InvalWindowRect(window, &content);
}

void RearrangeTools(WindowRef window, long size)
{
    toolSet** ts = GetToolWindowSet(window);
    if (!ts)
        return;
    Rect r = FitToolWindow(window, ts, short(size & 0xFFFF), short(size >> 16));
    InvalWindowRect(window, &r);
}

void IconiseWindow(WindowRef window)
{
    toolSet** ts = GetToolWindowSet(window);
    if (!ts || !IsToolWindow(window))
        return;
    Rect content;
    GetPortBounds(GetWindowPort(window), &content);
    short width = short(content.right - content.left);
    (**ts).windowFlags ^= 1;
    SizeWindow(window, width, (**ts).windowFlags & 1 ? 0 : LaidOutHeight(**ts), true);
}

void UpdateTools(WindowRef window)
{
    toolSet** ts = GetToolWindowSet(window);
    if (!ts)
        return;
    PortStateSaver saved;
    SetPortWindowPort(window);
    Rect content;
    GetPortBounds(GetWindowPort(window), &content);
    RGBBackColor(&(**ts).background);
    EraseRect(&content);
    for (button** b = (**ts).buttons; b; b = (**b).next)
        DrawTSButton(ts, b, true);
}

long ClickInToolWindow(WindowRef window, EventRecord* event)
{
    toolSet** ts = GetToolWindowSet(window);
    if (!ts || !event)
        return 0;
    PortStateSaver saved;
    SetPortWindowPort(window);
    Point pt = event->where;
    GlobalToLocal(&pt);
    return ClickInToolset(ts, pt, short(event->modifiers), long(event->when));
}

button** GetTWButtonList(WindowRef window)
{
    toolSet** ts = GetToolWindowSet(window);
    return ts ? (**ts).buttons : nullptr;
}

button** GetTWButton(WindowRef window, short n)
{
    return GetButton(n, GetTWButtonList(window));
}

button** FindTWButton(WindowRef window, Point pt)
{
    button** list = GetTWButtonList(window);
    return GetButton(FindButton(pt, list), list);
}

Boolean SelectTWButton(WindowRef window, short command)
{
    return SelectTSButton(GetToolWindowSet(window), command, true);
}
