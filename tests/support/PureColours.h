#pragma once

// Pure red, pure green and pure blue pixels for the tests of operations that take colour pixels apart: a
// component read from or written to the wrong place shows on them, where mixed colours may hide it.

#include "toolbox/base/PixelComponents.h"

#include <cstddef>

namespace quorvex_test {

// The pixel of depth 16 or 32 for place i of a run: red, green and blue in turn, every fourth one at full
// level and the others at levels spread from dark to full.
inline UInt32 PureColourPixel(int depth, size_t i, unsigned seed = 0)
{
    const UInt32 top = toolbox::ComponentMax(depth);
    const UInt32 level = i % 4 == 0 ? top : UInt32(i * 53 + seed * 11) % (top + 1);
    return toolbox::WithComponent(depth, 0, int(i % toolbox::kPixelComponents), level);
}

// Lays pure pixels over rows first .. first + rows - 1 of a 16- or 32-bit pixel map.
inline void LayPureColours(void* base, long rowBytes, int depth, long width, long first, long rows, unsigned seed = 0)
{
    for (long v = first; v < first + rows; ++v) {
        auto* row = static_cast<UInt8*>(base) + v * rowBytes;
        for (long h = 0; h < width; ++h) {
            const UInt32 pixel = PureColourPixel(depth, size_t(v * width + h), seed);
            if (depth == 16)
                toolbox::StorePixel16(row + 2 * h, UInt16(pixel));
            else
                toolbox::StorePixel32(row + 4 * h, pixel);
        }
    }
}

} // namespace quorvex_test
