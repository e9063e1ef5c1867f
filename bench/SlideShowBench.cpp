// The slide show's full-screen drawing with fast drawing on: one 2048 x 2048 32-bit layer per tick copied into a
// 32-bit picture of the screen's size, as the full-screen window does, with the next layer, deferred in its file,
// read ahead as the playback engine does after each shown layer. memcpy of the frame's bytes in the same run is
// the reference, timed in turn with ours in one loop: within 2x of it per frame, 60 layers a second hold. Each
// shown layer gives way to a new one, whose image takes over the block of the one let go. The run fails unless the
// screen picture holds the pixels of the layer shown last and the reference's copy its source's bytes.

#include "Alternating.h"

#include "documents/CBenchMainDocument.h"
#include "files/CImageDataFile.h"
#include "foundation/CTimeStamp.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "image/tests/LayerTestSupport.h"
#include "toolbox/quickdraw/QuickDraw.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr short kSide = 2048;
constexpr int kLayers = 4;
constexpr size_t kFrameBytes = size_t(kSide) * kSide * 4;

// The grey of a row of the layer read with param1.
UInt32 RampPixel(long row, unsigned long param1)
{
    const UInt32 grey = UInt32((row + long(param1) * 17) & 0xFF);
    return (grey << 16) | (grey << 8) | grey;
}

// Deferred 32-bit layers: each read fills the layer with a grey ramp, as a file of frames would, setting every
// pixel.
class FrameFile : public layer_test::StandInImageFile {
public:
    FrameFile()
        : StandInImageFile(32)
    {
    }
    void ImageDeferredRead(CGWorld* image, unsigned long param1, unsigned long, int) override
    {
        CGWLocker locker(*image, true);
        auto* base = reinterpret_cast<UInt8*>(image->GetBaseAddress());
        for (long row = 0; row < kSide; ++row) {
            auto* pixels = reinterpret_cast<UInt32*>(base + row * image->GetRowBytes());
            std::fill_n(pixels, kSide, RampPixel(row, param1));
        }
    }
    using StandInImageFile::ImageDeferredRead;
    bool DeferredReadSetsEveryPixel(const CFileImageInfo&) override { return true; }
};

struct Show {
    FrameFile file;
    std::unique_ptr<CBenchMainDocument> document;
    std::vector<CLayer*> layers;
    GWorldPtr screen = nullptr;

    Show()
    {
        CTimeStamp::InitTimeStamps();
        document = std::make_unique<CBenchMainDocument>(nullptr, kSide, kSide, &file);
        for (int n = 0; n < kLayers; ++n)
            layers.push_back(NewLayer(n));
        const Rect bounds { 0, 0, kSide, kSide };
        NewGWorld(&screen, 32, &bounds, nullptr, nullptr, 0);
    }
    CLayer* NewLayer(int n)
    {
        auto* layer = new CLayer(document->GetLayerManager(), kImageLayer, static_cast<unsigned long>(n), 0, n);
        document->GetLayerManager()->AddLayer(layer);
        return layer;
    }
    // A shown layer gives way to a new deferred one, so that every read ahead reads from the file.
    void Replace(int n)
    {
        CLayer*& slot = layers[size_t(n % kLayers)];
        document->GetLayerManager()->DeleteLayer(slot);
        slot = NewLayer(n + kLayers);
    }
    ~Show()
    {
        document.reset();
        if (screen)
            DisposeGWorld(screen);
    }
    // One tick: the shown layer into the screen, then the next one read ahead; answers the shown layer's param1.
    unsigned long Frame(int n)
    {
        Rect source { 0, 0, kSide, kSide }, destination = source;
        CLayer* shown = layers[size_t(n % kLayers)];
        if (shown->PrepareToDrawFromImage())
            shown->FinishDrawing();
        shown->CopyToPixMap(GetGWorldPixMap(screen), &source, &destination, srcCopy, nullptr);
        CLayer* next = layers[size_t((n + 1) % kLayers)];
        if (next->PrepareToDrawFromImage())
            next->FinishDrawing();
        return shown->GetDeferredParam1();
    }
    // Whether the screen holds the pixels of the layer read with param1.
    bool Shows(unsigned long param1) const
    {
        PixMapHandle map = GetGWorldPixMap(screen);
        const auto* base = reinterpret_cast<const UInt8*>((**map).baseAddr);
        const long rowBytes = (**map).rowBytes & 0x3FFF;
        for (long row = 0; row < kSide; ++row) {
            const auto* pixels = reinterpret_cast<const UInt32*>(base + row * rowBytes);
            if (std::count(pixels, pixels + kSide, RampPixel(row, param1)) != kSide)
                return false;
        }
        return true;
    }
};

void BM_FullScreenFrame(benchmark::State& state)
{
    Show show;
    if (!show.screen) {
        state.SkipWithError("no screen picture");
        return;
    }
    std::vector<UInt8> from(kFrameBytes, 0x40), to(kFrameBytes);
    int n = 0;
    unsigned long shown = 0;
    TimeAgainstWarm(
        state,
        [&] {
            shown = show.Frame(n);
            show.Replace(n++);
        },
        [&] {
            std::memcpy(to.data(), from.data(), kFrameBytes);
            benchmark::DoNotOptimize(to.data());
        });
    if (!show.Shows(shown))
        state.SkipWithError("the screen does not hold the shown layer's pixels");
    else if (to != from)
        state.SkipWithError("memcpy did not copy the frame");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFrameBytes));
}
BENCHMARK(BM_FullScreenFrame)->Unit(benchmark::kMillisecond);

} // namespace
