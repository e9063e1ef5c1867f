// Speed of the colocalisation statistics against numpy on the same pixels: two 2048 by 2048 16-bit deep grey
// images, scatter histogram and coefficients, against numpy's histogram2d and corrcoef. The goal is to be ahead
// of numpy (the "ratio" counter, our time over numpy's, below 1). A threshold-drag step at 1024 by 1024 (the
// statistics again, the merged preview with the region tinted and the graph drawn anew) should take under 30 ms:
// its counter "step_ms" says how long it takes. The FRET index of a set of three such images (net FRET with
// bleed-through and thresholds, mapped linearly onto 16 bits) should also be ahead of numpy's vectorised formula.

#include "CColocalisationTool.h"
#include "CFRETTool.h"
#include "FRETCalculators.h"
#include "NumpyReference.h"

#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "imageops/ImagePixels.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr short kSide = 2048;

constexpr short kStepSide = 1024;
// About the side of the graph in a colocalisation window of the usual size.
constexpr long kGraphSide = 340;

struct DeepNoise {
    std::unique_ptr<CDeepGrayGWorld> image;
    std::vector<UInt16> values;

    explicit DeepNoise(unsigned seed, short side = kSide)
    {
        const Rect bounds { 0, 0, side, side };
        image = std::make_unique<CDeepGrayGWorld>(&bounds, 16, nullptr, 0);
        std::mt19937 random(seed);
        values.resize(size_t(side) * side);
        for (UInt16& v : values)
            v = UInt16(random());
        CGWLocker locker(*image, false);
        std::copy(values.begin(), values.end(), imageops::DeepValuesOf(*image));
    }
    PixelPlane Plane() const { return { values.data(), values.size() * sizeof(UInt16) }; }
};

void BM_ColocalisationStatistics16Bit(benchmark::State& state)
{
    DeepNoise x(1), y(2);
    CColocalisationTool tool;
    tool.SetImages(*x.image, *y.image);
    tool.Update();
    double ours = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        tool.Update();
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    ReportRatio(state, ours, ReferenceSeconds("coloc16", { x.Plane(), y.Plane() }, "uint16", kSide, kSide));
}
BENCHMARK(BM_ColocalisationStatistics16Bit)->Unit(benchmark::kMillisecond);

void BM_ColocalisationDragStep(benchmark::State& state)
{
    DeepNoise x(3, kStepSide), y(4, kStepSide);
    CColocalisationTool tool;
    tool.SetImages(*x.image, *y.image);
    tool.Update();
    tool.SetROI(CRegion(Rect { 100, 100, 400, 400 }));
    const RGBColor pink { 0xFFFF, 0x6E6E, 0xC7C7 };
    double ours = 0;
    UInt32 minimum = 0;
    for (auto _ : state) {
        minimum = minimum == 0 ? 1000 : 0;
        auto start = std::chrono::steady_clock::now();
        tool.fXMinThreshold = minimum;
        tool.Update();
        std::unique_ptr<CGWorld> preview(tool.MakePreview(pink));
        const std::unique_ptr<CGWorld> graph = tool.MakeGraph(kGraphSide, kGraphSide);
        benchmark::DoNotOptimize(preview.get());
        benchmark::DoNotOptimize(graph.get());
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["step_ms"] = ours / double(state.iterations()) * 1000;
}
BENCHMARK(BM_ColocalisationDragStep)->Unit(benchmark::kMillisecond);

void BM_ColocalisationGraph(benchmark::State& state)
{
    DeepNoise x(3, kStepSide), y(4, kStepSide);
    CColocalisationTool tool;
    tool.SetImages(*x.image, *y.image);
    tool.Update();
    for (auto _ : state) {
        const std::unique_ptr<CGWorld> graph = tool.MakeGraph(kGraphSide, kGraphSide);
        benchmark::DoNotOptimize(graph.get());
    }
}
BENCHMARK(BM_ColocalisationGraph)->Unit(benchmark::kMillisecond);

void BM_NetFRET16Bit(benchmark::State& state)
{
    DeepNoise donor(5), acceptor(6), fret(7);
    CFRETInfo info;
    info.acceptorBleedthrough = 0.3;
    info.donorBleedthrough = 0.2;
    info.donorThreshold = info.acceptorThreshold = info.fretThreshold = 100;
    info.minimumOutput = -20000.0;
    info.maximumOutput = 40000.0;
    const Rect bounds { 0, 0, kSide, kSide };
    CDeepGrayGWorld output(&bounds, 16, nullptr, 0);
    CFRETTool<CNetFRETCalculator> tool;
    double ours = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        tool.ApplyTool(info, *donor.image, *acceptor.image, *fret.image, output);
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    ReportRatio(state, ours,
        ReferenceSeconds("fret16", { donor.Plane(), acceptor.Plane(), fret.Plane() }, "uint16", kSide, kSide));
}
BENCHMARK(BM_NetFRET16Bit)->Unit(benchmark::kMillisecond);

} // namespace
