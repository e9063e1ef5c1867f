/*
 * Draws and hit-tests panes that show something but do not track the mouse, with the style given
 * at construction choosing the branch in each method. Only edit text reports a part when clicked,
 * and a user pane draws nothing itself.
 */
#include "toolbox/ui/ControlRecord.h"
#include "toolbox/ui/PanelDefinition.h"

PanelDefinition::PanelDefinition(Style style)
    : fStyle(style)
{
}

void PanelDefinition::Draw(ControlRef control) const
{
    const Rect& r = control->bounds;
    switch (fStyle) {
    case Placard:
    case EditText:
        EraseRect(&r);
        FrameRect(&r);
        toolbox::DrawControlText(control->title, toolbox::InsetBy(r, 3, 0), false);
        break;
    // QuickDraw's pen hangs below and right of its point, so ending one pixel short keeps the line
    // inside the bounds.
    case Separator:
        MoveTo(r.left, r.top);
        LineTo(SInt16(r.right - 1), SInt16(r.bottom - 1));
        break;
    case GroupBox: {
        // Starting the frame 8 pixels down puts its top line behind the middle of the 16-pixel
        // label.
        Rect frame { SInt16(r.top + 8), r.left, r.bottom, r.right };
        FrameRect(&frame);
        Rect label { r.top, SInt16(r.left + 8), SInt16(r.top + 16), SInt16(r.right - 8) };
        toolbox::DrawControlText(control->title, label, false);
        break;
    }
    case StaticText:
        EraseRect(&r);
        toolbox::DrawControlText(control->title, r, false);
        break;
    case UserPane:
        break;
    }
}

ControlPartCode PanelDefinition::TestPart(ControlRef control, Point where) const
{
    if (!toolbox::PointInRect(where, control->bounds))
        return kControlNoPart;
    return fStyle == EditText ? kControlEditTextPart : kControlNoPart;
}

bool PanelDefinition::Embeds() const
{
    return fStyle == GroupBox || fStyle == UserPane;
}
