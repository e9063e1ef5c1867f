/*
 * Checks pixel and region geometry: quarter turns of images and raw blocks, turns and mirrors of
 * regions, scaling tables, and the sort of pointer arrays. Turns are tested at three levels: whole
 * images of each depth against numpy, raw blocks of 8, 16 and 32-bit pixels against a plain loop,
 * and one tiny block against values written out by hand. A fault in an image turn that the block
 * tests don't show therefore points to the packed depths or to the image around the pixels. The
 * remaining tests use small inputs whose results can be worked out on paper.
 */
#include "ImageOpsTestSupport.h"
#include "foundation/CPtrArray.h"
#include "image/PixelTransforms.h"
#include "imageops/ArraySort.h"
#include "imageops/CScalerHelper.h"
#include "imageops/RotateRgn.h"
#include "support/FailureOf.h"
#include "toolbox/quickdraw/Regions.h"

#include <gtest/gtest.h>

using namespace imageops_test;
using quorvex_test::FailureOf;

namespace {

// One value per pixel, whatever the depth.
std::vector<UInt32> PixelsOf(const CGWorld& image)
{
    CGWLocker lock(image, false);
    imageops::ImageSize size = imageops::SizeOf(image);
    int depth = image.GetDepth();
    std::vector<UInt32> values;
    for (long y = 0; y < size.height; ++y) {
        const UInt8* row = imageops::RowOf<UInt8>(image, y);
        for (long x = 0; x < size.width; ++x) {
            if (depth == 32)
                values.push_back(reinterpret_cast<const UInt32*>(row)[x]);
            else if (depth == 16)
                values.push_back(reinterpret_cast<const UInt16*>(row)[x]);
            else {
                // Packed pixels start at the high end of the byte. At 2 bits, x = 5 begins at bit
                // 10: byte 1, shifted right by 8 - 2 - 2 = 4 and masked with 3. At 8 bits the
                // shift is 0 and the mask 0xFF.
                long bit = x * depth;
                values.push_back((row[bit >> 3] >> (8 - depth - (bit & 7))) & ((1u << depth) - 1));
            }
        }
    }
    return values;
}

TEST(PixelBlocks, QuarterTurnsOfEveryDepthMatchNumpy)
{
    SKIP_WITHOUT_NUMPY();
    // 13 rows: not a multiple of 8, so 1-bit rows end inside a byte.
    constexpr short width = 21, height = 13;
    Rect bounds = Bounds(width, height);
    for (short depth : { 1, 2, 4, 8, 16, 32 }) {
        CGWorld image(&bounds, depth, nullptr, 0);
        {
            CGWLocker lock(image, false);
            // The noise fills whole rows, including any bytes past the last pixel; PixelsOf reads
            // only up to the width, so those never enter the comparison.
            auto noise = Noise<UInt8>(size_t(image.GetRowBytes()) * height, UInt32(depth), 0xFF);
            std::memcpy(image.GetBaseAddress(), noise.data(), noise.size());
        }
        std::vector<UInt32> before = PixelsOf(image);
        // Both turns, one after the other.
        auto expected = Reference<UInt32, UInt32>("rot90", { before }, "uint32", width, height);
        std::vector<UInt32> turns;
        // Clockwise comes first, as in the reference, because both turns are compared as one run
        // of values.
        for (short anticlockwise : { 0, 1 }) {
            // The turn changes the image itself, so each direction starts from a fresh copy.
            std::unique_ptr<CGWorld> turned(image.Clone(nullptr));
            turned->Rotate90(anticlockwise);
            Rect size;
            turned->GetSize(&size);
            EXPECT_EQ(size.right - size.left, height);
            EXPECT_EQ(size.bottom - size.top, width);
            std::vector<UInt32> pixels = PixelsOf(*turned);
            turns.insert(turns.end(), pixels.begin(), pixels.end());
        }
        EXPECT_EQ(turns, expected) << depth << " bits";
    }
}

// Whole-word pixels turn in bands of rows and tiles of columns: blocks around those sizes, with row strides
// that leave gaps, land every pixel where the turn puts it and write nothing outside the block.
template <typename Pixel>
void ExpectWholePixelTurns(void (*transform)(char*, char*, Rect*, unsigned char, long, long))
{
    struct Size {
        short width, height;
    };
    const Size sizes[] = { { 1, 1 }, { 1, 70 }, { 300, 1 }, { 255, 17 }, { 257, 33 }, { 64, 64 }, { 19, 65 } };
    for (auto [width, height] : sizes)
        for (bool anticlockwise : { false, true }) {
            // The extra 6 and 10 bytes differ, so mixing up the two strides puts pixels in the
            // wrong place.
            long sourceRowBytes = width * long(sizeof(Pixel)) + 6, destinationRowBytes = height * long(sizeof(Pixel)) + 10;
            auto source = Noise<UInt8>(size_t(sourceRowBytes) * height, UInt32(width + height), 0xFF);
            // The expected block starts with the same 0xA5 filling and only gets pixels written to
            // it, so a stray write into a row's gap shows up as a difference.
            std::vector<UInt8> turned(size_t(destinationRowBytes) * width, 0xA5);
            std::vector<UInt8> expected = turned;
            for (long r = 0; r < height; ++r)
                for (long c = 0; c < width; ++c) {
                    // Source rows become columns. In a block 3 wide and 2 high, the pixel at row
                    // 1, column 2 goes to row 2, column 0 clockwise and to row 0, column 1
                    // anticlockwise.
                    long row = anticlockwise ? width - 1 - c : c, column = anticlockwise ? r : height - 1 - r;
                    // Copied as bytes because the strides do not keep 32-bit pixels on four-byte
                    // boundaries.
                    std::memcpy(&expected[size_t(row * destinationRowBytes) + size_t(column) * sizeof(Pixel)],
                        &source[size_t(r * sourceRowBytes) + size_t(c) * sizeof(Pixel)], sizeof(Pixel));
                }
            Rect bounds { 0, 0, height, width };
            transform(reinterpret_cast<char*>(source.data()), reinterpret_cast<char*>(turned.data()), &bounds,
                anticlockwise, sourceRowBytes, destinationRowBytes);
            EXPECT_EQ(turned, expected) << sizeof(Pixel) * 8 << " bits " << width << "x" << height
                                        << (anticlockwise ? " anticlockwise" : " clockwise");
        }
}

TEST(PixelBlocks, WholePixelBlocksOfAnySizeTurnPixelForPixel)
{
    // The template argument sets the bytes per pixel and must match the depth of the function
    // passed.
    ExpectWholePixelTurns<UInt8>(Transform8BitPixels);
    ExpectWholePixelTurns<UInt16>(Transform16BitPixels);
    ExpectWholePixelTurns<UInt32>(Transform32BitPixels);
}

TEST(PixelBlocks, ASmallBlockTurnsBothWays)
{
    char source[] = { 1, 2, 3, 4, 5, 6 };
    Rect bounds { 0, 0, 2, 3 };
    char turned[6] = {};
    // The source reads 1 2 3 over 4 5 6. Its rows take 3 bytes and the turned rows 2, hence the
    // last two arguments.
    Transform8BitPixels(source, turned, &bounds, false, 3, 2);
    EXPECT_EQ(std::vector<char>(turned, turned + 6), (std::vector<char> { 4, 1, 5, 2, 6, 3 }));
    Transform8BitPixels(source, turned, &bounds, true, 3, 2);
    EXPECT_EQ(std::vector<char>(turned, turned + 6), (std::vector<char> { 3, 6, 2, 5, 1, 4 }));
}

TEST(PixelBlocks, RegionsTurnAndMirrorAboutTheirCentre)
{
    struct Case {
        short mode;
        Rect expected;
    };
    // A 10 x 4 rectangle centred at (50, 50): left 45, top 48.
    const Case cases[] = {
        { 0, Rect { 45, 48, 55, 52 } },
        { 1, Rect { 45, 48, 55, 52 } },
        { 2, Rect { 48, 45, 52, 55 } },
        { 3, Rect { 48, 45, 52, 55 } },
    };
    // Modes 0 and 1 swap the sides about the centre, giving left 48 and top 45. Modes 2 and 3
    // leave the box as it was, which is all a plain rectangle can show of a mirror.
    for (const Case& c : cases) {
        RgnHandle region = NewRgn();
        // SetRectRgn takes left, top, right, bottom, while the Rects above list top and left
        // first.
        SetRectRgn(region, 45, 48, 55, 52);
        RotateRgn(region, c.mode);
        const Rect& r = (**region).rgnBBox;
        EXPECT_EQ(r.top, c.expected.top) << c.mode;
        EXPECT_EQ(r.left, c.expected.left) << c.mode;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.mode;
        EXPECT_EQ(r.right, c.expected.right) << c.mode;
        DisposeRgn(region);
    }
    // An L: the foot at the bottom right turns clockwise to the bottom left.
    RgnHandle shape = NewRgn(), foot = NewRgn();
    SetRectRgn(shape, 0, 0, 2, 6);
    SetRectRgn(foot, 2, 4, 4, 6);
    UnionRgn(shape, foot, shape);
    // The box, 4 wide and 6 high about h = 2, v = 3, becomes 6 wide and 4 high: h from -1 to 5, v
    // from 1 to 5. The foot now covers h -1 to 1 and v 3 to 5.
    RotateRgn(shape, 0);
    // Points are (v, h).
    EXPECT_TRUE(PtInRgn(Point { 4, 0 }, shape));
    EXPECT_FALSE(PtInRgn(Point { 0, 0 }, shape));
    EXPECT_TRUE(PtInRgn(Point { 1, 4 }, shape));
    EXPECT_FALSE(PtInRgn(Point { 3, 2 }, shape));
    // Works on the shape already turned: mode 2 swaps left and right about h = 2, which moves the
    // foot to h 3 to 5.
    RotateRgn(shape, 2);
    EXPECT_TRUE(PtInRgn(Point { 4, 4 }, shape));
    EXPECT_FALSE(PtInRgn(Point { 4, -1 }, shape));
    DisposeRgn(shape);
    DisposeRgn(foot);
    EXPECT_EQ(FailureOf([] { RotateRgn(nullptr, 0); }), memFullErr);
}

TEST(PixelBlocks, ScalingTablesSampleFromTheTopLeft)
{
    // The target size comes first, then the source size. Entry i is i x source / target, cut to a
    // whole number: going from 8 columns to 4 gives 0, 2, 4, 6, and from 6 rows to 2 gives 0 and
    // 3.
    CScalerHelper up(8, 8, 4, 4), down(4, 2, 8, 6);
    EXPECT_EQ(up.GetColumns(), (std::vector<int> { 0, 0, 1, 1, 2, 2, 3, 3 }));
    EXPECT_EQ(down.GetColumns(), (std::vector<int> { 0, 2, 4, 6 }));
    EXPECT_EQ(down.GetRows(), (std::vector<int> { 0, 3 }));
    // With rectangles the source comes first. The target is 9 wide and 6 high, and its offset of
    // 10 does not enter the tables, which start at 0.
    Rect from { 0, 0, 3, 3 }, to { 10, 10, 16, 19 };
    CScalerHelper rects(&from, &to);
    EXPECT_EQ(rects.GetColumns(), (std::vector<int> { 0, 0, 0, 1, 1, 1, 2, 2, 2 }));
    EXPECT_EQ(rects.GetRows().size(), 6u);
}

// Compares only the tens, so 12, 10 and 17 count as equal and show whether the sort keeps their
// order. The caller chooses the number that stands for "less".
short CompareBy(void* a, void* b, long less)
{
    long x = *static_cast<long*>(a), y = *static_cast<long*>(b);
    return x / 10 < y / 10 ? short(less) : x / 10 > y / 10 ? 1 : 0;
}

TEST(PixelBlocks, ArraySortIsStableAndTrustsOnlyMinusOne)
{
    long values[] = { 31, 12, 35, 10, 17, 30 };
    struct Case {
        long less;
        std::vector<long> expected;
    };
    // With -1 the tens are sorted and equal ones keep their order. With -2 nothing moves, even
    // though 31 against 12 still answers 1: a positive answer alone does not make the sort
    // exchange items.
    const Case cases[] = {
        { -1, { 12, 10, 17, 31, 35, 30 } },
        { -2, { 31, 12, 35, 10, 17, 30 } },
    };
    for (const Case& c : cases) {
        CPtrArray<long> array;
        // The array gets addresses of the values, and each case builds a new array in the original
        // order.
        for (long& v : values)
            array.Add(&v);
        ArraySort(&array, CompareBy, c.less);
        std::vector<long> sorted;
        for (long i = 1; i <= array.GetNumItems(); ++i)
            sorted.push_back(*array.NthItem(i));
        EXPECT_EQ(sorted, c.expected) << c.less;
    }
}

} // namespace
