/*
 * Checks CROIStats, which measures the pixels of a layer under a region, against small hand-worked
 * cases and against numpy, scipy or OpenCV run on the same data. Each test fills an image, hands
 * it to the fixture as a layer and builds the statistics from a region, that layer and a
 * calibration or null. CalcStats must run before the intensity getters are read, and CalcPerimeter
 * before the perimeter and object count. In the numpy comparison both sides print one line of
 * text, and the two lines must be equal. Tests that need Python skip themselves when numpy is
 * missing.
 */
#include "MeasureFixture.h"
#include "shared/analysis/CROIStats.h"

#include "image/CCalibration.h"
#include "toolbox/base/PixelComponents.h"

#include <cmath>
#include <random>
#include <sstream>

using namespace measure_test;
using quorvex_test::ArrayOf;
using quorvex_test::NumpyOutput;

namespace {

// An ellipse with a hole, so that the region is neither a rectangle nor one scan line pattern.
std::vector<UInt8> EllipseMask(short width, short height)
{
    std::vector<UInt8> mask(size_t(width * height));
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x) {
            // The ellipse is centred on (30.5, 22.5) with half axes 26 and 19, so in a large
            // enough mask it covers columns 5 to 56 and rows 4 to 41.
            const double dx = (x - 30.5) / 26.0, dy = (y - 22.5) / 19.0;
            // The hole is centred on (38, 18) with half axes 6 and 4. Its rim belongs to the hole:
            // (44, 18) gives exactly 1.0, which fails the test for more than 1.0.
            const double hx = (x - 38.0) / 6.0, hy = (y - 18.0) / 4.0;
            mask[size_t(y * width + x)] = dx * dx + dy * dy <= 1.0 && hx * hx + hy * hy > 1.0;
        }
    return mask;
}

// One round of the numpy comparison: bits picks both the image that RandomLayer builds and the
// formula in the script, and the two flags go to CalcStats and to the script's filters alike.
struct Kind {
    const char* name;
    int bits; // 8 grey, 108 indexed, 12 and 16 deep, 32 colour
    bool excludeBlack;
    bool excludeWhite;
};

class ROIStatsTest : public MeasureFixture {
protected:
    // A layer of random values of that kind; the values numpy gets are the raw pixels.
    CLayer* RandomLayer(int bits, std::mt19937& random, quorvex_test::NumpyArray& pixels)
    {
        const Rect bounds { 0, 0, height, width };
        if (bits == 12 || bits == 16) {
            auto* image = new CDeepGrayGWorld(&bounds, short(bits), nullptr, 0);
            std::vector<UInt16> values(size_t(width * height));
            // At least a quarter of the values are the largest the depth allows, so excluding
            // white has something to remove. At 12 bits the rest run up to 4999, past 4095, to
            // exercise the clamping to the bit depth.
            for (UInt16& v : values)
                v = UInt16(random() % 4 == 0 ? (1u << bits) - 1 : random() % (bits == 12 ? 5000 : 65536));
            {
                CGWLocker lock(image, false);
                // Deep pixels are copied as a single run of width * height values; the other kinds
                // are written row by row through RowOf.
                std::copy(values.begin(), values.end(), imageops::DeepValuesOf(*image));
            }
            pixels = ArrayOf("pixels", "uint16", values);
            return AddLayer(image);
        }
        if (bits == 32) {
            auto* image = new CGWorld(&bounds, 32, nullptr, 0);
            std::vector<UInt32> values(size_t(width * height));
            CGWLocker lock(image, false);
            for (long y = 0; y < height; ++y)
                for (long x = 0; x < width; ++x) {
                    // About a fifth of the words are black and a sixth white (1/5 of the remaining
                    // 4/5), far more than chance would give, so both exclusions have pixels to
                    // drop.
                    const UInt32 word = random() % 5 == 0 ? 0 : random() % 5 == 0 ? 0x00FFFFFF : UInt32(random());
                    imageops::RowOf<UInt32>(*image, y)[x] = word;
                    values[size_t(y * width + x)] = word;
                }
            pixels = ArrayOf("pixels", "uint32", values);
            return AddLayer(image);
        }
        auto* image = new CGWorld(&bounds, 8, nullptr, bits == 8 ? 0 : 0);
        // Grey images are created with depth 136 and indexed ones with 8; the script expects the
        // same two numbers back from GetDepth.
        if (bits == 8) {
            delete image;
            image = new CGWorld(&bounds, 136, nullptr, 0);
        }
        std::vector<UInt8> values(size_t(width * height));
        CGWLocker lock(image, false);
        for (long y = 0; y < height; ++y)
            for (long x = 0; x < width; ++x) {
                // Both ends of the range are drawn more often than the rest, since either may be
                // the excluded value.
                const UInt8 v = UInt8(random() % 7 == 0 ? 255 : random() % 7 == 0 ? 0 : random() % 256);
                imageops::RowOf<UInt8>(*image, y)[x] = v;
                values[size_t(y * width + x)] = v;
            }
        pixels = ArrayOf("pixels", "uint8", values);
        return AddLayer(image);
    }
};

// Writes the results in the order of the script's out list: count, min, max, mean, deviation,
// mode, depth, number of bins, the two exact values, then value:count for each bin in use. A
// change to the order or format here needs the same change in the script.
std::string Summary(const CROIStats& stats)
{
    std::ostringstream out;
    out << stats.GetPixelCount() << " " << stats.GetMin() << " " << stats.GetMax() << " " << stats.GetMean() << " "
        << stats.GetStandardDeviation() << " " << stats.GetMode() << " " << stats.GetDepth() << " "
        << stats.GetHistogram().size();
    char exact[64];
    // Six decimals, as in the script's '%.6f', let floating-point results be compared as text.
    // Even two values of 65535.000000 take only 26 characters of the buffer.
    std::snprintf(exact, sizeof exact, " %.6f %.6f", stats.GetExactMean(), stats.GetExactDeviation());
    out << exact;
    const std::vector<UInt32> bins = stats.GetHistogram();
    for (size_t v = 0; v < bins.size(); ++v)
        if (bins[v])
            out << " " << v << ":" << bins[v];
    // Python's print ends its line with a newline, so this side needs one too.
    return out.str() + "\n";
}

} // namespace

// The reference: the pixels inside the mask, read as the statistics read them, binned; the mean truncated, the
// variance about it truncated before the root, the lowest of the most frequent values; and numpy's own mean and
// population deviation (ddof 0) of the same pixels.
TEST_F(ROIStatsTest, StatisticsOfEveryImageKindMatchNumpyOnTheSameMask)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "numpy is not available to /usr/bin/python3";
    const Kind kinds[] = { { "8-bit grey", 8, false, false }, { "8-bit grey, no black", 8, true, false },
        { "8-bit indexed, no white", 108, false, true }, { "12-bit", 12, false, false },
        { "12-bit, no white", 12, false, true }, { "16-bit, no black", 16, true, false },
        { "16-bit, no black or white", 16, true, true }, { "32-bit", 32, false, false },
        { "32-bit, no black or white", 32, true, true } };
    const std::vector<UInt8> mask = EllipseMask(width, height);
    const CRegion region = RegionOf(mask, width, height);
    // The fixed seed makes runs repeatable. One generator serves all the kinds in turn, so adding
    // or moving a kind changes the pixels of those after it.
    std::mt19937 random(11);
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        quorvex_test::NumpyArray pixels;
        CLayer* layer = RandomLayer(kind.bits, random, pixels);
        CROIStats stats(region, layer, nullptr);
        stats.CalcStats(kind.excludeBlack, kind.excludeWhite);
        const bool deep = kind.bits == 12 || kind.bits == 16;
        const bool index = kind.bits == 8 || kind.bits == 108;
        std::ostringstream script;
        script << "m = mask.astype(bool)\n";
        // Each branch turns raw pixels into the values to be binned. Colour takes the whole-number
        // mean of its channels, so white is 765 // 3 = 255; deep values are clamped to the depth,
        // and their code is the depth plus 128. In 8-bit images black is 255 and white 0, the
        // reverse of the others.
        if (kind.bits == 32)
            script << "v = (red(pixels) + green(pixels) + blue(pixels)) // 3\nbins, black, white, code = 256, 0, 255, "
                      "32\n";
        else if (deep)
            script << "v = np.minimum(pixels.astype(np.int64), " << (1 << kind.bits) - 1
                   << ")\nbins = " << (1 << kind.bits) << "\nblack, white, code = 0, bins - 1, " << kind.bits + 128
                   << "\n";
        else
            script << "v = pixels.astype(np.int64)\nbins, black, white, code = 256, 255, 0, "
                   << (kind.bits == 8 ? 136 : 8) << "\n";
        // Clamping comes before the exclusions, so a 12-bit 5000 has become 4095 by now and is
        // dropped as white.
        script << "v = v[m]\n";
        if (kind.excludeBlack)
            script << "v = v[v != black]\n";
        if (kind.excludeWhite)
            script << "v = v[v != white]\n";
        // minlength keeps the histogram as long as arange(bins) even when the top bins are empty.
        // The sums need 64-bit integers, as one squared difference at 16 bits can reach about 4.3
        // billion. argmax returns the first maximum, hence the lowest mode.
        script << "h = np.bincount(v, minlength=bins)\n"
                  "n = len(v); mean = int(v.sum()) // n\n"
                  "var = int((h * (np.arange(bins, dtype=np.int64) - mean) ** 2).sum()) // n\n"
                  "out = [n, v.min(), v.max(), mean, int(np.sqrt(var)), int(np.argmax(h)), code, bins]\n"
                  "out += ['%.6f' % v.mean(), '%.6f' % v.std(ddof=0)]\n"
                  "out += ['%d:%d' % (i, h[i]) for i in np.nonzero(h)[0]]\n"
                  "print(' '.join(str(x) for x in out))\n";
        EXPECT_EQ(Summary(stats), NumpyOutput(script.str(), { ArrayOf("mask", "uint8", mask), pixels }));
        (void)index;
    }
}

TEST_F(ROIStatsTest, DeepValuesAboveTheBitDepthCountAsItsLargestValue)
{
    const Rect bounds { 0, 0, height, width };
    auto* image = new CDeepGrayGWorld(&bounds, 12, nullptr, 0);
    {
        CGWLocker lock(image, false);
        std::fill_n(imageops::DeepValuesOf(*image), width * height, UInt16(5000));
    }
    // Rect is given as top, left, bottom, right, so this is two rows of three columns, the six
    // pixels expected in bin 4095.
    CROIStats stats(CRegion(Rect { 0, 0, 2, 3 }), AddLayer(image), nullptr);
    stats.CalcStats(false, false);
    EXPECT_EQ(stats.GetHistogram().size(), 4096u);
    EXPECT_EQ(stats.GetDepth(), 140);
    EXPECT_EQ(stats.GetMax(), 4095u);
    EXPECT_EQ(stats.GetHistogram()[4095], 6u);
    // The clamped values equal white and all drop out. The count going from 6 to 0 also shows that
    // a second CalcStats replaces the first one's results.
    stats.CalcStats(false, true);
    EXPECT_EQ(stats.GetPixelCount(), 0u);
}

TEST_F(ROIStatsTest, RegionOutsideTheLayerGivesZerosAndUncomputedValuesStartUnset)
{
    const Rect bounds { 0, 0, height, width };
    CROIStats stats(CRegion(Rect { 100, 100, 120, 130 }), AddLayer(new CGWorld(&bounds, 32, nullptr, 0)), nullptr);
    EXPECT_TRUE(std::isnan(stats.GetArea()));
    EXPECT_TRUE(std::isnan(stats.GetPerimeter()));
    EXPECT_EQ(stats.GetObjectCount(), -1);
    EXPECT_EQ(stats.GetMin(), UInt32(-1));
    EXPECT_TRUE(std::isnan(stats.GetExactMean()));
    EXPECT_TRUE(std::isnan(stats.GetExactDeviation()));
    // With no pixel to count, the unset markers must give way to zeros. A division by the zero
    // count would leave NaN in the exact values, which fails the comparisons with 0.0.
    stats.CalcStats(false, false);
    EXPECT_EQ(stats.GetArea(), 0.0);
    EXPECT_EQ(stats.GetMin() + stats.GetMax() + stats.GetMean() + stats.GetMode() + stats.GetStandardDeviation(), 0u);
    EXPECT_EQ(stats.GetExactMean(), 0.0);
    EXPECT_EQ(stats.GetExactDeviation(), 0.0);
}

TEST_F(ROIStatsTest, ARegionLeavingTheLayerIsCutInACopyAndTheCallersStaysWhole)
{
    const Rect bounds { 0, 0, height, width };
    auto* image = new CDeepGrayGWorld(&bounds, 12, nullptr, 0);
    {
        CGWLocker lock(image, false);
        std::fill_n(imageops::DeepValuesOf(*image), width * height, UInt16(7));
    }
    // The region is 7 by 7 pixels across the bottom right corner; only its first two rows and
    // three columns lie on the layer, which gives the count of 6.
    const CRegion across(Rect { short(height - 2), short(width - 3), short(height + 5), short(width + 4) });
    CROIStats stats(RgnHandle(across), AddLayer(image), nullptr);
    stats.CalcStats(false, false);
    EXPECT_EQ(stats.GetPixelCount(), 6u);
    Rect kept;
    // The bounds are read after CalcStats, so clipping done on the caller's own region would show
    // here.
    across.GetBounds(&kept);
    EXPECT_EQ(kept.bottom, height + 5);
    EXPECT_EQ(kept.right, width + 4);
    EXPECT_EQ(stats.GetMean(), 7u);
}

TEST_F(ROIStatsTest, SmallValueSetsGiveTheMeanTruncatedAndWithItsFractionTheDeviationAndLowestMode)
{
    const Rect bounds { 0, 0, 1, 4 };
    // For { 1, 2 } the mean 3 / 2 truncates to 1, the variance about it is (0 + 1) / 2 = 0, and so
    // the deviation is 0, while the exact pair is 1.5 and 0.5. In { 3, 3, 7, 7 } both values occur
    // twice and the mode is the lower, 3.
    struct Case {
        std::vector<UInt8> values;
        UInt32 mean, deviation, mode;
        double exactMean, exactDeviation;
    } cases[] = { { { 3, 3, 7, 7 }, 5, 2, 3, 5.0, 2.0 }, { { 1, 2 }, 1, 0, 1, 1.5, 0.5 },
        { { 0, 10 }, 5, 5, 0, 5.0, 5.0 }, { { 2, 2, 3 }, 2, 0, 2, 7.0 / 3, std::sqrt(2.0) / 3 } };
    for (const Case& c : cases) {
        auto* image = new CGWorld(&bounds, 136, nullptr, 0);
        {
            CGWLocker lock(image, false);
            std::copy(c.values.begin(), c.values.end(), imageops::RowOf<UInt8>(*image, 0));
        }
        // The region is only as wide as the case has values, so unused columns of the four-pixel
        // row stay out of the result.
        CROIStats stats(CRegion(Rect { 0, 0, 1, short(c.values.size()) }), AddLayer(image), nullptr);
        stats.CalcStats(false, false);
        EXPECT_EQ(stats.GetMean(), c.mean);
        EXPECT_DOUBLE_EQ(stats.GetExactMean(), c.exactMean);
        EXPECT_EQ(stats.GetStandardDeviation(), c.deviation);
        EXPECT_DOUBLE_EQ(stats.GetExactDeviation(), c.exactDeviation);
        EXPECT_EQ(stats.GetMode(), c.mode);
    }
}

TEST_F(ROIStatsTest, PerimetersFollowTheBoundaryWithAndWithoutDiagonals)
{
    // About 0.948. A line stepped along the axes and at 45 degrees comes out 1.055 times too long
    // on average over all directions, and this factor is the inverse.
    const double kUnbiased = M_PI * (1 + std::sqrt(2.0)) / 8;
    const Rect bounds { 0, 0, height, width };
    CLayer* layer = AddLayer(new CGWorld(&bounds, 32, nullptr, 0));
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        double sx, sy;
        SInt32 objects;
        // The L has 8 unit edges and 6 corners. Joining edge midpoints leaves 2 straight links of
        // length 1 and 6 corner links of sqrt(0.5). At 2 by 3 a corner link is sqrt(13) / 2, so
        // six make 3 * sqrt(13). Rectangles expect the same length both ways, without the factor.
        double straight, diagonal;
    } cases[] = {
        { "one pixel", { "#" }, 1, 1, 1, 4, 4 },
        { "3 by 2", { "###", "###" }, 1, 1, 1, 10, 10 },
        { "two squares", { "##..##", "##..##" }, 1, 1, 2, 16, 16 },
        // With diagonals: the edges' midpoints joined, each corner cut, times pi (1 + sqrt 2) / 8.
        { "L", { "#.", "##" }, 1, 1, 1, 8, kUnbiased * (2 + 6 * std::sqrt(0.5)) },
        { "plus", { ".#.", "###", ".#." }, 1, 1, 1, 12, kUnbiased * 12 * std::sqrt(0.5) },
        { "L at 2 by 3", { "#.", "##" }, 2, 3, 1, 20, kUnbiased * (2 * 1 + 3 * 1 + 3 * std::sqrt(13.0)) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The calibration belongs to the document and outlasts a case, so each case sets its own
        // before measuring.
        Doc()->GetCalibration()->SetCalibration(c.sx, c.sy);
        CRegion region = RegionOf(c.rows);
        region.Offset(5, 7);
        CROIStats stats(region, layer, Doc()->GetCalibration());
        stats.CalcPerimeter(false);
        EXPECT_EQ(stats.GetObjectCount(), c.objects);
        EXPECT_NEAR(stats.GetPerimeter(), c.straight, 1e-5);
        stats.CalcPerimeter(true);
        EXPECT_NEAR(stats.GetPerimeter(), c.diagonal, 1e-5);
    }
    // The L has four horizontal and four vertical unit edges. d is its six corners, and h and v
    // are each 4 - 6 = -2, so the counts must be signed.
    SInt32 h = 0, v = 0, d = 0;
    CROIStats::CalcPerimeter(RegionOf({ "#.", "##" }), h, v, d);
    EXPECT_EQ(h, -2);
    EXPECT_EQ(v, -2);
    EXPECT_EQ(d, 6);
}

// A disc of radius 10 at 0.5 per pixel measures its circumference, and about what OpenCV's contour of the same
// mask measures (through the boundary pixels' centres, 8-connected, a few per cent long on curves); squares and
// bars measure their edges exactly, also as objects of a region of several.
TEST_F(ROIStatsTest, ADiscMeasuresItsCircumferenceAndRectanglesTheirEdges)
{
    const Rect bounds { 0, 0, height, width };
    CLayer* layer = AddLayer(new CGWorld(&bounds, 32, nullptr, 0));
    Doc()->GetCalibration()->SetCalibration(0.5, 0.5);
    std::vector<UInt8> disc(size_t(width * height));
    // The radius is 20 pixels, as 400 is 20 squared, which is 10 units at 0.5 per pixel.
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x)
            disc[size_t(y * width + x)] = (x - 24) * (x - 24) + (y - 23) * (y - 23) <= 400;
    CROIStats round(RegionOf(disc, width, height), layer, Doc()->GetCalibration());
    round.CalcPerimeter(true);
    EXPECT_NEAR(round.GetPerimeter(), 2 * M_PI * 10, 0.02 * 2 * M_PI * 10);

    // A square of 20 by 20 pixels and a bar of 30 by 4 have edges of 80 and 68 pixels, together 74
    // units.
    std::vector<UInt8> shapes(size_t(width * height));
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x)
            shapes[size_t(y * width + x)]
                = (x >= 2 && x < 22 && y >= 2 && y < 22) || (x >= 30 && x < 60 && y >= 5 && y < 9);
    CROIStats rectangles(RegionOf(shapes, width, height), layer, Doc()->GetCalibration());
    rectangles.CalcPerimeter(true);
    EXPECT_DOUBLE_EQ(rectangles.GetPerimeter(), 0.5 * (80 + 68));

    // The skip stands after the checks that need no Python, so those run everywhere.
    if (!quorvex_test::HaveNumpy() || std::system("/usr/bin/python3 -c 'import cv2' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "numpy or OpenCV is not available to /usr/bin/python3";
    // The disc is a single piece, so the first contour is the whole outline; its length is in
    // pixels and is halved to match the calibration.
    const double contour = std::stod(NumpyOutput("import cv2\ncontours, _ = cv2.findContours(mask.reshape("
            + std::to_string(height) + ", " + std::to_string(width)
            + "), cv2.RETR_EXTERNAL, cv2.CHAIN_APPROX_NONE)\nprint(cv2.arcLength(contours[0], True) * 0.5)\n",
        { ArrayOf("mask", "uint8", disc) }));
    EXPECT_NEAR(round.GetPerimeter(), contour, 0.05 * contour);
}

TEST_F(ROIStatsTest, ObjectCountIsScipysFourConnectedLabelCount)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "numpy is not available to /usr/bin/python3";
    std::mt19937 random(3);
    std::vector<UInt8> mask(size_t(width * height));
    // Setting about one pixel in three gives many small pieces, some touching only at a corner,
    // which count as separate objects.
    for (UInt8& m : mask)
        m = random() % 3 == 0;
    const Rect bounds { 0, 0, height, width };
    CROIStats stats(RegionOf(mask, width, height), AddLayer(new CGWorld(&bounds, 32, nullptr, 0)), nullptr);
    stats.CalcPerimeter(false);
    // label returns the labelled array and the count, hence the [1].
    EXPECT_EQ(std::to_string(stats.GetObjectCount()) + "\n",
        NumpyOutput("import scipy.ndimage\nprint(scipy.ndimage.label(mask.reshape(" + std::to_string(height) + ", "
                + std::to_string(width) + "))[1])\n",
            { ArrayOf("mask", "uint8", mask) }));
}

TEST_F(ROIStatsTest, TheAreaRecordGetsTheStatisticsAndTheShapeFactor)
{
    const Rect bounds { 0, 0, height, width };
    auto* image = new CGWorld(&bounds, 136, nullptr, 0);
    {
        CGWLocker lock(image, false);
        // Each row holds its own number, so the region's rows 2 to 5 give the minimum 2 and the
        // maximum 5.
        for (long y = 0; y < height; ++y)
            std::fill_n(imageops::RowOf<UInt8>(*image, y), width, UInt8(y));
    }
    CROIStats stats(CRegion(Rect { 2, 3, 6, 7 }), AddLayer(image), nullptr);
    stats.CalcStats(false, false);
    stats.CalcPerimeter(true);
    AreaMeasureRecord record {};
    stats.FillAreaRec(&record);
    EXPECT_EQ(record.area, 16.0f);
    EXPECT_EQ(record.perimeter, 16.0f);
    // The shape factor is 4 * pi * area / perimeter squared: 4 * pi * 16 / 256 = pi / 4 for this
    // square.
    EXPECT_NEAR(record.shapeFactor, M_PI / 4, 1e-6);
    EXPECT_EQ(record.minIntensity, 2);
    EXPECT_EQ(record.maxIntensity, 5);
    // The 8-bit value sits in the high byte of a 16-bit colour component: 5 becomes 1280.
    EXPECT_EQ(record.maxColour.red, 5 * 256);
    EXPECT_EQ(record.pixelDepth, 136);
    EXPECT_EQ(ErrorOf([&] { stats.FillAreaRec(nullptr); }), 1037);
}
