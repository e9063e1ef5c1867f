#pragma once

// The Window Manager: windows on the screen, front to back in layers (modal and alert windows above
// floating windows above document and plain windows), each with a port drawing straight into the
// screen's pixels through its visible region (the part of its content no window in front covers).
//
// Coordinates: a window's bounds and regions are global; its port is local, (0, 0) the content's
// top-left until SetOrigin moves it. What a change uncovers (a window moved, hidden, sized, brought
// forward) is redrawn at once for frames and the desktop; uncovered content is erased to the port's
// background colour and added to the window's update region, which update events then report.
// The frontmost visible window that is not floating is the active one: it is hilited, and changes of
// the active window queue a deactivate event for the old one and then an activate event for the new.

#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/storage/Files.h"

struct OpaqueWindowPtr;
typedef OpaqueWindowPtr* WindowRef;
typedef WindowRef WindowPtr;

typedef UInt32 WindowClass;
typedef UInt32 WindowAttributes;
typedef UInt16 WindowRegionCode;
typedef SInt16 WindowPartCode;

enum : WindowClass {
    kAlertWindowClass = 1,
    kMovableAlertWindowClass = 2,
    kModalWindowClass = 3,
    kMovableModalWindowClass = 4,
    kFloatingWindowClass = 5,
    kDocumentWindowClass = 6,
    kUtilityWindowClass = 8,
    kHelpWindowClass = 10,
    kSheetWindowClass = 11,
    kToolbarWindowClass = 12,
    kPlainWindowClass = 13,
    // A plain window above the floating windows, with the modal windows (those made after it in front of it).
    kOverlayWindowClass = 14,
    kAllWindowClasses = 0xFFFFFFFF
};

constexpr WindowAttributes kWindowNoAttributes = 0;
constexpr WindowAttributes kWindowCloseBoxAttribute = 1 << 0;
constexpr WindowAttributes kWindowHorizontalZoomAttribute = 1 << 1;
constexpr WindowAttributes kWindowVerticalZoomAttribute = 1 << 2;
constexpr WindowAttributes kWindowFullZoomAttribute = kWindowHorizontalZoomAttribute | kWindowVerticalZoomAttribute;
constexpr WindowAttributes kWindowCollapseBoxAttribute = 1 << 3;
constexpr WindowAttributes kWindowResizableAttribute = 1 << 4;
constexpr WindowAttributes kWindowSideTitlebarAttribute = 1 << 5;
constexpr WindowAttributes kWindowNoUpdatesAttribute = 1 << 16;
constexpr WindowAttributes kWindowNoActivatesAttribute = 1 << 17;
constexpr WindowAttributes kWindowStandardDocumentAttributes
    = kWindowCloseBoxAttribute | kWindowFullZoomAttribute | kWindowCollapseBoxAttribute | kWindowResizableAttribute;
constexpr WindowAttributes kWindowStandardFloatingAttributes = kWindowCloseBoxAttribute | kWindowCollapseBoxAttribute;

enum : WindowRegionCode {
    kWindowTitleBarRgn = 0,
    kWindowTitleTextRgn = 1,
    kWindowCloseBoxRgn = 2,
    kWindowZoomBoxRgn = 3,
    kWindowDragRgn = 5,
    kWindowGrowRgn = 6,
    kWindowCollapseBoxRgn = 7,
    kWindowTitleProxyIconRgn = 8,
    kWindowStructureRgn = 32,
    kWindowContentRgn = 33,
    kWindowUpdateRgn = 34,
    kWindowOpaqueRgn = 35,
    kWindowGlobalPortRgn = 40
};

enum : WindowPartCode {
    inDesk = 0,
    inNoWindow = 0,
    inMenuBar = 1,
    inSysWindow = 2,
    inContent = 3,
    inDrag = 4,
    inGrow = 5,
    inGoAway = 6,
    inZoomIn = 7,
    inZoomOut = 8,
    inCollapseBox = 11,
    inProxyIcon = 12,
    inStructure = 15
};

// Window definition procedures of NewCWindow and 'WIND' (the definition id times 16 plus the variant).
enum {
    documentProc = 0,
    dBoxProc = 1,
    plainDBox = 2,
    altDBoxProc = 3,
    noGrowDocProc = 4,
    movableDBoxProc = 5,
    zoomDocProc = 8,
    zoomNoGrow = 12,
    floatProc = 1985,
    floatGrowProc = 1987,
    floatZoomProc = 1989,
    floatZoomGrowProc = 1991,
    kWindowDocumentProc = 1024,
    kWindowGrowDocumentProc = 1025,
    kWindowFullZoomGrowDocumentProc = 1031,
    kWindowFloatProc = 1057,
    kWindowFloatGrowProc = 1059,
    kWindowModalDialogProc = 1073,
    kWindowMovableModalDialogProc = 1075,
    kWindowPlainDialogProc = 1074
};

// Window kinds.
enum { dialogKind = 2, userKind = 8 };

// Window features (GetWindowFeatures).
constexpr UInt32 kWindowCanGrow = 1 << 0;
constexpr UInt32 kWindowCanZoom = 1 << 1;
constexpr UInt32 kWindowCanCollapse = 1 << 2;
constexpr UInt32 kWindowIsModal = 1 << 3;
constexpr UInt32 kWindowCanGetWindowRegion = 1 << 4;
constexpr UInt32 kWindowIsAlert = 1 << 5;
constexpr UInt32 kWindowHasTitleBar = 1 << 6;

enum { errInvalidWindowRef = -5600, errWindowRegionCodeInvalid = -5605, errWindowDoesNotHaveProxy = -5602 };

// ---- Making and disposing ----------------------------------------------------------------------------

// A new invisible window of the class with its content at contentBounds (global), in front of the
// other windows of its layer. paramErr for a bad class or bounds, memFullErr.
OSStatus CreateNewWindow(
    WindowClass windowClass, WindowAttributes attributes, const Rect* contentBounds, WindowRef* outWindow);
// A window from a definition procedure; behind: the window to go behind, (WindowRef)-1 in front of all,
// null behind all. storage must be null. Null on failure.
WindowRef NewCWindow(void* storage, const Rect* boundsRect, ConstStr255Param title, Boolean visible, short procID,
    WindowRef behind, Boolean goAwayFlag, SInt32 refCon);
WindowRef NewWindow(void* storage, const Rect* boundsRect, ConstStr255Param title, Boolean visible, short theProc,
    WindowRef behind, Boolean goAwayFlag, SInt32 refCon);
// From a 'WIND' resource: bounds, proc ID, visible, go-away flag, refCon, title. Null when it is missing
// or malformed.
WindowRef GetNewCWindow(short windowID, void* wStorage, WindowRef behind);
WindowRef GetNewWindow(short windowID, void* wStorage, WindowRef behind);
void DisposeWindow(WindowRef window);

// ---- Ports and properties ------------------------------------------------------------------------------

CGrafPtr GetWindowPort(WindowRef window);
void SetPortWindowPort(WindowRef window);
WindowRef GetWindowFromPort(CGrafPtr port);
void SetWRefCon(WindowRef window, SInt32 data);
SInt32 GetWRefCon(WindowRef window);
void SetWindowKind(WindowRef window, SInt16 kind);
SInt16 GetWindowKind(WindowRef window);
void SetWTitle(WindowRef window, ConstStr255Param title);
void GetWTitle(WindowRef window, Str255 title);
OSStatus GetWindowClass(WindowRef window, WindowClass* outClass);
// Moves the window into the layer of the new class, in front of that layer's windows. paramErr for an unknown class.
OSStatus HIWindowChangeClass(WindowRef window, WindowClass inWindowClass);
OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* outAttributes);
OSStatus ChangeWindowAttributes(
    WindowRef window, WindowAttributes setTheseAttributes, WindowAttributes clearTheseAttributes);
OSStatus GetWindowFeatures(WindowRef window, UInt32* outFeatures);
// The variant of the definition procedure the window was made with (its low 4 bits).
short GetWVariant(WindowRef window);
OSStatus SetWindowModified(WindowRef window, Boolean modified);
Boolean IsWindowModified(WindowRef window);
OSStatus SetWindowProxyFSSpec(WindowRef window, const FSSpec* inFile);
OSStatus GetWindowProxyFSSpec(WindowRef window, FSSpec* outFile);
OSStatus RemoveWindowProxy(WindowRef window);

// ---- Order, visibility, activation ---------------------------------------------------------------------

void ShowWindow(WindowRef window);
void HideWindow(WindowRef window);
void ShowHide(WindowRef window, Boolean showFlag);
Boolean IsWindowVisible(WindowRef window);
// Brings the window to the front of its layer and makes it the active window (floating windows only
// come forward).
void SelectWindow(WindowRef window);
void HiliteWindow(WindowRef window, Boolean fHilite);
Boolean IsWindowHilited(WindowRef window);
void BringToFront(WindowRef window);
// Puts the window right behind behindWindow (null: behind all of its layer).
void SendBehind(WindowRef window, WindowRef behindWindow);
WindowRef FrontWindow();
WindowRef FrontNonFloatingWindow();
WindowRef GetFrontWindowOfClass(WindowClass inWindowClass, Boolean mustBeVisible);
WindowRef GetNextWindowOfClass(WindowRef inWindow, WindowClass inWindowClass, Boolean mustBeVisible);
// The window behind, visible or not; null after the last.
WindowRef GetNextWindow(WindowRef window);
WindowRef GetWindowList();
OSStatus CollapseWindow(WindowRef window, Boolean collapse);
Boolean IsWindowCollapsed(WindowRef window);

// ---- The mouse on windows ------------------------------------------------------------------------------

WindowPartCode FindWindow(Point thePoint, WindowRef* window);
// Follows the mouse until it is released and moves the window by how far it went, unless it was let
// go outside boundsRect (null: the desktop's bounds). Brings the window forward first unless the
// command key is down.
void DragWindow(WindowRef window, Point startPt, const Rect* boundsRect);
// Follows the mouse until release; the new content size (height in the high word, width in the low),
// limited by bBox (minimum top-left, maximum bottom-right), or 0 when it did not change.
long GrowWindow(WindowRef window, Point startPt, const Rect* bBox);
Boolean ResizeWindow(WindowRef window, Point startPoint, const Rect* sizeConstraints, Rect* newContentRect);
// True when the mouse is released inside the box it was pressed in.
Boolean TrackGoAway(WindowRef window, Point thePt);
Boolean TrackBox(WindowRef window, Point thePt, WindowPartCode partCode);

// ---- Geometry ------------------------------------------------------------------------------------------

void SizeWindow(WindowRef window, short w, short h, Boolean fUpdate);
// Moves the content's top-left to (hGlobal, vGlobal); front also selects the window.
void MoveWindow(WindowRef window, short hGlobal, short vGlobal, Boolean front);
// inZoomOut: to the standard state (the one set, else the desktop less the frame); inZoomIn: back to the
// user state.
void ZoomWindow(WindowRef window, WindowPartCode partCode, Boolean front);
// Zooms out to ioIdealSize (kept within the available bounds; *ioIdealSize receives what was used) or
// in to the user state.
OSStatus ZoomWindowIdeal(WindowRef window, WindowPartCode partCode, Point* ioIdealSize);
Boolean IsWindowInStandardState(WindowRef window, Point* idealSize, Rect* idealStandardState);
OSStatus SetWindowStandardState(WindowRef window, const Rect* rect);
OSStatus GetWindowStandardState(WindowRef window, Rect* rect);
OSStatus SetWindowUserState(WindowRef window, const Rect* rect);
OSStatus GetWindowUserState(WindowRef window, Rect* rect);
// The region (global) of the window part; errWindowRegionCodeInvalid for codes without one.
OSStatus GetWindowRegion(WindowRef window, WindowRegionCode inRegionCode, RgnHandle ioWinRgn);
OSStatus GetWindowBounds(WindowRef window, WindowRegionCode regionCode, Rect* globalBounds);
// Moves and sizes the window so that its structure or content region gets these bounds.
OSStatus SetWindowBounds(WindowRef window, WindowRegionCode regionCode, const Rect* globalBounds);
// The frame's width on each side: top (the title bar), left, bottom, right.
OSStatus GetWindowStructureWidths(WindowRef inWindow, Rect* outRect);

// ---- Updating ------------------------------------------------------------------------------------------

// Limits the port's visible region to the update region and empties the update region.
void BeginUpdate(WindowRef window);
void EndUpdate(WindowRef window);
// Rectangles and regions in the window port's local coordinates.
OSStatus InvalWindowRect(WindowRef window, const Rect* bounds);
OSStatus InvalWindowRgn(WindowRef window, RgnHandle region);
OSStatus ValidWindowRect(WindowRef window, const Rect* bounds);
OSStatus ValidWindowRgn(WindowRef window, RgnHandle region);
// Draws the grow box of a resizable window.
void DrawGrowIcon(WindowRef window);

namespace toolbox {

// For the Event Manager: the next pending activate or deactivate event (message: the window, modifiers
// activeFlag for activation), and the update event of the frontmost visible window with something to
// update. False when there is none.
bool NextActivateEvent(EventRecord* event, bool remove);
bool NextUpdateEvent(EventRecord* event);

// Disposes of every window (tests).
void DisposeAllWindows();

} // namespace toolbox
