#include "toolbox/quickdraw/StreamingCopy.h"
#include "toolbox/base/ParallelFor.h"
#include "toolbox/quickdraw/QuickDraw.h"

#include "support/QuickDrawTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The worker threads copies may use while it is in scope.
class Workers {
public:
    explicit Workers(int count) { toolbox::SetParallelWorkers(count); }
    ~Workers() { toolbox::SetParallelWorkers(0); }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;
};

// Every byte of a picture's rows, the padding at their ends included.
std::vector<UInt8> BytesOf(const World& world)
{
    const auto* base = reinterpret_cast<const UInt8*>(GetPixBaseAddr(world.Map()));
    const Rect bounds = world.Bounds();
    return { base, base + std::size_t(GetPixRowBytes(world.Map())) * std::size_t(bounds.bottom - bounds.top) };
}

void FillRandom(const World& world, unsigned seed)
{
    auto* base = reinterpret_cast<UInt8*>(GetPixBaseAddr(world.Map()));
    const Rect bounds = world.Bounds();
    std::mt19937 random(seed);
    std::generate_n(base, std::size_t(GetPixRowBytes(world.Map())) * std::size_t(bounds.bottom - bounds.top),
        [&] { return UInt8(random()); });
}

// A copy streamed past the caches is laid in bands of rows on several threads: what it leaves is byte for byte
// what the same copy leaves on the calling thread alone, at 8 and 32 bits, over odd widths, into pictures of
// other row bytes, from and to rectangles offset in their pictures or reaching past them, through a region of
// several spans a row, and within one picture onto an overlapping rectangle.
TEST(StreamingCopy, ACopyInBandsOnSeveralThreadsLeavesWhatOneThreadLeaves)
{
    struct Case {
        const char* name;
        int depth;
        Rect srcBounds, dstBounds, from, to;
        bool clipped = false, withinOnePicture = false;
    };
    const Rect square = MakeRect(0, 0, 2048, 2048);
    const Case cases[] = {
        { "32-bit layer onto a screen", 32, square, square, square, square },
        { "32-bit, odd width into a wider picture", 32, MakeRect(0, 0, 2049, 2049), MakeRect(0, 0, 2061, 2054),
            MakeRect(0, 0, 2049, 2049), MakeRect(7, 2, 2056, 2051) },
        { "32-bit of 4.4 MB, odd width into a wider picture", 32, MakeRect(0, 0, 1101, 1000),
            MakeRect(0, 0, 1113, 1003), MakeRect(0, 0, 1101, 1000), MakeRect(5, 1, 1106, 1001) },
        { "8-bit, odd widths, offset", 8, MakeRect(0, 0, 2503, 1777), MakeRect(0, 0, 2601, 1800),
            MakeRect(3, 2, 2503, 1777), MakeRect(41, 11, 2541, 1786) },
        { "32-bit, reaching past the destination", 32, MakeRect(0, 0, 2100, 2100), MakeRect(0, 0, 2051, 2050),
            MakeRect(0, 0, 2100, 2100), MakeRect(-20, -9, 2080, 2091) },
        { "32-bit through a region", 32, square, square, square, square, true },
        { "8-bit through a region", 8, MakeRect(0, 0, 2503, 1777), MakeRect(0, 0, 2503, 1777),
            MakeRect(0, 0, 2503, 1777), MakeRect(0, 0, 2503, 1777), true },
        { "32-bit within one picture, overlapping", 32, MakeRect(0, 0, 2100, 2100), MakeRect(0, 0, 2100, 2100),
            MakeRect(0, 0, 2060, 2060), MakeRect(37, 13, 2097, 2073), false, true },
    };
    RgnHandle clip = NewRgn();
    RgnHandle hole = NewRgn();
    SetRectRgn(clip, 0, 0, 2600, 2100);
    for (const Rect& r : { MakeRect(100, 0, 131, 2100), MakeRect(1000, 300, 1700, 900), MakeRect(0, 1500, 2600, 1503),
             MakeRect(2001, 7, 2002, 2000) }) {
        RectRgn(hole, &r);
        DiffRgn(clip, hole, clip);
    }
    for (const Case& c : cases) {
        Rect reach;
        SectRect(&c.to, &c.dstBounds, &reach);
        ASSERT_GE(
            std::size_t(reach.right - reach.left) * std::size_t(reach.bottom - reach.top) * std::size_t(c.depth / 8),
            toolbox::kStreamingCopyBytes)
            << c.name << " is not large enough to be laid in bands";
        auto copy = [&](int workers) {
            World src(c.depth, c.srcBounds), dst(c.depth, c.dstBounds);
            FillRandom(src, 3);
            FillRandom(dst, 4);
            const World& from = c.withinOnePicture ? dst : src;
            Workers threads(workers);
            CopyBits(from.Bits(), dst.Bits(), &c.from, &c.to, srcCopy, c.clipped ? clip : nullptr);
            return BytesOf(dst);
        };
        const std::vector<UInt8> alone = copy(1), banded = copy(6);
        ASSERT_EQ(alone.size(), banded.size()) << c.name;
        const auto differs = std::mismatch(alone.begin(), alone.end(), banded.begin());
        EXPECT_EQ(differs.first - alone.begin(), long(alone.size())) << c.name << ": the first byte that differs";
    }
    DisposeRgn(hole);
    DisposeRgn(clip);
}

} // namespace
