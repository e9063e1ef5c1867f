/*
 * Lays out, draws and hit-tests a scroll bar in either direction, with or without arrows. Measure
 * reduces the bounds to distances along the bar, and drawing, hit-testing and dragging all start
 * from it, so what is drawn and what is clicked agree. ThumbOffset turns a value into pixels and
 * DraggedValue turns pixels back into a value.
 */
#include "toolbox/ui/ControlRecord.h"
#include "toolbox/ui/ScrollBarDefinition.h"

#include <algorithm>

ScrollBarDefinition::ScrollBarDefinition(bool live, bool hasArrows)
    : fLive(live)
    , fHasArrows(hasArrows)
{
}

ScrollBarDefinition::Geometry ScrollBarDefinition::Measure(ControlRef control) const
{
    const Rect& r = control->bounds;
    Geometry g {};
    // The longer side sets the direction; a square counts as horizontal.
    g.vertical = r.bottom - r.top > r.right - r.left;
    g.start = g.vertical ? r.top : r.left;
    g.length = std::max(0, g.vertical ? r.bottom - r.top : r.right - r.left);
    int thickness = std::max(0, g.vertical ? r.right - r.left : r.bottom - r.top);
    // Arrows are square unless the bar is too short for two, when each takes half of its length.
    g.arrow = fHasArrows ? std::min(thickness, g.length / 2) : 0;
    g.thumb = thickness;
    // Slack is the distance the thumb can travel. Zero or less means there is nothing to scroll or
    // no room, and then no thumb is drawn and no part is hit.
    g.slack = control->maximum > control->minimum ? g.length - 2 * g.arrow - g.thumb : 0;
    return g;
}

int ScrollBarDefinition::ThumbOffset(ControlRef control, const Geometry& g, SInt32 value) const
{
    long long range = (long long)control->maximum - control->minimum;
    if (range <= 0 || g.slack <= 0)
        return 0;
    // Measured from the end of the first arrow, so callers add g.arrow to get a position on the
    // bar.
    return int(((long long)value - control->minimum) * g.slack / range);
}

Rect ScrollBarDefinition::Along(ControlRef control, const Geometry& g, int from, int to) const
{
    Rect r = control->bounds;
    if (g.vertical) {
        r.top = SInt16(g.start + from);
        r.bottom = SInt16(g.start + to);
    } else {
        r.left = SInt16(g.start + from);
        r.right = SInt16(g.start + to);
    }
    return r;
}

void ScrollBarDefinition::Draw(ControlRef control) const
{
    Geometry g = Measure(control);
    EraseRect(&control->bounds);
    FrameRect(&control->bounds);
    for (int end = 0; end < 2 && g.arrow > 0; ++end) {
        Rect arrow = Along(control, g, end ? g.length - g.arrow : 0, end ? g.length : g.arrow);
        FrameRect(&arrow);
        ControlPartCode part = end ? kControlDownButtonPart : kControlUpButtonPart;
        if (control->hilite == part) {
            Rect inside = toolbox::InsetBy(arrow, 1, 1);
            InvertRect(&inside);
        }
    }
    if (g.slack <= 0 || !control->active || control->hilite == kControlInactivePart)
        return;
    int offset = g.arrow + ThumbOffset(control, g, control->value);
    Rect thumb = Along(control, g, offset, offset + g.thumb);
    PaintRect(&thumb);
}

ControlPartCode ScrollBarDefinition::TestPart(ControlRef control, Point where) const
{
    Geometry g = Measure(control);
    if (g.slack <= 0 || !toolbox::PointInRect(where, control->bounds))
        return kControlNoPart;
    int at = (g.vertical ? where.v : where.h) - g.start;
    if (at < g.arrow)
        return kControlUpButtonPart;
    if (at >= g.length - g.arrow)
        return kControlDownButtonPart;
    // The arrows are already ruled out, so what remains is the track before the thumb, the thumb,
    // or the track after it.
    int thumb = g.arrow + ThumbOffset(control, g, control->value);
    if (at < thumb)
        return kControlPageUpPart;
    return at < thumb + g.thumb ? kControlIndicatorPart : kControlPageDownPart;
}

SInt32 ScrollBarDefinition::DraggedValue(ControlRef control, SInt32 startValue, int dh, int dv) const
{
    Geometry g = Measure(control);
    if (g.slack <= 0)
        return startValue;
    int offset = std::clamp(ThumbOffset(control, g, startValue) + (g.vertical ? dv : dh), 0, g.slack);
    long long range = (long long)control->maximum - control->minimum;
    // Adding half the slack rounds to the nearest value. With a range of 0 to 100 and a slack of
    // 152, value 50 sits at offset 76; dragged 10 pixels on, 86 gives (8600 + 76) / 152 = 57.
    return SInt32(control->minimum + (offset * range + g.slack / 2) / g.slack);
}

bool ScrollBarDefinition::LiveIndicator() const
{
    return fLive;
}
