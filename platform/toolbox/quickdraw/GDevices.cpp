/*
 * Makes the screen's device and the devices for other pixel maps, and keeps the current device and
 * each device's chain of colour search procedures. The main device is built on the first call of
 * GetMainDevice, over pixels held in one vector that ResizeMainDevice later replaces. Its pixel
 * map points straight into that vector, so the two have to change together.
 */
#include "toolbox/quickdraw/QuickDraw.h"

#include "toolbox/quickdraw/Screen.h"
#include "toolbox/storage/MacMemory.h"

#include <algorithm>
#include <new>
#include <vector>

// Graphics devices: the main device (direct colour, the screen) and the devices of off-screen worlds.

namespace {

// Null stands for the main device, which GetGDevice then looks up.
GDHandle gCurrentDevice = nullptr;

// The screen's pixels, empty until the main device is made.
std::vector<UInt32>& ScreenPixels()
{
    static std::vector<UInt32> pixels;
    return pixels;
}

GDHandle NewDeviceRecord(PixMapHandle pm)
{
    // Cleared memory leaves the flags, the next device and the search chain empty, so only the
    // other fields need setting.
    auto device = reinterpret_cast<GDHandle>(NewHandleClear(sizeof(GDevice)));
    if (!device)
        return nullptr;
    GDevice& gd = **device;
    gd.gdPMap = pm;
    gd.gdRect = (**pm).bounds;
    // Depths of 16 and 32 hold colours directly; 8 bits or fewer index a colour table.
    gd.gdType = (**pm).pixelSize > 8 ? directType : clutType;
    gd.gdResPref = 4;
    gd.gdITable = reinterpret_cast<ITabHandle>(NewHandleClear(sizeof(ITab)));
    gd.gdMode = (**pm).pixelSize;
    return device;
}

GDHandle MakeMainDevice()
{
    Point size = toolbox::ScreenSize();
    std::vector<UInt32>& pixels = ScreenPixels();
    // The vector gets its full size before its address goes into the pixel map, since growing it
    // later could move the pixels.
    pixels.assign(size_t(size.h) * size_t(size.v), 0x00FFFFFF);
    Rect bounds = { 0, 0, size.v, size.h };
    PixMapHandle pm = toolbox::MakePixMap(
        32, bounds, toolbox::PaddedRowBytes(size.h, 32), reinterpret_cast<Ptr>(pixels.data()), nullptr);
    GDHandle device = pm ? NewDeviceRecord(pm) : nullptr;
    if (device) {
        (**device).gdFlags = SInt16((1 << mainScreen) | (1 << screenDevice) | (1 << screenActive) | (1 << ramInit)
            | (1 << allInit) | (1 << gdDevType));
    }
    return device;
}

} // namespace

GDHandle GetMainDevice()
{
    // Made once and kept for good; a failed attempt is kept as well, and later calls then return
    // null.
    static GDHandle mainDevice = MakeMainDevice();
    return mainDevice;
}

GDHandle GetDeviceList()
{
    return GetMainDevice();
}

GDHandle GetNextDevice(GDHandle curDevice)
{
    return curDevice && *curDevice ? (**curDevice).gdNextGD : nullptr;
}

GDHandle GetGDevice()
{
    return gCurrentDevice ? gCurrentDevice : GetMainDevice();
}

void SetGDevice(GDHandle gdh)
{
    gCurrentDevice = gdh;
}

Boolean TestDeviceAttribute(GDHandle gdh, short attribute)
{
    if (!gdh || !*gdh || attribute < 0 || attribute > 15)
        return false;
    return (UInt16((**gdh).gdFlags) >> attribute) & 1;
}

void SetDeviceAttribute(GDHandle gdh, short attribute, Boolean value)
{
    if (!gdh || !*gdh || attribute < 0 || attribute > 15)
        return;
    // The flags are handled as unsigned because attribute 15 is the sign bit of the stored field.
    auto flags = UInt16((**gdh).gdFlags);
    flags = value ? UInt16(flags | (1u << attribute)) : UInt16(flags & ~(1u << attribute));
    (**gdh).gdFlags = SInt16(flags);
}

void GDeviceChanged(GDHandle gdh)
{
    // Only the seed of the inverse table is reset; the table stays allocated, and a device without
    // one is left alone.
    if (gdh && *gdh && (**gdh).gdITable && *(**gdh).gdITable)
        (**(**gdh).gdITable).iTabSeed = 0;
}

void AddSearch(ColorSearchUPP searchProc)
{
    GDHandle device = GetGDevice();
    if (!searchProc || !device)
        return;
    // The new entry goes to the head of the chain, so SearchColor asks the procedure added last
    // before the older ones.
    auto entry = reinterpret_cast<SProcHndl>(NewHandleClear(sizeof(SProcRec)));
    if (!entry) {
        toolbox::SetQDError(memFullErr);
        return;
    }
    (**entry).srchProc = searchProc;
    (**entry).nxtSrch = (**device).gdSearchProc;
    (**device).gdSearchProc = entry;
    toolbox::SetQDError(noErr);
}

void DelSearch(ColorSearchUPP searchProc)
{
    GDHandle device = GetGDevice();
    if (!device)
        return;
    // The link is the address of the field that points to an entry, so the head and a later entry
    // are unlinked the same way. Only the first match goes: a procedure added twice remains once.
    for (SProcHndl* link = &(**device).gdSearchProc; *link; link = &(***link).nxtSrch) {
        if ((***link).srchProc == searchProc) {
            SProcHndl entry = *link;
            *link = (**entry).nxtSrch;
            DisposeHandle(reinterpret_cast<Handle>(entry));
            return;
        }
    }
}

namespace toolbox {

bool IsScreenMemory(const void* base)
{
    // Only the address of the first pixel counts, not one further into the screen. After a resize
    // the old address no longer matches.
    return base && base == ScreenPixels().data();
}

bool ResizeMainDevice(Point size)
{
    GDHandle device = GetMainDevice();
    if (!device)
        return false;
    PixMap& map = **(**device).gdPMap;
    Rect oldBounds = map.bounds;
    // The top bit of rowBytes marks a pixel map and is not part of the length; dividing by 4 turns
    // bytes into 32-bit pixels.
    long oldRowWords = (map.rowBytes & 0x7FFF) / 4;
    std::vector<UInt32> pixels;
    // The new pixels are allocated before the device is touched, so running out of memory leaves
    // the screen as it was.
    try {
        pixels.assign(size_t(size.h) * size_t(size.v), 0x00FFFFFF);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // What stays on the screen keeps its pixels.
    const UInt32* old = ScreenPixels().data();
    size_t keptWidth = size_t(std::min<int>(size.h, oldBounds.right - oldBounds.left));
    int keptRows = std::min<int>(size.v, oldBounds.bottom - oldBounds.top);
    // Rows are copied one at a time because the old and new row lengths can differ. Going from 640
    // to 800 pixels wide, each kept row fills its first 640 and leaves 160 white.
    for (int v = 0; v < keptRows; ++v)
        std::copy_n(old + long(v) * oldRowWords, keptWidth, pixels.data() + long(v) * size.h);
    Ptr oldBase = map.baseAddr;
    // After the swap the local vector owns the old pixels until the function returns, so oldBase
    // still points at live memory while MoveScreenPorts runs.
    ScreenPixels().swap(pixels);
    map.baseAddr = reinterpret_cast<Ptr>(ScreenPixels().data());
    map.rowBytes = SInt16(0x8000 | PaddedRowBytes(size.h, 32));
    map.bounds = Rect { 0, 0, size.v, size.h };
    (**device).gdRect = map.bounds;
    MoveScreenPorts(oldBase, oldBounds, map);
    return true;
}

GDHandle NewDeviceForPixMap(PixMapHandle pm)
{
    GDHandle device = NewDeviceRecord(pm);
    if (device)
        (**device).gdFlags = SInt16((1 << noDriver) | (1 << ramInit) | (1 << allInit));
    return device;
}

void DisposeDevice(GDHandle device)
{
    if (!device)
        return;
    // Otherwise GetGDevice would go on handing out a disposed handle; now it falls back to the
    // main device.
    if (gCurrentDevice == device)
        gCurrentDevice = nullptr;
    while ((**device).gdSearchProc) {
        SProcHndl entry = (**device).gdSearchProc;
        (**device).gdSearchProc = (**entry).nxtSrch;
        DisposeHandle(reinterpret_cast<Handle>(entry));
    }
    DisposeHandle(reinterpret_cast<Handle>((**device).gdITable));
    // The pixel map in gdPMap is not disposed of here and remains the caller's concern.
    DisposeHandle(reinterpret_cast<Handle>(device));
}

bool HasSearchProcs(GDHandle device)
{
    return device && *device && (**device).gdSearchProc;
}

bool SearchColor(GDHandle device, const RGBColor& color, long* position)
{
    if (!HasSearchProcs(device))
        return false;
    for (SProcHndl entry = (**device).gdSearchProc; entry; entry = (**entry).nxtSrch) {
        // Each procedure gets a fresh copy of the colour, so one that changes it and then declines
        // does not affect the next. The first to return true ends the search.
        RGBColor asked = color;
        if ((**entry).srchProc(&asked, position))
            return true;
    }
    return false;
}

} // namespace toolbox
