/*
 * Creates, reshapes and disposes of off-screen drawing worlds, and switches the current port and
 * device. Creation checks its arguments, finds or takes over the pixels, and ends in MakeWorld,
 * which ties port, pixel map and device together and enters the port in the set of live worlds.
 * WorldOfPixMap relies on that set to tell whether a map's back pointer still names a world, so a
 * port must leave it before being freed. UpdateGWorld adjusts a world in place or builds a second
 * one and swaps the contents, so the caller's pointer stays valid either way.
 */
#include "toolbox/quickdraw/QuickDraw.h"

#include "toolbox/base/FlatPointerMap.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/MacMemory.h"

#include <algorithm>
#include <cstring>
#include <utility>

// Off-screen graphics worlds: a port, its pixel map, its pixels and (usually) a device of its own.

namespace {

// Every pixel map's lock and unlock and every pixel access asks this set for the map's world.
toolbox::FlatPointerMap<toolbox::NoValue>& LiveWorlds()
{
    static toolbox::FlatPointerMap<toolbox::NoValue> worlds;
    return worlds;
}

bool IsValidDepth(int depth)
{
    return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16 || depth == 32;
}

// Rejects empty and inverted rectangles as well as null. The sides are worked out as long because
// two 16-bit edges can lie up to 65535 apart, which a short can't hold.
OSErr CheckBounds(const Rect* bounds)
{
    if (!bounds || bounds->right <= bounds->left || bounds->bottom <= bounds->top)
        return paramErr;
    long width = long(bounds->right) - bounds->left;
    long height = long(bounds->bottom) - bounds->top;
    return width > kMaxPixelMapSide || height > kMaxPixelMapSide ? OSErr(paramErr) : OSErr(noErr);
}

// Depth 0 asks for a device's depth: aGDevice's when noNewDevice is set and a device is given,
// otherwise the main device's. The result still has to pass IsValidDepth.
int ResolveDepth(int depth, GDHandle aGDevice, GWorldFlags flags)
{
    if (depth != 0)
        return depth;
    GDHandle device = (flags & noNewDevice) && aGDevice ? aGDevice : GetMainDevice();
    return (**(**device).gdPMap).pixelSize;
}

// A byte holding the index in every pixel.
int RepeatedIndex(UInt32 index, int depth)
{
    int byte = 0;
    for (int shift = 0; shift < 8; shift += depth)
        byte |= int(index << shift);
    return byte & 0xFF;
}

void FillWithWhite(GWorldPtr world)
{
    const PixMap& map = **world->portPixMap;
    // White is looked up through the map because its index depends on the colour table at 8 bits
    // and below.
    UInt32 white = toolbox::PixelValueOfColor(map, RGBColor { 0xFFFF, 0xFFFF, 0xFFFF });
    // The top bit of rowBytes marks a pixel map and is not part of the row length.
    long rowBytes = map.rowBytes & 0x7FFF;
    int width = map.bounds.right - map.bounds.left;
    for (int v = 0; v < map.bounds.bottom - map.bounds.top; ++v) {
        auto row = reinterpret_cast<UInt8*>(map.baseAddr) + v * rowBytes;
        if (map.pixelSize == 32)
            std::fill_n(reinterpret_cast<UInt32*>(row), width, white);
        else if (map.pixelSize == 16)
            std::fill_n(reinterpret_cast<UInt16*>(row), width, UInt16(white));
        else
            std::memset(row, RepeatedIndex(white, map.pixelSize), size_t(rowBytes));
    }
}

// Builds the world over base (pixels owned by the caller when pixels is null).
OSErr MakeWorld(GWorldPtr* result, int depth, const Rect& bounds, CTabHandle cTable, GDHandle aGDevice,
    GWorldFlags flags, Ptr base, long rowBytes, Handle pixels)
{
    PixMapHandle pm = toolbox::MakePixMap(depth, bounds, rowBytes, base, depth <= 8 ? cTable : nullptr);
    GrafPtr port = pm ? toolbox::NewPortOver(pm) : nullptr;
    if (!port) {
        DisposePixMap(pm);
        return memFullErr;
    }
    // With noNewDevice the world borrows a device and ownsDevice is not set here, so DisposeGWorld
    // and MoveBounds leave that device alone.
    if (flags & noNewDevice) {
        port->portDevice = aGDevice ? aGDevice : GetMainDevice();
    } else {
        port->portDevice = toolbox::NewDeviceForPixMap(pm);
        port->ownsDevice = true;
        if (!port->portDevice) {
            toolbox::FreePort(port);
            return memFullErr;
        }
    }
    (**pm).pmExt = port;
    // Registered only after the last step that can fail, so the failure returns above have nothing
    // to erase.
    LiveWorlds().Insert(port);
    port->ownsPixMap = true;
    port->portPixels = pixels;
    // These flags are kept because UpdateGWorld passes them on when it builds a replacement world.
    port->portFlags = flags & (pixPurge | noNewDevice | useTempMem | keepLocal);
    *result = port;
    return noErr;
}

Handle NewPixels(long bytes, GWorldFlags flags)
{
    OSErr err = noErr;
    // TempNewHandle reports failure through err, NewHandle by returning null; both come out of
    // here as null.
    Handle pixels = (flags & useTempMem) ? TempNewHandle(bytes, &err) : NewHandle(bytes);
    return err == noErr ? pixels : nullptr;
}

OSErr NewWorldWithPixels(
    GWorldPtr* result, int depth, const Rect& bounds, CTabHandle cTable, GDHandle aGDevice, GWorldFlags flags)
{
    long rowBytes = toolbox::PaddedRowBytes(bounds.right - bounds.left, depth);
    Handle pixels = NewPixels(rowBytes * (bounds.bottom - bounds.top), flags);
    if (!pixels)
        return memFullErr;
    // The pixel map takes the raw address *pixels, so the block must not move while MakeWorld
    // allocates the port and device.
    HLock(pixels);
    OSErr err = MakeWorld(result, depth, bounds, cTable, aGDevice, flags, *pixels, rowBytes, pixels);
    // MakeWorld doesn't free the pixels when it fails, so they are released here.
    if (err != noErr) {
        DisposeHandle(pixels);
        return err;
    }
    HUnlock(pixels);
    FillWithWhite(*result);
    // Purging is allowed last, once the pixels have been filled.
    if (flags & pixPurge)
        AllowPurgePixels((*result)->portPixMap);
    return noErr;
}

// Moves the pixels, pixel map and device of from into to (and to's into from), keeping each port's
// drawing state.
void SwapWorlds(GWorldPtr a, GWorldPtr b)
{
    std::swap(a->portPixMap, b->portPixMap);
    std::swap(a->portRect, b->portRect);
    std::swap(a->visRgn, b->visRgn);
    std::swap(a->portDevice, b->portDevice);
    std::swap(a->ownsDevice, b->ownsDevice);
    std::swap(a->portPixels, b->portPixels);
    // Each pixel map still points back at its former port, so both back pointers are set again
    // below; without that WorldOfPixMap would answer with the wrong world.
    std::swap(a->portFlags, b->portFlags);
    (**a->portPixMap).pmExt = a;
    (**b->portPixMap).pmExt = b;
    // Only a needs its pixel colours worked out for the new map and device: UpdateGWorld, the one
    // caller, disposes of b straight afterwards.
    toolbox::UpdatePortPixelColors(a);
}

bool SameSize(const Rect& a, const Rect& b)
{
    return a.right - a.left == b.right - b.left && a.bottom - a.top == b.bottom - b.top;
}

// Renames the coordinates without touching a pixel. The port rectangle, the map's bounds, the
// visible region and an owned device's rectangle must move together, or drawing would land in the
// wrong place.
void MoveBounds(GWorldPtr world, const Rect& bounds)
{
    // The offsets come from the old portRect, so they must be taken before it is overwritten.
    int dh = bounds.left - world->portRect.left;
    int dv = bounds.top - world->portRect.top;
    world->portRect = bounds;
    (**world->portPixMap).bounds = bounds;
    if (world->ownsDevice)
        (**world->portDevice).gdRect = bounds;
    OffsetRgn(world->visRgn, SInt16(dh), SInt16(dv));
}

// Copies old's picture into the new world as flags ask: stretched, or clipped at the top-left corner.
void KeepPixels(GWorldPtr from, GWorldPtr to, GWorldFlags flags)
{
    Rect source = from->portRect;
    Rect target = to->portRect;
    // Without stretchPix both rectangles shrink to the common size, so nothing is scaled: 100 x 80
    // into 60 x 120 copies 60 x 80 pixels.
    if (!(flags & stretchPix)) {
        int width = std::min(source.right - source.left, target.right - target.left);
        int height = std::min(source.bottom - source.top, target.bottom - target.top);
        source.right = SInt16(source.left + width);
        source.bottom = SInt16(source.top + height);
        target.right = SInt16(target.left + width);
        target.bottom = SInt16(target.top + height);
    }
    CGrafPtr savedPort;
    GDHandle savedDevice;
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(to, nullptr);
    // CopyBits tints with the port's colours, and black on white leaves the picture unchanged. The
    // colours are set on the new port and SwapWorlds doesn't exchange them, so the caller's world
    // keeps its own.
    ForeColor(blackColor);
    BackColor(whiteColor);
    // LockPixels fails when the pixels have been purged. The copy is then skipped and the new
    // world keeps its white fill.
    bool locked = LockPixels(from->portPixMap) && LockPixels(to->portPixMap);
    if (locked) {
        CopyBits(GetPortBitMapForCopyBits(from), GetPortBitMapForCopyBits(to), &source, &target,
            (flags & ditherPix) ? srcCopy | ditherCopy : srcCopy, nullptr);
    }
    UnlockPixels(from->portPixMap);
    UnlockPixels(to->portPixMap);
    SetGWorld(savedPort, savedDevice);
}

} // namespace

// The first failed check decides the error, and the result is stored as the QuickDraw error on
// success too. The colour table is checked only for depths up to 8, since deeper maps are built
// without one.
QDErr NewGWorld(GWorldPtr* offscreenGWorld, short pixelDepth, const Rect* boundsRect, CTabHandle cTable,
    GDHandle aGDevice, GWorldFlags flags)
{
    OSErr err = offscreenGWorld ? CheckBounds(boundsRect) : OSErr(paramErr);
    int depth = ResolveDepth(pixelDepth, aGDevice, flags);
    if (err == noErr && !IsValidDepth(depth))
        err = paramErr;
    if (err == noErr && depth <= 8 && cTable && !toolbox::IsValidColorTable(cTable))
        err = paramErr;
    if (err == noErr)
        err = NewWorldWithPixels(offscreenGWorld, depth, *boundsRect, cTable, aGDevice, flags);
    toolbox::SetQDError(err);
    return err;
}

// Builds a world over the caller's buffer, where pixelFormat is read as a plain depth. The buffer
// isn't cleared and stays the caller's to free: portPixels is null, which also makes UpdateGWorld
// refuse such a world.
QDErr NewGWorldFromPtr(GWorldPtr* offscreenGWorld, UInt32 pixelFormat, const Rect* boundsRect, CTabHandle cTable,
    GDHandle aGDevice, GWorldFlags flags, Ptr newBuffer, SInt32 rowBytes)
{
    OSErr err = offscreenGWorld && newBuffer ? CheckBounds(boundsRect) : OSErr(paramErr);
    int depth = int(pixelFormat);
    if (err == noErr && !IsValidDepth(depth))
        err = paramErr;
    if (err == noErr) {
        // The fewest bytes that hold a row, rounded up: 10 pixels at depth 1 need (10 + 7) / 8 = 2
        // bytes. The upper limit of 0x7FFF keeps the pixel map's flag bit clear of the length.
        long needed = (long(boundsRect->right - boundsRect->left) * depth + 7) / 8;
        if (rowBytes < needed || rowBytes > 0x7FFF)
            err = paramErr;
    }
    if (err == noErr && depth <= 8 && cTable && !toolbox::IsValidColorTable(cTable))
        err = paramErr;
    // pixPurge is dropped because a plain pointer, unlike a handle, can't be purged.
    if (err == noErr)
        err = MakeWorld(offscreenGWorld, depth, *boundsRect, cTable, aGDevice, flags & ~GWorldFlags(pixPurge),
            newBuffer, rowBytes, nullptr);
    toolbox::SetQDError(err);
    return err;
}

// Returns 0 when the world was adjusted in place, otherwise flags telling what was replaced. On
// failure it returns gwFlagErr, and the reason is in the QuickDraw error. A null boundsRect is an
// error here, while depth 0 means the present depth.
GWorldFlags UpdateGWorld(GWorldPtr* offscreenGWorld, short pixelDepth, const Rect* boundsRect, CTabHandle cTable,
    GDHandle aGDevice, GWorldFlags flags)
{
    GWorldPtr world = offscreenGWorld ? *offscreenGWorld : nullptr;
    OSErr err = world && world->portPixels ? CheckBounds(boundsRect) : OSErr(paramErr);
    int oldDepth = world ? (**world->portPixMap).pixelSize : 0;
    int depth = pixelDepth ? pixelDepth : oldDepth;
    if (err == noErr && !IsValidDepth(depth))
        err = paramErr;
    if (err != noErr) {
        toolbox::SetQDError(err);
        return gwFlagErr;
    }
    CTabHandle oldTable = (**world->portPixMap).pmTable;
    // A table counts as new only while the depth stays the same and its colours differ, so a
    // change of depth never reports mapPix.
    bool newTable = depth <= 8 && depth == oldDepth && cTable && !toolbox::SameColors(cTable, oldTable);
    bool keep = (flags & (clipPix | stretchPix)) != 0;
    GWorldFlags result = 0;
    // Same depth and size needs no new pixels. The exception is a new table with clipPix or
    // stretchPix: the kept picture must then be mapped to the new colours, which takes a copy
    // between two worlds.
    if (depth == oldDepth && SameSize(*boundsRect, world->portRect) && !(newTable && keep)) {
        MoveBounds(world, *boundsRect);
        if (newTable) {
            // The existing table handle is resized and refilled, not replaced, so whatever refers
            // to it sees the new colours. The pixels keep their indices and may therefore look
            // different.
            Handle table = reinterpret_cast<Handle>(oldTable);
            SetHandleSize(table, GetHandleSize(reinterpret_cast<Handle>(cTable)));
            if (MemError() == noErr)
                BlockMoveData(*cTable, *table, GetHandleSize(table));
            GDeviceChanged(world->portDevice);
            toolbox::UpdatePortPixelColors(world);
        }
        toolbox::SetQDError(noErr);
        return result;
    }
    GWorldPtr fresh = nullptr;
    // The caller's table wins; without one the old table serves if the depth is unchanged.
    // Otherwise null leaves the choice to MakePixMap.
    CTabHandle table = depth <= 8 ? (cTable ? cTable : (depth == oldDepth ? oldTable : nullptr)) : nullptr;
    err = NewWorldWithPixels(&fresh, depth, *boundsRect, table, aGDevice, world->portFlags | (flags & useTempMem));
    // The old world hasn't been touched yet, so a failure leaves it usable.
    if (err != noErr) {
        toolbox::SetQDError(err);
        return gwFlagErr;
    }
    if (keep)
        KeepPixels(world, fresh, flags);
    SwapWorlds(world, fresh);
    // After the swap fresh holds the old pixels, map and device, so this frees what the caller's
    // world gave up.
    DisposeGWorld(fresh);
    result = reallocPix;
    if (depth != oldDepth)
        result |= newDepth;
    if (newTable)
        result |= mapPix;
    toolbox::SetQDError(noErr);
    return result;
}

void DisposeGWorld(GWorldPtr offscreenGWorld)
{
    if (!offscreenGWorld)
        return;
    if (offscreenGWorld->ownsDevice) {
        // The current device must not be left pointing at the one about to be disposed of.
        if (GetGDevice() == offscreenGWorld->portDevice)
            SetGDevice(GetMainDevice());
        toolbox::DisposeDevice(offscreenGWorld->portDevice);
    }
    DisposeHandle(offscreenGWorld->portPixels);
    LiveWorlds().Erase(offscreenGWorld);
    toolbox::FreePort(offscreenGWorld);
}

namespace toolbox {

// The back pointer may name a port that is gone, so it is looked up in the set by address and
// never dereferenced here.
GrafPtr WorldOfPixMap(const PixMap* pm)
{
    auto world = pm ? static_cast<GrafPtr>(pm->pmExt) : nullptr;
    return world && LiveWorlds().Contains(world) ? world : nullptr;
}

} // namespace toolbox

void GetGWorld(CGrafPtr* port, GDHandle* gdh)
{
    if (port)
        *port = toolbox::CurrentPort();
    if (gdh)
        *gdh = GetGDevice();
}

void SetGWorld(CGrafPtr port, GDHandle gdh)
{
    SetPort(port);
    // A live world with a device of its own overrides gdh; for other ports gdh counts, with the
    // main device in place of null.
    if (port && port->ownsDevice && toolbox::WorldOfPixMap(*port->portPixMap) == port)
        SetGDevice(port->portDevice);
    else
        SetGDevice(gdh ? gdh : GetMainDevice());
}

GDHandle GetGWorldDevice(GWorldPtr offscreenGWorld)
{
    return offscreenGWorld ? offscreenGWorld->portDevice : nullptr;
}

PixMapHandle GetGWorldPixMap(GWorldPtr offscreenGWorld)
{
    return offscreenGWorld ? offscreenGWorld->portPixMap : nullptr;
}
