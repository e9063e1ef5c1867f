#pragma once

#include "toolbox/base/MacTypes.h"

#include <vector>

namespace rezc {

// An 8-bit RGBA picture, rows top to bottom, as read from a PNG file.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<UInt8> rgba;

    const UInt8* Pixel(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
    bool Opaque(int x, int y) const { return Pixel(x, y)[3] >= 128; }
    // The pixel's colour laid over white, as 0xRRGGBB: pictures and icons have no transparency.
    UInt32 OverWhite(int x, int y) const;
    // True for a pixel that a one-bit picture of it shows black.
    bool Dark(int x, int y) const;
};

} // namespace rezc
