#pragma once

// Free functions that camera drivers and the acquisition manager share: fitting video frames to each other,
// menus enabled from bit masks, shifting deep grey pixel values, time texts, waits, the square-law slider scale,
// 16-bit to 8-bit look-up tables and the copy of 48-bit camera buffers into 32-bit images.

#include "foundation/CRect.h"
#include "toolbox/ui/Menus.h"

class CBetterString;
class CDeepGrayGWorld;
class CGWorld;
class CPane;

// The number of entries of a look-up table from 16-bit samples to 8-bit values.
enum : long { kVideoLUTSize = 65536 };

// Makes both rectangles the same size, per axis cropping the larger one about its centre.
void CentreVideoRects(Rect* a, Rect* b);
// True when a lies wholly inside b; edges may touch.
bool RectInRect(const Rect* a, const Rect* b);
// Enables item i when bit (i - 1) mod 32 of flags is set, disables it otherwise.
void EnableMenuFromFlags(MenuRef menu, unsigned long flags);
// Shifts every deep value by n bits (left for n > 0, held to the image's bits depth; right for n < 0).
void ShiftBits(CDeepGrayGWorld* image, long n);
// "250 ms", "1.5 s" or "01:02:03.456" ("01:02:03" with wholeSeconds).
void MakeMilliSecText(unsigned long milliseconds, CBetterString& text, unsigned char wholeSeconds);
// Blocks the calling thread.
void DelayMS(unsigned long milliseconds);
// Lets the other cooperative threads run meanwhile.
void SleepMS(long milliseconds);
// Rounds the width and height down to multiples of n (not 0); answers width / n.
long AlignRectSize(Rect* rect, long n);
// The square-law slider scale: the value at linear position x, and its inverse. A range across zero keeps zero
// at zero, with finer steps near it on both sides.
double LinToLog(double x, double minimum, double maximum);
double LogToLin(double value, double minimum, double maximum);
// Fills one table of kVideoLUTSize entries: sample times gain, shifted, then black..white stretched to 0..255
// through gamma.
void GenerateLUT(int shift, double gain, int black, int white, double gamma, unsigned char* table);
// Red, green and blue tables, kept from the last call with the same settings. The tables are shared and stay
// valid until a call with other settings; for one thread at a time.
void GetLUTs(int shift, double redGain, double greenGain, double blueGain, int black, int white, double gamma,
    unsigned char*& red, unsigned char*& green, unsigned char*& blue);
// Copies a camera buffer of 48-bit pixels (blue, green, red or red, green, blue samples; rows of bounds' width,
// unpadded) into a 32-bit image through GetLUTs' tables. The copy keeps inside the source rectangle, the buffer,
// the destination rectangle and the image; the rest of the image becomes white when the destination does not
// cover it. An image that is not 32 bits deep is an assertion failure.
void CopyRawBits48BitBGR(unsigned short* buffer, const CRect& bounds, const CRect& source, const CRect& destination,
    CGWorld& image, int shift, double redGain, double greenGain, double blueGain, int black, int white, double gamma);
void CopyRawBits48BitRGB(unsigned short* buffer, const CRect& bounds, const CRect& source, const CRect& destination,
    CGWorld& image, int shift, double redGain, double greenGain, double blueGain, int black, int white, double gamma);
// Grows the pane (never shrinks it) to hold its subviews' frames and the origin.
void FitPaneToSubviews(CPane* pane);
