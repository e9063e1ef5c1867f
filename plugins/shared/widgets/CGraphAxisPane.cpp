/*
 * Draws the number axis that belongs to a graph, taking its scale from the graph instead of
 * working one out. Draw chooses between DrawAxis and DrawEmptyAxis; DrawAxis calls Update before
 * it labels anything, because the labels and Ticks read the limits and tick spacing that Update
 * copies. Ticks passes those numbers to LayOutTicks, which works on plain values and two callbacks
 * and so needs no pane. The vertical flag, set from the frame's shape or by SetVertical, decides
 * which scale is read and which drawing branch runs.
 */
#include "shared/widgets/CGraphAxisPane.h"

#include "controls/MUtils.h"
#include "foundation/CBetterString.h"
#include "foundation/FailureReporting.h"
#include "foundation/GraphicsUtilities.h"
#include "shared/widgets/CGenericGraphPane.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "views/CDrawingEnvironment.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// Byte offsets into the view template: two six-byte RGB colours at 22 and 28, then two four-byte
// big-endian margins at 34 and 38.
enum : int { kBackgroundAt = 22, kAxisAt = 28, kMinMarginAt = 34, kMaxMarginAt = 38 };
constexpr ThemeFontID kLabelFont = 200;
constexpr ThemeDrawState kActive = 1;
constexpr short kTick = 4;
constexpr short kTickStrip = 5;
// More ticks than this along an axis are taken for a broken scale: none is drawn.
constexpr long kMostTicks = 4096;

CBetterString Label(double value)
{
    return CBetterString(value, CBetterString::kGeneralFormat, 0);
}

void Erase(short top, short left, short bottom, short right)
{
    const Rect r { top, left, bottom, right };
    EraseRect(&r);
}

} // namespace

TCL_DEFINE_CLASS_INFO(CGraphAxisPane)

void CGraphAxisPane::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    CCalibratedPanorama::IViewTemp(enclosure, supervisor, viewTemplate);
    LongRect asFrame = frame;
    SetBounds(&asFrame);
    backgroundColour = TemplateColour(viewTemplate, kBackgroundAt);
    axisColour = TemplateColour(viewTemplate, kAxisAt);
    minMargin = SInt32(toolbox::LoadBE32(viewTemplate + kMinMarginAt));
    maxMargin = SInt32(toolbox::LoadBE32(viewTemplate + kMaxMarginAt));
    const long w = frame.right - frame.left;
    const long h = frame.bottom - frame.top;
    QX_ASSERT(w != h);
    vertical = w < h;
}

void CGraphAxisPane::SetMargins(long minimumEnd, long maximumEnd)
{
    minMargin = minimumEnd;
    maxMargin = maximumEnd;
}

void CGraphAxisPane::SetColours(const RGBColor& axis, const RGBColor& background)
{
    axisColour = axis;
    backgroundColour = background;
}

// GetMin, GetMax, GetRange and DoubleToFrame pick the panorama's scale that runs along this axis,
// so their callers need not ask about the orientation.
double CGraphAxisPane::GetMin() const
{
    return vertical ? GetMinY() : GetMinX();
}
double CGraphAxisPane::GetMax() const
{
    return vertical ? GetMaxY() : GetMaxX();
}
double CGraphAxisPane::GetRange() const
{
    return vertical ? GetYRange() : GetXRange();
}
long CGraphAxisPane::DoubleToFrame(double value)
{
    return vertical ? DoubleToFrameY(value) : DoubleToFrameX(value);
}

// Two panes' frame coordinates can't be compared directly, so both rectangles are taken to
// enclosure coordinates, the edges along the axis are replaced by the graph's, and the result is
// taken back to this pane's frame. This relies on both panes lying in the same enclosure. Without
// a graph the pane's own bounds are the answer.
void CGraphAxisPane::GetCalibratedBounds(LongRect* calibrated)
{
    GetBounds(calibrated);
    if (!graph)
        return;
    LongRect graphBounds;
    graph->GetBounds(&graphBounds);
    graph->FrameToEnclR(&graphBounds);
    FrameToEnclR(calibrated);
    if (vertical) {
        calibrated->top = graphBounds.top;
        calibrated->bottom = graphBounds.bottom;
    } else {
        calibrated->left = graphBounds.left;
        calibrated->right = graphBounds.right;
    }
    EnclToFrameR(calibrated);
}

void CGraphAxisPane::Update()
{
    if (!graph)
        return;
    CopyMinMaxFrom(graph);
    const auto axis = vertical ? CGenericGraphPane::kYAxis : CGenericGraphPane::kXAxis;
    firstTick = graph->GetFirstGridLine(axis);
    tickInterval = graph->GetLineInterval(axis);
    // A first grid line that falls exactly on the minimum would repeat the bracket's end and its
    // label, so the ticks start one interval later.
    if (firstTick == GetMin())
        firstTick += tickInterval;
}

void CGraphAxisPane::Draw(const Rect*)
{
    if (!graph)
        return;
    if (graph->ScalesAreOK())
        DrawAxis();
    else
        DrawEmptyAxis();
}

void CGraphAxisPane::EraseWhereDrawn()
{
    LongRect mapped;
    GetCalibratedBounds(&mapped);
    Rect q;
    FrameToQDR(&mapped, &q);
    EraseRect(&q);
    Rect f;
    FrameToQDR(&frame, &f);
    if (vertical) {
        Erase(f.top, f.left, q.top, short(f.right - kTickStrip));
        Erase(q.top, f.left, f.bottom, short(f.right - kTickStrip));
    } else {
        Erase(short(f.top + kTickStrip), f.left, f.bottom, q.left);
        Erase(short(f.top + kTickStrip), q.right, f.bottom, f.right);
    }
}

// Line moves relative to the pen, so each stroke starts where the last one ended. On a vertical
// axis 200 pixels high with margins 10 and 6, the pen starts 10 above the bottom and rises 200 -
// 16 = 184, ending 6 below the top.
void CGraphAxisPane::DrawBracket(const Rect& f)
{
    const short m1 = short(minMargin);
    const short s = short(minMargin + maxMargin);
    if (vertical) {
        MoveTo(short(f.right - kTickStrip), short(f.bottom - m1));
        Line(kTick, 0);
        Line(0, short(-(f.bottom - f.top - s)));
        Line(-kTick, 0);
    } else {
        MoveTo(short(f.left + m1 - 1), short(f.top + kTick));
        Line(0, -kTick);
        Line(short(f.right - f.left - s), 0);
        Line(0, kTick);
    }
}

void CGraphAxisPane::DrawVerticalLabel(double value, short y, const Rect& f, bool end)
{
    FontInfo metrics;
    GetFontInfo(&metrics);
    const short height = short(metrics.ascent + metrics.descent);
    if (end)
        y = short(EndLabelCentre(y, height, f.top, f.bottom));
    // The box is centred on y and ends 6 pixels short of the right edge, which keeps the text out
    // of the 5-pixel tick strip.
    const short top = short(y - height / 2 - 1);
    const CRect box(f.left, top, short(f.right - 6), short(top + height));
    MUtils::DrawThemeText(Label(value), box, -1, kLabelFont, kActive, false, IsPrinting());
}

void CGraphAxisPane::DrawHorizontalLabel(double value, short x, const Rect& f, bool end)
{
    FontInfo metrics;
    GetFontInfo(&metrics);
    CBetterString text = Label(value);
    // An end label is drawn whole: one that would reach past the pane's edge moves in from it.
    if (end)
        x = short(EndLabelCentre(x, LabelExtent(value), f.left, f.right));
    DrawCentredText(text, x, short(f.bottom - metrics.descent), false);
}

// In 0 ... 200 a label 30 long whose end is at 5 is centred at 15, so that it starts at 0. A label
// as long as the space or longer goes in the middle; that case must be taken out first, since
// std::clamp needs its lower bound not to exceed its upper one.
long CGraphAxisPane::EndLabelCentre(long at, long extent, long low, long high)
{
    if (extent >= high - low)
        return (low + high) / 2;
    return std::clamp(at, low + extent / 2, high - (extent - extent / 2));
}

std::vector<CGraphAxisPane::Tick> CGraphAxisPane::LayOutTicks(double minimum, double maximum, double first,
    double interval, const std::function<long(double)>& position, const std::function<long(double)>& extent, long low,
    long high)
{
    std::vector<Tick> ticks;
    // The conditions are written as negated comparisons so that a NaN interval or maximum also
    // ends here: any comparison with NaN is false. The last one bounds the loop below before it
    // starts.
    if (!(interval > 0.0) || !std::isfinite(first) || !((maximum - first) / interval < double(kMostTicks)))
        return ticks;
    long widest = std::max(extent(minimum), extent(maximum));
    for (double v = first; maximum > v; v += interval) {
        ticks.push_back(Tick { v, position(v), false });
        widest = std::max(widest, extent(v));
    }
    if (ticks.empty())
        return ticks;
    // The absolute value is needed because positions may fall while values rise, as on a y axis
    // that grows upward.
    const double spacing = std::fabs(double(position(first + interval) - position(first)));
    // One pixel more than the gap: positions are rounded to whole pixels. No stride fits: no tick is labelled.
    const double needed = double(widest + kLabelGap + 1);
    // Tries 1, 2, 5, 10, 20... and keeps the first that fits. With ticks 12 pixels apart and a
    // widest label of 30, needed is 39: strides 1 and 2 give 12 and 24, stride 5 gives 60 and is
    // taken.
    long stride = 0;
    for (long decade = 1; stride == 0 && decade <= long(ticks.size()); decade *= 10)
        for (long step : { 1L, 2L, 5L })
            if (stride == 0 && double(step * decade) * spacing >= needed)
                stride = step * decade;
    // Half of both extents, rounded up, is the centre distance at which two labels touch. For
    // extents 21 and 30 that is 26, so the tick must be at least 34 from the end label's centre,
    // which may have been moved in from its end.
    const auto clear = [&extent, &position, low, high](const Tick& tick, double end) {
        const long endExtent = extent(end);
        const long half = (extent(tick.value) + endExtent + 1) / 2;
        return std::labs(tick.at - EndLabelCentre(position(end), endExtent, low, high)) >= half + kLabelGap;
    };
    for (Tick& tick : ticks) {
        // The index counts intervals from zero, not from the first tick, so labels stay on the
        // same round values when the range shifts. With interval 10, first tick 30 and stride 2,
        // 30 has index 3 and stays bare while 40 is labelled. Rounding absorbs the error that
        // repeated addition leaves in the value.
        const long long index = std::llround(tick.value / interval);
        tick.labelled = stride > 0 && index % stride == 0 && clear(tick, minimum) && clear(tick, maximum);
    }
    return ticks;
}

long CGraphAxisPane::LabelExtent(double value)
{
    if (vertical) {
        FontInfo metrics;
        GetFontInfo(&metrics);
        return metrics.ascent + metrics.descent;
    }
    return MUtils::GetThemeTextWidth(Label(value), kLabelFont, kActive, false, 0);
}

std::vector<CGraphAxisPane::Tick> CGraphAxisPane::Ticks()
{
    Rect f;
    FrameToQDR(&frame, &f);
    return LayOutTicks(
        GetMin(), GetMax(), firstTick, tickInterval, [this](double v) { return long(short(DoubleToFrame(v))); },
        [this](double v) { return LabelExtent(v); }, vertical ? f.top : f.left, vertical ? f.bottom : f.right);
}

void CGraphAxisPane::DrawAxis()
{
    CDrawingEnvironment saved;
    EraseWhereDrawn();
    // Must come before the labels and Ticks, which would otherwise show the limits and spacing of
    // the previous drawing.
    Update();
    RGBForeColor(&axisColour);
    RGBBackColor(&backgroundColour);
    Rect f;
    FrameToQDR(&frame, &f);
    DrawBracket(f);
    if (vertical) {
        DrawVerticalLabel(GetMin(), short(f.bottom - minMargin), f, true);
        DrawVerticalLabel(GetMax(), short(f.top + maxMargin), f, true);
    } else {
        DrawHorizontalLabel(GetMin(), short(f.left + minMargin), f, true);
        DrawHorizontalLabel(GetMax(), short(f.right - maxMargin), f, true);
    }
    for (const Tick& tick : Ticks()) {
        const short at = short(tick.at);
        if (vertical) {
            MoveTo(f.right, at);
            Line(-kTick, 0);
            if (tick.labelled)
                DrawVerticalLabel(tick.value, at, f, false);
        } else {
            MoveTo(at, f.top);
            Line(0, kTick);
            if (tick.labelled)
                DrawHorizontalLabel(tick.value, at, f, false);
        }
    }
}

void CGraphAxisPane::DrawEmptyAxis()
{
    CDrawingEnvironment saved;
    RGBForeColor(&axisColour);
    RGBBackColor(&backgroundColour);
    EraseWhereDrawn();
    Rect f;
    FrameToQDR(&frame, &f);
    DrawBracket(f);
    const long s = minMargin + maxMargin;
    const long n = vertical ? graph->GetGridLineCount(CGenericGraphPane::kYAxis)
                            : graph->GetGridLineCount(CGenericGraphPane::kXAxis);
    // n divisions need n - 1 inner ticks, as the bracket marks the ends. Multiplying by i before
    // dividing by n keeps rounding errors from adding up: a span of 200 with n = 5 gives offsets
    // 40, 80, 120 and 160.
    for (long i = 1; n > 1 && i < n; ++i) {
        if (vertical) {
            const short y = short(f.top + minMargin + (f.bottom - f.top - s) * i / n);
            MoveTo(f.right, y);
            Line(-kTick, 0);
        } else {
            const short x = short(f.left + minMargin + (f.right - f.left - s - 2) * i / n);
            MoveTo(x, f.top);
            Line(0, kTick);
        }
    }
}
