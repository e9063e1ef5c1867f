#pragma once

// The screen: the main device's pixels (32 bits, kMainDeviceWidth x kMainDeviceHeight unless
// toolbox::SetScreenSize chose another size before first use), the menu bar strip along its top and the
// desktop ("gray") region below it. Windows and the menu bar draw into these pixels; the desktop shows
// wherever no window covers it.

#include "toolbox/quickdraw/QuickDraw.h"

short GetMBarHeight();
// The desktop: the screen without the menu bar. The region belongs to the system: do not dispose of it.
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
// The screen's size, fixed from the first call on.
Point ScreenSize();
Rect ScreenBounds();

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
// Paints the empty menu bar strip: white with a black line along its bottom.
void PaintMenuBarStrip();

// Writes the screen as an 8-bit RGB PNG file. The file appears whole or not at all: ioErr, or
// memFullErr; a bad path gives fnfErr.
OSErr WriteScreenPNG(const char* path);

} // namespace toolbox
