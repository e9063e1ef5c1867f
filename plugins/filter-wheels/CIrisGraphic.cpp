/*
 * Draws a round iris with a lever at its rim and lets the mouse drag that lever to change a value.
 * Fraction reduces the value to 0 to 1, and the lever's angle, the size of the opening and the
 * turn of the leaves all follow from it. DrawIris composes the picture in an offscreen buffer and
 * copies it to the screen; a large iris is computed at four times its screen size and shrunk in
 * that copy. The program sets the value through SetValue and the user through TrackIris, with
 * itsTracking shutting out the first while the second runs.
 */
#include "CIrisGraphic.h"

#include "FilterColours.h"
#include "foundation/CThread.h"
#include "foundation/ScopeGuard.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/Regions.h"
#include "views/CSavedGWorld.h"

#include <algorithm>
#include <cmath>
#include <memory>

using namespace filter_colours;

namespace {

constexpr short kScale = 4;
constexpr short kBufferDepth = 8;
constexpr double kPi = 3.14159265358979323846;
// The lever swings from 50 degrees below the horizontal to 50 above, on the right-hand side;
// halfway it points straight right.
constexpr double kLeverSweep = 100;
constexpr double kLeverStart = -50;

// Owns one QuickDraw region and disposes of it on every way out of a scope. Copying is barred
// because two owners would dispose of the same handle twice.
struct Region {
    Region()
        : handle(NewRgn())
    {
    }
    ~Region() { DisposeRgn(handle); }
    Region(const Region&) = delete;
    Region& operator=(const Region&) = delete;
    RgnHandle handle;
};

void OvalRegion(const Rect& r, RgnHandle region)
{
    // While a region is open, framing is recorded in it instead of drawn. Only one can be open at
    // a time, so a caller must close its own first, as CalcThumbRgn does.
    OpenRgn();
    FrameOval(&r);
    CloseRgn(region);
}

Point CentreOf(const Rect& r)
{
    return { short((r.top + r.bottom) / 2), short((r.left + r.right) / 2) };
}

// The point at a distance and angle (degrees from the horizontal, anticlockwise) from the centre.
Point Towards(Point centre, double distance, double degrees)
{
    const double radians = degrees * kPi / 180;
    // Screen rows grow downwards, hence the minus: 10 away at 90 degrees from (50, 50) gives v 40,
    // h 50. Point lists v before h.
    return { short(std::lround(centre.v - distance * std::sin(radians))),
        short(std::lround(centre.h + distance * std::cos(radians))) };
}

// The inverse of Towards, between -180 and 180 degrees; a point on the centre itself gives 0.
double AngleOf(Point centre, Point where)
{
    return std::atan2(double(centre.v - where.v), double(where.h - centre.h)) * 180 / kPi;
}

} // namespace

CIrisGraphic::CIrisGraphic(const Rect* destination, unsigned char large)
    : itsLarge(large)
{
    // Reads itsLarge, which the initialiser has already set.
    SetDestRect(destination);
}

short CIrisGraphic::Scaled(short small) const
{
    return short(itsLarge ? small * kScale : small);
}

// The top-left corner stays and only the size grows: 10 to 40 across becomes 10 to 130, and
// ScreenRect turns it back into 10 to 40. The enlarged edges must still fit in a short.
void CIrisGraphic::SetDestRect(const Rect* destination)
{
    itsDestRect = *destination;
    if (itsLarge) {
        itsDestRect.right = short(itsDestRect.left + (destination->right - destination->left) * kScale);
        itsDestRect.bottom = short(itsDestRect.top + (destination->bottom - destination->top) * kScale);
    }
}

Rect CIrisGraphic::ScreenRect() const
{
    if (!itsLarge)
        return itsDestRect;
    return { itsDestRect.top, itsDestRect.left, short(itsDestRect.top + (itsDestRect.bottom - itsDestRect.top) / kScale),
        short(itsDestRect.left + (itsDestRect.right - itsDestRect.left) / kScale) };
}

// Does not touch the current value; if that now lies above the maximum, Fraction still holds the
// drawing within its limits.
void CIrisGraphic::SetMaximum(short maximum)
{
    itsMaximum = maximum;
}

void CIrisGraphic::SetActionProc(IrisActionProc proc, long refCon)
{
    itsActionProc = proc;
    itsRefCon = refCon;
}

short CIrisGraphic::GetValue()
{
    return short(itsValue);
}

void CIrisGraphic::SetValue(short value, unsigned char redraw, unsigned char hilite)
{
    // During a drag the mouse owns the value, so an update from the program cannot pull the lever
    // away. The action is not called from here, so showing a device's state does not send it back
    // to the device.
    if (itsTracking || value == short(itsValue))
        return;
    // The upper bound is raised to the minimum if need be, since clamp requires its bounds in
    // order: 0 and -5 become 0 and 0.
    itsValue = std::clamp<short>(value, short(itsMinimum), std::max(short(itsMinimum), short(itsMaximum)));
    if (redraw)
        DrawIris(hilite);
}

// An empty range draws the iris fixed at its start.
double CIrisGraphic::Fraction() const
{
    const double range = itsMaximum - itsMinimum;
    return range > 0 ? std::clamp(itsValue / range, 0.0, 1.0) : 0;
}

double CIrisGraphic::LeverAngle() const
{
    return kLeverStart + kLeverSweep * Fraction();
}

// The largest square that fits once 6 units (24 when large) are kept free on the right for the
// lever, centred vertically. A small 30 by 30 rectangle gives a side of 24, starting 3 down; one
// too narrow gives side 0.
void CIrisGraphic::CalcOuterRect(const Rect* destination, Rect* outer)
{
    const short width = short(destination->right - destination->left - Scaled(6));
    const short height = short(destination->bottom - destination->top);
    const short side = std::max<short>(std::min(width, height), 0);
    const short top = short(destination->top + (height - side) / 2);
    *outer = { top, destination->left, short(top + side), short(destination->left + side) };
}

void CIrisGraphic::CalcInnerRect(const Rect* outer, Rect* inner)
{
    const short half = short((outer->bottom - outer->top) / 2);
    // A higher value means a smaller opening. With a large disc 120 across, half is 60: fraction 0
    // insets by 4 and fraction 1 by 56, which leaves a hole 8 wide.
    const double inset = itsLarge ? Fraction() * (half - 8) + 4 : Fraction() * (half - 2) + 1;
    *inner = *outer;
    InsetRect(inner, short(inset), short(inset));
}

void CIrisGraphic::DrawLeaves(const Rect* outer, const Rect* inner)
{
    Region ring, opening, saved;
    OvalRegion(*outer, ring.handle);
    OvalRegion(*inner, opening.handle);
    DiffRgn(ring.handle, opening.handle, ring.handle);
    GetClip(saved.handle);
    // Declared after the regions, so the old clip is put back before the region that holds it is
    // disposed of.
    ScopeGuard restore([&] { SetClip(saved.handle); });
    SetClip(ring.handle);
    // QuickDraw's arcs run clockwise from twelve o'clock.
    const double start = 22.5 * Fraction();
    const Point centre = CentreOf(*outer);
    const double radius = (outer->bottom - outer->top) / 2.0;
    for (short leaf = 0; leaf < kLeaves; ++leaf) {
        const double angle = start + leaf * 45.0;
        RGBForeColor(leaf % 2 ? &kLightGrey : &kNavyBlue);
        // The starts lie 45 degrees apart and so round alike, for example 11.25 to 11 and 56.25 to
        // 56, leaving no gaps between leaves.
        PaintArc(outer, short(std::lround(angle)), 45);
    }
    RGBForeColor(&kBlack);
    for (short leaf = 0; leaf < kLeaves; ++leaf) {
        const double angle = start + leaf * 45.0;
        MoveTo(centre.h, centre.v);
        // Turns the clockwise angle from twelve o'clock into the one Towards expects: 90 becomes
        // 0, straight right.
        Point edge = Towards(centre, radius, 90 - angle);
        LineTo(edge.h, edge.v);
    }
}

void CIrisGraphic::CalcThumbRgn(const Rect* outer, long width, double angle, RgnHandle region)
{
    const Point centre = CentreOf(*outer);
    const double length = (outer->bottom - outer->top) / 2.0 + double(width);
    const Point tip = Towards(centre, length, angle);
    // Half the width at right angles to the lever, taken from the origin so that it can be added
    // to or subtracted from either end.
    const Point side = Towards({ 0, 0 }, double(width) / 2, angle + 90);
    OpenRgn();
    MoveTo(short(centre.h + side.h), short(centre.v + side.v));
    LineTo(short(tip.h + side.h), short(tip.v + side.v));
    LineTo(short(tip.h - side.h), short(tip.v - side.v));
    LineTo(short(centre.h - side.h), short(centre.v - side.v));
    LineTo(short(centre.h + side.h), short(centre.v + side.v));
    CloseRgn(region);
    Region disc;
    OvalRegion(*outer, disc.handle);
    // The bar starts at the centre; cutting away the disc leaves just the stub that sticks out
    // past the rim.
    DiffRgn(region, disc.handle, region);
}

void CIrisGraphic::DrawThumb(const Rect* outer, long width, double angle)
{
    Region lever;
    CalcThumbRgn(outer, width, angle, lever.handle);
    RGBForeColor(itsTracking ? &kSemiSweetChocolate : &kLedRed);
    PaintRgn(lever.handle);
    RGBForeColor(&kBlack);
    FrameRgn(lever.handle);
}

// Accepts every point, so a press anywhere starts a drag.
bool CIrisGraphic::PtInThumb(Point)
{
    return true;
}

void CIrisGraphic::DrawIris(unsigned char hilite)
{
    if (EmptyRect(&itsDestRect))
        return;
    try {
        Rect bounds = { 0, 0, short(itsDestRect.bottom - itsDestRect.top), short(itsDestRect.right - itsDestRect.left) };
        auto buffer = std::make_unique<CGWorld>(&bounds, kBufferDepth, nullptr, 0);
        {
            // Both objects end with this block, so the drawing state is restored before the buffer
            // is copied to the current port.
            CSavedGWorld saved;
            CGWLocker drawing(buffer.get(), true);
            RGBColor background = kWhite;
            if (hilite) {
                CGrafPtr port = nullptr;
                GetPort(&port);
                GetPortHiliteColor(port, &background);
            }
            RGBBackColor(&background);
            EraseRect(&bounds);
            Rect outer, inner;
            CalcOuterRect(&bounds, &outer);
            CalcInnerRect(&outer, &inner);
            DrawLeaves(&outer, &inner);
            DrawThumb(&outer, Scaled(6), LeverAngle());
            PenSize(Scaled(1), Scaled(1));
            RGBForeColor(&kWhite);
            PaintOval(&inner);
            RGBForeColor(&kBlack);
            FrameOval(&inner);
            // The rim comes last and thickest, covering the ends of the leaf edges and the foot of
            // the lever.
            PenSize(Scaled(2), Scaled(2));
            FrameOval(&outer);
            PenNormal();
        }
        const Rect screen = ScreenRect();
        buffer->CopyToCurrent(&bounds, &screen, itsLarge ? short(ditherCopy) : short(srcCopy), nullptr);
    } catch (const toolbox::ThreadDisposal&) {
        // Caught ahead of the catch-all, which would otherwise swallow the disposal and let the
        // thread run on.
        throw;
    } catch (...) {
        // A drawing that cannot be made is left out.
    }
}

bool CIrisGraphic::TrackIris(Point where, unsigned char hilite)
{
    if (!PtInThumb(where))
        return false;
    Rect outer;
    CalcOuterRect(&itsDestRect, &outer);
    const Rect screen = ScreenRect();
    // The centre on the screen: the large drawing's geometry shrinks back from its top-left corner.
    Point centre = CentreOf(outer);
    if (itsLarge)
        centre = { short(screen.top + (centre.v - itsDestRect.top) / kScale),
            short(screen.left + (centre.h - itsDestRect.left) / kScale) };
    // The gap between the press and the lever is kept throughout the drag, so the lever does not
    // jump. A press at 20 degrees with the lever at -50 gives 70; moving to 30 then turns the
    // lever by 10.
    const double offset = AngleOf(centre, where) - LeverAngle();
    const double startValue = itsValue;
    itsTracking = 1;
    // Runs on every exit, exceptions included. The flag is cleared before the redraw so that the
    // lever gets its resting colour back.
    ScopeGuard finish([&] {
        itsTracking = 0;
        DrawIris(hilite);
    });
    UInt32 lastAction = 0;
    while (StillDown()) {
        Point mouse;
        GetMouse(&mouse);
        // Degrees along the sweep, 0 to 100. After wrapping, 200 is nearer the far end and is held
        // at 100, while 300 counts as -60 and is held at 0.
        double theta = AngleOf(centre, mouse) - offset - kLeverStart;
        // Around the middle of the sweep, so that an angle past either end is held at the nearer one.
        theta = std::clamp(std::remainder(theta - kLeverSweep / 2, 360) + kLeverSweep / 2, 0.0, kLeverSweep);
        const double range = itsMaximum - itsMinimum;
        // Truncated to whole steps: over a range of 10, 57 degrees gives 5, and 10 is reached only
        // at the full 100.
        const double value = itsMinimum + std::trunc(theta / kLeverSweep * range);
        if (value != itsValue) {
            itsValue = value;
            DrawIris(hilite);
            // Limits how often the action runs during a drag. The unsigned difference stays right
            // when the tick count wraps round.
            if (itsActionProc && TickCount() - lastAction >= itsActionInterval) {
                lastAction = TickCount();
                itsActionProc(this, short(itsValue), itsRefCon);
            }
        }
        CThread::Yield(0);
    }
    // Sends the final value, which the interval may have held back. Tracking is still on, so a
    // SetValue made by the action is ignored.
    if (itsActionProc)
        itsActionProc(this, short(itsValue), itsRefCon);
    return itsValue != startValue;
}
