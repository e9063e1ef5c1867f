// Speed of whole-image operations against numpy, scipy and OpenCV doing the same to the same pixels.
// Inverting a 2048 by 2048 32-bit image should stay within 2 of numpy (the "ratio" counter: our time over
// numpy's). The processing operations run on 8-bit grey and 16-bit deep grey images of a camera's 1392 by 1040
// pixels and of 4096 by 4096, and count "ratio_opencv" and "ratio_scipy" (scipy, or numpy where scipy has no
// such operation; OpenCV on one thread): the goal is no worse than 1.5 against OpenCV, quarter turns no worse
// than 1, and below 1 against scipy. Kernels from 3 by 3 to 21 by 21 are boxes, against cv::blur, and
// tents (separable), against filter2D.

#include "NumpyReference.h"

#include "foundation/CRect.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "imageops/CImageArithmetic.h"
#include "imageops/CImageAverager.h"
#include "imageops/CKernelFilter.h"
#include "imageops/ContrastTable.h"
#include "imageops/ImagePixels.h"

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

// The image sizes of the processing operations: a camera's frame and a large image.
struct ImageShape {
    short width, height;
};
constexpr ImageShape kShapes[] = { { 1392, 1040 }, { 4096, 4096 } };

// An image of noise: 8-bit grey or 16-bit deep grey, with its values.
struct NoiseImage {
    std::unique_ptr<CGWorld> image;
    std::vector<UInt8> bytes;
    std::vector<UInt16> words;
    bool deep;
    ImageShape shape;

    NoiseImage(bool deepGrey, unsigned seed, ImageShape size)
        : deep(deepGrey)
        , shape(size)
    {
        CRect bounds(short(0), short(0), shape.width, shape.height);
        std::mt19937 random(seed);
        size_t count = size_t(shape.width) * shape.height;
        if (deep) {
            auto deepImage = std::make_unique<CDeepGrayGWorld>(&bounds, 16, nullptr, 0);
            words.resize(count);
            for (UInt16& w : words)
                w = UInt16(random());
            {
                CGWLocker locker(*deepImage, false);
                std::copy(words.begin(), words.end(), imageops::DeepValuesOf(*deepImage));
            }
            deepImage->DeepBufferToGWorld();
            image = std::move(deepImage);
        } else {
            image = std::make_unique<CGWorld>(&bounds, 8 | 0x80, nullptr, 0);
            bytes.resize(count);
            for (UInt8& b : bytes)
                b = UInt8(random());
            CGWLocker locker(*image, false);
            for (long row = 0; row < shape.height; ++row)
                std::copy_n(bytes.data() + row * shape.width, shape.width, imageops::RowOf<UInt8>(*image, row));
        }
    }
    // The image of the benchmark's arguments: 8-bit or deep (range 0), camera or large size (range 1).
    NoiseImage(const benchmark::State& state, unsigned seed)
        : NoiseImage(state.range(0) != 0, seed, kShapes[state.range(1)])
    {
    }
    PixelPlane Plane() const
    {
        return deep ? PixelPlane { words.data(), words.size() * 2 } : PixelPlane { bytes.data(), bytes.size() };
    }
    const char* DType() const { return deep ? "uint16" : "uint8"; }
};

// Times one operation of ours and sets our time over OpenCV's and over scipy's (or numpy's) for the same
// operation on the same images.
template <typename Operation>
void RunAgainstReferences(
    benchmark::State& state, const char* reference, const std::vector<const NoiseImage*>& images, Operation operation)
{
    double ours = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        operation();
        ours += Seconds(std::chrono::steady_clock::now() - start);
    }
    std::vector<PixelPlane> planes;
    for (const NoiseImage* image : images)
        planes.push_back(image->Plane());
    double perIteration = ours / double(state.iterations());
    std::string name(reference);
    const ImageShape shape = images[0]->shape;
    double opencv = ReferenceSeconds(name + "_cv", planes, images[0]->DType(), shape.height, shape.width);
    double scipy = ReferenceSeconds(name + "_sp", planes, images[0]->DType(), shape.height, shape.width);
    if (opencv > 0) {
        state.counters["ratio_opencv"] = perIteration / opencv;
        state.counters["opencv_ms"] = opencv * 1000;
    }
    if (scipy > 0) {
        state.counters["ratio_scipy"] = perIteration / scipy;
        state.counters["scipy_ms"] = scipy * 1000;
    }
}

// The weights of a tent, 1, 2, .. (size + 1) / 2 .. 2, 1.
std::vector<double> TentRow(long size)
{
    std::vector<double> row;
    for (long i = 0; i < size; ++i)
        row.push_back(double(std::min(i, size - 1 - i) + 1));
    return row;
}

void BM_KernelFilter(benchmark::State& state)
{
    NoiseImage noise(state, 21);
    const long size = state.range(3);
    const bool box = state.range(2) == 0;
    std::vector<double> kernel(size_t(size * size), 1.0);
    if (!box) {
        const std::vector<double> row = TentRow(size);
        for (long r = 0; r < size; ++r)
            for (long c = 0; c < size; ++c)
                kernel[size_t(r * size + c)] = row[size_t(r)] * row[size_t(c)];
    }
    CKernelFilter filter;
    filter.SetKernel(kernel.data(), size, size);
    filter.Normalise();
    std::unique_ptr<CGWorld> destination(noise.image->Clone(nullptr));
    RunAgainstReferences(state, ((box ? "box" : "tent") + std::to_string(size)).c_str(), { &noise },
        [&] { filter.ApplyFilter(noise.image.get(), destination.get(), nullptr); });
}
BENCHMARK(BM_KernelFilter)
    ->ArgNames({ "deep", "large", "tent", "size" })
    ->ArgsProduct({ { 0, 1 }, { 0, 1 }, { 0, 1 }, { 3, 7, 11, 21 } })
    ->Unit(benchmark::kMillisecond);

void BM_Average8(benchmark::State& state)
{
    std::vector<std::unique_ptr<NoiseImage>> frames;
    std::vector<const NoiseImage*> planes;
    std::vector<CGWorld*> images;
    for (unsigned i = 0; i < 8; ++i) {
        frames.push_back(std::make_unique<NoiseImage>(state, 30 + i));
        planes.push_back(frames.back().get());
        images.push_back(frames.back()->image.get());
    }
    CImageAverager averager;
    RunAgainstReferences(state, "average", planes, [&] { delete averager.AverageGWorlds(images); });
}
BENCHMARK(BM_Average8)->ArgNames({ "deep", "large" })->ArgsProduct({ { 0, 1 }, { 0, 1 } })->Unit(benchmark::kMillisecond);

void BM_BackgroundSubtraction(benchmark::State& state)
{
    NoiseImage image(state, 41), background(state, 42);
    std::unique_ptr<CGWorld> work(image.image->Clone(nullptr));
    CImageArithmetic arithmetic;
    RunAgainstReferences(
        state, "subtract", { &image, &background }, [&] { arithmetic.Subtract(work.get(), background.image.get()); });
}
BENCHMARK(BM_BackgroundSubtraction)->ArgNames({ "deep", "large" })->ArgsProduct({ { 0, 1 }, { 0, 1 } })->Unit(benchmark::kMillisecond);

void BM_Rotate90(benchmark::State& state)
{
    NoiseImage noise(state, 51);
    RunAgainstReferences(state, "rot90", { &noise }, [&] { noise.image->Rotate90(0); });
}
BENCHMARK(BM_Rotate90)->ArgNames({ "deep", "large" })->ArgsProduct({ { 0, 1 }, { 0, 1 } })->Unit(benchmark::kMillisecond);

void BM_ContrastTable(benchmark::State& state)
{
    NoiseImage noise(state, 61);
    std::vector<UInt8> table(noise.deep ? 65536 : 256);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = UInt8(i * 7 / 8 % 256);
    RunAgainstReferences(state, "lut", { &noise }, [&] {
        if (noise.deep)
            contrast_table::ApplyToDeep(static_cast<CDeepGrayGWorld&>(*noise.image), table.data(), long(table.size()));
        else
            contrast_table::ApplyToPixels(*noise.image, table.data());
    });
}
BENCHMARK(BM_ContrastTable)->ArgNames({ "deep", "large" })->ArgsProduct({ { 0, 1 }, { 0, 1 } })->Unit(benchmark::kMillisecond);

} // namespace
