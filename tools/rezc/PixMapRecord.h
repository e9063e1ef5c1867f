#pragma once

#include "ByteWriter.h"

namespace rezc {

// The stored form of a pixel map (without its base address), as pictures and colour icons carry it.
struct PixMapRecord {
    enum { kIndexed = 0, kRGBDirect = 16 };
    static constexpr Fixed k72dpi = 72 << 16;

    long rowBytes = 0;
    ::Rect bounds {};
    short packType = 0;
    short pixelType = kIndexed;
    short pixelSize = 8;
    short cmpCount = 1;
    short cmpSize = 8;
    // Where the colour table lies, from the resource's start (cursors and pixel patterns); 0 for none.
    long tableOffset = 0;

    // 46 bytes: rowBytes (with the pixel-map flag), bounds, version, packing, resolution, pixel format,
    // plane bytes, the colour table's offset and the reserved field.
    void Write(ByteWriter* out) const;
};

} // namespace rezc
