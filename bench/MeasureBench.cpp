// Speed of the measurements against numpy on the same data (the "ratio" counter: our time over numpy's):
// the statistics of a 1000 by 1000 oval on a 4096 by 4096 16-bit layer (goal 1.5 or less), and a stable sort of
// a 32,000-row area table by its area column (goal 2 or less; numpy's stable argsort of the same values).

#include "MeasureResources.h"
#include "NumpyReference.h"

#include "CColDefList.h"
#include "CROIMeasure.h"
#include "CROIMeasureList.h"
#include "ColumnResources.h"
#include "shared/analysis/CROIStats.h"

#include "documents/CBenchMainDocument.h"
#include "documents/CLayerPanorama.h"
#include "foundation/CRegion.h"
#include "foundation/CTimeStamp.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "imageops/ImagePixels.h"
#include "toolbox/quickdraw/Regions.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr short kSide = 4096;
constexpr short kOval = 1000;
constexpr short kOvalTop = 1200, kOvalLeft = 900;
constexpr long kRows = 32000;

// The oval's mask over the whole layer, one 16-bit value a pixel as the reference reads its planes.
std::vector<UInt16> OvalMask()
{
    std::vector<UInt16> mask(size_t(kSide) * kSide, 0);
    const double radius = kOval / 2.0;
    for (long y = 0; y < kOval; ++y)
        for (long x = 0; x < kOval; ++x) {
            const double dx = (x + 0.5 - radius) / radius, dy = (y + 0.5 - radius) / radius;
            if (dx * dx + dy * dy <= 1.0)
                mask[size_t((y + kOvalTop) * kSide + x + kOvalLeft)] = 1;
        }
    return mask;
}

CRegion RegionOf(const std::vector<UInt16>& mask)
{
    const short rowBytes = kSide / 8;
    std::vector<UInt8> bits(size_t(rowBytes) * kSide, 0);
    for (long y = 0; y < kSide; ++y)
        for (long x = 0; x < kSide; ++x)
            if (mask[size_t(y * kSide + x)])
                bits[size_t(y * rowBytes + x / 8)] |= UInt8(0x80 >> (x % 8));
    BitMap map { reinterpret_cast<Ptr>(bits.data()), rowBytes, Rect { 0, 0, kSide, kSide } };
    CRegion region;
    BitMapToRegion(region, &map);
    return region;
}

void BM_OvalStatistics16(benchmark::State& state)
{
    const OpenedResources resources;
    CTimeStamp::InitTimeStamps();
    // New layers are made no larger than the largest image side the program makes (4080): the layer is made
    // small, then given the 4096-pixel image and the document that size.
    CBenchMainDocument document(nullptr, 64, 64, nullptr);
    const Rect bounds { 0, 0, kSide, kSide };
    auto* image = new CDeepGrayGWorld(&bounds, 16, nullptr, 0);
    std::vector<UInt16> values(size_t(kSide) * kSide);
    std::mt19937 random(7);
    for (UInt16& value : values)
        value = UInt16(random());
    {
        CGWLocker lock(image, false);
        std::copy(values.begin(), values.end(), imageops::DeepValuesOf(*image));
    }
    Str255 name = { 4, 'd', 'e', 'e', 'p' };
    CLayer* layer = document.GetLayerManager()->AddNewLayer(kImageLayer, 8, name, true);
    CGWorld* old = layer->GetImage();
    layer->SetLayerImage(image);
    delete old;
    document.GetPanorama()->SetImageSrcFrame(&bounds);
    const std::vector<UInt16> mask = OvalMask();
    const CRegion region = RegionOf(mask);
    double ours = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        CROIStats stats(region, layer, nullptr);
        stats.CalcStats(false, false);
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(stats.GetStandardDeviation());
        if (stats.GetPixelCount() == 0)
            state.SkipWithError("the oval lies outside the layer");
    }
    ReportRatio(state, ours,
        ReferenceSeconds("roi_stats16",
            { { values.data(), values.size() * sizeof(UInt16) }, { mask.data(), mask.size() * sizeof(UInt16) } },
            "uint16", kSide, kSide));
}
BENCHMARK(BM_OvalStatistics16)->Unit(benchmark::kMillisecond);

void BM_SortAreaTable(benchmark::State& state)
{
    const OpenedResources resources;
    CTimeStamp::InitTimeStamps();
    CBenchMainDocument document(nullptr, 64, 64, nullptr);
    CColDefList columns;
    column_resources::ReadColsFromResource(&columns, 9801);
    CROIMeasureList list(&document, 9801, &columns);
    std::mt19937 random(3);
    std::vector<UInt32> areas(kRows);
    for (long n = 0; n < kRows; ++n) {
        AreaMeasureRecord record {};
        areas[size_t(n)] = UInt32(random() % 5000);
        record.area = float(areas[size_t(n)]);
        list.Add(new CROIMeasure(list.GetNextMeasure(), -1, 1, &record, 1, 1));
    }
    double ours = 0;
    for (auto _ : state) {
        std::vector<CMeasure*> rows;
        for (long n = 1; n <= list.GetNumItems(); ++n)
            rows.push_back(list.NthItem(n));
        std::shuffle(rows.begin(), rows.end(), random);
        for (long n = 1; n <= list.GetNumItems(); ++n)
            list.SetArrayItem(rows[size_t(n - 1)], n);
        auto start = std::chrono::steady_clock::now();
        list.SortOnCol(3, false);
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    list.DisposeItems();
    columns.DisposeItems();
    ReportRatio(state, ours,
        ReferenceSeconds("stable_argsort", { { areas.data(), areas.size() * sizeof(UInt32) } }, "uint32", 1, kRows));
}
BENCHMARK(BM_SortAreaTable)->Unit(benchmark::kMillisecond);

} // namespace
