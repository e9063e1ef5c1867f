#pragma once

// Turns the stored form of a colour icon ('cicn': pixel map, mask and bitmap records, mask bits, bitmap
// bits, colour table, pixels; big-endian) into a CIcon in memory. Nothing in the bytes is trusted.

#include "toolbox/quickdraw/Icons.h"

namespace toolbox {

class ColorIconReader {
public:
    // A new colour icon, or null when the data is malformed (or memory runs out).
    static CIconHandle Read(const void* bytes, size_t length);
};

} // namespace toolbox
