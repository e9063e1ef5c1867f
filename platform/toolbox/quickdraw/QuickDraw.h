#pragma once

// QuickDraw: graphics ports, off-screen graphics worlds, graphics devices, colour tables and CopyBits.
//
// Pixel maps hold pixels of 1, 2, 4 or 8 bits (indices into the map's colour table, packed most
// significant bits first), 16 bits (one UInt16 word: x-5-5-5 red, green, blue) or 32 bits (one UInt32
// word: x-8-8-8, red in bits 16-23). A 16- or 32-bit pixel is read and written as a whole word in the
// processor's byte order. Rows of a pixel map are rowBytes & 0x7FFF bytes apart (the flag 0x8000 marks
// a pixel map; a plain BitMap keeps 14 bits). Maps with a side longer than kMaxPixelMapSide pixels are
// refused (paramErr).

#include "toolbox/base/MacErrors.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"
#include "toolbox/quickdraw/Regions.h"

// ---- Transfer modes ----------------------------------------------------------------------------------

enum {
    srcCopy = 0,
    srcOr = 1,
    srcXor = 2,
    srcBic = 3,
    notSrcCopy = 4,
    notSrcOr = 5,
    notSrcXor = 6,
    notSrcBic = 7,
    patCopy = 8,
    patOr = 9,
    patXor = 10,
    patBic = 11,
    notPatCopy = 12,
    notPatOr = 13,
    notPatXor = 14,
    notPatBic = 15,
    grayishTextOr = 49,
    hilitetransfermode = 50,
    hilite = 50,
    blend = 32,
    addPin = 33,
    addOver = 34,
    subPin = 35,
    transparent = 36,
    addMax = 37,
    adMax = 37,
    subOver = 38,
    adMin = 39,
    ditherCopy = 64
};

// ---- Old colours (ForeColor, BackColor) --------------------------------------------------------------

enum {
    whiteColor = 30,
    blackColor = 33,
    yellowColor = 69,
    magentaColor = 137,
    redColor = 205,
    cyanColor = 273,
    greenColor = 341,
    blueColor = 409
};

// ---- Off-screen world flags --------------------------------------------------------------------------

enum {
    pixPurge = 1L << 0,
    noNewDevice = 1L << 1,
    useTempMem = 1L << 2,
    keepLocal = 1L << 3,
    useDistantHdwrMem = 1L << 4,
    useLocalHdwrMem = 1L << 5,
    pixelsPurgeable = 1L << 6,
    pixelsLocked = 1L << 7,
    mapPix = 1L << 16,
    newDepth = 1L << 17,
    alignPix = 1L << 18,
    newRowBytes = 1L << 19,
    reallocPix = 1L << 20,
    clipPix = 1L << 28,
    stretchPix = 1L << 29,
    ditherPix = 1L << 30,
    gwFlagErr = 1UL << 31
};

// ---- Device attributes (bits of gdFlags, TestDeviceAttribute) -----------------------------------------

enum {
    gdDevType = 0,
    interlacedDevice = 2,
    hwMirroredDevice = 4,
    roundedDevice = 5,
    hasAuxMenuBar = 6,
    burstDevice = 7,
    ext32Device = 8,
    ramInit = 10,
    mainScreen = 11,
    allInit = 12,
    screenDevice = 13,
    noDriver = 14,
    screenActive = 15
};

// Device types (gdType).
enum { clutType = 0, fixedType = 1, directType = 2 };

// Pixel types (PixMap.pixelType).
enum { RGBDirect = 16 };

constexpr int kMaxPixelMapSide = 8000;

// ---- Rectangle and point calculations -----------------------------------------------------------------
// A rectangle is empty when its right is not beyond its left or its bottom not below its top; SectRect and
// UnionRect may be given their result as one of their inputs.
void SetRect(Rect* r, short left, short top, short right, short bottom);
void OffsetRect(Rect* r, short dh, short dv);
void InsetRect(Rect* r, short dh, short dv);
// The overlap of a and b in result; false, with result set to (0, 0, 0, 0), when they do not overlap.
Boolean SectRect(const Rect* a, const Rect* b, Rect* result);
void UnionRect(const Rect* a, const Rect* b, Rect* result);
// Whether the pixel below and right of pt lies in r: left <= h < right, top <= v < bottom.
Boolean PtInRect(Point pt, const Rect* r);
// The smallest rectangle with both points as corners.
void Pt2Rect(Point a, Point b, Rect* result);
Boolean EqualRect(const Rect* a, const Rect* b);
Boolean EmptyRect(const Rect* r);
void SetPt(Point* pt, short h, short v);
Boolean EqualPt(Point a, Point b);
void AddPt(Point src, Point* dst);
void SubPt(Point src, Point* dst);

// ---- Ports -------------------------------------------------------------------------------------------

void GetPort(GrafPtr* port);
void SetPort(GrafPtr port);
GrafPtr GetQDGlobalsThePort();
// A new colour port over the main device's pixels: bounds and visible region the device's rectangle,
// clip wide open, black on white, not current.
CGrafPtr CreateNewPort();
void DisposePort(CGrafPtr port);
Boolean IsValidPort(CGrafPtr port);
Boolean IsPortOffscreen(CGrafPtr port);
Boolean IsPortColor(CGrafPtr port);

PixMapHandle GetPortPixMap(CGrafPtr port);
// The port's pixel map as a BitMap (rowBytes carries the pixel map flag), for CopyBits.
const BitMap* GetPortBitMapForCopyBits(CGrafPtr port);
Rect* GetPortBounds(CGrafPtr port, Rect* rect);
void SetPortBounds(CGrafPtr port, const Rect* rect);
RgnHandle GetPortVisibleRegion(CGrafPtr port, RgnHandle visRgn);
void SetPortVisibleRegion(CGrafPtr port, RgnHandle visRgn);
RgnHandle GetPortClipRegion(CGrafPtr port, RgnHandle clipRgn);
void SetPortClipRegion(CGrafPtr port, RgnHandle clipRgn);
void GetClip(RgnHandle rgn);
void SetClip(RgnHandle rgn);
void ClipRect(const Rect* r);
// Moves the current port's coordinate system so that its top-left becomes (h, v); the pixels stay.
void SetOrigin(short h, short v);
void LocalToGlobal(Point* pt);
void GlobalToLocal(Point* pt);
void QDFlushPortBuffer(CGrafPtr port, RgnHandle region);
Boolean QDIsPortBuffered(CGrafPtr port);

// Port state that drawing and text read.
void GetPortForeColor(CGrafPtr port, RGBColor* color);
void GetPortBackColor(CGrafPtr port, RGBColor* color);
void GetPortOpColor(CGrafPtr port, RGBColor* color);
void GetPortHiliteColor(CGrafPtr port, RGBColor* color);
short GetPortTextFont(CGrafPtr port);
Style GetPortTextFace(CGrafPtr port);
short GetPortTextMode(CGrafPtr port);
short GetPortTextSize(CGrafPtr port);
Point* GetPortPenLocation(CGrafPtr port, Point* penLocation);
void SetPortRefCon(CGrafPtr port, SInt32 refCon);
SInt32 GetPortRefCon(CGrafPtr port);

// Bottlenecks.
CQDProcsPtr GetPortGrafProcs(CGrafPtr port);
void SetPortGrafProcs(CGrafPtr port, CQDProcsPtr procs);
void SetStdCProcs(CQDProcs* procs);
void SetStdProcs(QDProcs* procs);

// The standard bottlenecks: what a port does when no record of its own is installed.
void StdText(short byteCount, const void* textAddr, Point numer, Point denom);
void StdLine(Point newPt);
void StdRect(GrafVerb verb, const Rect* r);
void StdRRect(GrafVerb verb, const Rect* r, short ovalWidth, short ovalHeight);
void StdOval(GrafVerb verb, const Rect* r);
void StdArc(GrafVerb verb, const Rect* r, short startAngle, short arcAngle);
void StdPoly(GrafVerb verb, PolyHandle poly);
void StdRgn(GrafVerb verb, RgnHandle rgn);
void StdBits(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect, short mode, RgnHandle maskRgn);
void StdComment(short kind, short dataSize, Handle dataHandle);
short StdTxMeas(short byteCount, const void* textAddr, Point* numer, Point* denom, FontInfo* info);
void StdGetPic(void* dataPtr, short byteCount);
void StdPutPic(const void* dataPtr, short byteCount);
void StdOpcode(const Rect* fromRect, const Rect* toRect, UInt16 opcode, SInt16 version);

inline QDBitsUPP NewQDBitsUPP(QDBitsProcPtr proc)
{
    return proc;
}
inline QDTextUPP NewQDTextUPP(QDTextProcPtr proc)
{
    return proc;
}
inline QDCommentUPP NewQDCommentUPP(QDCommentProcPtr proc)
{
    return proc;
}
inline QDRectUPP NewQDRectUPP(QDRectProcPtr proc)
{
    return proc;
}
inline QDRgnUPP NewQDRgnUPP(QDRgnProcPtr proc)
{
    return proc;
}
inline void DisposeQDBitsUPP(QDBitsUPP)
{
}
inline void DisposeQDTextUPP(QDTextUPP)
{
}
inline void DisposeQDCommentUPP(QDCommentUPP)
{
}
inline void DisposeQDRectUPP(QDRectUPP)
{
}
inline void DisposeQDRgnUPP(QDRgnUPP)
{
}

// ---- Off-screen graphics worlds -----------------------------------------------------------------------

// Makes a world of pixelDepth (0: the main device's depth; 1, 2, 4, 8, 16, 32) over boundsRect with its
// own pixels (rows padded to a multiple of 4 bytes), cleared to white. cTable (indexed depths only; a
// copy is kept) or the system table of the depth. flags: pixPurge, noNewDevice (use aGDevice or the main
// device for the world's device), useTempMem, keepLocal. noErr, paramErr (bad depth or table, empty or
// inverted bounds, a side over kMaxPixelMapSide), memFullErr.
QDErr NewGWorld(GWorldPtr* offscreenGWorld, short pixelDepth, const Rect* boundsRect, CTabHandle cTable,
    GDHandle aGDevice, GWorldFlags flags);
// The same over pixels the caller owns (newBuffer, rowBytes apart; the caller frees them after the world).
QDErr NewGWorldFromPtr(GWorldPtr* offscreenGWorld, UInt32 pixelFormat, const Rect* boundsRect, CTabHandle cTable,
    GDHandle aGDevice, GWorldFlags flags, Ptr newBuffer, SInt32 rowBytes);
// Changes a world's depth (0: keep it), bounds or colour table; the port record stays the same. Moving
// the bounds without resizing only moves the coordinates (result 0). Otherwise new pixels are made
// (reallocPix, with newDepth when the depth changed): with clipPix the old picture is copied in at the
// top-left corner, with stretchPix scaled onto the new bounds (ditherPix asks for a dithered copy),
// without either the world starts white. A new colour table of the same depth and size remaps the
// pixels (mapPix) when clipPix or stretchPix is given and only replaces the table otherwise (the
// indices stay). Returns gwFlagErr with QDError() set on failure, the world unchanged.
GWorldFlags UpdateGWorld(GWorldPtr* offscreenGWorld, short pixelDepth, const Rect* boundsRect, CTabHandle cTable,
    GDHandle aGDevice, GWorldFlags flags);
void DisposeGWorld(GWorldPtr offscreenGWorld);
void GetGWorld(CGrafPtr* port, GDHandle* gdh);
// Makes port current; for an off-screen world its own device becomes current too, otherwise gdh (when
// not null).
void SetGWorld(CGrafPtr port, GDHandle gdh);
GDHandle GetGWorldDevice(GWorldPtr offscreenGWorld);
PixMapHandle GetGWorldPixMap(GWorldPtr offscreenGWorld);

Boolean LockPixels(PixMapHandle pm);
void UnlockPixels(PixMapHandle pm);
void AllowPurgePixels(PixMapHandle pm);
void NoPurgePixels(PixMapHandle pm);
GWorldFlags GetPixelsState(PixMapHandle pm);
void SetPixelsState(PixMapHandle pm, GWorldFlags state);
Ptr GetPixBaseAddr(PixMapHandle pm);
long GetPixRowBytes(PixMapHandle pm);
short GetPixDepth(PixMapHandle pm);
Boolean PixMap32Bit(PixMapHandle pmHandle);

PixMapHandle NewPixMap();
void DisposePixMap(PixMapHandle pm);
void CopyPixMap(PixMapHandle srcPM, PixMapHandle dstPM);

// ---- Graphics devices ---------------------------------------------------------------------------------

// The main device: 32 bits deep, kMainDeviceWidth x kMainDeviceHeight unless the screen changes it.
GDHandle GetMainDevice();
GDHandle GetDeviceList();
GDHandle GetNextDevice(GDHandle curDevice);
GDHandle GetGDevice();
void SetGDevice(GDHandle gdh);
Boolean TestDeviceAttribute(GDHandle gdh, short attribute);
void SetDeviceAttribute(GDHandle gdh, short attribute, Boolean value);
void GDeviceChanged(GDHandle gdh);
// Adds a search procedure to the current device's chain (it is asked first), or removes it.
void AddSearch(ColorSearchUPP searchProc);
void DelSearch(ColorSearchUPP searchProc);
inline ColorSearchUPP NewColorSearchUPP(ColorSearchProcPtr proc)
{
    return proc;
}
inline void DisposeColorSearchUPP(ColorSearchUPP)
{
}

constexpr short kMainDeviceWidth = 1280;
constexpr short kMainDeviceHeight = 854;

// ---- Colour tables -----------------------------------------------------------------------------------

// A new copy of colour table ctID: the system tables 1, 2, 4, 8 (the standard colours of that depth) and
// 33, 34, 36, 40 (greys, index 0 white, the last black), seeded with their id; any other id from a
// 'clut' resource of the resource chain, given a fresh seed. Missing: null, QDError() resNotFound; a
// malformed resource: null, badExtResource.
CTabHandle GetCTable(short ctID);
void DisposeCTable(CTabHandle cTable);
// A seed never given before (above the ids of the system tables).
SInt32 GetCTSeed();
// Gives the table a new seed after its colours changed.
void CTabChanged(CTabHandle ctab);

// res 3 .. 5 bits per component (0: the current device's preference, 4). The inverse table handle is
// resized to fit; a null cTab means the current device's table, a null iTab the current device's.
void MakeITable(CTabHandle cTabH, ITabHandle iTabH, short res);
// The pixel value of the colour on the current device: its search procedures first, then the nearest
// colour of its table (indexed), or the colour packed into a pixel (direct).
long Color2Index(const RGBColor* myColor);
void Index2Color(long index, RGBColor* aColor);
void InvertColor(RGBColor* myColor);
Boolean RealColor(const RGBColor* color);

// ---- Colours of the current port ---------------------------------------------------------------------

void RGBForeColor(const RGBColor* color);
void RGBBackColor(const RGBColor* color);
void GetForeColor(RGBColor* color);
void GetBackColor(RGBColor* color);
// The old eight colours (blackColor, whiteColor, redColor ...).
void ForeColor(long color);
void BackColor(long color);
// The weight of blend and the pin of addPin / subPin.
void OpColor(const RGBColor* color);
void HiliteColor(const RGBColor* color);
void GetCPixel(short h, short v, RGBColor* cPix);
void SetCPixel(short h, short v, const RGBColor* cPix);
// The colour halfway between backGround and *foreGround: true, with *foreGround set to it, when the
// device can show a colour distinct from both (always for a direct device), else false.
Boolean GetGray(GDHandle device, const RGBColor* backGround, RGBColor* foreGround);

// Hue, saturation and lightness in 16-bit fractions (hue 0 red .. 65535 a full turn).
struct HSLColor {
    UInt16 hue;
    UInt16 saturation;
    UInt16 lightness;
};
void RGB2HSL(const RGBColor* rColor, HSLColor* hColor);
void HSL2RGB(const HSLColor* hColor, RGBColor* rColor);

// ---- Copying pixels ----------------------------------------------------------------------------------

// Copies srcRect of srcBits onto dstRect of dstBits, scaling (nearest neighbour) when the sizes differ,
// converting depth and colours, through the transfer mode and, when given, the mask region (in dstBits'
// coordinates). When dstBits is the current port's pixel map, the port's clip and visible regions also
// limit the copy and the port's bits bottleneck is used when one is installed. Indices pass unchanged
// between tables of the same colours; other pixels map by colour. The boolean modes colourise the
// source by the current port's fore and back colours when those are not black on white (black becomes
// the fore colour, white the back colour, other colours the mixture). The arithmetic modes use the
// port's op colour and work per component at the destination's component size (TransferMode.h gives
// every mode's rule). The ditherCopy flag is accepted; copies are never dithered.
void CopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect, const Rect* dstRect, short mode,
    RgnHandle maskRgn);
// srcCopy through a 1-bit mask: only where the mask has set bits.
void CopyMask(const BitMap* srcBits, const BitMap* maskBits, const BitMap* dstBits, const Rect* srcRect,
    const Rect* maskRect, const Rect* dstRect);
// As CopyBits in mode, weighted per pixel by a mask of any depth (black: the source; white: the destination).
void CopyDeepMask(const BitMap* srcBits, const BitMap* maskBits, const BitMap* dstBits, const Rect* srcRect,
    const Rect* maskRect, const Rect* dstRect, short mode, RgnHandle maskRgn);
// Moves the pixels of r inside the current port by (dh, dv) and fills what they uncover with the
// background colour; updateRgn (when given) becomes the uncovered area.
void ScrollRect(const Rect* r, short dh, short dv, RgnHandle updateRgn);

namespace toolbox {

// The port that drawing goes to: the current port, made over the main device on first use.
GrafPtr CurrentPort();
// The pixel value of a colour in a pixel map of that depth and table (search procedures not asked).
UInt32 PixelValueOfColor(const PixMap& pm, const RGBColor& color);
// Sets the port's fgColor / bkColor pixel values from its RGB colours (after its pixel map changed).
void UpdatePortPixelColors(GrafPtr port);
// The colour table that stands for a plain BitMap's pixels (0 white, 1 black).
CTabHandle BitMapColorTable();
// True when the tables hold the same colours in the same order (the same seed, or equal entries).
bool SameColors(CTabHandle a, CTabHandle b);
// A table whose handle is large enough for its ctSize (0 .. 255).
bool IsValidColorTable(CTabHandle table);

// A pixel map of depth over base (may be null), rows rowBytes apart, with a copy of table (indexed
// depths; null: the system table of the depth). Null when out of memory.
PixMapHandle MakePixMap(int depth, const Rect& bounds, long rowBytes, Ptr base, CTabHandle table);
// The row bytes QuickDraw gives a world of that width and depth: a multiple of 4.
long PaddedRowBytes(int width, int depth);
// True when base is the first pixel of the screen (the main device's pixels).
bool IsScreenMemory(const void* base);
// Gives the main device pixels of a new size, keeping those that stay on it, and moves the ports over the
// screen along (MoveScreenPorts). False, with nothing changed, when out of memory.
bool ResizeMainDevice(Point size);
// Points the ports that drew into the screen's old pixels at the new ones: same offset, the new size; a
// port that covered the whole screen (port rectangle and visible region) covers all of the new one.
void MoveScreenPorts(Ptr oldBase, const Rect& oldBounds, const PixMap& screen);
// A device showing pm (which the device does not own).
GDHandle NewDeviceForPixMap(PixMapHandle pm);
void DisposeDevice(GDHandle device);
// Asks the device's search procedures, newest first, for the pixel value of color.
bool SearchColor(GDHandle device, const RGBColor& color, long* position);
bool HasSearchProcs(GDHandle device);
// A new port drawing into pm (which it owns from now on): bounds and visible region pm's bounds, clip
// wide open, pen and colours at their defaults. Null when out of memory.
GrafPtr NewPortOver(PixMapHandle pm);
// Frees the port, its regions and its pixel map; a current port is replaced by the screen port.
void FreePort(GrafPtr port);
// The off-screen world that a pixel map record belongs to, or null (pmExt names it; only worlds that
// are alive count).
GrafPtr OwnerOfPixMap(PixMapHandle pm);
GrafPtr WorldOfPixMap(const PixMap* pm);

} // namespace toolbox

// ==== Drawing: pen, lines, shapes, patterns, region recording, seed fills ==============================
//
// Everything is drawn in the current port's local coordinates, within its clip and visible regions,
// through the port's bottlenecks when it has them. The pen hangs below and to the right of its
// location: a line covers the pen rectangle at every point of the line; a framed shape keeps its
// outline of pen width inside the shape's rectangle. Shapes are drawn only while the pen is visible
// (pnVis >= 0). Patterns are aligned to the top-left corner of the port's pixel map, moved by the
// pattern origin. Boolean pen modes: patCopy (1 bits the fore colour, 0 bits the back colour), patOr
// (1 bits the fore colour), patXor (1 bits invert the pixel), patBic (1 bits the back colour); the
// notPat modes invert the pattern first; the arithmetic modes combine the pattern's colours with the
// pixels as CopyBits does. Colour pixel patterns are drawn in their own colours.

// ---- Pen ---------------------------------------------------------------------------------------------

void HidePen();
void ShowPen();
void GetPen(Point* pt);
void GetPenState(PenState* pnState);
void SetPenState(const PenState* pnState);
// Negative sizes become 0 (the pen then draws nothing).
void PenSize(short width, short height);
void PenMode(short mode);
void PenPat(const Pattern* pat);
// Pen 1 by 1, black pattern, patCopy; the location and visibility stay.
void PenNormal();
void MoveTo(short h, short v);
void Move(short dh, short dv);
void LineTo(short h, short v);
void Line(short dh, short dv);

// ---- Patterns ----------------------------------------------------------------------------------------

constexpr short sysPatListID = 0;

Pattern* GetQDGlobalsBlack(Pattern* black);
Pattern* GetQDGlobalsWhite(Pattern* white);
Pattern* GetQDGlobalsGray(Pattern* gray);
Pattern* GetQDGlobalsLightGray(Pattern* ltGray);
Pattern* GetQDGlobalsDarkGray(Pattern* dkGray);
// Pattern index (from 1) of 'PAT#' list patternListID; list 0 is the built-in system list of
// kSystemPatternCount patterns (4 is grey). A missing list or index leaves *thePattern unchanged.
void GetIndPattern(Pattern* thePattern, short patternListID, short index);
constexpr short kSystemPatternCount = 38;
// The 'PAT ' resource patID, or null when missing or shorter than a pattern.
PatHandle GetPattern(short patID);
void BackPat(const Pattern* pat);
// The pattern origin, in local coordinates relative to the pixel map's top-left corner.
void QDSetPatternOrigin(Point origin);
void QDGetPatternOrigin(Point* origin);

// Pixel patterns. patType 0: the 1-bit pat1Data in the port's colours; 1: a colour pattern, its pixel
// map (patMap) over the pixels in patData; 2: one colour (MakeRGBPat).
enum { kPixPatTypeOld = 0, kPixPatTypeFull = 1, kPixPatTypeRGB = 2 };
PixPatHandle NewPixPat();
void DisposePixPat(PixPatHandle ppat);
void CopyPixPat(PixPatHandle srcPP, PixPatHandle dstPP);
// The 'ppat' resource patID read into a new pixel pattern (the caller disposes of it with
// DisposePixPat); null when missing or malformed (QDError() resNotFound or paramErr).
PixPatHandle GetPixPat(short patID);
void MakeRGBPat(PixPatHandle ppat, const RGBColor* myColor);
// Tells QuickDraw that the pattern's pixels or map changed.
void PixPatChanged(PixPatHandle ppat);
void PenPixPat(PixPatHandle ppat);
void BackPixPat(PixPatHandle ppat);

// ---- Shapes ------------------------------------------------------------------------------------------

void FrameRect(const Rect* r);
void PaintRect(const Rect* r);
// Erasing fills with the back pattern (or back pixel pattern) in patCopy.
void EraseRect(const Rect* r);
void InvertRect(const Rect* r);
void FillRect(const Rect* r, const Pattern* pat);
void FillCRect(const Rect* r, PixPatHandle ppat);

void FrameOval(const Rect* r);
void PaintOval(const Rect* r);
void EraseOval(const Rect* r);
void InvertOval(const Rect* r);
void FillOval(const Rect* r, const Pattern* pat);
void FillCOval(const Rect* r, PixPatHandle ppat);

void FrameRoundRect(const Rect* r, short ovalWidth, short ovalHeight);
void PaintRoundRect(const Rect* r, short ovalWidth, short ovalHeight);
void EraseRoundRect(const Rect* r, short ovalWidth, short ovalHeight);
void InvertRoundRect(const Rect* r, short ovalWidth, short ovalHeight);
void FillRoundRect(const Rect* r, short ovalWidth, short ovalHeight, const Pattern* pat);
void FillCRoundRect(const Rect* r, short ovalWidth, short ovalHeight, PixPatHandle ppat);

// Arcs and wedges of the oval in r. Angles are in degrees, 0 at the top, growing clockwise, and scaled
// to the rectangle (45 points at its top-right corner); a negative arcAngle goes anticlockwise.
void FrameArc(const Rect* r, short startAngle, short arcAngle);
void PaintArc(const Rect* r, short startAngle, short arcAngle);
void EraseArc(const Rect* r, short startAngle, short arcAngle);
void InvertArc(const Rect* r, short startAngle, short arcAngle);
void FillArc(const Rect* r, short startAngle, short arcAngle, const Pattern* pat);
void FillCArc(const Rect* r, short startAngle, short arcAngle, PixPatHandle ppat);
// The angle of pt around the centre of r in the same convention, 0 .. 359.
void PtToAngle(const Rect* r, Point pt, short* angle);

// Polygons: OpenPoly starts recording the lines drawn (the pen is hidden meanwhile) until ClosePoly.
// Painting closes the outline; framing draws the lines as recorded.
PolyHandle OpenPoly();
void ClosePoly();
void KillPoly(PolyHandle poly);
void OffsetPoly(PolyHandle poly, short dh, short dv);
void FramePoly(PolyHandle poly);
void PaintPoly(PolyHandle poly);
void ErasePoly(PolyHandle poly);
void InvertPoly(PolyHandle poly);
void FillPoly(PolyHandle poly, const Pattern* pat);
void FillCPoly(PolyHandle poly, PixPatHandle ppat);

// Regions: OpenRgn starts recording (the pen is hidden meanwhile) until CloseRgn stores the region
// into dstRgn. Lines record their edges and framed rectangles, ovals, round rectangles, polygons and
// regions their shapes; the region holds the pixels enclosed an odd number of times. A region recorded
// from a closed outline holds exactly the pixels that painting the outline's shape sets.
void OpenRgn();
void CloseRgn(RgnHandle dstRgn);
void FrameRgn(RgnHandle rgn);
void PaintRgn(RgnHandle rgn);
void EraseRgn(RgnHandle rgn);
void InvertRgn(RgnHandle rgn);
void FillRgn(RgnHandle rgn, const Pattern* pat);
void FillCRgn(RgnHandle rgn, PixPatHandle ppat);

// ---- Seed fills --------------------------------------------------------------------------------------

// Sets in dstPtr the bits of the clear pixels of srcPtr reached from (seedH, seedV) through horizontal
// and vertical neighbours (nothing when the seed pixel is set). Both are 1-bit images of height rows of
// words 16-bit words, rows srcRow and dstRow bytes apart; the other bits of dstPtr are cleared.
void SeedFill(const void* srcPtr, void* dstPtr, short srcRow, short dstRow, short height, short words,
    short seedH, short seedV);
// Sets the pixels of the 1-bit dstBits in dstRect that correspond to the pixels of srcRect of srcBits
// reached from the seed (in srcBits' coordinates) through horizontal and vertical neighbours of the
// seed's pixel value. With matchProc, a pixel belongs when the procedure, given its colour, answers
// position 0; the current device's reference constant is matchData meanwhile.
void SeedCFill(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect, const Rect* dstRect, short seedH,
    short seedV, ColorSearchUPP matchProc, long matchData);

// ==== Text: fonts, drawing and measuring text (QuickDrawText.h) =========================================

#include "toolbox/quickdraw/QuickDrawText.h"
