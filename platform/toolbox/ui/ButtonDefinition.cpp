/*
 * Draws the three simple buttons with one class, told apart by fKind. A push button is complete
 * after its round frame, title and inversion; the other two share a small box or circle at the
 * left, a mark from DrawMark and a label beside it.
 */
#include "toolbox/ui/ButtonDefinition.h"
#include "toolbox/ui/ControlRecord.h"

namespace {

constexpr int kMarkSize = 12;

} // namespace

ButtonDefinition::ButtonDefinition(Kind kind)
    : fKind(kind)
{
}

void ButtonDefinition::Draw(ControlRef control) const
{
    const Rect& r = control->bounds;
    EraseRect(&r);
    // Hilite values from kControlDisabledPart up mean disabled or inactive, not held.
    bool pressed = control->hilite > 0 && control->hilite < kControlDisabledPart;
    if (fKind == PushButton) {
        FrameRoundRect(&r, 8, 8);
        toolbox::DrawControlText(control->title, r, true);
        if (pressed) {
            Rect inside = toolbox::InsetBy(r, 1, 1);
            InvertRect(&inside);
        }
        return;
    }
    // Centres the box vertically: bounds from 10 to 30 give (40 - 12) / 2 = 14, so the box runs
    // from 14 to 26.
    int top = (r.top + r.bottom - kMarkSize) / 2;
    Rect box { SInt16(top), r.left, SInt16(top + kMarkSize), SInt16(r.left + kMarkSize) };
    if (fKind == CheckBox)
        FrameRect(&box);
    else
        FrameOval(&box);
    if (pressed) {
        Rect inside = toolbox::InsetBy(box, 1, 1);
        FrameRect(&inside);
    }
    DrawMark(control, box);
    Rect label { r.top, SInt16(r.left + kMarkSize + 4), r.bottom, r.right };
    toolbox::DrawControlText(control->title, label, false);
}

void ButtonDefinition::DrawMark(ControlRef control, const Rect& box) const
{
    if (control->value == kControlCheckBoxUncheckedValue)
        return;
    Rect inside = toolbox::InsetBy(box, 3, 3);
    if (fKind == RadioButton) {
        PaintOval(&inside);
    } else if (control->value == kControlCheckBoxMixedValue) {
        MoveTo(inside.left, SInt16((inside.top + inside.bottom) / 2));
        LineTo(SInt16(inside.right - 1), SInt16((inside.top + inside.bottom) / 2));
    } else {
        MoveTo(box.left, box.top);
        // The pen paints below and to the right of its point, so ending at right - 1 and bottom -
        // 1 keeps the cross inside the box.
        LineTo(SInt16(box.right - 1), SInt16(box.bottom - 1));
        MoveTo(SInt16(box.right - 1), box.top);
        LineTo(box.left, SInt16(box.bottom - 1));
    }
}

ControlPartCode ButtonDefinition::TestPart(ControlRef control, Point where) const
{
    if (!toolbox::PointInRect(where, control->bounds))
        return kControlNoPart;
    // Indexed by Kind, so the order must follow the enum's values 0, 1 and 2.
    static constexpr ControlPartCode kParts[] = { kControlButtonPart, kControlCheckBoxPart, kControlRadioButtonPart };
    return kParts[fKind];
}
