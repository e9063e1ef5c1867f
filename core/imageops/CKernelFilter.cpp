#include "imageops/CKernelFilter.h"

#include "foundation/CBetterString.h"
#include "foundation/CRegion.h"
#include "foundation/CStream.h"
#include "foundation/Failure.h"
#include "image/CFPImage.h"
#include "image/CGWLocker.h"
#include "image/CRegionTester.h"
#include "image/ImageKinds.h"
#include "imageops/FloatCorrelation.h"
#include "imageops/ImagePixels.h"
#include "imageops/IntegerKernel.h"
#include "toolbox/base/PixelComponents.h"

#include <algorithm>
#include <cmath>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif
#include <memory>

using namespace imageops;

namespace {

// The output pixels, counted from 0 at the image's top-left: columns [left, right), rows [top, bottom).
struct Window {
    long left, top, right, bottom;
    bool Empty() const { return left >= right || top >= bottom; }
};

// Which pixels of the window a region lets through (all without a region), as rows of mask bytes.
class PixelMask {
public:
    PixelMask(const CRegion* region, const Rect& imageBounds)
        : origin { imageBounds.left, imageBounds.top }
    {
        if (region)
            tester = std::make_unique<CRegionTester>(*region);
    }
    // The window limited to the region's bounds.
    Window Limit(Window window) const
    {
        if (!tester)
            return window;
        const Rect& r = tester->GetBounds();
        window.left = std::max(window.left, long(r.left) - origin.h);
        window.right = std::min(window.right, long(r.right) - origin.h);
        window.top = std::max(window.top, long(r.top) - origin.v);
        window.bottom = std::min(window.bottom, long(r.bottom) - origin.v);
        return window;
    }
    // The mask bytes of image row y, indexed by image column (not 0: inside), for columns within Limit's
    // window; null when every pixel of the window is inside.
    const UInt8* Row(long y) const
    {
        if (!tester || !tester->HasMask())
            return nullptr;
        const Rect& r = tester->GetBounds();
        return tester->GetBaseAddress() + (origin.v + y - r.top) * tester->GetRowBytes() + (origin.h - r.left);
    }

private:
    Point origin;
    std::unique_ptr<CRegionTester> tester;
};

// Outputs summed side by side in registers.
constexpr long kSumBlock = 16;

#if defined(__x86_64__) && defined(__GNUC__)
// The whole steps of thirty-two outputs of WeightedSums, in eight registers of four: each output's additions
// must follow one another, and eight of them under way at once keep the adder busy while each waits for the
// last. Multiplications and additions are separate instructions (no fused multiply-add), rounded as the
// portable loop's. Answers the outputs done.
__attribute__((target("avx2"))) long WeightedSumSteps(
    const double* const* taps, const double* weights, long elements, long count, double* sums)
{
    constexpr long kRegisters = 8, kLanes = 4, kStep = kRegisters * kLanes;
    long i = 0;
    for (; i + kStep <= count; i += kStep) {
        __m256d block[kRegisters];
#pragma GCC unroll 8
        for (long n = 0; n < kRegisters; ++n)
            block[n] = _mm256_setzero_pd();
        for (long e = 0; e < elements; ++e) {
            const __m256d weight = _mm256_broadcast_sd(weights + e);
            const double* source = taps[e] + i;
#pragma GCC unroll 8
            for (long n = 0; n < kRegisters; ++n)
                block[n] = _mm256_add_pd(block[n], _mm256_mul_pd(weight, _mm256_loadu_pd(source + n * kLanes)));
        }
#pragma GCC unroll 8
        for (long n = 0; n < kRegisters; ++n)
            _mm256_storeu_pd(sums + i + n * kLanes, block[n]);
    }
    return i;
}

// The whole steps of sixteen pixels of IntensitiesOf; answers the pixels done. 255 - p is p with its bits
// flipped.
__attribute__((target("avx2"))) long IntensitySteps(const UInt8* pixels, long count, double* row)
{
    constexpr long kStep = 16;
    const __m128i flip = _mm_set1_epi8(char(0xFF));
    long x = 0;
    for (; x + kStep <= count; x += kStep) {
        const __m128i bytes = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + x)), flip);
        _mm256_storeu_pd(row + x, _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(bytes)));
        _mm256_storeu_pd(row + x + 4, _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_srli_si128(bytes, 4))));
        _mm256_storeu_pd(row + x + 8, _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_srli_si128(bytes, 8))));
        _mm256_storeu_pd(row + x + 12, _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_srli_si128(bytes, 12))));
    }
    return x;
}

// The integer parts of 255 - (sum + bias) of four sums, each rounding as StoreIndices' own.
__attribute__((target("avx2"), always_inline)) inline __m128i IndexParts(
    const double* sums, __m256d biases, __m256d white)
{
    return _mm256_cvttpd_epi32(_mm256_sub_pd(white, _mm256_add_pd(_mm256_loadu_pd(sums), biases)));
}

// The whole steps of sixteen outputs of StoreIndices; answers the outputs done. The two saturating packs
// clamp to 0..255.
__attribute__((target("avx2"))) long IndexSteps(const double* sums, double bias, long count, UInt8* out)
{
    constexpr long kStep = 16;
    const __m256d biases = _mm256_set1_pd(bias), white = _mm256_set1_pd(255.0);
    long i = 0;
    for (; i + kStep <= count; i += kStep) {
        const __m128i low = _mm_packs_epi32(
            IndexParts(sums + i, biases, white), IndexParts(sums + i + 4, biases, white));
        const __m128i high = _mm_packs_epi32(
            IndexParts(sums + i + 8, biases, white), IndexParts(sums + i + 12, biases, white));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
    }
    return i;
}

bool HasAvx2()
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

long WeightedSumsInSteps(const double* const* taps, const std::vector<double>& kernel, long count, double* sums)
{
    return HasAvx2() ? WeightedSumSteps(taps, kernel.data(), long(kernel.size()), count, sums) : 0;
}

long IntensitiesInSteps(const UInt8* pixels, long count, double* row)
{
    return HasAvx2() ? IntensitySteps(pixels, count, row) : 0;
}

long IndicesInSteps(const double* sums, double bias, long count, UInt8* out)
{
    return HasAvx2() ? IndexSteps(sums, bias, count, out) : 0;
}
#else
long WeightedSumsInSteps(const double* const*, const std::vector<double>&, long, double*)
{
    return 0;
}

long IntensitiesInSteps(const UInt8*, long, double*)
{
    return 0;
}

long IndicesInSteps(const double*, double, long, UInt8*)
{
    return 0;
}
#endif

// sums[i] = the sum over the kernel's elements e, in order, of kernel[e] x taps[e][i] (taps[e]: the source row
// of element e, from the column element e reads for output 0), added one at a time from 0 and each rounded as
// a double, so that every output is bit for bit the sum of a pixel-by-pixel loop. Blocks of outputs share
// each weight; a row pointer per element keeps the loads of a block whole.
QX_VECTOR_CLONES void WeightedSums(const double* const* taps, const std::vector<double>& kernel, long count, double* sums)
{
    const long elements = long(kernel.size());
    long i = WeightedSumsInSteps(taps, kernel, count, sums);
    for (; i + kSumBlock <= count; i += kSumBlock) {
        double block[kSumBlock] = {};
        for (long e = 0; e < elements; ++e) {
            double weight = kernel[size_t(e)];
            const double* source = taps[e] + i;
#pragma GCC unroll 16
            for (long n = 0; n < kSumBlock; ++n)
                block[n] += weight * source[n];
        }
        std::copy_n(block, kSumBlock, sums + i);
    }
    for (; i < count; ++i) {
        double sum = 0;
        for (long e = 0; e < elements; ++e)
            sum += kernel[size_t(e)] * taps[e][i];
        sums[i] = sum;
    }
}

// The weighted sums of one plane. load(y, first, count, row) gives count source values of row y from column
// first as doubles; store(y, left, count, sums, mask) takes the sums of the window's row y from column left
// (mask: Row(y) of the pixel mask). Source rows are converted once each and kept in a ring of kernel-height
// rows holding only the columns the window reads.
template <typename Load, typename Store>
void CorrelatePlane(const std::vector<double>& kernel, long kernelWidth, long kernelHeight, const Window& window,
    const PixelMask& mask, Load load, Store store)
{
    long hw = (kernelWidth - 1) / 2, hh = (kernelHeight - 1) / 2;
    long count = window.right - window.left;
    long first = window.left - hw, span = count + kernelWidth - 1;
    std::vector<double> ring(static_cast<size_t>(kernelHeight * span));
    std::vector<double> sums(static_cast<size_t>(count));
    std::vector<const double*> taps(kernel.size());
    auto slot = [&](long y) { return ring.data() + (y % kernelHeight) * span; };
    for (long y = window.top - hh; y < window.top - hh + kernelHeight - 1; ++y)
        load(y, first, span, slot(y));
    for (long y = window.top; y < window.bottom; ++y) {
        long last = y - hh + kernelHeight - 1;
        load(last, first, span, slot(last));
        for (long r = 0; r < kernelHeight; ++r)
            for (long c = 0; c < kernelWidth; ++c)
                taps[size_t(r * kernelWidth + c)] = slot(y - hh + r) + c;
        WeightedSums(taps.data(), kernel, count, sums.data());
        store(y, window.left, count, sums.data(), mask.Row(y));
    }
}

// Sets out[i] = value(i) for i < count where the mask (indexed from the same column as out) lets it, and
// leaves the other pixels.
template <typename Pixel, typename Value>
void StoreMasked(Pixel* out, const UInt8* mask, long count, Value value)
{
    if (!mask) {
        SetPixels(out, count, value);
        return;
    }
    for (long i = 0; i < count; ++i)
        if (mask[i])
            out[i] = value(i);
}

// Whether bias plus any weighted sum of values up to maximum stays well inside 32-bit integers, so that the
// clamping of a result can follow its conversion to an integer; not so for huge or non-finite weights or bias.
bool SumsFitIntegers(const std::vector<double>& kernel, double bias, double maximum)
{
    double bound = std::fabs(bias);
    for (double weight : kernel)
        bound += std::fabs(weight) * maximum;
    return bound < 1e9;
}

// The stored 8-bit index of v: 255 - v truncated, 0 above 255 (and for no number), 255 below 0.
UInt8 IndexOf(double v)
{
    return !(v <= 255) ? UInt8(0) : v < 0 ? UInt8(255) : UInt8(255.0 - v);
}

// The stored deep value of v: v truncated and clamped to 0..65535 (0 for no number).
UInt16 DeepValueOf(double v)
{
    return !(v > 0) ? UInt16(0) : v >= 65535 ? UInt16(65535) : UInt16(v);
}

// The stored colour channel of v: v truncated and clamped to 0..255 (0 for no number).
UInt32 ChannelOf(double v)
{
    v = std::min(v, 255.0);
    return v > 0 ? UInt32(v) : 0;
}

// The row loops of the three kinds. Results that SumsFitIntegers bounds are clamped after their conversion to
// integers, which gives IndexOf's and DeepValueOf's results in vector steps.
QX_VECTOR_CLONES void IntensitiesOf(const UInt8* pixels, long count, double* row)
{
    const long done = IntensitiesInSteps(pixels, count, row);
    SetPixels(row + done, count - done, [&](long x) { return 255.0 - pixels[done + x]; });
}

QX_VECTOR_CLONES void StoreIndices(const double* sums, double bias, long count, UInt8* out)
{
    const long done = IndicesInSteps(sums, bias, count, out);
    SetPixels(out + done, count - done,
        [&](long i) { return UInt8(std::clamp(SInt32(255.0 - (sums[done + i] + bias)), 0, 255)); });
}

QX_VECTOR_CLONES void DeepValuesOf(const UInt16* values, long count, double* row)
{
    SetPixels(row, count, [&](long x) { return double(values[x]); });
}

QX_VECTOR_CLONES void StoreDeepValues(const double* sums, double bias, long count, UInt16* out)
{
    SetPixels(out, count, [&](long i) { return UInt16(std::clamp(SInt32(sums[i] + bias), 0, 65535)); });
}

QX_VECTOR_CLONES void IntegerIntensitiesOf(const UInt8* pixels, long count, SInt32* row)
{
    SetPixels(row, count, [&](long x) { return SInt32(255 - pixels[x]); });
}

QX_VECTOR_CLONES void IntegerDeepValuesOf(const UInt16* values, long count, SInt32* row)
{
    SetPixels(row, count, [&](long x) { return SInt32(values[x]); });
}

void CorrelateExactly(const IntegerKernel& exact, const Window& window, const IntegerKernel::Load& load,
    const IntegerKernel::Store& store)
{
    exact.Correlate(window.left, window.top, window.right, window.bottom, load, store);
}

Window FullWindow(long imageWidth, long imageHeight, long kernelWidth, long kernelHeight)
{
    long hw = (kernelWidth - 1) / 2, hh = (kernelHeight - 1) / 2;
    return { hw, hh, imageWidth - hw, imageHeight - hh };
}

Rect BoundsOf(const CGWorld* image)
{
    FailIfNull(image);
    Rect bounds;
    image->GetSize(&bounds);
    return bounds;
}

// Runs pass (mask, window, image width) over source into destination with both locked, unless the window is
// empty; answers whether it ran. With a region the destination starts as a copy of the source, so that pixels
// outside it keep their values.
template <typename Pass>
bool RunPass(
    CGWorld* source, CGWorld* destination, const CRegion* region, long kernelWidth, long kernelHeight, Pass pass)
{
    PixelMask mask(region, BoundsOf(source));
    FailIfNull(destination);
    // The pass writes the destination as it reads the source.
    if (!SameBounds(*source, *destination) || source->GetDepth() != destination->GetDepth()
        || IsDeepGrayGW(source) != IsDeepGrayGW(destination))
        Failure(paramErr, 0);
    if (region)
        destination->Copy(source, srcCopy);
    ImageSize size = SizeOf(*source);
    Window window = mask.Limit(FullWindow(size.width, size.height, kernelWidth, kernelHeight));
    if (window.Empty())
        return false;
    CGWLocker sourceLock(source, false);
    CGWLocker destinationLock(destination, false);
    pass(mask, window, size.width);
    return true;
}

} // namespace

void CKernelFilter::SetKernel(double* values, long newWidth, long newHeight)
{
    if (newWidth <= 0 || newHeight <= 0 || newWidth % 2 == 0 || newHeight % 2 == 0)
        Failure(paramErr, 0);
    FailIfNull(values);
    std::vector<double> copy;
    try {
        copy.assign(values, values + newWidth * newHeight);
    } catch (const std::bad_alloc&) {
        Failure(memFullErr, 0);
    }
    kernel.swap(copy);
    width = SInt32(newWidth);
    height = SInt32(newHeight);
}

void CKernelFilter::RequireKernel() const
{
    if (kernel.empty())
        Failure(memFullErr, 0);
}

void CKernelFilter::Scale(double factor)
{
    for (double& element : kernel)
        element *= factor;
}

void CKernelFilter::Normalise()
{
    RequireKernel();
    double sum = 0;
    for (double element : kernel)
        sum += element;
    if (sum == 0)
        return;
    for (double& element : kernel)
        element /= std::fabs(sum);
}

void CKernelFilter::DumpAsText(CStream& stream)
{
    for (long r = 0; r < height; ++r) {
        CBetterString line;
        for (long c = 0; c < width; ++c) {
            if (c)
                line += ", ";
            line += CBetterString(kernel[size_t(r * width + c)], CBetterString::kFixedFormat, 16);
        }
        if (r + 1 < height)
            line += ",";
        line += '\n';
        stream.PutRaw(static_cast<const char*>(line), line.length());
    }
    stream.PutChar('\n');
}

void CKernelFilter::ApplyFilter(CFPImage* source, CFPImage* destination, CRegion*)
{
    FailIfNull(source);
    RequireKernel();
    std::unique_ptr<CFPImage> result;
    if (!destination || destination == source) {
        result = std::make_unique<CFPImage>();
        result->Copy(source);
        destination = result.get();
    }
    Rect bounds, destinationBounds;
    source->GetSizeRect(&bounds);
    destination->GetSizeRect(&destinationBounds);
    if (bounds.right != destinationBounds.right || bounds.bottom != destinationBounds.bottom)
        Failure(paramErr, 0);
    {
        source->Lock();
        destination->Lock();
        struct Unlock {
            CFPImage* a;
            CFPImage* b;
            ~Unlock()
            {
                a->Unlock();
                b->Unlock();
            }
        } unlock { source, destination };
        long imageWidth = bounds.right - bounds.left, imageHeight = bounds.bottom - bounds.top;
        const Window window = FullWindow(imageWidth, imageHeight, width, height);
        // An image no larger than the kernel has no pixel far enough from its edges: all of them keep their values.
        if (window.Empty())
            return;
        const std::vector<float> weights(kernel.begin(), kernel.end());
        CorrelateFloats(source->GetBaseAddress(), destination->GetBaseAddress(), imageWidth, imageHeight, weights,
            width, height, bias);
    }
    if (result)
        source->Copy(result.get());
}

void CKernelFilter::ApplyFilter(CGWorld* source, CGWorld* destination, CRegion* region)
{
    FailIfNull(source);
    RequireKernel();
    Rect bounds = BoundsOf(source);
    if (region)
        region->SectWith(CRegion(bounds));
    bool inPlace = !destination || destination == source;
    if (source->GetDepth() == 1)
        Failure(paramErr, 0);

    std::unique_ptr<CGWorld> workingCopy;
    CGWorld* from = source;
    if (!IsDeepGrayGW(source) && !Is8BitGrayGW(source) && source->GetDepth() != 32) {
        workingCopy = std::make_unique<CGWorld>(&bounds, 32, nullptr, 0);
        workingCopy->Copy(source, srcCopy);
        from = workingCopy.get();
    }
    // In place, the result is made in a copy of the image, so that pixels not written keep their values.
    std::unique_ptr<CGWorld> result;
    if (inPlace) {
        result.reset(from->Clone(nullptr));
        destination = result.get();
    }
    if (auto deep = dynamic_cast<CDeepGrayGWorld*>(from))
        ApplyAnyFilterDeep(deep, static_cast<CDeepGrayGWorld*>(destination), region);
    else if (Is8BitGrayGW(from))
        ApplyAnyFilter8(from, destination, region);
    else
        ApplyAnyFilter32(from, destination, region);
    if (result)
        source->CopyIn(result.get(), &bounds, &bounds, kDitherCopyBit, nullptr);
}

void CKernelFilter::ApplyAnyFilter8(CGWorld* source, CGWorld* destination, CRegion* region)
{
    RequireKernel();
    if (auto exact = IntegerKernel::Of(kernel, width, height, bias, 255)) {
        RunPass(source, destination, region, width, height, [&](const PixelMask& mask, const Window& window, long) {
            CorrelateExactly(
                *exact, window,
                [&](long y, long first, long count, SInt32* row) {
                    IntegerIntensitiesOf(RowOf<UInt8>(*source, y) + first, count, row);
                },
                [&](long y, long left, long count, const SInt32* totals) {
                    UInt8* out = RowOf<UInt8>(*destination, y) + left;
                    if (const UInt8* inside = mask.Row(y))
                        StoreMasked(out, inside + left, count, [&](long i) { return UInt8(exact->Index(totals[i])); });
                    else
                        exact->Indices(totals, count, out);
                });
        });
        return;
    }
    bool fits = SumsFitIntegers(kernel, bias, 255);
    RunPass(source, destination, region, width, height, [&](const PixelMask& mask, const Window& window, long) {
        CorrelatePlane(
            kernel, width, height, window, mask,
            [&](long y, long first, long count, double* row) {
                IntensitiesOf(RowOf<UInt8>(*source, y) + first, count, row);
            },
            [&](long y, long left, long count, const double* sums, const UInt8* inside) {
                UInt8* out = RowOf<UInt8>(*destination, y) + left;
                if (fits && !inside)
                    StoreIndices(sums, bias, count, out);
                else
                    StoreMasked(out, inside ? inside + left : nullptr, count,
                        [&](long i) { return IndexOf(sums[i] + bias); });
            });
    });
}

void CKernelFilter::ApplyAnyFilter32(CGWorld* source, CGWorld* destination, CRegion* region)
{
    RequireKernel();
    const auto exact = IntegerKernel::Of(kernel, width, height, bias, 255);
    RunPass(source, destination, region, width, height, [&](const PixelMask& mask, const Window& window, long) {
        for (int c = 0; c < toolbox::kPixelComponents; ++c) {
            if (exact) {
                CorrelateExactly(
                    *exact, window,
                    [&](long y, long first, long count, SInt32* row) {
                        const UInt32* pixels = RowOf<UInt32>(*source, y) + first;
                        SetPixels(row, count, [&](long x) { return SInt32(toolbox::ComponentOf(32, pixels[x], c)); });
                    },
                    [&](long y, long left, long count, const SInt32* totals) {
                        UInt32* out = RowOf<UInt32>(*destination, y) + left;
                        const UInt8* inside = mask.Row(y);
                        StoreMasked(out, inside ? inside + left : nullptr, count, [&](long i) {
                            return toolbox::WithComponent(32, out[i], c, UInt32(exact->Level(totals[i], 255)));
                        });
                    });
                continue;
            }
            CorrelatePlane(
                kernel, width, height, window, mask,
                [&](long y, long first, long count, double* row) {
                    const UInt32* pixels = RowOf<UInt32>(*source, y) + first;
                    SetPixels(row, count, [&](long x) { return double(toolbox::ComponentOf(32, pixels[x], c)); });
                },
                [&](long y, long left, long count, const double* sums, const UInt8* inside) {
                    UInt32* out = RowOf<UInt32>(*destination, y) + left;
                    StoreMasked(out, inside ? inside + left : nullptr, count,
                        [&](long i) { return toolbox::WithComponent(32, out[i], c, ChannelOf(sums[i] + bias)); });
                });
        }
    });
}

void CKernelFilter::ApplyAnyFilterDeep(CDeepGrayGWorld* source, CDeepGrayGWorld* destination, CRegion* region)
{
    RequireKernel();
    bool fits = SumsFitIntegers(kernel, bias, 65535);
    const auto exact = IntegerKernel::Of(kernel, width, height, bias, 65535);
    bool ran
        = RunPass(source, destination, region, width, height, [&](const PixelMask& mask, const Window& window, long w) {
              const UInt16* in = imageops::DeepValuesOf(*source);
              UInt16* values = imageops::DeepValuesOf(*destination);
              if (exact) {
                  CorrelateExactly(
                      *exact, window,
                      [&](long y, long first, long count, SInt32* row) {
                          IntegerDeepValuesOf(in + y * w + first, count, row);
                      },
                      [&](long y, long left, long count, const SInt32* totals) {
                          UInt16* out = values + y * w + left;
                          if (const UInt8* inside = mask.Row(y))
                              StoreMasked(out, inside + left, count,
                                  [&](long i) { return UInt16(exact->Level(totals[i], 65535)); });
                          else
                              exact->Levels(totals, count, out);
                      });
                  return;
              }
              CorrelatePlane(
                  kernel, width, height, window, mask,
                  [&](long y, long first, long count, double* row) { DeepValuesOf(in + y * w + first, count, row); },
                  [&](long y, long left, long count, const double* sums, const UInt8* inside) {
                      UInt16* out = values + y * w + left;
                      if (fits && !inside)
                          StoreDeepValues(sums, bias, count, out);
                      else
                          StoreMasked(out, inside ? inside + left : nullptr, count,
                              [&](long i) { return DeepValueOf(sums[i] + bias); });
                  });
          });
    if (ran)
        destination->DeepBufferToGWorld();
}
