/*
 * Counts how often each pixel value occurs inside a region and turns the counts into samples for a
 * graph. Sample runs the steps in a fixed order: SetUpSamples makes the samples and their cleared
 * bins for the image type, Count fills the bins row by row, and FinishSamples copies them into the
 * samples and frees them. The bins and the sample pointers are members used only during such a
 * run, so one object must not run two at once. The region stays for further images until
 * SampleThis replaces it.
 */
#include "documents/CImageHistogramSample.h"

#include "documents/CImageSampleLinear.h"
#include "documents/CImageSampleList.h"
#include "foundation/CRect.h"
#include "foundation/Failure.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/RegionSpans.h"
#include "toolbox/base/PixelComponents.h"
#include "toolbox/quickdraw/Regions.h"

#include <algorithm>
#include <memory>

namespace {

constexpr RGBColor kBlack { 0, 0, 0 };
constexpr RGBColor kRed { 0xFFFF, 0, 0 };
constexpr RGBColor kGreen { 0, 0xFFFF, 0 };
constexpr RGBColor kBlue { 0, 0, 0xFFFF };
constexpr short kListBlockSize = 3;

enum ImageType : short {
    kType1Bit = 1,
    kType2Bit = 2,
    kType4BitGrey = 3,
    kType4BitIndexed = 4,
    kType8BitGrey = 5,
    kType8BitIndexed = 6,
    kType16BitColour = 7,
    kType32BitColour = 8,
    kTypeFirstDeep = 9,
    kTypeLastDeepRun = 14,
    kTypeDeep16 = 16
};

// For deep types the type number is also the number of bits per pixel, which SetUpSamples relies
// on. 15 is not among them.
bool IsDeepType(short type)
{
    return (type >= kTypeFirstDeep && type <= kTypeLastDeepRun) || type == kTypeDeep16;
}

using Bins = std::vector<UInt32>;

// One counting function per pixel layout; each counts the pixels first .. end - 1 of a row.
void CountBits(const UInt8* row, long first, long end, Bins* bins)
{
    UInt32* counts = bins[0].data();
    // The leftmost pixel is the highest bit: pixel 10 is in byte 1 under mask 0x20.
    for (long c = first; c < end; ++c)
        ++counts[(row[c >> 3] & (0x80 >> (c & 7))) ? 1 : 0];
}

void CountNibbles(const UInt8* row, long first, long end, Bins* bins)
{
    UInt32* counts = bins[0].data();
    // Even pixels are in the high half of a byte, odd ones in the low half: pixel 5 is the low
    // half of byte 2.
    for (long c = first; c < end; ++c)
        ++counts[(c & 1) ? (row[c >> 1] & 0x0F) : (row[c >> 1] >> 4)];
}

void CountBytes(const UInt8* row, long first, long end, Bins* bins)
{
    UInt32* counts = bins[0].data();
    for (long c = first; c < end; ++c)
        ++counts[row[c]];
}

void Count555(const UInt8* row, long first, long end, Bins* bins)
{
    const auto* pixels = reinterpret_cast<const UInt16*>(row);
    for (long c = first; c < end; ++c) {
        const unsigned r = toolbox::Red16(pixels[c]), g = toolbox::Green16(pixels[c]), b = toolbox::Blue16(pixels[c]);
        // Luminance is the plain average of the three components, so it never exceeds the largest
        // of them and fits the same number of bins. The bin order must match the samples made in
        // SetUpSamples.
        ++bins[0][(r + g + b) / 3];
        ++bins[1][r];
        ++bins[2][g];
        ++bins[3][b];
    }
}

void Count888(const UInt8* row, long first, long end, Bins* bins)
{
    const auto* pixels = reinterpret_cast<const UInt32*>(row);
    UInt32 *luminance = bins[0].data(), *red = bins[1].data(), *green = bins[2].data(), *blue = bins[3].data();
    for (long c = first; c < end; ++c) {
        const unsigned r = toolbox::Red32(pixels[c]), g = toolbox::Green32(pixels[c]), b = toolbox::Blue32(pixels[c]);
        ++luminance[(r + g + b) / 3];
        ++red[r];
        ++green[g];
        ++blue[b];
    }
}

// Values at or above 2^bits come only from damaged files: they count in the top bin.
void CountDeep(const UInt8* row, long first, long end, Bins* bins)
{
    const auto* values = reinterpret_cast<const UInt16*>(row);
    UInt32* counts = bins[0].data();
    const UInt32 top = UInt32(bins[0].size() - 1);
    for (long c = first; c < end; ++c)
        ++counts[std::min<UInt32>(values[c], top)];
}

using CountRow = void (*)(const UInt8*, long, long, Bins*);

CountRow CounterFor(short type)
{
    switch (type) {
    case kType1Bit:
        return CountBits;
    case kType4BitGrey:
    case kType4BitIndexed:
        return CountNibbles;
    case kType8BitGrey:
    case kType8BitIndexed:
        return CountBytes;
    case kType16BitColour:
        return Count555;
    case kType32BitColour:
        return Count888;
    default:
        // Only deep types arrive here, since SetUpSamples has already turned away the types
        // without a counter, such as kType2Bit.
        return CountDeep;
    }
}

} // namespace

CImageHistogramSample::CImageHistogramSample()
    : samples {}
    , sampleRgn(nullptr)
{
}

CImageHistogramSample::CImageHistogramSample(RgnHandle region)
    : CImageHistogramSample()
{
    SampleThis(region);
}

CImageHistogramSample::CImageHistogramSample(const Rect& area)
    : CImageHistogramSample()
{
    toolbox::OwnedRegion region;
    if (!region)
        Failure(memFullErr, 0);
    RectRgn(region.get(), &area);
    SampleThis(region.get());
}

CImageHistogramSample::~CImageHistogramSample() = default;

void CImageHistogramSample::SampleThis(RgnHandle region)
{
    // The old region goes first, so a null or empty argument, or a failure below, leaves nothing
    // to sample.
    sampleRgn = toolbox::OwnedRegion(nullptr);
    if (!region || EmptyRgn(region))
        return;
    toolbox::OwnedRegion copy;
    if (!copy)
        Failure(memFullErr, 0);
    CopyRgn(region, copy.get());
    sampleRgn = std::move(copy);
}

bool CImageHistogramSample::Empty() const
{
    return !sampleRgn;
}

void CImageHistogramSample::AddSample(CImageSampleList* list, int i, int bits, const RGBColor& colour, const char* name)
{
    // The pointer owns the sample until the list has taken it, so a failure in between does not
    // leak it. After that samples[i] merely refers to it, and is valid only as long as the list
    // keeps the sample.
    auto sample = std::make_unique<CImageSampleLinear>();
    sample->SetColour(&colour);
    sample->SetResolution(1 << bits);
    sample->SetName(CBetterString(name));
    bins[i].assign(size_t(1) << bits, 0);
    samples[i] = sample.get();
    list->Add(sample.get());
    sample.release();
}

bool CImageHistogramSample::SetUpSamples(CImageSampleList* list, short type)
{
    std::fill(std::begin(samples), std::end(samples), nullptr);
    // Swapping with a temporary vector also gives back the memory, which clear() need not do.
    for (Bins& counts : bins)
        Bins().swap(counts);
    switch (type) {
    case kType1Bit:
        AddSample(list, 0, 1, kBlack, "I:");
        return true;
    case kType4BitGrey:
    case kType4BitIndexed:
        AddSample(list, 0, 4, kBlack, "I:");
        return true;
    case kType8BitGrey:
    case kType8BitIndexed:
        AddSample(list, 0, 8, kBlack, "I:");
        return true;
    case kType16BitColour:
    case kType32BitColour: {
        int bits = type == kType16BitColour ? 5 : 8;
        AddSample(list, 0, bits, kBlack, "L:");
        AddSample(list, 1, bits, kRed, "R:");
        AddSample(list, 2, bits, kGreen, "G:");
        AddSample(list, 3, bits, kBlue, "B:");
        return true;
    }
    default:
        if (!IsDeepType(type))
            return false;
        // The type serves as the bit count: type 12 gets 4096 bins.
        AddSample(list, 0, type, kBlack, "L:");
        return true;
    }
}

// Needs a non-empty region and bins already made for this type, as the counting functions index
// them without checking.
void CImageHistogramSample::Count(const CGWorld* image, short type)
{
    // Keeps the pixels locked while the raw base address is in use.
    CGWLocker locker(image, false);
    CRect bounds;
    image->GetSize(&bounds);
    const UInt8* base;
    long rowBytes;
    if (IsDeepType(type)) {
        const auto* deep = static_cast<const CDeepGrayGWorld*>(image);
        base = reinterpret_cast<const UInt8*>(*deep->GetPixels());
        rowBytes = deep->GetDeepRowBytes();
    } else {
        base = reinterpret_cast<const UInt8*>(image->GetBaseAddress());
        rowBytes = image->GetRowBytes();
    }
    CountRow count = CounterFor(type);
    ForEachSpanWithin(sampleRgn.get(), bounds, [&](int v, int left, int right) {
        count(base + (v - bounds.top) * rowBytes, left - bounds.left, right - bounds.left, bins);
    });
}

void CImageHistogramSample::FinishSamples(int used)
{
    int largest = 0;
    for (int i = 0; i < used; ++i) {
        const Bins& counts = bins[i];
        // Counts are unsigned 32-bit but samples take int, so larger counts stop at 0x7FFFFFFF
        // instead of turning negative.
        for (long index = long(counts.size()) - 1; index >= 0; --index)
            samples[i]->SetValue(int(index), int(std::min<UInt32>(counts[size_t(index)], 0x7FFFFFFF)));
        Bins().swap(bins[i]);
        samples[i]->CalcStats(CImageSampleLinear::kStatsWithoutModalAndMedian);
        largest = std::max(largest, samples[i]->GetMax());
    }
    // All samples get the same top value so that their curves share one scale: maxima of 500, 800
    // and 300 all become 800. This needs a second loop, as the largest is known only after the
    // first.
    for (int i = 0; i < used; ++i)
        samples[i]->SetMaxValue(largest);
}

CImageSampleList* CImageHistogramSample::Sample(const CGWorld* image)
{
    FailIfNull(image);
    // The list is owned here until it is released to the caller, so an exception in a later step
    // frees it with its samples.
    auto list = std::make_unique<CImageSampleList>(kListBlockSize);
    if (Empty())
        return list.release();
    const short type = image->GetQuorvexType();
    if (!SetUpSamples(list.get(), type))
        return list.release();
    Count(image, type);
    // The list was new, so its item count is the number of samples and bins in use.
    FinishSamples(int(list->GetNumItems()));
    return list.release();
}
