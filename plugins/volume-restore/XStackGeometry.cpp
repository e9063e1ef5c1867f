#include "XStackGeometry.h"

std::uint64_t XStackGeometry::RunBytes(long width, long height, long layers)
{
    // A volume's rows hold two reserved values after the logical width.
    const std::uint64_t rowValues = std::uint64_t(width) + 2;
    return rowValues * std::uint64_t(height) * std::uint64_t(Depth(layers)) * sizeof(float) * kVolumesPerRun;
}

std::string XStackGeometry::Kilobytes(std::uint64_t bytes) { return std::to_string(bytes / 1024); }
