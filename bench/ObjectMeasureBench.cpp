// Speed of object measuring against OpenCV on the same data (the "ratio" counter: our time over OpenCV's):
// every object of a binary mask of a camera's size, 1392 by 1040, measured on a 16-bit layer (box, area,
// statistics) against cv2.connectedComponentsWithStats and per-label sums (goal 2 or less), for 2,500 and
// 10,000 objects, so that the time per object shows the work growing with the objects, not with the image.
// The reference's count, areas, means, minima and maxima are compared with ours.

#include "MeasureResources.h"
#include "NumpyReference.h"

#include "CAdvMeasureDirector.h"
#include "CMeasureList.h"
#include "CMeasurements.h"
#include "CROIMeasure.h"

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
#include <string>
#include <vector>

namespace {

constexpr short kWidth = 1392, kHeight = 1040;

// Objects of random sizes and shapes (ovals and rectangles), each alone in its cell of a grid of as many cells
// across as down.
std::vector<UInt16> ObjectMask(long objects, std::mt19937& random)
{
    std::vector<UInt16> mask(size_t(kWidth) * kHeight, 0);
    const long perSide = long(std::ceil(std::sqrt(double(objects))));
    const long cellWidth = kWidth / perSide, cellHeight = kHeight / perSide;
    for (long n = 0; n < objects; ++n) {
        const long top = (n / perSide) * cellHeight, left = (n % perSide) * cellWidth;
        const long h = 2 + long(random() % (cellHeight - 4)), w = 2 + long(random() % (cellWidth - 4));
        const bool oval = random() % 2;
        for (long y = 0; y < h; ++y)
            for (long x = 0; x < w; ++x) {
                const double dy = (y + 0.5) / h * 2 - 1, dx = (x + 0.5) / w * 2 - 1;
                if (!oval || dx * dx + dy * dy <= 1.0)
                    mask[size_t((top + 1 + y) * kWidth + left + 1 + x)] = 1;
            }
    }
    return mask;
}

// Count, and the sums over the objects of area, mean, minimum and maximum, as the reference prints them.
std::string CheckFigures(CMeasureList& list)
{
    long long area = 0, mean = 0, lowest = 0, highest = 0;
    for (long n = 1; n <= list.GetNumItems(); ++n) {
        const AreaMeasureRecord& record = dynamic_cast<CROIMeasure&>(*list.NthItem(n)).GetAreaRec();
        area += std::llround(record.area);
        mean += UInt16(record.meanIntensity);
        lowest += UInt16(record.minIntensity);
        highest += UInt16(record.maxIntensity);
    }
    return std::to_string(list.GetNumItems()) + " " + std::to_string(area) + " " + std::to_string(mean) + " "
        + std::to_string(lowest) + " " + std::to_string(highest);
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
    std::vector<UInt16> values(size_t(kWidth) * kHeight);
    for (UInt16& value : values)
        value = UInt16(random());
    const Rect bounds { 0, 0, kHeight, kWidth };
    auto* deep = new CDeepGrayGWorld(&bounds, 16, nullptr, 0);
    auto* bits = new CGWorld(&bounds, 1, nullptr, 0);
    {
        CGWLocker deepLock(deep, false);
        std::copy(values.begin(), values.end(), imageops::DeepValuesOf(*deep));
        CGWLocker bitsLock(bits, false);
        bits->Clear();
        for (long y = 0; y < kHeight; ++y)
            for (long x = 0; x < kWidth; ++x)
                if (mask[size_t(y * kWidth + x)])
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
    const std::string figures = CheckFigures(*director->GetListByTable(2));
    director->ClearMeasures(2);
    document.RemoveDirector(director);
    delete director;
    const ReferenceRun reference = ScriptReferenceRun("image_reference.py", "objects16_cv",
        { { mask.data(), mask.size() * sizeof(UInt16) }, { values.data(), values.size() * sizeof(UInt16) } }, "uint16",
        kHeight, kWidth);
    if (reference.seconds > 0 && reference.check != figures) {
        state.SkipWithError(("OpenCV found " + reference.check + ", we " + figures).c_str());
        return;
    }
    ReportRatio(state, ours, reference.seconds);
    state.counters["opencv_ms"] = reference.seconds * 1000;
    state.counters["ours_ms"] = ours / double(state.iterations()) * 1000;
}
BENCHMARK(BM_MeasureMaskObjects16)->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
