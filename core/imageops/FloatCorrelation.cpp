#include "imageops/FloatCorrelation.h"

#include "imageops/ImagePixels.h"
#include "toolbox/base/ParallelFor.h"

#include <algorithm>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

// The multiply-adds of a band of rows given to one thread: enough to pay for waking it.
constexpr long kBandWork = 1L << 22;
// Outputs summed side by side by the portable loop.
constexpr long kSumBlock = 16;

// Where the outputs of one row read: the value under kernel element 0 for output 0, rows stride apart.
struct RowTaps {
    const float* source;
    long stride;
    const float* kernel;
    long kernelWidth, kernelHeight;
};

// Calls add(weight, offset) for every kernel element in row order, offset: where the element reads for output 0.
template <typename Add> [[gnu::always_inline]] inline void ForEachTap(const RowTaps& taps, Add add)
{
    const float* weight = taps.kernel;
    for (long r = 0; r < taps.kernelHeight; ++r)
        for (long c = 0; c < taps.kernelWidth; ++c, ++weight)
            add(*weight, r * taps.stride + c);
}

#if defined(__x86_64__) && defined(__GNUC__)
// kCount registers of eight outputs from output i on.
template <long kCount>
__attribute__((target("avx2,fma"), always_inline)) inline void FusedBlock(const RowTaps& taps, long i, float* sums)
{
    constexpr long kLanes = 8;
    __m256 block[kCount];
    for (long n = 0; n < kCount; ++n)
        block[n] = _mm256_setzero_ps();
    const float* weight = taps.kernel;
    for (long r = 0; r < taps.kernelHeight; ++r) {
        const float* row = taps.source + r * taps.stride + i;
        for (long c = 0; c < taps.kernelWidth; ++c, ++weight) {
            const __m256 w = _mm256_broadcast_ss(weight);
#pragma GCC unroll 8
            for (long n = 0; n < kCount; ++n)
                block[n] = _mm256_fmadd_ps(w, _mm256_loadu_ps(row + c + n * kLanes), block[n]);
        }
    }
    for (long n = 0; n < kCount; ++n)
        _mm256_storeu_ps(sums + i + n * kLanes, block[n]);
}

// The whole steps of eight outputs, sixty-four at a time while they last: each output's additions must follow
// one another, and eight chains under way at once keep both multiply-adders busy. Answers the outputs done.
__attribute__((target("avx2,fma"))) long FusedSteps(const RowTaps& taps, long count, float* sums)
{
    long i = 0;
    for (; i + 64 <= count; i += 64)
        FusedBlock<8>(taps, i, sums);
    for (; i + 8 <= count; i += 8)
        FusedBlock<1>(taps, i, sums);
    return i;
}

long StepsOf(const RowTaps& taps, long count, float* sums)
{
    static const bool fused = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return fused ? FusedSteps(taps, count, sums) : 0;
}
#else
long StepsOf(const RowTaps&, long, float*)
{
    return 0;
}
#endif

QX_VECTOR_CLONES void RowSums(const RowTaps& taps, long count, float* sums)
{
    long i = StepsOf(taps, count, sums);
    for (; i + kSumBlock <= count; i += kSumBlock) {
        float block[kSumBlock] = {};
        ForEachTap(taps, [&](float weight, long offset) {
            const float* source = taps.source + offset + i;
#pragma GCC unroll 16
            for (long n = 0; n < kSumBlock; ++n)
                block[n] += weight * source[n];
        });
        std::copy_n(block, kSumBlock, sums + i);
    }
    for (; i < count; ++i) {
        float sum = 0;
        ForEachTap(taps, [&](float weight, long offset) { sum += weight * taps.source[offset + i]; });
        sums[i] = sum;
    }
}

} // namespace

namespace imageops {

void CorrelateFloats(const float* in, float* out, long width, long height, const std::vector<float>& kernel,
    long kernelWidth, long kernelHeight, double bias)
{
    const long hw = (kernelWidth - 1) / 2, hh = (kernelHeight - 1) / 2;
    const long count = width - 2 * hw, rows = height - 2 * hh;
    if (count <= 0 || rows <= 0)
        return;
    const long grain = std::max(1L, kBandWork / (count * long(kernel.size())));
    toolbox::ParallelFor(rows, grain, [&](long begin, long end) {
        for (long y = hh + begin; y < hh + end; ++y) {
            float* sums = out + y * width + hw;
            RowSums({ in + (y - hh) * width, width, kernel.data(), kernelWidth, kernelHeight }, count, sums);
            if (bias != 0)
                std::transform(sums, sums + count, sums, [&](float sum) { return float(double(sum) + bias); });
        }
    });
}

} // namespace imageops
