// Region speed on the sizes selections and the magic wand work with: 2048 by 2048 masks. Union,
// intersection and difference are measured against pixman's 32-bit regions holding the same shapes
// (the "ratio" counter is our time over pixman's; it should stay within 2).

#include "Alternating.h"

#include "toolbox/base/MacErrors.h"
#include "toolbox/quickdraw/RegionScanner.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/storage/MacMemory.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <random>
#include <vector>

namespace {

constexpr int kSide = 2048;
// 2048 / 8 = 256 bytes hold one row exactly, with no padding bits, so a pixel's byte lies at v *
// 256 + h / 8.
constexpr int kRowBytes = kSide / 8;

// A centre and radius in pixels. Centres fall anywhere in the mask, so a disc may reach past its
// edges; Mask clips it there.
struct Disc {
    int h;
    int v;
    int radius;
};

// The seed fixes the sequence, so repeated runs of one build measure the same shapes.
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
    // The loops cover only the part of each disc's square inside the mask, so no write leaves the
    // vector. The strict comparison makes a disc of radius 20 at h = 100 span 81 to 119 on its
    // middle row. Pixel h = 10 is bit 0x20 of byte 1, and OR lets overlapping discs merge.
    for (const Disc& d : discs)
        for (int v = std::max(0, d.v - d.radius); v < std::min(kSide, d.v + d.radius); ++v)
            for (int h = std::max(0, d.h - d.radius); h < std::min(kSide, d.h + d.radius); ++h)
                if ((h - d.h) * (h - d.h) + (v - d.v) * (v - d.v) < d.radius * d.radius)
                    bits[v * kRowBytes + h / 8] |= UInt8(0x80 >> (h % 8));
    return bits;
}

// The result points into the vector's storage, so the vector must outlive it and not be resized
// meanwhile.
BitMap MaskBitMap(std::vector<UInt8>& bits)
{
    return BitMap { reinterpret_cast<Ptr>(bits.data()), kRowBytes, { 0, 0, kSide, kSide } };
}

// The mask is needed only for the conversion; the caller owns the returned region and must dispose
// of it.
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
    state.counters["bytes"] = double(GetHandleSize(reinterpret_cast<Handle>(rgn)));
    DisposeRgn(rgn);
}
BENCHMARK(BM_BitMapToRegion)->Unit(benchmark::kMillisecond);

// The same pixels as a pixman region.
class PixmanRegion {
public:
    explicit PixmanRegion(RgnHandle rgn)
    {
        // Each span becomes a box one row high: row 5 from 10 to 20 gives { 10, 5, 20, 6 }, since
        // pixman's right and bottom edges are exclusive.
        std::vector<pixman_box32_t> boxes;
        toolbox::ForEachRegionSpan(rgn, [&](int y, int left, int right) {
            boxes.push_back({ left, y, right, y + 1 });
        });
        pixman_region32_init_rects(&mRegion, boxes.data(), int(boxes.size()));
    }
    PixmanRegion() { pixman_region32_init(&mRegion); }
    ~PixmanRegion() { pixman_region32_fini(&mRegion); }
    // A copy would share pixman's allocated box data, and both destructors would free it.
    PixmanRegion(const PixmanRegion&) = delete;
    PixmanRegion& operator=(const PixmanRegion&) = delete;
    pixman_region32_t* Get() { return &mRegion; }

private:
    pixman_region32_t mRegion;
};

using RegionOp = void (*)(RgnHandle, RgnHandle, RgnHandle);
using PixmanOp = pixman_bool_t (*)(pixman_region32_t*, const pixman_region32_t*, const pixman_region32_t*);

void RunRegionOp(benchmark::State& state, RegionOp op, PixmanOp reference)
{
    RgnHandle a = DiscRegion(2, int(state.range(0)));
    RgnHandle b = DiscRegion(3, int(state.range(0)));
    RgnHandle result = NewRgn();
    // Converted before the timing starts, so pixman's side pays only for the operation itself.
    PixmanRegion pa(a);
    PixmanRegion pb(b);
    PixmanRegion presult;
    TimeAgainst(
        state, [&] { op(a, b, result); }, [&] { reference(presult.Get(), pa.Get(), pb.Get()); });
    state.counters["bytes"] = double(GetHandleSize(reinterpret_cast<Handle>(result)));
    // The operations return void, so an error has to be fetched separately.
    if (QDError() != noErr)
        state.SkipWithError("the operation failed");
    DisposeRgn(a);
    DisposeRgn(b);
    DisposeRgn(result);
}

void BM_UnionRgn(benchmark::State& state)
{
    RunRegionOp(state, UnionRgn, pixman_region32_union);
}
BENCHMARK(BM_UnionRgn)->Arg(12)->Arg(48)->Unit(benchmark::kMicrosecond);

void BM_SectRgn(benchmark::State& state)
{
    RunRegionOp(state, SectRgn, pixman_region32_intersect);
}
BENCHMARK(BM_SectRgn)->Arg(12)->Arg(48)->Unit(benchmark::kMicrosecond);

void BM_DiffRgn(benchmark::State& state)
{
    // Order matters here, unlike in union and intersection: both libraries compute a minus b.
    RunRegionOp(state, DiffRgn, pixman_region32_subtract);
}
BENCHMARK(BM_DiffRgn)->Arg(12)->Arg(48)->Unit(benchmark::kMicrosecond);

// The closing the selection's Simplify command does: grow by 4, then shrink by 4.
void BM_InsetRgnClosing(benchmark::State& state)
{
    // InsetRgn changes its region in place, so every pass starts from a fresh copy of this one,
    // and the copying is timed too.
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
