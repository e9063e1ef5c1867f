#pragma once

// The screen: the main device's pixels (32 bits, kMainDeviceWidth x kMainDeviceHeight unless
// toolbox::SetScreenSize chose another size before first use, or toolbox::ResizeScreen changed it), the menu
// bar strip along its top and the desktop ("gray") region below it. Windows and the menu bar draw into these
// pixels; the desktop shows wherever no window covers it. Every drawing into the pixels notes the area it
// touched, so that a window showing the screen redraws only what changed.

#include "toolbox/quickdraw/QuickDraw.h"

#include <vector>

short GetMBarHeight();
// The desktop: the screen without the menu bar (with its strip while the menu bar is hidden). The region belongs to the
// system: do not dispose of it.
RgnHandle GetGrayRgn();
// The part of the device where windows may be placed (the main device loses the menu bar). paramErr
// for a missing device.
OSStatus GetAvailableWindowPositioningBounds(GDHandle inDevice, Rect* outAvailableRect);

namespace toolbox {

constexpr short kMenuBarHeight = 22;
constexpr short kMinScreenSide = 320;

// Chooses the screen's size; only before the main device exists (false afterwards, and for sides under
// kMinScreenSide or over kMaxPixelMapSide).
bool SetScreenSize(short width, short height);
// The screen's size, fixed from the first call on except by ResizeScreen.
Point ScreenSize();
Rect ScreenBounds();

// Gives the screen a new size (within the sides SetScreenSize accepts): the main device, its pixels (those
// that stay on the screen are kept), the ports over it, the desktop region and the menu bar strip follow,
// then the follower set below (the Window Manager: windows are brought back onto the screen). False, with
// nothing changed, for a size out of range or when out of memory.
bool ResizeScreen(short width, short height);
typedef void (*ScreenResizeFollower)(const Rect& oldBounds);
void SetScreenResizeFollower(ScreenResizeFollower follower);

// Notes that area of dst (in dst's coordinates) was drawn; nothing unless dst's pixels are the screen's.
void NoteDrawn(const BitMap* dst, const Rect& area);
// The screen's areas drawn since the last call (global, none overlapping), forgotten from now on.
std::vector<Rect> TakeScreenChanges();

// The screen's pixels as a BitMap (a pixel map in global coordinates).
const BitMap* ScreenBits();
// The 0x00RRGGBB word of the screen pixel at a global point; 0 outside the screen.
UInt32 ScreenPixel(short h, short v);
// Sets every screen pixel of rgn (global) to the 0x00RRGGBB value.
void FillScreen(RgnHandle rgn, UInt32 value);
void FillScreenRect(const Rect& r, UInt32 value);

void SetDesktopColor(const RGBColor& color);
UInt32 DesktopPixel();
// Paints the desktop colour into rgn (global); the window list calls it for what windows uncover.
void PaintDesktop(RgnHandle rgn);
// Whether the menu bar keeps its strip: while it does not (a hidden menu bar), the desktop region takes the strip
// in and windows show there.
void SetMenuBarStripReserved(bool reserved);
bool IsMenuBarStripReserved();
// Paints the empty menu bar strip: white with a black line along its bottom; nothing while it is not reserved.
void PaintMenuBarStrip();

// Writes the screen as an 8-bit RGB PNG file. The file appears whole or not at all: ioErr, or
// memFullErr; a bad path gives fnfErr.
OSErr WriteScreenPNG(const char* path);

} // namespace toolbox
