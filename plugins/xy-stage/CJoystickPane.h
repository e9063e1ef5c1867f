#pragma once

// The stage palette's on-screen joystick: a knob on a stalk in a round well. Grabbing the knob and dragging it
// broadcasts its displacement from the centre ('joy!') on every pass of the drag, the knob kept within a circle;
// releasing it (or a failure during the drag) puts the knob back and broadcasts a zero displacement, so that the
// stage is always left stopped.

#include "views/CPane.h"

#include <memory>

class CGWorld;

class CJoystickPane : public CPane {
public:
    // Data: the displacement in pixels as one 32-bit value, vertical (down positive) in the high 16 bits,
    // horizontal (right positive) in the low 16 bits.
    enum : long { kJoystickMoved = 'joy!' };
    enum : short { kKnobInset = 16, kHotInset = 20, kDiscRadius = 8 };
    // Half the stalk's width at the knob and at the centre.
    static constexpr float kStalkAtKnob = 14, kStalkAtCentre = 7;

    // The pane takes the size of the background picture pictureBase; the released knob is pictureBase + 1, the
    // pressed one pictureBase + 2. A missing background fails with the resource error (or -192).
    CJoystickPane(CView* enclosure, CBureaucrat* supervisor, short hEncl, short vEncl, short pictureBase);
    ~CJoystickPane() override;

    virtual short GetJoystickMax();
    // Follows the mouse while its button is down.
    virtual void TrackKnob(Point start, Point centre);
    virtual void DrawJoystick(Point knob, Point centre, bool pressed);
    // The stalk from the centre to the knob with a disc at the centre.
    virtual void MakeJoyStalkRgn(Point knob, Point centre, RgnHandle region);

    void Draw(const Rect* area) override;
    void DoClick(Point hitPt, short modifiers, long when) override;

    static long PackDisplacement(short dh, short dv);
    static void UnpackDisplacement(long packed, short* dh, short* dv);

private:
    Point FrameCentre() const;
    // The knob where the mouse is, kept within the circle of the knob's reach.
    Point Limited(Point mouse, Point centre);
    void Released(Point centre);

    short itsPictureBase;
    std::unique_ptr<CGWorld> itsBackground;
    Point itsKnobOffset = { 0, 0 };
    short itsMaxTravel = 0;
    Rect itsHotRect = { 0, 0, 0, 0 };
};
