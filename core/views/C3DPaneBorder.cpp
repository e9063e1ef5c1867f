/*
 * Draws a pane's frame in the system theme and works out the rectangle it covers. BorderStyle
 * strips the focus and dimming bits; CalcBorderRect and DrawBorder both choose by what is left and
 * test those two bits separately. DrawBorder takes its outer rectangle from CalcBorderRect, so a
 * change to one style's outset also moves what is drawn.
 */
#include "views/C3DPaneBorder.h"

#include "foundation/Failure.h"
#include "toolbox/ui/Appearance.h"
#include "views/DrawingUtilities.h"

TCL_DEFINE_CLASS_INFO(C3DPaneBorder)

namespace {

constexpr short kFrameOutset = 2;

// The style: the flags without the focus ring and the dimming.
long BorderStyle(long flags)
{
    // 0xC08 becomes 8, so a focused, dimmed bottom line still matches kBottom.
    return flags & ~(C3DPaneBorder::kFocusRing | C3DPaneBorder::kDimmed);
}

} // namespace

C3DPaneBorder::C3DPaneBorder()
    : CPaneBorder()
{
}

C3DPaneBorder::C3DPaneBorder(long flags)
    : CPaneBorder(flags)
{
    if ((flags & kOutsideMargin) || flags == kBottom || flags == kTop) {
        Rect outside { -kFrameOutset, -kFrameOutset, kFrameOutset, kFrameOutset };
        SetMargin(&outside);
    }
}

void C3DPaneBorder::CalcBorderRect(Rect* r) const
{
    long style = BorderStyle(borderFlags);
    if (style == kListBox || style == kFramed)
        InsetRect(r, -kFrameOutset, -kFrameOutset);
    else
        CPaneBorder::CalcBorderRect(r);
    if (borderFlags & kFocusRing) {
        // The ring lies around the frame, so the theme's outset is added to the one the style
        // already has.
        SInt32 outset = 0;
        FailIfOSErr(GetThemeMetric(kThemeMetricFocusRectOutset, &outset));
        InsetRect(r, short(-outset), short(-outset));
    }
}

void C3DPaneBorder::DrawBorder(const Rect* r)
{
    PenNormal();
    Rect b = *r;
    CalcBorderRect(&b);
    Rect inside = *r;
    // The theme draws a list-box frame around the rectangle it is given, so that one gets the
    // smaller rectangle, not the widened b.
    InsetRect(&inside, 1, 1);
    const ThemeDrawState state = (borderFlags & kDimmed) ? kThemeStateInactive : kThemeStateActive;
    switch (BorderStyle(borderFlags)) {
    case kListBox:
        DrawThemeListBoxFrame(&inside, state);
        break;
    case kFramed:
        Frame3DRect(&b, false);
        break;
    case kBottom:
        MoveTo(b.left, short(b.bottom - 1));
        ThreeDLineTo(b.right, short(b.bottom - 1), false);
        break;
    case kTop:
        MoveTo(b.left, b.top);
        ThreeDLineTo(b.right, b.top, false);
        break;
    case kGroupBox:
        DrawThemePrimaryGroup(&b, state);
        break;
    default:
        DrawThemeEditTextFrame(r, state);
        break;
    }
    if (borderFlags & kFocusRing)
        DrawThemeFocusRect(r, true);
}
