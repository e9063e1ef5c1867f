#pragma once

// A shutter drawn in a pane: a round window in a housing, open (white) or closed (grey), darker while pressed.
// Between the two it animates: three blades slide over the window. Large graphics are drawn at four times the
// size and shrunk, which smooths their edges.

#include "toolbox/quickdraw/QuickDraw.h"

class CGWorld;
class CPane;

class CShutterGraphic {
public:
    enum : short { kLastFrame = 10 };

    // pane may be null: the graphic then draws in the current port.
    CShutterGraphic(CPane* pane, const Rect* destination, unsigned char large);
    virtual ~CShutterGraphic();
    CShutterGraphic(const CShutterGraphic&) = delete;
    CShutterGraphic& operator=(const CShutterGraphic&) = delete;

    virtual void DrawShutter();
    // A new state starts the animation towards it; drawn at once with animate.
    virtual void SetState(unsigned char state, unsigned char animate);
    // Ticks from one state to the other; a time of 0 or less is refused.
    virtual void SetAnimationTime(long ticks);
    // Draws the animation's frame for now: false once there is nothing left to animate.
    virtual bool Animate();
    virtual bool ShutterStatePending();
    virtual unsigned char GetState();
    virtual void SetDestRect(const Rect* destination);
    // Follows the mouse while its button is down: true when it is let go inside the shutter.
    virtual bool TrackShutter(Point where);
    virtual void SetUpBuffer();
    virtual void RenderAShutterFrame();

    short GetFrame() const { return itsFrame; }

private:
    void PaintBlade(const Rect& window, short dh, short dv, const RGBColor& colour);

    CGWorld* itsBuffer = nullptr;
    Rect itsDestRect;
    short itsFrame = kLastFrame;
    unsigned char itsState = 1;
    unsigned char itsPressed = 0;
    unsigned char itsLarge;
    long itsAnimationTime = 6;
    UInt32 itsAnimationStart = 0;
    CPane* itsPane;
};
