// CopyBits speed on 2048 by 2048 images. Plain copies are measured against memcpy of the destination's
// bytes (32 -> 32 srcCopy should stay under 2); stretched copies, as the layer panorama draws every zoom
// but 100 %, against pixman's nearest-neighbour scaled SRC composite of the same rectangles (32 -> 32
// should stay within 1.5, 8 -> 32 under 1). The "ratio" counter is our time over the reference's.
// Plain 32 -> 32 copies of squares from 64 to 2048 pixels a side are measured against pixman's SRC composite
// (within 1.5) and against our own copy on one thread ("ratio_one_thread": a copy shared among threads should
// never take longer than on the caller's alone).

#include "Alternating.h"

#include "toolbox/base/ParallelFor.h"
#include "toolbox/quickdraw/QuickDraw.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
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
    bool IsValid() const { return src && dst; }
    void Copy(const Rect& from, const Rect& to, short mode = srcCopy) const
    {
        CopyBits(GetPortBitMapForCopyBits(src), GetPortBitMapForCopyBits(dst), &from, &to, mode, nullptr);
    }
};

void RunCopy(benchmark::State& state, int srcDepth, int dstDepth)
{
    Worlds worlds(srcDepth, dstDepth);
    if (!worlds.IsValid()) {
        state.SkipWithError("no worlds");
        return;
    }
    size_t bytes = size_t(GetPixRowBytes(GetGWorldPixMap(worlds.dst))) * kSide;
    std::vector<UInt8> from(bytes, 1);
    std::vector<UInt8> to(bytes);
    Rect r = { 0, 0, kSide, kSide };
    TimeAgainst(
        state, [&] { worlds.Copy(r, r); }, [&] { std::memcpy(to.data(), from.data(), bytes); });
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

// A pixman image over a world's pixels; 8-bit worlds get their colour table as the palette.
class PixmanImage {
public:
    explicit PixmanImage(GWorldPtr world)
    {
        PixMapHandle pm = GetGWorldPixMap(world);
        int depth = (**pm).pixelSize;
        mImage = pixman_image_create_bits(depth == 32 ? PIXMAN_x8r8g8b8 : PIXMAN_c8, kSide, kSide,
            reinterpret_cast<uint32_t*>(GetPixBaseAddr(pm)), int(GetPixRowBytes(pm)));
        if (depth == 8) {
            CTabHandle table = (**pm).pmTable;
            for (int i = 0; i <= (**table).ctSize; ++i) {
                const RGBColor& c = (**table).ctTable[i].rgb;
                mPalette.rgba[i] = 0xFF000000u | UInt32(c.red >> 8) << 16 | UInt32(c.green >> 8) << 8 | (c.blue >> 8);
            }
            pixman_image_set_indexed(mImage, &mPalette);
        }
    }
    ~PixmanImage() { pixman_image_unref(mImage); }
    PixmanImage(const PixmanImage&) = delete;
    PixmanImage& operator=(const PixmanImage&) = delete;
    pixman_image_t* Get() const { return mImage; }

private:
    pixman_image_t* mImage;
    pixman_indexed_t mPalette {};
};

// Copies srcSide by srcSide pixels onto dstSide by dstSide, both from the top left corner.
void RunStretch(benchmark::State& state, int srcDepth, int srcSide, int dstSide)
{
    Worlds worlds(srcDepth, 32);
    if (!worlds.IsValid()) {
        state.SkipWithError("no worlds");
        return;
    }
    PixmanImage src(worlds.src);
    PixmanImage dst(worlds.dst);
    pixman_transform_t scale;
    pixman_transform_init_scale(&scale, pixman_int_to_fixed(srcSide) / dstSide, pixman_int_to_fixed(srcSide) / dstSide);
    pixman_image_set_transform(src.Get(), &scale);
    pixman_image_set_filter(src.Get(), PIXMAN_FILTER_NEAREST, nullptr, 0);
    Rect from = { 0, 0, SInt16(srcSide), SInt16(srcSide) };
    Rect to = { 0, 0, SInt16(dstSide), SInt16(dstSide) };
    TimeAgainst(
        state, [&] { worlds.Copy(from, to); },
        [&] {
            pixman_image_composite32(PIXMAN_OP_SRC, src.Get(), nullptr, dst.Get(), 0, 0, 0, 0, 0, 0, dstSide, dstSide);
        });
}

// Zoomed in to 150 %: 1365 source pixels fill the 2048 of the destination.
void BM_CopyBitsStretch32To32ZoomIn(benchmark::State& state)
{
    RunStretch(state, 32, 1365, kSide);
}

// Zoomed out to 67 %.
void BM_CopyBitsStretch32To32ZoomOut(benchmark::State& state)
{
    RunStretch(state, 32, kSide, 1365);
}

void BM_CopyBitsStretch8To32ZoomIn(benchmark::State& state)
{
    RunStretch(state, 8, 1365, kSide);
}

void BM_CopyBitsStretch8To32ZoomOut(benchmark::State& state)
{
    RunStretch(state, 8, kSide, 1365);
}

// Copies the top-left square of state.range(0) pixels a side, 32 -> 32, timed in turn on every thread, on
// the caller's alone and by pixman.
void BM_CopyBitsSquare(benchmark::State& state)
{
    Worlds worlds(32, 32);
    if (!worlds.IsValid()) {
        state.SkipWithError("no worlds");
        return;
    }
    PixmanImage src(worlds.src);
    PixmanImage dst(worlds.dst);
    const int side = int(state.range(0));
    Rect r = { 0, 0, SInt16(side), SInt16(side) };
    using Clock = std::chrono::steady_clock;
    Clock::duration threaded {}, single {}, pixman {};
    auto timed = [](Clock::duration& total, auto&& operation) {
        auto start = Clock::now();
        operation();
        benchmark::ClobberMemory();
        total += Clock::now() - start;
    };
    auto oneThread = [&] {
        toolbox::SetParallelWorkers(1);
        timed(single, [&] { worlds.Copy(r, r); });
        toolbox::SetParallelWorkers(0);
    };
    // The threaded and the single copy take turns at going first, so that neither always finds what the other left.
    bool threadedFirst = true;
    for (auto _ : state) {
        if (!threadedFirst)
            oneThread();
        timed(threaded, [&] { worlds.Copy(r, r); });
        if (threadedFirst)
            oneThread();
        threadedFirst = !threadedFirst;
        timed(pixman, [&] {
            pixman_image_composite32(PIXMAN_OP_SRC, src.Get(), nullptr, dst.Get(), 0, 0, 0, 0, 0, 0, side, side);
        });
    }
    state.counters["ratio"] = double(threaded.count()) / double(std::max<Clock::rep>(1, pixman.count()));
    state.counters["ratio_one_thread"] = double(threaded.count()) / double(std::max<Clock::rep>(1, single.count()));
}

} // namespace

BENCHMARK(BM_CopyBitsSquare)->Arg(64)->Arg(256)->Arg(512)->Arg(1024)->Arg(2048)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyBits32To32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyBits8To32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyBitsStretch32To32ZoomIn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyBitsStretch32To32ZoomOut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyBitsStretch8To32ZoomIn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyBitsStretch8To32ZoomOut)->Unit(benchmark::kMillisecond);
