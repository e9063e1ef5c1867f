// RGB rows to pixels and back at every width around the four-pixel steps: each pixel holds its own bytes, and
// neither way writes past the end of its row.

#include "TiffRows.h"

#include "toolbox/base/PixelComponents.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr UInt8 kGuard = 0xA5;

TEST(TiffRows, RGBRowsBecomePixelsAndBackWithinTheirRows)
{
    for (long width = 0; width < 40; ++width) {
        SCOPED_TRACE(width);
        std::vector<UInt8> rgb(size_t(3 * width) + 1, kGuard);
        for (long i = 0; i < 3 * width; ++i)
            rgb[size_t(i)] = UInt8(i * 7 + 1);
        std::vector<UInt8> pixels(size_t(4 * width) + 1, kGuard);
        TiffRows::ReadChunkyRGB(rgb.data(), pixels.data(), width);
        for (long x = 0; x < width; ++x)
            EXPECT_EQ(toolbox::LoadPixel32(pixels.data() + 4 * x),
                toolbox::Pixel32(rgb[size_t(3 * x)], rgb[size_t(3 * x + 1)], rgb[size_t(3 * x + 2)]))
                << x;
        EXPECT_EQ(pixels.back(), kGuard);

        std::vector<UInt8> back(rgb.size(), kGuard);
        TiffRows::WriteRGB(pixels.data(), back.data(), width, 32);
        EXPECT_EQ(back, rgb);
    }
}

} // namespace
