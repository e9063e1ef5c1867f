#pragma once

// PNG files decoded by libpng.

#include "toolbox/base/MacTypes.h"

#include <cstddef>

namespace toolbox {

// The pixels of a whole PNG file (any colour type and depth) as 8-bit ARGB, not premultiplied, rows from the top,
// in memory from malloc that the caller frees; null when the bytes are not a PNG file libpng can read whole.
UInt8* DecodePNGToARGB(const void* data, size_t size, size_t* width, size_t* height);

} // namespace toolbox
