/*
 * Holds the settings a projection works from and turns a depth into the source slice found there.
 * The source is either a list of layers or a list of images; choosing one clears the other, and
 * the first entry gives the size for all. The depth extent follows from the slice count and the
 * spacing, so it is recomputed when either changes. LockSourceGW and UnlockSourceGW belong in
 * pairs with the same z, and the source and spacing must stay unchanged between them.
 */
#include "C3DProjector.h"

#include "foundation/Failure.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/quickdraw/QuickDraw.h"

#include <algorithm>

short gRB = 0;

namespace {

// The first entry of a source list; an empty list or a null first entry fails with gRB.
template <typename Item> const Item* FirstOf(const CPtrArray<Item>* list)
{
    if (!list || list->GetNumItems() < 1 || !list->FirstItem())
        Failure(gRB, 0);
    return list->FirstItem();
}

} // namespace

void C3DProjector::TakeSize(const Rect& bounds, long count)
{
    // The last valid index, not the size: a width of 100 gives 99.
    lastColumn = bounds.right - bounds.left - 1;
    lastRow = bounds.bottom - bounds.top - 1;
    sliceCount = count;
    ComputeDepthExtent();
}

void C3DProjector::ComputeDepthExtent()
{
    // Counts the gaps between slices plus one, with the fraction cut off: 10 slices spaced 2.5
    // apart give 9 * 2.5 + 1 = 23.5, stored as 23.
    depthExtent = long(double(sliceCount - 1) * sliceSpacing + 1.0);
}

void C3DProjector::SetSource(CPtrArray<CLayer>* layers)
{
    sourceImages = nullptr;
    sourceLayers = layers;
    Rect bounds;
    FirstOf(layers)->GetLayerBounds(&bounds);
    TakeSize(bounds, layers->GetNumItems());
}

void C3DProjector::SetSource(CPtrArray<CGWorld>* images)
{
    // The lock methods look at sourceLayers first, so a leftover layer list would be used in place
    // of the images.
    sourceLayers = nullptr;
    sourceImages = images;
    Rect bounds;
    FirstOf(images)->GetSize(&bounds);
    TakeSize(bounds, images->GetNumItems());
}

void C3DProjector::SetSliceSpacing(double spacing)
{
    sliceSpacing = spacing;
    ComputeDepthExtent();
}

void C3DProjector::SetSubsample(long x, long y, long z)
{
    xStep = x;
    yStep = y;
    zStep = z;
}

void C3DProjector::GetSubsample(long* x, long* y, long* z) const
{
    *x = xStep;
    *y = yStep;
    *z = zStep;
}

void C3DProjector::SetYield(long ticks)
{
    yieldInterval = UInt32(ticks);
}

void C3DProjector::SetDepthCue(unsigned char on)
{
    depthCue = on != 0;
}

void C3DProjector::SetVisibleRange(long redMin, long redMax, long greenMin, long greenMax, long blueMin, long blueMax)
{
    // Packs one byte per channel with red highest, so each value must lie within 0 to 255 or it
    // would spill into its neighbour. A green minimum of 16 alone gives 4096. The full range, 0 to
    // 0xFFFFFF, switches windowing off.
    windowMinimum = UInt32(redMin * 65536 + greenMin * 256 + blueMin);
    windowMaximum = UInt32(redMax * 65536 + greenMax * 256 + blueMax);
    windowing = windowMinimum != 0 || windowMaximum != 0xFFFFFF;
}

short C3DProjector::ProjectOne(
    CGWorld*, long, long, long, long, long, long, double, double, double, CProgress*, long, long)
{
    return 0;
}

short C3DProjector::ProjectOneStereo(
    CGWorld*, long, long, long, long, long, long, double, double, double, CProgress*, long, long, long)
{
    return 0;
}

short C3DProjector::ProjectOneWireframe(CGWorld*, long, long, long, long, long, long, double, double, double)
{
    return 0;
}

void C3DProjector::Abort()
{
    // This only leaves a request and returns at once; a caller that needs the frame to be over
    // must wait for it, as MakeBufferGW does.
    abortRequested.store(true, std::memory_order_relaxed);
}

void C3DProjector::ClearToBlack(CGWorld* image)
{
    FailIfNull(image);
    image->Lock();
    GWorldPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    image->SetPortToGW(&savedPort, &savedDevice);
    const RGBColor white = { 0xFFFF, 0xFFFF, 0xFFFF }, black = { 0, 0, 0 };
    RGBBackColor(&white);
    RGBForeColor(&black);
    // PaintRect fills with the current pen pattern and mode, so the pen is reset to get solid
    // black.
    PenNormal();
    Rect bounds;
    image->GetSize(&bounds);
    PaintRect(&bounds);
    SetGWorld(savedPort, savedDevice);
    image->Unlock();
}

long C3DProjector::SliceIndexOf(long z) const
{
    // Indices start at 1 and fractions are cut off: with a spacing of 2.5, z = 2 gives 1.8 and
    // slice 1, while z = 3 gives 2.2 and slice 2. Depths outside the stack use the nearest end
    // slice, and the inner max keeps the clamp's limits in order when there are no slices.
    const long index = long(double(z) / sliceSpacing + 1.0);
    return std::clamp(index, 1L, std::max(sliceCount, 1L));
}

CGWorld* C3DProjector::LockSourceGW(long z)
{
    const long index = SliceIndexOf(z);
    if (sourceLayers) {
        // sliceCount was taken in SetSource, so the index is checked again in case the list has
        // become shorter.
        CLayer* layer = index <= sourceLayers->GetNumItems() ? sourceLayers->NthItem(index) : nullptr;
        if (!layer || !layer->PrepareToDrawFromImage())
            Failure(memFullErr, 0);
        if (!layer->GetImage()) {
            // The caller gets a failure and no image, so it will not unlock; the preparation has
            // to be undone here.
            layer->FinishDrawing();
            Failure(memFullErr, 0);
        }
        return layer->GetImage();
    }
    CGWorld* image = sourceImages && index <= sourceImages->GetNumItems() ? sourceImages->NthItem(index) : nullptr;
    if (!image)
        Failure(memFullErr, 0);
    image->Lock();
    return image;
}

void C3DProjector::UnlockSourceGW(long z)
{
    // The slice is worked out again from z, as nothing records which one was locked.
    const long index = SliceIndexOf(z);
    if (sourceLayers) {
        if (CLayer* layer = index <= sourceLayers->GetNumItems() ? sourceLayers->NthItem(index) : nullptr)
            layer->FinishDrawing();
        return;
    }
    CGWorld* image = sourceImages && index <= sourceImages->GetNumItems() ? sourceImages->NthItem(index) : nullptr;
    if (!image)
        Failure(memFullErr, 0);
    image->Unlock();
}
