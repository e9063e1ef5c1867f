// CopyBits speed on 2048 by 2048 images, against memcpy of the destination's bytes. The "ratio"
// counter is CopyBits time / memcpy time, the two timed alternately on the same buffers; 32 -> 32
// srcCopy should stay under 2.

#include "toolbox/quickdraw/QuickDraw.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace {

constexpr int kSide = 2048;

struct Worlds {
    GWorldPtr src = nullptr;
    GWorldPtr dst = nullptr;

    Worlds(int srcDepth, int dstDepth)
    {
        Rect bounds = { 0, 0, kSide, kSide };
        NewGWorld(&src, short(srcDepth), &bounds, nullptr, nullptr, 0);
        NewGWorld(&dst, short(dstDepth), &bounds, nullptr, nullptr, 0);
        PixMapHandle pm = GetGWorldPixMap(src);
        LockPixels(pm);
        LockPixels(GetGWorldPixMap(dst));
        auto bytes = reinterpret_cast<UInt8*>(GetPixBaseAddr(pm));
        for (long i = 0; i < GetPixRowBytes(pm) * kSide; ++i)
            bytes[i] = UInt8(i * 7 + (i >> 11));
    }
    ~Worlds()
    {
        DisposeGWorld(src);
        DisposeGWorld(dst);
    }
};

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void RunCopy(benchmark::State& state, int srcDepth, int dstDepth)
{
    Worlds worlds(srcDepth, dstDepth);
    if (!worlds.src || !worlds.dst) {
        state.SkipWithError("no worlds");
        return;
    }
    PixMapHandle dstMap = GetGWorldPixMap(worlds.dst);
    size_t bytes = size_t(GetPixRowBytes(dstMap)) * kSide;
    std::vector<UInt8> from(bytes, 1);
    std::vector<UInt8> to(bytes);
    Rect r = { 0, 0, kSide, kSide };
    double copyTime = 0;
    double memcpyTime = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        CopyBits(GetPortBitMapForCopyBits(worlds.src), GetPortBitMapForCopyBits(worlds.dst), &r, &r, srcCopy, nullptr);
        auto middle = std::chrono::steady_clock::now();
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
        auto end = std::chrono::steady_clock::now();
        copyTime += Seconds(middle - start);
        memcpyTime += Seconds(end - middle);
    }
    state.counters["ratio"] = memcpyTime > 0 ? copyTime / memcpyTime : 0;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void BM_CopyBits32To32(benchmark::State& state)
{
    RunCopy(state, 32, 32);
}

void BM_CopyBits8To32(benchmark::State& state)
{
    RunCopy(state, 8, 32);
}

} // namespace

BENCHMARK(BM_CopyBits32To32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyBits8To32)->Unit(benchmark::kMillisecond);
