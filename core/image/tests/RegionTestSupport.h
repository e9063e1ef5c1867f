#pragma once

// Regions as pixel masks for the region tests: a mask is width x height bytes, 1 for a pixel in the region,
// row after row, over a canvas whose top-left is (0, 0).

#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Regions.h"

#include <cstdint>
#include <string>
#include <vector>

namespace region_test {

using Mask = std::vector<std::uint8_t>;

struct Canvas {
    short width;
    short height;
};

inline Mask MaskOf(RgnHandle region, Canvas canvas)
{
    Mask mask(size_t(canvas.width) * size_t(canvas.height), 0);
    for (short v = 0; v < canvas.height; ++v) {
        for (short h = 0; h < canvas.width; ++h)
            mask[size_t(v) * size_t(canvas.width) + size_t(h)] = PtInRgn(Point { v, h }, region) ? 1 : 0;
    }
    return mask;
}

// A new region holding the mask's pixels.
inline RgnHandle RegionOf(const Mask& mask, Canvas canvas)
{
    short rowBytes = short(((canvas.width + 15) / 16) * 2);
    std::vector<std::uint8_t> bits(size_t(rowBytes) * size_t(canvas.height), 0);
    for (short v = 0; v < canvas.height; ++v) {
        for (short h = 0; h < canvas.width; ++h) {
            if (mask[size_t(v) * size_t(canvas.width) + size_t(h)])
                bits[size_t(v) * size_t(rowBytes) + size_t(h >> 3)] |= std::uint8_t(0x80 >> (h & 7));
        }
    }
    BitMap map {};
    map.baseAddr = reinterpret_cast<Ptr>(bits.data());
    map.rowBytes = rowBytes;
    map.bounds = Rect { 0, 0, canvas.height, canvas.width };
    RgnHandle region = NewRgn();
    BitMapToRegion(region, &map);
    return region;
}

inline RgnHandle NewRectRegion(short left, short top, short right, short bottom)
{
    RgnHandle region = NewRgn();
    SetRectRgn(region, left, top, right, bottom);
    return region;
}

// The mask drawn as text, one line per row, '#' for a pixel in the region: readable in a failure message.
inline std::string Drawing(const Mask& mask, Canvas canvas)
{
    std::string text;
    for (short v = 0; v < canvas.height; ++v) {
        for (short h = 0; h < canvas.width; ++h)
            text += mask[size_t(v) * size_t(canvas.width) + size_t(h)] ? '#' : '.';
        text += '\n';
    }
    return text;
}

// Owns a region for the length of a test.
class Region {
public:
    explicit Region(RgnHandle handle = NewRgn())
        : rgn(handle)
    {
    }
    ~Region() { DisposeRgn(rgn); }
    Region(const Region&) = delete;
    Region& operator=(const Region&) = delete;
    operator RgnHandle() const { return rgn; }

    RgnHandle rgn;
};

} // namespace region_test
