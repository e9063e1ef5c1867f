/*
 * Holds a grey image as one float per pixel in a relocatable handle, fills it from 8-bit, deep
 * grey or colour worlds, does arithmetic on it and writes it back. CopyFromGWorld and CopyToGWorld
 * pick a helper by the kind of world; a colour world gives or takes one channel at a time. A
 * counted lock pins the handle, and GetBaseAddress expects it to be held, so the public operations
 * take a CFPLock before they touch values. Arithmetic runs through ForEachValue and CombineWith,
 * which may split the work among threads. AutoStretch builds on the minimum and maximum, a
 * histogram and the same arithmetic.
 */
#include "image/CFPImage.h"

#include "foundation/CRect.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/ImageKinds.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/base/ParallelFor.h"
#include "toolbox/base/PixelComponents.h"
#include "toolbox/storage/MacMemory.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

const int kHistogramBins = 101;
const long kLastChannel = 3;

// One balanced Lock ... Unlock of a float image for the length of a block.
class CFPLock {
public:
    explicit CFPLock(const CFPImage& image)
        : fImage(image)
    {
        // When Lock fails the constructor does not finish, so the destructor never runs and no
        // unmatched Unlock follows.
        fImage.Lock();
    }
    ~CFPLock()
    {
        // An exception leaving a destructor would end the program, so a failing Unlock is
        // swallowed here.
        try {
            fImage.Unlock();
        } catch (...) {
        }
    }
    CFPLock(const CFPLock&) = delete;
    CFPLock& operator=(const CFPLock&) = delete;

private:
    const CFPImage& fImage;
};

long WidthOf(const Rect& r)
{
    return long(r.right) - r.left;
}

long HeightOf(const Rect& r)
{
    return long(r.bottom) - r.top;
}

// The component of a 32-bit pixel that a channel names: alpha, red, green, blue.
int ComponentOfChannel(long channel)
{
    // Channel 0 gives component -1, and channels 1 to 3 give 0 to 2. Anything else fails, which
    // lets callers use this purely as a check before they change data.
    if (channel < 0 || channel > kLastChannel)
        Failure(paramErr, 0);
    return int(channel) - 1;
}

// Clamps to lo..hi and truncates toward zero; NaN counts as 0.
// Passes over this many values or more, each value on its own, are shared among threads: a quarter of a million
// values take far longer than waking a thread.
constexpr long kPieceValues = 1L << 18;

// Work receives half-open index ranges, begin up to but not including end. Ranges may run at the
// same time, so it must write only to its own indexes.
template <typename Work> void ForPieces(long count, Work work)
{
    toolbox::ParallelFor(count, kPieceValues, [&](long begin, long end) { work(begin, end); });
}

long ClampAndTruncate(float value, float lo, float hi)
{
    // NaN has to go first: clamp would hand it back unchanged, and converting it to an integer is
    // undefined. With limits 0 and 255, 300.7 gives 255 and 12.9 gives 12.
    if (std::isnan(value))
        value = 0.0f;
    return long(std::clamp(value, lo, hi));
}

// Grey bytes run opposite to the float values: 0 becomes 255, 255 becomes 0, and 100.5 gives
// 154.5, truncated to 154. Values out of range are settled before the cast, which is undefined for
// them.
UInt8 GreyByteOf(float value)
{
    if (std::isnan(value))
        value = 0.0f;
    if (value < 0.0f)
        return 255;
    if (value > 255.0f)
        return 0;
    return UInt8(255.0f - value);
}

} // namespace

CFPImage::CFPImage()
    : pixels(nullptr)
    , sizeRect { 0, 0, 0, 0 }
    , pixelCount(0)
    , lockCount(0)
{
}

// Takes only the size of source; the new values are unset until something writes them. Because the
// default constructor has already completed, a failure in this body still runs the destructor.
CFPImage::CFPImage(const CFPImage* source)
    : CFPImage()
{
    if (!source)
        Failure(paramErr, 0);
    Allocate(source->Width(), source->Height());
}

CFPImage::~CFPImage()
{
    CFPImage::DisposeData();
}

// Overwrites the handle without freeing it, so the image must be empty on entry. The size is set
// only once the handle exists, so a failed allocation leaves an empty image.
void CFPImage::Allocate(long width, long height)
{
    pixels = NewHandle(Size(width * height) * Size(sizeof(float)));
    FailIfNull(pixels);
    sizeRect = Rect { 0, 0, short(height), short(width) };
    pixelCount = UInt32(width * height);
    // Locks outlive a reallocation: when the count is above zero the new handle is pinned at once,
    // so the pending Unlock calls still balance.
    if (lockCount > 0)
        HLock(pixels);
}

// Leaves lockCount as it is, because Allocate carries held locks over to the next handle.
void CFPImage::DisposeData()
{
    if (pixels) {
        if (lockCount > 0)
            HUnlock(pixels);
        DisposeHandle(pixels);
        pixels = nullptr;
    }
    pixelCount = 0;
    sizeRect = Rect { 0, 0, 0, 0 };
}

void CFPImage::Copy(const CFPImage* source)
{
    if (!source)
        Failure(paramErr, 0);
    // Must come before DisposeData, which would otherwise destroy the very values to be copied.
    if (source == this)
        return;
    DisposeData();
    if (!source->pixels)
        return;
    Allocate(source->Width(), source->Height());
    std::memcpy(*pixels, *source->pixels, size_t(pixelCount) * sizeof(float));
}

// ---- Locking and access ------------------------------------------------------------------------------------

void CFPImage::Lock() const
{
    // An image without pixels fails here, so Fill, GetMinMax and the arithmetic fail on an empty
    // image instead of doing nothing.
    FailIfNull(pixels);
    // Locks nest: only the first one pins the handle, and only the matching last Unlock releases
    // it. A method may therefore lock again under a caller's lock.
    if (lockCount == 0)
        HLock(pixels);
    ++lockCount;
}

void CFPImage::Unlock() const
{
    FailIfNull(pixels);
    QX_ASSERT(lockCount > 0);
    if (--lockCount == 0)
        HUnlock(pixels);
}

float* CFPImage::GetBaseAddress() const
{
    QX_ASSERT(lockCount > 0);
    return pixels ? reinterpret_cast<float*>(*pixels) : nullptr;
}

Handle CFPImage::GetPixels() const
{
    return pixels;
}

void CFPImage::GetSizeRect(Rect* r) const
{
    *r = sizeRect;
}

long CFPImage::GetRowBytes() const
{
    return Width() * long(sizeof(float));
}

unsigned long CFPImage::GetPixelCount() const
{
    return pixelCount;
}

// Clips area to the image, a null area meaning all of it. In an image 100 wide, columns 90 to 120
// become 90 to 100. An empty result fails, so callers can read the first pixel without a test.
Rect CFPImage::AreaWithin(const Rect* area) const
{
    CRect inside(sizeRect);
    if (area)
        inside.Sect(CRect(area));
    if (WidthOf(inside) <= 0 || HeightOf(inside) <= 0)
        Failure(paramErr, 0);
    return inside;
}

// ---- Copying in ----------------------------------------------------------------------------------------------

void CFPImage::CopyFromGWorld(CGWorld* image, long channel)
{
    if (!image)
        Failure(paramErr, 0);
    // Checked before DisposeData so that a bad channel leaves the old values in place. Grey worlds
    // ignore the channel.
    if (IsColourGW(image))
        ComponentOfChannel(channel);
    DisposeData();
    Rect bounds;
    image->GetSize(&bounds);
    Allocate(WidthOf(bounds), HeightOf(bounds));
    // The lock needs the new handle, so it follows Allocate. CopyFrom8Bit and CopyFromColour rely
    // on it, as they take none of their own on this image.
    CFPLock lock(*this);
    if (IsDeepGrayGW(image)) {
        CopyFromDeep(static_cast<CDeepGrayGWorld*>(image));
    } else if (Is8BitGrayGW(image)) {
        CopyFrom8Bit(image);
    } else if (image->GetDepth() == 32) {
        CopyFromColour(image, channel);
    } else {
        // Other depths are first drawn into a temporary 32-bit world, so the colour helper has to
        // know only one pixel layout.
        CGWorld colour(&bounds, 32, nullptr, 0);
        colour.Copy(image, srcCopy);
        CopyFromColour(&colour, channel);
    }
}

void CFPImage::RequireSizeOf(const CGWorld* image) const
{
    if (!image)
        Failure(paramErr, 0);
    Rect bounds;
    image->GetSize(&bounds);
    if (WidthOf(bounds) != Width() || HeightOf(bounds) != Height())
        Failure(paramErr, 0);
}

void CFPImage::CopyFrom8Bit(CGWorld* image)
{
    RequireSizeOf(image);
    float* values = GetBaseAddress();
    CGWLocker locker(image, false);
    const UInt8* base = reinterpret_cast<const UInt8*>(image->GetBaseAddress());
    long rowBytes = image->GetRowBytes();
    for (long y = 0; y < Height(); ++y) {
        // Source rows are rowBytes apart, which may be more than the width, while the floats
        // follow one another without gaps.
        const UInt8* row = base + y * rowBytes;
        for (long x = 0; x < Width(); ++x)
            *values++ = float(255 - row[x]);
    }
}

void CFPImage::CopyFromDeep(CDeepGrayGWorld* image)
{
    RequireSizeOf(image);
    CFPLock lock(*this);
    CGWLocker locker(image, false);
    float* values = GetBaseAddress();
    // Deep samples are read as one unbroken run of 16-bit values and, unlike 8-bit grey, are not
    // inverted.
    const UInt16* deep = reinterpret_cast<const UInt16*>(*image->GetPixels());
    ForPieces(long(pixelCount), [&](long begin, long end) {
        for (long i = begin; i < end; ++i)
            values[i] = float(deep[i]);
    });
}

void CFPImage::CopyFromColour(CGWorld* image, long channel)
{
    RequireSizeOf(image);
    const int component = ComponentOfChannel(channel);
    float* values = GetBaseAddress();
    CGWLocker locker(image, false);
    const UInt8* base = reinterpret_cast<const UInt8*>(image->GetBaseAddress());
    long rowBytes = image->GetRowBytes();
    for (long y = 0; y < Height(); ++y) {
        const UInt8* row = base + y * rowBytes;
        for (long x = 0; x < Width(); ++x)
            *values++ = float(toolbox::ComponentOf(32, toolbox::LoadPixel32(row + x * 4), component));
    }
}

// ---- Copying out ---------------------------------------------------------------------------------------------

void CFPImage::CopyToGWorld(CGWorld* image, long channel)
{
    RequireSizeOf(image);
    if (IsColourGW(image))
        ComponentOfChannel(channel);
    CFPLock lock(*this);
    if (IsDeepGrayGW(image)) {
        CopyToDeep(static_cast<CDeepGrayGWorld*>(image));
    } else if (Is8BitGrayGW(image)) {
        CopyTo8Bit(image);
    } else if (image->GetDepth() == 32) {
        CopyToColour(image, channel);
    } else {
        Rect bounds;
        image->GetSize(&bounds);
        CGWorld colour(&bounds, 32, nullptr, 0);
        // The temporary world starts as a copy of the destination, so the channels not being
        // written survive the copy back.
        colour.Copy(image, srcCopy);
        CopyToColour(&colour, channel);
        image->Copy(&colour, srcCopy);
    }
}

void CFPImage::CopyTo8Bit(CGWorld* image)
{
    RequireSizeOf(image);
    const float* values = GetBaseAddress();
    CGWLocker locker(image, false);
    UInt8* base = reinterpret_cast<UInt8*>(image->GetBaseAddress());
    long rowBytes = image->GetRowBytes();
    for (long y = 0; y < Height(); ++y) {
        UInt8* row = base + y * rowBytes;
        for (long x = 0; x < Width(); ++x)
            row[x] = GreyByteOf(*values++);
    }
}

void CFPImage::CopyToDeep(CDeepGrayGWorld* image)
{
    RequireSizeOf(image);
    {
        CFPLock lock(*this);
        CGWLocker locker(image, false);
        // A bit count outside 1 to 16 is treated as 16. The largest storable value follows from
        // it: 12 bits give 4095, so 5000.0 is stored as 4095.
        long bits = image->GetColourInfo();
        if (bits < 1 || bits > 16)
            bits = 16;
        float top = float((1L << bits) - 1);
        const float* values = GetBaseAddress();
        UInt16* deep = reinterpret_cast<UInt16*>(*image->GetPixels());
        ForPieces(long(pixelCount), [&](long begin, long end) {
            for (long i = begin; i < end; ++i)
                deep[i] = UInt16(ClampAndTruncate(values[i], 0.0f, top));
        });
    }
    // Runs after the inner block has ended, so the locks taken there are already released.
    image->DeepBufferToGWorld();
}

void CFPImage::CopyToColour(CGWorld* image, long channel)
{
    RequireSizeOf(image);
    const int component = ComponentOfChannel(channel);
    const float* values = GetBaseAddress();
    CGWLocker locker(image, false);
    UInt8* base = reinterpret_cast<UInt8*>(image->GetBaseAddress());
    long rowBytes = image->GetRowBytes();
    for (long y = 0; y < Height(); ++y) {
        UInt8* row = base + y * rowBytes;
        for (long x = 0; x < Width(); ++x) {
            const UInt32 value = UInt32(ClampAndTruncate(*values++, 0.0f, 255.0f));
            UInt8* pixel = row + x * 4;
            // Reads the pixel, replaces one component and stores it again, which keeps the other
            // components.
            toolbox::StorePixel32(pixel, toolbox::WithComponent(32, toolbox::LoadPixel32(pixel), component, value));
        }
    }
}

// ---- Arithmetic ----------------------------------------------------------------------------------------------

template <typename Operation> void CFPImage::ForEachValue(Operation operation)
{
    CFPLock lock(*this);
    float* values = GetBaseAddress();
    ForPieces(long(pixelCount), [&](long begin, long end) {
        for (long i = begin; i < end; ++i)
            values[i] = operation(values[i]);
    });
}

template <typename Operation> void CFPImage::CombineWith(const CFPImage* other, Operation operation)
{
    // Both rectangles start at 0, 0, so equal rectangles mean equal sizes. Passing the image
    // itself works: the locks nest, and each index is read before it is written.
    if (!other || !CRect(sizeRect).Equal(other->sizeRect))
        Failure(paramErr, 0);
    CFPLock lock(*this);
    CFPLock otherLock(*other);
    float* values = GetBaseAddress();
    const float* others = other->GetBaseAddress();
    ForPieces(long(pixelCount), [&](long begin, long end) {
        for (long i = begin; i < end; ++i)
            values[i] = operation(values[i], others[i]);
    });
}

void CFPImage::Add(const CFPImage* other)
{
    CombineWith(other, [](float a, float b) { return a + b; });
}

void CFPImage::Subtract(const CFPImage* other)
{
    CombineWith(other, [](float a, float b) { return a - b; });
}

void CFPImage::Multiply(const CFPImage* other)
{
    CombineWith(other, [](float a, float b) { return a * b; });
}

void CFPImage::Divide(const CFPImage* other)
{
    // A zero divisor gives an infinity, or NaN for 0 / 0. When copied out, positive infinity is
    // clamped to the top value and NaN counts as 0.
    CombineWith(other, [](float a, float b) { return a / b; });
}

void CFPImage::ScaleAndSubtract(const CFPImage* other, float factor)
{
    CombineWith(other, [factor](float a, float b) { return a - factor * b; });
}

void CFPImage::Add(double amount)
{
    float f = float(amount);
    ForEachValue([f](float v) { return v + f; });
}

void CFPImage::Multiply(double factor)
{
    float f = float(factor);
    ForEachValue([f](float v) { return v * f; });
}

void CFPImage::Subtract(double amount)
{
    Add(-amount);
}

void CFPImage::Divide(double divisor)
{
    // Multiplies by the reciprocal, so dividing by 4 scales by 0.25; for other divisors the last
    // digit may differ from a true division.
    Multiply(1.0 / divisor);
}

void CFPImage::Offset(float amount)
{
    Add(double(amount));
}

void CFPImage::Scale(float factor)
{
    Multiply(double(factor));
}

void CFPImage::Fill(float value, Rect* area)
{
    CFPLock lock(*this);
    Rect inside = AreaWithin(area);
    float* values = GetBaseAddress();
    for (long y = inside.top; y < inside.bottom; ++y)
        std::fill(values + y * Width() + inside.left, values + y * Width() + inside.right, value);
}

void CFPImage::GetMinMax(float* min, float* max, Rect* area)
{
    CFPLock lock(*this);
    Rect inside = AreaWithin(area);
    const float* values = GetBaseAddress();
    // Starting from a value inside the area makes the result right for images that are wholly
    // negative or wholly positive. Later NaN values are passed over, since comparisons with them
    // are false.
    float lo = values[inside.top * Width() + inside.left];
    float hi = lo;
    for (long y = inside.top; y < inside.bottom; ++y) {
        for (long x = inside.left; x < inside.right; ++x) {
            float v = values[y * Width() + x];
            if (v < lo)
                lo = v;
            if (v > hi)
                hi = v;
        }
    }
    if (min)
        *min = lo;
    if (max)
        *max = hi;
}

// ---- Automatic stretch ---------------------------------------------------------------------------------------

namespace {

typedef std::array<UInt32, kHistogramBins> Histogram;

// Adds a value's bin; values outside the bins (the very top of the range, NaN, infinities) are not counted.
void CountValue(Histogram& histogram, float position, bool rounded)
{
    // Written as a negated test because NaN fails both comparisons and so is turned away too.
    if (!(position >= 0.0f && position < float(kHistogramBins)))
        return;
    // Position 1.6 falls in bin 2 when rounded and bin 1 when truncated. Rounding can also turn
    // 100.6 into 101, which the next test drops.
    long bin = rounded ? std::lroundf(position) : long(position);
    if (bin < kHistogramBins)
        ++histogram[size_t(bin)];
}

// How many bins, walking from first by step (never more than 100 of them), are added before their running
// count reaches limit.
long BinsBelow(const Histogram& histogram, long first, long step, float limit)
{
    UInt32 count = 0;
    long bins = 0;
    // The bin that reaches the limit is included: counts 3, 1, 4 with limit 5 give 3 bins, and
    // limit 0 gives none. Stopping at 100 bins keeps the index inside the array in either
    // direction.
    while (bins < kHistogramBins - 1 && float(count) < limit) {
        count += histogram[size_t(first + bins * step)];
        ++bins;
    }
    return bins;
}

} // namespace

// Shifts and scales the values so that the low end goes to 0 and the high end to range. The
// fractions say what share of the values may be cut off at each end. The area only supplies the
// statistics; the whole image is changed.
void CFPImage::AutoStretch(
    float range, Rect* area, float topFraction, float bottomFraction, float* outScale, float* outOffset)
{
    float lo;
    float hi;
    {
        CFPLock lock(*this);
        GetMinMax(&lo, &hi, area);
        // Equal ends would make the bin width zero, and the positions are divided by it.
        if ((topFraction != 0.0f || bottomFraction != 0.0f) && hi != lo) {
            float width = (hi - lo) / float(kHistogramBins);
            Histogram histogram {};
            const float* values = GetBaseAddress();
            UInt32 counted;
            if (area) {
                Rect inside = AreaWithin(area);
                for (long y = inside.top; y < inside.bottom; ++y)
                    for (long x = inside.left; x < inside.right; ++x)
                        CountValue(histogram, (values[y * Width() + x] - lo) / width, true);
                counted = UInt32(WidthOf(inside) * HeightOf(inside));
            } else {
                for (UInt32 i = 0; i < pixelCount; ++i)
                    CountValue(histogram, (values[i] - lo) / width, false);
                counted = pixelCount;
            }
            // Each end moves inward by whole bins. With values from 0 to 202 a bin is 2 wide; for
            // 1000 values and a bottom fraction of 0.01 the limit is 10, so bins holding 4 and 7
            // move lo to 4.
            lo += float(BinsBelow(histogram, 0, 1, bottomFraction * float(counted))) * width;
            hi -= float(BinsBelow(histogram, kHistogramBins - 1, -1, topFraction * float(counted))) * width;
        }
    }
    float offset = -0.0f;
    // Only a positive low end is shifted down to 0. Otherwise zero stays where it is and negative
    // values remain negative.
    if (lo > 0.0f)
        offset = -lo;
    else
        lo = 0.0f;
    hi = std::max(hi, 0.0f);
    float scale = range / (hi - lo);
    // The shift comes first because scale is worked out for shifted values. Ends 100 and 300 with
    // range 255 give offset -100 and scale 1.275, so 200 becomes 127.5.
    if (offset != 0.0f)
        Offset(offset);
    // With no spread the scale is not applied: a flat positive image ends up as all zeros, and the
    // caller is given infinity as the scale.
    if (scale != 1.0f && hi - lo != 0.0f)
        Scale(scale);
    if (outScale)
        *outScale = hi - lo == 0.0f ? std::numeric_limits<float>::infinity() : scale;
    if (outOffset)
        *outOffset = offset;
}
