/*
 * Finds the extremes of each colour component over the pixels of a region. The constructor cuts
 * the region to the layer and takes a snapshot of the pixels, so later changes to the layer's
 * image do not show in the results. Both queries pass a callback to Scan, which walks the snapshot
 * anew for each call. Scan also asks the layer for its type, so the layer must outlive this
 * object.
 */
#include "shared/analysis/CROIColourStats.h"

#include "foundation/ColourConversions.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/RegionSpans.h"
#include "shared/analysis/CROIStats.h"
#include "toolbox/base/PixelComponents.h"
#include "toolbox/quickdraw/Regions.h"
#include "views/BusyCursors.h"

#include <algorithm>

namespace {

// With min starting at 0xFFFF and max at 0, the first value sets both.
void Widen(UInt16& min, UInt16& max, UInt16 value)
{
    min = std::min(min, value);
    max = std::max(max, value);
}

} // namespace

CROIColourStats::CROIColourStats(RgnHandle source, CLayer* measured)
    : region(source)
    , layer(measured)
{
    Rect bounds;
    layer->GetLayerBounds(&bounds);
    region.SectWith(CRegion(bounds));
    // Leaves colours null, so that Scan returns without a call and the queries keep their starting
    // values.
    if (EmptyRgn(region))
        return;
    if (layer->GetImage()) {
        // MakeStatsBuffer hands over a buffer that the caller must delete; colours takes it.
        colours.reset(CROIStats(region, layer, nullptr).MakeStatsBuffer(layer, region));
        return;
    }
    region.GetBounds(&bounds);
    colours = std::make_unique<CGWorld>(&bounds, 32, nullptr, 0);
}

CROIColourStats::~CROIColourStats() = default;

void CROIColourStats::Scan(const std::function<void(const RGBColor&)>& each) const
{
    if (layer->GetLayerType() == kUnmeasuredLayerType || !colours)
        return;
    SetWatchCursor();
    Rect bounds;
    colours->GetSize(&bounds);
    CGWLocker lock(colours.get(), false);
    const UInt8* base = reinterpret_cast<const UInt8*>(colours->GetBaseAddress());
    const long rowBytes = colours->GetRowBytes();
    ForEachSpanWithin(region, bounds, [&](int v, int left, int right) {
        // Spans come in the region's coordinates, so the buffer's top and left are taken off to
        // reach a row and a pixel of four bytes.
        const UInt8* row = base + long(v - bounds.top) * rowBytes;
        for (int h = left; h < right; ++h) {
            const UInt32 pixel = toolbox::LoadPixel32(row + long(h - bounds.left) * 4);
            // Multiplying by 257 repeats the byte in both halves: 0x80 becomes 0x8080 and 0xFF
            // becomes 0xFFFF.
            each(RGBColor { UInt16(toolbox::Red32(pixel) * 257), UInt16(toolbox::Green32(pixel) * 257),
                UInt16(toolbox::Blue32(pixel) * 257) });
        }
    });
}

void CROIColourStats::GetRGBMinMax(RGBColor* min, RGBColor* max) const
{
    *min = RGBColor { 0xFFFF, 0xFFFF, 0xFFFF };
    *max = RGBColor { 0, 0, 0 };
    Scan([&](const RGBColor& c) {
        Widen(min->red, max->red, c.red);
        Widen(min->green, max->green, c.green);
        Widen(min->blue, max->blue, c.blue);
    });
}

void CROIColourStats::GetHSVMinMax(HSVColor* min, HSVColor* max) const
{
    *min = HSVColor { 0xFFFF, 0xFFFF, 0xFFFF };
    *max = HSVColor { 0, 0, 0 };
    Scan([&](const RGBColor& c) {
        RGBColor in = c;
        HSVColor hsv;
        FastRGB2HSV(&in, &hsv);
        // Hue is compared as a plain number without wrapping, so hues near both ends of the scale
        // give a range that spans everything between them.
        Widen(min->hue, max->hue, hsv.hue);
        Widen(min->saturation, max->saturation, hsv.saturation);
        Widen(min->value, max->value, hsv.value);
    });
}
