/*
 * Builds and frees graphics ports and answers for their state: the pen, colours, regions, bounds
 * and drawing procedures. The current port is one file-wide pointer; while it is null, a screen
 * port made on first need stands in for it. Ports made over the screen's pixels are also kept in a
 * list, so that they can be repointed when the screen's pixel map changes. A port owns its pixel
 * map and its two regions, and all of these go when it is freed. Getters mostly take a null port
 * to mean the current one, while the setters that take a port ignore null.
 */
#include "toolbox/quickdraw/QuickDraw.h"

#include "toolbox/storage/MacMemory.h"

#include <cstring>
#include <vector>

// Graphics ports: the current port, bounds, origin, clip and visible regions, bottlenecks.

namespace {

GrafPtr gCurrentPort = nullptr;

// Symmetric limits just inside the 16-bit range; a new port's clip region starts this wide and so
// cuts nothing away.
constexpr Rect kWideOpen = { -32767, -32767, 32767, 32767 };
constexpr RGBColor kBlack = { 0, 0, 0 };
constexpr RGBColor kWhite = { 0xFFFF, 0xFFFF, 0xFFFF };
constexpr RGBColor kDefaultHilite = { 0x9999, 0xCCCC, 0xFFFF };

// Sets only what must differ from zero: the port comes from NewPtrClear, so the pen location,
// refCon, grafProcs and text font start as zero or null.
void SetDefaults(GrafPort& port)
{
    // Both top bits set mark a colour port; IsPortColor tests for exactly these.
    port.portVersion = SInt16(0xC000);
    port.pnSize = { 1, 1 };
    port.pnMode = patCopy;
    std::memset(port.pnPat.pat, 0xFF, sizeof port.pnPat.pat);
    std::memset(port.fillPat.pat, 0xFF, sizeof port.fillPat.pat);
    port.rgbFgColor = kBlack;
    port.rgbBkColor = kWhite;
    port.rgbOpColor = kBlack;
    port.rgbHiliteColor = kDefaultHilite;
    port.txMode = srcOr;
}

// The ports drawing straight into the screen's pixels (made by CreateNewPort).
std::vector<GrafPtr>& ScreenPorts()
{
    static std::vector<GrafPtr> ports;
    return ports;
}

// The static runs CreateNewPort once, on the first call, and later calls return that same port.
GrafPtr ScreenPort()
{
    static GrafPtr screen = CreateNewPort();
    return screen;
}

GrafPtr PortOrCurrent(CGrafPtr port)
{
    return port ? port : toolbox::CurrentPort();
}

// Copies into a region the caller already has; with null on either side the target keeps its old
// contents.
void CopyOrClear(RgnHandle from, RgnHandle to)
{
    if (from && to)
        CopyRgn(from, to);
}

} // namespace

namespace toolbox {

// On success the port takes over pm and FreePort will dispose of it; on a null return pm still
// belongs to the caller, as CreateNewPort relies on.
GrafPtr NewPortOver(PixMapHandle pm)
{
    auto port = reinterpret_cast<GrafPtr>(NewPtrClear(sizeof(GrafPort)));
    if (!port)
        return nullptr;
    SetDefaults(*port);
    port->portPixMap = pm;
    port->portRect = (**pm).bounds;
    port->visRgn = NewRgn();
    port->clipRgn = NewRgn();
    // Either region may have failed, so both are given back along with the port's own block.
    if (!port->visRgn || !port->clipRgn) {
        DisposeRgn(port->visRgn);
        DisposeRgn(port->clipRgn);
        DisposePtr(reinterpret_cast<Ptr>(port));
        return nullptr;
    }
    RectRgn(port->visRgn, &port->portRect);
    RectRgn(port->clipRgn, &kWideOpen);
    (**pm).pmExt = nullptr;
    // Needs the pixel map and the RGB colours in place, since the pixel values are worked out from
    // both.
    UpdatePortPixelColors(port);
    return port;
}

void FreePort(GrafPtr port)
{
    if (!port)
        return;
    // Without this the current port would point at freed memory; clearing it falls back to the
    // screen port.
    if (gCurrentPort == port)
        gCurrentPort = nullptr;
    // A freed port left in the list would be dereferenced by the next MoveScreenPorts; for a port
    // that was never listed this does nothing.
    std::erase(ScreenPorts(), port);
    DisposeRgn(port->visRgn);
    DisposeRgn(port->clipRgn);
    DisposePixMap(port->portPixMap);
    DisposePtr(reinterpret_cast<Ptr>(port));
}

GrafPtr CurrentPort()
{
    return gCurrentPort ? gCurrentPort : ScreenPort();
}

// Repoints the listed ports after the screen's pixels have moved or changed size, matching them by
// their old base address.
void MoveScreenPorts(Ptr oldBase, const Rect& oldBounds, const PixMap& screen)
{
    const Rect& bounds = screen.bounds;
    for (GrafPtr port : ScreenPorts()) {
        PixMap& map = **port->portPixMap;
        if (map.baseAddr != oldBase)
            continue;
        map.baseAddr = screen.baseAddr;
        map.rowBytes = screen.rowBytes;
        // Keeps the port's own origin and changes only the extent: with bounds.left at 10 after
        // SetOrigin and a screen 1024 wide, right becomes 1034.
        map.bounds.right = SInt16(map.bounds.left + bounds.right);
        map.bounds.bottom = SInt16(map.bounds.top + bounds.bottom);
        if (!EqualRect(&port->portRect, &oldBounds))
            continue;
        // A port over the whole screen keeps showing all of it.
        Rect visBounds;
        // Equal bounds alone are not enough, because a region with a hole has the same bounds as
        // the full rectangle; only a plain full-screen region is widened.
        GetRegionBounds(port->visRgn, &visBounds);
        if (EqualRect(&visBounds, &oldBounds) && IsRegionRectangular(port->visRgn))
            RectRgn(port->visRgn, &bounds);
        port->portRect = bounds;
    }
}

// The pixel values depend on the pixel map's format as well as on the RGB colours, so this has to
// run again after either changes.
void UpdatePortPixelColors(GrafPtr port)
{
    port->fgColor = SInt32(PixelValueOfColor(**port->portPixMap, port->rgbFgColor));
    port->bkColor = SInt32(PixelValueOfColor(**port->portPixMap, port->rgbBkColor));
}

} // namespace toolbox

void GetPort(GrafPtr* port)
{
    if (port)
        *port = toolbox::CurrentPort();
}

// Null is allowed and makes the screen port current again.
void SetPort(GrafPtr port)
{
    gCurrentPort = port;
}

GrafPtr GetQDGlobalsThePort()
{
    return toolbox::CurrentPort();
}

CGrafPtr CreateNewPort()
{
    GDHandle device = GetMainDevice();
    PixMapHandle screen = device ? (**device).gdPMap : nullptr;
    if (!screen)
        return nullptr;
    const PixMap& map = **screen;
    // The new pixel map shares the screen's pixels through baseAddr. The mask drops the top bit of
    // rowBytes, which is a flag in a PixMap and not part of the row length.
    PixMapHandle pm = toolbox::MakePixMap(map.pixelSize, map.bounds, map.rowBytes & 0x7FFF, map.baseAddr, map.pmTable);
    GrafPtr port = pm ? toolbox::NewPortOver(pm) : nullptr;
    if (!port)
        DisposePixMap(pm);
    else
        ScreenPorts().push_back(port);
    return port;
}

void DisposePort(CGrafPtr port)
{
    toolbox::FreePort(port);
}

Boolean IsValidPort(CGrafPtr port)
{
    return port && port->portPixMap && port->visRgn && port->clipRgn;
}

// A port counts as off-screen when its pixel map leads back to the same port as its world.
Boolean IsPortOffscreen(CGrafPtr port)
{
    return port && port->portPixMap && toolbox::WorldOfPixMap(*port->portPixMap) == port;
}

Boolean IsPortColor(CGrafPtr port)
{
    return port && (UInt16(port->portVersion) & 0xC000) == 0xC000;
}

// Hands out the port's own handle, not a copy; FreePort disposes of it, so the caller must not.
PixMapHandle GetPortPixMap(CGrafPtr port)
{
    return PortOrCurrent(port)->portPixMap;
}

const BitMap* GetPortBitMapForCopyBits(CGrafPtr port)
{
    return reinterpret_cast<const BitMap*>(*PortOrCurrent(port)->portPixMap);
}

Rect* GetPortBounds(CGrafPtr port, Rect* rect)
{
    if (rect)
        *rect = PortOrCurrent(port)->portRect;
    return rect;
}

// Changes portRect alone: the pixel map's bounds and both regions stay as they were.
void SetPortBounds(CGrafPtr port, const Rect* rect)
{
    if (port && rect)
        port->portRect = *rect;
}

RgnHandle GetPortVisibleRegion(CGrafPtr port, RgnHandle visRgn)
{
    CopyOrClear(PortOrCurrent(port)->visRgn, visRgn);
    return visRgn;
}

void SetPortVisibleRegion(CGrafPtr port, RgnHandle visRgn)
{
    if (port)
        CopyOrClear(visRgn, port->visRgn);
}

RgnHandle GetPortClipRegion(CGrafPtr port, RgnHandle clipRgn)
{
    CopyOrClear(PortOrCurrent(port)->clipRgn, clipRgn);
    return clipRgn;
}

void SetPortClipRegion(CGrafPtr port, RgnHandle clipRgn)
{
    if (port)
        CopyOrClear(clipRgn, port->clipRgn);
}

void GetClip(RgnHandle rgn)
{
    CopyOrClear(toolbox::CurrentPort()->clipRgn, rgn);
}

void SetClip(RgnHandle rgn)
{
    CopyOrClear(rgn, toolbox::CurrentPort()->clipRgn);
}

void ClipRect(const Rect* r)
{
    if (r)
        RectRgn(toolbox::CurrentPort()->clipRgn, r);
}

// Renumbers the port's coordinates without moving pixels. With portRect.left at 0, SetOrigin(100,
// 0) adds 100 to the left and right of both portRect and the pixel map's bounds.
void SetOrigin(short h, short v)
{
    GrafPtr port = toolbox::CurrentPort();
    int dh = h - port->portRect.left;
    int dv = v - port->portRect.top;
    if (!dh && !dv)
        return;
    Rect& bounds = (**port->portPixMap).bounds;
    for (Rect* r : { &port->portRect, &bounds }) {
        r->left = SInt16(r->left + dh);
        r->right = SInt16(r->right + dh);
        r->top = SInt16(r->top + dv);
        r->bottom = SInt16(r->bottom + dv);
    }
    // The visible region is in local coordinates and must shift too, to cover the same pixels; the
    // clip region keeps its numbers and so covers different ones.
    OffsetRgn(port->visRgn, SInt16(dh), SInt16(dv));
}

// Global coordinates count from the pixel map's top left corner: with bounds.left at 100, local h
// 130 becomes 30. GlobalToLocal adds the same offsets back.
void LocalToGlobal(Point* pt)
{
    if (!pt)
        return;
    const Rect& bounds = (**toolbox::CurrentPort()->portPixMap).bounds;
    pt->h = SInt16(pt->h - bounds.left);
    pt->v = SInt16(pt->v - bounds.top);
}

void GlobalToLocal(Point* pt)
{
    if (!pt)
        return;
    const Rect& bounds = (**toolbox::CurrentPort()->portPixMap).bounds;
    pt->h = SInt16(pt->h + bounds.left);
    pt->v = SInt16(pt->v + bounds.top);
}

// Nothing to flush, as QDIsPortBuffered reports no port as buffered.
void QDFlushPortBuffer(CGrafPtr, RgnHandle)
{
}

Boolean QDIsPortBuffered(CGrafPtr)
{
    return false;
}

void GetPortForeColor(CGrafPtr port, RGBColor* color)
{
    if (color)
        *color = PortOrCurrent(port)->rgbFgColor;
}

void GetPortBackColor(CGrafPtr port, RGBColor* color)
{
    if (color)
        *color = PortOrCurrent(port)->rgbBkColor;
}

void GetPortOpColor(CGrafPtr port, RGBColor* color)
{
    if (color)
        *color = PortOrCurrent(port)->rgbOpColor;
}

void GetPortHiliteColor(CGrafPtr port, RGBColor* color)
{
    if (color)
        *color = PortOrCurrent(port)->rgbHiliteColor;
}

short GetPortTextFont(CGrafPtr port)
{
    return PortOrCurrent(port)->txFont;
}

Style GetPortTextFace(CGrafPtr port)
{
    return PortOrCurrent(port)->txFace;
}

short GetPortTextMode(CGrafPtr port)
{
    return PortOrCurrent(port)->txMode;
}

short GetPortTextSize(CGrafPtr port)
{
    return PortOrCurrent(port)->txSize;
}

Point* GetPortPenLocation(CGrafPtr port, Point* penLocation)
{
    if (penLocation)
        *penLocation = PortOrCurrent(port)->pnLoc;
    return penLocation;
}

void SetPortRefCon(CGrafPtr port, SInt32 refCon)
{
    if (port)
        port->refCon = refCon;
}

// Unlike the other getters, null gives 0 here and not the current port's value.
SInt32 GetPortRefCon(CGrafPtr port)
{
    return port ? port->refCon : 0;
}

CQDProcsPtr GetPortGrafProcs(CGrafPtr port)
{
    return PortOrCurrent(port)->grafProcs;
}

void SetPortGrafProcs(CGrafPtr port, CQDProcsPtr procs)
{
    if (port)
        port->grafProcs = procs;
}

// Clears the whole record first, so a procedure not set below is null and not left over from the
// caller's memory.
void SetStdCProcs(CQDProcs* procs)
{
    if (!procs)
        return;
    *procs = CQDProcs {};
    procs->textProc = StdText;
    procs->lineProc = StdLine;
    procs->rectProc = StdRect;
    procs->rRectProc = StdRRect;
    procs->ovalProc = StdOval;
    procs->arcProc = StdArc;
    procs->polyProc = StdPoly;
    procs->rgnProc = StdRgn;
    procs->bitsProc = StdBits;
    procs->commentProc = StdComment;
    procs->txMeasProc = StdTxMeas;
    procs->getPicProc = StdGetPic;
    procs->putPicProc = StdPutPic;
    procs->opcodeProc = StdOpcode;
}

void SetStdProcs(QDProcs* procs)
{
    SetStdCProcs(procs);
}
