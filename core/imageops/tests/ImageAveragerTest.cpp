/*
 * Tests the averaging of images and of layers. Images keeps the worlds, the pointer list handed to
 * the averager and the values written into them, so that a result can be checked against numpy or
 * against sums made in the test. The cases cover equal kinds, mixed kinds that need a common one,
 * sums near the 16-bit limit, images large enough for several bands, and refused input. Results
 * belong to the caller, so they are held in a unique_ptr.
 */
#include "ImageOpsTestSupport.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "image/tests/LayerTestSupport.h"
#include "imageops/CImageAverager.h"
#include "support/FailureOf.h"

#include <gtest/gtest.h>

using namespace imageops_test;
using quorvex_test::FailureOf;

namespace {

constexpr short kWidth = 29, kHeight = 7;
const Str255 kNoName = { 0 };

// The three vectors run in step when filled through Add. An image that belongs to someone else may
// be pushed onto list alone, and is then averaged but not deleted here.
template <typename Value> struct Images {
    std::vector<std::unique_ptr<CGWorld>> owned;
    std::vector<CGWorld*> list;
    std::vector<std::vector<Value>> values;
    void Add(CGWorld* image, std::vector<Value> v)
    {
        // Takes over the image, which callers pass straight from new.
        owned.emplace_back(image);
        list.push_back(image);
        SetValues(*image, v);
        values.push_back(std::move(v));
    }
};

// Calls make once for each of three seeds, so the images are alike in kind and differ in content.
// The mask keeps the noise to bits that carry a value, such as 0x7FFF for three components of five
// bits.
template <typename Value>
void ExpectAverageLikeNumpy(std::function<CGWorld*()> make, UInt32 mask, const char* dtype, const char* fields)
{
    Images<Value> images;
    for (unsigned seed = 1; seed <= 3; ++seed)
        images.Add(make(), NoiseWithPureColours<Value>(size_t(kWidth) * kHeight, seed, mask));
    std::unique_ptr<CGWorld> average(CImageAverager().AverageGWorlds(images.list));
    ASSERT_NE(average, nullptr);
    EXPECT_EQ(
        ValuesOf<Value>(*average), (Reference<Value, Value>("average", images.values, dtype, kWidth, kHeight, fields)))
        << dtype << " " << fields;
}

TEST(ImageAverager, ThreeImagesOfEachKindAverageLikeNumpyWithoutWrapping)
{
    SKIP_WITHOUT_NUMPY();
    Rect bounds = Bounds(kWidth, kHeight);
    ExpectAverageLikeNumpy<UInt8>([&] { return new CGWorld(&bounds, 8 | 0x80, nullptr, 0); }, 0xFF, "uint8", "plain");
    ExpectAverageLikeNumpy<UInt16>([&] { return new CGWorld(&bounds, 16, nullptr, 0); }, 0x7FFF, "uint16", "rgb555");
    ExpectAverageLikeNumpy<UInt32>(
        [&] { return new CGWorld(&bounds, 32, nullptr, 0); }, 0x00FFFFFF, "uint32", "rgb888");
    ExpectAverageLikeNumpy<UInt16>(
        [&] { return new CDeepGrayGWorld(&bounds, 16, nullptr, 0); }, 0xFFFF, "uint16", "plain");
}

// Quotients just below the next integer, for counts of images on both sides of the largest count (256) whose
// deep sums the averager divides in floating point, and for a few smaller ones.
TEST(ImageAverager, DeepSumsNearTheirLimitDivideWithTruncation)
{
    constexpr short width = 19;
    Rect bounds = Bounds(width, 1);
    // 256 x 65535 = 16776960 is still below 2 to the 24th, up to which a float holds every integer
    // exactly; 257 x 65535 = 16842495 is beyond it.
    for (size_t count : { size_t(2), size_t(7), size_t(255), size_t(256), size_t(257) }) {
        Images<UInt16> images;
        for (size_t i = 0; i < count; ++i) {
            // Noise fills all 19 columns, and the first four are then overwritten with the edge
            // cases.
            auto values = Noise<UInt16>(width, unsigned(i + 1), 0xFFFF);
            // Sums of n x 65535 less 0, 1 or 2, and of small remainders.
            for (size_t x = 0; x < 3; ++x)
                values[x] = UInt16(i < x ? 65534 : 65535);
            // This column adds up to count - 1, the largest remainder, so its average must be 0.
            // Likewise a sum of n x 65535 less 1 must give 65534, where rounding would give 65535.
            values[3] = UInt16(i == 0 ? count - 1 : 0);
            images.Add(new CDeepGrayGWorld(&bounds, 16, nullptr, 0), values);
        }
        std::vector<UInt16> expected(width);
        for (size_t x = 0; x < width; ++x) {
            UInt64 sum = 0;
            for (const auto& values : images.values)
                sum += values[x];
            expected[x] = UInt16(sum / count);
        }
        std::unique_ptr<CGWorld> average(CImageAverager().AverageGWorlds(images.list));
        ASSERT_NE(average, nullptr);
        EXPECT_EQ(ValuesOf<UInt16>(*average), expected) << count << " images";
    }
}

TEST(ImageAverager, KindsThatDifferMeetInACommonKind)
{
    Rect bounds = Bounds(2, 1);
    CImageAverager averager;
    {
        // One image comes back as itself, without the top byte.
        Images<UInt32> one;
        one.Add(new CGWorld(&bounds, 32, nullptr, 0), { 0xFF123456, 0x00ABCDEF });
        // The result and the source are deleted separately, so even a single image must come back
        // as a new world.
        std::unique_ptr<CGWorld> average(averager.AverageGWorlds(one.list));
        EXPECT_EQ(ValuesOf<UInt32>(*average), (std::vector<UInt32> { 0x00123456, 0x00ABCDEF }));
    }
    {
        // A 12- and a 14-bit image: a 16-bit result of the stored values.
        Images<UInt16> deep;
        deep.Add(new CDeepGrayGWorld(&bounds, 12, nullptr, 0), { 4000, 1 });
        deep.Add(new CDeepGrayGWorld(&bounds, 14, nullptr, 0), { 16000, 2 });
        std::unique_ptr<CGWorld> average(averager.AverageGWorlds(deep.list));
        auto result = dynamic_cast<CDeepGrayGWorld*>(average.get());
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->GetBitsDepth(), 16);
        // 20000 / 2 = 10000 and 3 / 2 is cut to 1. Had the 12-bit value been scaled up to 16 bits
        // first, 4000 would have counted as 64000.
        EXPECT_EQ(ValuesOf<UInt16>(*result), (std::vector<UInt16> { 10000, 1 }));
    }
    {
        // 8-bit grey with 32-bit colour: averaged in 32 bits, the given images untouched.
        Images<UInt8> grey;
        grey.Add(new CGWorld(&bounds, 8 | 0x80, nullptr, 0), { 0, 255 });
        CGWorld colour(&bounds, 32, nullptr, 0);
        SetValues<UInt32>(colour, { 0x00000000, 0x00FFFFFF });
        // On the list only, because colour lives on the stack and must not be deleted by Images.
        grey.list.push_back(&colour);
        std::unique_ptr<CGWorld> average(averager.AverageGWorlds(grey.list));
        EXPECT_EQ(average->GetDepth(), 32);
        // Grey index 0 is white and 255 is black, the reverse of the colour words, so both pixels
        // average 255 and 0 to 127, or 0x7F.
        EXPECT_EQ(ValuesOf<UInt32>(*average), (std::vector<UInt32> { 0x007F7F7F, 0x007F7F7F }));
        EXPECT_EQ(ValuesOf<UInt8>(*grey.list[0]), (std::vector<UInt8> { 0, 255 }));
        EXPECT_EQ(ValuesOf<UInt32>(colour), (std::vector<UInt32> { 0x00000000, 0x00FFFFFF }));
    }
    {
        // Two 1-bit images: set bits are black.
        Images<UInt8> bits;
        // One byte holds both pixels of the row: 0xC0 is black, black and 0x80 is black, white.
        // The second pixel therefore averages 0 and 255.
        bits.Add(new CGWorld(&bounds, 1, nullptr, 0), { 0xC0 });
        bits.Add(new CGWorld(&bounds, 1, nullptr, 0), { 0x80 });
        std::unique_ptr<CGWorld> average(averager.AverageGWorlds(bits.list));
        EXPECT_EQ(average->GetDepth(), 32);
        EXPECT_EQ(ValuesOf<UInt32>(*average), (std::vector<UInt32> { 0x00000000, 0x007F7F7F }));
    }
}

// Rows long enough that a deep average is made in several bands, the last one short: every pixel holds the
// average and its display shows it through the LUT.
TEST(ImageAverager, DeepAverageShowsEveryRow)
{
    constexpr short kLongRow = 1000, kRows = 70;
    const size_t count = size_t(kLongRow) * kRows;
    Rect bounds = Bounds(kLongRow, kRows);
    Images<UInt16> images;
    for (unsigned seed = 1; seed <= 3; ++seed)
        images.Add(new CDeepGrayGWorld(&bounds, 12, nullptr, 0), Noise<UInt16>(count, seed, 0xFFF));
    std::unique_ptr<CGWorld> average(CImageAverager().AverageGWorlds(images.list));
    // The cast to a reference throws if the average is not a deep image, which fails the test at
    // once.
    auto& deep = dynamic_cast<CDeepGrayGWorld&>(*average);
    const auto values = ValuesOf<UInt16>(deep);
    CGWLocker lock(deep, false);
    for (size_t i = 0; i < count; ++i) {
        const long x = long(i) % kLongRow, y = long(i) / kLongRow;
        const auto& v = images.values;
        // The sum is made in int, so 3 x 4095 = 12285 is no risk, and the division truncates as
        // the averager must.
        ASSERT_EQ(values[i], (v[0][i] + v[1][i] + v[2][i]) / 3) << x << ", " << y;
        // A deep image holds its 16-bit values and an 8-bit display side by side; this checks that
        // the second follows the first in each row.
        ASSERT_EQ(imageops::RowOf<UInt8>(deep, y)[x], deep.GetDeepLUTValue(values[i])) << x << ", " << y;
    }
}

TEST(ImageAverager, ImagesOfOtherBoundsAreRefused)
{
    Rect small = Bounds(2, 2), large = Bounds(4, 2);
    CGWorld a(&small, 8, nullptr, 0), b(&large, 8, nullptr, 0);
    std::vector<CGWorld*> list { &a, &b };
    // The delete matters only if the call returns after all, when it frees the average before the
    // missing failure is reported.
    EXPECT_EQ(FailureOf([&] { delete CImageAverager().AverageGWorlds(list); }), paramErr);
    std::vector<CGWorld*> empty;
    EXPECT_EQ(FailureOf([&] { CImageAverager().AverageGWorlds(empty); }), kAssertionFailure);
}

TEST(ImageAverager, LayersAverageIntoANewLayerOutsideTheDocument)
{
    layer_test::Document document(nullptr, 2, 1);
    CPtrArray<CLayer> layers;
    for (UInt8 index : { 10, 13 }) {
        CLayer* layer = document.Manager()->AddNewLayer(kImageLayer, 8 | kGreyDepthFlag, kNoName, true);
        // 10 and 13 average 11.5, and 110 and 113 average 111.5, so both pixels show that layers
        // truncate too.
        SetValues<UInt8>(*layer->GetImage(), { index, UInt8(index + 100) });
        layers.Add(layer);
    }
    long count = document.Manager()->CountLayers();
    // The new layer is not in the document, so the test has to free it. Being declared later, it
    // goes before the document whose manager it refers to.
    std::unique_ptr<CLayer> average(CImageAverager().AverageLayers(layers));
    EXPECT_EQ(document.Manager()->CountLayers(), count);
    EXPECT_EQ(average->GetManager(), document.Manager());
    EXPECT_EQ(average->GetLayerDepth(), 8);
    EXPECT_EQ(ValuesOf<UInt8>(*average->GetImage()), (std::vector<UInt8> { 11, 111 }));
}

} // namespace
