#pragma once

#include "Image.h"

#include <string>

namespace rezc {

// Writes images as icon, colour cursor and pixel pattern resources. Throws std::runtime_error when an image does not
// fit the format.
class IconEncoder {
public:
    // 'cicn': pixel map, mask and one-bit bitmap records, then the mask bits, the bitmap bits, the colour
    // table and the pixels (1, 2, 4 or 8 bits, at most 256 colours). The mask is the opaque pixels; the
    // bitmap the opaque dark ones.
    static std::string ColorIcon(const Image& image);

    // 'ICON': 32 by 32 pixels, one bit each, set for the dark opaque pixels.
    static std::string BlackAndWhiteIcon(const Image& image);

    // 'crsr': the cursor record (with the one-bit image and mask of a black-and-white screen), then its pixel
    // map, pixels and colour table. The picture is 16 by 16 pixels of at most 256 colours.
    static std::string ColorCursor(const Image& image, Point hotSpot);

    // 'ppat': a full pixel pattern record (with its one-bit pattern from the top-left 8 by 8 pixels), then its
    // pixel map, pixels and colour table. At most 256 colours and 64 pixels square.
    static std::string PixelPattern(const Image& image);

    static constexpr int kMaxColorIconSize = 256;
    static constexpr int kCursorSize = 16;
    static constexpr int kMaxPatternSize = 64;
};

} // namespace rezc
