#pragma once

// The per-element work of the engine over one block of a volume's values, eight values at a time: products of
// spectra, and the Gram sums, projections and linear combinations of the search directions. Each is the same arithmetic
// on any processor and any number of threads; the wider registers of a processor that has them only take the eight
// values in fewer steps.

#include <cstddef>

namespace volume_kernels {

// For the complex values i in [begin, end) of two spectra (real and imaginary parts interleaved): spectrum[i]
// becomes spectrum[i] × kernel[i], or × conj(kernel[i]) when conjugate, times scale, each part a difference or
// sum of two single-precision products.
void MultiplySpectra(
    float* spectrum, const float* kernel, bool conjugate, float scale, std::size_t begin, std::size_t end);

// The squared magnitudes of count complex values of a kernel: powers[i × step] = re² + im² of kernel[i], in
// single precision.
void Powers(const float* kernel, std::size_t count, float* powers, std::size_t step = 1);

// The product of a spectrum with a kernel's squared magnitudes, the kernel and its conjugate in one step: both
// parts of spectrum[i] times (powers[i] × scale), for i below count.
void MultiplyByPowers(float* spectrum, const float* powers, float scale, std::size_t count);

// out[j] = −float(log(double(values[j]) / level)) for j below count, within two units of the last place: where
// the processor has AVX2 and FMA eight at a time, as the float logarithm of the quotient plus what rounding the
// double quotient to float took off, otherwise (and for quotients that are not positive normal floats) by the
// C library's vector logarithm of the double quotient, four or two at a time.
void EntropyGradients(const float* values, double level, std::size_t count, float* out);

// Adds to sums[i × n + j] (0-based, i and j below n) the sum over [begin, end) of (rows[j][k] × (1 / weights[k])) ×
// rows[i][k], leaving out every k whose weight is 0, each operation in double precision. The terms are gathered in
// four partial sums, one for each k modulo 4 counted from begin, added in that order at the end; sums[j × n + i]
// gets the same value as sums[i × n + j].
void AddGramSums(
    std::size_t n, const float* const* rows, const float* weights, std::size_t begin, std::size_t end, double* sums);

// Adds to sums[a × n + i] (a below m, which is 1 or 2, and i below n) the sum over [begin, end) of rows[i][k] ×
// values[a][k], gathered in eight partial sums, one for each k modulo 8 counted from begin, added in that order.
void AddProjections(std::size_t n, const float* const* rows, std::size_t m, const float* const* values,
    std::size_t begin, std::size_t end, float* sums);

// For every j in [begin, end): values[j] takes float(double(rows[k][j]) × step[k]) for every k below n, added in
// that order in single precision, and becomes float(lowest) where it lies below lowest (compared in double
// precision).
void AddStep(std::size_t n, const float* const* rows, const double* step, double lowest, float* values,
    std::size_t begin, std::size_t end);

// The sum of float(values[j] × values[j] / divisors[j]) over j below count in double precision, gathered in
// four partial sums, one for each j modulo 4, added in that order, and the last few terms after them.
double SumOfSquaresOver(const float* values, const float* divisors, std::size_t count);

// out[j] = values[j] / divisors[j] × scale for j below count, and, when weights is given, weighted[j] = out[j] ×
// weights[j], each a single-precision operation.
void ScaledQuotients(const float* values, const float* divisors, float scale, std::size_t count, float* out,
    const float* weights = nullptr, float* weighted = nullptr);

// out[j] = a[j] × b[j], and a[j] − b[j], for j below count, in single precision.
void Products(const float* a, const float* b, std::size_t count, float* out);
void Differences(const float* a, const float* b, std::size_t count, float* out);

// Complex values laid out column by column, each column's depth values one after another, copied to planes:
// value p of column c to planes[p × planeStride + c], for c below count. Counts and strides are of complex values.
void ColumnsToPlanes(
    const float* columns, std::size_t count, std::size_t depth, float* planes, std::size_t planeStride);

// The index of the first of values[0 .. count) that is not a number, or count when every one is.
std::size_t FirstNaN(const float* values, std::size_t count);

// low becomes the least and high the greatest of themselves and values[0 .. count), as std::min and std::max
// take them one by one: a value that is not a number changes neither.
void ExtendRange(const float* values, std::size_t count, float& low, float& high);

// For every k in [begin, end): rows[r][k], for r below outputs (at most n), becomes the single-precision value of the
// double-precision sum over i below n of float(factors[r × n + i] × rows[i][k]), for all r at once.
void Combine(
    std::size_t n, std::size_t outputs, float* const* rows, const float* factors, std::size_t begin, std::size_t end);

} // namespace volume_kernels
