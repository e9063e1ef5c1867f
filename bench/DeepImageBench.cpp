// Speed of reading every value of a 16-bit deep grey image, 2048 by 2048, against numpy's max of the same
// values (the "ratio" counter: our time over numpy's; it should stay within 2), of handing the values inside a
// disc to a procedure against numpy summing them (within 2 as well), and of setting one value.

#include "NumpyReference.h"

#include "foundation/CRect.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/Regions.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr short kSide = 2048;

// A 16-bit deep image of noise, and its values row after row.
struct NoiseImage {
    std::unique_ptr<CDeepGrayGWorld> image;
    std::vector<UInt16> values;

    NoiseImage()
    {
        CRect bounds(short(0), short(0), kSide, kSide);
        image = std::make_unique<CDeepGrayGWorld>(&bounds, 16, nullptr, 0);
        std::mt19937 random(5);
        values.resize(size_t(kSide) * kSide);
        for (UInt16& value : values)
            value = UInt16(random() % 60000);
        {
            CGWLocker locker(*image, false);
            auto deep = reinterpret_cast<UInt16*>(*image->GetPixels());
            for (long row = 0; row < kSide; ++row)
                std::copy_n(values.data() + row * kSide, kSide, deep + row * (image->GetDeepRowBytes() / 2));
        }
        image->DeepBufferToGWorld();
    }
    double NumpyMaxSeconds() const
    {
        return ReferenceSeconds("max", { { values.data(), values.size() * 2 } }, "uint16", kSide, kSide);
    }
};

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

template <typename Operation> void RunAgainstMax(benchmark::State& state, Operation operation)
{
    NoiseImage noise;
    double ours = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        operation(*noise.image);
        ours += Seconds(std::chrono::steady_clock::now() - start);
    }
    ReportRatio(state, ours, noise.NumpyMaxSeconds());
}

void BM_FindBiggestPixelValue(benchmark::State& state)
{
    RunAgainstMax(state, [](const CDeepGrayGWorld& image) { benchmark::DoNotOptimize(image.FindBiggestPixelValue()); });
}
BENCHMARK(BM_FindBiggestPixelValue)->Unit(benchmark::kMillisecond);

// A disc as wide as the image, as a region and as a mask of 0 and 1 values row after row.
struct Disc {
    toolbox::OwnedRegion region;
    std::vector<UInt16> mask;

    Disc()
        : mask(size_t(kSide) * kSide)
    {
        constexpr long kRowBytes = kSide / 8;
        std::vector<UInt8> bits(size_t(kRowBytes) * kSide);
        long radius = kSide / 2;
        for (long v = 0; v < kSide; ++v) {
            for (long h = 0; h < kSide; ++h) {
                if ((h - radius) * (h - radius) + (v - radius) * (v - radius) < radius * radius) {
                    mask[size_t(v * kSide + h)] = 1;
                    bits[size_t(v * kRowBytes + h / 8)] |= UInt8(0x80 >> (h % 8));
                }
            }
        }
        BitMap map = { reinterpret_cast<Ptr>(bits.data()), short(kRowBytes), { 0, 0, kSide, kSide } };
        BitMapToRegion(region.get(), &map);
    }
};

short AddPixel(void* pixel, long refCon)
{
    *reinterpret_cast<UInt64*>(refCon) += *static_cast<const UInt16*>(pixel);
    return 0;
}

// Hands each value inside a disc to a procedure that sums them, against numpy summing the same values picked
// out by a mask: a procedure called per value cannot keep up with numpy's max, which compares whole vectors.
void BM_ScanPixelsDeep(benchmark::State& state)
{
    NoiseImage noise;
    Disc disc;
    UInt64 expected = 0;
    for (size_t i = 0; i < noise.values.size(); ++i)
        expected += disc.mask[i] ? noise.values[i] : 0;
    double ours = 0;
    for (auto _ : state) {
        UInt64 sum = 0;
        auto start = std::chrono::steady_clock::now();
        noise.image->ScanPixels(AddPixel, disc.region.get(), long(&sum));
        ours += Seconds(std::chrono::steady_clock::now() - start);
        if (sum != expected) {
            state.SkipWithError("the sum is wrong");
            return;
        }
    }
    std::vector<PixelPlane> planes
        = { { noise.values.data(), noise.values.size() * 2 }, { disc.mask.data(), disc.mask.size() * 2 } };
    ReportRatio(state, ours, ReferenceSeconds("masked_sum", planes, "uint16", kSide, kSide));
}
BENCHMARK(BM_ScanPixelsDeep)->Unit(benchmark::kMillisecond);

void BM_SetIndexValueOfPixelDeep(benchmark::State& state)
{
    NoiseImage noise;
    unsigned long x = 0;
    for (auto _ : state) {
        x = (x + 7919) % kSide;
        noise.image->SetIndexValueOfPixel(x, x / 2, UInt16(x));
    }
}
BENCHMARK(BM_SetIndexValueOfPixelDeep)->Unit(benchmark::kMicrosecond);

} // namespace
