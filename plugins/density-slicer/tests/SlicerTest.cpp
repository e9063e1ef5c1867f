// The level slicer: masks of 8-bit, 32-bit and deep-grey images against a numpy slicer, the edge cases of its
// ranges, its settings record against Python's struct, and the user data it leaves on a layer.

#include "shared/analysis/CGWorldSlicer.h"

#include "ImageOpsTestSupport.h"
#include "foundation/CHandleStream.h"
#include "foundation/CVariable.h"
#include "foundation/StreamMakers.h"
#include "image/tests/LayerTestSupport.h"
#include "support/FailureOf.h"
#include "support/NumpyScript.h"
#include "toolbox/base/PixelComponents.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace {

using Bits = std::vector<UInt8>;

// A width of 37 leaves the last byte of a 1-bit row part filled (four bytes and five bits), so row
// ends inside a byte are covered by the cases at this size.
constexpr short kWidth = 37, kHeight = 11;

Rect Bounds(short width = kWidth, short height = kHeight)
{
    // A Rect is top, left, bottom, right, so the height goes before the width.
    return Rect { 0, 0, height, width };
}

std::unique_ptr<CGWorld> MakeMask(short width = kWidth, short height = kHeight)
{
    const Rect bounds = Bounds(width, height);
    auto mask = std::make_unique<CGWorld>(&bounds, 1, nullptr, 0);
    // Cleared so that a pixel the slicer leaves alone reads as 0. The tests of regions and of
    // failing calls count on this.
    mask->Clear();
    return mask;
}

// The pixels of an image row after row, one entry each, in the order SetValues takes them, so
// results can be compared by position.
Bits BitsOf(const CGWorld& image)
{
    Rect b;
    image.GetSize(&b);
    Bits bits;
    for (long y = 0; y < b.bottom - b.top; ++y)
        for (long x = 0; x < b.right - b.left; ++x)
            bits.push_back(UInt8(image.GetIndexValueOfPixel(x, y)));
    return bits;
}

// Slices the whole source at its own size into a mask made for this call, so no bit from an
// earlier case can pass for a result. Without a region the slicer gets nullptr.
Bits Slice(CGWorldSlicer& slicer, const CGWorld& source, RgnHandle region = nullptr)
{
    Rect bounds;
    source.GetSize(&bounds);
    auto mask = MakeMask(bounds.right - bounds.left, bounds.bottom - bounds.top);
    slicer.SliceCopy(&source, mask.get(), &bounds, &bounds, region);
    return BitsOf(*mask);
}

Bits BitsFromText(const std::string& text)
{
    Bits bits;
    // Characters other than the two digits are dropped, so line ends do no harm, and an empty line
    // gives an empty mask that matches no image.
    for (char c : text)
        if (c == '0' || c == '1')
            bits.push_back(UInt8(c - '0'));
    return bits;
}

// The colours of pixels whose components sit near the bounds the cases use, and a few pure and grey ones.
std::vector<UInt32> TestColours(size_t count, unsigned seed)
{
    // The fixed seed repeats the same colours on each run. The expected masks are computed from
    // these same colours, so no result is tied to one library's random sequence.
    std::mt19937 random(seed);
    const UInt32 levels[] = { 0x00, 0x01, 0x7F, 0x80, 0x81, 0xC0, 0xFE, 0xFF };
    std::uniform_int_distribution<int> pick(0, 9), any(0, 255);
    // Draws 0 to 7 take the level of that number and 8 or 9 take a random byte, so about four
    // components in five lie at or beside a bound.
    auto component = [&] {
        const int p = pick(random);
        return p < 8 ? levels[p] : UInt32(any(random));
    };
    std::vector<UInt32> colours(count);
    for (size_t i = 0; i < count; ++i) {
        // All three components are drawn even for a grey pixel, which then uses the red one three
        // times. Greys need their own share because HSI mode treats them by a separate rule.
        const UInt32 r = component(), g = component(), b = component();
        colours[i] = i % 7 == 0 ? toolbox::Pixel32(r, r, r) : toolbox::Pixel32(r, g, b);
    }
    return colours;
}

// One setting of the slicer. Mode 0 tests the first three ranges and mode 1 the last three, so the
// rows a mode does not use can stay 0, 0 in the table.
struct RangeCase {
    short mode;
    UInt16 bounds[6][2]; // red, green, blue, hue, saturation, intensity
};

// Sets the mode and all six ranges, so nothing of a case depends on the slicer's defaults. The
// order of the rows must stay that of the table and of the Python slicer, which finds them by
// index.
void Apply(CGWorldSlicer& slicer, const RangeCase& c)
{
    slicer.SetMode(c.mode);
    slicer.SetRedRange(c.bounds[0][0], c.bounds[0][1]);
    slicer.SetGreenRange(c.bounds[1][0], c.bounds[1][1]);
    slicer.SetBlueRange(c.bounds[2][0], c.bounds[2][1]);
    slicer.SetHueRange(c.bounds[3][0], c.bounds[3][1]);
    slicer.SetSatRange(c.bounds[4][0], c.bounds[4][1]);
    slicer.SetIntRange(c.bounds[5][0], c.bounds[5][1]);
}

constexpr UInt16 kAll[2] = { 0, 0xFFFF };

// Only high bytes count: 0x7F12 to 0xC0FF takes components 0x7F to 0xC0. A minimum above its
// maximum, as in 0xC000 to 0x1000, takes nothing. In mode 1 a saturation minimum of 0x00FF has
// high byte 0 and lets greys in, while 0x0100 shuts them out. The hue range 0xF000 to 0x1000 does
// not wrap, so that case passes greys alone.
const RangeCase kCases[] = {
    { 0, { { 0, 0xFFFF }, { 0, 0xFFFF }, { 0, 0xFFFF }, { 0, 0xFFFF }, { 0, 0xFFFF }, { 0, 0xFFFF } } },
    { 0, { { 0x8000, 0x80FF }, { 0, 0xFFFF }, { 0x8000, 0x80FF }, { 0, 0 }, { 0, 0 }, { 0, 0 } } },
    { 0, { { 0x7F12, 0xC0FF }, { 0x0100, 0xFE00 }, { 0x0000, 0x8000 }, { 0, 0 }, { 0, 0 }, { 0, 0 } } },
    { 0, { { 0xC000, 0x1000 }, { 0, 0xFFFF }, { 0, 0xFFFF }, { 0, 0 }, { 0, 0 }, { 0, 0 } } },
    { 1, { { 0, 0 }, { 0, 0 }, { 0, 0 }, { 0x1000, 0x9000 }, { 0x00FF, 0xFFFF }, { 0x2000, 0xF0FF } } },
    { 1, { { 0, 0 }, { 0, 0 }, { 0, 0 }, { 0x0000, 0x2A00 }, { 0x0100, 0xFFFF }, { 0, 0xFFFF } } },
    { 1, { { 0, 0 }, { 0, 0 }, { 0, 0 }, { 0xF000, 0x1000 }, { 0, 0xFFFF }, { 0, 0xFFFF } } },
    { 1, { { 0, 0 }, { 0, 0 }, { 0, 0 }, { 0xAAAA, 0xAAAA }, { 0x8000, 0xFFFF }, { 0x8000, 0xFFFF } } },
};

// numpy's slicer over widened colours (byte x 257), on high bytes with inclusive bounds.
const char* const kNumpySlicer = R"(
def hb(a): return np.asarray(a, dtype=np.int64) & 0xFF00
def inr(c, lo, hi): return (hb(c) >= hb(lo)) & (hb(c) <= hb(hi))
def hsv(r, g, b):
    r, g, b = (np.asarray(x, dtype=np.float64) for x in (r, g, b))
    mx = np.maximum(np.maximum(r, g), b); mn = np.minimum(np.minimum(r, g), b); d = mx - mn
    with np.errstate(divide='ignore', invalid='ignore'):
        sat = np.where(mx > 0, np.trunc(d / mx * 65535.0), 0)
        h = np.where(mx == r, ((g - b) / d) / 6, np.where(mx == g, ((b - r) / d + 2) / 6, ((r - g) / d + 4) / 6))
    h = np.where(h < 0, h + 1, h)
    hue = np.where((mx > 0) & (d > 0), np.trunc(h * 65535.0), 0)
    hue = np.where(sat == 0, 0, hue)
    return hue.astype(np.int64), sat.astype(np.int64), mx.astype(np.int64)
def slice(mode, bounds, r, g, b):
    if mode == 0:
        m = inr(r, *bounds[0]) & inr(g, *bounds[1]) & inr(b, *bounds[2])
    else:
        hue, sat, val = hsv(r, g, b)
        grey = (hb(bounds[4][0]) == 0) & inr(val, *bounds[5])
        m = np.where(sat == 0, grey, inr(hue, *bounds[3]) & inr(sat, *bounds[4]) & inr(val, *bounds[5]))
    print(''.join('1' if v else '0' for v in m.ravel()))
)";

// Writes the table as a Python list, so both slicers work from the same numbers. The commas left
// after the last items are legal in Python.
std::string CasesText()
{
    std::ostringstream text;
    text << "cases = [";
    for (const RangeCase& c : kCases) {
        text << "(" << c.mode << ", [";
        for (const auto& range : c.bounds)
            text << "(" << range[0] << ", " << range[1] << "), ";
        text << "]), ";
    }
    text << "]\n";
    return text.str();
}

// Runs the Python slicer over all cases and returns one mask per printed line, in table order. The
// colour script has to set r, g and b as 16-bit components, since the loop added after it hands
// them to slice.
std::vector<Bits> NumpyMasks(const std::string& colourScript, const std::vector<quorvex_test::NumpyArray>& arrays)
{
    std::istringstream lines(quorvex_test::NumpyOutput(std::string(kNumpySlicer) + CasesText() + colourScript
            + "for mode, bounds in cases: slice(mode, bounds, r, g, b)\n",
        arrays));
    std::vector<Bits> masks;
    for (std::string line; std::getline(lines, line);)
        masks.push_back(BitsFromText(line));
    return masks;
}

TEST(SlicerTest, MasksOf32BitImagesMatchNumpy)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "numpy is not available to /usr/bin/python3";
    const std::vector<UInt32> colours = TestColours(size_t(kWidth) * kHeight, 7);
    const Rect bounds = Bounds();
    CGWorld image(&bounds, 32, nullptr, 0);
    imageops_test::SetValues(image, colours);
    // Times 257 repeats the byte in both halves, 0x80 becoming 0x8080, so the high byte that the
    // bounds are compared with is the pixel's own component.
    const std::vector<Bits> expected
        = NumpyMasks("r, g, b = red(pixels) * 257, green(pixels) * 257, blue(pixels) * 257\n",
            { quorvex_test::ArrayOf("pixels", "uint32", colours) });
    // The loop indexes the expected masks by case, so a script that printed too few lines has to
    // stop the test here.
    ASSERT_EQ(expected.size(), std::size(kCases));
    for (size_t i = 0; i < std::size(kCases); ++i) {
        CGWorldSlicer slicer;
        Apply(slicer, kCases[i]);
        EXPECT_EQ(Slice(slicer, image), expected[i]) << "case " << i;
    }
}

// Every 24-bit colour once, in a 4096 x 4096 image: a 32-bit slice in HSI mode answers for each as the slicer's
// own test of one colour does, at the ends of the ranges and for greys.
TEST(SlicerTest, EveryColourIsSlicedInHSIModeAsItsOwnTestSays)
{
    // 4096 x 4096 is 2 to the 24th, one pixel for each colour.
    constexpr short kSide = 4096;
    const Rect bounds = Bounds(kSide, kSide);
    CGWorld image(&bounds, 32, nullptr, 0);
    {
        // The base address is used only while the locker lives, and the block ends it before the
        // slicer gets the image.
        CGWLocker lock(image, false);
        UInt8* base = reinterpret_cast<UInt8*>(image.GetBaseAddress());
        // Rows are stepped by the image's row bytes, which may be more than the width times four.
        // The pixel's value is its position: colour 0x123456 lies in row 0x123, column 0x456.
        for (long y = 0; y < kSide; ++y)
            for (long x = 0; x < kSide; ++x)
                reinterpret_cast<UInt32*>(base + y * image.GetRowBytes())[x] = UInt32(y * kSide + x);
    }
    // One mask serves all the cases without being cleared between them, so a pixel the slicer
    // failed to write would keep the last case's bit and could show up as wrong.
    CGWorld mask(&bounds, 1, nullptr, 0);
    struct Ranges {
        UInt16 hue[2], saturation[2], intensity[2];
    };
    // The second case passes greys alone: the least saturation of a coloured pixel is 1/255 of the
    // scale, about 257, whose high byte is already 1. The third takes hues at the very top of the
    // scale and a single intensity byte, the fourth the hue of green, 0x5555, through its high
    // byte 0x55.
    const Ranges cases[] = { { { 0x1000, 0x90FF }, { 0x2000, 0xFFFF }, { 0x3000, 0xF0FF } },
        { { 0x0000, 0x00FF }, { 0x0000, 0x00FF }, { 0x0000, 0xFFFF } },
        { { 0xFF00, 0xFFFF }, { 0x0100, 0xFFFF }, { 0x8000, 0x80FF } },
        { { 0x5500, 0x5500 }, { 0xFF00, 0xFFFF }, { 0x0100, 0xFEFF } } };
    for (const Ranges& r : cases) {
        CGWorldSlicer slicer;
        slicer.SetMode(1);
        slicer.SetHueRange(r.hue[0], r.hue[1]);
        slicer.SetSatRange(r.saturation[0], r.saturation[1]);
        slicer.SetIntRange(r.intensity[0], r.intensity[1]);
        slicer.SliceCopy(&image, &mask, &bounds, &bounds, nullptr);
        CGWLocker lock(mask, false);
        const UInt8* bits = reinterpret_cast<const UInt8*>(mask.GetBaseAddress());
        long wrong = 0, first = -1;
        for (long colour = 0; colour < long(kSide) * kSide; ++colour) {
            // The reverse of the fill above: the quotient is the row and the remainder the column.
            const long y = colour / kSide, x = colour % kSide;
            // The leftmost pixel is the high bit of its byte: column 10 is in byte 1, shifted
            // right by 5.
            const bool set = (bits[y * mask.GetRowBytes() + x / 8] >> (7 - x % 8)) & 1;
            const RGBColor widened { UInt16(((colour >> 16) & 0xFF) * 257), UInt16(((colour >> 8) & 0xFF) * 257),
                UInt16((colour & 0xFF) * 257) };
            // The count goes up only on a mismatch, and only the first one is kept. One check
            // after the loop replaces some 16 million and still names a colour to start from.
            if (set != slicer.Inside(widened) && wrong++ == 0)
                first = colour;
        }
        EXPECT_EQ(wrong, 0) << std::hex << "first at 0x" << first << ", hue from 0x" << r.hue[0];
    }
}

TEST(SlicerTest, MasksOf8BitImagesMatchNumpyThroughTheirColourTable)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "numpy is not available to /usr/bin/python3";
    const Rect bounds = Bounds();
    CGWorld image(&bounds, 8, nullptr, 0);
    std::vector<UInt8> indexes(size_t(kWidth) * kHeight);
    // Steps of 37 with a slow drift scatter the indexes over the table: entry 10 is (370 + 2) &
    // 0xFF, or 116.
    for (size_t i = 0; i < indexes.size(); ++i)
        indexes[i] = UInt8((i * 37 + i / 5) & 0xFF);
    imageops_test::SetValues(image, indexes);
    std::vector<UInt16> table;
    // The expected colours come from the image's own table, so the test does not rest on which
    // colours a new 8-bit image gets.
    const CTabHandle colours = image.GetColours();
    ASSERT_TRUE(colours);
    for (int index = 0; index < 256; ++index) {
        const RGBColor& c = (**colours).ctTable[index].rgb;
        // Three numbers per index, which the script's reshape turns back into rows of red, green
        // and blue. They are 16-bit already and are not multiplied by 257.
        table.insert(table.end(), { c.red, c.green, c.blue });
    }
    const std::vector<Bits> expected = NumpyMasks("t = table.reshape(-1, 3)\n"
                                                  "r, g, b = t[indexes, 0], t[indexes, 1], t[indexes, 2]\n",
        { quorvex_test::ArrayOf("indexes", "uint8", indexes), quorvex_test::ArrayOf("table", "uint16", table) });
    ASSERT_EQ(expected.size(), std::size(kCases));
    for (size_t i = 0; i < std::size(kCases); ++i) {
        CGWorldSlicer slicer;
        Apply(slicer, kCases[i]);
        EXPECT_EQ(Slice(slicer, image), expected[i]) << "case " << i;
    }
}

// One row with a pixel for each colour, so a mask reads in the order of the list. The width is a
// short, which limits the list to 32767 colours.
std::unique_ptr<CGWorld> ColourImage(const std::vector<UInt32>& colours)
{
    const Rect bounds = Bounds(short(colours.size()), 1);
    auto image = std::make_unique<CGWorld>(&bounds, 32, nullptr, 0);
    imageops_test::SetValues(*image, colours);
    return image;
}

TEST(SlicerTest, BoundsCompareHighBytesInclusively)
{
    // Components 0x80 are inside 0x8000-0x80FF, 0x7F and 0x81 are not.
    auto image = ColourImage({ toolbox::Pixel32(0x80, 0x80, 0x80), toolbox::Pixel32(0x7F, 0x80, 0x80),
        toolbox::Pixel32(0x80, 0x81, 0x80), toolbox::Pixel32(0x80, 0x80, 0xFF) });
    CGWorldSlicer slicer;
    slicer.SetGreyRange(0x8000, 0x80FF);
    EXPECT_EQ(Slice(slicer, *image), Bits({ 1, 0, 0, 0 }));
    EXPECT_FALSE(slicer.Inside(RGBColor { 0x7FFF, 0x8000, 0x8000 }));
    EXPECT_TRUE(slicer.Inside(RGBColor { 0x8000, 0x80FF, 0x8012 }));
    // The minimum is above the maximum here, yet both have the high byte 0x80, so the range still
    // holds that one level.
    slicer.SetGreyRange(0x80FF, 0x8000);
    EXPECT_EQ(Slice(slicer, *image), Bits({ 1, 0, 0, 0 }));
    // Now the high bytes themselves are out of order, 0x81 over 0x80. The bounds are not swapped
    // and nothing is inside.
    slicer.SetGreyRange(0x8100, 0x8000);
    EXPECT_EQ(Slice(slicer, *image), Bits({ 0, 0, 0, 0 }));
}

TEST(SlicerTest, GreysInHSIModeDependOnTheSaturationMinimumAndIntensityOnly)
{
    auto image = ColourImage({ toolbox::Pixel32(0x40, 0x40, 0x40), toolbox::Pixel32(0xC0, 0xC0, 0xC0),
        toolbox::Pixel32(0xFF, 0, 0), toolbox::Pixel32(0, 0, 0xFF) });
    CGWorldSlicer slicer;
    slicer.SetMode(1);
    slicer.SetHueRange(0xF000, 0x1000); // does not wrap: no coloured pixel
    // Intensity is the largest component: the first grey widens to 0x4040 and is inside, the
    // second to 0xC0C0 and is outside.
    slicer.SetIntRange(0x3000, 0x80FF);
    slicer.SetSatRange(0x00FF, 0xFFFF);
    EXPECT_EQ(Slice(slicer, *image), Bits({ 1, 0, 0, 0 }));
    // With the high byte of the minimum at 1, saturation 0 is no longer allowed, and the grey that
    // passed before is lost.
    slicer.SetSatRange(0x0100, 0xFFFF);
    EXPECT_EQ(Slice(slicer, *image), Bits({ 0, 0, 0, 0 }));
    slicer.SetIntRange(0, 0xFFFF);
    slicer.SetSatRange(0, 0xFFFF);
    // Blue's hue is 4/6 of 65535, 0xAAAA. Red has hue 0 and stays out, while both greys pass
    // whatever the hue range is.
    slicer.SetHueRange(0xAA00, 0xAAFF); // blue's hue, 43690
    EXPECT_EQ(Slice(slicer, *image), Bits({ 1, 1, 0, 1 }));
}

std::unique_ptr<CDeepGrayGWorld> DeepImage(short bits, const std::vector<UInt16>& values, short width)
{
    // The height follows from the number of values, which should be a multiple of the width.
    const Rect bounds = Bounds(width, short(values.size() / size_t(width)));
    auto image = std::make_unique<CDeepGrayGWorld>(&bounds, bits, nullptr, 0);
    imageops_test::SetValues(*image, values);
    return image;
}

TEST(SlicerTest, DeepImagesCompareFullValues)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "numpy is not available to /usr/bin/python3";
    std::vector<UInt16> values(size_t(kWidth) * kHeight);
    std::mt19937 random(3);
    std::uniform_int_distribution<int> any(0, 0xFFFF);
    // Every third value climbs from 0x7FF0 to lie close around the bounds: entry 15 is 0x7FFF,
    // just under 0x8000, and entry 18 is 0x8002, just over it.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = i % 3 ? UInt16(any(random)) : UInt16(0x7FF0 + i % 0x130);
    auto image = DeepImage(16, values, kWidth);
    struct DeepCase {
        short mode;
        UInt16 red[2], sat[2], intensity[2];
    };
    // The third case takes three values only, where a comparison of high bytes would take 0x7F00
    // to 0x80FF. In mode 1 a saturation minimum of 1 already shuts out all pixels, unlike the
    // colour images, where anything below 0x0100 counts as 0.
    const DeepCase cases[] = {
        { 0, { 0, 0xFFFF }, { 0, 0xFFFF }, { 0, 0xFFFF } },
        { 0, { 0x8000, 0x80FF }, { 0, 0xFFFF }, { 0, 0xFFFF } },
        { 0, { 0x7FFF, 0x8001 }, { 0, 0 }, { 0, 0 } },
        { 0, { 0x9000, 0x8000 }, { 0, 0 }, { 0, 0 } },
        { 1, { 0, 0 }, { 0, 0xFFFF }, { 0x1234, 0x9ABC } },
        { 1, { 0, 0 }, { 1, 0xFFFF }, { 0, 0xFFFF } },
    };
    std::ostringstream script;
    script << "for mode, lo, hi, smin, ilo, ihi in [";
    for (const DeepCase& c : cases)
        script << "(" << c.mode << ", " << c.red[0] << ", " << c.red[1] << ", " << c.sat[0] << ", " << c.intensity[0]
               << ", " << c.intensity[1] << "), ";
    // A deep image has one value per pixel, so the script uses the red range alone in mode 0 and
    // the intensity range in mode 1.
    script << "]:\n"
              "    v = values.astype(np.int64)\n"
              "    m = ((v >= lo) & (v <= hi)) if mode == 0 else ((smin == 0) & (v >= ilo) & (v <= ihi))\n"
              "    print(''.join('1' if x else '0' for x in m))\n";
    std::istringstream lines(
        quorvex_test::NumpyOutput(script.str(), { quorvex_test::ArrayOf("values", "uint16", values) }));
    for (const DeepCase& c : cases) {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line));
        CGWorldSlicer slicer;
        slicer.SetMode(c.mode);
        slicer.SetRedRange(c.red[0], c.red[1]);
        slicer.SetSatRange(c.sat[0], c.sat[1]);
        slicer.SetIntRange(c.intensity[0], c.intensity[1]);
        const Bits mask = Slice(slicer, *image);
        EXPECT_EQ(mask, BitsFromText(line)) << c.mode << " " << c.red[0] << " " << c.sat[0];
        // A check without Python: from 0x8000 to 0x80FF the full comparison has to equal a test of
        // the high byte.
        if (c.mode == 0 && c.red[0] == 0x8000) {
            for (size_t i = 0; i < values.size(); ++i)
                ASSERT_EQ(mask[i], values[i] >> 8 == 0x80) << i;
        }
    }
}

TEST(SlicerTest, DeepSlicesReadOnlyWithinTheImageAndWriteOnlyWithinTheMaskRegion)
{
    std::vector<UInt16> values(8 * 4);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = UInt16(i * 100);
    auto image = DeepImage(12, values, 8);
    CGWorldSlicer slicer;
    slicer.SetRedRange(0, 1500);
    auto mask = MakeMask(8, 4);
    // A source rectangle reaching beyond the image's right and bottom edges, moved one pixel right.
    const Rect from { 2, 4, 10, 14 }, to { 2, 5, 10, 15 };
    slicer.SliceCopyDeep(image.get(), mask.get(), &from, &to, nullptr);
    Bits expected(32, 0);
    // The image is 8 x 4, so only rows 2 and 3 and mask columns 5 to 7 matter. They take their
    // values from source columns 4 to 6, hence x - 1.
    for (int y = 2; y < 4; ++y)
        for (int x = 5; x < 8; ++x)
            expected[size_t(y * 8 + x)] = values[size_t(y * 8 + x - 1)] <= 1500;
    EXPECT_EQ(BitsOf(*mask), expected);

    auto all = MakeMask(8, 4);
    const Rect bounds = Bounds(8, 4), inner { 1, 1, 3, 3 };
    RgnHandle region = NewRgn();
    // Bottom and right are exclusive, so the region holds the four pixels of rows 1 and 2, columns
    // 1 and 2.
    RectRgn(region, &inner);
    // The full range takes all values, which leaves the region alone to decide what is set.
    slicer.SetGreyRange(0, 0xFFFF);
    slicer.SliceCopy(image.get(), all.get(), &bounds, &bounds, region);
    DisposeRgn(region);
    Bits inside(32, 0);
    for (int y = 1; y < 3; ++y)
        for (int x = 1; x < 3; ++x)
            inside[size_t(y * 8 + x)] = 1;
    EXPECT_EQ(BitsOf(*all), inside);
}

// 32-bit rows of 4096 pixels or more are 16 KiB or more long.
TEST(SlicerTest, WideImagesAreReadRowByRow)
{
    // 4100 pixels of four bytes make rows of 16400 bytes, just past 16384.
    constexpr short kWide = 4100;
    std::vector<UInt32> pixels(size_t(kWide) * 2, toolbox::Pixel32(0, 0, 0));
    // The first row is black and the second white, so a second row read from the wrong place would
    // change the mask.
    std::fill(pixels.begin() + kWide, pixels.end(), toolbox::Pixel32(0xFF, 0xFF, 0xFF));
    const Rect bounds = Bounds(kWide, 2);
    CGWorld image(&bounds, 32, nullptr, 0);
    imageops_test::SetValues(image, pixels);
    CGWorldSlicer slicer;
    slicer.SetGreyRange(0x8000, 0xFFFF);
    Bits expected(size_t(kWide) * 2, 0);
    std::fill(expected.begin() + kWide, expected.end(), 1);
    EXPECT_EQ(Slice(slicer, image), expected);
}

TEST(SlicerTest, BadCallsFailWithoutWritingAndLeaveTheSlicerWorking)
{
    auto image = ColourImage({ toolbox::Pixel32(1, 2, 3), toolbox::Pixel32(200, 2, 3) });
    const Rect bounds = Bounds(2, 1), wider = Bounds(3, 1);
    auto mask = MakeMask(2, 1);
    CGWorldSlicer slicer;
    // The first pixel's red, 1, is inside and the second's, 200 or 0xC8, is outside.
    slicer.SetRedRange(0, 0x10FF);
    const Rect sixteenBounds = Bounds(2, 1);
    CGWorld sixteen(&sixteenBounds, 16, nullptr, 0);
    CGWorld eight(&sixteenBounds, 8, nullptr, 0);
    // The four calls fail for different reasons: a 16-bit source, no source, rectangles of
    // different widths, and a destination that is not 1 bit deep.
    EXPECT_EQ(
        quorvex_test::FailureOf([&] { slicer.SliceCopy(&sixteen, mask.get(), &bounds, &bounds, nullptr); }), paramErr);
    EXPECT_EQ(
        quorvex_test::FailureOf([&] { slicer.SliceCopy(nullptr, mask.get(), &bounds, &bounds, nullptr); }), paramErr);
    EXPECT_EQ(quorvex_test::FailureOf([&] { slicer.SliceCopy(image.get(), mask.get(), &bounds, &wider, nullptr); }),
        paramErr);
    EXPECT_EQ(
        quorvex_test::FailureOf([&] { slicer.SliceCopy(image.get(), &eight, &bounds, &bounds, nullptr); }), paramErr);
    // The first pixel is inside the range, so a call that had sliced before failing would have
    // left a 1 here.
    EXPECT_EQ(BitsOf(*mask), Bits({ 0, 0 }));
    EXPECT_EQ(Slice(slicer, *image), Bits({ 1, 0 }));
}

std::vector<UInt8> SavedRecord(const CGWorldSlicer& slicer)
{
    std::unique_ptr<CHandleStream> stream(NewBetterOutputHandleStream(nullptr));
    slicer.SaveSettingsTo(*stream);
    // The length of the record is the stream's position, taken before the stream is closed. The
    // bytes are copied out before the handle is disposed of.
    const long size = stream->Position();
    stream->Close();
    Handle h = stream->GetStreamHandle();
    std::vector<UInt8> bytes(reinterpret_cast<UInt8*>(*h), reinterpret_cast<UInt8*>(*h) + size);
    DisposeHandle(h);
    return bytes;
}

std::string Hex(const std::vector<UInt8>& bytes)
{
    std::ostringstream text;
    // Each half byte is printed as a digit of its own, so 0x05 gives 05 without any padding. A
    // space goes before each pair of bytes but the first, which shows the record as 16-bit words.
    for (size_t i = 0; i < bytes.size(); ++i)
        text << (i && i % 2 == 0 ? " " : "") << std::hex << (bytes[i] >> 4) << (bytes[i] & 15);
    return text.str();
}

// Returns void because ASSERT_EQ leaves the function with a plain return.
void LoadRecord(CGWorldSlicer& slicer, const std::vector<UInt8>& bytes)
{
    Handle h = nullptr;
    ASSERT_EQ(PtrToHand(bytes.data(), &h, long(bytes.size())), noErr);
    std::unique_ptr<CHandleStream> stream(NewBetterInputHandleStream(h));
    try {
        slicer.LoadSettingsFrom(*stream);
    } catch (...) {
        // The stream goes before the handle it reads, on both ways out. The error is thrown on so
        // that FailureOf can see it.
        stream.reset();
        DisposeHandle(h);
        throw;
    }
    stream.reset();
    DisposeHandle(h);
}

TEST(SlicerTest, SettingsRecordIsWhatPythonStructWritesAndReadsBackWhole)
{
    CGWorldSlicer fresh;
    // Sixteen words: mode 0, six ranges from 0 to 0xFFFF, and the tint, full red and green without
    // blue.
    EXPECT_EQ(
        Hex(SavedRecord(fresh)), "0000 0000 ffff 0000 ffff 0000 ffff 0000 ffff 0000 ffff 0000 ffff ffff ffff 0000");

    CGWorldSlicer slicer;
    slicer.SetMode(1);
    // The numbers differ from field to field, so two fields written in the wrong order would show.
    slicer.SetRedRange(1, 2);
    slicer.SetGreenRange(0x0304, 0x0506);
    slicer.SetBlueRange(7, 0x8000);
    slicer.SetHueRange(0xF000, 0x1000);
    slicer.SetSatRange(0x00FF, 0xABCD);
    slicer.SetIntRange(9, 10);
    const RGBColor tint { 0x1111, 0x2222, 0x3333 };
    slicer.SetTint(&tint);
    const std::vector<UInt8> record = SavedRecord(slicer);
    if (quorvex_test::HaveNumpy()) {
        // '>16H' packs sixteen unsigned 16-bit numbers, high byte first and without padding. The
        // print adds the line end that the comparison adds on our side.
        const std::string python = quorvex_test::NumpyOutput(
            "import struct\nprint(struct.pack('>16H', 1, 1, 2, 0x304, 0x506, 7, 0x8000, 0xF000, 0x1000, 0xFF, "
            "0xABCD, 9, 10, 0x1111, 0x2222, 0x3333).hex())\n",
            {});
        std::string ours = Hex(record);
        std::erase(ours, ' ');
        EXPECT_EQ(ours + "\n", python);
    }
    CGWorldSlicer read;
    LoadRecord(read, record);
    // Saving again compares the whole record, so fields without a check of their own below are
    // covered as well.
    EXPECT_EQ(SavedRecord(read), record);
    EXPECT_EQ(read.GetMode(), 1);
    EXPECT_EQ(read.GetSatMax(), 0xABCD);
    EXPECT_EQ(read.GetTint()->blue, 0x3333);

    // A short record fails and changes nothing.
    CGWorldSlicer kept;
    // With 31 of the 32 bytes, all words but the last are complete. The defaults must still be
    // there afterwards, so no field may be set before the whole record has been read.
    EXPECT_NE(
        quorvex_test::FailureOf([&] { LoadRecord(kept, std::vector<UInt8>(record.begin(), record.end() - 1)); }), 0);
    EXPECT_EQ(SavedRecord(kept), SavedRecord(fresh));
}

CLayer* AddLayer(layer_test::Document& doc, const char* name)
{
    Str255 title;
    CopyCStringToPascal(name, title);
    return doc.Manager()->AddNewLayer(kImageLayer, 8, title, true);
}

TEST(SlicerTest, UserDataCarriesTheModesBoundsOnTheImagesScale)
{
    layer_test::Document doc;
    CLayer* layer = AddLayer(doc, "Sliced");
    ASSERT_TRUE(layer);
    CGWorldSlicer slicer;
    // On the 8-bit scale a bound is its high byte: 0x8080 gives 128, 0x02FF gives 2 and 0x00FF
    // gives 0. Dividing 0x0100 by 257 and cutting off would give 0, not the 1 expected below.
    slicer.SetRedRange(0x8080, 0xFFFF);
    slicer.SetGreenRange(0x0100, 0x02FF);
    slicer.SetBlueRange(0, 0x00FF);
    slicer.SetHueRange(0x1234, 0x5678);
    slicer.AddSettingsAsUserDataToLayer(*layer, 0x108); // the low byte counts
    const std::pair<const char*, double> rgb[]
        = { { "MinRedDensitySliced", 128 }, { "MaxRedDensitySliced", 255 }, { "MinGreenDensitySliced", 1 },
              { "MaxGreenDensitySliced", 2 }, { "MinBlueDensitySliced", 0 }, { "MaxBlueDensitySliced", 0 } };
    for (const auto& [name, value] : rgb) {
        CVariable* variable = layer->GetUserDataByName(CBetterString(name));
        ASSERT_TRUE(variable) << name;
        EXPECT_EQ(variable->GetAsDouble(), value) << name;
    }
    // Only the ranges of the current mode are left on the layer, even though the hue range was
    // set.
    EXPECT_FALSE(layer->GetUserDataByName(CBetterString("MinHueDensitySliced")));

    CLayer* deep = AddLayer(doc, "Deep");
    slicer.SetMode(1);
    // The depth passed in, not the layer, chooses the scale: this layer is made 8 bits deep like
    // the first, yet with 0 the bounds are written as full 16-bit values.
    slicer.AddSettingsAsUserDataToLayer(*deep, 0);
    const std::pair<const char*, double> hsi[] = { { "MinHueDensitySliced", 0x1234 }, { "MaxHueDensitySliced", 0x5678 },
        { "MinSaturationDensitySliced", 0 }, { "MaxSaturationDensitySliced", 0xFFFF },
        { "MinIntensityDensitySliced", 0 }, { "MaxIntensityDensitySliced", 0xFFFF } };
    for (const auto& [name, value] : hsi) {
        CVariable* variable = deep->GetUserDataByName(CBetterString(name));
        ASSERT_TRUE(variable) << name;
        EXPECT_EQ(variable->GetAsDouble(), value) << name;
    }
    CLayer* none = AddLayer(doc, "None");
    // Mode 2 is neither RGB nor HSI, and the slicer leaves neither minimum behind.
    slicer.SetMode(2);
    slicer.AddSettingsAsUserDataToLayer(*none, 8);
    EXPECT_FALSE(none->GetUserDataByName(CBetterString("MinRedDensitySliced")));
    EXPECT_FALSE(none->GetUserDataByName(CBetterString("MinHueDensitySliced")));
}

} // namespace
