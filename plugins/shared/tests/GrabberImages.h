#pragma once

// What a camera test reads back of a captured image: a deep image's values, or a 32-bit image's pixel words, row
// by row without the rows' padding.

#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"

#include <vector>

namespace camera_test {

inline std::vector<UInt16> DeepValues(CDeepGrayGWorld& image)
{
    CGWLocker lock(image, false);
    Rect bounds;
    image.GetSize(&bounds);
    const auto* values = reinterpret_cast<const UInt16*>(*image.GetPixels());
    return std::vector<UInt16>(values, values + long(bounds.right - bounds.left) * (bounds.bottom - bounds.top));
}

inline std::vector<UInt32> Words(CGWorld& image)
{
    CGWLocker lock(image, false);
    Rect bounds;
    image.GetSize(&bounds);
    std::vector<UInt32> words;
    const auto* base = reinterpret_cast<const UInt8*>(image.GetBaseAddress());
    for (long row = 0; row < bounds.bottom - bounds.top; ++row) {
        const auto* start = reinterpret_cast<const UInt32*>(base + row * image.GetRowBytes());
        words.insert(words.end(), start, start + (bounds.right - bounds.left));
    }
    return words;
}

} // namespace camera_test
