/*
 * Draws the graph of a function over a grid. DrawGraph asks SetUpGraphScale for the limits, then
 * draws grid and curve, or a plain evenly spaced grid when there is no usable scale.
 * GetLineInterval picks round distances between grid lines, and AdjustRange uses them to widen the
 * limits to whole intervals. The curve comes from GetYFor, one call for each pixel column, where
 * NaN means that the function has no value.
 */
#include "shared/widgets/CGenericGraphPane.h"

#include "foundation/FailureReporting.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "views/CDrawingEnvironment.h"
#include "views/CPaneBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr Pattern kCheckerboard { { 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55 } };

// Byte offsets into the view template: a colour takes 6 bytes, a count 2 and a base 8. They must
// match the template's layout.
enum : int {
    kBackgroundAt = 22,
    kGraphLineAt = 28,
    kGridAt = 34,
    kXCountAt = 40,
    kYCountAt = 42,
    kXBaseAt = 44,
    kYBaseAt = 52
};

double Double(const char* bytes, int offset)
{
    // The template holds its doubles big-endian; the bits are put in native order and then copied,
    // which needs no alignment or pointer cast.
    const UInt64 bits = toolbox::LoadBE64(bytes + offset);
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

CGenericGraphPane::CGenericGraphPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl,
    short vEncl, SizingOption hSizing, SizingOption vSizing)
    : CCalibratedPanorama(enclosure, supervisor, width, height, hEncl, vEncl, hSizing, vSizing)
{
}

void CGenericGraphPane::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    CCalibratedPanorama::IViewTemp(enclosure, supervisor, viewTemplate);
    backgroundColour = TemplateColour(viewTemplate, kBackgroundAt);
    graphLineColour = TemplateColour(viewTemplate, kGraphLineAt);
    gridColour = TemplateColour(viewTemplate, kGridAt);
    SetGridLineCounts(toolbox::LoadBE16(viewTemplate + kXCountAt), toolbox::LoadBE16(viewTemplate + kYCountAt));
    SetBases(Double(viewTemplate, kXBaseAt), Double(viewTemplate, kYBaseAt));
}

void CGenericGraphPane::SetGridLineCounts(long xCount, long yCount)
{
    // A count below 1 keeps the old one, because DrawEmptyGrid divides by the counts.
    if (xCount >= 1)
        xGridLines = xCount;
    if (yCount >= 1)
        yGridLines = yCount;
}

void CGenericGraphPane::SetBases(double x, double y)
{
    xBase = x;
    yBase = y;
}

// ---- Grid maths ------------------------------------------------------------------------------------------------

double CGenericGraphPane::GetOrderOfMagnitude(double value, double base)
{
    if (value == 0.0 || base == 0.0)
        return kNaN;
    // The highest power of base that does not exceed value: with base 10, 250 gives 100 and 0.37
    // gives 0.1. A negative value has no logarithm and gives NaN.
    return std::pow(base, std::floor(std::log(value) / std::log(base)));
}

double CGenericGraphPane::GetLineInterval(Alignment axis)
{
    const long count = GetGridLineCount(axis);
    const double base = axis == kXAxis ? xBase : yBase;
    if (count < 1)
        return kNaN;
    const double raw = (axis == kXAxis ? GetXRange() : GetYRange()) / double(count);
    if (raw == 0.0 || base == 0.0)
        return kNaN;
    const double magnitude = GetOrderOfMagnitude(raw, base);
    if (std::isnan(magnitude))
        return kNaN;
    double best = magnitude;
    // Takes 1, 2, 5 or 10 times the magnitude, whichever is nearest to the raw distance. A range
    // of 3.4 with 10 lines gives raw 0.34 and magnitude 0.1, and 0.2 wins over 0.5 by 0.14 to
    // 0.16. A tie keeps the smaller one: raw 1.5 gives 1.
    for (const double multiplier : { 2.0, 5.0, 10.0 }) {
        const double candidate = magnitude * multiplier;
        if (std::fabs(candidate - raw) < std::fabs(best - raw))
            best = candidate;
    }
    return best;
}

double CGenericGraphPane::GetFirstGridLine(Alignment axis)
{
    const double interval = GetLineInterval(axis);
    // Cuts towards zero: with interval 5, a minimum of 7 starts at 5, just below the range, and
    // one of -7 starts at -5, inside it.
    return interval * std::trunc((axis == kXAxis ? GetMinX() : GetMinY()) / interval);
}

void CGenericGraphPane::RoundOutward(double m, double M, double i, double* newMin, double* newMax)
{
    // The remainders are taken without sign, so each limit needs its own case for negative values.
    // With interval 5, limits of -7 and 7 become -10 and 10, and limits of 7 and 13 become 5 and
    // 15. A limit of zero stays.
    const double r = std::fmod(std::fabs(m), i);
    const double s = std::fmod(std::fabs(M), i);
    *newMin = m < 0 ? m - (i - r) : m > 0 ? m - r : m;
    *newMax = M < 0 ? M + s : M > 0 ? M + (i - s) : M;
}

void CGenericGraphPane::AdjustRange(Alignment axis)
{
    const bool x = axis == kXAxis;
    const double m = x ? GetMinX() : GetMinY();
    const double M = x ? GetMaxX() : GetMaxY();
    // Rounds from the original m and M on each call, so a second pass replaces the first instead
    // of widening it further.
    auto apply = [&](double interval) {
        double newMin = 0.0;
        double newMax = 0.0;
        RoundOutward(m, M, interval, &newMin, &newMax);
        if (x) {
            SetMinX(newMin);
            SetMaxX(newMax);
        } else {
            SetMinY(newMin);
            SetMaxY(newMax);
        }
    };
    const double first = GetLineInterval(axis);
    apply(first);
    const double second = GetLineInterval(axis);
    // The wider range may call for another interval. With base 10 and 10 lines, -0.5 to 14.2 gives
    // interval 1 and the range -1 to 15; that range gives interval 2, and the result is -2 to 16.
    if (second != first)
        apply(second);
}

void CGenericGraphPane::AdjustXRange()
{
    // A reversed range is left as it is.
    if (GetMinX() > GetMaxX())
        return;
    AdjustRange(kXAxis);
}

void CGenericGraphPane::AdjustYRange()
{
    if (GetMinY() > GetMaxY())
        return;
    // An infinite range has no usable line interval, so the limits are first cut to the bulk of
    // the curve.
    if (!std::isfinite(GetMinY()) || !std::isfinite(GetMaxY()))
        RestrictLargeRange();
    AdjustRange(kYAxis);
}

void CGenericGraphPane::SortListByYValue(std::vector<CDoublePoint>* toSort)
{
    QX_ASSERT(toSort != NULL);
    // Points with equal y keep their order. The comparison needs a list without NaN, which
    // CalculateLineInDouble provides.
    std::stable_sort(
        toSort->begin(), toSort->end(), [](const CDoublePoint& a, const CDoublePoint& b) { return a.y < b.y; });
}

void CGenericGraphPane::CalculateLineInDouble(std::vector<CDoublePoint>* ptList)
{
    QX_ASSERT(ptList != NULL);
    ptList->clear();
    Rect r;
    FrameToQDR(&frame, &r);
    for (short h = r.left; h < r.right; ++h) {
        // Only the column matters here: it gives x, and the y of this point is replaced by the
        // function's value.
        const Point bottom { r.bottom, h };
        CDoublePoint p;
        QDToDouble(&bottom, &p);
        p.y = GetYFor(p.x);
        if (!std::isnan(p.y))
            ptList->push_back(p);
    }
}

void CGenericGraphPane::RestrictLargeRange()
{
    std::vector<CDoublePoint> samples;
    CalculateLineInDouble(&samples);
    SortListByYValue(&samples);
    if (samples.empty())
        return;
    const long n = long(samples.size());
    auto yAt = [&](double index) { return samples[size_t(std::trunc(index))].y; };
    // The lower cut widens its search while the value it meets is infinite; with few samples f stops growing,
    // and the search ends with the value it has.
    long f = n;
    // Starts from the value a tenth of the way up the sorted samples; the search stays in the
    // lower half.
    double low = yAt(0.1 * double(f));
    while (!std::isfinite(low)) {
        const long grown = long(std::trunc(1.2 * double(f)));
        if (grown == f || !(0.1 * double(grown) < 0.5 * double(n)))
            break;
        f = grown;
        low = yAt(0.1 * double(f));
    }
    f = n;
    // The mirror of the lower cut: with 200 samples it reads index 180, then 144 if that value is
    // infinite, and gives up before it reaches the middle.
    double high = yAt(0.9 * double(f));
    while (!std::isfinite(high)) {
        f = long(std::trunc(0.8 * double(f)));
        if (!(0.9 * double(f) > 0.5 * double(n)))
            break;
        high = yAt(0.9 * double(f));
    }
    // A limit is cut only when the outermost sample lies more than five spreads beyond its cut
    // value. With low 1 and high 3 the spread is 10, so a top sample above 13 brings the maximum
    // down to 3. If low or high is still infinite, neither test passes and the limits stay.
    const double spread = 5.0 * (high - low);
    if (low - samples.front().y > spread)
        SetMinY(low);
    if (samples.back().y - high > spread)
        SetMaxY(high);
}

double CGenericGraphPane::Round(double v, bool up, double base)
{
    if (!(base > 0.0))
        return kNaN;
    double scale = 1.0;
    // The logarithm of base is a divisor below and is zero for a base of 1, so base is doubled
    // until it exceeds 1: 0.5 becomes 2, with scale 4.
    while (base <= 1.0) {
        base *= 2.0;
        v *= 2.0;
        scale *= 2.0;
    }
    const bool negative = v < 0;
    if (negative)
        v = -v;
    if (v == 0.0)
        return up ? base : -base;
    const double step = std::pow(base, std::floor(std::log(v) / std::log(base)));
    // Here v lies between 1 and base, and the neighbours are 0 and base: with base 10, 7 goes up
    // to 10 or down to 0.
    if (step == 1.0) {
        if ((negative && up) || (!negative && !up))
            return 0.0;
        return negative ? -base : base;
    }
    double q = std::floor(v / step);
    // The floor works on the absolute value, so a step is added only when rounding away from zero.
    // With base 10, 250 goes up to 300 and down to 200, and -250 goes up to -200 and down to -300.
    if ((up && !negative) || (!up && negative))
        q += 1.0;
    const double result = q * step;
    return (negative ? -result : result) / scale;
}

// ---- Drawing ---------------------------------------------------------------------------------------------------

long CGenericGraphPane::FrameXToFrameY(long h)
{
    return DoubleToFrameY(GetYFor(FrameToDoubleX(h)));
}

void CGenericGraphPane::Draw(const Rect* area)
{
    Rect buffered = *area;
    CPaneBuffer buffer(this, &buffered);
    DrawGraph(area);
}

void CGenericGraphPane::DrawGraph(const Rect* area)
{
    // SetUpGraphScale goes first, because it may change the limits that ScalesAreOK looks at.
    const bool drawable = SetUpGraphScale() && ScalesAreOK();
    RGBBackColor(&backgroundColour);
    EraseRect(area);
    if (drawable) {
        DrawGrid(area);
        DrawGraphLine(area);
    } else {
        DrawEmptyGrid(area);
    }
}

void CGenericGraphPane::SetGridPen(short mode)
{
    // Leaves the pen and colour changed; both callers set up a CDrawingEnvironment beforehand.
    RGBForeColor(&gridColour);
    PenPat(&kCheckerboard);
    PenSize(1, 1);
    PenMode(mode);
}

void CGenericGraphPane::DrawGrid(const Rect* area)
{
    CDrawingEnvironment saved;
    SetGridPen(patCopy);
    DrawParallelLines(area, kXAxis);
    DrawParallelLines(area, kYAxis);
}

void CGenericGraphPane::DrawParallelLines(const Rect* area, Alignment axis)
{
    const double interval = GetLineInterval(axis);
    // Written this way round so that a NaN interval returns too; the loop below could not advance
    // with zero.
    if (!(interval > 0.0))
        return;
    const Point topLeft { area->top, area->left };
    const Point bottomRight { area->bottom, area->right };
    CDoublePoint leftTop;
    CDoublePoint rightBottom;
    QDToDouble(&topLeft, &leftTop);
    QDToDouble(&bottomRight, &rightBottom);
    // Counted from the range's minimum, not from area, so a partial redraw puts its lines where
    // the full one did.
    double at = GetFirstGridLine(axis);
    do {
        CDoublePoint from = axis == kXAxis ? CDoublePoint { at, rightBottom.y } : CDoublePoint { leftTop.x, at };
        CDoublePoint to = axis == kXAxis ? CDoublePoint { at, leftTop.y } : CDoublePoint { rightBottom.x, at };
        DrawStraightLine(&from, &to);
        at += interval;
    } while (axis == kXAxis ? at < rightBottom.x : at < leftTop.y);
}

void CGenericGraphPane::DrawStraightLine(const CDoublePoint* from, const CDoublePoint* to)
{
    Point a;
    Point b;
    DoubleToQD(from, &a);
    DoubleToQD(to, &b);
    MoveTo(a.h, a.v);
    LineTo(b.h, b.v);
}

void CGenericGraphPane::DrawEmptyGrid(const Rect* area)
{
    CDrawingEnvironment saved;
    LongRect longBounds;
    GetBounds(&longBounds);
    Rect w;
    FrameToQDR(&longBounds, &w);
    // The lines are spaced over the whole bounds, and area only limits what is drawn.
    const short xSpacing = short((w.right - w.left) / xGridLines);
    const short ySpacing = short((w.bottom - w.top) / yGridLines);
    SetGridPen(patOr);
    // A spacing of zero (bounds narrower than the count) would give no lines but an endless loop.
    for (short y = short(w.top + ySpacing); ySpacing > 0 && y < w.bottom; y = short(y + ySpacing)) {
        // Skips a line that the integer division leaves close to the edge: a height of 103 with 10
        // lines gives spacing 10, and the line at 100, only 3 from the bottom, is left out.
        if (y > area->top && y < area->bottom && w.bottom - y > ySpacing / 2) {
            MoveTo(area->left, y);
            LineTo(area->right, y);
        }
    }
    for (short x = short(w.left + xSpacing); xSpacing > 0 && x < w.right; x = short(x + xSpacing)) {
        if (x > area->left && x < area->right && w.right - x > xSpacing / 2) {
            MoveTo(x, area->top);
            LineTo(x, area->bottom);
        }
    }
}

void CGenericGraphPane::DrawGraphLine(const Rect* area)
{
    LongRect inFrame;
    QDToFrameR(area, &inFrame);
    RGBForeColor(&graphLineColour);
    PenMode(patCopy);
    // Columns where the function has no value lift the pen: the curve goes on from the next one that has.
    bool penDown = false;
    // The first test makes the loop run once even when the area has no width.
    for (long h = inFrame.left; h <= inFrame.left || h < inFrame.right; ++h) {
        const double y = GetYFor(FrameToDoubleX(h));
        if (std::isnan(y)) {
            penDown = false;
            continue;
        }
        // The vertical coordinate comes first, as in QuickDraw's Point.
        const LongPt at { SInt32(DoubleToFrameY(y)), SInt32(h) };
        Point qd;
        FrameToQD(&at, &qd);
        if (penDown)
            LineTo(qd.h, qd.v);
        else
            MoveTo(qd.h, qd.v);
        penDown = true;
    }
}

void CGenericGraphPane::DrawPoint(const Rect*, const CDoublePoint* p)
{
    // A point outside the scale is not drawn.
    if (!IsInRange(*p))
        return;
    Point at;
    DoubleToQD(p, &at);
    // Five pixels square and centred on the point: QuickDraw leaves out the right and bottom
    // edges, so h = 10 covers pixels 8 to 12.
    const Rect square { short(at.v - 2), short(at.h - 2), short(at.v + 3), short(at.h + 3) };
    RGBForeColor(&graphLineColour);
    Pattern black;
    FillRect(&square, GetQDGlobalsBlack(&black));
}

Point* CGenericGraphPane::CalculateGraphLine(const Rect*)
{
    Rect r;
    FrameToQDR(&frame, &r);
    const long width = std::max<long>(r.right - r.left, 1);
    // The caller owns the array and must free it with delete[]. It has one entry for each pixel
    // column of the frame, and at least one.
    auto* points = new Point[size_t(width)] {};
    auto pointOf = [&](long column) {
        const LongPt at { SInt32(FrameXToFrameY(column)), SInt32(column) };
        Point qd;
        FrameToQD(&at, &qd);
        return qd;
    };
    points[0] = pointOf(frame.left);
    short last = points[0].h;
    for (long column = frame.left; column < frame.right; ++column) {
        const Point qd = pointOf(column);
        const long index = qd.h - points[0].h;
        // The index is the pixel distance from the first point. Of several frame columns that fall
        // on one pixel the first is kept, and the width test keeps the write inside the array.
        if (qd.h > last && index < width) {
            points[index] = qd;
            last = qd.h;
        }
    }
    return points;
}

void CGenericGraphPane::DrawGraphLine(const Rect*, const Point* points)
{
    Rect r;
    FrameToQDR(&frame, &r);
    RGBForeColor(&graphLineColour);
    PenMode(patCopy);
    MoveTo(points[0].h, points[0].v);
    // Reads one entry per pixel of the frame's width, so the array must have been calculated for a
    // frame at least this wide.
    for (long i = 1; i < r.right - r.left; ++i)
        LineTo(points[i].h, points[i].v);
}
