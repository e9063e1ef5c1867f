// Region speed on the sizes selections and the magic wand work with: 2048 by 2048 masks.

#include "toolbox/base/MacErrors.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/storage/MacMemory.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

constexpr int kSide = 2048;
constexpr int kRowBytes = kSide / 8;

struct Disc {
    int h;
    int v;
    int radius;
};

std::vector<Disc> RandomDiscs(unsigned seed, int count)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> centre(0, kSide - 1);
    std::uniform_int_distribution<int> radius(20, 120);
    std::vector<Disc> discs;
    for (int i = 0; i < count; ++i)
        discs.push_back({ centre(random), centre(random), radius(random) });
    return discs;
}

// A 1-bit mask holding the discs.
std::vector<UInt8> Mask(const std::vector<Disc>& discs)
{
    std::vector<UInt8> bits(kRowBytes * kSide);
    for (const Disc& d : discs)
        for (int v = std::max(0, d.v - d.radius); v < std::min(kSide, d.v + d.radius); ++v)
            for (int h = std::max(0, d.h - d.radius); h < std::min(kSide, d.h + d.radius); ++h)
                if ((h - d.h) * (h - d.h) + (v - d.v) * (v - d.v) < d.radius * d.radius)
                    bits[v * kRowBytes + h / 8] |= UInt8(0x80 >> (h % 8));
    return bits;
}

BitMap MaskBitMap(std::vector<UInt8>& bits)
{
    return BitMap { reinterpret_cast<Ptr>(bits.data()), kRowBytes, { 0, 0, kSide, kSide } };
}

RgnHandle DiscRegion(unsigned seed, int count)
{
    std::vector<UInt8> bits = Mask(RandomDiscs(seed, count));
    BitMap map = MaskBitMap(bits);
    RgnHandle rgn = NewRgn();
    BitMapToRegion(rgn, &map);
    return rgn;
}

void BM_BitMapToRegion(benchmark::State& state)
{
    std::vector<UInt8> bits = Mask(RandomDiscs(1, 12));
    BitMap map = MaskBitMap(bits);
    RgnHandle rgn = NewRgn();
    for (auto _ : state) {
        OSErr err = BitMapToRegion(rgn, &map);
        benchmark::DoNotOptimize(err);
    }
    state.counters["bytes"] = (**rgn).rgnSize;
    DisposeRgn(rgn);
}
BENCHMARK(BM_BitMapToRegion)->Unit(benchmark::kMillisecond);

void BM_UnionRgn(benchmark::State& state)
{
    RgnHandle a = DiscRegion(2, 12);
    RgnHandle b = DiscRegion(3, 12);
    RgnHandle result = NewRgn();
    for (auto _ : state)
        UnionRgn(a, b, result);
    state.counters["bytes"] = (**result).rgnSize;
    if (QDError() != noErr)
        state.SkipWithError("the union is too big");
    DisposeRgn(a);
    DisposeRgn(b);
    DisposeRgn(result);
}
BENCHMARK(BM_UnionRgn)->Unit(benchmark::kMillisecond);

// The closing the selection's Simplify command does: grow by 4, then shrink by 4.
void BM_InsetRgnClosing(benchmark::State& state)
{
    RgnHandle source = DiscRegion(4, 12);
    RgnHandle work = NewRgn();
    for (auto _ : state) {
        CopyRgn(source, work);
        InsetRgn(work, -4, -4);
        InsetRgn(work, 4, 4);
    }
    DisposeRgn(source);
    DisposeRgn(work);
}
BENCHMARK(BM_InsetRgnClosing)->Unit(benchmark::kMillisecond);

} // namespace
