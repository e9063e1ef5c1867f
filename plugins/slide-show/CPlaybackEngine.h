#pragma once

// Steps through the layers of the front document's layer manager on a cooperative thread: shows one layer,
// waits for the rate, shows the next, and at the end stops, turns back or starts again. It tells its
// dependents the shown position ('pele'), the highest position ('peqr'), the end of playback ('pesx') and the
// shown layer's time ('peck'), and takes positions and start and stop from the transport bar.

#include "foundation/CCollaborator.h"
#include "foundation/CThread.h"
#include "toolbox/base/FixMath.h"
#include "toolbox/quickdraw/QuickDraw.h"

#include <functional>

class CDirector;
class CFullScreenProjector;
class CLayer;
class CLayerManager;

class CPlaybackEngine : public CCollaborator, public CThread {
public:
    enum : long {
        kShownPosition = 'pele',
        kHighestPosition = 'peqr',
        kPlaybackEnded = 'pesx',
        kShownTime = 'peck',
        kTogglePlay = 'stx!',
        kStepForward = 'ffwd',
        kStepBack = 'rwnd',
        kRepeatForward = 'ffrp',
        kRepeatBack = 'rwrp',
        kThumbDragged = 'tdrg'
    };
    enum : short { kOnce = 0, kBackAndForth = 1, kLoop = 2 };
    enum : short { kStopped = 0, kPlaying = 1 };
    enum : short { kCursorBase = 8900, kBlinkTicks = 30 };
    enum : unsigned long { kAllLayers = 0x37FF, kSelectedLayers = 0x800037FF };

    CPlaybackEngine();
    ~CPlaybackEngine() override;

    virtual void SetState(short newState);
    virtual void SetMode(short newMode);
    virtual void SetFastRender(unsigned char fast);
    virtual void SetCurLM(CLayerManager* manager);
    virtual void SetFullScreen(unsigned char on);
    // The n-th (1-based) layer to play, made current and shown.
    virtual void ShowNthLayer(long n);
    void Do() override;
    // The highest position: the number of layers to play minus one (-1 with none); 0 without a layer manager.
    virtual long CountLayersToDisplay();
    virtual void SetMBarHiding(short hiding);
    virtual CLayer* FindNthSelectedLayer(short n);
    virtual void GetNextLayerToShow();
    virtual void ShowTheLayer();
    virtual bool IsTimeForNextLayer();
    virtual short GetLayerRelPosition();
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    // Whether a key or the mouse button is down now.
    virtual bool IsInputDown();

    void SetTimeOption(short option);
    void UpdateClock();

    // A rate in seconds per layer as ticks, to the nearest tick.
    static UInt32 RateTicks(Fixed rate);

    short GetState() const { return state; }
    short GetMode() const { return mode; }
    short GetTimeOption() const { return timeOption; }
    bool IsFullScreen() const { return fullScreen != 0; }
    short GetMBarHiding() const { return menuBarHiding; }
    unsigned char GetFastRender() const { return fastDrawing; }
    void SetRate(Fixed newRate) { rate = newRate; }
    Fixed GetRate() const { return rate; }
    void ClearNextTime() { nextTime = 0; }
    void SetMonitor(short index) { monitor = index; }
    short GetMonitor() const { return monitor; }
    void SetSelectedOnly(bool only) { selectedOnly = only ? 1 : 0; }
    bool GetSelectedOnly() const { return selectedOnly != 0; }
    void SetQuiet(bool on) { quiet = on ? 1 : 0; }
    bool GetQuiet() const { return quiet != 0; }
    void SetHandAdvance(bool on) { handAdvance = on ? 1 : 0; }
    bool GetHandAdvance() const { return handAdvance != 0; }
    CLayer* GetCurrentLayer() const { return currentLayer; }
    // Full screen: the screen rectangle of the monitor it is on, and whether the menu bar is hidden.
    const Rect& GetFullScreenBounds() const { return screenBounds; }
    bool IsMenuBarHidden() const;
    // The 0-based monitor to go full screen on: the chosen one, or the first when the list has no such device.
    static short UsableMonitor(short index);
    // The plug-in's record, which directs the full-screen window.
    void SetProjectorOwner(CDirector* owner) { projectorOwner = owner; }
    CFullScreenProjector* GetProjector() const { return projector; }
    CLayerManager* GetLayerManager() const { return layerManager; }

private:
    unsigned long Mask() const { return selectedOnly ? kSelectedLayers : kAllLayers; }
    // Whether the layer is one the show plays, and so has a position.
    bool Plays(CLayer* layer) const;
    CLayer* FindNthLayerThat(short n, const std::function<bool(CLayer*)>& counts);
    void BroadcastShort(long reason, short value);
    // Full screen with hand advance: true once a press of a key or the button has been let go.
    bool HandAdvanced();
    // The layer due next is read from its file now, so that it is ready when it is due.
    void ReadAhead();
    // Waiting for the hand: every half second the cursor changes between the plug-in's two hand cursors.
    void BlinkCursor();

    short state = kStopped;
    short direction = 0;
    short mode = kOnce;
    short timeOption = 0;
    short fullScreen = 0;
    short selectedOnly = 0;
    short menuBarHiding = 2;
    short monitor = 0;
    UInt32 nextTime = 0;
    Fixed rate = 0x10000;
    CLayer* currentLayer = nullptr;
    CLayerManager* layerManager = nullptr;
    unsigned char fastDrawing = 0;
    unsigned char quiet = 0;
    unsigned char handAdvance = 0;
    unsigned char positionChange = 0;
    bool pressSeen = false;
    short cursorPhase = 1;
    CDirector* projectorOwner = nullptr;
    CFullScreenProjector* projector = nullptr;
    Rect screenBounds {};
};
