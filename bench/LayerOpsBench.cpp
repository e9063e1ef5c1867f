// The layer plug-ins' pixel work against numpy on the same pixels (layer_ops_reference.py): flips, quarter turns
// and arithmetic with a constant on 4096 x 4096 layers of 8-bit grey, 16-bit deep grey and 32-bit colour, and ten
// layers interpolated between two 2048 x 2048 16-bit layers. The 4096-pixel images are made directly as the
// image buffers the plug-ins work on: a document's layers stop at 4080 pixels.

#include "NumpyReference.h"

#include "CImageInterpolator.h"
#include "CSimpleArithmeticTool.h"

#include "documents/CBenchMainDocument.h"
#include "foundation/CTimeStamp.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <random>

namespace {

// Times in-place pixel operations and a layer interpolation, and sets the summed time beside what
// a numpy script needs for a copy of the same pixels. For the single-image cases the registered
// argument is the pixel kind, which chooses the buffer, its noise and the numpy type; Measure then
// takes the reference before its timed loop, while the image still holds that noise. The
// interpolation builds a real document instead and must put its layer stack back after each
// iteration.
constexpr short kSide = 4096;
constexpr short kPairSide = 2048;

// A 4096-pixel square image of the kind (8 grey, 16 deep, 32 colour) filled with noise.
std::unique_ptr<CGWorld> NoiseImage(int kind)
{
    // The generator is seeded with the kind, so repeated runs for one kind get the same pixels.
    const short side = kSide;
    const Rect bounds { 0, 0, side, side };
    std::unique_ptr<CGWorld> image;
    if (kind == 16)
        image = std::make_unique<CDeepGrayGWorld>(&bounds, 16, nullptr, 0);
    else
        image = std::make_unique<CGWorld>(&bounds, short(kind == 8 ? 8 | 0x80 : 32), nullptr, 0);
    std::mt19937 random { unsigned(kind) };
    CGWLocker lock(image.get(), false);
    if (auto* deep = dynamic_cast<CDeepGrayGWorld*>(image.get())) {
        // Deep values are filled as one unbroken run of side * side words, without the row stride
        // used for the other kinds.
        auto* values = reinterpret_cast<UInt16*>(*deep->GetPixels());
        for (long i = 0; i < long(side) * side; ++i)
            values[i] = UInt16(random());
    } else {
        for (long row = 0; row < side; ++row) {
            auto* bytes = reinterpret_cast<UInt8*>(image->GetBaseAddress() + row * image->GetRowBytes());
            // Fills just the pixel bytes of a row, 4096 for kind 8 and 4096 * 4 = 16384 for kind
            // 32, and steps by GetRowBytes, which may be larger.
            for (long i = 0; i < long(side) * (kind / 8); ++i)
                bytes[i] = UInt8(random());
        }
    }
    return image;
}

// The image's pixels as numpy reads them: rows without padding.
std::vector<UInt8> PlaneOf(const CGWorld& image, int kind)
{
    // The size comes from the image, so this serves both the 4096-pixel images and the 2048-pixel
    // layers.
    Rect bounds;
    image.GetSize(&bounds);
    const long width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    CGWLocker lock(&image, false);
    if (auto* deep = dynamic_cast<const CDeepGrayGWorld*>(&image)) {
        const auto* values = reinterpret_cast<const UInt8*>(*deep->GetPixels());
        return std::vector<UInt8>(values, values + width * height * 2);
    }
    std::vector<UInt8> plane(size_t(width * height * (kind / 8)));
    for (long row = 0; row < height; ++row)
        std::memcpy(plane.data() + row * width * (kind / 8), image.GetBaseAddress() + row * image.GetRowBytes(),
            size_t(width * (kind / 8)));
    return plane;
}

const char* DtypeOf(int kind)
{
    // A colour pixel counts as one 32-bit element, so the element count is 4096 * 4096 for each
    // kind.
    return kind == 8 ? "uint8" : (kind == 16 ? "uint16" : "uint32");
}

double Reference(const char* operation, const CGWorld& image, int kind)
{
    // Keeps the copy alive during the call, which gets a bare pointer into it. The shape passed is
    // fixed at kSide, so the image must be that size.
    const std::vector<UInt8> plane = PlaneOf(image, kind);
    return ScriptReferenceSeconds(
        "layer_ops_reference.py", operation, { { plane.data(), plane.size() } }, DtypeOf(kind), kSide, kSide);
}

template <typename Work> void Measure(benchmark::State& state, const char* operation, Work work)
{
    const int kind = int(state.range(0));
    std::unique_ptr<CGWorld> image = NoiseImage(kind);
    const double reference = Reference(operation, *image, kind);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // The image is not refilled between iterations: each one works on what the last left
        // behind.
        work(*image);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // The time passed is the sum over the iterations, not the time of one.
    ReportRatio(state, seconds, reference);
}

void BM_Flip(benchmark::State& state)
{
    Measure(state, "flip", [](CGWorld& image) { image.Flip(1); });
}

void BM_QuarterTurn(benchmark::State& state)
{
    Measure(state, "rot90", [](CGWorld& image) { image.Rotate90(0); });
}

void BM_AddConstant(benchmark::State& state)
{
    Measure(state, "add", [](CGWorld& image) { CSimpleArithmeticTool().DoCalculation(&image, kArithmeticAdd, 10.5); });
}

// Ten layers between two 16-bit layers of a document; the layers made are removed between iterations.
void BM_InterpolateTen(benchmark::State& state)
{
    CTimeStamp::InitTimeStamps();
    CBenchMainDocument document(nullptr, kPairSide, kPairSide, nullptr);
    CLayerManager* manager = document.GetLayerManager();
    CLayer* pair[2];
    std::vector<UInt8> planes[2];
    for (int n = 0; n < 2; ++n) {
        // The unchecked cast below relies on this depth giving the layer a CDeepGrayGWorld image.
        pair[n] = new CLayer(manager, kImageLayer, short(16 | 0x80));
        manager->AddLayer(pair[n]);
        CLayerLocker lock(pair[n], true);
        std::mt19937 random(unsigned(n + 5));
        auto* values = reinterpret_cast<UInt16*>(*dynamic_cast<CDeepGrayGWorld*>(pair[n]->GetImage())->GetPixels());
        for (long i = 0; i < long(kPairSide) * kPairSide; ++i)
            values[i] = UInt16(random());
        planes[n] = PlaneOf(*pair[n]->GetImage(), 16);
    }
    CLayer* a = manager->GetNthLayer(1);
    CLayer* b = manager->GetNthLayer(2);
    // The planes go in stack order, whichever way AddLayer stacked the pair: if the second layer
    // made is now the first, planes[1] is sent first.
    const double reference = ScriptReferenceSeconds("layer_ops_reference.py", "interpolate10",
        { { (a == pair[0] ? planes[0] : planes[1]).data(), planes[0].size() },
            { (a == pair[0] ? planes[1] : planes[0]).data(), planes[1].size() } },
        "uint16", kPairSide, kPairSide);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Making the interpolator counts towards the measured time; its destruction at the end of
        // the loop body does not.
        CImageInterpolator interpolator(manager, 10);
        interpolator.InterpolatePair(a, b, 1, [] { return true; });
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        // Deleting the second layer until two are left keeps a and b only as long as the new
        // layers lie between them. Both pointers are used again in the next iteration.
        while (manager->CountLayers() > 2)
            manager->DeleteLayer(manager->GetNthLayer(2));
        state.ResumeTiming();
    }
    ReportRatio(state, seconds, reference);
}

} // namespace

// UseRealTime makes the library report and choose its iteration count by wall-clock time instead
// of the main thread's processor time.
BENCHMARK(BM_Flip)->Arg(8)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QuarterTurn)->Arg(8)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AddConstant)->Arg(8)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InterpolateTen)->Unit(benchmark::kMillisecond)->UseRealTime();
