/*
 * Draws a control as two stacked framed boxes and tells which of them a point lies in, without
 * touching the control's value. Half does the splitting for both Draw and TestPart, so what is
 * drawn and what is hit stay in step.
 */
#include "toolbox/ui/ControlRecord.h"
#include "toolbox/ui/LittleArrowsDefinition.h"

namespace {

Rect Half(const Rect& r, bool lower)
{
    // Bounds from 10 to 33 split at 21, giving 11 rows above and 12 below.
    SInt16 middle = SInt16((r.top + r.bottom) / 2);
    return lower ? Rect { middle, r.left, r.bottom, r.right } : Rect { r.top, r.left, middle, r.right };
}

} // namespace

void LittleArrowsDefinition::Draw(ControlRef control) const
{
    EraseRect(&control->bounds);
    for (bool lower : { false, true }) {
        Rect half = Half(control->bounds, lower);
        FrameRoundRect(&half, 4, 4);
        if (control->hilite == (lower ? kControlDownButtonPart : kControlUpButtonPart)) {
            // Inset by one pixel so that the inversion leaves the frame alone.
            Rect inside = toolbox::InsetBy(half, 1, 1);
            InvertRect(&inside);
        }
    }
}

ControlPartCode LittleArrowsDefinition::TestPart(ControlRef control, Point where) const
{
    if (!toolbox::PointInRect(where, control->bounds))
        return kControlNoPart;
    return toolbox::PointInRect(where, Half(control->bounds, false)) ? kControlUpButtonPart : kControlDownButtonPart;
}

bool LittleArrowsDefinition::HasText() const
{
    return false;
}
