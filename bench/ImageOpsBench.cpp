// Speed of whole-image operations on 2048 by 2048 images against numpy doing the same to the same pixels
// (the "ratio" counter: our time over numpy's). Inverting a 32-bit image should stay within 2.

#include "NumpyReference.h"

#include "foundation/CRect.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr short kSide = 2048;

// A 32-bit image of noise, and its pixels row after row.
struct NoiseImage32 {
    std::unique_ptr<CGWorld> image;
    std::vector<UInt32> pixels;

    explicit NoiseImage32(unsigned seed)
    {
        CRect bounds(short(0), short(0), kSide, kSide);
        image = std::make_unique<CGWorld>(&bounds, 32, nullptr, 0);
        std::mt19937 random(seed);
        pixels.resize(size_t(kSide) * kSide);
        for (UInt32& pixel : pixels)
            pixel = UInt32(random()) & 0x00FFFFFF;
        CGWLocker locker(*image, true);
        auto base = reinterpret_cast<UInt8*>(image->GetBaseAddress());
        for (long row = 0; row < kSide; ++row)
            std::copy_n(
                pixels.data() + row * kSide, kSide, reinterpret_cast<UInt32*>(base + row * image->GetRowBytes()));
    }
    PixelPlane Plane() const { return { pixels.data(), pixels.size() * 4 }; }
};

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void BM_Invert32(benchmark::State& state)
{
    NoiseImage32 noise(3);
    double ours = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        noise.image->Invert(nullptr, false);
        ours += Seconds(std::chrono::steady_clock::now() - start);
    }
    ReportRatio(state, ours, ReferenceSeconds("invert32", { noise.Plane() }, "uint32", kSide, kSide));
}
BENCHMARK(BM_Invert32)->Unit(benchmark::kMillisecond);

} // namespace
