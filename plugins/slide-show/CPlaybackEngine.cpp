/*
 * Advances the show one step per call of Do: wait until the current layer is due, show it, choose
 * the next one and read that ahead. While playing, currentLayer is therefore the layer due next,
 * not the one on screen. Layers come from the layer manager through a mask and go to the projector
 * in full screen, or to the document's own view otherwise. Notices from the layer manager and the
 * transport bar both arrive in ProviderChanged. SetCurLM must supply a manager before there is
 * anything to show.
 */
#include "CPlaybackEngine.h"

#include "CFullScreenProjector.h"

#include "foundation/CTimeStamp.h"
#include "foundation/ScopeGuard.h"
#include "image/CImageView.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "plugin-host/CPlugIn.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Events.h"
#include "toolbox/events/X11Display.h"
#include "toolbox/storage/Resources.h"

#include <algorithm>

namespace {

// The layer manager's changes beyond those it names itself.
enum : long {
    kLayersMovedChange = 'LayM',
    kLayersReplacedChange = 0x4C61B1B1,
    kHiliteOnChange = 'LHi+',
    kHiliteOffChange = 'LHi-',
    kLayersRevealedChange = 'LaRV'
};
enum : long { kDefaultStack = 0, kNoPause = 0 };

} // namespace

CPlaybackEngine::CPlaybackEngine()
    : CThread(kNoPause, kDefaultStack)
{
}

CPlaybackEngine::~CPlaybackEngine()
{
    // The engine owns the projector. Deleting it here does not switch the display out of full
    // screen; SetFullScreen(false) does that, and the module calls it before destroying the
    // engine.
    delete projector;
    if (layerManager)
        CancelDependency(layerManager);
}

UInt32 CPlaybackEngine::RateTicks(Fixed rate)
{
    if (rate <= 0)
        return 0;
    // A Fixed is seconds times 65536, and adding 0x8000 rounds to the nearest tick: 0x10000 gives
    // 60; 1/100 s (655) gives 39300 + 32768 = 72068, so 1 tick; 1/5000 s (13) gives 0, no wait.
    // The product is 64-bit because 5000 seconds times 60 would overflow 32 bits.
    return UInt32((UInt64(UInt32(rate)) * 60 + 0x8000) >> 16);
}

void CPlaybackEngine::BroadcastShort(long reason, short value)
{
    // The info pointer refers to this call's parameter, so a dependent must copy the value before
    // it returns.
    BroadcastChange(reason, &value);
}

void CPlaybackEngine::SetState(short newState)
{
    if (newState == state)
        return;
    state = newState;
    // Zero makes the first layer due at once, whatever wait was left from before.
    nextTime = 0;
    if (state == kPlaying) {
        Start();
        return;
    }
    Stop();
    if (layerManager)
        layerManager->NotifyLayersModified(kLayersRevealedChange);
}

void CPlaybackEngine::SetMode(short newMode)
{
    mode = newMode;
    // Only back-and-forth may travel upwards. Without this reset, a show switched to another mode
    // on its way up would go on climbing.
    if (mode != kBackAndForth)
        direction = 0;
}

void CPlaybackEngine::SetCurLM(CLayerManager* manager)
{
    // Only the pointer changes here; the caller makes and cancels the engine's dependency on the
    // manager.
    layerManager = manager;
    if (manager) {
        // The transport bar learns how far it reaches from the new document.
        BroadcastShort(kHighestPosition, short(CountLayersToDisplay()));
        UpdateClock();
        return;
    }
    // The current layer came from the manager being dropped, so it must not be kept.
    currentLayer = nullptr;
}

short CPlaybackEngine::UsableMonitor(short index)
{
    short count = 0;
    for (GDHandle device = GetDeviceList(); device; device = GetNextDevice(device))
        ++count;
    return index >= 0 && index < count ? index : 0;
}

void CPlaybackEngine::SetFullScreen(unsigned char on)
{
    if ((fullScreen != 0) == (on != 0))
        return;
    if (on) {
        // A press remembered from an earlier full-screen run must not advance this one.
        pressSeen = false;
        if (!currentLayer)
            GetNextLayerToShow();
        GDHandle device = GetDeviceList();
        // UsableMonitor has already replaced an index outside the list by 0: with two devices, 1
        // takes one step to the second, while 2 stays on the first.
        for (short n = UsableMonitor(monitor); n > 0 && device; --n)
            device = GetNextDevice(device);
        screenBounds = device ? (**device).gdRect : Rect {};
        if (projectorOwner) {
            projector = new CFullScreenProjector(projectorOwner, monitor);
            projector->SetFastRender(fastDrawing != 0);
            projector->SetClickAdvances(handAdvance != 0);
            projector->SetDisplayLayer(currentLayer);
            projector->BecomeGopher(true);
        }
        fullScreen = 1;
        toolbox::X11Display::SetFullScreen(true);
        if (projector)
            projector->SetMBarHiding(menuBarHiding);
        return;
    }
    fullScreen = 0;
    delete projector;
    // The pointer must become null, since UpdateClock, IsMenuBarHidden and the setters take any
    // other value for an open window.
    projector = nullptr;
    toolbox::X11Display::SetFullScreen(false);
}

void CPlaybackEngine::SetFastRender(unsigned char fast)
{
    fastDrawing = fast;
    if (projector)
        projector->SetFastRender(fast != 0);
}

void CPlaybackEngine::SetMBarHiding(short hiding)
{
    menuBarHiding = hiding;
    if (projector)
        projector->SetMBarHiding(hiding);
}

bool CPlaybackEngine::IsMenuBarHidden() const
{
    return projector && !projector->IsMenuBarShown();
}

void CPlaybackEngine::Do()
{
    if (state != kPlaying)
        return;
    if (!currentLayer)
        GetNextLayerToShow();
    if (!currentLayer || !IsTimeForNextLayer())
        return;
    // Showing comes before choosing: ShowTheLayer broadcasts the position of currentLayer, which
    // GetNextLayerToShow then moves on. The other way round, the first layer would be skipped.
    ShowTheLayer();
    GetNextLayerToShow();
    ReadAhead();
}

void CPlaybackEngine::ReadAhead()
{
    if (!currentLayer)
        return;
    RGBColor background;
    GetBackColor(&background);
    ScopeGuard restore([&background] { RGBBackColor(&background); });
    // FinishDrawing pairs only with a successful PrepareToDrawFromImage. Nothing is drawn in
    // between, and the guard puts the background colour back on leaving.
    if (currentLayer->PrepareToDrawFromImage())
        currentLayer->FinishDrawing();
}

long CPlaybackEngine::CountLayersToDisplay()
{
    return layerManager ? layerManager->CountLayers(Mask()) - 1 : 0;
}

CLayer* CPlaybackEngine::FindNthSelectedLayer(short n)
{
    if (!layerManager)
        return nullptr;
    return FindNthLayerThat(n, [](CLayer* layer) { return layer->IsSelected() != 0; });
}

CLayer* CPlaybackEngine::FindNthLayerThat(short n, const std::function<bool(CLayer*)>& counts)
{
    short count = 0;
    for (CLayer* layer = layerManager->GetFirstLayer(); layer; layer = layerManager->GetLayerBelow(layer)) {
        // The count rises only for layers that pass the test, so n is 1-based; zero, a negative n
        // or one past the last match finds nothing.
        if (counts(layer) && ++count == n)
            return layer;
    }
    return nullptr;
}

void CPlaybackEngine::GetNextLayerToShow()
{
    if (!layerManager)
        return;
    const unsigned long mask = Mask();
    // With no current layer the search starts from the end of the stack, which is how a new show
    // finds its first layer.
    CLayer* next = direction == 0 ? layerManager->GetLayerBelow(currentLayer, mask)
                                  : layerManager->GetLayerAbove(currentLayer, mask);
    if (!next) {
        switch (mode) {
        case kBackAndForth:
            // The end layer was shown already: the first of the way back is its neighbour.
            if (direction == 0) {
                direction = 1;
                // The inner call finds the end layer and the outer one its neighbour. With A, B, C
                // from the top, the show runs A, B, C, B, A, B.
                next = layerManager->GetLayerAbove(layerManager->GetLayerAbove(nullptr, mask), mask);
            } else {
                direction = 0;
                next = layerManager->GetLayerBelow(layerManager->GetLayerBelow(nullptr, mask), mask);
            }
            break;
        case kLoop:
            next = layerManager->GetLayerBelow(nullptr, mask);
            break;
        default:
            // Clearing the layer first lets the next start begin from the end of the stack again.
            // The state is already kStopped when the end is broadcast.
            currentLayer = nullptr;
            SetState(kStopped);
            BroadcastShort(kPlaybackEnded, state);
            return;
        }
    }
    currentLayer = next;
}

bool CPlaybackEngine::IsInputDown()
{
    if (Button())
        return true;
    KeyMap keys;
    GetKeys(keys);
    return std::any_of(std::begin(keys), std::end(keys), [](auto word) { return word != 0; });
}

bool CPlaybackEngine::HandAdvanced()
{
    // The press is waited out over several steps, the thread yielding between them, never in a loop of its own.
    if (IsInputDown()) {
        // One press advances one layer, however long it is held: steps that see it down return
        // false, the first step after release returns true, and the next returns false because
        // pressSeen is cleared.
        pressSeen = true;
        return false;
    }
    if (!pressSeen)
        return false;
    pressSeen = false;
    return true;
}

void CPlaybackEngine::BlinkCursor()
{
    const UInt32 now = TickCount();
    if (now < nextTime)
        return;
    // nextTime serves the blink here and the rate in IsTimeForNextLayer; a single call uses it for
    // only one of them.
    nextTime = now + kBlinkTicks;
    // The phase starts at 1, so the first change selects cursor 8900 and the second 8901.
    cursorPhase = short(1 - cursorPhase);
    auto* plugIn = dynamic_cast<CPlugIn*>(projectorOwner);
    if (!plugIn)
        return;
    const ResFileRefNum saved = CurResFile();
    // GetCursor searches from the current resource file, so the plug-in's file is made current for
    // the call and the guard restores the previous one.
    UseResFile(plugIn->GetResFile());
    ScopeGuard restore([saved] { UseResFile(saved); });
    if (CursHandle cursor = GetCursor(short(kCursorBase + cursorPhase)))
        SetCursor(*cursor);
}

bool CPlaybackEngine::IsTimeForNextLayer()
{
    if (fullScreen && handAdvance) {
        BlinkCursor();
        return HandAdvanced();
    }
    const UInt32 now = TickCount();
    if (now < nextTime)
        return false;
    // The wait counts from now, not from the time the layer was due: after a delay the later
    // layers move back instead of rushing to catch up.
    nextTime = now + RateTicks(rate);
    return true;
}

void CPlaybackEngine::ShowTheLayer()
{
    if (!layerManager || !currentLayer)
        return;
    // Full screen leaves the document's selection alone. If it is on without a projector, no layer
    // is drawn, but the position is still broadcast.
    if (fullScreen && projector) {
        projector->SetDisplayLayer(currentLayer);
    } else if (!fullScreen) {
        // Quiet silences the manager only around the selection and redraw; its earlier setting is
        // put back, which may itself have been off.
        const Boolean wasBroadcasting = layerManager->IsBroadcasting();
        if (quiet)
            layerManager->SetBroadcasting(false);
        layerManager->SelectLayer(currentLayer);
        // The window shows the new layer now: the selection alone only marks the view as needing it.
        if (CImageView* panorama = layerManager->GetPanorama())
            panorama->RedrawVisiblePortion();
        if (quiet)
            layerManager->SetBroadcasting(wasBroadcasting);
    }
    BroadcastShort(kShownPosition, GetLayerRelPosition());
    UpdateClock();
}

bool CPlaybackEngine::Plays(CLayer* layer) const
{
    // This must pick the same layers as Mask(), or positions would no longer agree with the
    // highest position.
    return selectedOnly ? layer->IsSelected() != 0 : layerManager->LayerMatches(layer, kAllLayers) != 0;
}

short CPlaybackEngine::GetLayerRelPosition()
{
    if (!currentLayer || !layerManager)
        return 0;
    // Only the layers that play count, as the highest position counts them.
    short position = 0;
    for (CLayer* layer = layerManager->GetFirstLayer(); layer && layer != currentLayer;
         layer = layerManager->GetLayerBelow(layer)) {
        if (Plays(layer))
            ++position;
    }
    return position;
}

void CPlaybackEngine::ShowNthLayer(long n)
{
    if (!layerManager)
        return;
    // The n-th of the layers that play: a layer the show passes over has no position of its own.
    CLayer* layer = FindNthLayerThat(short(n), [this](CLayer* candidate) { return Plays(candidate); });
    if (!layer)
        return;
    currentLayer = layer;
    ShowTheLayer();
}

void CPlaybackEngine::SetTimeOption(short option)
{
    timeOption = option;
    UpdateClock();
}

void CPlaybackEngine::UpdateClock()
{
    if (!layerManager)
        return;
    CLayer* base = layerManager->GetTimeBaseLayer();
    // Full screen does not select layers in the document, so there the shown layer has to come
    // from the projector instead of the top of the stack.
    CLayer* shown = fullScreen && projector ? projector->GetDisplayLayer() : layerManager->GetTopLayer();
    if (!base || !shown || !shown->GetTimeStamp())
        return;
    SInt64 time = 0;
    shown->GetTimeStamp()->GetMicroseconds(&time);
    // Except with option 1, the time is relative to the base layer: a stamp of 3,500,000
    // microseconds against a base of 1,000,000 gives 2,500,000.
    if (timeOption != 1 && base->GetTimeStamp()) {
        SInt64 origin = 0;
        base->GetTimeStamp()->GetMicroseconds(&origin);
        time -= origin;
    }
    BroadcastChange(kShownTime, &time);
}

void CPlaybackEngine::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    switch (reason) {
    case kHiliteOnChange:
    case kHiliteOffChange:
        // A highlight change alters the number of layers to play only when just the selected ones
        // play.
        if (!selectedOnly)
            break;
        [[fallthrough]];
    case kLayerAdded:
    case kLayerRemoved:
    case kLayersMovedChange:
    case kLayersReplacedChange:
        BroadcastShort(kHighestPosition, short(CountLayersToDisplay()));
        break;
    case kLayersRemovingAll:
        // The layers are about to go, and the pointer must not outlast them.
        currentLayer = nullptr;
        break;
    case kLayerSelectedAsCurrent:
        if (!info) {
            currentLayer = nullptr;
            break;
        }
        if (!positionChange) {
            currentLayer = static_cast<CLayer*>(info);
            BroadcastShort(kShownPosition, GetLayerRelPosition());
        }
        UpdateClock();
        break;
    case kStepForward:
    case kStepBack:
    case kRepeatForward:
    case kRepeatBack:
    case kThumbDragged:
        // The flag marks a move made by the transport bar: a selection notice arriving meanwhile
        // neither replaces currentLayer nor broadcasts the position a second time. Positions are
        // 0-based and ShowNthLayer is 1-based, so position 2 shows the third layer.
        positionChange = 1;
        if (info)
            ShowNthLayer(*static_cast<short*>(info) + 1);
        positionChange = 0;
        break;
    case kTogglePlay:
        SetState(state == kPlaying ? kStopped : kPlaying);
        break;
    default:
        CCollaborator::ProviderChanged(provider, reason, info);
        break;
    }
}
