/*
 * Compares the statistics of CGWStats with numpy's for random 8-bit, 32-bit and deep grey
 * pictures. Each picture function fills an image and records the same values as samples, which go
 * to a text file for a generated Python script. The script and OurStats both print one line in the
 * same format, so a single string comparison covers all the figures and the histogram. A second
 * test uses three pixels whose results can be worked out by hand, and also an empty measurement
 * and a refused depth.
 */
#include "foundation/CRegion.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "imageops/CGWStats.h"
#include "support/ExternalTools.h"
#include "support/FailureOf.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/PixelComponents.h"
#include "views/CRunArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using quorvex_test::FailureOf;

constexpr short kWidth = 37, kHeight = 23;
const Rect kBounds = { 0, 0, kHeight, kWidth };
// The measured part: a rectangle less one corner, so that the region is not a plain rectangle.
const Rect kArea = { 3, 5, 20, 31 };
// It shares the top left of kArea: 17 x 26 = 442 pixels less 6 x 7 = 42 leave 400 to measure.
const Rect kCorner = { 3, 5, 9, 12 };

CRegion MeasuredRegion()
{
    CRegion region(kArea);
    region -= CRegion(kCorner);
    return region;
}

// Writes the measured values of every pixel of the image, row by row, as the raw samples numpy reads.
struct Picture {
    std::unique_ptr<CGWorld> image;
    std::vector<long> samples; // one value per pixel as the statistics should see it, or its colour word
    std::string kind;
    long bins;
    bool colourWords = false;
};

Picture EightBit(std::mt19937& random)
{
    Picture p { std::make_unique<CGWorld>(&kBounds, 8, nullptr, 0), {}, "8-bit", 256 };
    CGWLocker lock(p.image.get(), true);
    auto* base = reinterpret_cast<UInt8*>(p.image->GetBaseAddress());
    for (short y = 0; y < kHeight; ++y)
        for (short x = 0; x < kWidth; ++x) {
            // Values stop at 199, so bins 200 to 255 stay empty and must not show up in either
            // line.
            const UInt8 v = UInt8(random() % 200);
            base[y * p.image->GetRowBytes() + x] = v;
            p.samples.push_back(v);
        }
    // The lock is released after the result is built. Its pointer still holds then, because moving
    // a unique_ptr leaves the CGWorld itself in place.
    return p;
}

// Random words, the top byte included (it is no component), with rows of pure red, pure green and pure blue
// across the measured area. numpy takes the words apart itself.
Picture Colour(std::mt19937& random)
{
    Picture p { std::make_unique<CGWorld>(&kBounds, 32, nullptr, 0), {}, "32-bit", 256, true };
    CGWLocker lock(p.image.get(), true);
    for (short y = 0; y < kHeight; ++y)
        for (short x = 0; x < kWidth; ++x) {
            UInt32 word = UInt32(random());
            // Rows 10 to 12 get one component each. They lie below the corner, which ends at row
            // 9, so columns 5 to 30 are all measured. At x = 30 the component is 210, and the
            // script takes such a pixel as 210 / 3 = 70.
            if (const int pure = y - 10; pure >= 0 && pure < toolbox::kPixelComponents)
                word = toolbox::WithComponent(32, 0, pure, UInt32(x * 7 % 256));
            toolbox::StorePixel32(p.image->GetBaseAddress() + y * p.image->GetRowBytes() + 4 * x, word);
            p.samples.push_back(long(word));
        }
    return p;
}

Picture Deep(std::mt19937& random, short bits)
{
    auto image = std::make_unique<CDeepGrayGWorld>(&kBounds, bits, nullptr, 0);
    Picture p { nullptr, {}, std::to_string(bits) + "-bit deep", 1L << bits };
    {
        // The block ends the lock before the image is moved into the picture.
        CGWLocker lock(image.get(), false);
        auto* deep = reinterpret_cast<UInt16*>(*image->GetPixels());
        for (short y = 0; y < kHeight; ++y)
            for (short x = 0; x < kWidth; ++x) {
                // A few values above the bit depth, which count as its largest value.
                const UInt16 v = UInt16(random() % (p.bins + p.bins / 8));
                deep[y * (image->GetDeepRowBytes() / 2) + x] = v;
                // With 12 bits the draws reach 4607, and 4096 to 4607 are recorded as 4095. With
                // 16 bits the cast to UInt16 has already wrapped 65536 and up round to small
                // values, so the cut changes nothing.
                p.samples.push_back(std::min<long>(v, p.bins - 1));
            }
    }
    p.image = std::move(image);
    return p;
}

// min, max, integer mean, lowest mode, sample variance and the non-zero histogram bins, as numpy finds them.
std::string NumpyStats(const Picture& p)
{
    const std::string dir = quorvex_test::TestHome().MakeFolder("numpy-stats");
    {
        std::ofstream raw(dir + "/samples.txt");
        for (long v : p.samples)
            raw << v << '\n';
    }
    std::ofstream script(dir + "/stats.py");
    // Rect edges serve directly as numpy slices, since both leave out the bottom and right edge.
    // The variance is taken about the truncated mean and divided by n - 1, and argmax returns the
    // first of equal counts, hence the lowest mode.
    script << "import numpy as np\nd = '" << dir << "'\nbins = " << p.bins << "\nshape = (" << kHeight << ", " << kWidth
           << ")\narea = (" << kArea.top << ", " << kArea.left << ", " << kArea.bottom << ", " << kArea.right
           << ")\ncorner = (" << kCorner.top << ", " << kCorner.left << ", " << kCorner.bottom << ", " << kCorner.right
           << ")\ncolour = " << (p.colourWords ? "True" : "False") << "\n"
           << R"(a = np.loadtxt(d + '/samples.txt', dtype=np.int64).reshape(shape)
if colour:
    a = (((a >> 16) & 0xFF) + ((a >> 8) & 0xFF) + (a & 0xFF)) // 3
mask = np.zeros(shape, dtype=bool)
mask[area[0]:area[2], area[1]:area[3]] = True
mask[corner[0]:corner[2], corner[1]:corner[3]] = False
v = a[mask]
h = np.bincount(v, minlength=bins)
mean = int(v.sum()) // v.size
var = float(np.sum((v - mean) ** 2.0)) / (v.size - 1)
print(v.min(), v.max(), mean, int(np.argmax(h)), '%.6f' % var, ' '.join('%d:%d' % (i, h[i]) for i in np.nonzero(h)[0]))
)";
    // The stream is still in scope when Python starts, so it must be closed here for the whole
    // script to be on disk.
    script.close();
    return quorvex_test::CommandOutput("/usr/bin/python3 " + dir + "/stats.py");
}

// Must match the script's print character for character: the order, six decimals, single spaces
// between bins and the newline at the end.
std::string OurStats(const CGWStats& stats, long bins)
{
    std::ostringstream out;
    char variance[64];
    std::snprintf(variance, sizeof variance, "%.6f", stats.GetVariance());
    out << stats.GetMin() << ' ' << stats.GetMax() << ' ' << stats.GetMean() << ' ' << stats.GetMode() << ' '
        << variance << ' ';
    const char* separator = "";
    for (long v = 0; v < bins; ++v) {
        // Histogram items count from 1, so value v is in item v + 1.
        if (const long n = stats.GetHistogram()->GetValue(v + 1)) {
            out << separator << v << ':' << n;
            separator = " ";
        }
    }
    out << '\n';
    return out.str();
}

bool HaveNumpy()
{
    return quorvex_test::CommandOutput("/usr/bin/python3 -c 'import numpy; print(1)'").find('1') != std::string::npos;
}

TEST(GWStatsTest, MatchesNumpyOnEveryDepth)
{
    if (!HaveNumpy())
        GTEST_SKIP() << "python3-numpy is not installed";
    // A fixed seed repeats the same pictures on each run. They draw from one generator in turn, so
    // a change to one alters those after it.
    std::mt19937 random(7);
    std::vector<Picture> pictures;
    pictures.push_back(EightBit(random));
    pictures.push_back(Colour(random));
    pictures.push_back(Deep(random, 12));
    pictures.push_back(Deep(random, 16));
    const CRegion region = MeasuredRegion();
    for (const Picture& p : pictures) {
        CGWStats stats;
        stats.CalcStats(*p.image, region, true);
        EXPECT_EQ(stats.GetHistogram()->GetNumItems(), p.bins) << p.kind;
        EXPECT_EQ(OurStats(stats, p.bins), NumpyStats(p)) << p.kind;
        // A second calculation on the same object gives the same answer.
        const std::string first = OurStats(stats, p.bins);
        // Counts left over from the first run would double, giving 800 pixels instead of 400.
        stats.CalcStats(*p.image, region, true);
        EXPECT_EQ(OurStats(stats, p.bins), first) << p.kind;
    }
}

TEST(GWStatsTest, SmallRegionsAndRefusedDepths)
{
    const Rect row = { 0, 0, 1, 3 };
    CGWorld image(&row, 8, nullptr, 0);
    {
        CGWLocker lock(&image, true);
        auto* base = reinterpret_cast<UInt8*>(image.GetBaseAddress());
        base[0] = 10, base[1] = 20, base[2] = 30;
    }
    CGWStats stats;
    EXPECT_TRUE(std::isnan(stats.GetVariance())) << "nothing asked for yet";
    stats.CalcStats(image, nullptr, true);
    // The mean is 60 / 3. The three values occur once each, and the lowest wins the tie for the
    // mode.
    EXPECT_EQ((std::vector<long> { stats.GetMin(), stats.GetMax(), stats.GetMean(), stats.GetMode() }),
        (std::vector<long> { 10, 30, 20, 10 }));
    // (100 + 0 + 100) / 2 gives a variance of 100.
    EXPECT_DOUBLE_EQ(stats.GetStandardDeviation(), 10);

    const Rect one = { 0, 1, 1, 2 };
    stats.CalcStats(image, CRegion(one), true);
    EXPECT_EQ(stats.GetMean(), 20);
    // Dividing by n - 1 would mean 0 / 0 here, so zero is expected as a case of its own.
    EXPECT_EQ(stats.GetVariance(), 0) << "a single pixel has no spread";

    // Shares no pixel with the 3 x 1 image; with nothing measured, each figure is -1.
    const Rect outside = { 5, 5, 6, 6 };
    stats.CalcStats(image, CRegion(outside), true);
    EXPECT_EQ((std::vector<long> { stats.GetMin(), stats.GetMax(), stats.GetMean(), stats.GetMode() }),
        (std::vector<long> { -1, -1, -1, -1 }));

    CGWorld direct(&row, 16, nullptr, 0);
    EXPECT_EQ(FailureOf([&] { stats.CalcStats(direct, nullptr, false); }), paramErr);
}

} // namespace
