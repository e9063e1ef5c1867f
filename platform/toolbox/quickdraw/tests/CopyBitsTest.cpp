/*
 * Checks the pixels that CopyBits, CopyMask, CopyDeepMask, ScrollRect and the toolbox's
 * PixelCopier leave behind, against hand-worked values, small reference formulas or a second copy
 * made another way. A typical test builds small worlds, fills them with chosen or seeded random
 * pixels, makes one copy and compares the destination with what was there before and with the
 * source pixel expected at each place. The world built last is the current port, so the order of
 * declarations, or a later MakeCurrent, decides whose clip, colours and bottleneck procedures
 * apply. Regions and colour tables are handles that the tests dispose of themselves. The random
 * generators have fixed seeds, so a failing round comes back on the next run.
 */
#include "toolbox/base/ParallelFor.h"
#include "toolbox/quickdraw/PixelAccess.h"
#include "toolbox/quickdraw/PixelCopier.h"
#include "toolbox/quickdraw/QuickDraw.h"

#include "support/QuickDrawTestSupport.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using qdtest::MakeRect;
using qdtest::World;

namespace {

// Grey tables: index i is 65535 - i * 65535 / (n - 1); 'g8' is table 40, 'g2' table 34.
enum Table { kStandard, kGrey };

// One row of the table below: a single source pixel copied over a single destination pixel. Values
// are raw pixel values at the row's own depths, so the same number means different colours in an
// 8-bit and a 32-bit row.
struct ModeCase {
    const char* name;
    int srcDepth;
    // Ignored for 16- and 32-bit pixels, where TableFor returns null; such rows say kStandard only
    // to fill the place.
    Table srcTable;
    int dstDepth;
    Table dstTable;
    // May carry ditherCopy on top of a mode; the ditherFlag row expects the flag to change nothing
    // between two 32-bit maps.
    short mode;
    // Written as it is stored. A 5-bit component widens when it goes to 32 bits: blue 16 in the
    // 16to32 row comes out as 16 * 8 + 16 / 4 = 132, which is 0x84.
    UInt32 src;
    UInt32 dst;
    // The Over modes wrap within a component while the Pin modes stop at op. Red 200 + 100 is 300,
    // so addOver gives 300 - 256 = 44 (0x2C) and addPin with white gives 255; red 100 - 200 gives
    // 156 (0x9C) in subOver and 0 in subPin with black.
    UInt32 expected;
    // The weight of the source for blend, the ceiling for addPin and the floor for subPin. Rows
    // that leave it out run with black: blendNone then keeps the destination as it was, and subPin
    // stops at 0.
    RGBColor op = { 0, 0, 0 };
};

// Slightly more than half of 65535, which decides the rounding: red is (200 * 32768 + 100 * 32767)
// / 65535 = 150 (0x96), and blue is 255 * 32767 / 65535 = 127 (0x7F). As a pin it stands for 0x80
// in an 8-bit component.
constexpr RGBColor kHalf = { 0x8000, 0x8000, 0x8000 };
// As a blend weight this is all source and no destination; as the addPin limit it is the highest
// value a component can hold.
constexpr RGBColor kWhite = { 0xFFFF, 0xFFFF, 0xFFFF };

// Hand-worked single pixels. 32-bit values are 0x00RRGGBB, 16-bit 0RRRRRGGGGGBBBBB, the rest indices.
const ModeCase kModeCases[] = {
    // Plain copies between depths.
    { "32to32copy", 32, kStandard, 32, kStandard, srcCopy, 0x123456, 0xFFFFFF, 0x123456 },
    { "8to32copy", 8, kStandard, 32, kStandard, srcCopy, 35, 0, 0xFF0000 }, // 35: the cube's pure red
    { "8to32white", 8, kStandard, 32, kStandard, srcCopy, 0, 0, 0xFFFFFF },
    { "8ramp", 8, kStandard, 32, kStandard, srcCopy, 215, 0, 0xEE0000 }, // the red ramp starts at 215
    { "8greyRamp", 8, kStandard, 32, kStandard, srcCopy, 254, 0, 0x111111 },
    { "1to32set", 1, kStandard, 32, kStandard, srcCopy, 1, 0xFFFFFF, 0x000000 },
    { "1to32clear", 1, kStandard, 32, kStandard, srcCopy, 0, 0, 0xFFFFFF },
    { "1to8", 1, kStandard, 8, kStandard, srcCopy, 1, 0, 255 },
    { "2greyTo32", 2, kGrey, 32, kStandard, srcCopy, 1, 0, 0xAAAAAA },
    { "4to32", 4, kStandard, 32, kStandard, srcCopy, 6, 0, 0x0000D4 }, // 4-bit blue (0, 0, 0xD400)
    { "32to4", 32, kStandard, 4, kStandard, srcCopy, 0x0000D4, 0, 6 },
    { "32toGrey8", 32, kStandard, 8, kGrey, srcCopy, 0x808080, 0, 127 },
    { "redToGrey8", 8, kStandard, 8, kGrey, srcCopy, 35, 0, 170 }, // mean 21845 = 65535 - 170 * 257
    { "32to1dark", 32, kStandard, 1, kStandard, srcCopy, 0x101010, 0, 1 },
    { "32to1light", 32, kStandard, 1, kStandard, srcCopy, 0xF0F0F0, 1, 0 },
    { "16to32", 16, kStandard, 32, kStandard, srcCopy, (31 << 10) | 16, 0, 0xFF0084 },
    { "32to16", 32, kStandard, 16, kStandard, srcCopy, 0xFF8008, 0, (31 << 10) | (16 << 5) | 1 },
    { "grey8to16", 8, kGrey, 16, kStandard, srcCopy, 255, 0x7FFF, 0 },

    // Boolean modes (black is all ones: indices as they are, direct colours complemented).
    { "notSrcCopy32", 32, kStandard, 32, kStandard, notSrcCopy, 0x123456, 0, 0xEDCBA9 },
    { "notSrcCopyGrey", 8, kGrey, 8, kGrey, notSrcCopy, 10, 0, 245 },
    { "notSrcCopy1", 1, kStandard, 1, kStandard, notSrcCopy, 1, 1, 0 },
    { "srcOrBlack", 32, kStandard, 32, kStandard, srcOr, 0x000000, 0x123456, 0x000000 },
    { "srcOrWhite", 32, kStandard, 32, kStandard, srcOr, 0xFFFFFF, 0x123456, 0x123456 },
    { "srcOr1to8", 1, kStandard, 8, kStandard, srcOr, 0, 35, 35 },
    { "srcXorBlack", 32, kStandard, 32, kStandard, srcXor, 0x000000, 0x123456, 0xEDCBA9 },
    { "srcXorWhite", 32, kStandard, 32, kStandard, srcXor, 0xFFFFFF, 0x123456, 0x123456 },
    { "srcXor1to8", 1, kStandard, 8, kStandard, srcXor, 1, 35, 255 - 35 },
    { "srcBicBlack", 32, kStandard, 32, kStandard, srcBic, 0x000000, 0x123456, 0xFFFFFF },
    { "srcBicWhite", 1, kStandard, 1, kStandard, srcBic, 0, 1, 1 },
    { "notSrcOr", 1, kStandard, 32, kStandard, notSrcOr, 0, 0x123456, 0x000000 },
    { "notSrcBic", 1, kStandard, 32, kStandard, notSrcBic, 1, 0x123456, 0x123456 },

    // Arithmetic modes per 8-bit component: source (200, 100, 0), destination (100, 50, 255).
    { "blendHalf", 32, kStandard, 32, kStandard, blend, 0xC86400, 0x6432FF, 0x964B7F, kHalf },
    { "blendAll", 32, kStandard, 32, kStandard, blend, 0xC86400, 0x6432FF, 0xC86400, kWhite },
    { "blendNone", 32, kStandard, 32, kStandard, blend, 0xC86400, 0x6432FF, 0x6432FF },
    { "blendThird", 32, kStandard, 32, kStandard, blend, 0xFF6400, 0x000000, 0x552100,
        { 21845, 21845, 21845 } }, // 255 * 21845 / 65535 = 85, 100 * 21845 / 65535 = 33
    { "addPinWhite", 32, kStandard, 32, kStandard, addPin, 0xC86400, 0x6432FF, 0xFF96FF, kWhite },
    { "addPinHalf", 32, kStandard, 32, kStandard, addPin, 0xC86400, 0x6432FF, 0x808080, kHalf },
    { "addOver", 32, kStandard, 32, kStandard, addOver, 0xC86400, 0x6432FF, 0x2C96FF },
    { "subPin", 32, kStandard, 32, kStandard, subPin, 0xC86400, 0x6432FF, 0x0000FF },
    { "subPinHalf", 32, kStandard, 32, kStandard, subPin, 0x0A0A00, 0xFF0500, 0xF58080, kHalf },
    { "subOver", 32, kStandard, 32, kStandard, subOver, 0xC86400, 0x6432FF, 0x9CCEFF },
    { "addMax", 32, kStandard, 32, kStandard, addMax, 0xC86400, 0x6432FF, 0xC864FF },
    { "adMin", 32, kStandard, 32, kStandard, adMin, 0xC86400, 0x6432FF, 0x643200 },
    { "blend16", 16, kStandard, 16, kStandard, blend, 31 << 10, 0, 15 << 10, kHalf },
    { "addOver16", 16, kStandard, 16, kStandard, addOver, (20 << 10) | 3, (20 << 10) | 4, (8 << 10) | 7 },
    { "addMaxFrom8", 8, kStandard, 32, kStandard, addMax, 35, 0x00FF00, 0xFFFF00 },
    // Indexed destinations combine 16-bit colours: grey 128 (32639) + black (0) = grey 128.
    { "addOverGrey8", 8, kGrey, 8, kGrey, addOver, 128, 255, 128 },
    { "adMinGrey8", 8, kGrey, 8, kGrey, adMin, 10, 20, 20 },

    // Transparent and hilite against the back colour (white).
    { "transparentWhite", 32, kStandard, 32, kStandard, transparent, 0xFFFFFF, 0x123456, 0x123456 },
    { "transparentColour", 32, kStandard, 32, kStandard, transparent, 0x00FF00, 0x123456, 0x00FF00 },
    { "transparent8", 8, kStandard, 8, kStandard, transparent, 0, 35, 35 },
    { "hiliteBack", 1, kStandard, 32, kStandard, hilite, 1, 0xFFFFFF, 0x99CCFF },
    { "hiliteBackAgain", 1, kStandard, 32, kStandard, hilite, 1, 0x99CCFF, 0xFFFFFF },
    { "hiliteUntouched", 1, kStandard, 32, kStandard, hilite, 0, 0xFFFFFF, 0xFFFFFF },
    { "ditherFlag", 32, kStandard, 32, kStandard, srcCopy | ditherCopy, 0x123456, 0, 0x123456 },
};

// Returns a colour table by its resource number: the depth itself for the standard one, 32 more
// for the grey one, so 8 gives 8 or 40. Direct depths have no table and get null. The result
// belongs to the caller.
CTabHandle TableFor(int depth, Table table)
{
    return depth <= 8 ? GetCTable(short(table == kGrey ? 32 + depth : depth)) : nullptr;
}

// Carries no state of its own; it exists so that the rows of kModeCases can be run as parameters
// of one test, each reported under its own name.
class CopyBitsModes : public testing::TestWithParam<ModeCase> { };

// Runs one row through one-pixel worlds. The raw values go in and come out through SetPixel and
// Pixel, so nothing but the copy itself converts colours.
TEST_P(CopyBitsModes, CombinesOnePixelAsWorkedOut)
{
    const ModeCase& c = GetParam();
    CTabHandle srcTable = TableFor(c.srcDepth, c.srcTable);
    CTabHandle dstTable = TableFor(c.dstDepth, c.dstTable);
    World src(c.srcDepth, MakeRect(0, 0, 1, 1), srcTable);
    World dst(c.dstDepth, MakeRect(0, 0, 1, 1), dstTable);
    src.SetPixel(0, 0, c.src);
    dst.SetPixel(0, 0, c.dst);
    // OpColor sets the colour of the current port, which is dst as the world built last, so it has
    // to come after both worlds. It is set for each row, even those whose mode does not use it.
    OpColor(&c.op);
    Rect r = MakeRect(0, 0, 1, 1);
    CopyBits(src.Bits(), dst.Bits(), &r, &r, c.mode, nullptr);
    // An error could leave the destination pixel as it was, which in rows like blendNone is also
    // the expected value, so the error code is checked on its own.
    EXPECT_EQ(QDError(), noErr);
    EXPECT_EQ(dst.Pixel(0, 0), c.expected) << std::hex << "got 0x" << dst.Pixel(0, 0) << ", expected 0x" << c.expected;
    DisposeCTable(srcTable);
    DisposeCTable(dstTable);
}

// Google Test needs these names to be unique and made of letters, digits and underscores only, so
// a new row in kModeCases must keep to that.
INSTANTIATE_TEST_SUITE_P(Table, CopyBitsModes, testing::ValuesIn(kModeCases),
    [](const testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

// blend gives (s * w + d * (65535 - w)) / 65535, truncated, for every pair of component values at both direct
// depths, with a different weight for each component.
TEST(CopyBits, BlendWeighsEveryPairOfComponentsExactly)
{
    // Three clearly different weights, 4660, 65244 and 32769 of 65535, so that a component weighed
    // with its neighbour's weight gives a wrong result.
    const RGBColor op = { 0x1234, 0xFEDC, 0x8001 };
    for (int depth : { 16, 32 }) {
        const int bits = depth == 16 ? 5 : 8;
        // The highest component value, 31 or 255. One side of the square world has a pixel for
        // each value, so it is 32 or 256 pixels long.
        const UInt32 max = (1u << bits) - 1;
        const short side = short(max + 1);
        World src(depth, MakeRect(0, 0, side, side));
        World dst(depth, MakeRect(0, 0, side, side));
        // Puts components together as the pixel stores them, blue lowest. The bits above red stay
        // 0, and the comparison below expects them to be 0 after the blend as well.
        auto pack = [&](UInt32 r, UInt32 g, UInt32 b) { return (r << (2 * bits)) | (g << bits) | b; };
        for (UInt32 y = 0; y <= max; ++y) {
            for (UInt32 x = 0; x <= max; ++x) {
                // Over the whole square red meets the pairs (x, y), green (y, x) and blue (max -
                // x, y), so each component goes through all combinations of source and destination
                // value in a single copy.
                src.SetPixel(short(x), short(y), pack(x, y, max - x));
                dst.SetPixel(short(x), short(y), pack(y, x, y));
            }
        }
        // Has to follow the building of dst, whose port is current here and holds the weights that
        // blend uses.
        OpColor(&op);
        Rect r = MakeRect(0, 0, side, side);
        CopyBits(src.Bits(), dst.Bits(), &r, &r, blend, nullptr);
        // The two weights add up to 65535, so the result never leaves the range of its inputs. For
        // red with s = 200 and d = 100 it is (200 * 4660 + 100 * 60875) / 65535 = 7019500 / 65535
        // = 107.
        auto mix = [](UInt64 s, UInt64 d, UInt64 w) { return UInt32((s * w + d * (65535 - w)) / 65535); };
        // Differences are counted and reported once for a depth; an expectation for each pixel
        // could print 65536 failures.
        int wrong = 0;
        for (UInt32 y = 0; y <= max; ++y) {
            for (UInt32 x = 0; x <= max; ++x) {
                // The pairs must be given in the order in which the fill loop above laid them
                // down: source first, then destination, for each component.
                UInt32 want = pack(mix(x, y, op.red), mix(y, x, op.green), mix(max - x, y, op.blue));
                wrong += dst.Pixel(short(x), short(y)) != want;
            }
        }
        EXPECT_EQ(wrong, 0) << depth << "-bit";
    }
}

// Smooth text is laid over 16- and 32-bit pixels by its coverage: each component moves toward the colour's by
// coverage / 255 of the difference, truncated toward zero, for every component value, colour component and
// coverage, and the bits outside the components stay. Through a clip with a hole the pixels in the hole keep
// their values and the others change just the same.
TEST(CopyBits, TextBlendMovesEveryComponentTowardTheColourByItsCoverage)
{
    // The world is laid out as a table: the column is the old component value d and the row is the
    // coverage w, so one call of Blend tries all pairs of them for one colour.
    for (int depth : { 16, 32 }) {
        const int bits = depth == 16 ? 5 : 8;
        const int max = (1 << bits) - 1;
        // Bits that belong to no component: the top bit of a 16-bit pixel, the top byte of a
        // 32-bit one. They are set to something other than 0 so that a blend that clears them is
        // noticed.
        const UInt32 spare = depth == 16 ? 0x8000 : 0xAB000000;
        const short width = short(max + 1);
        const Rect all = MakeRect(0, 0, width, 256);
        World world(depth, all);
        // One byte for each pixel, in rows of exactly width bytes with no padding. Row w holds the
        // value w throughout.
        std::vector<UInt8> coverage(size_t(width) * 256);
        for (int w = 0; w < 256; ++w)
            std::fill_n(coverage.begin() + w * width, width, UInt8(w));
        // The old pixel in column d. Red rises, green falls, and blue takes d * 7 modulo the
        // number of values; 7 is odd, so blue also passes through each value once. In 16 bits d =
        // 5 gives red 5, green 26 and blue 35 - 32 = 3.
        auto original
            = [&](int d) { return spare | UInt32(d << (2 * bits)) | UInt32((max - d) << bits) | ((d * 7) & max); };
        // Takes component c out of a pixel, 0 for red, 1 for green, 2 for blue. The mask is
        // applied after the shift and so drops the spare bits along with the higher components.
        auto component = [&](UInt32 pixel, int c) { return int(pixel >> ((2 - c) * bits)) & max; };
        // The expected pixel. The signed division truncates toward zero, which makes rising and
        // falling differ: at coverage 128 a 5-bit 0 goes toward 31 by 3968 / 255 = 15, while 31
        // goes toward 0 by -15 and ends at 16. Rounding down with a shift would give 15 in the
        // second case.
        auto blended = [&](int d, UInt32 ink, int w) {
            UInt32 pixel = spare;
            for (int c = 0; c < 3; ++c) {
                const int from = component(original(d), c);
                pixel |= UInt32(from + (component(ink, c) - from) * w / 255) << ((2 - c) * bits);
            }
            return pixel;
        };
        // Lays the colour numbered t through the coverage and returns its pixel value at this
        // depth. The world is filled again first, because Blend works in place and would otherwise
        // start from the result of the previous colour.
        auto lay = [&](int t, GrafPtr clipPort) {
            for (int w = 0; w < 256; ++w)
                for (int d = 0; d <= max; ++d)
                    world.SetPixel(d, w, original(d));
            // Spreads component values over 0 to 65535. Red takes t, green max - t and blue t * 3
            // modulo the number of values, so that over all t each component of the colour takes
            // each of its values.
            const RGBColor colour
                = { UInt16(t * 65535 / max), UInt16((max - t) * 65535 / max), UInt16(((t * 3) & max) * 65535 / max) };
            EXPECT_EQ(toolbox::PixelCopier::Blend(world.Bits(), all, coverage.data(), colour, clipPort), noErr);
            // The expectation is worked out from the colour as it is at this depth, since a 5-bit
            // component cannot hold all 16 bits of the RGBColor.
            return toolbox::DirectPixelOf(depth, colour);
        };
        // All the colours, unclipped. The assertion stops at the first colour that goes wrong,
        // which keeps a general failure from being reported up to 256 times.
        for (int t = 0; t <= max; ++t) {
            const UInt32 ink = lay(t, nullptr);
            int wrong = 0;
            for (int w = 0; w < 256; ++w)
                for (int d = 0; d <= max; ++d)
                    wrong += world.Pixel(d, w) != blended(d, ink, w);
            ASSERT_EQ(wrong, 0) << depth << "-bit, colour " << t;
        }

        RgnHandle clip = NewRgn();
        RgnHandle hole = NewRgn();
        RectRgn(clip, &all);
        // Columns 3 to 8 of rows 10 to 199. It lies inside both the 32 and the 256 pixel wide
        // world, so rows in that range have two spans and the others one.
        SetRectRgn(hole, 3, 10, 9, 200);
        DiffRgn(clip, hole, clip);
        // Sets the clip of the current port. That is the port of world, the same one that is
        // handed to Blend as clipPort below.
        SetClip(clip);
        const UInt32 ink = lay(max / 3, world.Get());
        int wrong = 0;
        for (int w = 0; w < 256; ++w) {
            for (int d = 0; d <= max; ++d) {
                // A Point holds the vertical coordinate first. The coverage w is also the row, so
                // it goes in as v.
                const bool inHole = PtInRgn(Point { SInt16(w), SInt16(d) }, hole);
                wrong += world.Pixel(d, w) != (inHole ? original(d) : blended(d, ink, w));
            }
        }
        EXPECT_EQ(wrong, 0) << depth << "-bit through the clip";
        ClipRect(&all);
        DisposeRgn(clip);
        DisposeRgn(hole);
    }
}

// Copies of 37 x 23 pixels the same size, enlarged and reduced.
struct StretchCase {
    // Right and bottom edges are exclusive, so (3, 2, 13, 9) is 10 pixels wide and 7 high.
    Rect from, to;
};
// The second case enlarges 10 x 7 pixels to 37 x 23 and the third reduces 37 x 23 to 11 x 7.
// Neither ratio is a whole number, so source pixels are repeated or skipped unevenly.
const StretchCase kStretchCases[] = {
    { MakeRect(0, 0, 37, 23), MakeRect(0, 0, 37, 23) },
    { MakeRect(3, 2, 13, 9), MakeRect(0, 0, 37, 23) },
    { MakeRect(0, 0, 37, 23), MakeRect(1, 2, 12, 9) },
};

// A region over most of 37 x 23 pixels with a hole in it; the caller disposes of it.
RgnHandle AreaWithAHole()
{
    // Covers columns 0 to 34 of rows 1 to 21 without columns 9 to 19 of rows 5 to 11. Rows through
    // the hole have spans of 9 and 15 pixels, the other rows one of 35, and the first and last row
    // of the map have none.
    RgnHandle area = NewRgn();
    RgnHandle hole = NewRgn();
    SetRectRgn(area, 0, 1, 35, 22);
    SetRectRgn(hole, 9, 5, 20, 12);
    DiffRgn(area, hole, area);
    DisposeRgn(hole);
    return area;
}

// The source pixel a stretched copy takes for destination pixel (h, v), when it takes one.
bool NearestSource(const StretchCase& c, RgnHandle area, int h, int v, int* sh, int* sv)
{
    // Multiplies before dividing, so the fraction is dropped only once. Enlarging 10 columns that
    // start at 3 to 37, destination column 20 takes 3 + 20 * 10 / 37 = 8. When the function
    // returns false it leaves sh and sv alone, and the callers then do not use them.
    const Point pt = { short(v), short(h) };
    if (!PtInRgn(pt, area) || h < c.to.left || h >= c.to.right || v < c.to.top || v >= c.to.bottom)
        return false;
    *sh = c.from.left + (h - c.to.left) * (c.from.right - c.from.left) / (c.to.right - c.to.left);
    *sv = c.from.top + (v - c.to.top) * (c.from.bottom - c.from.top) / (c.to.bottom - c.to.top);
    return true;
}

// 32-bit blends, stretched either way and through a region with a hole (rows of two spans, widths that are no
// multiple of the vector width), weigh each destination pixel with its nearest source pixel as worked out here
// one pixel at a time; pixels outside the region keep their values, and the source's unused byte is ignored.
TEST(CopyBits, StretchedBlendsWeighTheNearestSourcePixelInsideTheRegion)
{
    // Red takes about a quarter of the source, green about three quarters and blue all of it, so
    // blue has to come out equal to the source.
    const RGBColor op = { 0x4000, 0xC000, 0xFFFF };
    std::mt19937 random(11);
    for (const StretchCase& c : kStretchCases) {
        World src(32, MakeRect(0, 0, 37, 23));
        World dst(32, MakeRect(0, 0, 37, 23));
        for (int v = 0; v < 23; ++v) {
            for (int h = 0; h < 37; ++h) {
                // All 32 random bits are stored, so the unused top byte holds noise that must not
                // reach the result. The destination is masked to 24 bits, since its pixels are
                // compared whole.
                src.SetPixel(h, v, UInt32(random()));
                dst.SetPixel(h, v, UInt32(random()) & 0xFFFFFF);
            }
        }
        // A picture of the destination taken before the blend. Building this world also makes its
        // port the current one, which is why dst is made current again further down.
        World before(32, MakeRect(0, 0, 37, 23));
        Rect all = MakeRect(0, 0, 37, 23);
        CopyBits(dst.Bits(), before.Bits(), &all, &all, srcCopy, nullptr);
        RgnHandle area = AreaWithAHole();
        // Without this OpColor would go to the port of before, and the copy below would not be one
        // into the current port.
        dst.MakeCurrent();
        OpColor(&op);
        CopyBits(src.Bits(), dst.Bits(), &c.from, &c.to, blend, area);
        auto mix = [](UInt64 s, UInt64 d, UInt64 w) { return UInt32((s * w + d * (65535 - w)) / 65535); };
        int wrong = 0;
        for (int v = 0; v < 23; ++v) {
            for (int h = 0; h < 37; ++h) {
                // The old pixel is the answer for places that the copy may not touch, and it also
                // serves as the destination value where the blend applies.
                UInt32 want = before.Pixel(h, v);
                int sh = 0, sv = 0;
                if (NearestSource(c, area, h, v, &sh, &sv)) {
                    UInt32 s = src.Pixel(sh, sv);
                    UInt32 d = want;
                    want = (mix((s >> 16) & 0xFF, (d >> 16) & 0xFF, op.red) << 16)
                        | (mix((s >> 8) & 0xFF, (d >> 8) & 0xFF, op.green) << 8) | mix(s & 0xFF, d & 0xFF, op.blue);
                }
                wrong += dst.Pixel(h, v) != want;
            }
        }
        EXPECT_EQ(wrong, 0) << c.to.right << "x" << c.to.bottom << " from " << c.from.right << "x" << c.from.bottom;
        DisposeRgn(area);
    }
}

// Transparent copies between maps of one depth (32 and 8 bits, the shortcut's; 16 bits, the pixel by pixel way)
// leave the destination where the source holds the back colour's value and take the source elsewhere, unscaled,
// enlarged and reduced, inside a region with a hole.
TEST(CopyBits, TransparentCopiesKeepTheDestinationUnderTheBackColour)
{
    std::mt19937 random(36);
    for (int depth : { 32, 16, 8 }) {
        // The bits that hold colour at this depth. Random values are cut to them so that a pixel
        // read back can be compared with the value written.
        const UInt32 mask = depth == 32 ? 0xFFFFFF : (depth == 16 ? 0x7FFF : 0xFF);
        // In direct pixels white has all colour bits set; in the standard 8-bit table it is index
        // 0.
        const UInt32 back = depth == 8 ? 0 : mask; // white
        for (const StretchCase& c : kStretchCases) {
            World src(depth, MakeRect(0, 0, 37, 23));
            World dst(depth, MakeRect(0, 0, 37, 23));
            World before(depth, MakeRect(0, 0, 37, 23));
            for (int v = 0; v < 23; ++v) {
                for (int h = 0; h < 37; ++h) {
                    // Makes about one source pixel in three the back colour. Left to chance, a
                    // 24-bit value would hardly ever be white.
                    src.SetPixel(h, v, random() % 3 == 0 ? back : UInt32(random()) & mask);
                    const UInt32 d = UInt32(random()) & mask;
                    dst.SetPixel(h, v, d);
                    before.SetPixel(h, v, d);
                }
            }
            RgnHandle area = AreaWithAHole();
            // The port of before is current after the set-up. Transparent goes by the back colour
            // of the current port, so dst is made current; its back colour is still the white that
            // back stands for.
            dst.MakeCurrent();
            CopyBits(src.Bits(), dst.Bits(), &c.from, &c.to, transparent, area);
            int wrong = 0, kept = 0;
            for (int v = 0; v < 23; ++v) {
                for (int h = 0; h < 37; ++h) {
                    UInt32 want = before.Pixel(h, v);
                    int sh = 0, sv = 0;
                    if (NearestSource(c, area, h, v, &sh, &sv)) {
                        const UInt32 s = src.Pixel(sh, sv);
                        // Counts the places where the rule for the back colour was really put to
                        // use.
                        kept += s == back;
                        want = s == back ? want : s;
                    }
                    wrong += dst.Pixel(h, v) != want;
                }
            }
            // Keeps the test from passing on a source that happened to show no back colour within
            // the region.
            EXPECT_GT(kept, 0);
            EXPECT_EQ(wrong, 0) << depth << " bits, " << c.to.right << "x" << c.to.bottom << " from " << c.from.right
                                << "x" << c.from.bottom;
            DisposeRgn(area);
        }
    }
}

// Every source depth to every destination depth keeps black and white (and the pixels stay in their
// columns, so packed depths are read and written at the right bits).
TEST(CopyBits, BlackAndWhiteSurviveEveryDepthPair)
{
    // Each of the 36 pairs copies a row of 9 pixels. At 1 bit column 8 is the first pixel of a
    // second byte, and columns 1 and 4 lie within the first, so a wrong bit order or byte step
    // moves a black pixel to another column.
    const int depths[] = { 1, 2, 4, 8, 16, 32 };
    for (int from : depths) {
        for (int to : depths) {
            World src(from, MakeRect(0, 0, 9, 1));
            World dst(to, MakeRect(0, 0, 9, 1));
            RGBColor black = { 0, 0, 0 };
            // SetCPixel draws into the current port, which is dst after the set-up, so src has to
            // be made current first. The pixels that are not set count on a new world being white.
            src.MakeCurrent();
            for (int h : { 1, 4, 8 })
                SetCPixel(short(h), 0, &black);
            // From here on GetCPixel must read from the destination, and it too works on the
            // current port.
            dst.MakeCurrent();
            Rect r = MakeRect(0, 0, 9, 1);
            CopyBits(src.Bits(), dst.Bits(), &r, &r, srcCopy, nullptr);
            for (int h = 0; h < 9; ++h) {
                RGBColor c;
                GetCPixel(short(h), 0, &c);
                bool isBlack = h == 1 || h == 4 || h == 8;
                // One component is enough to tell the two colours apart, since red is 0 in black
                // and 0xFFFF in white.
                EXPECT_EQ(c.red, isBlack ? 0 : 0xFFFF) << from << " -> " << to << " at " << h;
            }
        }
    }
}

// Tests both ways in which two tables can count as the same: the very same table, and a different
// handle whose seed differs but whose colours are equal. A third table with the colours in another
// order shows that indices are not simply passed in all cases.
TEST(CopyBits, IndicesPassUnchangedBetweenTablesOfTheSameColours)
{
    // Entries 1 and 2 are the same red: only passing indices keeps index 2.
    CTabHandle table = GetCTable(4);
    (**table).ctTable[2].rgb = (**table).ctTable[1].rgb;
    // The entries were changed directly, so the table has to be announced as changed; otherwise it
    // would keep the seed of the table it was made from.
    CTabChanged(table);
    CTabHandle copy = table;
    Handle h = reinterpret_cast<Handle>(copy);
    // HandToHand replaces the handle in h by one to a duplicate of its contents. Until then copy
    // is only another name for table, so it must be assigned again from h before anything is done
    // to it.
    ASSERT_EQ(HandToHand(&h), noErr);
    copy = reinterpret_cast<CTabHandle>(h);
    // Gives the duplicate a seed of its own, so that a comparison of seeds alone cannot find the
    // two tables equal.
    CTabChanged(copy);
    ASSERT_NE((**copy).ctSeed, (**table).ctSeed);

    World src(4, MakeRect(0, 0, 1, 1), table);
    World same(4, MakeRect(0, 0, 1, 1), table);
    World equal(4, MakeRect(0, 0, 1, 1), copy);
    // Index 2 is the second of the two equal reds. A search by colour could as well answer with
    // entry 1.
    src.SetPixel(0, 0, 2);
    Rect r = MakeRect(0, 0, 1, 1);
    CopyBits(src.Bits(), same.Bits(), &r, &r, srcCopy, nullptr);
    CopyBits(src.Bits(), equal.Bits(), &r, &r, srcCopy, nullptr);
    EXPECT_EQ(same.Pixel(0, 0), 2u);
    EXPECT_EQ(equal.Pixel(0, 0), 2u);

    // A table of other colours maps by colour: index 2 of the source is white in a reversed grey table.
    CTabHandle reversed = GetCTable(36);
    // Entry i receives entry 15 - i of the other table, so the colours are the same sixteen but in
    // opposite order.
    for (int i = 0; i < 16; ++i)
        (**reversed).ctTable[i].rgb = (**table).ctTable[15 - i].rgb;
    CTabChanged(reversed);
    World other(4, MakeRect(0, 0, 1, 1), reversed);
    // Index 0 is white in the source table and sits at 15 - 0 = 15 in the reversed one, the index
    // expected below.
    src.SetPixel(0, 0, 0);
    CopyBits(src.Bits(), other.Bits(), &r, &r, srcCopy, nullptr);
    EXPECT_EQ(other.Pixel(0, 0), 15u);
    DisposeCTable(table);
    DisposeCTable(copy);
    DisposeCTable(reversed);
}

// Set bits of a 1-bit source stand for black and take the fore colour, clear bits stand for white
// and take the back colour. The colours are those of the current port, dst, so they are set after
// it is built.
TEST(CopyBits, ColourisesBooleanCopiesByForeAndBackColours)
{
    CTabHandle greys = GetCTable(40);
    World src1(1, MakeRect(0, 0, 2, 1));
    World srcGrey(8, MakeRect(0, 0, 1, 1), greys);
    // The test counts on srcGrey staying usable after the table it was built with has been
    // disposed of.
    DisposeCTable(greys);
    World dst(32, MakeRect(0, 0, 2, 1));
    // The second pixel stays 0, so one copy shows both the fore and the back colour.
    src1.SetPixel(0, 0, 1);
    srcGrey.SetPixel(0, 0, 127); // 65535 - 127 * 257 = 32896
    RGBColor red = { 0xFFFF, 0, 0 };
    RGBColor blue = { 0, 0, 0xFFFF };
    RGBForeColor(&red);
    RGBBackColor(&blue);
    Rect r = MakeRect(0, 0, 2, 1);
    CopyBits(src1.Bits(), dst.Bits(), &r, &r, srcCopy, nullptr);
    EXPECT_EQ(dst.Pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(dst.Pixel(1, 0), 0x0000FFu);

    // srcOr paints only the set bits, in the fore colour.
    dst.Fill(0x00FF00);
    BackColor(whiteColor);
    CopyBits(src1.Bits(), dst.Bits(), &r, &r, srcOr, nullptr);
    EXPECT_EQ(dst.Pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(dst.Pixel(1, 0), 0x00FF00u);

    // A grey between black on red keeps its level in red only.
    ForeColor(blackColor);
    RGBBackColor(&red);
    Rect one = MakeRect(0, 0, 1, 1);
    CopyBits(srcGrey.Bits(), dst.Bits(), &one, &one, srcCopy, nullptr);
    // The level 32896 is 0x8080, so its top byte 0x80 goes through in red, where the back colour
    // is full. Green and blue are 0 in both the fore and the back colour and stay 0 at any level.
    EXPECT_EQ(dst.Pixel(0, 0), 0x800000u);
    BackColor(whiteColor);
}

TEST(CopyBits, StretchesAndShrinksByNearestNeighbour)
{
    // The bounds start at (10, 20) and not at 0, so a copy that takes coordinates for offsets into
    // the pixels would read from the wrong place.
    World src(8, MakeRect(10, 20, 13, 21));
    World dst(8, MakeRect(0, 0, 6, 2));
    for (int h = 0; h < 3; ++h)
        src.SetPixel(10 + h, 20, UInt32(h + 1));
    Rect from = MakeRect(10, 20, 13, 21);
    Rect wide = MakeRect(0, 0, 6, 2);
    CopyBits(src.Bits(), dst.Bits(), &from, &wide, srcCopy, nullptr);
    // Three columns spread over six: column h reads source column h * 3 / 6, which is 0, 0, 1, 1,
    // 2, 2. The single source row serves both destination rows.
    const UInt32 doubled[] = { 1, 1, 2, 2, 3, 3 };
    for (int v = 0; v < 2; ++v) {
        for (int h = 0; h < 6; ++h)
            EXPECT_EQ(dst.Pixel(h, v), doubled[h]) << h << "," << v;
    }

    // Shrinking 6 -> 2 takes columns floor(x * 6 / 2): 0 and 3.
    World narrow(8, MakeRect(0, 0, 2, 1));
    // The former destination now becomes the source, with a different value in each column so that
    // the result tells which columns were taken.
    for (int h = 0; h < 6; ++h)
        dst.SetPixel(h, 0, UInt32(10 + h));
    Rect row = MakeRect(0, 0, 6, 1);
    Rect two = MakeRect(0, 0, 2, 1);
    CopyBits(dst.Bits(), narrow.Bits(), &row, &two, srcCopy, nullptr);
    EXPECT_EQ(narrow.Pixel(0, 0), 10u);
    EXPECT_EQ(narrow.Pixel(1, 0), 13u);
}

// Stretched copies at the depths the copier moves pixels without colour conversion, through a mask
// region whose rows differ, against each destination pixel's nearest source pixel copied one to one.
TEST(CopyBits, StretchedCopiesTakeTheNearestSourcePixelAtEveryDepth)
{
    // Three pairs of equal depth, where pixels move as they are, and one from 8 to 32 bits, where
    // each index is looked up.
    const struct {
        int srcDepth;
        int dstDepth;
    } depths[] = { { 8, 8 }, { 16, 16 }, { 32, 32 }, { 8, 32 } };
    const Rect froms[] = { MakeRect(1, 2, 8, 7), MakeRect(0, 0, 13, 9) }; // zoomed in, zoomed out
    const Rect to = MakeRect(2, 1, 19, 15);
    std::mt19937 random(11);
    RgnHandle mask = NewRgn();
    RgnHandle bar = NewRgn();
    // Together with the bar this gives three kinds of rows: columns 0 to 11 in rows 0 to 3,
    // columns 0 to 19 in rows 4 to 8, and columns 5 to 19 in rows 9 to 11. Rows below that are
    // empty.
    SetRectRgn(mask, 0, 0, 12, 9);
    SetRectRgn(bar, 5, 4, 20, 12);
    UnionRgn(mask, bar, mask);
    for (const auto& [srcDepth, dstDepth] : depths) {
        for (const Rect& from : froms) {
            World src(srcDepth, MakeRect(0, 0, 13, 9));
            // 32 is handled apart because shifting a 32-bit 1 by 32 is undefined, and because the
            // top byte of such a pixel holds no colour. At 16 bits the mask is 0xFFFF, so the
            // spare top bit takes part too.
            UInt32 pixelMask = srcDepth == 32 ? 0xFFFFFF : (1u << srcDepth) - 1;
            for (int v = 0; v < 9; ++v) {
                for (int h = 0; h < 13; ++h)
                    src.SetPixel(h, v, UInt32(random()) & pixelMask);
            }
            // An unscaled copy of the whole source at the destination's depth. The expected values
            // come from here, so any conversion between depths is already in them and the
            // comparison is about which source pixel was chosen.
            World same(dstDepth, MakeRect(0, 0, 13, 9));
            Rect all = MakeRect(0, 0, 13, 9);
            CopyBits(src.Bits(), same.Bits(), &all, &all, srcCopy, nullptr);
            World dst(dstDepth, MakeRect(0, 0, 21, 16));
            // A known value for the pixels that the stretched copy must leave alone.
            dst.Fill(7);
            CopyBits(src.Bits(), dst.Bits(), &from, &to, srcCopy, mask);
            for (int v = 0; v < 16; ++v) {
                for (int h = 0; h < 21; ++h) {
                    bool inside = h >= to.left && h < to.right && v >= to.top && v < to.bottom
                        && PtInRgn(Point { SInt16(v), SInt16(h) }, mask);
                    // Worked out for places outside the rectangle too, where the result may lie
                    // outside the source; it is used only when inside is true.
                    int sh = from.left + (h - to.left) * (from.right - from.left) / (to.right - to.left);
                    int sv = from.top + (v - to.top) * (from.bottom - from.top) / (to.bottom - to.top);
                    ASSERT_EQ(dst.Pixel(h, v), inside ? same.Pixel(sh, sv) : 7u)
                        << srcDepth << " -> " << dstDepth << " at " << h << "," << v;
                }
            }
        }
    }
    DisposeRgn(bar);
    DisposeRgn(mask);
}

// The source rectangle reaches one pixel beyond the 2 x 2 source on each side. Pixels with no
// source behind them must stay, instead of being filled or read from outside the map.
TEST(CopyBits, TouchesOnlyPixelsWhoseSourceLiesInsideTheSource)
{
    World src(32, MakeRect(0, 0, 2, 2));
    World dst(32, MakeRect(0, 0, 4, 4));
    src.Fill(0x112233);
    dst.Fill(0xABCDEF);
    Rect from = MakeRect(-1, -1, 3, 3);
    Rect to = MakeRect(0, 0, 4, 4);
    CopyBits(src.Bits(), dst.Bits(), &from, &to, srcCopy, nullptr);
    for (int v = 0; v < 4; ++v) {
        for (int h = 0; h < 4; ++h) {
            // The copy is one to one and shifted by 1, so destination column h reads source column
            // h - 1, which exists for 1 and 2 only. Rows work the same way.
            bool inside = h >= 1 && h <= 2 && v >= 1 && v <= 2;
            EXPECT_EQ(dst.Pixel(h, v), inside ? 0x112233u : 0xABCDEFu) << h << "," << v;
        }
    }

    // A pixel stretched far beyond the coordinate range still covers the whole destination.
    Rect pixel = MakeRect(1, 1, 2, 2);
    // 60000 pixels wide and high, more than a 16-bit coordinate can express, so widths have to be
    // computed in a wider type. Column 3 then reads 1 + 30003 * 1 / 60000 = 1, the one source
    // pixel.
    Rect huge = MakeRect(-30000, -30000, 30000, 30000);
    dst.Fill(0);
    src.SetPixel(1, 1, 0x445566);
    CopyBits(src.Bits(), dst.Bits(), &pixel, &huge, srcCopy, nullptr);
    EXPECT_EQ(dst.Pixel(0, 0), 0x445566u);
    EXPECT_EQ(dst.Pixel(3, 3), 0x445566u);
}

TEST(CopyBits, KeepsToTheMaskRegionAndTheCurrentPortsClip)
{
    // dst is built after src and is the current port, so ClipRect further down sets the clip of
    // dst.
    World src(32, MakeRect(0, 0, 4, 4));
    World dst(32, MakeRect(0, 0, 4, 4));
    src.Fill(0x000000);
    Rect all = MakeRect(0, 0, 4, 4);

    RgnHandle mask = NewRgn();
    SetRectRgn(mask, 1, 1, 3, 3);
    CopyBits(src.Bits(), dst.Bits(), &all, &all, srcCopy, mask);
    int changed = 0;
    for (int v = 0; v < 4; ++v) {
        for (int h = 0; h < 4; ++h)
            changed += dst.Pixel(h, v) == 0;
    }
    EXPECT_EQ(changed, 4);
    EXPECT_EQ(dst.Pixel(1, 1), 0u);

    // The clip of the current port limits copies into its own pixels only.
    dst.Fill(0xFFFFFF);
    Rect clip = MakeRect(0, 0, 1, 4);
    ClipRect(&clip);
    CopyBits(src.Bits(), dst.Bits(), &all, &all, srcCopy, nullptr);
    EXPECT_EQ(dst.Pixel(0, 3), 0u);
    EXPECT_EQ(dst.Pixel(1, 0), 0xFFFFFFu);
    // The colours change places for the copy in the other direction: src must turn black even at
    // column 3, which the clip of dst leaves out.
    src.Fill(0xFFFFFF);
    dst.Fill(0x000000);
    CopyBits(dst.Bits(), src.Bits(), &all, &all, srcCopy, nullptr);
    EXPECT_EQ(src.Pixel(3, 3), 0u) << "the clip of the current port does not limit copies elsewhere";
    DisposeRgn(mask);
}

TEST(CopyBits, CopiesWithinOneMapAsIfFromACopy)
{
    // The two rectangles overlap by two rows. Copying row by row from the top would read rows
    // already overwritten and leave 1, 1, 1, 1 where 1, 1, 2, 3 is expected.
    World w(8, MakeRect(0, 0, 1, 4));
    for (int v = 0; v < 4; ++v)
        w.SetPixel(0, v, UInt32(v + 1));
    Rect from = MakeRect(0, 0, 1, 3);
    Rect to = MakeRect(0, 1, 1, 4);
    CopyBits(w.Bits(), w.Bits(), &from, &to, srcCopy, nullptr);
    const UInt32 expected[] = { 1, 1, 2, 3 };
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(w.Pixel(0, v), expected[v]);
}

TEST(CopyBits, InvertsAMapOntoItselfAsIntoAnotherMap)
{
    std::mt19937 random(5);
    Rect all = MakeRect(0, 0, 21, 5);
    RgnHandle mask = NewRgn();
    RgnHandle bar = NewRgn();
    // With the bar this gives columns 0 to 8 in rows 0 and 1, all 21 columns in row 2, and columns
    // 3 to 20 in rows 3 and 4, so parts of the map have to stay as they were.
    SetRectRgn(mask, 0, 0, 9, 3);
    SetRectRgn(bar, 3, 2, 21, 5);
    UnionRgn(mask, bar, mask);
    for (int depth : { 16, 32 }) {
        World inPlace(depth, all);
        for (int v = 0; v < 5; ++v) {
            for (int h = 0; h < 21; ++h)
                inPlace.SetPixel(h, v, UInt32(random()) & (depth == 32 ? 0xFFFFFF : 0x7FFF));
        }
        World other(depth, all);
        // other starts with the same pixels, so that the two maps also agree outside the mask,
        // where neither inversion writes.
        CopyBits(inPlace.Bits(), other.Bits(), &all, &all, srcCopy, nullptr);
        // Has to come before the copy of inPlace onto itself, which changes the source that this
        // one reads.
        CopyBits(inPlace.Bits(), other.Bits(), &all, &all, notSrcCopy, mask);
        CopyBits(inPlace.Bits(), inPlace.Bits(), &all, &all, notSrcCopy, mask);
        for (int v = 0; v < 5; ++v) {
            for (int h = 0; h < 21; ++h)
                ASSERT_EQ(inPlace.Pixel(h, v), other.Pixel(h, v)) << depth << " at " << h << "," << v;
        }
    }
    DisposeRgn(bar);
    DisposeRgn(mask);
}

// Kept at namespace scope because a bottleneck procedure is a plain function pointer and cannot
// carry a counter with it. The test sets it back to 0 before it counts.
int gBitsCalls = 0;

// Stands in for the bits procedure of a port. It counts the call and hands it on to StdBits, so
// the pixels still arrive and the test can check them as well.
void CountingBits(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect, short mode, RgnHandle maskRgn)
{
    ++gBitsCalls;
    StdBits(srcBits, srcRect, dstRect, mode, maskRgn);
}

TEST(CopyBits, GoesThroughTheCurrentPortsBitsBottleneck)
{
    World src(32, MakeRect(0, 0, 1, 1));
    World other(32, MakeRect(0, 0, 1, 1));
    World dst(32, MakeRect(0, 0, 1, 1));
    CQDProcs procs;
    // Fills in all the procedures first, so that the record differs from the standard one only in
    // the entry replaced below.
    SetStdCProcs(&procs);
    EXPECT_EQ(procs.bitsProc, &StdBits);
    procs.bitsProc = NewQDBitsUPP(CountingBits);
    // dst is the current port, so its procedures are the ones consulted by both copies below,
    // although the second draws into other.
    SetPortGrafProcs(dst.Get(), &procs);
    src.SetPixel(0, 0, 0x123456);
    Rect r = MakeRect(0, 0, 1, 1);
    gBitsCalls = 0;
    CopyBits(src.Bits(), dst.Bits(), &r, &r, srcCopy, nullptr);
    CopyBits(src.Bits(), other.Bits(), &r, &r, srcCopy, nullptr);
    // Only the copy into the current port's own pixels goes through its procedure. The copy into
    // other still has to arrive, but without being counted.
    EXPECT_EQ(gBitsCalls, 1);
    EXPECT_EQ(dst.Pixel(0, 0), 0x123456u);
    EXPECT_EQ(other.Pixel(0, 0), 0x123456u);
    // procs is a local declared after dst and is destroyed before it, so the port must let go of
    // the pointer while the record still exists.
    SetPortGrafProcs(dst.Get(), nullptr);
}

TEST(CopyBits, CopyMaskAndCopyDeepMaskWeighByTheMask)
{
    World src(32, MakeRect(0, 0, 2, 1));
    // A new 1-bit world is clear, so only the pixel set below lets the source through.
    World mask1(1, MakeRect(0, 0, 2, 1));
    CTabHandle greys = GetCTable(40);
    World maskGrey(8, MakeRect(0, 0, 2, 1), greys);
    DisposeCTable(greys);
    World dst(32, MakeRect(0, 0, 2, 1));
    src.Fill(0xFFFFFF);
    dst.Fill(0x000000);
    mask1.SetPixel(1, 0, 1);
    Rect r = MakeRect(0, 0, 2, 1);
    CopyMask(src.Bits(), mask1.Bits(), dst.Bits(), &r, &r, &r);
    EXPECT_EQ(dst.Pixel(0, 0), 0x000000u);
    EXPECT_EQ(dst.Pixel(1, 0), 0xFFFFFFu);

    // Grey 127 of the mask is 32896 of 65535 white: the source gets the rest, 32639 -> 0x7F.
    dst.Fill(0x000000);
    maskGrey.SetPixel(0, 0, 127);
    // Index 0 is white in the grey table, and a white mask pixel gives the source no weight at
    // all, so the destination stays black.
    maskGrey.SetPixel(1, 0, 0);
    CopyDeepMask(src.Bits(), maskGrey.Bits(), dst.Bits(), &r, &r, &r, srcCopy, nullptr);
    EXPECT_EQ(dst.Pixel(0, 0), 0x7F7F7Fu);
    EXPECT_EQ(dst.Pixel(1, 0), 0x000000u);
}

// The scroll goes one pixel to the right within the rectangle: 1, 2, 3 move to columns 1 to 3, the
// 4 is pushed out, and column 0 is erased to the back colour, index 0. The update region must hold
// exactly the uncovered column.
TEST(CopyBits, ScrollRectMovesPixelsAndErasesWhatItUncovers)
{
    World w(8, MakeRect(0, 0, 4, 1));
    for (int h = 0; h < 4; ++h)
        w.SetPixel(h, 0, UInt32(h + 1));
    Rect r = MakeRect(0, 0, 4, 1);
    RgnHandle update = NewRgn();
    ScrollRect(&r, 1, 0, update);
    const UInt32 expected[] = { 0, 1, 2, 3 };
    for (int h = 0; h < 4; ++h)
        EXPECT_EQ(w.Pixel(h, 0), expected[h]);
    Rect box;
    GetRegionBounds(update, &box);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 1);
    DisposeRgn(update);
}

// Random depths, rectangles (partly outside both maps, scaled either way), modes, masks and regions:
// pixels outside the destination rectangle never change.
TEST(CopyBits, RandomCopiesStayInsideTheDestinationRectangle)
{
    std::mt19937 random(7);
    const int depths[] = { 1, 2, 4, 8, 16, 32 };
    const short modes[] = { srcCopy, srcOr, srcXor, srcBic, notSrcCopy, notSrcBic, blend, addPin, addOver, subPin,
        transparent, addMax, subOver, adMin, hilite, srcCopy | ditherCopy };
    // A number from 0 to n - 1. The value drawn is divided as unsigned, so the result is never
    // negative.
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    // Left and top lie between -6 and 17 and the sides are 1 to 20 long, so rectangles are never
    // empty but often stick out of the maps or miss them entirely.
    auto randomRect = [&]() {
        int left = pick(24) - 6;
        int top = pick(24) - 6;
        return MakeRect(left, top, left + 1 + pick(20), top + 1 + pick(20));
    };
    for (int round = 0; round < 300; ++round) {
        World src(depths[pick(6)], MakeRect(0, 0, 13, 9));
        World mask(depths[pick(6)], MakeRect(0, 0, 7, 5));
        World dst(depths[pick(6)], MakeRect(0, 0, 11, 10));
        for (int v = 0; v < 9; ++v) {
            for (int h = 0; h < 13; ++h)
                src.SetPixel(h, v, UInt32(random()));
        }
        for (int v = 0; v < 5; ++v) {
            for (int h = 0; h < 7; ++h)
                mask.SetPixel(h, v, UInt32(random()));
        }
        for (int v = 0; v < 10; ++v) {
            for (int h = 0; h < 11; ++h)
                dst.SetPixel(h, v, UInt32(random()) & (GetPixDepth(dst.Map()) == 32 ? 0xFFFFFF : 0x7FFF));
        }
        // Read back from the map instead of being kept from the random values, because a shallow
        // map stores only part of what SetPixel is given.
        std::vector<UInt32> before;
        for (int v = 0; v < 10; ++v) {
            for (int h = 0; h < 11; ++h)
                before.push_back(dst.Pixel(h, v));
        }
        Rect from = randomRect();
        Rect to = randomRect();
        Rect maskRect = randomRect();
        RgnHandle rgn = NewRgn();
        // The corners are independent, so right can be at or left of left, and bottom at or above
        // top. SetRectRgn then makes the region empty, which is one more case to go through.
        SetRectRgn(rgn, short(pick(12)), short(pick(12)), short(pick(12)), short(pick(12)));
        // The argument is the number of entries in modes and has to change along with them.
        short mode = modes[pick(16)];
        // One round in three goes through a mask map. The rest use CopyBits, with a region in odd
        // rounds and with none in even ones.
        if (round % 3 == 0)
            CopyDeepMask(src.Bits(), mask.Bits(), dst.Bits(), &from, &maskRect, &to, mode, rgn);
        else
            CopyBits(src.Bits(), dst.Bits(), &from, &to, mode, round % 2 ? rgn : nullptr);
        for (int v = 0; v < 10; ++v) {
            for (int h = 0; h < 11; ++h) {
                bool inside = h >= to.left && h < to.right && v >= to.top && v < to.bottom;
                if (!inside) {
                    // Pixels were pushed row by row, 11 to a row, so pixel (h, v) is at v * 11 +
                    // h.
                    ASSERT_EQ(dst.Pixel(h, v), before[size_t(v * 11 + h)]) << "round " << round;
                }
            }
        }
        DisposeRgn(rgn);
    }
}

// Plain copies of direct pixels at one size, into a map that is not the port's and into the port's own under a
// rectangular clip, between maps whose bounds do not start at 0 and whose rows are wider than their pixels, with
// rectangles partly outside both maps: each pixel inside comes from its source pixel, every other one stays.
TEST(CopyBits, PlainCopiesMoveEachPixelWithinBothMaps)
{
    std::mt19937 random(3);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    for (int round = 0; round < 200; ++round) {
        const int depth = round % 2 ? 32 : 16;
        const UInt32 mask = depth == 32 ? 0xFFFFFF : 0x7FFF;
        World dst(depth, MakeRect(-3, 2, 30, 9));
        World src(depth, MakeRect(5, -4, 26, 7));
        // Rounds 0 and 1 of each four copy into the port and 2 and 3 do not, while the depth
        // alternates with each round, so both depths are tried both ways.
        const bool intoPort = round % 4 < 2;
        // src was built last and is current until this point. In the other rounds it stays so, and
        // dst is a map that does not belong to the port.
        if (intoPort)
            dst.MakeCurrent();
        // Right and bottom lie beyond the edges of dst, so only the left and top sides of the clip
        // can cut anything off.
        Rect clip = MakeRect(pick(20) - 5, pick(10), 40, 12);
        if (intoPort)
            ClipRect(&clip);
        for (int v = -4; v < 7; ++v)
            for (int h = 5; h < 26; ++h)
                src.SetPixel(h, v, UInt32(random()) & mask);
        for (int v = 2; v < 9; ++v)
            for (int h = -3; h < 30; ++h)
                dst.SetPixel(h, v, UInt32(random()) & mask);
        std::vector<UInt32> before;
        for (int v = 2; v < 9; ++v)
            for (int h = -3; h < 30; ++h)
                before.push_back(dst.Pixel(h, v));
        const int width = 1 + pick(30), height = 1 + pick(12);
        // Only the top left corners of these two are used; fromRect and toRect add the common
        // width and height to them, which keeps the copy at one size.
        const Rect from = MakeRect(pick(30), pick(12) - 6, 0, 0);
        const Rect to = MakeRect(pick(36) - 6, pick(12), 0, 0);
        const Rect fromRect = MakeRect(from.left, from.top, from.left + width, from.top + height);
        const Rect toRect = MakeRect(to.left, to.top, to.left + width, to.top + height);
        CopyBits(src.Bits(), dst.Bits(), &fromRect, &toRect, srcCopy, nullptr);
        long differences = 0;
        for (int v = 2; v < 9; ++v) {
            for (int h = -3; h < 30; ++h) {
                // At one size the source pixel is found by shifting by the distance between the
                // two corners. It may lie outside the source, which the next condition rules out
                // before it is read.
                const int sh = h - toRect.left + fromRect.left, sv = v - toRect.top + fromRect.top;
                const bool copied = h >= toRect.left && h < toRect.right && v >= toRect.top && v < toRect.bottom
                    && sh >= 5 && sh < 26 && sv >= -4 && sv < 7
                    && (!intoPort || (h >= clip.left && h < clip.right && v >= clip.top && v < clip.bottom));
                // Rows of dst hold 33 pixels and start at column -3, row 2, so the first pixel
                // (-3, 2) is at index 0 and (0, 3) at 33 + 3 = 36.
                const UInt32 expected = copied ? src.Pixel(sh, sv) : before[size_t((v - 2) * 33 + h + 3)];
                differences += dst.Pixel(h, v) != expected;
            }
        }
        ASSERT_EQ(differences, 0) << "round " << round;
    }
}

TEST(CopyBits, RefusesMalformedMapsWithoutTouchingPixels)
{
    World dst(32, MakeRect(0, 0, 2, 1));
    dst.Fill(0xABCDEF);
    Rect r = MakeRect(0, 0, 2, 1);
    UInt32 pixels[2] = { 0, 0 };
    // A copy of the record, so that spoiling its fields leaves the map of dst itself intact. The
    // bounds stay those of dst, 2 x 1 pixels.
    PixMap bad = **GetGWorldPixMap(dst.Get());
    bad.pmExt = nullptr;
    // The pixels behind the bad map are 0, so a copy made in spite of the error would show as a
    // change from 0xABCDEF.
    bad.baseAddr = reinterpret_cast<Ptr>(pixels);

    // No pixel map has 3 bits a pixel. The other fields are still in order, so this alone has to
    // be refused.
    bad.pixelSize = 3;
    CopyBits(reinterpret_cast<BitMap*>(&bad), dst.Bits(), &r, &r, srcCopy, nullptr);
    EXPECT_EQ(QDError(), paramErr);
    // The depth is made valid again so that the row length is the only thing wrong in the next
    // call.
    bad.pixelSize = 32;
    // The top bit marks the record as a PixMap and not a BitMap. The remaining 4 bytes hold one
    // 32-bit pixel where the bounds ask for two, 8 bytes.
    bad.rowBytes = SInt16(0x8000 | 4); // too short for two 32-bit pixels
    CopyBits(reinterpret_cast<BitMap*>(&bad), dst.Bits(), &r, &r, srcCopy, nullptr);
    EXPECT_EQ(QDError(), paramErr);
    CopyBits(nullptr, dst.Bits(), &r, &r, srcCopy, nullptr);
    EXPECT_EQ(QDError(), paramErr);
    EXPECT_EQ(dst.Pixel(0, 0), 0xABCDEFu);
    EXPECT_EQ(dst.Pixel(1, 0), 0xABCDEFu);
}

} // namespace

namespace {

// Random 32-bit pixels over a whole world.
void Scramble(const World& world, std::mt19937& random)
{
    // Writes the pixels directly, as 32-bit words, so the world has to be 32 bits deep. The unused
    // top byte gets noise too. One value is drawn for each pixel, so worlds of equal size filled
    // from equal generator states become equal.
    const Rect b = world.Bounds();
    auto* base = reinterpret_cast<UInt8*>(GetPixBaseAddr(world.Map()));
    for (int v = 0; v < b.bottom - b.top; ++v) {
        // The step from row to row is taken from the map, since a row may be longer than its
        // pixels need.
        auto* row = reinterpret_cast<UInt32*>(base + long(v) * GetPixRowBytes(world.Map()));
        for (int h = 0; h < b.right - b.left; ++h)
            row[h] = UInt32(random());
    }
}

// Lists the pixels row by row from the top left of the bounds. Two lists can be compared directly
// when the worlds have the same bounds, and a position divided by the width gives the row.
std::vector<UInt32> PixelsOf(const World& world)
{
    std::vector<UInt32> pixels;
    const Rect b = world.Bounds();
    for (int v = b.top; v < b.bottom; ++v) {
        for (int h = b.left; h < b.right; ++h)
            pixels.push_back(world.Pixel(h, v));
    }
    return pixels;
}

} // namespace

// A copy into the current port under a rectangular clip is laid on the rectangle without a region: it must leave
// what the same copy into another map leaves through a mask region of that rectangle, in every mode, stretched or
// not, through a mask map or not.
TEST(CopyBits, RectangularClipsLeaveWhatTheSameRegionLeaves)
{
    std::mt19937 random(11);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const short modes[] = { srcCopy, srcOr, srcXor, srcBic, notSrcCopy, blend, addPin, addOver, subPin, transparent,
        addMax, adMin, hilite };
    const int depths[] = { 8, 16, 32 };
    for (int round = 0; round < 150; ++round) {
        World src(depths[pick(3)], MakeRect(0, 0, 12, 9));
        World mask(32, MakeRect(0, 0, 12, 9));
        const int dstDepth = depths[pick(3)];
        // The order of these two matters: viaClip is built last and is the current port, so the
        // clip set below cuts copies into it but not those into viaRegion.
        World viaRegion(dstDepth, MakeRect(0, 0, 10, 8));
        World viaClip(dstDepth, MakeRect(0, 0, 10, 8)); // the current port
        for (int v = 0; v < 9; ++v) {
            for (int h = 0; h < 12; ++h) {
                src.SetPixel(h, v, UInt32(random()));
                mask.SetPixel(h, v, UInt32(random()) & 0xFFFFFF);
            }
        }
        for (int v = 0; v < 8; ++v) {
            for (int h = 0; h < 10; ++h) {
                const UInt32 pixel = UInt32(random()) & (dstDepth == 32 ? 0xFFFFFF : 0x7FFF);
                // Both destinations get the same value, since modes such as blend and srcXor make
                // the result depend on what was there.
                viaRegion.SetPixel(h, v, pixel);
                viaClip.SetPixel(h, v, pixel);
            }
        }
        const Rect from = MakeRect(pick(4), pick(4), 5 + pick(8), 5 + pick(5));
        // Starts up to one pixel outside the destination and can end one beyond it, while the
        // source rectangle stays inside its map. The sizes are drawn separately, so most copies
        // are stretched.
        const Rect to = MakeRect(pick(4) - 1, pick(4) - 1, 4 + pick(8), 4 + pick(6));
        // Left can come out greater than right, for example 5 and 3, so an empty clip is among the
        // cases.
        const Rect clip = MakeRect(pick(6), pick(5), 3 + pick(9), 3 + pick(7));
        // 13 is the number of entries in modes and has to follow them.
        const short mode = modes[pick(13)];
        const bool masked = round % 3 == 0;
        ClipRect(&clip);
        RgnHandle rgn = NewRgn();
        // The very rectangle that is the port's clip, now as a region for the copy that is not
        // clipped.
        RectRgn(rgn, &clip);
        // Every other round both copies go through a mask region of two rectangles (an L, a cross or two apart),
        // that of the clipped one cut by the port's clip as it is laid, the other's intersected with it first.
        RgnHandle shape = nullptr;
        // In even rounds shape stays null, and the clipped copy then has nothing but the port's
        // clip to limit it.
        if (round % 2 == 1) {
            shape = NewRgn();
            RgnHandle second = NewRgn();
            SetRectRgn(shape, short(pick(6) - 1), short(pick(5) - 1), short(2 + pick(10)), short(2 + pick(8)));
            SetRectRgn(second, short(pick(6) - 1), short(pick(5) - 1), short(2 + pick(10)), short(2 + pick(8)));
            UnionRgn(shape, second, shape);
            // The intersection goes into rgn and leaves shape whole, because the copy into viaClip
            // takes the uncut shape.
            SectRgn(shape, rgn, rgn);
            DisposeRgn(second);
        }
        if (masked) {
            CopyDeepMask(src.Bits(), mask.Bits(), viaClip.Bits(), &from, &from, &to, mode, shape);
            CopyDeepMask(src.Bits(), mask.Bits(), viaRegion.Bits(), &from, &from, &to, mode, rgn);
        } else {
            CopyBits(src.Bits(), viaClip.Bits(), &from, &to, mode, shape);
            CopyBits(src.Bits(), viaRegion.Bits(), &from, &to, mode, rgn);
        }
        DisposeRgn(rgn);
        if (shape)
            DisposeRgn(shape);
        ASSERT_EQ(PixelsOf(viaClip), PixelsOf(viaRegion)) << "round " << round << " mode " << mode;
    }
}

// A stack of copies leaves what the copies made one after the other leave: over a destination of noise (which a
// blend at the bottom keeps showing through, row by row even where the rows repeat), stretched and shrunk,
// and when the copies cannot share rows because one reaches elsewhere.
TEST(CopyStack, LeavesWhatTheCopiesOneAfterTheOtherLeave)
{
    struct Case {
        const char* name;
        // Both copies read the same source rectangle. The bottom one goes to dstRect and the top
        // one to otherDstRect, which differs only in the last case, where the copies cannot share
        // rows.
        Rect srcRect, dstRect, otherDstRect;
        short bottomMode;
    };
    const Case cases[] = {
        { "stretched over a blended bottom", MakeRect(0, 0, 9, 7), MakeRect(-3, 2, 37, 30), MakeRect(-3, 2, 37, 30),
            blend },
        { "stretched over a copied bottom", MakeRect(1, 1, 9, 7), MakeRect(0, 0, 33, 25), MakeRect(0, 0, 33, 25),
            srcCopy },
        { "shrunk", MakeRect(0, 0, 13, 11), MakeRect(2, 3, 7, 9), MakeRect(2, 3, 7, 9), transparent },
        { "copies that reach elsewhere", MakeRect(0, 0, 13, 11), MakeRect(0, 0, 26, 22), MakeRect(4, 4, 20, 20),
            blend },
    };
    for (const Case& c : cases) {
        std::mt19937 random(21);
        World bottom(32, MakeRect(0, 0, 13, 11)), top(32, MakeRect(0, 0, 13, 11));
        World stacked(32, MakeRect(-4, -2, 40, 36)), oneByOne(32, MakeRect(-4, -2, 40, 36));
        for (const World* world : { &bottom, &top, &stacked })
            Scramble(*world, random);
        // The same seed and the same order of worlds as above, so bottom and top get the pixels
        // they already had and oneByOne starts with the same noise as stacked.
        std::mt19937 again(21);
        for (const World* world : { &bottom, &top, &oneByOne })
            Scramble(*world, again);
        // The requests hold a pointer to this, so it has to live until the last copy is made.
        const toolbox::CopyColors colors
            = { { 0, 0, 0 }, { 0xFFFF, 0xFFFF, 0xFFFF }, { 0x4000, 0x9000, 0xC000 }, { 0, 0, 0 } };
        // Builds the same two requests for either destination. The order in the list is the order
        // of laying: the blend at index 1 mixes with what the request at index 0 has left.
        auto requests = [&](const World& dst) {
            std::vector<toolbox::CopyRequest> list(2);
            list[0] = { .src = bottom.Bits(),
                .dst = dst.Bits(),
                .srcRect = c.srcRect,
                .dstRect = c.dstRect,
                .mode = c.bottomMode,
                .colors = &colors };
            list[1] = { .src = top.Bits(),
                .dst = dst.Bits(),
                .srcRect = c.srcRect,
                .dstRect = c.otherDstRect,
                .mode = blend,
                .colors = &colors };
            return list;
        };
        // All requests go in at once here, while the loop below makes one call for each. An error
        // stops the test before the pixels are compared.
        ASSERT_EQ(toolbox::PixelCopier::CopyStack(requests(stacked)), noErr) << c.name;
        for (const toolbox::CopyRequest& request : requests(oneByOne))
            ASSERT_EQ(toolbox::PixelCopier::Copy(request), noErr) << c.name;
        EXPECT_EQ(PixelsOf(stacked), PixelsOf(oneByOne)) << c.name;
    }
}

// Large copies are laid by several threads in pieces of rows. Through a mask region with holes, for each way a
// row can be laid (moved, gathered, looked up, inverted, blended, through the converter) and for a stretch within
// one map, what they leave is what one thread leaves.
TEST(CopyBits, ThreadsLeaveWhatOneThreadLeaves)
{
    struct Case {
        const char* name;
        int srcDepth;
        short mode;
        Rect srcRect, dstRect;
        // When true the copy reads from the destination map itself, and src is left unused.
        bool withinOneMap = false;
    };
    // 300000 pixels, a size meant to be split among threads; a small copy might never be split.
    const Rect whole = MakeRect(0, 0, 600, 500);
    const Case cases[] = {
        { "moved", 32, srcCopy, whole, whole },
        { "stretched, rows repeated", 32, srcCopy, MakeRect(10, 20, 370, 310), MakeRect(-5, -7, 610, 505) },
        { "8-bit looked up", 8, srcCopy, MakeRect(0, 0, 250, 230), whole },
        { "inverted", 32, notSrcCopy, whole, whole },
        { "blended, shrunk", 32, blend, MakeRect(0, 0, 600, 500), MakeRect(30, 40, 590, 470) },
        { "16-bit converted", 16, srcCopy, whole, whole },
        { "stretched within one map", 32, srcCopy, MakeRect(100, 50, 400, 300), whole, true },
    };
    RgnHandle mask = NewRgn();
    RgnHandle hole = NewRgn();
    SetRectRgn(mask, 0, 0, 600, 500);
    // The second hole takes out row 250 completely, so one row in the middle has no span at all.
    // The other two make rows of two or three spans, and the mask differs between the pieces that
    // threads work on.
    for (const Rect& r : { MakeRect(50, 60, 200, 100), MakeRect(0, 250, 600, 251), MakeRect(300, 10, 320, 480) }) {
        RectRgn(hole, &r);
        DiffRgn(mask, hole, mask);
    }
    const toolbox::CopyColors colors
        = { { 0, 0, 0 }, { 0xFFFF, 0xFFFF, 0xFFFF }, { 0x3000, 0x8000, 0xD000 }, { 0, 0, 0 } };
    for (const Case& c : cases) {
        // Does the whole job for a given number of workers and returns the pixels. Both worlds are
        // built again from the same seed, so two calls differ in the number of workers only.
        auto draw = [&](int workers) {
            std::mt19937 random(31);
            World src(c.srcDepth, whole), dst(32, whole);
            for (int v = 0; v < 500; ++v) {
                for (int h = 0; h < 600; ++h) {
                    src.SetPixel(h, v, UInt32(random()));
                    dst.SetPixel(h, v, UInt32(random()));
                }
            }
            // With a single map the rectangle read lies inside the one written, so a thread could
            // overwrite pixels that another piece still has to read.
            const World& from = c.withinOneMap ? dst : src;
            toolbox::CopyRequest request { .src = from.Bits(),
                .dst = dst.Bits(),
                .srcRect = c.srcRect,
                .dstRect = c.dstRect,
                .mode = c.mode,
                .maskRgn = mask,
                .colors = &colors };
            toolbox::SetParallelWorkers(workers);
            // This is an expectation and not an assertion because the lambda returns a value, and
            // a fatal assertion of Google Test can only return from a void function.
            EXPECT_EQ(toolbox::PixelCopier::Copy(request), noErr) << c.name;
            // The number of workers is a setting that outlasts the copy, so it is set back here
            // before any other test runs with it.
            toolbox::SetParallelWorkers(0);
            return PixelsOf(dst);
        };
        const std::vector<UInt32> serial = draw(1), threaded = draw(4);
        // Both lists come from worlds of the same size, which this form of mismatch relies on, as
        // it is not told where the second list ends.
        const auto differs = std::mismatch(serial.begin(), serial.end(), threaded.begin());
        // With no difference the position equals the length of the list. Otherwise it names the
        // pixel: position 1205 is column 5 of row 2.
        EXPECT_EQ(differs.first - serial.begin(), long(serial.size())) << c.name << ": the first pixel that differs";
    }
    DisposeRgn(hole);
    DisposeRgn(mask);
}

// A copy through a mask region whose rows hold a few spans or many (a comb of one-pixel teeth, half of them cut
// off halfway down, within a port clipped by a rectangle and with no port) changes exactly the pixels of the region
// within the clip to the source's.
TEST(CopyBits, MaskRegionsOfFewAndManySpansARowLeaveTheirPixels)
{
    for (int teeth : { 3, 31, 33, 60 }) {
        for (bool clipped : { false, true }) {
            // Braces are used because the seed is a conversion from teeth; each tooth count gets
            // its own but repeatable pixels.
            std::mt19937 random { unsigned(teeth) };
            const Rect bounds = MakeRect(0, 0, 130, 12);
            // before is built last and is the current port, so without the MakeCurrent below the
            // copy goes into a map that is not the port's.
            World src(32, bounds), dst(32, bounds), before(32, bounds);
            for (int v = 0; v < 12; ++v) {
                for (int h = 0; h < 130; ++h) {
                    src.SetPixel(h, v, UInt32(random()) & 0xFFFFFF);
                    const UInt32 old = UInt32(random()) & 0xFFFFFF;
                    dst.SetPixel(h, v, old);
                    before.SetPixel(h, v, old);
                }
            }
            RgnHandle comb = NewRgn();
            RgnHandle tooth = NewRgn();
            for (int i = 0; i < teeth; ++i) {
                // Tooth i is column 2 * i + 1, so neighbours never touch and each stays a span of
                // its own; with 60 teeth the last is column 119. Odd teeth end above row 6 and
                // even ones above row 11, so 33 teeth give rows of 33 spans and then rows of 17.
                SetRectRgn(tooth, short(2 * i + 1), 1, short(2 * i + 2), short(i % 2 ? 6 : 11));
                UnionRgn(comb, tooth, comb);
            }
            // Without a clip this is the whole map, so the same condition below serves both cases.
            const Rect clip = clipped ? MakeRect(5, 2, 100, 9) : bounds;
            // Into the current port the copy is clipped; before is current otherwise.
            if (clipped) {
                dst.MakeCurrent();
                ClipRect(&clip);
            }
            CopyBits(src.Bits(), dst.Bits(), &bounds, &bounds, srcCopy, comb);
            for (int v = 0; v < 12; ++v) {
                for (int h = 0; h < 130; ++h) {
                    const bool inside = PtInRgn(Point { short(v), short(h) }, comb) && h >= clip.left && h < clip.right
                        && v >= clip.top && v < clip.bottom;
                    ASSERT_EQ(dst.Pixel(h, v), inside ? src.Pixel(h, v) : before.Pixel(h, v))
                        << teeth << " teeth, clipped " << clipped << ", at " << h << "," << v;
                }
            }
            DisposeRgn(tooth);
            DisposeRgn(comb);
        }
    }
}

// Copies of a map onto itself, moved up, down, sideways and both, through a region of several spans a row and a
// rectangle, at the depths whose rows move whole and one whose rows do not: what a copy from a copy of the map
// leaves.
TEST(CopyBits, MovesWithinOneMapLeaveWhatACopyFromACopyLeaves)
{
    const struct {
        // Positive values move right and down. All moves are smaller than the 22 x 24 rectangle,
        // so source and destination overlap each time.
        int dh, dv;
    } moves[] = { { 0, 3 }, { 0, -3 }, { 5, 0 }, { -5, 0 }, { 4, 2 }, { -2, -7 }, { 0, 1 } };
    for (int depth : { 8, 16, 32, 4 }) {
        for (const auto& move : moves) {
            for (bool spans : { false, true }) {
                std::mt19937 random(17);
                // Two worlds with the same pixels: world is copied onto itself, while copy stays
                // untouched as the source for the expected result.
                World world(depth, MakeRect(0, 0, 30, 40)), copy(depth, MakeRect(0, 0, 30, 40));
                for (int v = 0; v < 40; ++v) {
                    for (int h = 0; h < 30; ++h) {
                        UInt32 value = UInt32(random());
                        world.SetPixel(h, v, value);
                        copy.SetPixel(h, v, value);
                    }
                }
                World expected(depth, MakeRect(0, 0, 30, 40));
                const Rect all = world.Bounds();
                // The expected picture begins as the map before the move, because pixels outside
                // the region or the destination rectangle have to keep their values.
                CopyBits(world.Bits(), expected.Bits(), &all, &all, srcCopy, nullptr);
                RgnHandle area = NewRgn();
                RgnHandle piece = NewRgn();
                SetRectRgn(area, 2, 2, 26, 36);
                if (spans) {
                    // Takes columns 16 to 18 out over the full height, which splits each row of
                    // the region into columns 2 to 15 and 19 to 25.
                    SetRectRgn(piece, 16, 0, 19, 40);
                    DiffRgn(area, piece, area);
                }
                Rect from = MakeRect(3, 8, 25, 32);
                Rect to = from;
                OffsetRect(&to, short(move.dh), short(move.dv));
                CopyBits(copy.Bits(), expected.Bits(), &from, &to, srcCopy, area);
                // Moved down by 3, row 11 is the target of row 8 and also the source of row 14, so
                // it has to be read before it is written. A move up or sideways asks for another
                // order, and the moves above go through them in turn.
                CopyBits(world.Bits(), world.Bits(), &from, &to, srcCopy, area);
                for (int v = 0; v < 40; ++v) {
                    for (int h = 0; h < 30; ++h)
                        ASSERT_EQ(world.Pixel(h, v), expected.Pixel(h, v))
                            << depth << "-bit, moved " << move.dh << "," << move.dv << (spans ? " in spans" : "")
                            << " at " << h << "," << v;
                }
                DisposeRgn(piece);
                DisposeRgn(area);
            }
        }
    }
}
