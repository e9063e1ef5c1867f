#pragma once

// Pictures of small worlds for drawing tests: one line per row, '#' for a pixel that is not value 0
// (white in a 1-bit world), '.' for the others.

#include "support/QuickDrawTestSupport.h"

#include <string>

namespace qdtest {

inline std::string Ascii(const World& world)
{
    Rect b = world.Bounds();
    std::string text;
    for (int v = b.top; v < b.bottom; ++v) {
        for (int h = b.left; h < b.right; ++h)
            text += world.Pixel(h, v) ? '#' : '.';
        text += '\n';
    }
    return text;
}

} // namespace qdtest
