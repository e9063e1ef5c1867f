#pragma once

// The slide show's transport bar, in the manner of a movie controller: a play button, a position bar whose thumb
// shows and drags the shown position, and step-back and step-forward buttons that step once at a press and,
// held, go on stepping after a quarter of a second. It follows the playback engine's position ('pele'), its
// highest position ('peqr') and its end ('pesx'), and announces what the user does to its supervisor and
// dependents.

#include "foundation/ScopeGuard.h"
#include "views/CPane.h"

#include <functional>
#include <memory>

class CNewIconButton;
class COffscreenBuffer;
struct CIcon;

class CQTController : public CPane {
public:
    enum : long {
        kPlayCommand = 'play',
        kBackID = 'rwnd',
        kForwardID = 'ffwd',
        kPlayID = 'play',
        kRepeatBack = 'rwrp',
        kRepeatForward = 'ffrp',
        kTogglePlay = 'stx!',
        kThumbPressed = 't+++',
        kThumbReleased = 'tfin',
        kThumbDragged = 'tdrg',
        kPageForward = 'pgfd',
        kPageBack = 'pgbk'
    };
    enum : short { kIconBase = 8930, kButtonWidth = 14, kThumbWidth = 10, kRepeatDelay = 15 };

    // A missing thumb icon fails -108; a bar picture that cannot be made fails with its error.
    CQTController(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing);
    ~CQTController() override;

    virtual void SetValue(short newValue);
    virtual short GetValue() const { return value; }
    virtual void SetMaxValue(short newMaximum);
    virtual short GetMaxValue() const { return maximum; }
    virtual void SetMinValue(short newMinimum);
    virtual short GetMinValue() const { return minimum; }
    // The play button shows stopped.
    virtual void ForceStop();
    virtual void MakeButtons();
    virtual void MakeBar();
    // Follows the pointer while the button stays down; the grab point is where the press hit the thumb.
    virtual void DragThumb(Point start);
    virtual void PlotThumb(unsigned char pressed);
    // In the pane's coordinates.
    virtual void CalcThumbRect(Rect* thumb);
    virtual void DoSubsidiaryDimming();
    // A step button's press, hold or release.
    virtual void HandleFFRWButtons(unsigned char back, long phase);

    void Draw(const Rect* area) override;
    // A wider or narrower pane gets a bar of its width.
    void ResizeFrame(const Rect* delta) override;
    void DoClick(Point hitPt, short modifiers, long when) override;
    void DoCommand(long command) override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    bool IsEnabled() const { return minimum < maximum; }
    CNewIconButton* GetPlayButton() const { return playButton; }
    CNewIconButton* GetBackButton() const { return backButton; }
    CNewIconButton* GetForwardButton() const { return forwardButton; }

private:
    short TrackLength() const { return short(barWidth - kThumbWidth); }
    Rect PaneBox();
    // The bar picture is current and locked until the guard goes.
    ScopeGuard<std::function<void()>> DrawIntoBar();
    // The bar and its thumb into the pane at once.
    void DrawBar();
    void Announce(long reason);

    short value = 0;
    short minimum = 0;
    short maximum = 100;
    short barWidth = 0;
    short barHeight = 0;
    std::unique_ptr<COffscreenBuffer> bar;
    CIcon** thumbIcon = nullptr;
    bool thumbPressed = false;
    bool doubleBuffered = true;
    unsigned long repeatDeadline = 0;
    CNewIconButton* playButton = nullptr;
    CNewIconButton* backButton = nullptr;
    CNewIconButton* forwardButton = nullptr;
};
