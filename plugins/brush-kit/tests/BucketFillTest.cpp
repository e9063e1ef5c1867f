// The bucket's area: a one-pixel island alone, a uniform image whole, and random images against scipy's labels
// of the seed's value with horizontal and vertical neighbours.

#include "BucketFill.h"

#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "support/NumpyScript.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/PixelAccess.h"
#include "toolbox/quickdraw/Regions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The sides differ, so a mix-up of rows and columns changes the result.
constexpr short kWidth = 37;
constexpr short kHeight = 23;

// An 8-bit image filled from a row-by-row list of kWidth * kHeight values. The world stays locked
// for the object's whole life, so the bitmap from Bits() can be used at any time in it.
class Image {
public:
    explicit Image(const std::vector<UInt8>& values)
        : bounds { 0, 0, kHeight, kWidth }
        , world(&bounds, 8, nullptr, 0)
        , lock(&world, false)
    {
        const toolbox::PixelAccess access(Bits());
        for (short v = 0; v < kHeight; ++v) {
            for (short h = 0; h < kWidth; ++h)
                access.Set(h, v, values[size_t(v * kWidth + h)]);
        }
    }
    const BitMap* Bits() const { return reinterpret_cast<const BitMap*>(*world.GetPixMap(false)); }

    // The filled pixels, one byte each.
    std::vector<UInt8> Fill(Point seed, bool* made = nullptr)
    {
        // The region is turned into one byte a pixel, in the same row order as the values, so that
        // it can be counted and handed to numpy. A refused fill is expected to leave the region
        // empty and so gives all zeros.
        toolbox::OwnedRegion rgn;
        const bool ok = SeedFillRegion(Bits(), &bounds, seed, rgn.get());
        if (made)
            *made = ok;
        std::vector<UInt8> inside(size_t(kWidth * kHeight));
        for (short v = 0; v < kHeight; ++v) {
            for (short h = 0; h < kWidth; ++h)
                inside[size_t(v * kWidth + h)] = PtInRgn(Point { v, h }, rgn.get()) ? 1 : 0;
        }
        return inside;
    }

    // The order of these members matters: the world is built from bounds and the lock from the
    // world, and on destruction the lock goes before the world it holds.
    Rect bounds;
    CGWorld world;
    CGWLocker lock;
};

// A linear congruential generator, so a seed gives the same image on every run. Only three values
// occur, which makes equal neighbours common enough for areas of several pixels. The value is
// taken from the upper bits because the low bits of such a generator repeat quickly.
std::vector<UInt8> RandomValues(unsigned seed)
{
    std::vector<UInt8> values(size_t(kWidth * kHeight));
    for (auto& value : values) {
        seed = seed * 1103515245u + 12345u;
        value = UInt8((seed >> 16) % 3);
    }
    return values;
}

TEST(BucketFill, AOnePixelIslandFillsAloneAndAUniformImageWhole)
{
    std::vector<UInt8> values(size_t(kWidth * kHeight), 7);
    // Row 5, column 9 is index 5 * 37 + 9 = 194.
    values[size_t(5 * kWidth + 9)] = 2;
    Image island(values);
    const auto one = island.Fill({ 5, 9 });
    EXPECT_EQ(std::count(one.begin(), one.end(), 1), 1);
    EXPECT_EQ(one[size_t(5 * kWidth + 9)], 1);
    const auto rest = island.Fill({ 0, 0 });
    // The surroundings stay connected round the island, so everything but that pixel fills: 37 *
    // 23 - 1 = 850.
    EXPECT_EQ(std::count(rest.begin(), rest.end(), 1), kWidth * kHeight - 1);

    Image uniform(std::vector<UInt8>(size_t(kWidth * kHeight), 3));
    const auto all = uniform.Fill({ 12, 30 });
    EXPECT_EQ(std::count(all.begin(), all.end(), 1), kWidth * kHeight);
}

TEST(BucketFill, ASeedOutsideTheImageFillsNothing)
{
    Image image(RandomValues(1));
    bool made = true;
    // Row kHeight is the first one below the image; the second seed lies one column to its left.
    const auto none = image.Fill({ kHeight, 0 }, &made);
    EXPECT_FALSE(made);
    EXPECT_EQ(std::count(none.begin(), none.end(), 1), 0);
    image.Fill({ 0, -1 }, &made);
    EXPECT_FALSE(made);
}

TEST(BucketFill, TheAreaIsScipysLabelOfTheSeedsValueWithFourNeighbours)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "python3 is not available";
    for (unsigned seed : { 3u, 17u, 99u }) {
        const std::vector<UInt8> values = RandomValues(seed);
        Image image(values);
        // Two opposite corners and a point in the middle, so that the fill also meets the image's
        // edges.
        for (const Point click : { Point { 0, 0 }, Point { 11, 18 }, Point { kHeight - 1, kWidth - 1 } }) {
            const std::vector<UInt8> filled = image.Fill(click);
            // ndimage.label joins only horizontal and vertical neighbours by default. The mask is
            // true at the seed, so its label is never the background's 0.
            const std::string script = "from scipy import ndimage\n"
                                       "img = values.reshape("
                + std::to_string(kHeight) + ", " + std::to_string(kWidth)
                + ")\n"
                  "v, h = "
                + std::to_string(click.v) + ", " + std::to_string(click.h)
                + "\n"
                  "labels, _ = ndimage.label(img == img[v, h])\n"
                  "want = (labels == labels[v, h]).astype(np.uint8).ravel()\n"
                  "print('same' if (want == filled).all() else 'differs', int(want.sum()))\n";
            const std::string output = quorvex_test::NumpyOutput(script,
                { quorvex_test::ArrayOf("values", "uint8", values), quorvex_test::ArrayOf("filled", "uint8", filled) });
            // Only the first four characters decide; the pixel count after them is there for the
            // failure message.
            EXPECT_EQ(output.substr(0, 4), "same") << output << " seed " << seed;
        }
    }
}

} // namespace
