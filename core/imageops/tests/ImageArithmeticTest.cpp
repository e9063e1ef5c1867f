#include "ImageOpsTestSupport.h"
#include "foundation/Failure.h"
#include "imageops/CImageArithmetic.h"
#include "support/FailureOf.h"

#include <gtest/gtest.h>

using namespace imageops_test;
using quorvex_test::FailureOf;

namespace {

// Rows of 53 pixels: a 32-pixel vector step, a 16-pixel one and 5 pixels one at a time.
constexpr short kWidth = 53, kHeight = 11;

template <typename Value>
void ExpectSubtractionLikeNumpy(
    CGWorld&& image, CGWorld&& background, UInt32 mask, const char* operation, const char* dtype)
{
    size_t count = size_t(kWidth) * kHeight;
    auto a = NoiseWithPureColours<Value>(count, 1, mask), b = NoiseWithPureColours<Value>(count, 2, mask);
    SetValues(image, a);
    SetValues(background, b);
    CImageArithmetic().Subtract(&image, &background);
    EXPECT_EQ(ValuesOf<Value>(image), (Reference<Value, Value>(operation, { a, b }, dtype, kWidth, kHeight)))
        << operation;
    EXPECT_EQ(ValuesOf<Value>(background), b) << "the background is only read";
}

TEST(ImageArithmetic, SubtractionMatchesNumpyForEachKind)
{
    SKIP_WITHOUT_NUMPY();
    Rect bounds = Bounds(kWidth, kHeight);
    ExpectSubtractionLikeNumpy<UInt8>(
        CGWorld(&bounds, 8 | 0x80, nullptr, 0), CGWorld(&bounds, 8 | 0x80, nullptr, 0), 0xFF, "subtract_grey", "uint8");
    ExpectSubtractionLikeNumpy<UInt32>(
        CGWorld(&bounds, 32, nullptr, 0), CGWorld(&bounds, 32, nullptr, 0), 0x00FFFFFF, "subtract_direct", "uint32");
    ExpectSubtractionLikeNumpy<UInt16>(CDeepGrayGWorld(&bounds, 12, nullptr, 0),
        CDeepGrayGWorld(&bounds, 12, nullptr, 0), 0xFFF, "subtract_deep", "uint16");
}

// Rows long enough that the image is made and shown in several bands, the last one short: every pixel's
// display shows its new value through the LUT, the standard one or a narrower window, and values beyond the
// bits depth are cut to it.
TEST(ImageArithmetic, DeepSubtractionShowsEveryRow)
{
    constexpr short kLongRow = 1000, kRows = 70;
    Rect bounds = Bounds(kLongRow, kRows);
    const size_t count = size_t(kLongRow) * kRows;
    struct Case {
        short bits;
        long lo, hi;
        UInt32 noise;
    } cases[] = { { 16, -1, -1, 0xFFFF }, { 16, 1000, 30000, 0xFFFF }, { 12, -1, -1, 0x1FFF } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, window " << c.lo << "-" << c.hi);
        CDeepGrayGWorld image(&bounds, c.bits, nullptr, 0), background(&bounds, c.bits, nullptr, 0);
        image.SetLinearLUT(c.lo, c.hi);
        auto a = Noise<UInt16>(count, 3, c.noise), b = Noise<UInt16>(count, 4, c.noise);
        {
            // Raw values, as a digitizer may leave them: the subtraction sees them before any refresh.
            CGWLocker lock(image, false);
            std::copy(a.begin(), a.end(), imageops::DeepValuesOf(image));
        }
        SetValues(background, b);
        const UInt16 top = image.GetMaxValue();
        b = ValuesOf<UInt16>(background);
        CImageArithmetic().Subtract(&image, &background);
        auto values = ValuesOf<UInt16>(image);
        CGWLocker lock(image, false);
        for (size_t i = 0; i < count; ++i) {
            const long x = long(i) % kLongRow, y = long(i) / kLongRow;
            ASSERT_EQ(values[i], UInt16((a[i] > b[i] ? a[i] - b[i] : 0) & top)) << x << ", " << y;
            ASSERT_EQ(imageops::RowOf<UInt8>(image, y)[x], image.GetDeepLUTValue(values[i])) << x << ", " << y;
        }
    }
}

TEST(ImageArithmetic, GreySubtractionWorksInIntensities)
{
    Rect bounds = Bounds(2, 1);
    CGWorld image(&bounds, 8 | 0x80, nullptr, 0), background(&bounds, 8 | 0x80, nullptr, 0);
    // Intensities 100 and 30 in the image, 30 and 100 in the background.
    SetValues<UInt8>(image, { 155, 225 });
    SetValues<UInt8>(background, { 225, 155 });
    CImageArithmetic().Subtract(&image, &background);
    EXPECT_EQ(ValuesOf<UInt8>(image), (std::vector<UInt8> { 255 - 70, 255 }));
}

TEST(ImageArithmetic, ImagesOfOtherBoundsAreRefusedUntouched)
{
    Rect small = Bounds(4, 4), large = Bounds(8, 4);
    CGWorld image(&small, 8 | 0x80, nullptr, 0), background(&large, 8 | 0x80, nullptr, 0);
    SetValues(image, std::vector<UInt8>(16, 9));
    CImageArithmetic arithmetic;
    EXPECT_EQ(FailureOf([&] { arithmetic.Subtract(&image, &background); }), paramErr);
    EXPECT_EQ(FailureOf([&] { arithmetic.BackgroundCorrect(&image, &background); }), paramErr);
    EXPECT_EQ(ValuesOf<UInt8>(image), std::vector<UInt8>(16, 9));
}

TEST(ImageArithmetic, FlatFieldCorrection)
{
    Rect bounds = Bounds(3, 1);
    {
        // A background of intensity 100 everywhere: an image pixel of 100 comes out at 100 / 101 x 100.
        CGWorld image(&bounds, 8 | 0x80, nullptr, 0), background(&bounds, 8 | 0x80, nullptr, 0);
        SetValues<UInt8>(image, { 155, 255, 0 });
        SetValues<UInt8>(background, { 155, 155, 155 });
        CImageArithmetic().BackgroundCorrect(&image, &background);
        // 255 / 101 x 100 = 252.5 for white.
        EXPECT_EQ(ValuesOf<UInt8>(image), (std::vector<UInt8> { 155, 255, 2 }));
    }
    {
        // 12-bit: the most frequent background value (100) scales, and the result is capped at 4095.
        CDeepGrayGWorld image(&bounds, 12, nullptr, 0), background(&bounds, 12, nullptr, 0);
        SetValues<UInt16>(image, { 4000, 202, 0 });
        SetValues<UInt16>(background, { 100, 100, 0 });
        CImageArithmetic().BackgroundCorrect(&image, &background);
        EXPECT_EQ(ValuesOf<UInt16>(image), (std::vector<UInt16> { 3960, 200, 0 }));
        SetValues<UInt16>(image, { 4000, 4095, 4095 });
        SetValues<UInt16>(background, { 0, 100, 100 });
        CImageArithmetic().BackgroundCorrect(&image, &background);
        EXPECT_EQ(ValuesOf<UInt16>(image), (std::vector<UInt16> { 4095, 4054, 4054 }));
        SetValues<UInt16>(image, { 4000, 4095, 4095 });
        SetValues<UInt16>(background, { 1, 1, 1000 });
        CImageArithmetic().BackgroundCorrect(&image, &background);
        EXPECT_EQ(ValuesOf<UInt16>(image), (std::vector<UInt16> { 2000, 2047, 4 }));
    }
}

TEST(ImageArithmetic, MixedKindsMeetAsTheWiderKind)
{
    Rect bounds = Bounds(2, 1);
    {
        // An 8-bit grey background under a 12-bit image is taken as a 12-bit image.
        CDeepGrayGWorld image(&bounds, 12, nullptr, 0);
        CGWorld background(&bounds, 8 | 0x80, nullptr, 0);
        SetValues<UInt16>(image, { 3000, 5 });
        SetValues<UInt8>(background, { 255, 255 });
        CImageArithmetic().Subtract(&image, &background);
        EXPECT_EQ(ValuesOf<UInt16>(image), (std::vector<UInt16> { 3000, 5 })) << "black subtracts nothing";
        EXPECT_EQ(ValuesOf<UInt8>(background), (std::vector<UInt8> { 255, 255 }));
    }
    {
        // An 8-bit grey image with a 32-bit background goes through 32 bits and comes back grey.
        CGWorld image(&bounds, 8 | 0x80, nullptr, 0), background(&bounds, 32, nullptr, 0);
        SetValues<UInt8>(image, { 0, 155 });
        SetValues<UInt32>(background, { 0x00646464, 0x00646464 });
        CImageArithmetic().Subtract(&image, &background);
        EXPECT_EQ(image.GetDepth(), 8);
        EXPECT_EQ(ValuesOf<UInt8>(image), (std::vector<UInt8> { 255 - 155, 255 }));
    }
}

TEST(ImageArithmetic, StretchSpreadsToTheFullRangeAndLeavesFlatImages)
{
    Rect bounds = Bounds(4, 1);
    CGWorld image(&bounds, 8, nullptr, 0);
    SetValues<UInt8>(image, { 10, 20, 30, 110 });
    CImageArithmetic arithmetic;
    arithmetic.Stretch(&image);
    EXPECT_EQ(ValuesOf<UInt8>(image), (std::vector<UInt8> { 0, 25, 51, 255 }));

    SetValues<UInt8>(image, { 7, 7, 7, 7 });
    arithmetic.Stretch(&image);
    EXPECT_EQ(ValuesOf<UInt8>(image), (std::vector<UInt8> { 7, 7, 7, 7 }));

    CGWorld colour(&bounds, 32, nullptr, 0);
    EXPECT_EQ(FailureOf([&] { arithmetic.Stretch(&colour); }), paramErr);
}

} // namespace
