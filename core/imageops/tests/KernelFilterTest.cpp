#include "ImageOpsTestSupport.h"
#include "foundation/CHandleStream.h"
#include "foundation/CRegion.h"
#include "image/CFPImage.h"
#include "imageops/CKernelFilter.h"
#include "support/FailureOf.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace imageops_test;
using quorvex_test::FailureOf;

namespace {

constexpr short kWidth = 23, kHeight = 13;

// Kernels of halves and quarters, so that every sum is exact and the truncation cannot differ from scipy's.
struct KernelCase {
    long width, height;
    std::vector<double> values;
    double bias;
};

const KernelCase kKernels[] = {
    { 3, 3, { 0, -1, 0, -1, 4.5, -1, 0, -1, 0 }, 3.5 },
    { 5, 3, { 0.25, 0.5, 1, 0.5, 0.25, -0.5, -1, 2, -1, -0.5, 0.25, 0.5, -1, 0.5, 0.25 }, -20 },
    { 1, 3, { -1, 2.5, -1 }, 0 },
};

std::string ArgumentsOf(const KernelCase& k, const char* kind)
{
    std::ostringstream text;
    text << k.width << " " << k.height;
    for (double v : k.values)
        text << " " << v;
    text << " " << k.bias << " " << kind;
    return text.str();
}

CKernelFilter FilterOf(KernelCase k)
{
    CKernelFilter filter;
    filter.SetKernel(k.values.data(), k.width, k.height);
    filter.SetBias(k.bias);
    return filter;
}

// Filters noise in image in place (destination none, or the image itself) and compares with scipy.
template <typename Value>
void ExpectFilterLikeScipy(
    const KernelCase& k, CGWorld&& image, UInt32 mask, const char* dtype, const char* kind, bool destinationIsSource)
{
    auto values = Noise<Value>(size_t(kWidth) * kHeight, 11, mask);
    SetValues(image, values);
    FilterOf(k).ApplyFilter(&image, destinationIsSource ? &image : nullptr, nullptr);
    EXPECT_EQ(ValuesOf<Value>(image),
        (Reference<Value, Value>("correlate", { values }, dtype, kWidth, kHeight, ArgumentsOf(k, kind))))
        << k.width << "x" << k.height << " " << kind;
}

TEST(KernelFilter, InPlaceFilteringMatchesScipyCorrelationAndLeavesTheEdgeBand)
{
    SKIP_WITHOUT_NUMPY();
    Rect bounds = Bounds(kWidth, kHeight);
    for (const KernelCase& k : kKernels) {
        ExpectFilterLikeScipy<UInt8>(k, CGWorld(&bounds, 8 | 0x80, nullptr, 0), 0xFF, "uint8", "grey", false);
        ExpectFilterLikeScipy<UInt32>(k, CGWorld(&bounds, 32, nullptr, 0), 0xFFFFFFFF, "uint32", "direct", true);
        ExpectFilterLikeScipy<UInt16>(k, CDeepGrayGWorld(&bounds, 16, nullptr, 0), 0xFFFF, "uint16", "deep", false);
    }
}

TEST(KernelFilter, ARegionLimitsThePixelsWritten)
{
    Rect bounds = Bounds(6, 6);
    CGWorld source(&bounds, 8 | 0x80, nullptr, 0), destination(&bounds, 8 | 0x80, nullptr, 0);
    SetValues(source, Noise<UInt8>(36, 21, 0xFF));
    SetValues(destination, std::vector<UInt8>(36, 77));
    double identity[] = { 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    CKernelFilter filter;
    filter.SetKernel(identity, 3, 3);
    filter.SetBias(255);
    // A region reaching outside the image is clipped to it, in place.
    Rect inside { 2, -4, 4, 3 };
    CRegion region(inside);
    filter.ApplyFilter(&source, &destination, &region);
    Rect clipped;
    region.GetBounds(&clipped);
    EXPECT_EQ(clipped.left, 0);
    EXPECT_EQ(clipped.bottom, 4);
    auto before = ValuesOf<UInt8>(source), after = ValuesOf<UInt8>(destination);
    for (long y = 0; y < 6; ++y)
        for (long x = 0; x < 6; ++x) {
            bool written = x >= 1 && x <= 2 && y >= 2 && y <= 3;
            EXPECT_EQ(after[size_t(y * 6 + x)], written ? 0 : before[size_t(y * 6 + x)]) << x << "," << y;
        }
}

TEST(KernelFilter, KernelsAreKeptNormalisedAndWritten)
{
    struct Case {
        std::vector<double> values, normalised;
    };
    const Case cases[] = {
        { { 1, 2, 1 }, { 0.25, 0.5, 0.25 } },
        { { -1, -1, -2 }, { -0.25, -0.25, -0.5 } },
        { { -1, 2, -1 }, { -1, 2, -1 } },
    };
    for (Case c : cases) {
        CKernelFilter filter;
        filter.SetKernel(c.values.data(), 3, 1);
        filter.Normalise();
        EXPECT_EQ(filter.GetKernel(), c.normalised);
    }
    CKernelFilter filter;
    EXPECT_EQ(FailureOf([&] { filter.Normalise(); }), memFullErr);
    double four[] = { 1, 2, 3, 4 };
    EXPECT_EQ(FailureOf([&] { filter.SetKernel(four, 2, 2); }), paramErr) << "even sizes";
    EXPECT_EQ(FailureOf([&] { filter.SetKernel(four, 4, 1); }), paramErr);

    double column[] = { 0.5, -1, 2 };
    filter.SetKernel(column, 1, 3);
    CHandleStream stream(nullptr, 64, false);
    stream.Open(kStreamWrite);
    filter.DumpAsText(stream);
    stream.Close();
    Handle text = stream.GetStreamHandle();
    EXPECT_EQ(std::string(*text, size_t(GetHandleSize(text))),
        "0.5000000000000000,\n-1.0000000000000000,\n2.0000000000000000\n\n");
    DisposeHandle(text);
}

TEST(KernelFilter, UnsuitableImagesAreRefused)
{
    Rect bounds = Bounds(8, 8), other = Bounds(9, 8);
    double kernel[] = { 0, 0, 0, 0, 1, 0, 0, 0, 0 };
    CKernelFilter filter;
    CGWorld image(&bounds, 8 | 0x80, nullptr, 0);
    EXPECT_EQ(FailureOf([&] { filter.ApplyFilter(&image, nullptr, nullptr); }), memFullErr) << "no kernel";
    filter.SetKernel(kernel, 3, 3);
    CGWorld bits(&bounds, 1, nullptr, 0), wider(&other, 8 | 0x80, nullptr, 0), colour(&bounds, 32, nullptr, 0);
    EXPECT_EQ(FailureOf([&] { filter.ApplyFilter(&bits, nullptr, nullptr); }), paramErr);
    EXPECT_EQ(FailureOf([&] { filter.ApplyFilter(&image, &wider, nullptr); }), paramErr);
    EXPECT_EQ(FailureOf([&] { filter.ApplyFilter(&image, &colour, nullptr); }), paramErr);
    EXPECT_EQ(FailureOf([&] { filter.ApplyFilter(static_cast<CGWorld*>(nullptr), nullptr, nullptr); }), memFullErr);

    // A kernel larger than the image writes nothing.
    std::vector<double> large(81, 1.0);
    filter.SetKernel(large.data(), 9, 9);
    CGWorld small(&bounds, 8 | 0x80, nullptr, 0);
    SetValues(small, std::vector<UInt8>(64, 40));
    filter.ApplyFilter(&small, nullptr, nullptr);
    EXPECT_EQ(ValuesOf<UInt8>(small), std::vector<UInt8>(64, 40));
}

TEST(KernelFilter, FloatingPointImagesAreNotClamped)
{
    Rect bounds = Bounds(3, 3);
    CDeepGrayGWorld deep(&bounds, 16, nullptr, 0);
    SetValues<UInt16>(deep, { 1, 2, 3, 4, 60000, 6, 7, 8, 9 });
    CFPImage image;
    image.CopyFromGWorld(&deep, 0);
    double kernel[] = { 0, 0, 0, 0, 2, 0, 0, 0, 0 };
    CKernelFilter filter;
    filter.SetKernel(kernel, 3, 3);
    filter.SetBias(-0.5);
    filter.ApplyFilter(&image, nullptr, nullptr);
    image.Lock();
    std::vector<float> values(image.GetBaseAddress(), image.GetBaseAddress() + 9);
    image.Unlock();
    EXPECT_EQ(values, (std::vector<float> { 1, 2, 3, 4, 119999.5f, 6, 7, 8, 9 }));
}

} // namespace
