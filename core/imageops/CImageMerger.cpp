/*
 * Combines a list of source layers into one destination layer by average, by per-channel maximum
 * or by maximum of deep grey values; Merge picks the path. The average and colour paths share
 * StartAccumulation, Accumulate and FinishMerge: each source is drawn into a 32-bit work image,
 * then combined into an accumulator that is either the destination's own image or a separate one
 * copied back at the end. The deep path works directly on 16-bit values. Sources and destination
 * must be set before Merge, and FreeLayers drops both.
 */
#include "imageops/CImageMerger.h"

#include "foundation/CTimeStamp.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "image/CGWLocker.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "imageops/ImagePixels.h"
#include "views/CDrawingEnvironment.h"

#include <algorithm>
#include <cstring>
#include <memory>

using namespace imageops;

namespace {

constexpr short kAddWithWrap = addOver;
constexpr short kChannelMaximum = addMax;

std::unique_ptr<CGWorld> NewWorkImage(const Rect& bounds)
{
    auto image = std::make_unique<CGWorld>(&bounds, 32, nullptr, 0);
    FailIfNull(image.get());
    return image;
}

void PaintBlack(CGWorld& image)
{
    CGWLocker lock(image, false);
    ImageSize size = SizeOf(image);
    // Each row is cleared over width times 4 bytes only, so any padding at the end of a row is
    // left alone.
    for (long row = 0; row < size.height; ++row)
        std::memset(RowOf<UInt32>(image, row), 0, size_t(size.width) * sizeof(UInt32));
}

// Draws the layer as displayed into the image, bounds to bounds.
void RenderInto(CLayer& layer, CGWorld& image, Rect bounds)
{
    CGWLocker lock(image, true);
    Rect to = bounds;
    layer.Render(&bounds, &to);
}

// Layers drawn through a colour or marker colour rather than read from their image.
bool RendersForAverage(const CLayer& layer)
{
    short type = layer.GetLayerType();
    return type == kMarkerLayer || (type >= kFirstSeparationLayer && type <= kLastSeparationLayer);
}

SInt64 MicrosecondsOf(const CLayer& layer)
{
    // Stays 0 for a layer without a time stamp, which still counts in the divisor of the mean.
    SInt64 value = 0;
    if (CTimeStamp* stamp = layer.GetTimeStamp())
        stamp->GetMicroseconds(&value);
    return value;
}

CDeepGrayGWorld& DeepImageOf(const CLayer& layer, const char* what)
{
    auto deep = dynamic_cast<CDeepGrayGWorld*>(layer.GetImage());
    if (!deep)
        quorvex_assertion_failed(what, __FILE__, __LINE__);
    return *deep;
}

} // namespace

CImageMerger::CImageMerger()
    : srcLayers(nullptr)
    , destLayer(nullptr)
    , mergeMode(0)
{
}

CImageMerger::~CImageMerger()
{
    FreeLayers();
}

void CImageMerger::AddSrcLayer(CLayer* layer)
{
    if (!layer)
        return;
    // The list is made when the first layer is added, so a null list means no sources; Merge and
    // GetNumSrcLayers rely on that.
    if (!srcLayers) {
        srcLayers = new (std::nothrow) CPtrArray<CLayer>();
        FailIfNull(srcLayers);
    }
    srcLayers->Add(layer);
}

void CImageMerger::FreeLayers()
{
    delete srcLayers;
    srcLayers = nullptr;
    destLayer = nullptr;
}

void CImageMerger::SetDestinationLayer(CLayer* layer)
{
    destLayer = layer;
}

short CImageMerger::GetNumSrcLayers() const
{
    return srcLayers ? short(srcLayers->GetNumItems()) : 0;
}

short CImageMerger::Merge(short mode)
{
    mergeMode = mode;
    CDrawingEnvironment environment;
    if (!srcLayers || !destLayer)
        return paramErr;
    // Mode 0 averages even when every layer is deep grey; the depth of the layers decides only
    // between the two other paths.
    if (mode == 0)
        AverageMerge();
    else if (AllDeepGrey())
        DeepMIPMerge();
    else
        RGBMerge();
    return noErr;
}

bool CImageMerger::AllDeepGrey()
{
    if (!destLayer->IsDeepGreyscaleLayer())
        return false;
    for (long i = 1; i <= srcLayers->GetNumItems(); ++i) {
        CLayer* source = srcLayers->NthItem(i);
        QX_ASSERT(source);
        if (!source->IsDeepGreyscaleLayer())
            return false;
    }
    return true;
}

CLayer* CImageMerger::Source(long index) const
{
    CLayer* source = srcLayers->NthItem(index);
    if (!source)
        Failure(memFullErr, 0);
    return source;
}

void CImageMerger::Accumulate(CGWorld& accumulator, CGWorld& work, long index, short mode, bool lockDestination)
{
    // Held by pointer so that the lock is optional yet lasts until the copy is done. AverageMerge
    // asks for it when the accumulator is the destination's image; RGBMerge passes false because
    // it holds that lock over its whole loop.
    std::unique_ptr<CLayerLocker> lock;
    if (lockDestination)
        lock = std::make_unique<CLayerLocker>(destLayer, true);
    Rect bounds;
    work.GetSize(&bounds);
    // The first source overwrites, so the accumulator needs no clearing although it may still hold
    // the destination's old pixels.
    accumulator.CopyIn(&work, &bounds, &bounds, index == 1 ? short(srcCopy) : mode, nullptr);
}

void CImageMerger::FinishMerge(CGWorld* separate, SInt64 timeSum)
{
    if (separate) {
        CLayerLocker lock(destLayer, true);
        Rect bounds;
        separate->GetSize(&bounds);
        destLayer->GetImage()->CopyIn(separate, &bounds, &bounds, srcCopy, nullptr);
    }
    // The stamp is a whole-number mean: sources at 1000 and 3000 microseconds give 2000.
    if (CTimeStamp* stamp = destLayer->GetTimeStamp())
        stamp->SetMicroseconds(timeSum / srcLayers->GetNumItems());
}

// The images of an average or colour merge: the work image, and the accumulator, which is the destination's own
// image when it is 32 bits deep and a separate image otherwise.
struct CImageMerger::Accumulation {
    Rect bounds;
    std::unique_ptr<CGWorld> work;
    std::unique_ptr<CGWorld> separate;
    CGWorld* accumulator;
    SInt64 timeSum = 0;
};

CImageMerger::Accumulation CImageMerger::StartAccumulation() const
{
    // Stops an empty list here, before the weight and the mean time are divided by the number of
    // sources.
    if (srcLayers->GetNumItems() == 0)
        Failure(paramErr, 0);
    Accumulation images;
    destLayer->GetLayerBounds(&images.bounds);
    images.work = NewWorkImage(images.bounds);
    // Sums and maxima are formed in 32 bits whatever the destination's depth. An 8-bit destination
    // gets a separate accumulator, so its pixels are converted once, in FinishMerge, and not after
    // each source.
    if (destLayer->GetImage()->GetDepth() != 32)
        images.separate = NewWorkImage(images.bounds);
    // This points at the image itself and not at the unique_ptr, so it stays valid when the struct
    // is returned.
    images.accumulator = images.separate ? images.separate.get() : destLayer->GetImage();
    return images;
}

void CImageMerger::AverageMerge()
{
    Accumulation images = StartAccumulation();
    long n = srcLayers->GetNumItems();
    // Each source gets an equal share, rounded down so that the shares never total more than
    // 65535: three sources get 21845 each, two get 32767 each, 65534 together.
    UInt16 weight = UInt16(65535 / n);
    RGBColor operand = { weight, weight, weight };
    images.work->SetOperandColour(&operand);
    for (long i = 1; i <= n; ++i) {
        CLayer* source = Source(i);
        {
            CLayerLocker reading(source, false);
            std::unique_ptr<CGWorld> rendered;
            if (RendersForAverage(*source)) {
                rendered = NewWorkImage(images.bounds);
                PaintBlack(*rendered);
                RenderInto(*source, *rendered, images.bounds);
            }
            const CGWorld* image = rendered ? rendered.get() : source->GetImage();
            FailIfNull(image);
            Rect from;
            image->GetSize(&from);
            // The blend mixes the source with what is already in the work image. Over black only
            // the source's weighted share remains; without clearing, part of the previous source
            // would be added again.
            PaintBlack(*images.work);
            images.work->CopyIn(image, &from, &images.bounds, blend, nullptr);
        }
        Accumulate(*images.accumulator, *images.work, i, kAddWithWrap, !images.separate);
        images.timeSum += MicrosecondsOf(*source);
    }
    FinishMerge(images.separate.get(), images.timeSum);
}

void CImageMerger::RGBMerge()
{
    Accumulation images = StartAccumulation();
    {
        // The lock covers the whole loop and ends before FinishMerge, which takes its own when it
        // has a separate accumulator to copy.
        CLayerLocker writing(destLayer, true);
        for (long i = 1; i <= srcLayers->GetNumItems(); ++i) {
            CLayer* source = Source(i);
            {
                CLayerLocker reading(source, false);
                PaintBlack(*images.work);
                RenderInto(*source, *images.work, images.bounds);
            }
            // Each channel keeps its largest value: (200, 0, 0) and (50, 180, 0) give (200, 180,
            // 0).
            Accumulate(*images.accumulator, *images.work, i, kChannelMaximum, false);
            images.timeSum += MicrosecondsOf(*source);
        }
    }
    FinishMerge(images.separate.get(), images.timeSum);
}

void CImageMerger::DeepMIPMerge()
{
    long n = srcLayers->GetNumItems();
    if (n == 0)
        Failure(paramErr, 0);
    CLayerLocker writing(destLayer, true);
    CDeepGrayGWorld& destination = DeepImageOf(*destLayer, "destGW");
    ImageSize size = SizeOf(destination);
    // Every source is read as the destination's number of values: one of another size is refused before the
    // destination changes.
    for (long i = 1; i <= n; ++i) {
        CLayerLocker reading(Source(i), false);
        CDeepGrayGWorld& source = DeepImageOf(*Source(i), "srcGW");
        ImageSize sourceSize = SizeOf(source);
        if (sourceSize.width != size.width || sourceSize.height != size.height)
            Failure(paramErr, 0);
    }
    size_t count = size_t(size.width) * size_t(size.height);
    SInt64 timeSum = 0;
    {
        CGWLocker destinationLock(destination, false);
        UInt16* out = DeepValuesOf(destination);
        // Zero is the smallest deep value, so the first source always replaces it. A pixel with
        // 100, 700 and 300 in three sources goes 0, 100, 700, 700.
        std::fill(out, out + count, UInt16(0));
        for (long i = 1; i <= n; ++i) {
            CLayer* layer = Source(i);
            CLayerLocker reading(layer, false);
            CDeepGrayGWorld& source = DeepImageOf(*layer, "srcGW");
            CGWLocker sourceLock(source, false);
            const UInt16* in = DeepValuesOf(source);
            for (size_t p = 0; p < count; ++p)
                out[p] = std::max(out[p], in[p]);
            timeSum += MicrosecondsOf(*layer);
        }
    }
    if (CTimeStamp* stamp = destLayer->GetTimeStamp())
        stamp->SetMicroseconds(timeSum / n);
    // Comes last, when the deep values are final and the lock taken for writing them has been
    // released.
    destination.DeepBufferToGWorld();
}
