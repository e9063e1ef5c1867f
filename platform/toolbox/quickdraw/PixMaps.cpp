/*
 * Creates, copies and disposes of pixel maps, and locks or purges the pixels behind them. A pixel
 * map may belong to a graphics world, found with OwnerOfPixMap; the world then holds the pixel
 * handle and the lock and purge flags, and the map's baseAddr is only a copy of the address. Maps
 * without an owner have just baseAddr, and state changes on them have no effect. MakePixMap gives
 * each map a colour table of its own, which DisposePixMap relies on.
 */
#include "toolbox/quickdraw/QuickDraw.h"

#include "toolbox/quickdraw/ColorMatcher.h"
#include "toolbox/quickdraw/PixelAccess.h"
#include "toolbox/storage/MacMemory.h"

// Pixel maps and the state of their pixels.

namespace {

constexpr OSType k16BE555PixelFormat = 0x00000010;
constexpr OSType k32ARGBPixelFormat = 0x00000020;
constexpr Fixed k72dpi = 72 << 16;

// Direct maps carry a header-only table whose seed tells the component size.
CTabHandle DirectTable(int componentBits)
{
    // Allocates just the fields before ctTable, as there are no entries. The seed is 15 for 5-bit
    // components and 24 for 8-bit ones.
    auto table = reinterpret_cast<CTabHandle>(NewHandleClear(offsetof(ColorTable, ctTable)));
    if (table)
        (**table).ctSeed = 3 * componentBits;
    return table;
}

CTabHandle IndexedTable(int depth, CTabHandle given)
{
    if (!given)
        return GetCTable(short(depth));
    // HandToHand replaces the handle in copy with a duplicate, so the new map never shares the
    // caller's table, which DisposePixMap would otherwise free.
    Handle copy = reinterpret_cast<Handle>(given);
    return HandToHand(&copy) == noErr ? reinterpret_cast<CTabHandle>(copy) : nullptr;
}

// The flags and pixels of the world that owns a pixel map (owner null: none), its owner found once a call.
GWorldFlags& FlagsOf(GrafPtr owner)
{
    // A throwaway target for maps without an owner: callers can set and clear bits without a test,
    // and the next call resets it to 0.
    static GWorldFlags none;
    none = 0;
    return owner ? owner->portFlags : none;
}

Handle PixelsOf(GrafPtr owner)
{
    return owner ? owner->portPixels : nullptr;
}

} // namespace

PixMapHandle NewPixMap()
{
    Rect empty = { 0, 0, 0, 0 };
    return toolbox::MakePixMap(32, empty, 0, nullptr, nullptr);
}

void DisposePixMap(PixMapHandle pm)
{
    if (!pm)
        return;
    // The table is reached through pm, so it has to go first.
    DisposeCTable((**pm).pmTable);
    DisposeHandle(reinterpret_cast<Handle>(pm));
}

void CopyPixMap(PixMapHandle srcPM, PixMapHandle dstPM)
{
    if (!srcPM || !dstPM || srcPM == dstPM)
        return;
    // The record is copied whole, so the destination's own table and extension are saved and put
    // back. Sharing the source's table would have both maps dispose of it.
    CTabHandle table = (**dstPM).pmTable;
    void* ext = (**dstPM).pmExt;
    **dstPM = **srcPM;
    (**dstPM).pmExt = ext;
    (**dstPM).pmTable = table;
    if (table && (**srcPM).pmTable) {
        Size size = GetHandleSize(reinterpret_cast<Handle>((**srcPM).pmTable));
        // The destination keeps its table handle and takes the contents. If resizing fails, the
        // old colours stay.
        SetHandleSize(reinterpret_cast<Handle>(table), size);
        if (MemError() == noErr)
            BlockMoveData(*(**srcPM).pmTable, *table, size);
    }
}

Boolean LockPixels(PixMapHandle pm)
{
    if (!pm)
        return false;
    GrafPtr owner = toolbox::OwnerOfPixMap(pm);
    Handle pixels = PixelsOf(owner);
    if (pixels) {
        // A null master pointer means the pixels were purged; false tells the caller to rebuild
        // them before drawing.
        if (!*pixels) {
            (**pm).baseAddr = nullptr;
            return false;
        }
        // Locks before the address is copied, so that baseAddr stays true until UnlockPixels.
        HLock(pixels);
        (**pm).baseAddr = *pixels;
    }
    FlagsOf(owner) |= pixelsLocked;
    return true;
}

void UnlockPixels(PixMapHandle pm)
{
    if (!pm)
        return;
    GrafPtr owner = toolbox::OwnerOfPixMap(pm);
    if (Handle pixels = PixelsOf(owner))
        HUnlock(pixels);
    // baseAddr is not cleared, but once unlocked the block may move, so it must not be relied on
    // after this.
    FlagsOf(owner) &= ~GWorldFlags(pixelsLocked);
}

void AllowPurgePixels(PixMapHandle pm)
{
    if (!pm)
        return;
    GrafPtr owner = toolbox::OwnerOfPixMap(pm);
    if (Handle pixels = PixelsOf(owner))
        HPurge(pixels);
    FlagsOf(owner) |= pixelsPurgeable;
}

void NoPurgePixels(PixMapHandle pm)
{
    if (!pm)
        return;
    GrafPtr owner = toolbox::OwnerOfPixMap(pm);
    if (Handle pixels = PixelsOf(owner))
        HNoPurge(pixels);
    FlagsOf(owner) &= ~GWorldFlags(pixelsPurgeable);
}

GWorldFlags GetPixelsState(PixMapHandle pm)
{
    if (!pm) {
        toolbox::SetQDError(paramErr);
        return 0;
    }
    toolbox::SetQDError(noErr);
    // Just the two bits that SetPixelsState takes back; a map without an owner answers 0.
    return FlagsOf(toolbox::OwnerOfPixMap(pm)) & (pixelsLocked | pixelsPurgeable);
}

void SetPixelsState(PixMapHandle pm, GWorldFlags state)
{
    if (!pm)
        return;
    // Applies both bits either way, so a state of 0 unlocks the pixels and forbids purging.
    if (state & pixelsLocked)
        LockPixels(pm);
    else
        UnlockPixels(pm);
    if (state & pixelsPurgeable)
        AllowPurgePixels(pm);
    else
        NoPurgePixels(pm);
}

Ptr GetPixBaseAddr(PixMapHandle pm)
{
    if (!pm)
        return nullptr;
    // The handle is asked first because baseAddr may be out of date while the pixels are unlocked;
    // purged pixels give null.
    if (Handle pixels = PixelsOf(toolbox::OwnerOfPixMap(pm)))
        return *pixels;
    return (**pm).baseAddr;
}

long GetPixRowBytes(PixMapHandle pm)
{
    // Strips the high bit, which marks a PixMap and is no part of the length.
    return pm ? (**pm).rowBytes & 0x7FFF : 0;
}

short GetPixDepth(PixMapHandle pm)
{
    return pm ? (**pm).pixelSize : 0;
}

Boolean PixMap32Bit(PixMapHandle pmHandle)
{
    return pmHandle && (**pmHandle).pmVersion == 4;
}

namespace toolbox {

long PaddedRowBytes(int width, int depth)
{
    // Rounds rows up to whole 4-byte units: 33 pixels at 1 bit give (33 + 31) / 32 = 2 units, 8
    // bytes.
    return ((long(width) * depth + 31) / 32) * 4;
}

PixMapHandle MakePixMap(int depth, const Rect& bounds, long rowBytes, Ptr base, CTabHandle table)
{
    auto pm = reinterpret_cast<PixMapHandle>(NewHandleClear(sizeof(PixMap)));
    if (!pm)
        return nullptr;
    bool direct = depth > 8;
    // The table given is used only for depths up to 8; direct maps get a header-only one.
    CTabHandle ownTable = direct ? DirectTable(depth == 16 ? 5 : 8) : IndexedTable(depth, table);
    if (!ownTable) {
        DisposeHandle(reinterpret_cast<Handle>(pm));
        return nullptr;
    }
    // Taken only after the table is allocated, since an allocation may move the map's block and
    // leave the reference dangling.
    PixMap& map = **pm;
    map.baseAddr = base;
    // The high bit marks the record as a PixMap, so rowBytes itself must stay below 0x8000.
    map.rowBytes = SInt16(0x8000 | rowBytes);
    map.bounds = bounds;
    map.pmVersion = 4;
    map.hRes = k72dpi;
    map.vRes = k72dpi;
    map.pixelType = direct ? RGBDirect : 0;
    map.pixelSize = SInt16(depth);
    map.cmpCount = direct ? 3 : 1;
    // A 16-bit pixel has three components of 5 bits, a 32-bit one three of 8, and an indexed pixel
    // a single component as wide as its depth.
    map.cmpSize = SInt16(depth == 16 ? 5 : (depth == 32 ? 8 : depth));
    map.pixelFormat = depth == 16 ? k16BE555PixelFormat : (depth == 32 ? k32ARGBPixelFormat : OSType(depth));
    map.pmTable = ownTable;
    return pm;
}

GrafPtr OwnerOfPixMap(PixMapHandle pm)
{
    return pm ? WorldOfPixMap(*pm) : nullptr;
}

UInt32 PixelValueOfColor(const PixMap& pm, const RGBColor& color)
{
    if (pm.pixelSize > 8)
        return DirectPixelOf(pm.pixelSize, color);
    auto matcher = ColorMatcher::ForTable(pm.pmTable);
    // Without a matcher for the table, index 0 is the answer.
    return matcher ? matcher->IndexOf(color) : 0;
}

} // namespace toolbox
