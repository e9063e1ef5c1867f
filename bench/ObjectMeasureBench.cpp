// Speed of object measuring against scipy on the same data (the "ratio" counter: our time over scipy's):
// every object of a 4096 by 4096 binary mask measured on a 16-bit layer (box, area, statistics) against
// scipy.ndimage.label, find_objects and per-label sums (goal 2 or less), for 2,500 and 10,000 objects, so that
// the time per object shows the work growing with the objects, not with the image.

#include "MeasureResources.h"
#include "NumpyReference.h"

#include "CAdvMeasureDirector.h"
#include "CMeasurements.h"

#include "documents/CBenchMainDocument.h"
#include "documents/CLayerPanorama.h"
#include "files/CFileFilterManager.h"
#include "foundation/CTimeStamp.h"
#include "foundation/MFileSpec.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "imageops/ImagePixels.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/ModuleDescriptor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr short kSide = 4096;

// Objects of random sizes and shapes (ovals and rectangles), each alone in its cell of a square grid.
std::vector<UInt16> ObjectMask(long objects, std::mt19937& random)
{
    std::vector<UInt16> mask(size_t(kSide) * kSide, 0);
    const long perSide = long(std::ceil(std::sqrt(double(objects))));
    const long cell = kSide / perSide;
    for (long n = 0; n < objects; ++n) {
        const long top = (n / perSide) * cell, left = (n % perSide) * cell;
        const long h = 2 + long(random() % (cell - 4)), w = 2 + long(random() % (cell - 4));
        const bool oval = random() % 2;
        for (long y = 0; y < h; ++y)
            for (long x = 0; x < w; ++x) {
                const double dy = (y + 0.5) / h * 2 - 1, dx = (x + 0.5) / w * 2 - 1;
                if (!oval || dx * dx + dy * dy <= 1.0)
                    mask[size_t((top + 1 + y) * kSide + left + 1 + x)] = 1;
            }
    }
    return mask;
}

// A layer given an image of the full size: new layers are made no larger than 4080 pixels a side.
CLayer* LayerWith(CBenchMainDocument& document, short type, CGWorld* image, const char* name)
{
    Str255 title;
    title[0] = UInt8(std::strlen(name));
    std::memcpy(title + 1, name, title[0]);
    CLayer* layer = document.GetLayerManager()->AddNewLayer(type, type == kMarkerLayer ? 1 : 8, title, true);
    CGWorld* old = layer->GetImage();
    layer->SetLayerImage(image);
    delete old;
    return layer;
}

void BM_MeasureMaskObjects16(benchmark::State& state)
{
    const OpenedResources resources;
    CTimeStamp::InitTimeStamps();
    CPlugIn record('aMSR', resources.plugIn);
    ModuleDescriptor descriptor;
    if (!ModuleDescriptor::Read(Get1Resource('MDIR', 9800), &descriptor)) {
        state.SkipWithError("the plug-in's resources are missing");
        return;
    }
    record.Describe(descriptor, MFileSpec(), 9800, 0);
    record.MarkQuitSent();
    CMeasurements module(&record);
    module.SetAutomating(true);
    TMeasurePrivatePrefs prefs;
    prefs.measureOptions = kMeasureStatistics;
    module.SetPrivatePrefs(&prefs);
    CBenchMainDocument document(nullptr, 64, 64, nullptr);
    module.ProviderChanged(nullptr, kDocumentMade, &document);
    auto* director = dynamic_cast<CAdvMeasureDirector*>(module.GetMeasureFromImageDoc(&document));
    if (!director) {
        state.SkipWithError("no measurement director");
        return;
    }

    std::mt19937 random(17);
    const long objects = state.range(0);
    const std::vector<UInt16> mask = ObjectMask(objects, random);
    std::vector<UInt16> values(size_t(kSide) * kSide);
    for (UInt16& value : values)
        value = UInt16(random());
    const Rect bounds { 0, 0, kSide, kSide };
    auto* deep = new CDeepGrayGWorld(&bounds, 16, nullptr, 0);
    auto* bits = new CGWorld(&bounds, 1, nullptr, 0);
    {
        CGWLocker deepLock(deep, false);
        std::copy(values.begin(), values.end(), imageops::DeepValuesOf(*deep));
        CGWLocker bitsLock(bits, false);
        bits->Clear();
        for (long y = 0; y < kSide; ++y)
            for (long x = 0; x < kSide; ++x)
                if (mask[size_t(y * kSide + x)])
                    imageops::RowOf<UInt8>(*bits, y)[x / 8] |= UInt8(0x80 >> (x % 8));
    }
    CLayer* binary = LayerWith(document, kMarkerLayer, bits, "mask");
    CLayer* measured = LayerWith(document, kImageLayer, deep, "deep");
    document.GetLayerManager()->SelectLayer(measured);
    document.GetPanorama()->SetImageSrcFrame(&bounds);

    double ours = 0;
    for (auto _ : state) {
        director->ClearMeasures(2);
        auto start = std::chrono::steady_clock::now();
        const short found = director->MeasureMaskObjects(binary, false, 0, 0);
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (found != objects || director->CountMeasures(2) != objects)
            state.SkipWithError("not every object was measured");
    }
    state.counters["us_per_object"] = ours / double(state.iterations()) / double(objects) * 1e6;
    director->ClearMeasures(2);
    document.RemoveDirector(director);
    delete director;
    ReportRatio(state, ours,
        ReferenceSeconds("objects16",
            { { mask.data(), mask.size() * sizeof(UInt16) }, { values.data(), values.size() * sizeof(UInt16) } },
            "uint16", kSide, kSide));
}
BENCHMARK(BM_MeasureMaskObjects16)->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
