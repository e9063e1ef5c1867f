// Speed of opening and saving 20-page 2048 by 2048 TIFF files, 16-bit grey in big-endian order and 24-bit RGB,
// against libtiff reading and writing the same strips of the same file in the same run (the "ratio" counter: our
// time over libtiff's). Ours opens the file into a document with every layer read (the byte swap, or the RGB
// unpacking, done in one pass over each strip, and the layers' display refreshed) and saves the document; libtiff
// reads every strip into a new buffer a page and writes the same strips from one. Goal: a ratio of 1 or below both
// ways. A camera's stack, 20 frames of 1392 by 1040 16-bit grey, is opened the same way, the first layer's values
// checked against libtiff's first page: goal a ratio of 1.1 or below.

#include "Alternating.h"

#include "CTiffImageDataFile.h"

#include "documents/CBenchMainDocument.h"
#include "documents/CLayerPanorama.h"
#include "foundation/CTimeStamp.h"
#include "foundation/MFileSpec.h"
#include "image/CCalibration.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "toolbox/base/PixelComponents.h"
#include "toolbox/storage/MoreFilesExtras.h"

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr short kSide = 2048;
constexpr short kFrameWidth = 1392;
constexpr short kFrameHeight = 1040;
constexpr int kPages = 20;

std::string MemoryFolder()
{
    return std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
}

struct BenchTiff {
    std::unique_ptr<CBenchMainDocument> document;
    std::unique_ptr<CCalibration> calibration;
    std::string folder;
    MFileSpec spec;
    short depth;
    short width;
    short height;

    explicit BenchTiff(short layerDepth, short imageWidth = kSide, short imageHeight = kSide)
        : depth(layerDepth)
        , width(imageWidth)
        , height(imageHeight)
    {
        CTimeStamp::InitTimeStamps();
        std::string pattern = MemoryFolder() + "/tiffbench-XXXXXX";
        folder = mkdtemp(pattern.data());
        FSRef ref;
        toolbox::FSRefOfPath(folder, &ref);
        spec = MFileSpec(MFileSpec(ref), CBetterString("bench.tif"));
        document = std::make_unique<CBenchMainDocument>(nullptr, width, height, nullptr);
        std::mt19937 random(5);
        for (int n = 0; n < kPages; ++n) {
            auto* layer = new CLayer(Manager(), kImageLayer, depth);
            Manager()->AddLayer(layer);
            layer->SetLayerName(CBetterString(("page " + std::to_string(n + 1)).c_str()));
            CLayerLocker pass(layer, true);
            CGWorld* image = layer->GetImage();
            CGWLocker locker(image, false);
            if (auto* deep = dynamic_cast<CDeepGrayGWorld*>(image)) {
                auto* row = reinterpret_cast<UInt8*>(*deep->GetPixels());
                for (int y = 0; y < height; ++y, row += deep->GetDeepRowBytes())
                    for (int x = 0; x < width; ++x)
                        reinterpret_cast<UInt16*>(row)[x] = UInt16((x * 3 + y * 5 + (random() & 0x3F)) & 0xFFFF);
                deep->DeepBufferToGWorld();
            } else {
                auto* row = reinterpret_cast<UInt8*>(image->GetBaseAddress());
                for (int y = 0; y < height; ++y, row += image->GetRowBytes())
                    for (int x = 0; x < width; ++x)
                        toolbox::StorePixel32(row + 4 * x, UInt32(random()) & toolbox::ComponentsMask(32));
            }
        }
        Save();
    }
    ~BenchTiff()
    {
        document.reset();
        std::filesystem::remove_all(folder);
    }
    CLayerManager* Manager() const { return document->GetLayerManager(); }
    std::string Path() const { return folder + "/bench.tif"; }
    std::string ReferencePath() const { return folder + "/reference.tif"; }

    void Save() const
    {
        CTiffImageDataFile file;
        file.OpenDataSave(spec, 'TIFF');
        CPtrArray<CLayer> layers(3);
        for (CLayer* layer = Manager()->GetFirstLayer(); layer; layer = Manager()->GetNextLayer(layer))
            layers.Add(layer);
        file.SetImageCount(int(layers.GetNumItems()));
        file.StartWrite(Manager());
        file.ImagesWrite(&layers);
        file.EndWrite(Manager());
        file.Close();
    }

    // Opens the file with every layer read; first, when given, gets the deep values of the first page's layer.
    void OpenAndReadEveryLayer(std::vector<UInt16>* first = nullptr) const
    {
        CTiffImageDataFile file;
        file.OpenDataLoad(spec);
        file.ReadFileHeader();
        file.ValidFile();
        CBenchMainDocument read(nullptr, width, height, &file);
        file.StartRead(read.GetLayerManager());
        file.ImagesRead(read.GetLayerManager(), true);
        file.EndRead(read.GetLayerManager());
        if (first) {
            CLayer* layer = read.GetLayerManager()->GetFirstLayer();
            for (CLayer* l = layer; l; l = read.GetLayerManager()->GetNextLayer(l))
                if (l->GetLayerID() == 0)
                    layer = l;
            CLayerLocker pass(layer, false);
            auto* deep = dynamic_cast<CDeepGrayGWorld*>(layer->GetImage());
            if (!deep)
                std::abort();
            const auto* row = reinterpret_cast<const UInt8*>(*deep->GetPixels());
            first->clear();
            for (int y = 0; y < height; ++y, row += deep->GetDeepRowBytes())
                first->insert(
                    first->end(), reinterpret_cast<const UInt16*>(row), reinterpret_cast<const UInt16*>(row) + width);
        }
        file.Close();
    }
};

// Every strip of every page of the file into a new buffer of the page, as libtiff gives them (swapped to the
// processor's order); the pages are kept until the file is read, as a document keeps its layers.
void LibtiffRead(const std::string& path, std::vector<UInt8>& first)
{
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif)
        std::abort();
    std::vector<std::vector<UInt8>> pages;
    do {
        const tstrip_t strips = TIFFNumberOfStrips(tif);
        const tmsize_t stripBytes = TIFFStripSize(tif);
        std::vector<UInt8>& page = pages.emplace_back(size_t(stripBytes) * strips);
        for (tstrip_t s = 0; s < strips; ++s)
            TIFFReadEncodedStrip(tif, s, page.data() + size_t(s) * size_t(stripBytes), -1);
    } while (TIFFReadDirectory(tif));
    TIFFClose(tif);
    first = std::move(pages.front());
}

// The same pages and strips written big-endian by libtiff from one page buffer.
void LibtiffWrite(const std::string& path, const std::vector<UInt8>& page, bool rgb)
{
    TIFF* tif = TIFFOpen(path.c_str(), "wb");
    if (!tif)
        std::abort();
    const uint32_t lineBytes = rgb ? 3 * kSide : 2 * kSide;
    const uint32_t rows = 8192 / lineBytes;
    std::vector<UInt8> strip(size_t(rows) * lineBytes);
    for (int n = 0; n < kPages; ++n) {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(kSide));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(kSide));
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, rgb ? 8 : 16);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, rgb ? 3 : 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, rgb ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rows);
        const tstrip_t strips = (kSide + rows - 1) / rows;
        for (tstrip_t s = 0; s < strips; ++s) {
            // libtiff swaps the bytes it is given in place, so each strip goes through a copy.
            std::copy_n(page.data() + size_t(s) * strip.size(), strip.size(), strip.data());
            TIFFWriteEncodedStrip(tif, s, strip.data(), tmsize_t(strip.size()));
        }
        TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
}

void BM_OpenTiff(benchmark::State& state)
{
    BenchTiff tiff(short(state.range(0)));
    std::vector<UInt8> page;
    TimeAgainst(
        state, [&] { tiff.OpenAndReadEveryLayer(); }, [&] { LibtiffRead(tiff.Path(), page); });
}
BENCHMARK(BM_OpenTiff)->Arg(16 | 0x80)->Arg(32)->Unit(benchmark::kMillisecond)->Iterations(3);

// A camera's stack: the same open, the first layer checked against libtiff's first page before the timing.
void BM_OpenTiffFrames(benchmark::State& state)
{
    BenchTiff tiff(16 | 0x80, kFrameWidth, kFrameHeight);
    std::vector<UInt8> page;
    std::vector<UInt16> ours;
    tiff.OpenAndReadEveryLayer(&ours);
    LibtiffRead(tiff.Path(), page);
    if (page.size() < ours.size() * 2 || std::memcmp(page.data(), ours.data(), ours.size() * 2) != 0) {
        state.SkipWithError("the first layer differs from libtiff's first page");
        return;
    }
    TimeAgainstWarm(
        state, [&] { tiff.OpenAndReadEveryLayer(); }, [&] { LibtiffRead(tiff.Path(), page); });
}
BENCHMARK(BM_OpenTiffFrames)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SaveTiff(benchmark::State& state)
{
    BenchTiff tiff(short(state.range(0)));
    std::vector<UInt8> page;
    LibtiffRead(tiff.Path(), page);
    page.resize(size_t(kSide) * kSide * (state.range(0) == 32 ? 3 : 2));
    TimeAgainst(
        state, [&] { tiff.Save(); }, [&] { LibtiffWrite(tiff.ReferencePath(), page, state.range(0) == 32); });
}
BENCHMARK(BM_SaveTiff)->Arg(16 | 0x80)->Arg(32)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
