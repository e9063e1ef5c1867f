/*
 * Subtracts a background from an image, divides an image by one, or stretches the range of an
 * 8-bit image, in place. Subtract and BackgroundCorrect only hand a set of member functions to
 * MatchImageTypes, which settles the common kind, converts what does not fit and runs the function
 * for that kind. The 8-bit routines of both treat index 255 as black and so work on reversed
 * values, while deep values and 32-bit components are taken as stored. Stretch stands apart: it
 * needs no background and works on the raw bytes.
 */
#include "imageops/CImageArithmetic.h"

#include "foundation/CRect.h"
#include "foundation/Failure.h"
#include "image/CGWLocker.h"
#include "image/ImageKinds.h"
#include "imageops/ImagePixels.h"
#include "toolbox/base/PixelComponents.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

using namespace imageops;

namespace {

// The bit depth an image counts with when the common kind is deep grey.
short DeepBitsOf(const CGWorld* image)
{
    // A plain image counts as 8 bits, so next to a 12-bit deep image the larger depth, 12, wins
    // and the plain one is converted.
    if (auto deep = dynamic_cast<const CDeepGrayGWorld*>(image))
        return deep->GetBitsDepth();
    return 8;
}

// A new image of the kind (deep: of bits) holding a dithered copy of image.
std::unique_ptr<CGWorld> ConvertedCopy(const CGWorld* image, bool deep, short bits)
{
    Rect bounds;
    image->GetSize(&bounds);
    std::unique_ptr<CGWorld> copy;
    if (deep)
        copy = std::make_unique<CDeepGrayGWorld>(&bounds, bits, nullptr, 0);
    else
        copy = std::make_unique<CGWorld>(&bounds, 32, nullptr, 0);
    copy->CopyIn(image, &bounds, &bounds, kDitherCopyBit, nullptr);
    return copy;
}

// The lowest of the most frequent entries of a histogram.
size_t ModeOf(const std::vector<UInt32>& histogram)
{
    // max_element returns the first of equal maxima, which makes the lowest value win a tie.
    return size_t(std::max_element(histogram.begin(), histogram.end()) - histogram.begin());
}

} // namespace

void CImageArithmetic::Subtract(CGWorld* image, CGWorld* background)
{
    // The order must follow the fields of Operation: grey, direct, deep. The first two have the
    // same type, so swapping them would still compile.
    MatchImageTypes(image, background,
        { &CImageArithmetic::SubtractGrayImages, &CImageArithmetic::SubtractDirectImages,
            &CImageArithmetic::SubtractDeepImages });
}

void CImageArithmetic::BackgroundCorrect(CGWorld* image, CGWorld* background)
{
    MatchImageTypes(image, background,
        { &CImageArithmetic::BackgroundCorrectGray, &CImageArithmetic::BackgroundCorrect32,
            &CImageArithmetic::BackgroundCorrectDeep });
}

void CImageArithmetic::MatchImageTypes(CGWorld* image, CGWorld* background, const Operation& operation)
{
    FailIfNull(image);
    FailIfNull(background);
    // Colour outranks deep grey: one colour image is enough to take both through 32 bits, and deep
    // is chosen only when neither is colour.
    Kind kind = Kind::grey8;
    if (IsColourGW(image) || IsColourGW(background))
        kind = Kind::direct32;
    else if (IsDeepGrayGW(image) || IsDeepGrayGW(background))
        kind = Kind::deep;
    // Tested before any copy is made, since the row loops take their size from the first image
    // alone and index the second with it.
    if (!SameBounds(*image, *background))
        Failure(paramErr, 0);

    short bits = std::max(DeepBitsOf(image), DeepBitsOf(background));
    // For a 12-bit image and a 16-bit background bits is 16, so only the image is converted. Two
    // 8-bit greys are used directly.
    auto needsCopy = [&](const CGWorld* given) {
        switch (kind) {
        case Kind::direct32:
            return given->GetDepth() != 32 || IsDeepGrayGW(given);
        case Kind::deep:
            return DeepBitsOf(given) != bits;
        default:
            return false;
        }
    };
    std::unique_ptr<CGWorld> imageCopy, backgroundCopy;
    if (needsCopy(image))
        imageCopy = ConvertedCopy(image, kind == Kind::deep, bits);
    if (needsCopy(background))
        backgroundCopy = ConvertedCopy(background, kind == Kind::deep, bits);
    // The operation writes into first: without a copy that is the caller's image itself, with one
    // the result still has to be brought back below.
    CGWorld* first = imageCopy ? imageCopy.get() : image;
    CGWorld* second = backgroundCopy ? backgroundCopy.get() : background;

    switch (kind) {
    case Kind::grey8:
        (this->*operation.grey)(first, second);
        break;
    case Kind::direct32:
        (this->*operation.direct)(first, second);
        break;
    case Kind::deep:
        (this->*operation.deep)(static_cast<CDeepGrayGWorld*>(first), static_cast<CDeepGrayGWorld*>(second));
        break;
    }
    // CopyIn draws the result back into the caller's image, which keeps its own kind and depth.
    // The background's copy is simply dropped, so the caller's background stays unchanged.
    if (imageCopy) {
        Rect bounds;
        image->GetSize(&bounds);
        image->CopyIn(imageCopy.get(), &bounds, &bounds, kDitherCopyBit, nullptr);
    }
}

namespace {

// Indices run from white (0) to black (255): the intensity difference is the index difference reversed,
// 255 - max(0, back - out): a saturating subtraction and a complement, a vector of pixels a step (written as
// plain code, the compiler took six vector steps for it).
#if defined(__x86_64__)
__attribute__((target("avx2"))) long SubtractGreySteps(UInt8* out, const UInt8* back, long count)
{
    // XOR with all ones turns each byte x into 255 - x.
    const __m256i allOnes = _mm256_set1_epi8(-1);
    long column = 0;
    // Stops before a partial vector and returns the number of columns done; the caller must finish
    // the rest.
    for (; column + 32 <= count; column += 32) {
        auto* at = reinterpret_cast<__m256i*>(out + column);
        // Out is taken from back, not the reverse, because the indices are reversed: out 100 and
        // back 130 are intensities 155 and 125, the rise is 30 and the new index 225. Where out is
        // darker the subtraction stops at 0 and the index becomes 255.
        const __m256i rise = _mm256_subs_epu8(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(back + column)), _mm256_loadu_si256(at));
        _mm256_storeu_si256(at, _mm256_xor_si256(rise, allOnes));
    }
    return column;
}
#endif

void SubtractGreyRow(UInt8* out, const UInt8* back, long count)
{
    long column = 0;
#if defined(__x86_64__)
    // SubtractGreySteps is compiled for AVX2 whatever the rest of the build targets, so it may run
    // only after this test. Being static, the test is made once.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        column = SubtractGreySteps(out, back, count);
#endif
#if defined(__SSE2__)
    const __m128i allOnes = _mm_set1_epi8(-1);
    // Each loop goes on at the column where the one before stopped: a row of 50 pixels takes one
    // step of 32, one of 16 and two single pixels.
    for (; column + 16 <= count; column += 16) {
        auto* at = reinterpret_cast<__m128i*>(out + column);
        const __m128i rise = _mm_subs_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(back + column)), _mm_loadu_si128(at));
        _mm_storeu_si128(at, _mm_xor_si128(rise, allOnes));
    }
#endif
    for (; column < count; ++column)
        out[column] = UInt8(255 - (back[column] > out[column] ? back[column] - out[column] : 0));
}

QX_VECTOR_CLONES void SubtractDeepValues(UInt16* out, const UInt16* back, long count)
{
    // Compared before the result is narrowed, as a negative difference would wrap to a large
    // UInt16.
    SetPixels(out, count, [&](long i) { return UInt16(out[i] > back[i] ? out[i] - back[i] : 0); });
}

} // namespace

void CImageArithmetic::SubtractGrayImages(CGWorld* image, CGWorld* background)
{
    CGWLocker imageLock(image, false);
    CGWLocker backgroundLock(background, false);
    ImageSize size = SizeOf(*image);
    for (long row = 0; row < size.height; ++row)
        SubtractGreyRow(RowOf<UInt8>(*image, row), RowOf<const UInt8>(*background, row), size.width);
}

void CImageArithmetic::SubtractDirectImages(CGWorld* image, CGWorld* background)
{
    CGWLocker imageLock(image, false);
    CGWLocker backgroundLock(background, false);
    ImageSize size = SizeOf(*image);
    for (long row = 0; row < size.height; ++row) {
        UInt32* out = RowOf<UInt32>(*image, row);
        const UInt32* back = RowOf<UInt32>(*background, row);
        for (long column = 0; column < size.width; ++column) {
            // Starts from the bits outside the colour components, so the image's own spare bits
            // pass through unchanged.
            UInt32 pixel = out[column] & ~toolbox::ComponentsMask(32);
            for (int c = 0; c < toolbox::kPixelComponents; ++c) {
                // The components are unsigned, so a must be compared with b first; 10 - 20 would
                // wrap and spill into the neighbouring components.
                const UInt32 a = toolbox::ComponentOf(32, out[column], c);
                const UInt32 b = toolbox::ComponentOf(32, back[column], c);
                pixel |= (a > b ? a - b : 0) << toolbox::ComponentShift(32, c);
            }
            out[column] = pixel;
        }
    }
}

void CImageArithmetic::SubtractDeepImages(CDeepGrayGWorld* image, CDeepGrayGWorld* background)
{
    CGWLocker backgroundLock(background, false);
    image->RewriteRows(
        [&](long row, UInt16* values, long width) { SubtractDeepValues(values, DeepRowOf(*background, row), width); });
}

void CImageArithmetic::BackgroundCorrectGray(CGWorld* image, CGWorld* background)
{
    CGWLocker imageLock(image, false);
    CGWLocker backgroundLock(background, false);
    ImageSize size = SizeOf(*image);
    std::vector<UInt32> histogram(256, 0);
    for (long row = 0; row < size.height; ++row) {
        const UInt8* back = RowOf<UInt8>(*background, row);
        for (long column = 0; column < size.width; ++column)
            ++histogram[back[column]];
    }
    // The mode is an index, so its reverse is the intensity to scale by: a mode of 55 gives 200.
    double scale = 255.0 - double(ModeOf(histogram));
    for (long row = 0; row < size.height; ++row) {
        UInt8* out = RowOf<UInt8>(*image, row);
        const UInt8* back = RowOf<UInt8>(*background, row);
        for (long column = 0; column < size.width; ++column) {
            // The added 1 keeps the divisor above zero where the background is black. With scale
            // 200, index 155 over a background of 55 gives 100 / 201 * 200 = 99.5, stored as 155.
            double v = (255.0 - out[column]) / ((255.0 - back[column]) + 1.0) * scale;
            // The limits are applied before the conversion, because converting a double outside
            // the range of UInt8 is undefined.
            out[column] = v >= 255 ? 0 : v <= 0 ? 255 : UInt8(255.0 - v);
        }
    }
}

void CImageArithmetic::BackgroundCorrect32(CGWorld*, CGWorld*)
{
}

void CImageArithmetic::BackgroundCorrectDeep(CDeepGrayGWorld* image, CDeepGrayGWorld* background)
{
    {
        // The inner block ends both locks before DeepBufferToGWorld is called, after the last
        // value has been written.
        CGWLocker imageLock(image, false);
        CGWLocker backgroundLock(background, false);
        ImageSize size = SizeOf(*image);
        long count = size.width * size.height;
        UInt16* out = DeepValuesOf(*image);
        const UInt16* back = DeepValuesOf(*background);
        // One bin for each possible UInt16, so no background value can index past the end.
        std::vector<UInt32> histogram(65536, 0);
        for (long i = 0; i < count; ++i)
            ++histogram[back[i]];
        double mode = double(ModeOf(histogram));
        // The largest value of the image's bit depth, 4095 for 12 bits; brighter results are cut
        // to it.
        double maximum = double((1L << image->GetBitsDepth()) - 1);
        for (long i = 0; i < count; ++i) {
            double v = double(out[i]) / (double(back[i]) + 1.0) * mode;
            out[i] = v <= 0 ? 0 : UInt16(std::min(v, maximum));
        }
    }
    image->DeepBufferToGWorld();
}

void CImageArithmetic::Stretch(CGWorld* image)
{
    FailIfNull(image);
    if (image->GetDepth() != 8)
        Failure(paramErr, 0);
    CGWLocker lock(image, false);
    ImageSize size = SizeOf(*image);
    // Starting from the opposite ends lets the first pixel replace both. An image without rows
    // keeps highest 0 below lowest 255 and leaves at the test below.
    UInt8 lowest = 255, highest = 0;
    for (long row = 0; row < size.height; ++row) {
        const UInt8* pixels = RowOf<UInt8>(*image, row);
        auto [low, high] = std::minmax_element(pixels, pixels + size.width);
        lowest = std::min(lowest, *low);
        highest = std::max(highest, *high);
    }
    if (size.width <= 0 || highest <= lowest)
        return;
    // Multiplied before dividing, so that the maximum comes out at 255 exactly.
    double range = double(highest - lowest);
    // With values from 50 to 200 the range is 150: 50 becomes 0, 125 becomes 75 * 255 / 150 =
    // 127.5, cut to 127, and 200 becomes 255.
    for (long row = 0; row < size.height; ++row) {
        UInt8* pixels = RowOf<UInt8>(*image, row);
        for (long column = 0; column < size.width; ++column)
            pixels[column] = UInt8(double(pixels[column] - lowest) * 255.0 / range);
    }
}
