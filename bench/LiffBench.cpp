// Speed of saving and opening LIFF documents of ten 2048 by 2048 layers (16-bit deep grey, and 32-bit) against
// plain LZO1X-1 compressing and decompressing the same pixel bytes in the same run (the "ratio" counter: our
// time over LZO's). Writing and reading the layers' image blocks should stay within 1.5 of LZO both ways; the
// whole save adds the resource fork's preview and icons, and the whole open the layers' display refresh. The
// "packed" counter is LZO's output over its input: near 1, LZO stores the bytes as they are and its time is little
// more than a copy's, which every other pass over the pixels (the file's own copy, the byte swap) then rivals.
// The layers are compressed and decompressed on every processor (the "threads" counter); the second argument 1
// runs the same on one thread, for comparison.
//
// BM_SaveLiffOnDisk saves a camera's stack (100 planes of 1392 by 1040, 16-bit) into a folder under the build
// tree, on the disk itself, and waits with fsync() until its files are there, against write() and fsync() of the
// same files' bytes there, the two timed alternately: the ratio should stay within 1.5.

#include "Alternating.h"

#include "documents/CBenchMainDocument.h"
#include "files/CLiffImageDataFile.h"
#include "files/LiffLayerCodec.h"
#include "files/MLZOCompressor.h"
#include "foundation/CTimeStamp.h"
#include "foundation/MFileSpec.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "toolbox/base/ParallelFor.h"
#include "toolbox/storage/MoreFilesExtras.h"

#include <benchmark/benchmark.h>
#include <lzo/lzo1x.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr short kSide = 2048;
constexpr int kLayers = 10;

// Smooth shading with noise in the low bits, as a camera gives: compresses a little.
UInt32 Sample(int x, int y, std::mt19937& random, UInt32 mask)
{
    return UInt32((x * 3 + y * 5) / 4 + (random() & 0x3F)) & mask;
}

// In memory where the machine has it: the disk's own speed is not what most rows measure.
std::string MemoryFolder()
{
    return std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
}

struct BenchDocument {
    std::unique_ptr<CBenchMainDocument> document;
    std::string folder;
    MFileSpec spec;

    explicit BenchDocument(short depth, short width = kSide, short height = kSide, int layers = kLayers,
        const std::string& root = MemoryFolder())
    {
        CTimeStamp::InitTimeStamps();
        std::string pattern = root + "/liffbench-XXXXXX";
        folder = mkdtemp(pattern.data());
        FSRef ref;
        toolbox::FSRefOfPath(folder, &ref);
        spec = MFileSpec(MFileSpec(ref), CBetterString("bench.liff"));
        document = std::make_unique<CBenchMainDocument>(nullptr, width, height, nullptr);
        std::mt19937 random(3);
        for (int n = 0; n < layers; ++n) {
            auto* layer = new CLayer(Manager(), kImageLayer, depth);
            Manager()->AddLayer(layer);
            CLayerLocker pass(layer, true);
            CGWorld* image = layer->GetImage();
            CGWLocker locker(image, false);
            if (auto* deep = dynamic_cast<CDeepGrayGWorld*>(image)) {
                auto* row = reinterpret_cast<UInt8*>(*deep->GetPixels());
                for (int y = 0; y < height; ++y, row += deep->GetDeepRowBytes())
                    for (int x = 0; x < width; ++x)
                        reinterpret_cast<UInt16*>(row)[x] = UInt16(Sample(x, y, random, 0xFFFF));
                deep->DeepBufferToGWorld();
            } else {
                auto* row = reinterpret_cast<UInt8*>(image->GetBaseAddress());
                for (int y = 0; y < height; ++y, row += image->GetRowBytes())
                    for (int x = 0; x < width; ++x)
                        reinterpret_cast<UInt32*>(row)[x] = Sample(x, y, random, 0xFF) * 0x010101;
            }
        }
    }
    ~BenchDocument()
    {
        document.reset();
        std::filesystem::remove_all(folder);
    }
    CLayerManager* Manager() const { return document->GetLayerManager(); }

    void Save() const
    {
        CLiffImageDataFile file;
        file.OpenDataSave(spec, kLiffFileType);
        file.WriteDocument(Manager());
        file.Close();
    }

    // Opens the file with every layer read now (a document opened as it is drawn reads them one at a time).
    void OpenAndReadEveryLayer() const
    {
        CLiffImageDataFile file;
        file.OpenDataLoad(spec);
        file.ReadFileHeader();
        CBenchMainDocument read(nullptr, kSide, kSide, &file);
        file.StartRead(read.GetLayerManager());
        file.ImagesRead(read.GetLayerManager(), true);
        file.EndRead(read.GetLayerManager());
        file.Close();
    }

    // The image blocks alone, as the data file writes and reads them.
    void WriteLayers() const
    {
        CLiffImageDataFile file;
        file.OpenDataSave(spec, kLiffFileType);
        file.SetLength(kLiffFirstBlock);
        file.SetMark(kLiffFirstBlock, fsFromStart);
        CPtrArray<CLayer> layers;
        for (long n = 1; n <= Manager()->CountLayers(); ++n)
            layers.Add(Manager()->GetNthLayer(n));
        file.ImagesWrite(&layers);
        file.SetLength(file.GetMark());
        file.Close();
    }

    void ReadLayers(CLiffImageDataFile& file) const
    {
        std::vector<const LiffIndexEntry*> entries;
        std::vector<CGWorld*> images;
        std::vector<std::unique_ptr<CGWLocker>> locks;
        for (long n = 1; n <= Manager()->CountLayers(); ++n) {
            images.push_back(Manager()->GetNthLayer(n)->GetImage());
            locks.push_back(std::make_unique<CGWLocker>(images.back(), false));
            entries.push_back(&file.GetIndex().Entries()[size_t(n - 1)]);
        }
        LiffLayerCodec::ReadPixels(file, entries, images);
    }

    // The layers' raw bytes as a file stores them, and LZO1X-1 of them.
    std::vector<std::vector<UInt8>> Raw() const
    {
        std::vector<std::vector<UInt8>> raw(kLayers);
        for (int n = 0; n < kLayers; ++n) {
            CLayer* layer = Manager()->GetNthLayer(n + 1);
            CLayerLocker pass(layer, false);
            LiffLayerCodec::GetRawBytes(layer->GetImage(), raw[size_t(n)]);
        }
        return raw;
    }
};

// Sets the threads a benchmark's loops may use (its second argument; 0 is one per processor) for its length.
struct Threads {
    explicit Threads(benchmark::State& state)
        : fState(state)
    {
        toolbox::SetParallelWorkers(int(state.range(1)));
    }
    ~Threads()
    {
        fState.counters["threads"] = toolbox::ParallelWorkers();
        toolbox::SetParallelWorkers(0);
    }
    benchmark::State& fState;
};

struct PlainLZO {
    std::vector<std::vector<UInt8>> raw;
    std::vector<std::vector<UInt8>> packed;
    std::vector<size_t> packedSize;
    std::vector<UInt8> work = std::vector<UInt8>(LZO1X_1_MEM_COMPRESS);

    explicit PlainLZO(std::vector<std::vector<UInt8>> bytes)
        : raw(std::move(bytes))
    {
        lzo_init();
        for (auto& layer : raw) {
            packed.emplace_back(MLZOCompressor::WorstCaseSize(layer.size()));
            packedSize.push_back(0);
        }
        Compress();
    }
    void Compress()
    {
        for (size_t n = 0; n < raw.size(); ++n) {
            lzo_uint size = 0;
            lzo1x_1_compress(raw[n].data(), raw[n].size(), packed[n].data(), &size, work.data());
            packedSize[n] = size;
        }
    }
    double PackedFraction() const
    {
        double in = 0;
        double out = 0;
        for (size_t n = 0; n < raw.size(); ++n) {
            in += double(raw[n].size());
            out += double(packedSize[n]);
        }
        return in > 0 ? out / in : 0;
    }
    void Decompress()
    {
        for (size_t n = 0; n < raw.size(); ++n) {
            lzo_uint size = raw[n].size();
            lzo1x_decompress_safe(packed[n].data(), packedSize[n], raw[n].data(), &size, nullptr);
        }
    }
};

void BM_SaveLiff(benchmark::State& state)
{
    Threads threads(state);
    BenchDocument document(short(state.range(0)));
    PlainLZO lzo(document.Raw());
    TimeAgainst(
        state, [&] { document.Save(); }, [&] { lzo.Compress(); });
    state.counters["packed"] = lzo.PackedFraction();
}
BENCHMARK(BM_SaveLiff)->ArgsProduct({ { 16 | 0x80, 32 }, { 0, 1 } })->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OpenLiff(benchmark::State& state)
{
    Threads threads(state);
    BenchDocument document(short(state.range(0)));
    document.Save();
    PlainLZO lzo(document.Raw());
    TimeAgainst(
        state, [&] { document.OpenAndReadEveryLayer(); }, [&] { lzo.Decompress(); });
    state.counters["packed"] = lzo.PackedFraction();
}
BENCHMARK(BM_OpenLiff)->ArgsProduct({ { 16 | 0x80, 32 }, { 0, 1 } })->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_WriteImageBlocks(benchmark::State& state)
{
    Threads threads(state);
    BenchDocument document(short(state.range(0)));
    PlainLZO lzo(document.Raw());
    TimeAgainst(
        state, [&] { document.WriteLayers(); }, [&] { lzo.Compress(); });
    state.counters["packed"] = lzo.PackedFraction();
}
BENCHMARK(BM_WriteImageBlocks)->ArgsProduct({ { 16 | 0x80, 32 }, { 0, 1 } })->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReadImageBlocks(benchmark::State& state)
{
    Threads threads(state);
    BenchDocument document(short(state.range(0)));
    document.Save();
    PlainLZO lzo(document.Raw());
    CLiffImageDataFile file;
    file.OpenDataLoad(document.spec);
    file.ReadFileHeader();
    TimeAgainst(
        state, [&] { document.ReadLayers(file); }, [&] { lzo.Decompress(); });
    state.counters["packed"] = lzo.PackedFraction();
    file.Close();
}
BENCHMARK(BM_ReadImageBlocks)->ArgsProduct({ { 16 | 0x80, 32 }, { 0, 1 } })->Unit(benchmark::kMillisecond)->Iterations(5);

// Waits until the file at path (if there is one) is on the disk.
void SyncFile(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// The document saved and both its files, the data and the companion of its resource fork, on the disk.
void SaveAndSync(const BenchDocument& document)
{
    document.Save();
    const std::filesystem::path data(document.folder + "/bench.liff");
    SyncFile(data.string());
    SyncFile((data.parent_path() / ("._" + data.filename().string())).string());
}

// write() and fsync() of a file's bytes into a new file of the same folder: what the disk itself costs.
struct PlainWrite {
    std::string path;
    std::vector<char> bytes;

    PlainWrite(const std::string& saved, const std::string& copy)
        : path(copy)
    {
        std::ifstream in(saved, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    ~PlainWrite() { unlink(path.c_str()); }
    void operator()() const
    {
        unlink(path.c_str());
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        for (size_t done = 0; fd >= 0 && done < bytes.size();) {
            ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                break;
            done += size_t(n);
        }
        if (fd >= 0) {
            fsync(fd);
            close(fd);
        }
    }
};

void BM_SaveLiffOnDisk(benchmark::State& state)
{
    Threads threads(state);
    BenchDocument document(short(state.range(0)), 1392, 1040, 100, QUORVEX_BENCH_BUILD_DIR);
    SaveAndSync(document);
    const std::string saved = document.folder + "/bench.liff";
    PlainWrite data(saved, saved + ".plain");
    PlainWrite companion(document.folder + "/._bench.liff", saved + ".plain-fork");
    TimeAgainst(
        state, [&] { SaveAndSync(document); },
        [&] {
            data();
            companion();
        });
    state.counters["MB"] = double(data.bytes.size() + companion.bytes.size()) / 1e6;
}
BENCHMARK(BM_SaveLiffOnDisk)->Args({ 16 | 0x80, 0 })->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
