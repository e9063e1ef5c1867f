#include "toolbox/quickdraw/QuickDraw.h"

#include "toolbox/quickdraw/Screen.h"
#include "toolbox/storage/MacMemory.h"

#include <vector>

// Graphics devices: the main device (direct colour, the screen) and the devices of off-screen worlds.

namespace {

GDHandle gCurrentDevice = nullptr;

GDHandle NewDeviceRecord(PixMapHandle pm)
{
    auto device = reinterpret_cast<GDHandle>(NewHandleClear(sizeof(GDevice)));
    if (!device)
        return nullptr;
    GDevice& gd = **device;
    gd.gdPMap = pm;
    gd.gdRect = (**pm).bounds;
    gd.gdType = (**pm).pixelSize > 8 ? directType : clutType;
    gd.gdResPref = 4;
    gd.gdITable = reinterpret_cast<ITabHandle>(NewHandleClear(sizeof(ITab)));
    gd.gdMode = (**pm).pixelSize;
    return device;
}

GDHandle MakeMainDevice()
{
    Point size = toolbox::ScreenSize();
    static std::vector<UInt32> pixels(size_t(size.h) * size_t(size.v), 0x00FFFFFF);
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
    auto flags = UInt16((**gdh).gdFlags);
    flags = value ? UInt16(flags | (1u << attribute)) : UInt16(flags & ~(1u << attribute));
    (**gdh).gdFlags = SInt16(flags);
}

void GDeviceChanged(GDHandle gdh)
{
    if (gdh && *gdh && (**gdh).gdITable && *(**gdh).gdITable)
        (**(**gdh).gdITable).iTabSeed = 0;
}

void AddSearch(ColorSearchUPP searchProc)
{
    GDHandle device = GetGDevice();
    if (!searchProc || !device)
        return;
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
    if (gCurrentDevice == device)
        gCurrentDevice = nullptr;
    while ((**device).gdSearchProc) {
        SProcHndl entry = (**device).gdSearchProc;
        (**device).gdSearchProc = (**entry).nxtSrch;
        DisposeHandle(reinterpret_cast<Handle>(entry));
    }
    DisposeHandle(reinterpret_cast<Handle>((**device).gdITable));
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
        RGBColor asked = color;
        if ((**entry).srchProc(&asked, position))
            return true;
    }
    return false;
}

} // namespace toolbox
