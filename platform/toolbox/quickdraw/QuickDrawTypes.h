#pragma once

// The basic QuickDraw records shared by regions, ports, off-screen worlds and pictures, and the
// QuickDraw error.

#include "toolbox/base/MacTypes.h"

// A 1-bit image: rowBytes bytes per row (even; the top two bits are flags when a pixel map stands in
// for a bit map), rows of pixels, most significant bit first; bounds gives its coordinates.
struct BitMap {
    Ptr baseAddr;
    SInt16 rowBytes;
    Rect bounds;
};
typedef BitMap* BitMapPtr;
typedef BitMapPtr* BitMapHandle;

// The head of every region: the region's size in bytes (header included) and its bounding box. Complex
// regions continue with their scan lines (see Regions.h).
struct MacRegion {
    UInt16 rgnSize;
    Rect rgnBBox;
};
typedef MacRegion* RgnPtr;
typedef RgnPtr* RgnHandle;

struct Pattern {
    UInt8 pat[8];
};
typedef const Pattern* ConstPatternParam;
typedef Pattern* PatPtr;
typedef PatPtr* PatHandle;

typedef SInt16 QDErr;

struct RGBColor {
    UInt16 red;
    UInt16 green;
    UInt16 blue;
};

// One entry of a colour table: the pixel value it stands for and its colour.
struct ColorSpec {
    SInt16 value;
    RGBColor rgb;
};
typedef ColorSpec* ColorSpecPtr;

// A colour table in the Mac layout: ctSeed names the contents (tables with equal seeds hold the same
// colours), ctSize is the number of entries - 1. In memory the fields are in the processor's byte order.
struct ColorTable {
    SInt32 ctSeed;
    SInt16 ctFlags;
    SInt16 ctSize;
    ColorSpec ctTable[1];
};
typedef ColorTable* CTabPtr;
typedef CTabPtr* CTabHandle;

// An inverse table: for every colour, cut to iTabRes bits per component (red in the most significant
// bits of the position), the index of the nearest colour of the table whose seed is iTabSeed.
struct ITab {
    SInt32 iTabSeed;
    SInt16 iTabRes;
    UInt8 iTTable[1];
};
typedef ITab* ITabPtr;
typedef ITabPtr* ITabHandle;

// A pixel map starts like a BitMap (rowBytes carries the flag 0x8000), so a pointer to it can be passed
// where a BitMap is asked for.
struct PixMap {
    Ptr baseAddr;
    SInt16 rowBytes;
    Rect bounds;
    SInt16 pmVersion;
    SInt16 packType;
    SInt32 packSize;
    Fixed hRes;
    Fixed vRes;
    SInt16 pixelType;
    SInt16 pixelSize;
    SInt16 cmpCount;
    SInt16 cmpSize;
    OSType pixelFormat;
    CTabHandle pmTable;
    void* pmExt;
};
typedef PixMap* PixMapPtr;
typedef PixMapPtr* PixMapHandle;

struct PixPat {
    SInt16 patType;
    PixMapHandle patMap;
    Handle patData;
    Handle patXData;
    SInt16 patXValid;
    Handle patXMap;
    Pattern pat1Data;
};
typedef PixPat* PixPatPtr;
typedef PixPatPtr* PixPatHandle;

struct Polygon {
    SInt16 polySize;
    Rect polyBBox;
    Point polyPoints[1];
};
typedef Polygon* PolyPtr;
typedef PolyPtr* PolyHandle;

struct FontInfo {
    SInt16 ascent;
    SInt16 descent;
    SInt16 widMax;
    SInt16 leading;
};

struct PenState {
    Point pnLoc;
    Point pnSize;
    SInt16 pnMode;
    Pattern pnPat;
};

// A colour search procedure gets the first say when a colour is turned into a pixel value: it returns
// true when it set *position itself.
typedef Boolean (*ColorSearchProcPtr)(RGBColor* rgb, long* position);
typedef ColorSearchProcPtr ColorSearchUPP;
typedef Boolean (*ColorComplementProcPtr)(RGBColor* rgb);
typedef ColorComplementProcPtr ColorComplementUPP;

struct SProcRec;
typedef SProcRec* SProcPtr;
typedef SProcPtr* SProcHndl;
struct SProcRec {
    SProcHndl nxtSrch;
    ColorSearchUPP srchProc;
};

struct CProcRec;
typedef CProcRec* CProcPtr;
typedef CProcPtr* CProcHndl;
struct CProcRec {
    CProcHndl nxtComp;
    ColorComplementUPP compProc;
};

struct GDevice;
typedef GDevice* GDPtr;
typedef GDPtr* GDHandle;
struct GDevice {
    SInt16 gdRefNum;
    SInt16 gdID;
    SInt16 gdType;
    ITabHandle gdITable;
    SInt16 gdResPref;
    SProcHndl gdSearchProc;
    CProcHndl gdCompProc;
    SInt16 gdFlags;
    PixMapHandle gdPMap;
    SInt32 gdRefCon;
    GDHandle gdNextGD;
    Rect gdRect;
    SInt32 gdMode;
    SInt16 gdCCBytes;
    SInt16 gdCCDepth;
    Handle gdCCXData;
    Handle gdCCXMask;
    Handle gdExt;
};

// What a drawing bottleneck is asked to do with its shape.
typedef SInt8 GrafVerb;
enum { kQDGrafVerbFrame = 0, kQDGrafVerbPaint = 1, kQDGrafVerbErase = 2, kQDGrafVerbInvert = 3, kQDGrafVerbFill = 4 };
enum { frame = 0, paint = 1, erase = 2, invert = 3, fill = 4 };

typedef void (*QDTextProcPtr)(short byteCount, const void* textBuf, Point numer, Point denom);
typedef void (*QDLineProcPtr)(Point newPt);
typedef void (*QDRectProcPtr)(GrafVerb verb, const Rect* r);
typedef void (*QDRRectProcPtr)(GrafVerb verb, const Rect* r, short ovalWidth, short ovalHeight);
typedef void (*QDOvalProcPtr)(GrafVerb verb, const Rect* r);
typedef void (*QDArcProcPtr)(GrafVerb verb, const Rect* r, short startAngle, short arcAngle);
typedef void (*QDPolyProcPtr)(GrafVerb verb, PolyHandle poly);
typedef void (*QDRgnProcPtr)(GrafVerb verb, RgnHandle rgn);
typedef void (*QDBitsProcPtr)(
    const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect, short mode, RgnHandle maskRgn);
typedef void (*QDCommentProcPtr)(short kind, short dataSize, Handle dataHandle);
typedef short (*QDTxMeasProcPtr)(short byteCount, const void* textAddr, Point* numer, Point* denom, FontInfo* info);
typedef void (*QDGetPicProcPtr)(void* dataPtr, short byteCount);
typedef void (*QDPutPicProcPtr)(const void* dataPtr, short byteCount);
typedef void (*QDOpcodeProcPtr)(const Rect* fromRect, const Rect* toRect, UInt16 opcode, SInt16 version);
typedef OSStatus (*QDStdGlyphsProcPtr)(void* dataStream, ByteCount size);

typedef QDTextProcPtr QDTextUPP;
typedef QDLineProcPtr QDLineUPP;
typedef QDRectProcPtr QDRectUPP;
typedef QDRRectProcPtr QDRRectUPP;
typedef QDOvalProcPtr QDOvalUPP;
typedef QDArcProcPtr QDArcUPP;
typedef QDPolyProcPtr QDPolyUPP;
typedef QDRgnProcPtr QDRgnUPP;
typedef QDBitsProcPtr QDBitsUPP;
typedef QDCommentProcPtr QDCommentUPP;
typedef QDTxMeasProcPtr QDTxMeasUPP;
typedef QDGetPicProcPtr QDGetPicUPP;
typedef QDPutPicProcPtr QDPutPicUPP;
typedef QDOpcodeProcPtr QDOpcodeUPP;
typedef QDStdGlyphsProcPtr QDStdGlyphsUPP;

// The drawing bottlenecks of a port. A port without a record, or a null entry, uses the standard procedure.
struct CQDProcs {
    QDTextUPP textProc;
    QDLineUPP lineProc;
    QDRectUPP rectProc;
    QDRRectUPP rRectProc;
    QDOvalUPP ovalProc;
    QDArcUPP arcProc;
    QDPolyUPP polyProc;
    QDRgnUPP rgnProc;
    QDBitsUPP bitsProc;
    QDCommentUPP commentProc;
    QDTxMeasUPP txMeasProc;
    QDGetPicUPP getPicProc;
    QDPutPicUPP putPicProc;
    QDOpcodeUPP opcodeProc;
    void* newProc1;
    QDStdGlyphsUPP glyphsProc;
    void* printerStatusProc;
    void* newProc4;
    void* newProc5;
    void* newProc6;
};
typedef CQDProcs* CQDProcsPtr;
typedef CQDProcs QDProcs;
typedef CQDProcs* QDProcsPtr;

typedef UInt32 GWorldFlags;

// A colour graphics port; plain and colour ports are one record here. The fields after portVersion hold
// the whole drawing state (pen, colours, text, bottlenecks) so that every part of QuickDraw works on the
// same record. Ports are made and freed only through QuickDraw (CreateNewPort, NewGWorld ...).
struct GrafPort {
    PixMapHandle portPixMap;
    SInt16 portVersion;
    Rect portRect;
    RgnHandle visRgn;
    RgnHandle clipRgn;

    // Pen.
    Point pnLoc;
    Point pnSize;
    SInt16 pnMode;
    Pattern pnPat;
    PixPatHandle pnPixPat;
    SInt16 pnVis;
    SInt16 pnLocHFrac;

    // Background and fill patterns.
    Pattern bkPat;
    PixPatHandle bkPixPat;
    Pattern fillPat;
    PixPatHandle fillPixPat;
    Point patOrigin;

    // Colours: the wanted colours and the pixel values they map to in this port's pixel map.
    RGBColor rgbFgColor;
    RGBColor rgbBkColor;
    SInt32 fgColor;
    SInt32 bkColor;
    RGBColor rgbOpColor;
    RGBColor rgbHiliteColor;
    SInt16 colrBit;

    // Text.
    SInt16 txFont;
    Style txFace;
    SInt16 txMode;
    SInt16 txSize;
    Fixed spExtra;
    Fixed chExtra;

    // Recording and bottlenecks.
    CQDProcsPtr grafProcs;
    Handle picSave;
    Handle rgnSave;
    Handle polySave;
    SInt32 refCon;

    // Off-screen worlds: the device made for the world (or null), the pixel storage when QuickDraw
    // allocated it, and the world's flags (GWorldFlags of the pixels' state).
    GDHandle portDevice;
    Handle portPixels;
    GWorldFlags portFlags;
    Boolean ownsPixMap;
    Boolean ownsDevice;
};
typedef GrafPort CGrafPort;
typedef GrafPort* GrafPtr;
typedef GrafPtr CGrafPtr;
typedef CGrafPtr GWorldPtr;

// The result of the last QuickDraw call that reports one.
OSErr QDError();

namespace toolbox {

// Records the result QDError() reports; QuickDraw calls use it.
void SetQDError(OSErr err);

} // namespace toolbox
