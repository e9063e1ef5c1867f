#include "XVolumeKernels.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>
#include <vector>

// The helpers below pass vectors by value only between functions of this file, all inlined.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

using Lanes = float __attribute__((vector_size(32)));
using Quad = float __attribute__((vector_size(16)));
using WideQuad = double __attribute__((vector_size(32)));
using LaneIndices = int __attribute__((vector_size(32)));

constexpr std::size_t kLanes = 8;
constexpr std::size_t kQuad = 4;

template <typename Vector> __attribute__((always_inline)) inline Vector Load(const float* at)
{
    Vector v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

template <typename Vector> __attribute__((always_inline)) inline void Store(float* at, Vector v)
{
    std::memcpy(at, &v, sizeof v);
}

// Accumulators of the Gram sums of n rows: n(n + 1)/2 pairs i <= j, and the rows' quotients. Fixed arrays for
// the small counts the deconvolver uses, so that they stay in registers; otherwise plain floats on the heap,
// whose alignment suits no vector register, so that they are copied in and out.
template <std::size_t N> struct GramAccumulators {
    explicit GramAccumulators(std::size_t) { }
    [[gnu::always_inline]] Lanes Pair(std::size_t p) const { return pairs[p]; }
    [[gnu::always_inline]] void SetPair(std::size_t p, Lanes v) { pairs[p] = v; }
    [[gnu::always_inline]] Lanes Quotient(std::size_t j) const { return quotients[j]; }
    [[gnu::always_inline]] void SetQuotient(std::size_t j, Lanes v) { quotients[j] = v; }
    std::array<Lanes, N*(N + 1) / 2> pairs {};
    std::array<Lanes, N> quotients {};
};

template <> struct GramAccumulators<0> {
    explicit GramAccumulators(std::size_t n)
        : pairs(n * (n + 1) / 2 * kLanes, 0.0f)
        , quotients(n * kLanes, 0.0f)
    {
    }
    [[gnu::always_inline]] Lanes Pair(std::size_t p) const { return Load<Lanes>(pairs.data() + p * kLanes); }
    [[gnu::always_inline]] void SetPair(std::size_t p, Lanes v) { Store(pairs.data() + p * kLanes, v); }
    [[gnu::always_inline]] Lanes Quotient(std::size_t j) const { return Load<Lanes>(quotients.data() + j * kLanes); }
    [[gnu::always_inline]] void SetQuotient(std::size_t j, Lanes v) { Store(quotients.data() + j * kLanes, v); }
    std::vector<float> pairs;
    std::vector<float> quotients;
};

template <std::size_t N>
__attribute__((always_inline)) inline void GramStep(
    GramAccumulators<N>& acc, std::size_t n, const float* const* rows, const float* weightsAt, std::size_t k)
{
    const Lanes weights = Load<Lanes>(weightsAt + k);
    const Lanes zero {};
    for (std::size_t j = 0; j < n; ++j) {
        const Lanes q = Load<Lanes>(rows[j] + k) / weights;
        acc.SetQuotient(j, weights != zero ? q : zero);
    }
    std::size_t pair = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Lanes row = Load<Lanes>(rows[i] + k);
        for (std::size_t j = i; j < n; ++j, ++pair)
            acc.SetPair(pair, acc.Pair(pair) + acc.Quotient(j) * row);
    }
}

template <std::size_t N>
__attribute__((always_inline)) inline void GramSums(
    std::size_t n, const float* const* rows, const float* weights, std::size_t begin, std::size_t end, float* sums)
{
    n = N != 0 ? N : n;
    GramAccumulators<N> acc(n);
    std::size_t k = begin;
    for (; k + kLanes <= end; k += kLanes)
        GramStep(acc, n, rows, weights, k);
    if (k < end) {
        // The last values, copied into a stretch of eight whose missing weights are 0.
        std::vector<float> tail((n + 1) * kLanes, 0.0f);
        std::vector<const float*> tailRows(n);
        const std::size_t left = end - k;
        std::copy_n(weights + k, left, tail.data());
        for (std::size_t j = 0; j < n; ++j) {
            std::copy_n(rows[j] + k, left, tail.data() + (j + 1) * kLanes);
            tailRows[j] = tail.data() + (j + 1) * kLanes;
        }
        GramStep(acc, n, tailRows.data(), tail.data(), 0);
    }
    std::size_t pair = 0;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i; j < n; ++j, ++pair) {
            float sum = 0;
            for (std::size_t lane = 0; lane < kLanes; ++lane)
                sum += acc.Pair(pair)[lane];
            sums[i * n + j] += sum;
            if (j != i)
                sums[j * n + i] += sum;
        }
}

// Four complex values at a time: each lane pair (re, im) takes re·kre − im·kim and im·kre + re·kim.
__attribute__((always_inline)) inline void MultiplyFour(
    float* spectrum, const float* kernel, float sign, float scale, std::size_t at)
{
    const Lanes a = Load<Lanes>(spectrum + at);
    const Lanes b = Load<Lanes>(kernel + at);
    const Lanes kernelReal = __builtin_shuffle(b, LaneIndices { 0, 0, 2, 2, 4, 4, 6, 6 });
    const Lanes kernelImaginary = __builtin_shuffle(b, LaneIndices { 1, 1, 3, 3, 5, 5, 7, 7 }) * sign;
    const Lanes swapped = __builtin_shuffle(a, LaneIndices { 1, 0, 3, 2, 5, 4, 7, 6 });
    const Lanes alternate { -1, 1, -1, 1, -1, 1, -1, 1 };
    Store(spectrum + at, (a * kernelReal + swapped * kernelImaginary * alternate) * scale);
}

template <std::size_t N>
__attribute__((always_inline)) inline void CombineQuad(
    std::size_t n, float* const* rows, const float* factors, std::size_t k, double* combined)
{
    for (std::size_t r = 0; r < n; ++r) {
        WideQuad sum {};
        for (std::size_t i = 0; i < n; ++i) {
            const Quad product = factors[r * n + i] * Load<Quad>(rows[i] + k);
            sum += __builtin_convertvector(product, WideQuad);
        }
        std::memcpy(combined + r * kQuad, &sum, sizeof sum);
    }
    // Every row's new values are formed before any is written: each takes all the old ones.
    for (std::size_t r = 0; r < n; ++r) {
        WideQuad sum;
        std::memcpy(&sum, combined + r * kQuad, sizeof sum);
        Store(rows[r] + k, __builtin_convertvector(sum, Quad));
    }
}

template <std::size_t N>
__attribute__((always_inline)) inline void Combination(
    std::size_t n, float* const* rows, const float* factors, std::size_t begin, std::size_t end)
{
    n = N != 0 ? N : n;
    std::conditional_t<N != 0, std::array<double, N * kQuad>, std::vector<double>> combined {};
    if constexpr (N == 0)
        combined.resize(n * kQuad);
    std::size_t k = begin;
    for (; k + kQuad <= end; k += kQuad)
        CombineQuad<N>(n, rows, factors, k, combined.data());
    if (k == end)
        return;
    std::vector<float> tail(n * kQuad, 0.0f);
    std::vector<float*> tailRows(n);
    const std::size_t left = end - k;
    for (std::size_t i = 0; i < n; ++i) {
        tailRows[i] = tail.data() + i * kQuad;
        std::copy_n(rows[i] + k, left, tailRows[i]);
    }
    CombineQuad<N>(n, tailRows.data(), factors, 0, combined.data());
    for (std::size_t i = 0; i < n; ++i)
        std::copy_n(tailRows[i], left, rows[i] + k);
}

} // namespace

namespace volume_kernels {

__attribute__((target_clones("avx2", "default"))) void MultiplySpectra(
    float* spectrum, const float* kernel, bool conjugate, float scale, std::size_t begin, std::size_t end)
{
    const float sign = conjugate ? -1.0f : 1.0f;
    std::size_t i = begin;
    for (; i + kQuad <= end; i += kQuad)
        MultiplyFour(spectrum, kernel, sign, scale, 2 * i);
    if (i == end)
        return;
    float tail[2][kLanes] = {};
    const std::size_t left = 2 * (end - i);
    std::copy_n(spectrum + 2 * i, left, tail[0]);
    std::copy_n(kernel + 2 * i, left, tail[1]);
    MultiplyFour(tail[0], tail[1], sign, scale, 0);
    std::copy_n(tail[0], left, spectrum + 2 * i);
}

__attribute__((target_clones("avx2", "default"))) void AddGramSums(
    std::size_t n, const float* const* rows, const float* weights, std::size_t begin, std::size_t end, float* sums)
{
    switch (n) {
    case 0:
        return;
    case 1:
        return GramSums<1>(n, rows, weights, begin, end, sums);
    case 2:
        return GramSums<2>(n, rows, weights, begin, end, sums);
    case 3:
        return GramSums<3>(n, rows, weights, begin, end, sums);
    case 4:
        return GramSums<4>(n, rows, weights, begin, end, sums);
    default:
        return GramSums<0>(n, rows, weights, begin, end, sums);
    }
}

__attribute__((target_clones("avx2", "default"))) void Combine(
    std::size_t n, float* const* rows, const float* factors, std::size_t begin, std::size_t end)
{
    switch (n) {
    case 0:
        return;
    case 1:
        return Combination<1>(n, rows, factors, begin, end);
    case 2:
        return Combination<2>(n, rows, factors, begin, end);
    case 3:
        return Combination<3>(n, rows, factors, begin, end);
    case 4:
        return Combination<4>(n, rows, factors, begin, end);
    default:
        return Combination<0>(n, rows, factors, begin, end);
    }
}

} // namespace volume_kernels
