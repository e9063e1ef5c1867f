/*
 * Draws a framed bar whose fill is worked out afresh from the control's value and range at each
 * call, or fixed stripes when it is indeterminate.
 */
#include "toolbox/ui/ControlRecord.h"
#include "toolbox/ui/ProgressBarDefinition.h"

#include <algorithm>

void ProgressBarDefinition::Draw(ControlRef control) const
{
    const Rect& r = control->bounds;
    EraseRect(&r);
    FrameRect(&r);
    Rect inside = toolbox::InsetBy(r, 1, 1);
    if (control->indeterminate) {
        for (int h = inside.left; h < inside.right; h += 8) {
            // Stripes are 4 pixels wide with 4-pixel gaps; the last is cut at the inner edge.
            Rect stripe { inside.top, SInt16(h), inside.bottom, SInt16(std::min<int>(h + 4, inside.right)) };
            PaintRect(&stripe);
        }
        return;
    }
    long long range = (long long)control->maximum - control->minimum;
    if (range <= 0 || inside.right <= inside.left)
        return;
    long long done = (long long)control->value - control->minimum;
    // With 100 pixels inside, a range of 0 to 200 and a value of 50, the fill is 100 * 50 / 200 =
    // 25 pixels.
    inside.right = SInt16(inside.left + (inside.right - inside.left) * done / range);
    PaintRect(&inside);
}

ControlPartCode ProgressBarDefinition::TestPart(ControlRef, Point) const
{
    return kControlNoPart;
}

bool ProgressBarDefinition::HasText() const
{
    return false;
}
