/*
 * Runs the preview as passes of a cooperative thread that share a pending level with the pane's
 * setters. A setter raises the level through SetRecalcStage, which stops the running work, and
 * drops crops that no longer fit. Do then makes missing crops, lets WorkOnLevels step the level
 * down through kernels, haze and removal, and draws the result. The engine works on the same list
 * of crops that the pane owns, so the list is taken from it before the crops are deleted.
 */
#include "CKRVPreview.h"

#include "CDeconvolver.h"

#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "foundation/GraphicsUtilities.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/ImageKinds.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "views/CDrawingEnvironment.h"

#include <algorithm>

namespace {

// This is the total for both sides, 20 pixels each once centred. A pane 200 high gets a crop of
// 240; with a border of 8, Draw trims 9 from each side and 222 remain, enough to fill the pane.
constexpr short kCropMargin = 40;
constexpr long kCopyingStage = 1, kEngineStage = 2;
constexpr long kGreyChannel = 1;
constexpr short kDitheredCopyMode = 64;

} // namespace

TCL_DEFINE_CLASS_INFO(CKRVPreview)

CKRVPreview::CKRVPreview()
    : CThread(0, 0)
{
    CommonInit();
}

CKRVPreview::CKRVPreview(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl,
    short vEncl, SizingOption hSizing, SizingOption vSizing)
    : CLayerPreviewPane(enclosure, supervisor, nullptr, kActualSize, kColourHandCursor, kColourHandCursor, width,
        height, hEncl, vEncl, hSizing, vSizing)
    , CThread(0, 0)
{
    CommonInit();
    mode = kActualSize;
}

CKRVPreview::~CKRVPreview()
{
    if (engine)
        engine->Abort();
    // DoYield clears the request when it acts on it, so it is set again in each round. The yield
    // is what lets the copying thread run and come to its end.
    while (copying) {
        stopRequest = true;
        CThread::Yield(0);
    }
    DisposeScaledGWorlds();
    delete engine;
}

// Pointers are reset without freeing what they point to, so this belongs before any crops, result
// or engine exist.
void CKRVPreview::CommonInit()
{
    CLayerPreviewPane::CommonInit();
    copies = nullptr;
    sourceLayers = nullptr;
    focusLayer = focusInCopies = 0;
    layersAbove = layersBelow = 1;
    engine = nullptr;
    result = nullptr;
    clicking = false;
    stopRequest = false;
    copying = false;
    level = kRecalcEverything;
    // A repeated call finds the stages in place and adds no more.
    if (progress.CountStages() == 0) {
        progress.AddStage();
        progress.AddStage();
    }
    progress.SetStageRange(kCopyingStage, 0, 10);
    progress.SetStageRange(kEngineStage, 10, 100);
}

void CKRVPreview::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    CLayerPreviewPane::IViewTemp(enclosure, supervisor, viewTemplate);
    MakeBufferGWorld();
}

void CKRVPreview::SetDeconvolver(CDeconvolver* newEngine)
{
    Abort();
    if (engine) {
        delete engine;
        SetRecalcStage(kRecalcEverything);
    }
    engine = newEngine;
    progress.SetSubStage(kEngineStage, engine ? engine->GetStagedProcess() : nullptr);
}

void CKRVPreview::SetSourceLayers(CPtrArray<CLayer>* layers)
{
    // The crops were copied from the old list, so they go before it is replaced. The list stays
    // the caller's; nothing here deletes it.
    DisposeScaledGWorlds();
    SetRecalcStage(kRecalcEverything);
    sourceLayers = layers;
}

void CKRVPreview::SetFocusLayer(long n)
{
    // Kernels and everything after them are redone. The crops need no higher level, because Do
    // makes them whenever they are missing.
    SetRecalcStage(kRecalcFilters);
    DisposeScaledGWorlds();
    focusLayer = n;
    // Layers count from 1. A number outside the list is still stored, but the pane then shows no
    // layer.
    const bool inList = sourceLayers && n >= 1 && n <= sourceLayers->GetNumItems();
    SetLayer(inList ? sourceLayers->NthItem(n) : nullptr);
}

void CKRVPreview::SetLayerRange(long above, long below)
{
    SetRecalcStage(kRecalcFilters);
    DisposeScaledGWorlds();
    layersAbove = above;
    layersBelow = below;
}

void CKRVPreview::ForceFilterRecalc()
{
    if (engine)
        engine->ClearFilters();
    SetRecalcStage(kRecalcFilters);
}

void CKRVPreview::SetRecalcStage(long newLevel)
{
    if (newLevel < level)
        return;
    // An equal level passes the test too, so a second change of the same kind restarts the work.
    // The level is set before Abort, which can yield to the thread.
    level = newLevel;
    Abort();
}

OSErr CKRVPreview::Stop()
{
    Abort();
    return CThread::Stop();
}

void CKRVPreview::Abort()
{
    if (engine)
        engine->Abort();
    while (copying) {
        stopRequest = true;
        CThread::Yield(0);
    }
}

void CKRVPreview::DoYield()
{
    CThread::Yield(0);
    // Tested after the yield, since the request is made while other threads run. Clearing it
    // before the failure keeps the next pass from being stopped as well.
    if (stopRequest) {
        stopRequest = false;
        Failure(kCopyingStopped, 0);
    }
}

void CKRVPreview::DiscardCopies()
{
    // The engine must let go of the list before its images are deleted.
    if (engine)
        engine->SetGWorldList(nullptr);
    if (copies) {
        copies->DisposeItems();
        delete copies;
        copies = nullptr;
    }
}

void CKRVPreview::DisposeScaledGWorlds()
{
    Abort();
    DiscardCopies();
    // Without a result, Draw shows the plain layer until the next pass has made one.
    delete result;
    result = nullptr;
}

Rect CKRVPreview::GetCropRect() const
{
    Rect crop { 0, 0, short(height + kCropMargin), short(width + kCropMargin) };
    if (sourceLayers && sourceLayers->GetNumItems() > 0 && sourceLayers->FirstItem()) {
        Rect bounds;
        sourceLayers->FirstItem()->GetLayerBounds(&bounds);
        // Only the layer's size counts here, so its bounds move to the origin like the crop. A
        // pane 300 wide and 200 high on a 256 x 256 layer gives a crop 256 wide and 240 high.
        OffsetRect(&bounds, short(-bounds.left), short(-bounds.top));
        SectRect(&crop, &bounds, &crop);
    }
    return crop;
}

Rect CKRVPreview::GetVisibleRect() const
{
    Rect crop = GetCropRect();
    const Rect shown = GetSourceRect();
    CentreRects(&crop, &shown);
    return crop;
}

CGWorld* CKRVPreview::ImageLike(CLayer* layer, const Rect& size)
{
    // Both callers hold a lock on the layer while its image is read, and they own the new image.
    CGWorld* image = layer->GetImage();
    if (IsDeepGrayGW(image))
        return new CDeepGrayGWorld(&size, static_cast<CDeepGrayGWorld*>(image)->GetBitsDepth(), nullptr, 0);
    if (Is8BitGrayGW(image))
        return new CGWorld(&size, 8, image->GetColours(), 0);
    return new CGWorld(&size, 32, nullptr, 0);
}

void CKRVPreview::MakeScaledGWorlds()
{
    progress.SetStageProgress(kCopyingStage, 0, true);
    if (engine)
        engine->GetStagedProcess()->ResetAllStages();
    const Rect shown = GetSourceRect();
    if (!sourceLayers || sourceLayers->GetNumItems() < 1 || !focusLayer || EmptyRect(&shown))
        return;
    DisposeScaledGWorlds();
    copies = new CPtrArray<CGWorld>;
    // Focus layer 5 with 2 above and 1 below copies planes 3 to 6, and the focus is number 3 among
    // the copies. At the ends of the stack the range is cut: focus 1 starts at plane 1 and is copy
    // 1.
    const long first = std::max(focusLayer - layersAbove, 1L);
    const long last = std::min(focusLayer + layersBelow, sourceLayers->GetNumItems());
    const long count = last - first + 1;
    // This must come after DisposeScaledGWorlds: its Abort loops until copying is false, and this
    // pass would wait for itself forever.
    copying = true;
    focusInCopies = focusLayer - first + 1;
    const Rect from = GetVisibleRect();
    Rect to = GetCropRect();
    try {
        for (long plane = first, k = 1; plane <= last; ++plane, ++k) {
            CLayer* layer = sourceLayers->NthItem(plane);
            FailIfNull(layer);
            {
                CLayerLocker lock(layer, false);
                CGWorld* copy = ImageLike(layer, to);
                // The list takes the copy before it is filled, so DiscardCopies also frees it when
                // CopyIn fails.
                copies->Add(copy);
                copy->CopyIn(layer->GetImage(), &from, &to, 0, nullptr);
                copy->SetStatus(dirtyNotCached);
            }
            progress.SetStageProgress(kCopyingStage, 100 * k / count, false);
            // The yield comes after the lock's scope, so the layer is not held by this lock while
            // other threads run.
            DoYield();
        }
        // The engine receives the list only when all planes are in it.
        if (engine)
            engine->SetGWorldList(copies);
    } catch (...) {
        copying = false;
        // A stopped or failed copying leaves no list behind for the engine: the next pass makes it again.
        DiscardCopies();
        throw;
    }
    copying = false;
}

void CKRVPreview::MakeBufferGWorld()
{
    if (!focusLayer || !sourceLayers || focusLayer > sourceLayers->GetNumItems())
        return;
    CLayer* layer = sourceLayers->NthItem(focusLayer);
    if (!layer)
        return;
    CLayerLocker lock(layer, false);
    delete result;
    // If making the new image fails, no pointer to the deleted one is left.
    result = nullptr;
    result = ImageLike(layer, GetCropRect());
    result->Clear();
}

void CKRVPreview::Lower(long from, long to)
{
    // A change during the step may have raised the level; then it no longer equals from and stays
    // pending. A step begun at 3 does not lower a level that has become 4.
    if (level == from)
        level = to;
}

void CKRVPreview::WorkOnLevels(bool colour)
{
    // For colour, one engine call covers all the steps, so any level above kRedraw runs it whole.
    if (colour) {
        const long at = level;
        if (at > kRedraw) {
            engine->SetFocusLayer(focusInCopies);
            engine->SetLayerRange(layersAbove, layersBelow);
            if (!result)
                MakeBufferGWorld();
            FailIfNull(result);
            engine->DeconvolveColour(result);
            Lower(at, kRedraw);
        }
        return;
    }
    // Level 4 or 5 makes kernels and goes to 3, 3 computes the haze and goes to 2, and 2 removes
    // it and goes to 1. A change that enters at 2 thus reuses both kernels and haze.
    if (const long at = level; at > kRecalcHaze) {
        engine->SetFocusLayer(focusInCopies);
        engine->SetLayerRange(layersAbove, layersBelow);
        engine->MakeFilters();
        Lower(at, kRecalcHaze);
    }
    if (const long at = level; at > kRecalcRemoval) {
        engine->CalculateHaze(kGreyChannel);
        Lower(at, kRecalcRemoval);
    }
    if (const long at = level; at > kRedraw) {
        if (!result)
            MakeBufferGWorld();
        FailIfNull(result);
        {
            CGWLocker lock(*result, false);
            engine->RemoveHaze(result, kGreyChannel);
        }
        result->SetStatus(dirtyNotCached);
        Lower(at, kRedraw);
    }
}

void CKRVPreview::Do()
{
    try {
        if (!copies)
            MakeScaledGWorlds();
        // MakeScaledGWorlds returns without copies when there is no layer, no focus or nothing
        // visible.
        if (!copies)
            return;
        if (!engine || !sourceLayers || !focusLayer || !focusInCopies || GetMode() != kActualSize)
            return;
        CLayer* focus = focusLayer <= sourceLayers->GetNumItems() ? sourceLayers->NthItem(focusLayer) : nullptr;
        FailIfNull(focus);
        bool colour = false;
        // The image is prepared just to learn whether it is colour, and released again before the
        // long work starts.
        if (!focus->PrepareToDrawFromImage())
            return;
        colour = IsColourGW(focus->GetImage());
        focus->FinishDrawing();
        WorkOnLevels(colour);
        if (const long at = level; at > kUpToDate) {
            Prepare(true);
            const Rect pane { 0, 0, height, width };
            Draw(&pane);
            Lower(at, kUpToDate);
            BroadcastChange(kHazePreviewDrawn, nullptr);
        }
    } catch (const CException&) {
        // The pass ends; its level stays pending for the next one.
    }
}

void CKRVPreview::DoClick(Point hitPt, short modifiers, long when)
{
    // While this is set, Draw shows the unprocessed layer; it is reset on failure too, or the
    // result would stay hidden.
    clicking = true;
    try {
        CLayerPreviewPane::DoClick(hitPt, modifiers, when);
    } catch (...) {
        clicking = false;
        throw;
    }
    clicking = false;
    // The drag may have moved the visible part, so crops and haze are redone, while the kernels,
    // which do not depend on position, are kept.
    SetRecalcStage(kRecalcHaze);
    DisposeScaledGWorlds();
}

void CKRVPreview::Draw(const Rect* area)
{
    if (clicking || !result || GetMode() == kFit) {
        CLayerPreviewPane::Draw(area);
        return;
    }
    CDrawingEnvironment environment;
    const RGBColor black { 0, 0, 0 }, white { 0xFFFF, 0xFFFF, 0xFFFF };
    // QuickDraw tints copied pixels with the current colours unless they are black on white.
    RGBForeColor(&black);
    RGBBackColor(&white);
    Rect from;
    result->GetSize(&from);
    // Pixels within the kernels' reach of the crop's edge lack some of their neighbours, so they
    // are cut off, plus one more.
    const short inset = short((engine ? engine->GetBorder() : 0) + 1);
    InsetRect(&from, inset, inset);
    const Rect pane { 0, 0, height, width };
    Rect to = from;
    CentreRects(&to, &pane);
    {
        CGWLocker lock(*result, false);
        result->CopyToCurrent(&from, &to, kDitheredCopyMode, nullptr);
    }
    // These bands are the parts of the pane above, below, left and right of the image. Where the
    // image reaches past the pane, a band turns inside out, counts as empty and is skipped.
    for (const Rect band : { Rect { pane.top, pane.left, to.top, pane.right },
             Rect { to.bottom, pane.left, pane.bottom, pane.right }, Rect { to.top, pane.left, to.bottom, to.left },
             Rect { to.top, to.right, to.bottom, pane.right } })
        if (!EmptyRect(&band))
            EraseRect(&band);
}
