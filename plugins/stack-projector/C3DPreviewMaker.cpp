/*
 * Runs a C3DProjector from a cooperative thread and shows what it draws. A pass of Do builds the
 * reduced images if they or the buffer are lacking, advances the angles, renders into buffer and
 * copies the result to display. Setters can run whenever that thread yields, so they change the
 * shared angles and frame number directly and leave cycleRestarted for Do to find. The flags
 * inPass and rendering tell other code how long it must keep yielding before it may free what a
 * pass is using.
 */
#include "C3DPreviewMaker.h"

#include "C3DProjector.h"
#include "ProjectionSetup.h"

#include "documents/CGWorldPreviewPane.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/quickdraw/Icons.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "views/Scale2Rects.h"

namespace {

constexpr short kGreyTable = 40;
constexpr long kStereoAngle = 2;
constexpr long kYieldTicks = 1;
constexpr short kBusySide = 16;
constexpr long kBusyPhases = 8;
constexpr short kBusyIcons = 10;

CGWorld* NewImage(const Rect& bounds, bool grey)
{
    if (!grey)
        return new CGWorld(&bounds, 32, nullptr, 0);
    CTabHandle table = GetCTable(kGreyTable);
    if (!table)
        projection::FailMissingResource();
    // The guard frees the table on return and also when making the image throws.
    ScopeGuard dispose([table] { DisposeCTable(table); });
    return new CGWorld(&bounds, 8, table, 0);
}

} // namespace

C3DPreviewMaker::C3DPreviewMaker(CGWorldPreviewPane* previewPane, std::unique_ptr<CPtrArray<CLayer>> layerList,
    const Rect& frameRect, C3DProjector* renderer)
    : CThread(kPassPeriod, 0)
    , projector(renderer)
    , pane(previewPane)
    , layers(std::move(layerList))
    , frame(frameRect)
{
    FailIfNull(projector);
    display = NewImage(frame, false);
    display->Clear();
    display->Invert(nullptr, true);
    if (pane)
        pane->SetGWorld(display);
    projector->SetDepthCue(false);
    projector->SetSliceSpacing(1.0);
    // allGrey is still false here, so this first buffer is 32-bit; BuildGWList makes it again once
    // it knows whether the layers are grey.
    MakeBufferGW();
    projector->SetYield(kYieldTicks);
}

C3DPreviewMaker::~C3DPreviewMaker()
{
    // A pass may be using the projector, the buffer and the reduced images, so it has to be over
    // before any of them is freed. The pane likewise lets go of display before that is deleted.
    EndThread();
    if (pane)
        pane->SetGWorld(nullptr);
    delete projector;
    delete display;
    delete buffer;
    DropReducedImages();
}

// ---- Settings ------------------------------------------------------------------------------------------------------

void C3DPreviewMaker::SetStart(long x, long y, long z)
{
    // Setting the same angles again must neither restart the cycle nor abort a good frame.
    if (x == start[0] && y == start[1] && z == start[2])
        return;
    start[0] = current[0] = x;
    start[1] = current[1] = y;
    start[2] = current[2] = z;
    frameNumber = 1;
    // Tells a pass that is in the middle of rendering not to count its frame, which would move the
    // new cycle on from frame 1.
    cycleRestarted = true;
    projector->Abort();
}

void C3DPreviewMaker::SetIncrement(long x, long y, long z)
{
    if (x == increment[0] && y == increment[1] && z == increment[2])
        return;
    increment[0] = x;
    increment[1] = y;
    increment[2] = z;
    frameNumber = 1;
    // New increments restart the turn from the start angles, so that the cycle again consists of
    // equal steps from one origin.
    std::copy(std::begin(start), std::end(start), current);
    cycleRestarted = true;
    projector->Abort();
}

void C3DPreviewMaker::SetFrameCount(long n)
{
    // No abort is needed, since Do reads the count only after a frame has been rendered.
    frameCount = n;
}

void C3DPreviewMaker::SetSliceSpacing(double spacing)
{
    sliceSpacing = spacing;
    projector->SetSliceSpacing(spacing);
    projector->Abort();
}

void C3DPreviewMaker::SetQuality(long q)
{
    quality = q;
    // Wireframe leaves the subsampling as it was, because RenderFrame then takes a separate
    // projector call.
    if (q == kFullQuality)
        projector->SetSubsample(1, 1, projection::DepthStep(fillGaps, sliceSpacing, 1));
    else if (q == kHalfQuality)
        projector->SetSubsample(2, 2, projection::DepthStep(fillGaps, sliceSpacing, 2));
    projector->Abort();
}

void C3DPreviewMaker::SetInterpolation(unsigned char on)
{
    fillGaps = on != 0;
    // The depth step depends on fillGaps, so the current quality is applied again to recompute it;
    // this also aborts the frame.
    SetQuality(quality);
}

void C3DPreviewMaker::SetStereo(unsigned char on)
{
    stereo = on != 0;
    // MakeBufferGW reads stereo to choose the depth, so the flag has to be set first.
    MakeBufferGW();
}

void C3DPreviewMaker::SetDepthCue(unsigned char on)
{
    projector->SetDepthCue(on);
}

void C3DPreviewMaker::SetVisibleRange(
    long redMin, long redMax, long greenMin, long greenMax, long blueMin, long blueMax)
{
    projector->SetVisibleRange(redMin, redMax, greenMin, greenMax, blueMin, blueMax);
}

void C3DPreviewMaker::SetScaling(double x, double y, double z)
{
    scale[0] = x;
    scale[1] = y;
    scale[2] = z;
}

void C3DPreviewMaker::GetPosition(long* x, long* y, long* z) const
{
    *x = current[0];
    *y = current[1];
    *z = current[2];
}

// ---- Images --------------------------------------------------------------------------------------------------------

void C3DPreviewMaker::MakeBufferGW()
{
    // The abort comes before the wait below, which would otherwise last for the rest of the frame.
    // BuildGWList also calls this from inside a pass; that works because the loop waits on
    // rendering, which is false then, whereas waiting on inPass would never end.
    projector->Abort();
    if (buffer) {
        // A frame being rendered into it ends first (it heard the abort).
        while (rendering)
            CThread::Yield(0);
        delete buffer;
        buffer = nullptr;
    }
    try {
        buffer = NewImage(frame, allGrey && !stereo);
    } catch (const CException&) {
        // Without a buffer Do gives up the pass, and the next pass calls BuildGWList to try again.
        buffer = nullptr;
    }
}

void C3DPreviewMaker::DropReducedImages()
{
    if (!reduced)
        return;
    reduced->DisposeItems();
    reduced.reset();
}

void C3DPreviewMaker::YieldUnlessStopping()
{
    CThread::Yield(0);
    // A stop while the images are built ends the pass; the next run builds them again.
    if (itsDone)
        Failure(userCanceledErr, 0);
}

void C3DPreviewMaker::BuildGWList()
{
    auto list = std::make_unique<CPtrArray<CGWorld>>();
    // Frees the images made so far if a step fails or the thread is being stopped. Once the list
    // has been moved into reduced, the pointer is null and the guard does nothing.
    ScopeGuard drop([&list] {
        if (list)
            list->DisposeItems();
    });
    bool grey = true;
    CLayer* first = layers && !layers->IsEmpty() ? layers->FirstItem() : nullptr;
    if (!first)
        Failure(memFullErr, 0);
    Rect source;
    first->GetLayerBounds(&source);
    Rect shown;
    display->GetSize(&shown);
    Rect scaled = source;
    BetterScale2Rects(&scaled, &shown);
    // Greyness is settled before any image is made because all of them share one depth: a single
    // coloured layer makes the whole set 32-bit, and the search ends there.
    for (long i = 1; i <= layers->GetNumItems() && grey; ++i) {
        grey = projection::IsGreyLayer(layers->NthItem(i));
        ShowBusy();
        YieldUnlessStopping();
    }
    for (long i = 1; i <= layers->GetNumItems(); ++i) {
        CLayer* layer = layers->NthItem(i);
        CGWorld* image = NewImage(scaled, grey);
        // Added before the copying starts, so that the guard above owns it should the copy fail. A
        // layer that cannot be prepared still keeps its entry, and positions in the list go on
        // matching those of the layers.
        list->Add(image);
        if (layer->PrepareToDrawFromImage()) {
            ScopeGuard finish([layer] { layer->FinishDrawing(); });
            image->Lock();
            ScopeGuard unlock([image] { image->Unlock(); });
            image->CopyIn(layer->GetImage(), &source, &scaled, srcCopy | ditherCopy, nullptr);
            image->SetStatus(dirtyNotCached);
        }
        ShowBusy();
        YieldUnlessStopping();
    }
    // Stored before MakeBufferGW, which reads it. The old images are dropped only now that the
    // full new set exists, and the projector is given the new list last.
    allGrey = grey;
    DropReducedImages();
    reduced = std::move(list);
    MakeBufferGW();
    projector->SetSource(reduced.get());
}

void C3DPreviewMaker::ShowBusy()
{
    if (!pane)
        return;
    short width = 0, height = 0;
    pane->GetLengths(&width, &height);
    // The bottom right corner of the pane: 200 wide and 100 high gives top 84, left 184, bottom
    // 100, right 200.
    const Rect r = { short(height - kBusySide), short(width - kBusySide), height, width };
    pane->Prepare(true);
    pane->Draw(&r);
    // The phase runs from 0 to 7 and wraps, so the icons used are gRB + 10 to gRB + 17.
    if (CIconHandle icon = GetCIcon(short(gRB + kBusyIcons + busyPhase))) {
        PlotCIconHandle(&r, kAlignNone, kTransformNone, icon);
        DisposeCIcon(icon);
    }
    busyPhase = (busyPhase + 1) % kBusyPhases;
}

// ---- The thread ----------------------------------------------------------------------------------------------------

short C3DPreviewMaker::RenderFrame()
{
    rendering = true;
    // Guards run in reverse order, so the buffer is unlocked before rendering turns false and
    // MakeBufferGW cannot delete it while it is locked.
    ScopeGuard done([this] { rendering = false; });
    buffer->Lock();
    ScopeGuard unlock([this] { buffer->Unlock(); });
    try {
        if (quality == kWireframe)
            return projector->ProjectOneWireframe(
                buffer, 0, 0, 0, current[0], current[1], current[2], scale[0], scale[1], scale[2]);
        if (stereo)
            return projector->ProjectOneStereo(buffer, 0, 0, 0, current[0], current[1], current[2], scale[0], scale[1],
                scale[2], nullptr, 0, 0, kStereoAngle);
        return projector->ProjectOne(
            buffer, 0, 0, 0, current[0], current[1], current[2], scale[0], scale[1], scale[2], nullptr, 0, 100);
    } catch (const CException& failure) {
        // Failures become a result code here, so Do handles an exception and an error returned by
        // the projector alike.
        return short(failure.error);
    }
}

void C3DPreviewMaker::ShowFrame()
{
    Rect bounds;
    display->GetSize(&bounds);
    // The pane is given display and not buffer, so it keeps showing the last finished frame while
    // the next one is being drawn.
    display->CopyIn(buffer, &bounds, &bounds, srcCopy, nullptr);
    if (pane)
        pane->Refresh();
    BroadcastChange(kPreviewFrameChanged, nullptr);
}

void C3DPreviewMaker::Do()
{
    inPass = true;
    // Clears the flag on every way out, early returns included; EndThread would otherwise wait
    // forever.
    ScopeGuard passEnded([this] { inPass = false; });
    try {
        if (!reduced || !buffer)
            BuildGWList();
    } catch (const CException&) {
        return;
    }
    if (!buffer || itsDone)
        return;
    // The angles advance before rendering, so the first frame of a cycle is already one step on
    // from the start angles.
    for (int i = 0; i < 3; ++i)
        current[i] = projection::NextAngle(current[i], increment[i]);
    // Cleared just before rendering, so that afterwards it is true only if a setter restarted the
    // cycle during this frame.
    cycleRestarted = false;
    if (RenderFrame() == noErr) {
        try {
            ShowFrame();
        } catch (const CException&) {
            return;
        }
    }
    if (cycleRestarted)
        return;
    // With a frameCount of 3 the number goes 1, 2, 3; the next increase gives 4, which returns it
    // to 1 and the angles to the start.
    if (++frameNumber > frameCount) {
        frameNumber = 1;
        std::copy(std::begin(start), std::end(start), current);
    }
}

OSErr C3DPreviewMaker::Stop()
{
    EndThread();
    return noErr;
}

void C3DPreviewMaker::EndThread()
{
    // Set before the abort and the wait, so that the pass finds it as soon as it resumes. This
    // must be called from outside the pass: within Do, inPass would never become false.
    itsDone = true;
    projector->Abort();
    while (inPass)
        CThread::Yield(0);
    // Between passes the thread sleeps: it has nothing left to finish.
    if (itsThread != kNoThreadID) {
        CThread::Stop();
        DisposeThread(itsThread, nullptr, false);
        // Forgetting the ID lets a second call, such as the destructor's after Stop, skip the
        // disposal.
        itsThread = kNoThreadID;
    }
    // Reset so that a later run does not end at its first check.
    itsDone = false;
}
