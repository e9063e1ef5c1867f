// Reads arbitrary bytes as a colour icon. Whatever the data, reading must end with an icon or null,
// without touching memory it does not own; an icon read must plot into a small world through its mask,
// at its own size and stretched, with a transform.

#include "toolbox/quickdraw/ColorIconReader.h"
#include "toolbox/quickdraw/QuickDraw.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CIconHandle icon = toolbox::ColorIconReader::Read(data, size);
    if (!icon)
        return 0;
    static GWorldPtr world = [] {
        GWorldPtr made = nullptr;
        Rect bounds = { 0, 0, 24, 24 };
        NewGWorld(&made, 32, &bounds, nullptr, nullptr, 0);
        return made;
    }();
    SetGWorld(world, nullptr);
    Rect box = { 2, 2, 20, 22 };
    PlotCIconHandle(&box, kAlignAbsoluteCenter, kTransformSelected, icon);
    PlotCIconHandle(&box, kAlignNone, kTransformDisabled, icon);
    DisposeCIcon(icon);
    return 0;
}
