/*
 * Draws a number as an iris of ten leaves whose opening shrinks as the value grows, with two
 * thumbs on an arc for setting it. The value is kept as a coarse part in whole steps plus a fine
 * remainder: SetValue splits it and GetValue adds the parts. Draw derives the geometry anew from
 * the frame and both parts. DoClick finds the thumb hit, turns mouse angles into a new part
 * through DraggedPart, broadcasts each change and redraws.
 */
#include "CNewIrisPane.h"

#include "foundation/CThread.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/Regions.h"
#include "views/CPaneBuffer.h"

#include <algorithm>
#include <cmath>

using toolbox::OwnedRegion;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kLeaves = 10;
// With the inset below, at least 28 pixels stay free right of the iris, enough for the fine thumb,
// which reaches 20 beyond it.
constexpr short kThumbSide = 20; // pixels kept on the right for the thumbs
constexpr short kIrisInset = 8;
constexpr short kCoarseReach = 12, kFineReach = 20;

constexpr RGBColor Grey(unsigned short level)
{
    return RGBColor { level, level, level };
}

Point At(double h, double v)
{
    // A QuickDraw Point stores v before h, hence the swapped order. Fractions are cut towards
    // zero.
    return Point { short(std::trunc(v)), short(std::trunc(h)) };
}

// A polygon's region, its points joined in order and back to the first.
void PolygonRgn(const Point* points, int count, RgnHandle region)
{
    // Between OpenRgn and CloseRgn the lines are collected as an outline and nothing is drawn. At
    // least one point is needed.
    OpenRgn();
    MoveTo(points[0].h, points[0].v);
    for (int i = 1; i < count; ++i)
        LineTo(points[i].h, points[i].v);
    LineTo(points[0].h, points[0].v);
    CloseRgn(region);
}

void OvalRgn(const Rect* r, RgnHandle region)
{
    OpenRgn();
    FrameOval(r);
    CloseRgn(region);
}

} // namespace

TCL_DEFINE_CLASS_INFO(CNewIrisPane)

CNewIrisPane::CNewIrisPane()
{
    CommonInit();
}

CNewIrisPane::CNewIrisPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl,
    short vEncl, SizingOption hSizing, SizingOption vSizing)
    : CPane(enclosure, supervisor, width, height, hEncl, vEncl, hSizing, vSizing)
{
    CommonInit();
}

CNewIrisPane::~CNewIrisPane() = default;

void CNewIrisPane::CommonInit()
{
    minimum = 0;
    maximum = 100;
    step = 1;
    fineStep = 0.1;
    coarse = 0;
    fine = 0;
    leafA = Grey(0xEEEE);
    leafB = Grey(0x0202);
    coarseThumb = RGBColor { 0xFFFF, 0, 0 };
    fineThumb = RGBColor { 0, 0xFFFF, 0 };
    aperture = Grey(0);
    // The limits and step have to be set before this, since SetValue clamps and divides by them.
    SetValue(0);
}

void CNewIrisPane::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    CPane::IViewTemp(enclosure, supervisor, viewTemplate);
    // Restores the defaults first; the lines below then replace the range, steps and colours with
    // those of a pane made from a template.
    CommonInit();
    maximum = 1;
    step = 0.01;
    fineStep = 0.0001;
    leafA = Grey(0xB5C1);
    leafB = Grey(0x428F);
    coarseThumb = RGBColor { 0xEDED, 0x1818, 0x1E1E };
    fineThumb = RGBColor { 0x1818, 0x7575, 0x3434 };
    aperture = Grey(0xFFFF);
    SetValue(0.5);
    SetWantsClicks(true);
}

void CNewIrisPane::SetValue(double value)
{
    // The inner max keeps the clamp's bounds in order while the minimum is above the maximum, as
    // can happen between SetMin and SetMax.
    value = std::clamp(value, minimum, std::max(minimum, maximum));
    // With a step of 0.01, 0.1234 gives q = 12, a coarse part of 0.12 and a fine part of 0.0034.
    const double q = std::trunc(value / step);
    coarse = std::clamp(q * step, minimum, std::max(minimum, maximum));
    fine = std::clamp(value - q * step, 0.0, step);
}

double CNewIrisPane::GetValue() const
{
    return GetCoarseValue() + GetFineValue();
}

void CNewIrisPane::SetMin(double value)
{
    minimum = value;
    // Setting the current value again brings it inside the new limits and splits it anew.
    SetValue(GetValue());
}

void CNewIrisPane::SetMax(double value)
{
    maximum = value;
    SetValue(GetValue());
}

void CNewIrisPane::CalcOuterRect(Rect* out, const Rect* frame)
{
    Rect r;
    if (frame)
        r = *frame;
    else
        FrameToQDR(&this->frame, &r);
    // The thumbs' strip is taken off first, then the longer side is cut to make a square at the
    // top left. A frame 120 wide and 100 high leaves 100 x 100, and 84 x 84 after the inset; the
    // circle geometry below relies on the square.
    r.right = short(r.right - kThumbSide);
    const short width = short(r.right - r.left), height = short(r.bottom - r.top);
    if (width > height)
        r.right = short(r.left + height);
    else
        r.bottom = short(r.top + width);
    InsetRect(&r, kIrisInset, kIrisInset);
    *out = r;
}

void CNewIrisPane::CalcInnerRect(const Rect* outer, Rect* out)
{
    const long w = outer->right - outer->left;
    // With a range of 0 to 1 and an outer side of 84, value 0 insets by 8 and leaves an opening of
    // 68, 0.5 insets by 21 and leaves 42, and 1 insets by 34 and leaves 16. The range must not be
    // empty.
    const short inset = short(std::trunc(GetValue() / (maximum - minimum) * double(w / 2 - 16) + 8));
    *out = *outer;
    InsetRect(out, inset, inset);
}

void CNewIrisPane::CalcLeafPts(double angle, const Rect* inner, const Rect* outer, Point* p1, Point* p2)
{
    const long ri = (inner->right - inner->left) / 2, ro = (outer->right - outer->left) / 2;
    const double ch = double(outer->left + ro), cv = double(outer->top + ro);
    const double h1 = ch + double(ri) * std::cos(angle), v1 = cv + double(ri) * std::sin(angle);
    // The edge starts on the inner circle and runs along its tangent. From there the outer circle
    // is at most ro away, so ro times the root of 2 ends outside it at any opening.
    const double length = std::sqrt(double(ro * ro + ro * ro));
    *p1 = At(h1, v1);
    *p2 = At(h1 + length * std::cos(angle + kPi / 2), v1 + length * std::sin(angle + kPi / 2));
}

void CNewIrisPane::CalcLeafRgn(const Rect* outer, const Rect* inner, double angle, double span, RgnHandle region)
{
    Point first[2], second[2];
    CalcLeafPts(angle, inner, outer, &first[0], &first[1]);
    CalcLeafPts(angle + span, inner, outer, &second[0], &second[1]);
    // The second edge is listed from its outer end back to the inner one, so the outline does not
    // cross itself.
    const Point polygon[] = { first[0], first[1], second[1], second[0] };
    PolygonRgn(polygon, 4, region);
    OwnedRegion oval, hole;
    OvalRgn(outer, oval.get());
    OvalRgn(inner, hole.get());
    // The edges overshoot the outer circle and the side joining their inner ends cuts into the
    // opening, so the leaf is trimmed to the ring between both.
    SectRgn(region, oval.get(), region);
    DiffRgn(region, hole.get(), region);
}

void CNewIrisPane::DrawLeaves(const Rect* outer, const Rect* inner)
{
    // The leaves turn by up to 18 degrees, half a leaf's 36, as the value crosses its range, so
    // the iris seems to rotate as it closes.
    const double start = kPi / 10 * (GetValue() / (maximum - minimum));
    const double span = 2 * kPi / kLeaves;
    for (int i = 0; i < kLeaves; ++i) {
        OwnedRegion leaf;
        CalcLeafRgn(outer, inner, start + i * span, span, leaf.get());
        RGBForeColor(i % 2 == 0 ? &leafB : &leafA);
        PaintRgn(leaf.get());
    }
    OwnedRegion saved, clip;
    GetClip(saved.get());
    OvalRgn(outer, clip.get());
    // The edge lines run past the iris and are clipped to it, within whatever clip was already
    // set; that one is put back afterwards.
    SectRgn(clip.get(), saved.get(), clip.get());
    SetClip(clip.get());
    const RGBColor black = Grey(0);
    RGBForeColor(&black);
    for (int i = 0; i < kLeaves; ++i) {
        Point p1, p2;
        CalcLeafPts(start + i * span, inner, outer, &p1, &p2);
        MoveTo(p1.h, p1.v);
        LineTo(p2.h, p2.v);
    }
    SetClip(saved.get());
}

void CNewIrisPane::CalcThumbRgn(const Rect* outer, long radius, double angle, RgnHandle region)
{
    const long half = (outer->right - outer->left) / 2;
    const double ch = double(outer->left + half), cv = double(outer->top + half);
    const double th = ch + double(radius) * std::cos(angle), tv = cv + double(radius) * std::sin(angle);
    const double b = kPi / 2 - angle;
    // The offset is perpendicular to the thumb's direction and makes a bar about 12 pixels wide.
    // At angle 0 it is dh = 0 and dv = 6.
    const double dh = std::trunc(6 * std::cos(b)), dv = std::trunc(6 * std::sin(b));
    const Point polygon[] = { At(ch - dh, cv + dv), At(ch + dh, cv - dv), At(th + dh, tv - dv), At(th - dh, tv + dv) };
    PolygonRgn(polygon, 4, region);
    Rect inside = *outer;
    // The bar starts at the centre, and subtracting the iris leaves its outer end. The oval is one
    // pixel smaller, so the thumb reaches under the iris's outline without a gap.
    InsetRect(&inside, 1, 1);
    OwnedRegion iris;
    OvalRgn(&inside, iris.get());
    DiffRgn(region, iris.get(), region);
}

void CNewIrisPane::DrawThumb(const Rect* outer, long radius, double angle)
{
    OwnedRegion thumb;
    CalcThumbRgn(outer, radius, angle, thumb.get());
    // Fills with the colour the caller has set and leaves the foreground black, so the colour has
    // to be set again before each thumb.
    PaintRgn(thumb.get());
    const RGBColor black = Grey(0);
    RGBForeColor(&black);
    FrameRgn(thumb.get());
}

double CNewIrisPane::CoarseAngle() const
{
    return kArcStart + kArcSpan * coarse / (maximum - minimum);
}

double CNewIrisPane::FineAngle() const
{
    // The fine part's range ends one fine step below a full step, because a full step belongs to
    // the coarse part. With 0.01 and 0.0001, 0.0099 lies at the arc's end.
    return kArcStart + kArcSpan * fine / (step - fineStep);
}

long CNewIrisPane::PtInWhichThumb(Point pt)
{
    Rect outer;
    CalcOuterRect(&outer, nullptr);
    const long half = (outer.right - outer.left) / 2;
    OwnedRegion thumb;
    CalcThumbRgn(&outer, half + kCoarseReach, kArcStart + kArcSpan * coarse / (maximum - minimum - step), thumb.get());
    // Where the thumbs overlap the coarse one wins, as Draw paints it on top. The result is 1 for
    // coarse, 2 for fine and 0 for neither.
    if (PtInRgn(pt, thumb.get()))
        return 1;
    CalcThumbRgn(&outer, half + kFineReach, FineAngle(), thumb.get());
    return PtInRgn(pt, thumb.get()) ? 2 : 0;
}

double CNewIrisPane::DraggedPart(long thumb, double angle, double grip) const
{
    const bool isCoarse = thumb == 1;
    const double low = isCoarse ? minimum : 0.0;
    const double range = isCoarse ? maximum - fineStep - minimum : step - fineStep;
    const double quantum = isCoarse ? step : fineStep;
    // The 50 degrees go together with kArcStart, which DoClick uses in the grip: an unmoved mouse
    // gives its old position on the arc only if the arc starts at -50 degrees.
    double t = angle + 2 * kPi * 50 / 360 - grip;
    // Outside the arc the thumb stays at an end. Past the far end it holds there up to the middle
    // of the gap, pi plus half the span, and beyond that goes to the start.
    if (t < 0)
        t = 0;
    else if (t > kArcSpan)
        t = t <= kPi + kArcSpan / 2 ? kArcSpan : 0;
    // Cuts down to whole steps. For a coarse range of 0.9999 and a step of 0.01, the arc's end
    // gives 99.99, cut to 99, so 0.99.
    return low + quantum * std::trunc(t / kArcSpan * range / quantum);
}

void CNewIrisPane::DoClick(Point hitPt, short, long)
{
    const long thumb = PtInWhichThumb(hitPt);
    if (thumb == 0)
        return;
    Rect outer;
    CalcOuterRect(&outer, nullptr);
    auto angleOf = [&outer](Point p) {
        short degrees = 0;
        PtToAngle(&outer, p, &degrees);
        // PtToAngle counts clockwise from twelve o'clock; subtracting 90 puts zero at three
        // o'clock, as the cosine and sine used for drawing have it with v growing downwards.
        return (double(degrees) - 90) * kPi / 180;
    };
    const bool isCoarse = thumb == 1;
    const double range = isCoarse ? maximum - fineStep - minimum : step - fineStep;
    const double current = isCoarse ? coarse : fine;
    // The distance between the mouse and the thumb's own angle is kept during the drag, so the
    // thumb does not jump to the mouse.
    const double grip = angleOf(hitPt) - (kArcStart + kArcSpan * current / range);
    double previous = current;
    while (StillDown()) {
        Prepare(false);
        Point mouse;
        GetMouse(&mouse);
        const double part = DraggedPart(thumb, angleOf(mouse), grip);
        // Small movements within one step change nothing and are neither broadcast nor drawn. The
        // part is written directly, without SetValue, so the other thumb keeps its place.
        if (part != previous) {
            (isCoarse ? coarse : fine) = part;
            previous = part;
            BroadcastChange(kIrisValueChanged, nullptr);
            Rect frame;
            FrameToQDR(&this->frame, &frame);
            Draw(&frame);
        }
        // Lets the cooperative threads go on working while the button is held down.
        CThread::Yield(0);
    }
}

void CNewIrisPane::Draw(const Rect* area)
{
    Rect frame;
    FrameToQDR(&this->frame, &frame);
    Rect buffered = frame;
    CPaneBuffer buffer(this, &buffered);
    (void)area;
    EraseRect(&frame);
    Rect outer, inner;
    CalcOuterRect(&outer, &frame);
    CalcInnerRect(&outer, &inner);
    DrawLeaves(&outer, &inner);
    const long half = (outer.right - outer.left) / 2;
    RGBForeColor(&fineThumb);
    // The fine thumb goes first because the coarse one, drawn after it, has to lie on top.
    DrawThumb(&outer, half + kFineReach, FineAngle());
    RGBForeColor(&coarseThumb);
    DrawThumb(&outer, half + kCoarseReach, CoarseAngle());
    RGBForeColor(&aperture);
    PaintOval(&inner);
    const RGBColor black = Grey(0);
    RGBForeColor(&black);
    FrameOval(&inner);
    PenSize(2, 2);
    FrameOval(&outer);
    // Puts the pen back to its normal state, so the two-pixel outline does not carry over to later
    // drawing.
    PenNormal();
}
