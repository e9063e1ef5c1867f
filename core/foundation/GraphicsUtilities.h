#pragma once

// Small drawing helpers shared across the system: centring and aspect-ratio fitting of rectangles, a path name
// drawn wrapped into a rectangle, picture frames, screen depth and appearance queries, the picture-recording
// handle of a port and a dithering bits procedure for colour ports.

#include "foundation/LongCoordinates.h"
#include "toolbox/quickdraw/Pictures.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/Windows.h"

class CBetterString;

// Moves r, keeping its size, to into's top-left and then by half of each size difference (truncated toward zero).
void CentreRects(Rect* r, const Rect* into);
void CentreRects(LongRect* r, const LongRect* into);
// The variant whose second rectangle is not constant moves the second one: r is centred in outer.
void CentreRects(Rect* outer, Rect* r);

// Replaces frame by the largest rectangle with shape's aspect ratio that fits in it, centred there. A shape with
// no width or no height has no aspect ratio: frame is left as it is.
void BetterScale2Rects(Rect* shape, Rect* frame);
void BetterScale2Rects(LongRect* shape, LongRect* frame);

void GetPictureFrame(PicHandle picture, Rect* frame);

// The pixel depth of the deepest screen that r touches; without r, or when r touches none, the main screen's;
// 32 without a main screen.
short GetScreenDepth(const Rect* r = nullptr);
Boolean HasAppearanceManager();
// Whether the window is the front non-floating window, that is whether it draws in the active state.
Boolean GetThemeStateForWindow(WindowPtr window);
Boolean GetThemeStateForDialog(DialogPtr dialog);

// Draws text centred on h with its baseline at v, in the port's theme font in the active state; with wrap, broken
// at word breaks to the width of the text box.
void DrawCentredText(CBetterString& text, short h, short v, bool wrap);

// Draws the length-prefixed path into r in the current port, clipped to r, starting a new line before a piece
// (a separator '/' or ':' and what follows up to the next) that would pass r's right edge.
void WrapPathnameToRect(const unsigned char* path, Rect* r);

// Copies the bit map to the screen 20 pixels lower than its own bounds, to look at while debugging.
void DebugBitmap(BitMap* bits);

namespace QuorvexNamespace {
// Installs newHandle as the port's picture-recording handle; answers the one it replaces.
Handle SwapPortPicSaveHandle(GrafPtr port, Handle newHandle);
} // namespace QuorvexNamespace

// Gives a colour port a private set of standard bottleneck procedures whose bits procedure dithers; nothing for
// a black-and-white port, a port that has it already, or when the memory cannot be had.
void InstallDitherProc(GrafPtr port);
// Adds the ditherCopy flag to mode, then draws through the standard bits procedure.
void DitherBitsProc(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect, short mode, RgnHandle maskRgn);
// Takes away what InstallDitherProc gave: the port is left with the standard procedures. Bottleneck procedures
// that InstallDitherProc did not install are left alone.
void RemoveDitherProc(GrafPtr port);
