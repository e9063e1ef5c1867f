/*
 * Holds the engine's settings and its access to the stack, and the stop handshake that the longer
 * steps share. The stack is either a layer list or an image list, and LockSourceGW and
 * UnlockSourceGW hide which one is set, so they must be called in pairs for the same plane. A step
 * calls Begin, then DoYield at intervals; Abort raises a flag that DoYield turns into a failure,
 * and the step clears busy as it unwinds. Progress is laid out as three stages per channel, with
 * stageBase choosing the group in use.
 */
#include "CDeconvolver.h"

#include "DeconvolutionGlobals.h"

#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "image/CFPImage.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "imageops/CKernelFilter.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/base/Clock.h"

namespace {

constexpr long kStageCount = 9;
constexpr long kGreyStageNames = 2, kColourStageNames = 3;

// The layer's depth, reading its image first when that has not happened yet.
short DepthOf(CLayer* layer)
{
    // Only a successful prepare is matched by FinishDrawing. After a failed one the answer is
    // whatever depth the layer still reports.
    if (layer->GetLayerDepth() == 0 && layer->PrepareToDrawFromImage())
        layer->FinishDrawing();
    return layer->GetLayerDepth();
}

// The stage names are only shown: a run without the plug-in's resources goes on unnamed.
void LoadStageNames(CStagedProcess& progress, long list)
{
    CPlugLoader own;
    try {
        progress.LoadProgressStrings(short(gRB + list));
    } catch (const CException&) {
    }
}

} // namespace

CDeconvolver::CDeconvolver()
    : filtersAbove(new CPtrArray<CKernelFilter>)
    , filtersBelow(new CPtrArray<CKernelFilter>)
{
    // Three stages for each of three colour channels. They must exist before the setup call below,
    // which addresses them by number from 1 to 9.
    for (long stage = 0; stage < kStageCount; ++stage)
        progress.AddStage();
    SetupMonoProcessStages();
}

CDeconvolver::~CDeconvolver()
{
    delete hazeImage;
    // The kernels go before the arrays that list them. The layer and image lists are left alone,
    // since they belong to the caller.
    DisposeFilters(filtersAbove);
    DisposeFilters(filtersBelow);
    delete filtersAbove;
    delete filtersBelow;
}

long CDeconvolver::FailureCode(long offset) const
{
    return gRB + offset;
}

void CDeconvolver::SetLayerList(CPtrArray<CLayer>* layers)
{
    layerList = layers;
    imageList = nullptr;
}

void CDeconvolver::SetGWorldList(CPtrArray<CGWorld>* images)
{
    imageList = images;
    layerList = nullptr;
}

long CDeconvolver::GetLayerCount() const
{
    if (layerList)
        return layerList->GetNumItems();
    return imageList ? imageList->GetNumItems() : 0;
}

void CDeconvolver::SetLayerRange(long above, long below)
{
    layersAbove = above;
    layersBelow = below;
    // Focus 0 means that none is set; otherwise setting the same plane again recomputes the used
    // counts from the new range.
    if (focusLayer)
        SetFocusLayer(focusLayer);
}

void CDeconvolver::SetFocusLayer(long n)
{
    if (!layerList && !imageList)
        Failure(FailureCode(kNoStack), 0);
    focusLayer = n;
    // The counts are cut at the ends of the stack. With 10 planes, focus 2 and a range of 3 on
    // both sides, this gives min(1, 3) = 1 above and min(8, 3) = 3 below.
    usedAbove = std::min(n - 1, layersAbove);
    usedBelow = std::min(GetLayerCount() - n, layersBelow);
}

void CDeconvolver::Begin()
{
    // A request left over from an earlier run would otherwise end this one at its first DoYield.
    abortRequest = false;
    busy = true;
}

void CDeconvolver::Abort()
{
    abortRequest = true;
    // The step can clear busy only when its own thread gets time, so this loop has to yield, and
    // it must not run on the thread that is working.
    while (busy)
        CThread::Yield(0);
}

void CDeconvolver::DoYield()
{
    const UInt32 now = TickCount();
    if (now > nextYield) {
        nextYield = now + UInt32(kYieldPeriod);
        CThread::Yield(0);
        // On the main thread a progress window follows the engine: it serves its events and hears a Stop.
        if (CThread::IsMainThread())
            progress.BroadcastValue();
    }
    // Tested on every call, not only when the period has passed, and after the yield, so that a
    // request made during the yield takes effect at once.
    if (abortRequest)
        Failure(FailureCode(kAborted), 0);
}

CGWorld* CDeconvolver::LockSourceGW(long plane)
{
    if (!layerList && !imageList)
        Failure(FailureCode(kNoStack), 0);
    if (plane < 1 || plane > GetLayerCount())
        Failure(memFullErr, 0);
    if (layerList) {
        CLayer* layer = layerList->NthItem(plane);
        FailIfNull(layer);
        if (!layer->PrepareToDrawFromImage())
            Failure(memFullErr, 0);
        CGWorld* image = layer->GetImage();
        if (!image) {
            // The caller gets no image and so will not unlock this plane; the prepare has to be
            // balanced here before failing.
            layer->FinishDrawing();
            Failure(memFullErr, 0);
        }
        return image;
    }
    CGWorld* image = imageList->NthItem(plane);
    FailIfNull(image);
    image->Lock();
    return image;
}

void CDeconvolver::UnlockSourceGW(long plane)
{
    if (!layerList && !imageList)
        Failure(FailureCode(kNoStack), 0);
    if (layerList) {
        // For layers, a plane outside the list is passed over silently, whereas the image branch
        // below fails on it.
        if (plane >= 1 && plane <= layerList->GetNumItems())
            if (CLayer* layer = layerList->NthItem(plane))
                layer->FinishDrawing();
        return;
    }
    if (plane < 1 || plane > imageList->GetNumItems() || !imageList->NthItem(plane))
        Failure(memFullErr, 0);
    imageList->NthItem(plane)->Unlock();
}

CPtrArray<CLayer>* CDeconvolver::MakeLayerList(CLayerManager* manager, CLayer* reference)
{
    auto* layers = new CPtrArray<CLayer>;
    try {
        if (!reference)
            reference = manager->GetTopLayer();
        // A manager without layers gives an empty list, not a failure. The caller owns the list
        // but not the layers in it.
        if (!reference)
            return layers;
        const short key = DepthOf(reference);
        for (CLayer* layer = manager->GetLayerBelow(nullptr, 1); layer; layer = manager->GetLayerBelow(layer, 1))
            if (DepthOf(layer) == key)
                layers->Add(layer);
    } catch (...) {
        delete layers;
        throw;
    }
    return layers;
}

void CDeconvolver::SetupMonoProcessStages()
{
    progress.SetStageRange(1, 0, 80);
    progress.SetStageRange(2, 80, 95);
    progress.SetStageRange(3, 95, 100);
    // Grey runs use three stages only. The other six are squeezed to an empty range at the end so
    // that they add nothing to the bar.
    for (long stage = 4; stage <= kStageCount; ++stage) {
        progress.SetStageRange(stage, 100, 100);
        progress.SetStageProgress(stage, 0, true);
    }
    stageBase = 0;
    LoadStageNames(progress, kGreyStageNames);
}

void CDeconvolver::SetupColourProcessStages()
{
    for (long c = 0; c < 3; ++c) {
        // Channel c = 1 gets 33 to 59 for its kernels, 59 to 64 for the haze and 64 to 66 for the
        // removal. DeconvolveColour sets stageBase to match.
        progress.SetStageRange(3 * c + 1, 33 * c, 33 * c + 26);
        progress.SetStageRange(3 * c + 2, 33 * c + 26, 33 * c + 31);
        progress.SetStageRange(3 * c + 3, 33 * c + 31, 33 * c + 33);
    }
    LoadStageNames(progress, kColourStageNames);
}
