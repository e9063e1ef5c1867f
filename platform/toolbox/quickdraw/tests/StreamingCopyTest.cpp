#include "toolbox/quickdraw/StreamingCopy.h"
#include "toolbox/quickdraw/QuickDraw.h"

#include "support/QuickDrawTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <random>
#include <vector>

using qdtest::MakeRect;
using qdtest::World;

namespace {

// Streamed copies leave what memmove leaves, over the whole buffer: at any alignment, with a head and a tail
// shorter than a cache line, and with overlapping ranges either way.
TEST(StreamingCopy, StreamBytesLeavesWhatMemmoveLeaves)
{
    struct Case {
        std::size_t to, from, count;
    } cases[] = { { 0, 4096, 4096 }, { 3, 5000, 4093 }, { 64, 8192, 100 }, { 17, 9001, 1 }, { 1, 2, 0 },
        { 100, 8000, 127 }, { 129, 7000, 128 }, { 0, 40, 5000 }, { 40, 0, 5000 }, { 5, 6, 3000 } };
    std::vector<unsigned char> start(16384);
    std::iota(start.begin(), start.end(), 0);
    for (const Case& c : cases) {
        std::vector<unsigned char> ours = start, theirs = start;
        toolbox::StreamBytes(ours.data() + c.to, ours.data() + c.from, c.count);
        std::memmove(theirs.data() + c.to, theirs.data() + c.from, c.count);
        EXPECT_EQ(ours, theirs) << c.to << " from " << c.from << ", " << c.count << " bytes";
    }
}

// A copy large enough to be streamed past the caches, into part of a larger picture and within one picture,
// gives the pixels a copy of each pixel gives, and leaves the rest of the destination as it was.
TEST(StreamingCopy, ALargeCopyMovesItsPixelsAndNothingElse)
{
    const short width = 1201, height = 1000;
    ASSERT_GE(std::size_t(width) * height * 4, toolbox::kStreamingCopyBytes);
    World src(32, MakeRect(0, 0, width, height));
    World dst(32, MakeRect(0, 0, width + 9, height + 4));
    std::mt19937 random(5);
    for (short v = 0; v < height; ++v)
        for (short h = 0; h < width; ++h)
            src.SetPixel(h, v, UInt32(random()) & 0xFFFFFF);
    for (short v = 0; v < height + 4; ++v)
        for (short h = 0; h < width + 9; ++h)
            dst.SetPixel(h, v, 0x123456);
    const Rect from = MakeRect(0, 0, width, height);
    const Rect to = MakeRect(5, 3, width + 5, height + 3);
    CopyBits(src.Bits(), dst.Bits(), &from, &to, srcCopy, nullptr);
    long wrong = 0;
    for (short v = 0; v < height + 4; ++v)
        for (short h = 0; h < width + 9; ++h) {
            const bool inside = h >= 5 && h < width + 5 && v >= 3 && v < height + 3;
            wrong += dst.Pixel(h, v) != (inside ? src.Pixel(h - 5, v - 3) : 0x123456u);
        }
    EXPECT_EQ(wrong, 0);
    // Within one picture, one pixel right and one down: every pixel from where it was.
    World copy(32, MakeRect(0, 0, width, height));
    CopyBits(src.Bits(), copy.Bits(), &from, &from, srcCopy, nullptr);
    const Rect shiftedFrom = MakeRect(0, 0, width - 1, height - 1);
    const Rect shiftedTo = MakeRect(1, 1, width, height);
    CopyBits(copy.Bits(), copy.Bits(), &shiftedFrom, &shiftedTo, srcCopy, nullptr);
    wrong = 0;
    for (short v = 0; v < height; ++v)
        for (short h = 0; h < width; ++h)
            wrong += copy.Pixel(h, v) != (h >= 1 && v >= 1 ? src.Pixel(h - 1, v - 1) : src.Pixel(h, v));
    EXPECT_EQ(wrong, 0);
}

} // namespace
