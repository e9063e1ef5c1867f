// Float volumes: sizes, sharing, plane copies, statistics and element-wise arithmetic.

#include "XVolume.h"
#include "memory/XMemoryManager.h"

#include "foundation/Failure.h"
#include "support/FailureOf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using quorvex_test::FailureOf;

namespace {

class VolumeTest : public ::testing::Test {
protected:
    // The fixture is built anew for each test, so the manager exists before the test's volumes and
    // outlives them.
    XMemoryManager manager;

    static void Number(XVolume<float>& volume, float start)
    {
        XLock lock(volume, kWriteLock);
        for (std::size_t i = 0; i < volume.GetCount(); ++i)
            volume[i] = start + float(i);
    }
};

TEST_F(VolumeTest, SizesOfLargeStacksDoNotWrapAndImpossibleOnesAreRefused)
{
    // This takes 5,033,164,800 bytes, past 2^32, although the element count alone would still fit
    // 32 bits.
    XVolume<float> stack(2048, 2048, 300);
    EXPECT_EQ(stack.GetCount() * sizeof(float), std::size_t(2048) * 2048 * 300 * 4);
    const std::size_t huge = std::size_t(1) << 40;
    // The byte count is 2^84, which is 0 modulo 2^64, so an unchecked product would pass for an
    // empty volume.
    EXPECT_EQ(FailureOf([&] { XVolume<float> tooLarge(huge, huge, 16); }), memFullErr);
}

TEST_F(VolumeTest, EmptyVolumeStatistics)
{
    XVolume<float> empty;
    EXPECT_EQ(empty.FindSum(), 0.0f);
    EXPECT_EQ(empty.FindMax(), -INFINITY);
    EXPECT_EQ(empty.FindMin(), INFINITY);
    empty += 1.0f;
    empty *= 2.0f;
}

TEST_F(VolumeTest, CopySharesUntilWrittenAndLockedVolumesRefuseIt)
{
    XVolume<float> source(3, 2, 2), copy;
    Number(source, 1);
    copy.Copy(source);
    // The source holds 1 to 12, summing to 78. Writing must first give the copy its own elements,
    // or the source would read 780 too.
    copy *= 10.0f;
    EXPECT_EQ(source.FindSum(), 78.0f);
    EXPECT_EQ(copy.FindSum(), 780.0f);
    XLock lock(copy, kReadLock);
    EXPECT_EQ(FailureOf([&] { copy.Copy(source); }), kAssertionFailure);
}

TEST_F(VolumeTest, ArithmeticAndDimensionChecks)
{
    // The third volume also has four elements, so only a comparison of dimensions, not of counts,
    // can refuse it.
    XVolume<float> a(2, 2, 1), b(2, 2, 1), other(4, 1, 1);
    Number(a, 1);
    Number(b, 2);
    a *= b; // 2 6 12 20
    a -= b; // 0 3 8 15
    a /= b; // 0 1 2 3
    a += 1.0f;
    a -= 0.5f;
    EXPECT_FLOAT_EQ(a.FindSum(), 8.0f);
    EXPECT_FLOAT_EQ(a.FindMax(), 3.5f);
    EXPECT_FLOAT_EQ(a.FindMin(), 0.5f);
    Number(other, 100);
    EXPECT_EQ(FailureOf([&] { a -= other; }), kAssertionFailure);
    // The refusal must come before any subtraction, which would have turned every element into
    // -99.5.
    EXPECT_FLOAT_EQ(a.FindMax(), 3.5f);
    a *= a;
    EXPECT_FLOAT_EQ(a.FindMax(), 12.25f);
}

TEST_F(VolumeTest, PlaneCopiesTakeTheSmallerRectangle)
{
    XVolume<float> volume(3, 2, 2);
    volume.Fill(0);
    const std::vector<float> wide = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 }; // 4 by 3
    // Only 3 by 2 values fit, but source rows still advance by 4, so row 1 starts at 5.
    volume.CopyToPlane(wide.data(), 4, 3, 0, 0, 0, 0, 1);
    {
        XLock lock(volume, kReadLock);
        EXPECT_EQ(volume(0, 0, 0), 0.0f);
        EXPECT_EQ(volume(2, 0, 1), 3.0f);
        EXPECT_EQ(volume(0, 1, 1), 5.0f);
        EXPECT_EQ(volume(2, 1, 1), 7.0f);
    }
    std::vector<float> narrow(4, -1.0f); // 2 by 2
    volume.CopyFromPlane(narrow.data(), 2, 2, 0, 0, 0, 0, 1);
    EXPECT_EQ(narrow, (std::vector<float> { 1, 2, 5, 6 }));
    std::vector<float> back(12, -1.0f);
    // Column 3 and row 2 lie outside the volume and keep their -1.
    volume.CopyFromPlane(back.data(), 4, 3, 0, 0, 0, 0, 1);
    EXPECT_EQ(back, (std::vector<float> { 1, 2, 3, -1, 5, 6, 7, -1, -1, -1, -1, -1 }));
}

} // namespace
