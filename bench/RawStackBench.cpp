// Speed of opening a raw stack of 1 GiB (128 planes of 2048 by 2048, 16-bit deep grey) with every layer read,
// against numpy.fromfile reading the same file's big-endian samples in the same run (the "ratio" counter: our
// time over numpy's). Ours also brings the samples into the processor's order and makes each layer's display; the
// file lies in memory where the machine has it, so that the disk's own speed is not what is measured.

#include "CQuorVexRawImageDataFile.h"

#include "NumpyReference.h"

#include "documents/CBenchMainDocument.h"
#include "foundation/CTimeStamp.h"
#include "foundation/MFileSpec.h"
#include "image/CLayerManager.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MoreFilesExtras.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr long kSide = 2048;
constexpr long kPlanes = 128;

std::string MemoryFolder()
{
    return std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
}

// A raw stack of camera-like planes written straight in the format.
struct BenchStack {
    std::string folder;
    std::string path;

    BenchStack()
    {
        std::string pattern = MemoryFolder() + "/rawstackbench-XXXXXX";
        folder = mkdtemp(pattern.data());
        path = folder + "/bench.quorvexraw";
        FILE* out = std::fopen(path.c_str(), "wb");
        UInt8 header[CQuorVexRawImageDataFile::kFileHeaderBytes];
        std::memcpy(header, "QXRW", 4);
        toolbox::StoreBE32(header + 4, 1);
        toolbox::StoreBE32(header + 8, UInt32(kPlanes));
        std::fwrite(header, 1, sizeof header, out);
        std::vector<UInt8> pixels(size_t(kSide * kSide * 2));
        for (long plane = 0; plane < kPlanes; ++plane) {
            UInt8 block[CQuorVexRawImageDataFile::kBlockHeaderBytes] = {};
            std::memcpy(block, "rIMG", 4);
            toolbox::StoreBE32(block + 4, UInt32(sizeof block + pixels.size()));
            toolbox::StoreBE32(block + 8, UInt32(kSide));
            toolbox::StoreBE32(block + 12, UInt32(kSide));
            block[16] = 16;
            block[17] = 1;
            block[18] = 2;
            // Named, as the program writes them (a layer without a name would take one from the texts).
            const std::string name = "plane " + std::to_string(plane + 1);
            block[32] = UInt8(name.size());
            std::memcpy(block + 33, name.data(), name.size());
            std::fwrite(block, 1, sizeof block, out);
            for (long n = 0; n < kSide * kSide; ++n)
                toolbox::StoreBE16(pixels.data() + 2 * n, UInt16((n * 7 + plane * 131 + (n >> 11) * 5) & 0xFFFF));
            std::fwrite(pixels.data(), 1, pixels.size(), out);
        }
        std::fclose(out);
    }
    ~BenchStack() { std::filesystem::remove_all(folder); }

    void OpenAndReadEveryLayer() const
    {
        CTimeStamp::InitTimeStamps();
        FSRef ref;
        toolbox::FSRefOfPath(folder, &ref);
        // Without a filter each layer is read right after it is made, as the raw-stack filter's are.
        CQuorVexRawImageDataFile file(nullptr);
        file.OpenDataLoad(MFileSpec(MFileSpec(ref), CBetterString("bench.quorvexraw")));
        file.ReadFileHeader();
        CBenchMainDocument read(nullptr, short(kSide), short(kSide), &file);
        file.StartRead(read.GetLayerManager());
        file.ImagesRead(read.GetLayerManager(), true);
        file.EndRead(read.GetLayerManager());
        file.Close();
    }

    // numpy's own time for reading the whole file as big-endian 16-bit samples; 0 when it could not run.
    double NumpySeconds() const
    {
        return CommandSeconds("/usr/bin/python3 -c \"import sys, time, numpy; t = time.perf_counter(); "
                              "a = numpy.fromfile(sys.argv[1], dtype='>u2'); print(time.perf_counter() - t)\" '"
            + path + "'");
    }
};

void BM_OpenRawStack(benchmark::State& state)
{
    BenchStack stack;
    double ours = 0;
    double numpy = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        stack.OpenAndReadEveryLayer();
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        numpy += stack.NumpySeconds();
        state.ResumeTiming();
    }
    state.counters["ratio"] = numpy > 0 ? ours / numpy : 0;
    state.counters["MiB"] = double(kPlanes * kSide * kSide * 2) / (1 << 20);
}
BENCHMARK(BM_OpenRawStack)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
