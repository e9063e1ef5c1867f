/*
 * Checks the colocalisation tool without any window: noise or hand-picked pixels go into two
 * images, the tool takes them with SetImages and computes with Update, and its results are
 * compared with numpy and scipy or with values worked out by hand. The helpers build the images,
 * write and run the reference script, and compare the answers. The order matters: the region is
 * set, Update runs, MakeOverlay applies the region to the pixels, and the script is written last,
 * because it reads thresholds, bin shift and axis size back from the tool. The remaining tests
 * cover the histogram, the preview, refused image pairs and the scaled graph.
 */
#include "CColocalisationTool.h"

#include "foundation/CException.h"
#include "foundation/CRect.h"
#include "image/CDeepGrayGWorld.h"
#include "imageops/tests/ImageOpsTestSupport.h"
#include "support/NumpyScript.h"
#include "toolbox/base/PixelComponents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using imageops_test::Noise;
using imageops_test::SetValues;
using imageops_test::ValuesOf;

namespace {

constexpr short kWidth = 97, kHeight = 61;

// The values are stored indexes, which run against intensity: index 255 is intensity 0 and index 0
// is intensity 255. A caller that thinks in intensities must pass 255 minus each value, and one
// value for each pixel of the given size.
std::unique_ptr<CGWorld> Grey8(const std::vector<UInt8>& indexes, short width = kWidth, short height = kHeight)
{
    const Rect bounds { 0, 0, height, width };
    auto image = std::make_unique<CGWorld>(&bounds, short(8 | 0x80), nullptr, 0);
    SetValues(*image, indexes);
    return image;
}

// Unlike the 8-bit images, deep ones hold the intensity itself, so the same vector can go to the
// image and to numpy without inversion.
std::unique_ptr<CDeepGrayGWorld> Deep(short bits, const std::vector<UInt16>& values, short width = kWidth,
    short height = kHeight)
{
    const Rect bounds { 0, 0, height, width };
    auto image = std::make_unique<CDeepGrayGWorld>(&bounds, bits, nullptr, 0);
    SetValues(*image, values);
    return image;
}

// numpy's statistics of intensities x and y with the thresholds, printed one a line: over-threshold count, the
// five sums, r (corrcoef of x' and y'), r by scipy, R, kx, ky, and with the selection box, selected count, Mx, My.
std::vector<double> Reference(const quorvex_test::NumpyArray& x, const quorvex_test::NumpyArray& y,
    const CColocalisationTool& tool, const Rect& box)
{
    std::ostringstream script;
    // Both thresholds are inclusive. The single-channel sums zero a pixel only by its own
    // channel's thresholds, while the count and the sum of products need both channels in range; r
    // is taken over all pixels with the zeroed ones included. Rows run downwards from the
    // brightest y: with 12-bit data y = 4095 gives bin 511 and row 0. The box excludes its right
    // and bottom edges. The errstate line lets 0/0 come out as nan quietly, and repr prints enough
    // digits to read back the same double.
    script << "import scipy.stats\n"
           << "x = x.astype(np.float64); y = y.astype(np.float64)\n"
           << "xin = (x >= " << tool.fXMinThreshold << ") & (x <= " << tool.fXMaxThreshold << ")\n"
           << "yin = (y >= " << tool.fYMinThreshold << ") & (y <= " << tool.fYMaxThreshold << ")\n"
           << "xp = np.where(xin, x, 0); yp = np.where(yin, y, 0); both = xin & yin\n"
           << "sxy = (x * y)[both].sum(); sx2 = (xp * xp).sum(); sy2 = (yp * yp).sum()\n"
           << "shift = " << tool.GetBinShift() << "; top = " << tool.GetAxisSize() - 1 << "\n"
           << "col = x.astype(np.int64) >> shift; row = top - (y.astype(np.int64) >> shift)\n"
           << "sel = both & (col >= " << box.left << ") & (col < " << box.right << ") & (row >= " << box.top
           << ") & (row < " << box.bottom << ")\n"
           << "with np.errstate(all='ignore'):\n"
           << "  vals = [both.sum(), xp.sum(), yp.sum(), sxy, sx2, sy2, np.corrcoef(xp, yp)[0, 1],\n"
           << "    scipy.stats.pearsonr(xp, yp)[0], sxy / np.sqrt(sx2 * sy2), sxy / sx2, sxy / sy2,\n"
           << "    sel.sum(), x[sel].sum() / xp.sum(), y[sel].sum() / yp.sum()]\n"
           << "print(' '.join(repr(float(v)) for v in vals))\n";
    // Splitting on white space takes the values in the order of the script's list, and stod also
    // accepts the word nan, which the script prints for an undefined coefficient.
    std::istringstream output(quorvex_test::NumpyOutput(script.str(), { x, y }));
    std::vector<double> values;
    for (std::string word; output >> word;)
        values.push_back(std::stod(word));
    return values;
}

// NaN never equals itself, so an undefined coefficient needs its own branch. The tolerance is
// absolute up to magnitude 1 and relative above it: 1e-9 for an expected 0.5, but 2e-6 for an
// expected 2000.
void ExpectNear(double expected, double actual, const char* what)
{
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(actual)) << what;
    else
        EXPECT_NEAR(expected, actual, 1e-9 * std::max(1.0, std::fabs(expected))) << what;
}

// The box is in histogram bins, columns for X and rows from the top for Y, and it replaces the
// tool's region. The images must be kWidth by kHeight, since the total is checked against 97 * 61
// = 5917 pixels.
void ExpectStatisticsMatch(CColocalisationTool& tool, const quorvex_test::NumpyArray& x,
    const quorvex_test::NumpyArray& y, const Rect& box)
{
    tool.SetROI(CRegion(box));
    tool.Update();
    std::unique_ptr<CGWorld> mask(tool.MakeOverlay(tool.GetROI()));
    ASSERT_TRUE(mask);
    // The script is written only now because an update may change what it reads: the first 12-bit
    // update moves the thresholds to 0 and 4095 and the axis to 512 bins.
    const std::vector<double> expected = Reference(x, y, tool, box);
    ASSERT_EQ(expected.size(), 14u);
    const CColocalisationTool::Statistics& s = tool.GetStatistics();
    EXPECT_TRUE(s.valid);
    EXPECT_EQ(s.totalPixels, UInt32(kWidth * kHeight));
    // Counts and sums are whole numbers and are compared exactly. Even the largest possible sum of
    // squares here, 5917 * 4095 * 4095 or about 9.9e10, is far below 2^53, so a double holds it
    // without rounding. Only the quotients get a tolerance.
    EXPECT_EQ(double(s.overThreshold), expected[0]);
    EXPECT_EQ(double(s.sumX), expected[1]);
    EXPECT_EQ(double(s.sumY), expected[2]);
    EXPECT_EQ(double(s.sumXY), expected[3]);
    EXPECT_EQ(double(s.sumX2), expected[4]);
    EXPECT_EQ(double(s.sumY2), expected[5]);
    ExpectNear(expected[6], s.pearson, "r by numpy");
    ExpectNear(expected[7], s.pearson, "r by scipy");
    ExpectNear(expected[8], s.overlapR, "R");
    ExpectNear(expected[9], s.overlapKx, "kx");
    ExpectNear(expected[10], s.overlapKy, "ky");
    EXPECT_EQ(double(s.selectedPixels), expected[11]);
    ExpectNear(expected[12], s.mx, "Mx");
    ExpectNear(expected[13], s.my, "My");
}

// Correlated noise: y follows x with some scatter, so that r is far from 0.
template <typename Value> std::vector<Value> Follower(const std::vector<Value>& x, unsigned seed, UInt32 top)
{
    std::vector<Value> noise = Noise<Value>(x.size(), seed, top);
    std::vector<Value> y(x.size());
    // Three parts x to one part noise: x = 200 with noise 100 gives (600 + 100) / 4 = 175. As
    // neither input exceeds top, the result stays in the range of the image depth.
    for (size_t i = 0; i < x.size(); ++i)
        y[i] = Value(std::min<UInt32>(top, (UInt32(x[i]) * 3 + noise[i]) / 4));
    return y;
}

TEST(ColocalisationToolTest, StartsWithoutImagesOnGreyRampsAndAWhiteHistogram)
{
    CColocalisationTool tool;
    EXPECT_FALSE(tool.GetStatistics().valid);
    EXPECT_EQ(tool.GetAxisSize(), 256u);
    EXPECT_EQ(tool.GetXColour(255).red, toolbox::Expand8(254));
    EXPECT_EQ(tool.GetYColour(0).green, 0);
    for (UInt32 pixel : ValuesOf<UInt32>(tool.GetHistogram()))
        ASSERT_EQ(pixel & toolbox::ComponentsMask(32), 0x00FFFFFFu);
    // With no images there is nothing to merge, so the preview is null rather than an empty
    // picture. The colour index one past the 256-bin axis must throw.
    std::unique_ptr<CGWorld> preview(tool.MakePreview(RGBColor { 0xFFFF, 0, 0 }));
    EXPECT_FALSE(preview);
    EXPECT_THROW(tool.GetXColour(256), CException);
}

TEST(ColocalisationToolTest, EightBitStatisticsMatchNumpyAndScipy)
{
    const std::vector<UInt8> intensityX = Noise<UInt8>(kWidth * kHeight, 7, 0xFF);
    const std::vector<UInt8> intensityY = Follower(intensityX, 8, 0xFF);
    std::vector<UInt8> indexX(intensityX.size()), indexY(intensityY.size());
    // The images get the inverted values while numpy gets the plain intensities, so a tool that
    // forgot the inversion would fail on the sums.
    for (size_t i = 0; i < indexX.size(); ++i) {
        indexX[i] = UInt8(255 - intensityX[i]);
        indexY[i] = UInt8(255 - intensityY[i]);
    }
    auto x = Grey8(indexX);
    auto y = Grey8(indexY);
    CColocalisationTool tool;
    tool.SetImages(*x, *y);
    const auto arrayX = quorvex_test::ArrayOf("x", "uint8", intensityX);
    const auto arrayY = quorvex_test::ArrayOf("y", "uint8", intensityY);
    // The construction thresholds 1..255 hold through the first 8-bit update.
    ExpectStatisticsMatch(tool, arrayX, arrayY, Rect { 40, 100, 200, 230 });
    EXPECT_EQ(tool.fXMinThreshold, 1u);
    // Thresholds are plain fields that the next Update picks up. The maximum for Y stays at 255,
    // and the box of 256 by 256 covers the whole histogram, so here the thresholds alone decide
    // what is selected.
    tool.fXMinThreshold = 60;
    tool.fXMaxThreshold = 200;
    tool.fYMinThreshold = 30;
    ExpectStatisticsMatch(tool, arrayX, arrayY, Rect { 0, 0, 256, 256 });
}

TEST(ColocalisationToolTest, TwelveBitStatisticsMatchNumpyOnFiveHundredTwelveBins)
{
    const std::vector<UInt16> valuesX = Noise<UInt16>(kWidth * kHeight, 11, 0xFFF);
    const std::vector<UInt16> valuesY = Follower(valuesX, 12, 0xFFF);
    auto x = Deep(12, valuesX);
    auto y = Deep(12, valuesY);
    CColocalisationTool tool;
    tool.SetImages(*x, *y);
    tool.Update();
    // 4096 intensities on 512 bins make 8 to a bin, hence the shift of 3. Going to the axis, 4095
    // >> 3 = 511; coming back, bin 3 gives 3 << 3 = 24, the lowest intensity in that bin. The
    // construction minimum of 1 has given way to the full range.
    EXPECT_EQ(tool.GetAxisSize(), 512u);
    EXPECT_EQ(tool.GetBinShift(), 3u);
    EXPECT_EQ(tool.fXMinThreshold, 0u);
    EXPECT_EQ(tool.fYMaxThreshold, 4095u);
    EXPECT_EQ(tool.ImageToAxis(4095), 511u);
    EXPECT_EQ(tool.AxisToImage(3), 24u);
    const auto arrayX = quorvex_test::ArrayOf("x", "uint16", valuesX);
    const auto arrayY = quorvex_test::ArrayOf("y", "uint16", valuesY);
    // Rect lists top, left, bottom, right. Columns 50 to 299 are x from 400 to 2399, and rows 100
    // to 399 are y bins 411 down to 112, that is y from 896 to 3295.
    ExpectStatisticsMatch(tool, arrayX, arrayY, Rect { 100, 50, 400, 300 });
    tool.fYMinThreshold = 1000;
    tool.fYMaxThreshold = 3000;
    ExpectStatisticsMatch(tool, arrayX, arrayY, Rect { 0, 0, 512, 512 });
}

TEST(ColocalisationToolTest, HistogramPaintsEachPresentPairOnceInTheBrighterRampColour)
{
    // Intensities (x, y): (10, 200) twice, (255, 1), and (0, 50), which lies outside the X thresholds.
    const std::vector<UInt8> x { 10, 10, 255, 0 }, y { 200, 200, 1, 50 };
    std::vector<UInt8> ix, iy;
    for (size_t i = 0; i < x.size(); ++i) {
        ix.push_back(UInt8(255 - x[i]));
        iy.push_back(UInt8(255 - y[i]));
    }
    auto imageX = Grey8(ix, 4, 1);
    auto imageY = Grey8(iy, 4, 1);
    CColocalisationTool tool;
    tool.SetImages(*imageX, *imageY);
    tool.Update();
    const std::vector<UInt32> histogram = ValuesOf<UInt32>(tool.GetHistogram());
    std::vector<UInt32> expected(256 * 256, 0);
    // The row is 255 - y and the column is x, and the grey is the larger of the two intensities.
    // The pair that occurs twice looks the same as one that occurs once: the histogram shows
    // presence, not frequency. The pair with x = 0 leaves its bin black because the X minimum is
    // 1.
    expected[(255 - 200) * 256 + 10] = toolbox::GreyPixel32(200);
    expected[(255 - 1) * 256 + 255] = toolbox::GreyPixel32(255);
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(histogram[i] & toolbox::ComponentsMask(32), expected[i]) << "bin " << i;
    // Both pixels of the repeated pair count here, together with (255, 1).
    EXPECT_EQ(tool.GetStatistics().overThreshold, 3u);
}

TEST(ColocalisationToolTest, NoPixelWithinTheThresholdsGivesNotANumberAndNoDivisionByZero)
{
    auto x = Grey8(std::vector<UInt8>(kWidth * kHeight, 255)); // intensity 0 everywhere
    // Index 100 is intensity 155, well inside the Y thresholds, so it is X alone that keeps the
    // pixels out.
    auto y = Grey8(std::vector<UInt8>(kWidth * kHeight, 100));
    CColocalisationTool tool;
    tool.SetImages(*x, *y);
    tool.SetROI(CRegion(Rect { 0, 0, 256, 256 }));
    tool.Update();
    const auto& s = tool.GetStatistics();
    EXPECT_EQ(s.overThreshold, 0u);
    EXPECT_EQ(s.sumX2, 0u);
    EXPECT_TRUE(std::isnan(s.overlapR));
    EXPECT_TRUE(std::isnan(s.overlapKx));
    // A region that holds no pixel still yields a mask; only an empty region yields none. Mx and
    // My are 0 in this case, whereas the overlap coefficients are NaN.
    std::unique_ptr<CGWorld> mask(tool.MakeOverlay(tool.GetROI()));
    ASSERT_TRUE(mask);
    EXPECT_EQ(s.selectedPixels, 0u);
    EXPECT_EQ(s.mx, 0.0);
    EXPECT_EQ(s.my, 0.0);
}

TEST(ColocalisationToolTest, WholeSquareSelectsEveryPixelOverThresholdAndAnEmptyRegionNone)
{
    const std::vector<UInt16> values = Noise<UInt16>(kWidth * kHeight, 3, 0x1FF);
    auto x = Deep(9, values);
    auto y = Deep(9, Follower(values, 4, 0x1FF));
    CColocalisationTool tool;
    tool.SetImages(*x, *y);
    tool.fXMinThreshold = tool.fYMinThreshold = 0; // a first deep update sets the full range anyway
    tool.SetROI(CRegion(Rect { 0, 0, 512, 512 }));
    tool.Update();
    std::unique_ptr<CGWorld> mask(tool.MakeOverlay(tool.GetROI()));
    ASSERT_TRUE(mask);
    // Every pair of 9-bit values lies inside the square and the thresholds, so the selected sums
    // equal the whole sums and both coefficients are exactly 1. Selected pixels are stored as 255
    // in the mask.
    EXPECT_EQ(tool.GetStatistics().selectedPixels, tool.GetStatistics().overThreshold);
    EXPECT_DOUBLE_EQ(tool.GetStatistics().mx, 1.0);
    EXPECT_DOUBLE_EQ(tool.GetStatistics().my, 1.0);
    for (UInt8 byte : ValuesOf<UInt8>(*mask))
        ASSERT_EQ(byte, 255);

    tool.SetROI(CRegion());
    std::unique_ptr<CGWorld> none(tool.MakeOverlay(tool.GetROI()));
    EXPECT_FALSE(none);
    EXPECT_EQ(tool.GetStatistics().mx, 0.0);
    // The empty region takes away the mask and the coefficients but not the preview, which needs
    // only the two images.
    std::unique_ptr<CGWorld> preview(tool.MakePreview(RGBColor { 0xFFFF, 0, 0 }));
    ASSERT_TRUE(preview);
}

TEST(ColocalisationToolTest, PreviewMergesTheRampsAndTintsTheSelectionHalfWay)
{
    // Intensities x 100, y 40: the preview is grey 100 (the brighter ramp); selected it mixes with pure red.
    auto x = Grey8(std::vector<UInt8>(4, 155), 2, 2);
    auto y = Grey8(std::vector<UInt8>(4, 215), 2, 2);
    CColocalisationTool tool;
    tool.SetImages(*x, *y);
    tool.Update();
    std::unique_ptr<CGWorld> plain(tool.MakePreview(RGBColor { 0xFFFF, 0, 0 }));
    ASSERT_TRUE(plain);
    EXPECT_EQ(ValuesOf<UInt32>(*plain)[0] & 0x00FFFFFF, toolbox::GreyPixel32(100));
    // The pair lies in column 100 and row 255 - 40 = 215, inside this region. No Update follows
    // SetROI: the preview has to use the current region by itself.
    tool.SetROI(CRegion(Rect { 0, 0, 256, 256 }));
    std::unique_ptr<CGWorld> tinted(tool.MakePreview(RGBColor { 0xFFFF, 0, 0 }));
    const UInt32 pixel = ValuesOf<UInt32>(*tinted)[0];
    // The weight of the tint is 0x7F7F = 32639 out of 65535 and the grey keeps 32896. Red is (255
    // * 32639 + 100 * 32896) / 65535 = 177 and green is 100 * 32896 / 65535 = 50, both rounded
    // down.
    EXPECT_EQ(toolbox::Red32(pixel), (255u * 0x7F7F + 100u * (65535 - 0x7F7F)) / 65535);
    EXPECT_EQ(toolbox::Green32(pixel), (100u * (65535 - 0x7F7F)) / 65535);
}

TEST(ColocalisationToolTest, RefusesPairsOfDifferentSizesOrKindsAndKeepsTheImagesItHad)
{
    auto x = Grey8(std::vector<UInt8>(kWidth * kHeight, 10));
    auto y = Grey8(std::vector<UInt8>(kWidth * kHeight, 20));
    auto small = Grey8(std::vector<UInt8>(4, 0), 2, 2);
    auto deep12 = Deep(12, std::vector<UInt16>(kWidth * kHeight, 5));
    auto deep14 = Deep(14, std::vector<UInt16>(kWidth * kHeight, 5));
    CColocalisationTool tool;
    tool.SetImages(*x, *y);
    // The size mismatch is tried in both orders, then 8-bit with 12-bit, then two deep images of
    // unequal depth. The struct refers to the images instead of copying them, so they must outlive
    // the loop.
    const struct {
        const CGWorld& a;
        const CGWorld& b;
    } refused[] = { { *x, *small }, { *small, *x }, { *x, *deep12 }, { *deep12, *deep14 } };
    for (const auto& pair : refused) {
        try {
            tool.SetImages(pair.a, pair.b);
            ADD_FAILURE() << "a mismatched pair was taken";
        } catch (const CException& e) {
            EXPECT_EQ(e.error, paramErr);
        }
    }
    // The update must still run on the pair accepted first: had a refused call left the small
    // image behind, the total would not be 5917.
    tool.Update();
    EXPECT_EQ(tool.GetStatistics().totalPixels, UInt32(kWidth * kHeight));
}

} // namespace

// Every occupied bin of the histogram keeps a dot of at least 3 by 3 pixels at its place in the graph, at least
// as bright as the bin, whether the graph shrinks the histogram or enlarges it; pixels far from any bin stay
// black. The bins are scattered at random over a 12-bit histogram (512 bins an axis), plus four dense clouds
// of one pair each, as an image of four populations gives.
TEST(ColocalisationToolTest, GraphKeepsEveryOccupiedBinVisibleAtAnySize)
{
    std::vector<UInt16> x = Noise<UInt16>(size_t(kWidth) * kHeight, 11, 4095);
    std::vector<UInt16> y = Noise<UInt16>(x.size(), 12, 4095);
    // One pixel in eight keeps its noise; the others fall on four pairs by i % 4: (800, 3200),
    // (800, 800), (3200, 3200) and (3200, 800). With the shift of 3 these are columns 100 and 400
    // and rows 111 and 411.
    for (size_t i = 0; i < x.size(); ++i)
        if (i % 8 != 0) {
            x[i] = UInt16(i % 4 < 2 ? 800 : 3200);
            y[i] = UInt16(i % 2 ? 800 : 3200);
        }
    auto imageX = Deep(12, x), imageY = Deep(12, y);
    CColocalisationTool tool;
    tool.SetImages(*imageX, *imageY);
    tool.fXMaxThreshold = tool.fYMaxThreshold = 4095;
    tool.Update();
    ASSERT_EQ(tool.GetAxisSize(), 512u);
    const std::vector<UInt32> bins = ValuesOf<UInt32>(tool.GetHistogram());
    const UInt32 mask = toolbox::ComponentsMask(32);
    struct Size {
        long width, height;
    };
    // The first two sizes shrink the 512 bins, the second unevenly in the two directions, and the
    // third enlarges them.
    for (const Size size : { Size { 340, 340 }, Size { 97, 61 }, Size { 700, 600 } }) {
        SCOPED_TRACE(std::to_string(size.width) + " by " + std::to_string(size.height));
        const std::unique_ptr<CGWorld> graph = tool.MakeGraph(size.width, size.height);
        ASSERT_EQ(imageops::SizeOf(*graph).width, size.width);
        ASSERT_EQ(imageops::SizeOf(*graph).height, size.height);
        const std::vector<UInt32> pixels = ValuesOf<UInt32>(*graph);
        auto at = [&](long c, long r) { return pixels[size_t(r * size.width + c)] & mask; };
        std::vector<bool> near(pixels.size(), false);
        for (long row = 0; row < 512; ++row)
            for (long column = 0; column < 512; ++column) {
                const UInt32 bin = bins[size_t(row * 512 + column)] & mask;
                if (bin == 0)
                    continue;
                // A bin goes to a pixel by whole-number division: column 100 lands on 100 * 340 /
                // 512 = 66 in the narrower graph and on 100 * 700 / 512 = 136 in the widest. When
                // shrinking, several bins share a pixel, so it may be brighter than this bin but
                // not darker.
                const long c = column * size.width / 512, r = row * size.height / 512;
                EXPECT_GE(toolbox::Red32(at(c, r)), toolbox::Red32(bin)) << "bin " << column << ", " << row;
                for (long dr = -1; dr <= 1; ++dr)
                    for (long dc = -1; dc <= 1; ++dc) {
                        // Clamping folds the part of a dot that would fall outside the graph back
                        // onto its edge pixels, so bins at the border are tested too.
                        const long nc = std::clamp(c + dc, 0L, size.width - 1);
                        const long nr = std::clamp(r + dr, 0L, size.height - 1);
                        ASSERT_NE(at(nc, nr), 0u) << "bin " << column << ", " << row;
                    }
                // The permitted surroundings reach 3 pixels each way, wider than the dot demanded
                // above, which leaves room for rounding and for larger dots when the graph is
                // enlarged.
                for (long dr = -3; dr <= 3; ++dr)
                    for (long dc = -3; dc <= 3; ++dc) {
                        const long nc = c + dc, nr = r + dr;
                        if (nc >= 0 && nr >= 0 && nc < size.width && nr < size.height)
                            near[size_t(nr * size.width + nc)] = true;
                    }
            }
        for (size_t i = 0; i < pixels.size(); ++i)
            if (!near[i]) {
                ASSERT_EQ(pixels[i] & mask, 0u) << "pixel " << i % size.width << ", " << i / size.width;
            }
    }
}
