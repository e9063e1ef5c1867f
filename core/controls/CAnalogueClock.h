#pragma once

#include "controls/CDigitalClock.h"
#include "toolbox/quickdraw/Pictures.h"

class CPaneBorder;

// A digital clock with a second face: a clock picture with drawn hands (hour, minute, second and, for elapsed
// times, hundredths on a small dial). A click switches faces; the pane takes the size and place of the face
// shown.
class CAnalogueClock : public CDigitalClock {
public:
    enum : short { kStandardFace = 160 };

    // The angles of the hands, in radians clockwise from twelve o'clock.
    struct HandAngles {
        double hour;
        double minute;
        double second;
        double hundredths;
    };

    // A missing face picture fails -108.
    CAnalogueClock(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing, short unused, short facePictureID);
    ~CAnalogueClock() override;

    void DoClick(Point hitPt, short modifiers, long when) override;
    void Draw(const Rect* area) override;
    void Chime() override;

    virtual void DrawFace();
    virtual void DrawHands();
    virtual void PlaceAnalogueFrame(short h, short v);
    virtual void SwitchClockMode();
    virtual void SetBorderHiding(unsigned char hide);
    virtual void InitAnalogueClock(short facePictureID);
    // Answers whether the button was released inside the clock.
    virtual Boolean TrackMouseInClock(Point start);

    // Where the hands point: the time of day in the time-of-day modes, else the elapsed microseconds.
    HandAngles AnglesNow() const;
    static HandAngles ElapsedAngles(long long microseconds);
    static HandAngles TimeOfDayAngles(short hour, short minute, short second);

    bool ShowsAnalogueFace() const { return faceShown == 1; }
    void SetChime(bool on) { chime = on; }

private:
    RgnHandle NewTrackRegion() const;
    void DrawHand(double angle, short length, Point from, short pen);

    PicHandle face;
    CPaneBorder* savedBorder;
    short faceShown;
    short handLength[4];
    Rect analogueFrame;
    Rect digitalFrame;
    Point centre;
    Point dialCentre;
    unsigned char clickSwitches;
    unsigned char hideBorder;
    unsigned char chime;
};
