#pragma once

// Tool sets: grids of icon buttons described by 'TLST' resources. Tools stay selected (one current tool per
// set), push buttons act once, toggles flip and menu buttons only pop up a menu. A button may carry a menu that
// pops up when the mouse is held on it for the submenu delay: an ordinary menu or a pop-out tool menu (a further
// grid of tools, PopOutMenus.h) whose chosen tool takes the button's place. The records are relocatable handles
// in native byte order; every function takes null records as "nothing to do". The tool bar pane is built on
// them, and so is the stand-alone tool window: a window of kind 1966 whose tool set the window knows.
//
// A click's result code: with bit 31 set a button command (low word the command, bit 17 pressed, bit 16 double
// click, bits 18-22 the modifiers' bits 8-12, bit 30 a menu that popped up and was left without a choice);
// with bit 31 clear and not 0 a menu choice, (menu ID << 16) | item.

#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/ui/Menus.h"
#include "toolbox/ui/Windows.h"

struct POMenuInfo;
struct toolSet;

enum ToolButtonType : short { kPushButton = 0, kToolButton = 1, kMenuButton = 2, kToggleButton = 3 };

enum : unsigned char {
    kButtonEnabled = 0x01,
    kButtonHasMenu = 0x04,
    kButtonMarksMenuItem = 0x08,
    kButtonPopOutMenu = 0x10,
    kButtonUp = 0,
    kButtonPressed = 1,
    kTogglePressed = 0x80
};

// Result codes are 32-bit values handed around sign-extended: a button command is negative.
constexpr long kToolCommandResult = long(SInt32(0x80000000));
constexpr long kToolPressedResult = 0x00020000;
constexpr long kToolDoubleClickResult = 0x00010000;
constexpr long kToolMenuDismissedResult = 0x40000000;

// The window kind of a stand-alone tool window.
enum : short { kToolWindowKind = 1966 };

struct button {
    button** next;
    Rect bounds;
    short type;
    short command;
    short iconID;
    // Above 0 the ordinary menu's ID; below 0 the pop-out menu's; 0 none.
    short menuID;
    unsigned char state;
    unsigned char flags;
    short menuItem;
    union {
        MenuRef menu;
        POMenuInfo** popOut;
    };
};

// Called just before a button's menu pops up.
typedef void (*ToolMenuCallback)(void* refcon, MenuRef menu, short menuID);

struct toolSet {
    StringHandle title;
    short buttonCount;
    short lastClicked;
    short currentTool;
    unsigned short windowFlags;
    short rows;
    short columns;
    short hGap;
    short vGap;
    short unused1;
    Rect buttonRect;
    short unused2;
    // The port the buttons are drawn in: the tool window's, or the tool bar pane's.
    CGrafPtr port;
    button** buttons;
    long reserved;
    RGBColor background;
    RGBColor secondColour;
    RGBColor white;
    RGBColor shade;
    RgnHandle upperLeft;
    RgnHandle lowerRight;
    long popResult;
    short submenuDelay;
    ToolMenuCallback menuCallback;
    void* callbackRefcon;
};

// Buttons and lists.
button** NewButton(short icon, short command, Rect* bounds, short type);
void LinkButton(button** b, button*** list);
void UnlinkButton(button** b, button*** list);
void UnlinkButtonByID(short n, button*** list);
void DisposeButton(button** b);
void DeleteButton(button** b, button*** list);
void DeleteButtonByID(short n, button*** list);
button** GetButton(short n, button** list);
button** GetNextButton(button** b);
Boolean PtInButton(Point pt, button** b);
short FindButton(Point pt, button** list);
void GetButtonAttributes(button** b, short* type, short* command, short* icon, Rect* bounds);
void SetButtonAttributes(button** b, short type, short command, short icon, Rect* bounds);
void GetButtonMenuInfo(button** b, MenuRef* menu, short* menuID, short* menuItem);
void SetButtonIcon(toolSet** ts, button** b, short icon);
// Gives the button the ordinary menu of that resource ID under a new run-time ID (inserted among the
// hierarchical menus); false when the resource is missing.
bool AttachButtonMenu(button** b, short menuResID);
void SetOptimumRect(Rect* buttonRect, Rect* iconRect);
void AlignRgnToRect(RgnHandle region, Rect* r);

// Tool sets.
toolSet** GetNewToolset(short id);
void DisposeToolset(toolSet** ts);
void CalcButtonRects(toolSet** ts);
// Lays out n buttons in rows after rows of columns cells from topLeft.
void LayOutButtons(button** list, const toolSet& ts, short columns, Point topLeft);
void CalcClosestRect(toolSet** ts, Rect* r);
void DrawTSButton(toolSet** ts, button** b, unsigned char active);
// Draws the button active in the tool set's port.
void RedrawTSButton(toolSet** ts, button** b);
Boolean TrackToolButton(toolSet** ts, button** b, Point pt, long when);
long ClickInToolset(toolSet** ts, Point pt, short modifiers, long when);
long PopUpSubMenu(button** b);
Boolean SelectTSButton(toolSet** ts, short command, unsigned char redraw);
// The button with that command in the list or in a pop-out menu of a list button; null if none. With position,
// the place in the pop-out menu (0 for a list button).
button** FindCommandButton(toolSet** ts, short command, short* position = nullptr);

// Tool windows.
WindowRef InitToolbar(short id);
void InstallToolset(WindowRef window, short id);
void ChangeToolSet(WindowRef window, short id);
void RearrangeTools(WindowRef window, long size);
void IconiseWindow(WindowRef window);
void UpdateTools(WindowRef window);
// The click's result code; 0 for a window without a tool set.
long ClickInToolWindow(WindowRef window, EventRecord* event);
Boolean IsToolWindow(WindowRef window);
toolSet** GetToolWindowSet(WindowRef window);
button** GetTWButtonList(WindowRef window);
button** GetTWButton(WindowRef window, short n);
button** FindTWButton(WindowRef window, Point pt);
Boolean SelectTWButton(WindowRef window, short command);
