/*
 * Composes the knob, its stalk and the background picture off screen and runs the mouse drag that
 * moves the knob. A click inside the hot rectangle goes from DoClick to TrackKnob, which passes
 * the mouse through Limited, draws the result with DrawJoystick and broadcasts the packed
 * displacement. The drag ends in Released, on the normal path and after an exception. The offset
 * stored by DoClick is shared with Limited and TrackKnob, so it has to be set before tracking
 * starts.
 */
#include "CJoystickPane.h"

#include "CXYStageAutoModule.h"
#include "foundation/CRegion.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/Regions.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

const RGBColor kStalk = { 0x4444, 0x4444, 0x4444 };
const RGBColor kBlack = { 0, 0, 0 };
const RGBColor kWhite = { 0xFFFF, 0xFFFF, 0xFFFF };

std::unique_ptr<CPlugLoader> OwnResources()
{
    // Null without a stage module; callers hold the result in a local for as long as they load
    // pictures.
    return gStageModule ? std::make_unique<CPlugLoader>(gStageModule) : nullptr;
}

short Nearest(float value)
{
    return short(std::lround(value));
}

} // namespace

CJoystickPane::CJoystickPane(CView* enclosure, CBureaucrat* supervisor, short hEncl, short vEncl, short pictureBase)
    : CPane(enclosure, supervisor, 0, 0, hEncl, vEncl, sizFIXEDSTICKY, sizFIXEDSTICKY)
    , itsPictureBase(pictureBase)
{
    auto own = OwnResources();
    // Kept 32 bits deep, so that the coloured knob keeps its colours on a plain background.
    CGWorld loaded { pictureBase };
    loaded.SetBoundsOrigin(0, 0);
    Rect picture;
    loaded.GetSize(&picture);
    itsBackground = std::make_unique<CGWorld>(&picture, 32, nullptr, 0);
    itsBackground->SetBoundsOrigin(0, 0);
    itsBackground->CopyIn(&loaded, &picture, &picture, srcCopy, nullptr);
    const short pictureWidth = short(picture.right - picture.left);
    const short pictureHeight = short(picture.bottom - picture.top);
    // The pane was built with zero width and height, so the picture's whole size is the amount to
    // grow by.
    Rect grow = { 0, 0, pictureHeight, pictureWidth };
    ChangeSize(&grow, false);
    // Half the picture's width less the inset: a picture 132 pixels wide gives 66 - 16 = 50 pixels
    // of travel, in the vertical direction as well.
    itsMaxTravel = short(pictureWidth / 2 - kKnobInset);
    itsHotRect = { 0, 0, pictureHeight, pictureWidth };
    InsetRect(&itsHotRect, kHotInset, kHotInset);
    SetWantsClicks(true);
}

CJoystickPane::~CJoystickPane() = default;

long CJoystickPane::PackDisplacement(short dh, short dv)
{
    // Each half goes through UInt16 first, so that a negative dh does not spread its sign bits
    // over dv. For dh = -3 and dv = 5 the result is 0x0005FFFD, and UnpackDisplacement gets both
    // signs back through its casts to short.
    return long(SInt32(UInt32(UInt16(dv)) << 16 | UInt16(dh)));
}

void CJoystickPane::UnpackDisplacement(long packed, short* dh, short* dv)
{
    *dh = short(UInt16(UInt32(packed) & 0xFFFF));
    *dv = short(UInt16(UInt32(packed) >> 16));
}

short CJoystickPane::GetJoystickMax()
{
    return itsMaxTravel;
}

Point CJoystickPane::FrameCentre() const
{
    // A Point lists its vertical part first.
    return { short((frame.top + frame.bottom) / 2), short((frame.left + frame.right) / 2) };
}

void CJoystickPane::Draw(const Rect*)
{
    // A redraw shows the knob at rest in the centre; a dragged knob is drawn by TrackKnob alone.
    const Point centre = FrameCentre();
    DrawJoystick(centre, centre, false);
}

void CJoystickPane::MakeJoyStalkRgn(Point knob, Point centre, RgnHandle region)
{
    // The stalk is a four-sided shape whose ends lie across the line from centre to knob: (s, -co)
    // is the unit vector at right angles to it. With the knob straight to the right, a is 0 and
    // the corners lie 14 pixels above and below the knob and 7 above and below the centre. With
    // the knob at the centre, the corners fall on one vertical line, the stalk encloses nothing
    // and only the disc remains.
    const float a = std::atan2(float(knob.v - centre.v), float(knob.h - centre.h));
    const float s = std::sin(a);
    const float co = std::cos(a);
    CRegion disc;
    OpenRgn();
    const Rect round = { short(centre.v - kDiscRadius), short(centre.h - kDiscRadius), short(centre.v + kDiscRadius),
        short(centre.h + kDiscRadius) };
    FrameOval(&round);
    // QuickDraw records one region at a time in the current port, so the disc is closed before the
    // stalk is opened.
    CloseRgn(disc);
    CRegion stalk;
    OpenRgn();
    MoveTo(Nearest(knob.h + kStalkAtKnob * s), Nearest(knob.v - kStalkAtKnob * co));
    LineTo(Nearest(centre.h + kStalkAtCentre * s), Nearest(centre.v - kStalkAtCentre * co));
    LineTo(Nearest(centre.h - kStalkAtCentre * s), Nearest(centre.v + kStalkAtCentre * co));
    LineTo(Nearest(knob.h - kStalkAtKnob * s), Nearest(knob.v + kStalkAtKnob * co));
    LineTo(Nearest(knob.h + kStalkAtKnob * s), Nearest(knob.v - kStalkAtKnob * co));
    CloseRgn(stalk);
    UnionRgn(stalk, disc, region);
}

void CJoystickPane::DrawJoystick(Point knob, Point centre, bool pressed)
{
    auto own = OwnResources();
    GrafPtr pane = nullptr;
    // The pane's port is fetched before the off-screen world is locked for drawing, because the
    // final copy needs it as its destination.
    GetPort(&pane);
    CGWorld knobPicture(short(itsPictureBase + (pressed ? 2 : 1)));
    knobPicture.SetBoundsOrigin(0, 0);
    CGWorld composed(itsBackground.get());
    composed.SetBoundsOrigin(0, 0);
    Rect whole;
    composed.GetSize(&whole);
    {
        CGWLocker drawing(composed, true);
        PenNormal();
        CRegion stalk;
        MakeJoyStalkRgn(knob, centre, stalk);
        RGBForeColor(&kStalk);
        PaintRgn(stalk);
        RGBForeColor(&kBlack);
        FrameRgn(stalk);
        Rect from;
        knobPicture.GetSize(&from);
        const short width = short(from.right - from.left), height = short(from.bottom - from.top);
        Rect to = from;
        // Centres the knob picture on the given point, one pixel lower: a 32 by 32 picture at h =
        // 66, v = 66 lands with its left at 50 and its top at 51.
        OffsetRect(&to, short(knob.h - width / 2), short(knob.v - height / 2 + 1));
        // Transparent mode leaves out source pixels of the background colour, so white parts of
        // the knob picture let the stalk and the well show through.
        RGBBackColor(&kWhite);
        GrafPtr port = nullptr;
        GetPort(&port);
        knobPicture.CopyOut(port, &from, &to, transparent, nullptr);
    }
    // CopyBits tints a copy by the port's colours, so black on white is needed for the picture to
    // arrive unchanged.
    RGBForeColor(&kBlack);
    RGBBackColor(&kWhite);
    composed.CopyOut(pane, &whole, &whole, srcCopy, nullptr);
}

void CJoystickPane::DoClick(Point hitPt, short, long)
{
    if (!PtInRect(hitPt, &itsHotRect))
        return;
    const Point centre = FrameCentre();
    // The distance from the grabbed spot to the centre is added to later mouse positions, so the
    // knob does not jump when grabbed off its middle.
    itsKnobOffset = { short(centre.v - hitPt.v), short(centre.h - hitPt.h) };
    TrackKnob(hitPt, centre);
}

Point CJoystickPane::Limited(Point mouse, Point centre)
{
    const Point p = { short(mouse.v + itsKnobOffset.v), short(mouse.h + itsKnobOffset.h) };
    const float a = std::atan2(float(p.v - centre.v), float(p.h - centre.h));
    // The limits are the point on the circle in the mouse's direction, and each part is cut to its
    // own limit. With a travel of 50, an offset of (60, 80) has limits (30, 40) and is cut to
    // them, while (15, 20) has the same limits and passes unchanged.
    const short lh = Nearest(itsMaxTravel * std::cos(a));
    const short lv = Nearest(itsMaxTravel * std::sin(a));
    short dh = short(p.h - centre.h);
    short dv = short(p.v - centre.v);
    dh = lh >= 0 ? std::min(dh, lh) : std::max(dh, lh);
    dv = lv >= 0 ? std::min(dv, lv) : std::max(dv, lv);
    return { short(centre.v + dv), short(centre.h + dh) };
}

void CJoystickPane::TrackKnob(Point start, Point centre)
{
    try {
        Point last = { short(start.v + itsKnobOffset.v), short(start.h + itsKnobOffset.h) };
        DrawJoystick(last, centre, true);
        while (StillDown()) {
            Point mouse;
            GetMouse(&mouse);
            const Point p = Limited(mouse, centre);
            if (p.h != last.h || p.v != last.v) {
                DrawJoystick(p, centre, true);
                last = p;
            }
            // Sent on each pass even when the knob has not moved; only the drawing is skipped for
            // an unchanged position.
            long displacement = PackDisplacement(short(p.h - centre.h), short(p.v - centre.v));
            BroadcastChange(kJoystickMoved, &displacement);
            Prepare(true);
        }
    } catch (...) {
        Released(centre);
        throw;
    }
    Released(centre);
}

void CJoystickPane::Released(Point centre)
{
    Prepare(true);
    DrawJoystick(centre, centre, false);
    long none = 0;
    BroadcastChange(kJoystickMoved, &none);
}
