#include "XVolumeKernels.h"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <type_traits>
#include <vector>

// The C library's logarithms of two and of four doubles at once (libmvec).
extern "C" __m128d _ZGVbN2v_log(__m128d);
extern "C" __m256d _ZGVdN4v_log(__m256d);

// The helpers below pass vectors by value only between functions of this file, all inlined.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

using Lanes = float __attribute__((vector_size(32)));
using Quad = float __attribute__((vector_size(16)));
using WideQuad = double __attribute__((vector_size(32)));
using LaneIndices = int __attribute__((vector_size(32)));
using Quad4Mask = int __attribute__((vector_size(16)));

constexpr std::size_t kLanes = 8;
constexpr std::size_t kQuad = 4;

template <typename Vector, typename T> __attribute__((always_inline)) inline Vector Load(const T* at)
{
    Vector v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

template <typename T, typename Vector> __attribute__((always_inline)) inline void Store(T* at, Vector v)
{
    std::memcpy(at, &v, sizeof v);
}

// Zero-padded copies of the last, shorter stretch [at, end) of some arrays, each `width` values long: the
// stretch kernels run on them as on any other, and what they change is copied back.
struct PaddedTail {
    PaddedTail(std::initializer_list<const float*> firsts, const float* const* more, std::size_t moreCount,
        std::size_t at, std::size_t end, std::size_t width)
        : values((firsts.size() + moreCount) * width, 0.0f)
        , at(at)
        , end(end)
    {
        for (const float* array : firsts)
            Add(array, width);
        for (std::size_t i = 0; i < moreCount; ++i)
            Add(more[i], width);
    }
    void Add(const float* array, std::size_t width)
    {
        float* copy = values.data() + pointers.size() * width;
        std::copy(array + at, array + end, copy);
        pointers.push_back(copy);
    }
    void CopyBack(std::size_t i, float* array) const { std::copy_n(pointers[i], end - at, array + at); }

    std::vector<float> values;
    std::vector<float*> pointers;
    std::size_t at, end;
};

// Accumulators of the Gram sums of n rows in double precision: n(n + 1)/2 pairs i <= j, and the rows' quotients.
// Fixed arrays for the small counts the deconvolver uses, so that they stay in registers; otherwise plain doubles
// on the heap, whose alignment suits no vector register, so that they are copied in and out.
template <std::size_t N> struct GramAccumulators {
    explicit GramAccumulators(std::size_t) { }
    [[gnu::always_inline]] WideQuad Pair(std::size_t p) const { return pairs[p]; }
    [[gnu::always_inline]] void SetPair(std::size_t p, WideQuad v) { pairs[p] = v; }
    [[gnu::always_inline]] WideQuad Quotient(std::size_t j) const { return quotients[j]; }
    [[gnu::always_inline]] void SetQuotient(std::size_t j, WideQuad v) { quotients[j] = v; }
    std::array<WideQuad, N*(N + 1) / 2> pairs {};
    std::array<WideQuad, N> quotients {};
};

template <> struct GramAccumulators<0> {
    explicit GramAccumulators(std::size_t n)
        : pairs(n * (n + 1) / 2 * kQuad, 0.0)
        , quotients(n * kQuad, 0.0)
    {
    }
    [[gnu::always_inline]] WideQuad Pair(std::size_t p) const { return Load<WideQuad>(pairs.data() + p * kQuad); }
    [[gnu::always_inline]] void SetPair(std::size_t p, WideQuad v) { Store(pairs.data() + p * kQuad, v); }
    [[gnu::always_inline]] WideQuad Quotient(std::size_t j) const
    {
        return Load<WideQuad>(quotients.data() + j * kQuad);
    }
    [[gnu::always_inline]] void SetQuotient(std::size_t j, WideQuad v) { Store(quotients.data() + j * kQuad, v); }
    std::vector<double> pairs;
    std::vector<double> quotients;
};

template <std::size_t N>
__attribute__((always_inline)) inline void GramStep(
    GramAccumulators<N>& acc, std::size_t n, const float* const* rows, const float* weightsAt, std::size_t k)
{
    const WideQuad weights = __builtin_convertvector(Load<Quad>(weightsAt + k), WideQuad);
    const WideQuad zero {};
    // One division for all the rows: a weight of 0 gives an infinite reciprocal, whose quotients are left out.
    const WideQuad reciprocals = 1.0 / weights;
    for (std::size_t j = 0; j < n; ++j) {
        const WideQuad q = __builtin_convertvector(Load<Quad>(rows[j] + k), WideQuad) * reciprocals;
        acc.SetQuotient(j, weights != zero ? q : zero);
    }
    std::size_t pair = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const WideQuad row = __builtin_convertvector(Load<Quad>(rows[i] + k), WideQuad);
        for (std::size_t j = i; j < n; ++j, ++pair)
            acc.SetPair(pair, acc.Pair(pair) + acc.Quotient(j) * row);
    }
}

template <std::size_t N>
__attribute__((always_inline)) inline void GramSums(
    std::size_t n, const float* const* rows, const float* weights, std::size_t begin, std::size_t end, double* sums)
{
    n = N != 0 ? N : n;
    GramAccumulators<N> acc(n);
    std::size_t k = begin;
    for (; k + kQuad <= end; k += kQuad)
        GramStep(acc, n, rows, weights, k);
    if (k < end) {
        // The missing weights are 0: they add nothing.
        const PaddedTail tail({ weights }, rows, n, k, end, kQuad);
        GramStep(acc, n, tail.pointers.data() + 1, tail.pointers[0], 0);
    }
    std::size_t pair = 0;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i; j < n; ++j, ++pair) {
            double sum = 0;
            for (std::size_t lane = 0; lane < kQuad; ++lane)
                sum += acc.Pair(pair)[lane];
            sums[i * n + j] += sum;
            if (j != i)
                sums[j * n + i] += sum;
        }
}

// The same sums for N rows, with the accumulators held in registers; the last few columns on padded copies.
template <std::size_t N>
__attribute__((target("avx2"), always_inline)) inline void GramQuadStep(
    __m256d* pairs, const float* const* rows, const float* weights, std::size_t k)
{
    const __m256d w = _mm256_cvtps_pd(_mm_loadu_ps(weights + k));
    const __m256d reciprocals = _mm256_div_pd(_mm256_set1_pd(1.0), w);
    const __m256d weighed = _mm256_cmp_pd(w, _mm256_setzero_pd(), _CMP_NEQ_UQ);
    __m256d row[N], quotients[N];
    // Unrolled whole, so that the rows and the sums stay in registers.
#pragma GCC unroll 8
    for (std::size_t j = 0; j < N; ++j) {
        row[j] = _mm256_cvtps_pd(_mm_loadu_ps(rows[j] + k));
        quotients[j] = _mm256_and_pd(_mm256_mul_pd(row[j], reciprocals), weighed);
    }
#pragma GCC unroll 8
    for (std::size_t i = 0; i < N; ++i)
#pragma GCC unroll 8
        for (std::size_t j = i; j < N; ++j) {
            const std::size_t pair = i * N - i * (i - 1) / 2 + (j - i);
            pairs[pair] = _mm256_add_pd(pairs[pair], _mm256_mul_pd(quotients[j], row[i]));
        }
}

template <std::size_t N>
__attribute__((target("avx2"))) void GramSumsFourAtATime(
    const float* const* rows, const float* weights, std::size_t begin, std::size_t end, double* sums)
{
    __m256d pairs[N * (N + 1) / 2];
    for (__m256d& pair : pairs)
        pair = _mm256_setzero_pd();
    std::size_t k = begin;
    for (; k + kQuad <= end; k += kQuad)
        GramQuadStep<N>(pairs, rows, weights, k);
    if (k < end) {
        // The missing weights are 0: they add nothing.
        const PaddedTail tail({ weights }, rows, N, k, end, kQuad);
        GramQuadStep<N>(pairs, tail.pointers.data() + 1, tail.pointers[0], 0);
    }
    std::size_t pair = 0;
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = i; j < N; ++j, ++pair) {
            double lanes[kQuad];
            _mm256_storeu_pd(lanes, pairs[pair]);
            double sum = 0;
            for (double lane : lanes)
                sum += lane;
            sums[i * N + j] += sum;
            if (j != i)
                sums[j * N + i] += sum;
        }
}

// The sums of N rows, four columns at a time in registers where the processor has AVX2.
template <std::size_t N>
void GramSumsOfFew(const float* const* rows, const float* weights, std::size_t begin, std::size_t end, double* sums)
{
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide)
        GramSumsFourAtATime<N>(rows, weights, begin, end, sums);
    else
        GramSums<N>(N, rows, weights, begin, end, sums);
}

// out[j] = op(a[j], b[j]) for j below count, eight at a time and the last few one by one.
template <typename Op>
__attribute__((always_inline)) inline void EachPair(
    const float* a, const float* b, std::size_t count, float* out, Op op)
{
    std::size_t j = 0;
    for (; j + kLanes <= count; j += kLanes)
        Store(out + j, op(Load<Lanes>(a + j), Load<Lanes>(b + j)));
    for (; j < count; ++j)
        out[j] = op(a[j], b[j]);
}

// Projections of n rows (N of them, or any number when N is 0) on m ≤ kMaxValueArrays arrays of values.
constexpr std::size_t kMaxValueArrays = 2;

template <std::size_t N>
__attribute__((always_inline)) inline void ProjectionSums(std::size_t n, const float* const* rows, std::size_t m,
    const float* const* values, std::size_t begin, std::size_t end, float* sums)
{
    m = std::min(m, kMaxValueArrays);
    std::array<std::array<Lanes, N>, kMaxValueArrays> acc {};
    // Unrolled whole, so that the sums stay in registers.
    auto step = [&](const float* const* stepRows, const float* const* stepValues, std::size_t k) {
        std::array<Lanes, kMaxValueArrays> v;
#pragma GCC unroll 2
        for (std::size_t a = 0; a < kMaxValueArrays; ++a)
            if (a < m)
                v[a] = Load<Lanes>(stepValues[a] + k);
#pragma GCC unroll 8
        for (std::size_t i = 0; i < N; ++i) {
            const Lanes row = Load<Lanes>(stepRows[i] + k);
#pragma GCC unroll 2
            for (std::size_t a = 0; a < kMaxValueArrays; ++a)
                if (a < m)
                    acc[a][i] += row * v[a];
        }
    };
    std::size_t k = begin;
    for (; k + kLanes <= end; k += kLanes)
        step(rows, values, k);
    if (k < end) {
        // The last values, padded with zeros, which add nothing.
        std::array<const float*, N + kMaxValueArrays> arrays;
        std::copy_n(rows, N, arrays.begin());
        std::copy_n(values, m, arrays.begin() + N);
        const PaddedTail tail({}, arrays.data(), N + m, k, end, kLanes);
        step(tail.pointers.data(), tail.pointers.data() + N, 0);
    }
    for (std::size_t a = 0; a < m; ++a)
        for (std::size_t i = 0; i < N; ++i) {
            float sum = 0;
            for (std::size_t lane = 0; lane < kLanes; ++lane)
                sum += acc[a][i][lane];
            sums[a * n + i] += sum;
        }
}

// Any count of rows, value by value in the same eight partial sums.
void ProjectionSumsOfAnyCount(std::size_t n, const float* const* rows, std::size_t m, const float* const* values,
    std::size_t begin, std::size_t end, float* sums)
{
    m = std::min(m, kMaxValueArrays);
    std::vector<float> acc(m * n * kLanes, 0.0f);
    for (std::size_t k = begin; k < end; ++k) {
        const std::size_t lane = (k - begin) % kLanes;
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t a = 0; a < m; ++a)
                acc[(a * n + i) * kLanes + lane] += rows[i][k] * values[a][k];
    }
    for (std::size_t p = 0; p < m * n; ++p) {
        float sum = 0;
        for (std::size_t lane = 0; lane < kLanes; ++lane)
            sum += acc[p * kLanes + lane];
        sums[p] += sum;
    }
}

// N rows, or n of them when N is 0; the rows of a known count unrolled whole.
template <std::size_t N>
__attribute__((always_inline)) inline void StepFour(
    std::size_t n, const float* const* rows, const double* step, double lowest, float* values, std::size_t j)
{
    Quad value = Load<Quad>(values + j);
    if constexpr (N != 0) {
#pragma GCC unroll 8
        for (std::size_t k = 0; k < N; ++k)
            value += __builtin_convertvector(__builtin_convertvector(Load<Quad>(rows[k] + j), WideQuad) * step[k], Quad);
    } else {
        for (std::size_t k = 0; k < n; ++k)
            value += __builtin_convertvector(__builtin_convertvector(Load<Quad>(rows[k] + j), WideQuad) * step[k], Quad);
    }
    const float floor = float(lowest);
    const Quad floors { floor, floor, floor, floor };
    const auto below = __builtin_convertvector(value, WideQuad) < lowest;
    Store(values + j, __builtin_convertvector(below, Quad4Mask) ? floors : value);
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

// Runs step(spectrum, kernel, at) on the complex values [begin, end) four at a time, the last few on padded copies.
template <typename Step>
__attribute__((always_inline)) inline void EachFourComplex(
    float* spectrum, const float* kernel, std::size_t begin, std::size_t end, Step step)
{
    std::size_t i = begin;
    for (; i + kQuad <= end; i += kQuad)
        step(spectrum, kernel, 2 * i);
    if (i == end)
        return;
    PaddedTail tail({ spectrum, kernel }, nullptr, 0, 2 * i, 2 * end, kLanes);
    step(tail.pointers[0], tail.pointers[1], 0);
    tail.CopyBack(0, spectrum);
}

// Eight columns of N rows at a time: each product rounded to single precision, eight at once, and its two halves
// added in double precision. Answers where it stopped, short of the last few columns.
template <std::size_t N>
__attribute__((target("avx2"))) std::size_t CombineEightAtATime(
    std::size_t outputs, float* const* rows, const float* factors, std::size_t begin, std::size_t end)
{
    std::size_t k = begin;
    for (; k + kLanes <= end; k += kLanes) {
        __m256 values[N], combined[N];
        // Unrolled whole, so that the values stay in registers.
#pragma GCC unroll 8
        for (std::size_t i = 0; i < N; ++i)
            values[i] = _mm256_loadu_ps(rows[i] + k);
#pragma GCC unroll 8
        for (std::size_t r = 0; r < N; ++r) {
            if (r >= outputs)
                break;
            __m256d low = _mm256_setzero_pd(), high = _mm256_setzero_pd();
#pragma GCC unroll 8
            for (std::size_t i = 0; i < N; ++i) {
                const __m256 product = _mm256_mul_ps(_mm256_set1_ps(factors[r * N + i]), values[i]);
                low = _mm256_add_pd(low, _mm256_cvtps_pd(_mm256_castps256_ps128(product)));
                high = _mm256_add_pd(high, _mm256_cvtps_pd(_mm256_extractf128_ps(product, 1)));
            }
            combined[r] = _mm256_set_m128(_mm256_cvtpd_ps(high), _mm256_cvtpd_ps(low));
        }
        // Every row's new values are formed before any is written: each takes all the old ones.
#pragma GCC unroll 8
        for (std::size_t r = 0; r < N; ++r)
            if (r < outputs)
                _mm256_storeu_ps(rows[r] + k, combined[r]);
    }
    return k;
}

// The same where the processor has AVX-512: the eight products go to double precision in one register.
template <std::size_t N>
__attribute__((target("avx512f"))) std::size_t CombineEightInOne(
    std::size_t outputs, float* const* rows, const float* factors, std::size_t begin, std::size_t end)
{
    std::size_t k = begin;
    for (; k + kLanes <= end; k += kLanes) {
        __m256 values[N], combined[N];
#pragma GCC unroll 8
        for (std::size_t i = 0; i < N; ++i)
            values[i] = _mm256_loadu_ps(rows[i] + k);
#pragma GCC unroll 8
        for (std::size_t r = 0; r < N; ++r) {
            if (r >= outputs)
                break;
            // The conversions with a mask of all lanes: the plain ones start from an undefined register, which
            // this compiler takes for an uninitialised value.
            constexpr __mmask8 kAll = 0xff;
            __m512d sum = _mm512_setzero_pd();
#pragma GCC unroll 8
            for (std::size_t i = 0; i < N; ++i)
                sum = _mm512_add_pd(
                    sum, _mm512_maskz_cvtps_pd(kAll, _mm256_mul_ps(_mm256_set1_ps(factors[r * N + i]), values[i])));
            combined[r] = _mm512_maskz_cvtpd_ps(kAll, sum);
        }
        // Every row's new values are formed before any is written: each takes all the old ones.
#pragma GCC unroll 8
        for (std::size_t r = 0; r < N; ++r)
            if (r < outputs)
                _mm256_storeu_ps(rows[r] + k, combined[r]);
    }
    return k;
}

template <std::size_t N>
std::size_t CombineWide(
    std::size_t outputs, float* const* rows, const float* factors, std::size_t begin, std::size_t end)
{
    static const bool widest = __builtin_cpu_supports("avx512f");
    static const bool wide = __builtin_cpu_supports("avx2");
    if (widest)
        return CombineEightInOne<N>(outputs, rows, factors, begin, end);
    return wide ? CombineEightAtATime<N>(outputs, rows, factors, begin, end) : begin;
}

template <std::size_t N>
__attribute__((always_inline)) inline void CombineQuad(
    std::size_t n, std::size_t outputs, float* const* rows, const float* factors, std::size_t k, double* combined)
{
    for (std::size_t r = 0; r < outputs; ++r) {
        WideQuad sum {};
        for (std::size_t i = 0; i < n; ++i) {
            const Quad product = factors[r * n + i] * Load<Quad>(rows[i] + k);
            sum += __builtin_convertvector(product, WideQuad);
        }
        std::memcpy(combined + r * kQuad, &sum, sizeof sum);
    }
    // Every row's new values are formed before any is written: each takes all the old ones.
    for (std::size_t r = 0; r < outputs; ++r) {
        WideQuad sum;
        std::memcpy(&sum, combined + r * kQuad, sizeof sum);
        Store(rows[r] + k, __builtin_convertvector(sum, Quad));
    }
}

template <std::size_t N>
__attribute__((always_inline)) inline void Combination(
    std::size_t n, std::size_t outputs, float* const* rows, const float* factors, std::size_t begin, std::size_t end)
{
    n = N != 0 ? N : n;
    std::conditional_t<N != 0, std::array<double, N * kQuad>, std::vector<double>> combined {};
    if constexpr (N == 0)
        combined.resize(n * kQuad);
    // The last few columns, and all of them on a processor without the wide registers, go four at a time.
    std::size_t k = begin;
    if constexpr (N != 0)
        k = CombineWide<N>(outputs, rows, factors, begin, end);
    for (; k + kQuad <= end; k += kQuad)
        CombineQuad<N>(n, outputs, rows, factors, k, combined.data());
    if (k == end)
        return;
    PaddedTail tail({}, rows, n, k, end, kQuad);
    CombineQuad<N>(n, outputs, tail.pointers.data(), factors, 0, combined.data());
    for (std::size_t i = 0; i < outputs; ++i)
        tail.CopyBack(i, rows[i]);
}

} // namespace

namespace volume_kernels {

static __attribute__((target("avx2"))) std::size_t EntropyGradientsFourAtATime(
    const float* values, double level, std::size_t count, float* out)
{
    std::size_t j = 0;
    for (; j + 4 <= count; j += 4) {
        const __m256d quotients = _mm256_div_pd(_mm256_cvtps_pd(_mm_loadu_ps(values + j)), _mm256_set1_pd(level));
        double logs[4];
        _mm256_storeu_pd(logs, _ZGVdN4v_log(quotients));
        for (std::size_t i = 0; i < 4; ++i)
            out[j + i] = -float(logs[i]);
    }
    return j;
}

// The double quotient of four values over the level as floats, and what rounding to float took off each, relative
// to it.
static __attribute__((target("avx2,fma"))) inline void QuotientsAndRest(
    const float* values, __m256d reciprocal, __m128& quotients, __m128& rest)
{
    const __m256d exact = _mm256_mul_pd(_mm256_cvtps_pd(_mm_loadu_ps(values)), reciprocal);
    quotients = _mm256_cvtpd_ps(exact);
    // The reciprocal's estimate, one Newton step nearer.
    const __m128 estimate = _mm_rcp_ps(quotients);
    const __m128 reciprocalOfQuotients = _mm_mul_ps(estimate, _mm_fnmadd_ps(quotients, estimate, _mm_set1_ps(2.0f)));
    rest = _mm_mul_ps(_mm256_cvtpd_ps(_mm256_sub_pd(exact, _mm256_cvtps_pd(quotients))), reciprocalOfQuotients);
}

// The polynomial p of ln(1 + t) ≈ t − t²/2 + t³ p(t), highest power first.
constexpr float kLogarithmTerms[] = { 7.0376836292e-2f, -1.1514610310e-1f, 1.1676998740e-1f, -1.2420140846e-1f,
    1.4249322787e-1f, -1.6668057665e-1f, 2.0000714765e-1f, -2.4999993993e-1f, 3.3333331174e-1f };

// The natural logarithms of eight positive normal floats, within about one unit of the last place: x = 2^e × m
// with m in [√½, √2), ln x = e ln 2 + ln(1 + (m − 1)) by a polynomial of degree nine.
static __attribute__((target("avx2,fma"))) inline __m256 Logarithms(__m256 x)
{
    const __m256i bits = _mm256_castps_si256(x);
    __m256 exponent = _mm256_cvtepi32_ps(_mm256_sub_epi32(_mm256_srli_epi32(bits, 23), _mm256_set1_epi32(127)));
    __m256 mantissa = _mm256_or_ps(
        _mm256_castsi256_ps(_mm256_and_si256(bits, _mm256_set1_epi32(0x007fffff))), _mm256_set1_ps(1.0f));
    const __m256 high = _mm256_cmp_ps(mantissa, _mm256_set1_ps(1.41421356f), _CMP_GT_OQ);
    mantissa = _mm256_blendv_ps(mantissa, _mm256_mul_ps(mantissa, _mm256_set1_ps(0.5f)), high);
    exponent = _mm256_add_ps(exponent, _mm256_and_ps(high, _mm256_set1_ps(1.0f)));
    const __m256 t = _mm256_sub_ps(mantissa, _mm256_set1_ps(1.0f));
    __m256 p = _mm256_set1_ps(kLogarithmTerms[0]);
#pragma GCC unroll 16
    for (std::size_t i = 1; i < std::size(kLogarithmTerms); ++i)
        p = _mm256_fmadd_ps(p, t, _mm256_set1_ps(kLogarithmTerms[i]));
    const __m256 t2 = _mm256_mul_ps(t, t);
    // ln 2 in two parts, the first exact in few bits, so that e ln 2 loses nothing.
    __m256 y = _mm256_fmadd_ps(_mm256_mul_ps(p, t2), t, _mm256_mul_ps(exponent, _mm256_set1_ps(-2.12194440e-4f)));
    y = _mm256_fnmadd_ps(t2, _mm256_set1_ps(0.5f), y);
    return _mm256_fmadd_ps(exponent, _mm256_set1_ps(0.693359375f), _mm256_add_ps(t, y));
}

// Eight at a time while the quotients are positive normal floats: the logarithm of the float quotient plus the
// part of the double quotient that rounding took off, so that the result keeps the double quotient's precision
// however near the level a value lies. Answers how many values it has taken.
static __attribute__((target("avx2,fma"))) std::size_t EntropyGradientsEightAtATime(
    const float* values, double level, std::size_t count, float* out)
{
    const __m256d reciprocal = _mm256_set1_pd(1.0 / level);
    const __m256 smallest = _mm256_set1_ps(std::numeric_limits<float>::min());
    const __m256 largest = _mm256_set1_ps(std::numeric_limits<float>::max());
    std::size_t j = 0;
    for (; j + 8 <= count; j += 8) {
        __m128 lowQuotients, lowRest, highQuotients, highRest;
        QuotientsAndRest(values + j, reciprocal, lowQuotients, lowRest);
        QuotientsAndRest(values + j + 4, reciprocal, highQuotients, highRest);
        const __m256 quotients = _mm256_set_m128(highQuotients, lowQuotients);
        const __m256 normal = _mm256_and_ps(
            _mm256_cmp_ps(quotients, smallest, _CMP_GE_OQ), _mm256_cmp_ps(quotients, largest, _CMP_LE_OQ));
        if (_mm256_movemask_ps(normal) != 0xff)
            break;
        const __m256 logs = _mm256_add_ps(Logarithms(quotients), _mm256_set_m128(highRest, lowRest));
        _mm256_storeu_ps(out + j, _mm256_sub_ps(_mm256_setzero_ps(), logs));
    }
    return j;
}

// Masks of all lanes for the AVX-512 operations below: their plain forms start from an undefined register, which
// this compiler takes for an uninitialised value.
constexpr __mmask8 kAllEight = 0xff;
constexpr __mmask16 kAllSixteen = 0xffff;

// Two halves in one register.
static __attribute__((target("avx512f,avx512dq"))) inline __m512 Joined(__m256 low, __m256 high)
{
    return _mm512_insertf32x8(_mm512_insertf32x8(_mm512_setzero_ps(), low, 0), high, 1);
}

// The same logarithms of sixteen floats in the registers of AVX-512, the same operations: the same bits.
static __attribute__((target("avx512f"))) inline __m512 SixteenLogarithms(__m512 x)
{
    const __m512i bits = _mm512_castps_si512(x);
    __m512 exponent = _mm512_maskz_cvtepi32_ps(
        kAllSixteen, _mm512_sub_epi32(_mm512_maskz_srli_epi32(kAllSixteen, bits, 23), _mm512_set1_epi32(127)));
    __m512 mantissa = _mm512_castsi512_ps(
        _mm512_or_si512(_mm512_and_si512(bits, _mm512_set1_epi32(0x007fffff)), _mm512_set1_epi32(0x3f800000)));
    const __mmask16 high = _mm512_cmp_ps_mask(mantissa, _mm512_set1_ps(1.41421356f), _CMP_GT_OQ);
    mantissa = _mm512_mask_mul_ps(mantissa, high, mantissa, _mm512_set1_ps(0.5f));
    exponent = _mm512_mask_add_ps(exponent, high, exponent, _mm512_set1_ps(1.0f));
    const __m512 t = _mm512_sub_ps(mantissa, _mm512_set1_ps(1.0f));
    __m512 p = _mm512_set1_ps(kLogarithmTerms[0]);
#pragma GCC unroll 16
    for (std::size_t i = 1; i < std::size(kLogarithmTerms); ++i)
        p = _mm512_fmadd_ps(p, t, _mm512_set1_ps(kLogarithmTerms[i]));
    const __m512 t2 = _mm512_mul_ps(t, t);
    __m512 y = _mm512_fmadd_ps(_mm512_mul_ps(p, t2), t, _mm512_mul_ps(exponent, _mm512_set1_ps(-2.12194440e-4f)));
    y = _mm512_fnmadd_ps(t2, _mm512_set1_ps(0.5f), y);
    return _mm512_fmadd_ps(exponent, _mm512_set1_ps(0.693359375f), _mm512_add_ps(t, y));
}

// Sixteen at a time where the processor has AVX-512, as EntropyGradientsEightAtATime does eight: each eight
// double quotients in one register. The reciprocals of the float quotients, which only weigh what rounding took
// off, start from a closer estimate.
static __attribute__((target("avx512f,avx512dq"))) std::size_t EntropyGradientsSixteenAtATime(
    const float* values, double level, std::size_t count, float* out)
{
    const __m512d reciprocal = _mm512_set1_pd(1.0 / level);
    const __m512 smallest = _mm512_set1_ps(std::numeric_limits<float>::min());
    const __m512 largest = _mm512_set1_ps(std::numeric_limits<float>::max());
    std::size_t j = 0;
    for (; j + 16 <= count; j += 16) {
        const __m512d lowExact
            = _mm512_mul_pd(_mm512_maskz_cvtps_pd(kAllEight, _mm256_loadu_ps(values + j)), reciprocal);
        const __m512d highExact
            = _mm512_mul_pd(_mm512_maskz_cvtps_pd(kAllEight, _mm256_loadu_ps(values + j + 8)), reciprocal);
        const __m256 lowQuotients = _mm512_maskz_cvtpd_ps(kAllEight, lowExact),
                     highQuotients = _mm512_maskz_cvtpd_ps(kAllEight, highExact);
        const __m512 quotients = Joined(lowQuotients, highQuotients);
        const __mmask16 normal
            = _mm512_cmp_ps_mask(quotients, smallest, _CMP_GE_OQ) & _mm512_cmp_ps_mask(quotients, largest, _CMP_LE_OQ);
        if (normal != 0xffff)
            break;
        const __m512 estimate = _mm512_maskz_rcp14_ps(kAllSixteen, quotients);
        const __m512 reciprocalOfQuotients
            = _mm512_mul_ps(estimate, _mm512_fnmadd_ps(quotients, estimate, _mm512_set1_ps(2.0f)));
        const __m256 lowRest
            = _mm512_maskz_cvtpd_ps(kAllEight, _mm512_sub_pd(lowExact, _mm512_maskz_cvtps_pd(kAllEight, lowQuotients)));
        const __m256 highRest = _mm512_maskz_cvtpd_ps(
            kAllEight, _mm512_sub_pd(highExact, _mm512_maskz_cvtps_pd(kAllEight, highQuotients)));
        const __m512 rest = _mm512_mul_ps(Joined(lowRest, highRest), reciprocalOfQuotients);
        const __m512 logs = _mm512_add_ps(SixteenLogarithms(quotients), rest);
        _mm512_storeu_ps(out + j, _mm512_sub_ps(_mm512_setzero_ps(), logs));
    }
    return j;
}

void EntropyGradients(const float* values, double level, std::size_t count, float* out)
{
    static const bool wide = __builtin_cpu_supports("avx2");
    static const bool fused = wide && __builtin_cpu_supports("fma");
    static const bool widest = fused && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
    auto pair = [&](double a, double b, float* to) {
        double logs[2];
        _mm_storeu_pd(logs, _ZGVbN2v_log(_mm_set_pd(b / level, a / level)));
        to[0] = -float(logs[0]);
        to[1] = -float(logs[1]);
    };
    std::size_t j = 0;
    // Values whose quotients are not positive normal floats, and the last few, go by the double logarithm.
    while (fused && j + 8 <= count) {
        // After the sixteens, eight at a time as far as the next sixteen or the end.
        if (widest)
            j += EntropyGradientsSixteenAtATime(values + j, level, count - j, out + j);
        j += EntropyGradientsEightAtATime(
            values + j, level, widest ? std::min<std::size_t>(16, count - j) : count - j, out + j);
        if (j + 8 <= count) {
            const std::size_t some = EntropyGradientsFourAtATime(values + j, level, 8, out + j);
            j += some;
        }
    }
    if (wide)
        j += EntropyGradientsFourAtATime(values + j, level, count - j, out + j);
    for (; j + 2 <= count; j += 2)
        pair(values[j], values[j + 1], out + j);
    if (j < count) {
        float last[2];
        pair(values[j], level, last);
        out[j] = last[0];
    }
}

__attribute__((target_clones("avx2", "default"))) void MultiplySpectra(
    float* spectrum, const float* kernel, bool conjugate, float scale, std::size_t begin, std::size_t end)
{
    const float sign = conjugate ? -1.0f : 1.0f;
    EachFourComplex(spectrum, kernel, begin, end,
        [=](float* values, const float* factors, std::size_t at) { MultiplyFour(values, factors, sign, scale, at); });
}

void Powers(const float* kernel, std::size_t count, float* powers, std::size_t step)
{
    for (std::size_t i = 0; i < count; ++i)
        powers[i * step] = kernel[2 * i] * kernel[2 * i] + kernel[2 * i + 1] * kernel[2 * i + 1];
}

__attribute__((target_clones("avx2", "default"))) void MultiplyByPowers(
    float* spectrum, const float* powers, float scale, std::size_t count)
{
    std::size_t i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        // Each factor for both parts of its complex value.
        const Lanes factors = Load<Lanes>(powers + i) * scale;
        const Lanes low = __builtin_shuffle(factors, LaneIndices { 0, 0, 1, 1, 2, 2, 3, 3 });
        const Lanes high = __builtin_shuffle(factors, LaneIndices { 4, 4, 5, 5, 6, 6, 7, 7 });
        Store(spectrum + 2 * i, Load<Lanes>(spectrum + 2 * i) * low);
        Store(spectrum + 2 * i + kLanes, Load<Lanes>(spectrum + 2 * i + kLanes) * high);
    }
    for (; i < count; ++i) {
        const float factor = powers[i] * scale;
        spectrum[2 * i] *= factor;
        spectrum[2 * i + 1] *= factor;
    }
}

__attribute__((target_clones("avx2", "default"))) void AddGramSums(
    std::size_t n, const float* const* rows, const float* weights, std::size_t begin, std::size_t end, double* sums)
{
    switch (n) {
    case 0:
        return;
    case 1:
        return GramSumsOfFew<1>(rows, weights, begin, end, sums);
    case 2:
        return GramSumsOfFew<2>(rows, weights, begin, end, sums);
    case 3:
        return GramSumsOfFew<3>(rows, weights, begin, end, sums);
    case 4:
        return GramSumsOfFew<4>(rows, weights, begin, end, sums);
    default:
        return GramSums<0>(n, rows, weights, begin, end, sums);
    }
}

__attribute__((target_clones("avx2", "default"))) void AddProjections(std::size_t n, const float* const* rows,
    std::size_t m, const float* const* values, std::size_t begin, std::size_t end, float* sums)
{
    switch (n) {
    case 0:
        return;
    case 1:
        return ProjectionSums<1>(n, rows, m, values, begin, end, sums);
    case 2:
        return ProjectionSums<2>(n, rows, m, values, begin, end, sums);
    case 3:
        return ProjectionSums<3>(n, rows, m, values, begin, end, sums);
    case 4:
        return ProjectionSums<4>(n, rows, m, values, begin, end, sums);
    default:
        return ProjectionSumsOfAnyCount(n, rows, m, values, begin, end, sums);
    }
}

template <std::size_t N>
__attribute__((always_inline)) inline void Steps(std::size_t n, const float* const* rows, const double* step,
    double lowest, float* values, std::size_t begin, std::size_t end)
{
    std::size_t j = begin;
    for (; j + kQuad <= end; j += kQuad)
        StepFour<N>(n, rows, step, lowest, values, j);
    if (j == end)
        return;
    PaddedTail tail({ values }, rows, n, j, end, kQuad);
    StepFour<N>(n, tail.pointers.data() + 1, step, lowest, tail.pointers[0], 0);
    tail.CopyBack(0, values);
}

// Eight values of N rows at a time where the processor has AVX2, the same arithmetic: each row's eight products
// in double precision, rounded to single and added in row order, then the floor, compared in double precision.
// Answers where it stopped, short of the last few values.
template <std::size_t N>
__attribute__((target("avx2"))) std::size_t StepsEightAtATime(const float* const* rows, const double* step,
    double lowest, float* values, std::size_t begin, std::size_t end)
{
    const __m256d floor = _mm256_set1_pd(lowest);
    const __m256 floors = _mm256_set1_ps(float(lowest));
    std::size_t j = begin;
    for (; j + kLanes <= end; j += kLanes) {
        __m256 value = _mm256_loadu_ps(values + j);
#pragma GCC unroll 8
        for (std::size_t k = 0; k < N; ++k) {
            const __m256 row = _mm256_loadu_ps(rows[k] + j);
            const __m256d factor = _mm256_set1_pd(step[k]);
            const __m128 low = _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(row)), factor));
            const __m128 high = _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(row, 1)), factor));
            value = _mm256_add_ps(value, _mm256_set_m128(high, low));
        }
        // A mask of all ones becomes a float whose sign is set, which is all the blend reads.
        const __m128 lowBelow = _mm256_cvtpd_ps(
            _mm256_cmp_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(value)), floor, _CMP_LT_OQ));
        const __m128 highBelow = _mm256_cvtpd_ps(
            _mm256_cmp_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(value, 1)), floor, _CMP_LT_OQ));
        _mm256_storeu_ps(values + j, _mm256_blendv_ps(value, floors, _mm256_set_m128(highBelow, lowBelow)));
    }
    return j;
}

template <std::size_t N>
void StepsOfFew(const float* const* rows, const double* step, double lowest, float* values, std::size_t begin,
    std::size_t end)
{
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide)
        begin = StepsEightAtATime<N>(rows, step, lowest, values, begin, end);
    Steps<N>(N, rows, step, lowest, values, begin, end);
}

__attribute__((target_clones("avx2", "default"))) void AddStep(std::size_t n, const float* const* rows,
    const double* step, double lowest, float* values, std::size_t begin, std::size_t end)
{
    switch (n) {
    case 1:
        return StepsOfFew<1>(rows, step, lowest, values, begin, end);
    case 2:
        return StepsOfFew<2>(rows, step, lowest, values, begin, end);
    case 3:
        return StepsOfFew<3>(rows, step, lowest, values, begin, end);
    case 4:
        return StepsOfFew<4>(rows, step, lowest, values, begin, end);
    default:
        return Steps<0>(n, rows, step, lowest, values, begin, end);
    }
}

__attribute__((target_clones("avx2", "default"))) double SumOfSquaresOver(
    const float* values, const float* divisors, std::size_t count)
{
    WideQuad sums {};
    std::size_t j = 0;
    // Eight quotients at a time, added four by four in order: the same sums as four at a time.
    for (; j + kLanes <= count; j += kLanes) {
        const Lanes v = Load<Lanes>(values + j);
        const Lanes quotients = v * v / Load<Lanes>(divisors + j);
        sums += __builtin_convertvector(__builtin_shufflevector(quotients, quotients, 0, 1, 2, 3), WideQuad);
        sums += __builtin_convertvector(__builtin_shufflevector(quotients, quotients, 4, 5, 6, 7), WideQuad);
    }
    for (; j + kQuad <= count; j += kQuad) {
        const Quad v = Load<Quad>(values + j);
        sums += __builtin_convertvector(v * v / Load<Quad>(divisors + j), WideQuad);
    }
    double sum = ((sums[0] + sums[1]) + sums[2]) + sums[3];
    for (; j < count; ++j)
        sum += values[j] * values[j] / divisors[j];
    return sum;
}

__attribute__((target_clones("avx2", "default"))) void ScaledQuotients(const float* values, const float* divisors,
    float scale, std::size_t count, float* out, const float* weights, float* weighted)
{
    std::size_t j = 0;
    for (; j + kLanes <= count; j += kLanes) {
        const Lanes quotients = Load<Lanes>(values + j) / Load<Lanes>(divisors + j) * scale;
        Store(out + j, quotients);
        if (weights)
            Store(weighted + j, quotients * Load<Lanes>(weights + j));
    }
    for (; j < count; ++j) {
        out[j] = values[j] / divisors[j] * scale;
        if (weights)
            weighted[j] = out[j] * weights[j];
    }
}

__attribute__((target_clones("avx2", "default"))) void Products(
    const float* a, const float* b, std::size_t count, float* out)
{
    EachPair(a, b, count, out, [](auto x, auto y) { return x * y; });
}

__attribute__((target_clones("avx2", "default"))) void Differences(
    const float* a, const float* b, std::size_t count, float* out)
{
    EachPair(a, b, count, out, [](auto x, auto y) { return x - y; });
}

// Four planes at a time where the processor has AVX2, four columns' values in a register each (a complex value as
// one double, its floats' bits as they are), turned into four planes' values: each plane's stretch is written in
// one run, a few planes at once. Answers the planes done.
static __attribute__((target("avx2"))) std::size_t ColumnsToFourPlanesAtATime(
    const float* columns, std::size_t count, std::size_t depth, float* planes, std::size_t planeStride)
{
    std::size_t p = 0;
    for (; p + 4 <= depth; p += 4) {
        double* const to[] = { reinterpret_cast<double*>(planes + 2 * p * planeStride),
            reinterpret_cast<double*>(planes + 2 * (p + 1) * planeStride),
            reinterpret_cast<double*>(planes + 2 * (p + 2) * planeStride),
            reinterpret_cast<double*>(planes + 2 * (p + 3) * planeStride) };
        std::size_t c = 0;
        for (; c + 4 <= count; c += 4) {
            const auto* from = reinterpret_cast<const double*>(columns + 2 * (c * depth + p));
            const __m256d a = _mm256_loadu_pd(from), b = _mm256_loadu_pd(from + depth),
                          e = _mm256_loadu_pd(from + 2 * depth), f = _mm256_loadu_pd(from + 3 * depth);
            const __m256d ab0 = _mm256_unpacklo_pd(a, b), ab1 = _mm256_unpackhi_pd(a, b);
            const __m256d ef0 = _mm256_unpacklo_pd(e, f), ef1 = _mm256_unpackhi_pd(e, f);
            _mm256_storeu_pd(to[0] + c, _mm256_permute2f128_pd(ab0, ef0, 0x20));
            _mm256_storeu_pd(to[1] + c, _mm256_permute2f128_pd(ab1, ef1, 0x20));
            _mm256_storeu_pd(to[2] + c, _mm256_permute2f128_pd(ab0, ef0, 0x31));
            _mm256_storeu_pd(to[3] + c, _mm256_permute2f128_pd(ab1, ef1, 0x31));
        }
        for (; c < count; ++c)
            for (std::size_t k = 0; k < 4; ++k)
                std::memcpy(planes + 2 * ((p + k) * planeStride + c), columns + 2 * (c * depth + p + k),
                    2 * sizeof(float));
    }
    return p;
}

// Thirty-two values a test where the processor has AVX2: a value that is not a number makes the unordered
// comparison of its pair true. Answers where it stopped: at the stretch holding the first such value, or short of
// the last few values.
static __attribute__((target("avx2"))) std::size_t NumbersThirtyTwoAtATime(const float* values, std::size_t count)
{
    std::size_t j = 0;
    for (; j + 4 * kLanes <= count; j += 4 * kLanes) {
        const __m256 first = _mm256_cmp_ps(
            _mm256_loadu_ps(values + j), _mm256_loadu_ps(values + j + kLanes), _CMP_UNORD_Q);
        const __m256 second = _mm256_cmp_ps(
            _mm256_loadu_ps(values + j + 2 * kLanes), _mm256_loadu_ps(values + j + 3 * kLanes), _CMP_UNORD_Q);
        if (_mm256_movemask_ps(_mm256_or_ps(first, second)) != 0)
            break;
    }
    return j;
}

void ColumnsToPlanes(
    const float* columns, std::size_t count, std::size_t depth, float* planes, std::size_t planeStride)
{
    static const bool wide = __builtin_cpu_supports("avx2");
    std::size_t p = wide ? ColumnsToFourPlanesAtATime(columns, count, depth, planes, planeStride) : 0;
    for (; p < depth; ++p)
        for (std::size_t c = 0; c < count; ++c)
            std::memcpy(planes + 2 * (p * planeStride + c), columns + 2 * (c * depth + p), 2 * sizeof(float));
}

__attribute__((target_clones("avx2", "default"))) std::size_t FirstNaN(const float* values, std::size_t count)
{
    static const bool wide = __builtin_cpu_supports("avx2");
    std::size_t j = wide ? NumbersThirtyTwoAtATime(values, count) : 0;
    for (; j + kLanes <= count; j += kLanes) {
        const Lanes v = Load<Lanes>(values + j);
        // Only a value that is not a number differs from itself.
        const LaneIndices differs = v != v;
        std::uint64_t halves[4];
        std::memcpy(halves, &differs, sizeof halves);
        if ((halves[0] | halves[1] | halves[2] | halves[3]) != 0)
            break;
    }
    for (; j < count; ++j)
        if (values[j] != values[j])
            return j;
    return count;
}

__attribute__((target_clones("avx2", "default"))) void ExtendRange(
    const float* values, std::size_t count, float& low, float& high)
{
    std::size_t j = 0;
    if (count >= kLanes) {
        Lanes lows = Lanes {} + low, highs = Lanes {} + high;
        for (; j + kLanes <= count; j += kLanes) {
            const Lanes v = Load<Lanes>(values + j);
            lows = v < lows ? v : lows;
            highs = highs < v ? v : highs;
        }
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
            low = std::min(low, lows[lane]);
            high = std::max(high, highs[lane]);
        }
    }
    for (; j < count; ++j) {
        low = std::min(low, values[j]);
        high = std::max(high, values[j]);
    }
}

__attribute__((target_clones("avx2", "default"))) void Combine(
    std::size_t n, std::size_t outputs, float* const* rows, const float* factors, std::size_t begin, std::size_t end)
{
    switch (n) {
    case 0:
        return;
    case 1:
        return Combination<1>(n, outputs, rows, factors, begin, end);
    case 2:
        return Combination<2>(n, outputs, rows, factors, begin, end);
    case 3:
        return Combination<3>(n, outputs, rows, factors, begin, end);
    case 4:
        return Combination<4>(n, outputs, rows, factors, begin, end);
    default:
        return Combination<0>(n, outputs, rows, factors, begin, end);
    }
}

} // namespace volume_kernels
