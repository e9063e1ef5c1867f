#pragma once

// Small helpers over the toolbox: length-prefixed and zero-terminated strings, four-character codes as text, an
// index-based sort, keyboard and cancel tests, port and device depths, the system patterns, small icons, font
// look-up, sending a window behind another, and the readers of view resources ('CVue').

#include "foundation/LongCoordinates.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/ui/Windows.h"

class CBureaucrat;
class CView;
class CWindow;

// Environment queries and calls that have nothing to do on this system.
Boolean TCLTrapAvailable(short trap);
Boolean WNEIsImplemented();
Boolean TempMemCallsAvailable();
Boolean ColorQDIsPresent();
void FlushCache();
void SetMinimumStack(long size);
void TCLSetSystemFont(short family, short size);
void TCLResetSystemFont();
void TCLGetSystemFont(short* family, short* size);

// Strings. Length-prefixed destinations hold 256 bytes; the bounded zero-terminated copies need max + 1 bytes.
// Nothing here fails: results are cut at the stated lengths.
void CopyPString(ConstStr255Param src, StringPtr dst);
void ConcatPStrings(StringPtr dst, ConstStr255Param src);
void TCLpstrcpy(StringPtr dst, ConstStr255Param src);
void TCLpstrncpy(StringPtr dst, ConstStr255Param src, short max);
// dst followed by src, cut at max characters (a max below dst's length shortens dst).
void TCLpstrncat(StringPtr dst, ConstStr255Param src, short max);
// Appends src, then the decimal text of n.
void TCLpstrcatlong(StringPtr dst, ConstStr255Param src, long n);
void TCLctopstrcpy(Str255 dst, const char* src);
void TCLctopstrncpy(Str255 dst, const char* src, short max);
void TCLptocstrcpy(char* dst, ConstStr255Param src);
void TCLptocstrncpy(char* dst, ConstStr255Param src, short max);
long cstrlen(const char* text);
Boolean EqualMem(const void* a, const void* b, long n);

// Four-character codes: the text is always 4 characters, a 0 byte shown as a space. An empty or all-space
// text gives 0; a shorter one is padded with spaces.
void OSTypeToString(OSType type, Str255 text);
void StringToOSType(ConstStr255Param text, OSType* type);

// Sorts the items 0 .. count - 1 of any container through callbacks that take item indices. Not stable, not
// reentrant.
typedef short (*QSortCompareProc)(long index1, long index2);
typedef void (*QSortSwapProc)(long index1, long index2);
void qsortplusplus(long count, QSortCompareProc compare, QSortSwapProc swap);

// Keyboard and events.
Boolean KeyIsDown(short keyCode);
// Whether the user has asked to cancel: Command-period or Escape waiting in the event queue.
Boolean AbortInQueue();
// A key-down or auto-key of Command-period. Fails when the keyboard layout cannot be had.
Boolean IsCancelEvent(const EventRecord* event);

// Ports, devices and drawing.
void TCLSetHiliteMode();
short TCLGetPortDepth(GrafPtr port);
short TCLGetCurrentDeviceDepth();
Boolean TCLGetCurrentDeviceIsColor();
// Each answers the address of its own static copy of the system pattern.
Pattern* QDGetGray();
Pattern* QDGetBlack();
Pattern* QDGetWhite();
Pattern* QDGetLightGray();
Pattern* QDGetDarkGray();
// Icon index (from 1) of 'SICN' listID, drawn 16 by 16 at topLeft in OR mode. Fails when the list is missing.
void DrawSICN(short listID, short index, Point topLeft);
// Right and bottom edges included.
void PinInRect(const LongRect* r, LongPt* pt);
// 0 for the system font's name, -1 for an unknown name.
void GetFontNumber(ConstStr255Param name, short* number);
// Sends window behind another and repaints what became visible.
void BringBehind(WindowPtr window, WindowPtr behind);

// View resources.
extern UInt8 gTCLViewVersion;
CWindow* TCLGetWindow(short id, CBureaucrat* supervisor);
CWindow* TCLGetNamedWindow(ConstStr255Param name, CBureaucrat* supervisor);
CView* TCLGetSubview(short id, CView* enclosure, CBureaucrat* supervisor);
CView* TCLGetNamedSubview(ConstStr255Param name, CView* enclosure, CBureaucrat* supervisor);
// The view's panorama (item 0) or its item-th subview; null when there is no single panorama to find.
CView* TCLGetItemPointer(CView* view, short item);
