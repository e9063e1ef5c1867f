/*
 * Works out the volume sizes and the storage of a run from the image's columns, rows and layers.
 */
#include "XStackGeometry.h"

#include <initializer_list>

namespace {

// Needs n above zero: 0 divides by 2 for ever, which is why Width returns early for such counts.
bool OfSmallFactors(long n)
{
    for (long factor : { 2L, 3L, 5L, 7L })
        while (n % factor == 0)
            n /= factor;
    return n == 1;
}

} // namespace

long XStackGeometry::Width(long columns)
{
    if (columns <= 0 || columns % 2 != 0)
        return columns;
    long width = columns;
    while (!OfSmallFactors(width))
        width += 2;
    return width;
}

std::uint64_t XStackGeometry::RunBytes(long width, long height, long layers)
{
    // A volume's rows hold two reserved values after the logical width.
    const std::uint64_t rowValues = std::uint64_t(Width(width)) + 2;
    // 22 columns, 2 rows and 1 layer give (24 + 2) x 2 x 16 x 4 x 12 = 39936 bytes.
    return rowValues * std::uint64_t(height) * std::uint64_t(Depth(layers)) * sizeof(float) * kVolumesPerRun;
}

std::string XStackGeometry::Kilobytes(std::uint64_t bytes) { return std::to_string(bytes / 1024); }
