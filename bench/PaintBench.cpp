// The paint bucket's fill of a 4096 x 4096 8-bit layer, the seed's value reaching almost all of it through scattered
// other values, against OpenCV's 4-connected floodFill of the same pixels in the same run. Goal: within 1.5x.
//
// A linear gradient of two colours and a ring gradient that follows the outline of a region, each over 2048 x 2048,
// against numpy's rows of the same blend and OpenCV's chessboard distanceTransform with a table of ring colours in
// the same run. Goals: ahead of numpy, within 1.5x of OpenCV.
//
// A shape dragged over a 4080 x 4080 32-bit layer (a document's largest), one mouse move at a time: composing the
// new rectangle in the drag's scratch image and copying what the move changed of the dirty rectangle to a
// window-sized image at 100 % (band by band, as the drag does) and at 400 % (through the changed area's region),
// against memcpy of the dirty rectangle's bytes in the same run, the scratch image and the window checked afterwards
// against the last shape composed alone. Goal: within 4x, so that drags follow the mouse at 60 Hz.

#include "Alternating.h"
#include "NumpyReference.h"

#include "BucketFill.h"
#include "GradientFill.h"
#include "PaintParamRec.h"

#include "CShapeDrag.h"
#include "ElasticShape.h"
#include "PaintTools.h"

#include "documents/CBenchMainDocument.h"
#include "foundation/CTimeStamp.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Regions.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr short kSide = 4080;
constexpr Rect kWindow { 0, 0, 1000, 1400 };

UInt32 PixelAt(const CGWorld& image, short h, short v)
{
    Rect bounds;
    image.GetSize(&bounds);
    const auto* row
        = reinterpret_cast<const UInt8*>(image.GetBaseAddress()) + long(v - bounds.top) * image.GetRowBytes();
    return reinterpret_cast<const UInt32*>(row)[h - bounds.left];
}

// Whether the scratch images hold the same pixels over the shape and a margin round it (the moves' larger shapes
// erased again), and the window shows the shape's pixels of the scratch image at the zoom, the start at its
// top-left.
bool SameComposition(
    const CGWorld& moved, const CGWorld& alone, const Rect& shape, const CGWorld& window, Point start, short zoom)
{
    CGWLocker lockMoved(&moved, false);
    CGWLocker lockAlone(&alone, false);
    CGWLocker lockWindow(&window, false);
    for (short v = short(start.v - 4); v < shape.bottom + 64; ++v)
        for (short h = short(start.h - 4); h < shape.right + 64; ++h)
            if (PixelAt(moved, h, v) != PixelAt(alone, h, v))
                return false;
    for (short v = 0; v < (shape.bottom - start.v) * zoom; ++v)
        for (short h = 0; h < (shape.right - start.h) * zoom; ++h)
            if (PixelAt(window, h, v) != PixelAt(moved, short(start.h + h / zoom), short(start.v + v / zoom)))
                return false;
    return true;
}

void BM_ShapeDragMove(benchmark::State& state)
{
    const short zoom = short(state.range(0));
    CTimeStamp::InitTimeStamps();
    CBenchMainDocument document(nullptr, kSide, kSide, nullptr);
    CLayerManager* manager = document.GetLayerManager();
    auto* layer = new CLayer(manager, kImageLayer, 32);
    manager->AddLayer(layer);
    CShapeDrag::Settings settings;
    settings.pen = Point { 2, 2 };
    settings.fore = RGBColor { 0, 0, 65535 };
    CShapeDrag drag(document.GetPanorama(), layer, kFilledRectangleTool, settings);
    if (!drag.Prepare()) {
        state.SkipWithError("no scratch image");
        return;
    }
    CGWorld window(&kWindow, 32, nullptr, 0);
    const Point start { 100, 100 };
    Point mouse { 150, 150 };
    Rect previous { start.v, start.h, start.v, start.h };
    const long rowBytes = window.GetRowBytes();
    std::vector<char> source(size_t(rowBytes) * kWindow.bottom);
    std::vector<char> target(source.size());
    Rect dirty {};
    toolbox::OwnedRegion changed;
    auto ours = [&] {
        mouse.h = short(150 + (mouse.h - 149) % 60);
        mouse.v = short(150 + (mouse.v - 149) % 40);
        const Rect shape = elastic_shape::ShapeRect(start, mouse, 0);
        const Rect now = drag.ComposeShape(start, mouse, shape, previous);
        UnionRect(&previous, &now, &dirty);
        previous = now;
        CGWLocker drawing(window, true);
        RGBColor black { 0, 0, 0 };
        RGBColor white { 65535, 65535, 65535 };
        RGBForeColor(&black);
        RGBBackColor(&white);
        // At 100 %, as the drag on a window, the bands the move changed within the shape.
        if (zoom == 1 && drag.CopyChangedInside(Point { short(-start.v), short(-start.h) }))
            return;
        Rect to = dirty;
        OffsetRect(&to, short(-start.h), short(-start.v));
        to.right = short(to.left + (to.right - to.left) * zoom);
        to.bottom = short(to.top + (to.bottom - to.top) * zoom);
        // Only what the move changed reaches the window.
        CopyRgn(drag.Changed(), changed.get());
        Rect whole = dirty;
        OffsetRect(&whole, short(-start.h), short(-start.v));
        Rect zoomed = whole;
        zoomed.right = short(zoomed.left + (zoomed.right - zoomed.left) * zoom);
        zoomed.bottom = short(zoomed.top + (zoomed.bottom - zoomed.top) * zoom);
        OffsetRgn(changed.get(), short(-start.h), short(-start.v));
        MapRgn(changed.get(), &whole, &zoomed);
        Rect from = dirty;
        from.right = short(from.left + (to.right - to.left) / zoom);
        from.bottom = short(from.top + (to.bottom - to.top) / zoom);
        to.right = short(to.left + (from.right - from.left) * zoom);
        to.bottom = short(to.top + (from.bottom - from.top) * zoom);
        drag.Scratch()->CopyToCurrent(&from, &to, transparent, changed.get());
    };
    auto reference = [&] {
        Rect to = dirty;
        OffsetRect(&to, short(-start.h), short(-start.v));
        const long rows = long(to.bottom - to.top) * zoom;
        const size_t bytes = size_t(to.right - to.left) * zoom * 4;
        for (long v = 0; v < rows && v < kWindow.bottom; ++v)
            std::memcpy(
                &target[size_t(v * rowBytes)], &source[size_t(v * rowBytes)], std::min(bytes, size_t(rowBytes)));
    };
    TimeAgainst(state, ours, reference);
    // What the moves left must be what the last shape alone gives, in the scratch image and on the window.
    CShapeDrag alone(document.GetPanorama(), layer, kFilledRectangleTool, settings);
    if (!alone.Prepare()) {
        state.SkipWithError("no scratch image");
        return;
    }
    const Rect shape = elastic_shape::ShapeRect(start, mouse, 0);
    const Rect none { start.v, start.h, start.v, start.h };
    alone.ComposeShape(start, mouse, shape, none);
    if (!SameComposition(*drag.Scratch(), *alone.Scratch(), shape, window, start, zoom))
        state.SkipWithError("the moves drew another picture than the last shape alone");
}
BENCHMARK(BM_ShapeDragMove)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

constexpr short kBucketSide = 4096;

void BM_BucketFill8Bit(benchmark::State& state)
{
    const Rect bounds { 0, 0, kBucketSide, kBucketSide };
    CGWorld world(&bounds, 8, nullptr, 0);
    CGWLocker lock(&world, false);
    auto* base = reinterpret_cast<std::uint8_t*>(world.GetBaseAddress());
    const long rowBytes = world.GetRowBytes();
    std::vector<std::uint8_t> pixels(size_t(kBucketSide) * kBucketSide);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = std::uint32_t(i * 2654435761u) >> 29 == 0 ? 1 : 0;
    pixels[0] = 0; // the seed
    for (long v = 0; v < kBucketSide; ++v)
        std::memcpy(base + v * rowBytes, &pixels[size_t(v) * kBucketSide], kBucketSide);
    PixMapHandle map = world.GetPixMap(false);
    toolbox::OwnedRegion area;
    std::chrono::steady_clock::duration ours {};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!SeedFillRegion(reinterpret_cast<const BitMap*>(*map), &bounds, Point { 0, 0 }, area.get())) {
            state.SkipWithError("no fill");
            return;
        }
        ours += std::chrono::steady_clock::now() - start;
    }
    const double cv
        = ReferenceSeconds("flood4_cv", { { pixels.data(), pixels.size() } }, "uint8", kBucketSide, kBucketSide);
    if (cv <= 0 || state.iterations() == 0)
        return;
    const double perFill = std::chrono::duration<double>(ours).count() / double(state.iterations());
    state.counters["opencv_ms"] = cv * 1000;
    state.counters["opencv_ratio"] = perFill / cv;
}
BENCHMARK(BM_BucketFill8Bit)->Unit(benchmark::kMillisecond);

constexpr short kGradientSide = 2048;
constexpr int kGradientPassesPerRound = 7;

double MedianOf(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + long(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// Rounds of several fills of ours, each followed by a run of the reference, which times the median of its own
// runs, so that the load of the machine weighs on both alike; the ratio is the median of the rounds'.
void BM_GradientFill(benchmark::State& state)
{
    const bool rings = state.range(0) == 8;
    const Rect bounds { 0, 0, kGradientSide, kGradientSide };
    PaintParamRec params = DefaultPaintParams();
    params.gradType = short(state.range(0));
    params.numColours = 2;
    params.colours[0] = RGBColor { 65535, 65535, 65535 };
    params.colours[1] = RGBColor { 0, 0, 0 };
    toolbox::OwnedRegion region;
    RectRgn(region.get(), &bounds);
    // Seconds of one fill, below 0 when there is no image.
    auto fill = [&] {
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<CGWorld> image(CalcFillImage(&bounds, params, region.get(), Point { 1024, 1024 }));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return image ? seconds : -1.0;
    };
    // An untimed first fill, as the reference makes one: it maps the image's memory.
    if (fill() < 0) {
        state.SkipWithError("no gradient");
        return;
    }
    std::vector<std::uint8_t> mask(size_t(kGradientSide) * kGradientSide, 1);
    std::vector<double> ourRounds, theirRounds, ratios;
    for (auto _ : state) {
        std::vector<double> passes;
        for (int pass = 0; pass < kGradientPassesPerRound; ++pass)
            passes.push_back(fill());
        const double theirs = ReferenceSeconds(
            rings ? "rings_cv" : "linear_np", { { mask.data(), mask.size() } }, "uint8", kGradientSide, kGradientSide);
        if (theirs <= 0) {
            state.SkipWithError("the reference did not run");
            return;
        }
        ourRounds.push_back(MedianOf(passes));
        theirRounds.push_back(theirs);
        ratios.push_back(ourRounds.back() / theirs);
    }
    state.counters["ours_ms"] = MedianOf(ourRounds) * 1000;
    state.counters[rings ? "opencv_ms" : "numpy_ms"] = MedianOf(theirRounds) * 1000;
    state.counters[rings ? "opencv_ratio" : "numpy_ratio"] = MedianOf(ratios);
}
BENCHMARK(BM_GradientFill)->Arg(1)->Arg(8)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
