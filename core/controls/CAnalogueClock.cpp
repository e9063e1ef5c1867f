/*
 * Shows the time either as the digital display of its base class or as a picture dial with hands,
 * and swaps the two when clicked. Each face has its own frame in the enclosure, and
 * SwitchClockMode resizes and moves the pane from one to the other. The flag faceShown decides
 * which face is drawn, which area tracks the mouse, and whether a border marked for hiding is
 * attached.
 */
#include "controls/CAnalogueClock.h"

#include "foundation/Failure.h"
#include "toolbox/base/DateTimeUtils.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/Pictures.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/storage/Resources.h"
#include "views/CDrawingEnvironment.h"
#include "views/CPaneBorder.h"
#include "views/CPaneBuffer.h"

#include <cmath>
#include <numbers>

namespace {

enum Hand { kSecondHand = 0, kMinuteHand = 1, kHourHand = 2, kHundredthsHand = 3 };
constexpr double kTurn = 2 * std::numbers::pi;
constexpr short kHubSlop = 3;
constexpr long long kMicrosecondsPerHundredth = 10000;
constexpr long long kMicrosecondsPerSecond = 1000000;

} // namespace

CAnalogueClock::CAnalogueClock(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl,
    short vEncl, SizingOption aHSizing, SizingOption aVSizing, short, short facePictureID)
    : CDigitalClock(enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, aHSizing, aVSizing)
    , face(nullptr)
    , savedBorder(nullptr)
    , faceShown(0)
    , handLength {}
    , analogueFrame {}
    , digitalFrame {}
    , centre {}
    , dialCentre {}
    , clickSwitches(1)
    , hideBorder(0)
    , chime(1)
{
    wantsClicks = true;
    InitAnalogueClock(facePictureID);
}

CAnalogueClock::~CAnalogueClock()
{
    if (face)
        KillPicture(face);
    // The border is deleted here only while it is detached; one still attached to the pane is left
    // alone.
    if (hideBorder && savedBorder && GetBorder() != savedBorder)
        delete savedBorder;
}

void CAnalogueClock::InitAnalogueClock(short facePictureID)
{
    PicHandle picture = GetPicture(facePictureID);
    if (!picture)
        Failure(memFullErr, 0);
    // KillPicture must not be given a resource handle, so the picture is detached first. A
    // detached picture can't be reloaded either, hence it is made unpurgeable.
    DetachResource(reinterpret_cast<Handle>(picture));
    HNoPurge(reinterpret_cast<Handle>(picture));
    face = picture;
    Rect bounds;
    QDGetPictureBounds(face, &bounds);
    OffsetRect(&bounds, short(-bounds.left), short(-bounds.top));
    const short faceWidth = bounds.right, faceHeight = bounds.bottom;
    // Lengths follow from the picture's width: at 100 the second and minute hands get 44, the hour
    // hand 22 and the hundredths hand 14. The small dial's centre lies three quarters of the way
    // down.
    const short r = short(faceWidth / 2 - 6);
    handLength[kSecondHand] = r;
    handLength[kMinuteHand] = r;
    handLength[kHourHand] = short(r / 2);
    handLength[kHundredthsHand] = short((r / 2 * 2) / 3);
    digitalFrame = Rect { short(vLocation), short(hLocation), short(vLocation + height), short(hLocation + width) };
    analogueFrame = bounds;
    OffsetRect(&analogueFrame, short(hLocation), short(vLocation));
    centre = Point { short(faceHeight / 2), short(faceWidth / 2) };
    dialCentre = Point { short(faceHeight / 2 + faceHeight / 4), short(faceWidth / 2) };
}

// ---- Hands ---------------------------------------------------------------------------------------------------

CAnalogueClock::HandAngles CAnalogueClock::TimeOfDayAngles(short hour, short minute, short second)
{
    // Angles are in radians, clockwise from twelve. The hour hand also moves with the minutes: at
    // 3:30 it stands at 90 + 180 / 12 = 105 degrees.
    const double minuteAngle = kTurn * minute / 60;
    return HandAngles { kTurn * (hour % 12) / 12 + minuteAngle / 12, minuteAngle, kTurn * second / 60, 0 };
}

CAnalogueClock::HandAngles CAnalogueClock::ElapsedAngles(long long t)
{
    // The time is in microseconds: 3661250000 gives 25 hundredths, a quarter turn, and 3661
    // seconds, shown as 1:01:01. The remainders are taken before the casts so that long times
    // still fit a short.
    const long long hundredths = (t / kMicrosecondsPerHundredth) % 100;
    const long long seconds = t / kMicrosecondsPerSecond;
    HandAngles angles = TimeOfDayAngles(short((seconds / 3600) % 12), short((seconds / 60) % 60), short(seconds % 60));
    angles.hundredths = kTurn * double(hundredths) / 100;
    return angles;
}

CAnalogueClock::HandAngles CAnalogueClock::AnglesNow() const
{
    if (mode > kTimeOfDay)
        return ElapsedAngles(time);
    UInt32 seconds;
    GetDateTime(&seconds);
    DateTimeRec date;
    SecondsToDate(seconds, &date);
    return TimeOfDayAngles(date.hour, date.minute, date.second);
}

void CAnalogueClock::DrawHand(double angle, short length, Point from, short pen)
{
    PenSize(pen, pen);
    MoveTo(from.h, from.v);
    // Vertical coordinates grow downwards, so the cosine is subtracted: angle 0 points up and a
    // quarter turn points right.
    LineTo(short(from.h + std::sin(angle) * length), short(from.v - std::cos(angle) * length));
}

void CAnalogueClock::DrawHands()
{
    toolbox::OwnedRegion clip, hub;
    if (!clip || !hub)
        return;
    GetClip(clip.get());
    // The hub is a circle reaching 3 pixels from the centre. Taking it out of the clip keeps the
    // hands from drawing over it, and the saved clip is put back at the end.
    Rect hubRect { centre.v, centre.h, centre.v, centre.h };
    InsetRect(&hubRect, -kHubSlop, -kHubSlop);
    OpenRgn();
    FrameOval(&hubRect);
    CloseRgn(hub.get());
    toolbox::OwnedRegion handsArea;
    DiffRgn(clip.get(), hub.get(), handsArea.get());
    SetClip(handsArea.get());
    const HandAngles angles = AnglesNow();
    if (mode > kTimeOfDay)
        DrawHand(angles.hundredths, handLength[kHundredthsHand], dialCentre, 1);
    DrawHand(angles.second, handLength[kSecondHand], centre, 1);
    DrawHand(angles.minute, handLength[kMinuteHand], centre, 2);
    DrawHand(angles.hour, handLength[kHourHand], centre, 2);
    PenNormal();
    SetClip(clip.get());
}

// ---- Drawing and faces ---------------------------------------------------------------------------------------

void CAnalogueClock::DrawFace()
{
    Rect whole { 0, 0, height, width };
    DrawPicture(face, &whole);
}

void CAnalogueClock::Draw(const Rect* area)
{
    // The digital face redraws by area; the dial below is drawn whole each time, since the hands
    // cross it.
    if (!faceShown) {
        CDigitalClock::Draw(area);
        return;
    }
    if (!ReallyVisible())
        return;
    Rect whole { 0, 0, height, width };
    CDrawingEnvironment environment;
    CPaneBuffer buffer(this, &whole);
    DrawFace();
    DrawHands();
}

void CAnalogueClock::Chime()
{
    if (chime)
        CDigitalClock::Chime();
}

void CAnalogueClock::PlaceAnalogueFrame(short h, short v)
{
    // With the digital face showing, only the frame moves, and the next switch uses it.
    OffsetRect(&analogueFrame, short(h - analogueFrame.left), short(v - analogueFrame.top));
    if (faceShown)
        Place(h, v, ReallyVisible());
}

void CAnalogueClock::SetBorderHiding(unsigned char hide)
{
    hideBorder = hide;
    if (!hide)
        return;
    savedBorder = GetBorder();
    if (faceShown && savedBorder) {
        // The refresh comes before the release, while the pane still has the border to refresh.
        RefreshBorder();
        ReleaseBorder();
    }
}

void CAnalogueClock::SwitchClockMode()
{
    Hide();
    // Both frames are picked before faceShown flips. The delta holds size differences in bottom
    // and right: from 20 high to 100 high gives a bottom of 80.
    const Rect& from = faceShown ? analogueFrame : digitalFrame;
    const Rect& to = faceShown ? digitalFrame : analogueFrame;
    Rect delta { 0, 0, short((to.bottom - to.top) - (from.bottom - from.top)),
        short((to.right - to.left) - (from.right - from.left)) };
    faceShown = faceShown ? 0 : 1;
    ChangeSize(&delta, false);
    Place(to.left, to.top, false);
    // The hidden border is kept aside, not deleted, to come back with the digital face.
    if (hideBorder) {
        if (faceShown)
            ReleaseBorder();
        else if (savedBorder)
            SetBorder(savedBorder);
    }
    Show();
}

// ---- Clicks --------------------------------------------------------------------------------------------------

RgnHandle CAnalogueClock::NewTrackRegion() const
{
    // The caller owns the region. It is a rectangle for the digital face and an oval for the dial;
    // null means there was no memory.
    RgnHandle region = NewRgn();
    if (!region)
        return nullptr;
    Rect r { 0, 0, height, width };
    InsetRect(&r, 1, 1);
    if (!faceShown) {
        RectRgn(region, &r);
        return region;
    }
    InsetRect(&r, 1, 1);
    ++r.bottom;
    OpenRgn();
    FrameOval(&r);
    CloseRgn(region);
    return region;
}

Boolean CAnalogueClock::TrackMouseInClock(Point start)
{
    Prepare(true);
    toolbox::OwnedRegion region(NewTrackRegion());
    if (!region)
        return false;
    // Highlighting inverts, so a second call undoes the first. It runs on each crossing of the
    // edge, and once more at the end if the mouse is released inside, which leaves the clock as it
    // was.
    auto highlight = [&] {
        if (faceShown)
            InvertRgn(region.get());
        else
            InvertDisplay();
    };
    bool inside = PtInRgn(start, region.get());
    if (inside)
        highlight();
    Point last = start;
    while (WaitMouseUp()) {
        // GetMouse answers in the current port's coordinates, so the pane is prepared again before
        // each reading.
        Prepare(true);
        Point mouse;
        GetMouse(&mouse);
        if (mouse.h == last.h && mouse.v == last.v)
            continue;
        last = mouse;
        if (bool now = PtInRgn(mouse, region.get()); now != inside) {
            inside = now;
            highlight();
        }
    }
    if (inside)
        highlight();
    return inside;
}

void CAnalogueClock::DoClick(Point hitPt, short, long)
{
    // With clickSwitches off the mouse is not tracked at all; otherwise the face changes only if
    // the button is released inside.
    if (clickSwitches && TrackMouseInClock(hitPt))
        SwitchClockMode();
}
