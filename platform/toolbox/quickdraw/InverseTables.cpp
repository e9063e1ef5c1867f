/*
 * Answers colour questions for the current GDevice: which pixel value a colour gets, which colour
 * a pixel value shows, and whether a colour can be shown as asked. Devices up to 8 bits deep go
 * through the colour table of their pixel map, deeper ones compute the colour from the pixel
 * value. MakeITable sizes the inverse table's handle and has ColorMatcher fill it.
 */
#include "toolbox/quickdraw/QuickDraw.h"

#include "toolbox/quickdraw/ColorMatcher.h"
#include "toolbox/quickdraw/PixelAccess.h"
#include "toolbox/storage/MacMemory.h"

// Inverse tables and the colour <-> pixel value conversions of the current device.

namespace {

constexpr short kDefaultRes = 4;

const PixMap& DevicePixMap()
{
    return **(**GetGDevice()).gdPMap;
}

} // namespace

void MakeITable(CTabHandle cTabH, ITabHandle iTabH, short res)
{
    GDHandle device = GetGDevice();
    // A res of 0 takes the device's preferred resolution, or 4 when that is 0 as well.
    if (res == 0)
        res = (**device).gdResPref ? (**device).gdResPref : kDefaultRes;
    CTabHandle table = cTabH ? cTabH : (**(**device).gdPMap).pmTable;
    ITabHandle inverse = iTabH ? iTabH : (**device).gdITable;
    if (res < 3 || res > 5 || !inverse || !toolbox::IsValidColorTable(table)) {
        toolbox::SetQDError(OSErr(res < 3 || res > 5 ? cRangeErr : paramErr));
        return;
    }
    // One byte for each combination of three res-bit components: res 4 gives 1 << 12 = 4096 cells.
    Size cells = Size(1) << (3 * res);
    SetHandleSize(reinterpret_cast<Handle>(inverse), Size(offsetof(ITab, iTTable)) + cells);
    if (MemError() != noErr) {
        toolbox::SetQDError(cNoMemErr);
        return;
    }
    (**inverse).iTabSeed = (**table).ctSeed;
    (**inverse).iTabRes = res;
    toolbox::ColorMatcher::BuildInverseTable(table, res, (**inverse).iTTable);
    toolbox::SetQDError(noErr);
}

long Color2Index(const RGBColor* myColor)
{
    if (!myColor)
        return 0;
    long position = 0;
    // position counts only when the search answers true; otherwise the colour is converted for the
    // device's pixel map.
    if (toolbox::SearchColor(GetGDevice(), *myColor, &position))
        return position;
    return long(toolbox::PixelValueOfColor(DevicePixMap(), *myColor));
}

void Index2Color(long index, RGBColor* aColor)
{
    if (!aColor)
        return;
    const PixMap& map = DevicePixMap();
    if (map.pixelSize > 8) {
        *aColor = toolbox::DirectColorOf(map.pixelSize, UInt32(index));
        return;
    }
    // ctSize is the last valid index, not the number of entries, so index == ctSize passes.
    if (!toolbox::IsValidColorTable(map.pmTable) || index < 0 || index > (**map.pmTable).ctSize) {
        toolbox::SetQDError(cRangeErr);
        return;
    }
    *aColor = (**map.pmTable).ctTable[index].rgb;
    toolbox::SetQDError(noErr);
}

void InvertColor(RGBColor* myColor)
{
    if (!myColor)
        return;
    *myColor = { UInt16(~myColor->red), UInt16(~myColor->green), UInt16(~myColor->blue) };
}

Boolean RealColor(const RGBColor* color)
{
    if (!color)
        return false;
    const PixMap& map = DevicePixMap();
    if (map.pixelSize > 8)
        return true;
    UInt32 index = toolbox::PixelValueOfColor(map, *color);
    const RGBColor& found = (**map.pmTable).ctTable[index].rgb;
    // Only the high byte of each component has to agree: 0x12FF matches 0x1200, but 0x1300 does
    // not.
    return found.red >> 8 == color->red >> 8 && found.green >> 8 == color->green >> 8
        && found.blue >> 8 == color->blue >> 8;
}
