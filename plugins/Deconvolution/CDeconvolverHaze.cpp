// The haze image and its removal: neighbours blurred with their kernels and summed, a share of the sum taken from
// the focus plane, the result rescaled and finished.

#include "CDeconvolver.h"
#include "DeconvolutionGlobals.h"

#include "controls/BackgroundWork.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CFPImage.h"
#include "image/CGWorld.h"
#include "image/ImageKinds.h"
#include "imageops/CKernelFilter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

constexpr float kStretchCut = 0.01f; // of the pixels cut off at each end by the automatic contrast
constexpr double kChannelWavelengths[3] = { 6.2e-7, 5.2e-7, 4.56e-7 };

// The significant bits of a deep grey image, 0 for any other.
short DeepBitsOf(CGWorld* image)
{
    // The cast is valid only after the kind test, which therefore has to come first.
    return IsDeepGrayGW(image) ? static_cast<CDeepGrayGWorld*>(image)->GetBitsDepth() : short(0);
}

} // namespace

CFPImage* CDeconvolver::PlaneAsFloat(long plane, long channel)
{
    auto image = std::make_unique<CFPImage>();
    CGWorld* source = LockSourceGW(plane);
    // The pixels are copied, so the source is held only for the copy, and the guard releases it
    // even if the copy fails. The caller owns the image returned.
    ScopeGuard unlock([&] { UnlockSourceGW(plane); });
    image->CopyFromGWorld(source, channel);
    return image.release();
}

void CDeconvolver::AddSideHaze(
    long count, long used, long direction, CPtrArray<CKernelFilter>* kernels, long channel, long progressStart)
{
    for (long k = 1; k <= count; ++k) {
        // Fewer kernels than planes, for example after the range was widened without new kernels,
        // ends in a failure instead of a read past the list.
        CKernelFilter* kernel = k <= kernels->GetNumItems() ? kernels->NthItem(k) : nullptr;
        FailIfNull(kernel);
        // With focus 5 and k = 2, the plane is 3 above or 7 below. When used is 0 but count is 1,
        // there is no neighbour at all and the focus plane stands in for it.
        const long plane = used == 0 ? focusLayer : focusLayer + direction * k;
        std::unique_ptr<CFPImage> source(PlaneAsFloat(plane, channel));
        CFPImage blurred;
        blurred.Copy(source.get());
        {
            // Locked here, so that the filter on the worker only counts the locks.
            source->Lock();
            blurred.Lock();
            ScopeGuard unlock([&] {
                blurred.Unlock();
                source->Unlock();
            });
            RunInBackground(progress, [&] { kernel->ApplyFilter(source.get(), &blurred, nullptr); });
        }
        hazeImage->Add(&blurred);
        // Each side fills half of the stage. With two planes used above, the values are 25 and 50;
        // two below then give 75 and 100. The max avoids a division by zero when the focus plane
        // stands in.
        progress.SetStageProgress(stageBase + 2, progressStart + 50 * k / std::max(used, 1L), false);
        DoYield();
    }
}

void CDeconvolver::CalculateHaze(long channel)
{
    progress.SetStageProgress(stageBase + 2, 0, false);
    progress.SetStageProgress(stageBase + 3, 0, true);
    long nA = usedAbove, nB = usedBelow;
    // Only when both sides are empty, as in a stack of one plane. The members stay 0, which tells
    // AddSideHaze to blur the focus plane itself.
    if (nA == 0 && nB == 0)
        nA = nB = 1;
    Begin();
    try {
        delete hazeImage;
        // Cleared before anything can fail, so that the handler below does not delete the old
        // image a second time.
        hazeImage = nullptr;
        if (!focusLayer)
            Failure(FailureCode(kNoFocusLayer), 0);
        if (filtersAbove->GetNumItems() == 0 && filtersBelow->GetNumItems() == 0)
            Failure(FailureCode(kNoKernels), 0);
        // Copied only to get an image of the right size; the pixels are zeroed at once to start
        // the sum.
        hazeImage = PlaneAsFloat(focusLayer, channel);
        hazeImage->Fill(0.0f, nullptr);
        AddSideHaze(nA, usedAbove, -1, filtersAbove, channel, 0);
        AddSideHaze(nB, usedBelow, 1, filtersBelow, channel, 50);
    } catch (...) {
        // RemoveHaze tests only for null, so a partly summed haze must not be left behind.
        delete hazeImage;
        hazeImage = nullptr;
        busy = false;
        throw;
    }
    busy = false;
}

void CDeconvolver::RemoveHaze(CGWorld* destination, long channel)
{
    progress.SetStageProgress(stageBase + 3, 0, true);
    Begin();
    // Clears busy on every way out, failures included; Abort would otherwise wait for ever.
    ScopeGuard idle([this] { busy = false; });
    if (!hazeImage)
        Failure(FailureCode(kNoHaze), 0);
    if (!focusLayer)
        Failure(FailureCode(kNoFocusLayer), 0);
    short focusBits = 0;
    std::unique_ptr<CFPImage> out;
    {
        CGWorld* source = LockSourceGW(focusLayer);
        ScopeGuard unlock([&] { UnlockSourceGW(focusLayer); });
        focusBits = DeepBitsOf(source);
        out = std::make_unique<CFPImage>();
        out->CopyFromGWorld(source, channel);
    }
    // From here on the work uses the copy, so the source plane is no longer locked while other
    // threads run.
    progress.SetStageProgress(stageBase + 3, 20, false);
    DoYield();
    out->ScaleAndSubtract(hazeImage, float(removal));
    progress.SetStageProgress(stageBase + 3, 70, false);
    DoYield();
    Rescale(out.get(), focusBits);
    if (smooth)
        Smooth(out.get());
    if (shadow)
        Shadow(out.get(), destination);
    // Blanking comes last: a filter run after it would draw the zeros of the border into the
    // picture.
    RemoveBorder(out.get(), border);
    out->CopyToGWorld(destination, channel);
    progress.SetStageProgress(stageBase + 3, 100, false);
}

void CDeconvolver::Rescale(CFPImage* image, short focusBits)
{
    if (!autoContrast) {
        // The offset is added before the gain multiplies: a value of 10 with offset 5 and gain 2
        // becomes 30.
        if (offset != 0.0f)
            image->Offset(offset);
        if (gain != 1.0f)
            image->Scale(gain);
        return;
    }
    Rect area;
    image->GetSizeRect(&area);
    // Pixels in the border will be blanked and must not influence the stretch. With a width of 100
    // and a border of 5, columns 5 to 94 count.
    area.left = short(area.left + border);
    area.top = short(area.top + border);
    area.right = short(area.right - border);
    area.bottom = short(area.bottom - border);
    // A plane no wider than its border is blanked whole: there is nothing to stretch.
    if (area.left >= area.right || area.top >= area.bottom)
        return;
    // The white level follows the focus plane's depth: 12 bits give 4095, and images that are not
    // deep grey use 255.
    const float top = focusBits ? float((1L << focusBits) - 1) : 255.0f;
    // The stretch takes nothing below zero as its low end; a removal larger than the plane leaves most of the
    // result there, so the result is first lifted to start at zero, and the lift joins the offset written back.
    float lowest = 0.0f;
    image->GetMinMax(&lowest, nullptr, &area);
    const float lift = lowest < 0.0f ? -lowest : 0.0f;
    if (lift != 0.0f)
        image->Offset(lift);
    image->AutoStretch(top, &area, kStretchCut, kStretchCut, &gain, &offset);
    // With a lowest value of -40 the lift is 40, and a stretch offset of -3 ends up as 37. The
    // gain and offset members now hold the automatic values, which a later run with fixed contrast
    // will use.
    offset += lift;
}

void CDeconvolver::Smooth(CFPImage* image)
{
    double weights[9];
    // Nine equal weights that sum to 1: each pixel becomes the mean of its 3 x 3 surroundings, and
    // even areas keep their brightness.
    std::fill(std::begin(weights), std::end(weights), 1.0 / 9.0);
    CKernelFilter kernel;
    kernel.SetKernel(weights, 3, 3);
    kernel.ApplyFilter(image, nullptr, nullptr);
}

void CDeconvolver::Shadow(CFPImage* image, CGWorld* destination)
{
    // The weights sum to 0, so an even area of 50 gives -50 - 50 + 100 = 0 and only the bias
    // remains. Differences from the upper and left neighbours show as lighter or darker relief.
    double weights[9] = { 0, -1, 0, -1, 2, 0, 0, 0, 0 };
    CKernelFilter kernel;
    kernel.SetKernel(weights, 3, 3);
    const short bits = DeepBitsOf(destination);
    kernel.SetBias(bits ? double(1L << (bits - 2)) : 128.0);
    kernel.ApplyFilter(image, nullptr, nullptr);
}

void CDeconvolver::RemoveBorder(CFPImage* image, long width)
{
    if (width <= 0)
        return;
    Rect size;
    image->GetSizeRect(&size);
    const long w = size.right - size.left, h = size.bottom - size.top;
    image->Lock();
    ScopeGuard unlock([image] { image->Unlock(); });
    float* values = image->GetBaseAddress();
    for (long y = 0; y < h; ++y) {
        // Rows follow each other without padding, w floats apart.
        float* row = values + y * w;
        // With 100 rows and a width of 5, rows 0 to 4 and 95 to 99 are cleared whole.
        if (y < width || y >= h - width) {
            std::fill(row, row + w, 0.0f);
            continue;
        }
        // The limits matter for an image narrower than the border: with w = 4 and a width of 5,
        // both fills cover exactly the 4 pixels of the row.
        std::fill(row, row + std::min(width, w), 0.0f);
        std::fill(row + std::max(w - width, 0L), row + w, 0.0f);
    }
}

void CDeconvolver::DeconvolveColour(CGWorld* destination)
{
    if (!IsColourGW(destination))
        Failure(paramErr, 0);
    SetupColourProcessStages();
    // Restores the grey layout and stageBase 0 even after a failure, so the next grey run reports
    // to stages 1 to 3 again.
    ScopeGuard grey([this] { SetupMonoProcessStages(); });
    float lowestGain = std::numeric_limits<float>::infinity();
    float lowestOffset = std::numeric_limits<float>::infinity();
    for (long c = 1; c <= 3; ++c) {
        // Gives 0, 3 and 6, so the haze of channel 2 reports to stage 5.
        stageBase = 3 * (c - 1);
        ClearFilters();
        // Must precede MakeFilters, which builds the kernels from it; the haze then needs those
        // kernels, and the removal needs the haze. The wavelength set by the caller is replaced
        // and stays at the last channel's value.
        wavelength = kChannelWavelengths[c - 1];
        MakeFilters();
        CalculateHaze(c);
        RemoveHaze(destination, c);
        if (autoContrast) {
            // RemoveHaze has just overwritten gain and offset with this channel's stretch, so they
            // are collected before the next channel replaces them.
            lowestGain = std::min(lowestGain, gain);
            lowestOffset = std::min(lowestOffset, offset);
        }
    }
    if (autoContrast) {
        // Gains of 1.8, 1.2 and 2.0 leave 1.2. The two minima may come from different channels,
        // and the pixels already written keep their own channel's stretch.
        gain = lowestGain;
        offset = lowestOffset;
    }
}
