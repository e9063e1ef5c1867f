/*
 * Keeps a slider and the grabber's value in step and draws three labels under the slider. A move
 * arrives in ProviderChanged and goes to ControlToGrabber, which maps the position to a value and
 * calls the base class; GrabberToControl maps the other way and sets the slider. Each of these two
 * returns at once while the other is running, so an update cannot echo back.
 */
#include "plugin-host/CVideoSliderPane.h"

#include "controls/CSlider.h"
#include "controls/MUtils.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/ui/TextEdit.h"
#include "views/CDrawingEnvironment.h"
#include "views/RedrawPane.h"

#include <algorithm>

namespace {

enum : long { kSliderMoved = 'SLni', kNudgedUp = 'SLng', kNudgedDown = 'SLnh' };
enum : short { kSliderLeft = 3, kSliderTop = 26, kSliderHeight = 25, kSliderWithLiveFeedback = 49 };
enum : short { kLabelFont = 3, kValueSize = 9, kEndSize = 6, kLabelMargin = 3 };

CBetterString PlainLabel(const CVideoSliderPane& pane, double v)
{
    return pane.ValueText(v);
}

short LabelWidth(const CBetterString& text, short size)
{
    // The measured width depends on the port's text size, so the size is set first.
    TextSize(size);
    return MUtils::GetThemeTextWidth(text, kThemeCurrentPortFont, kThemeStateActive, false, 0);
}

void DrawLabel(const CBetterString& text, short size, Rect box, short justification)
{
    EraseRect(&box);
    TextSize(size);
    MUtils::DrawThemeText(text, CRect(box), justification, kThemeCurrentPortFont, kThemeStateActive, false, false);
}

} // namespace

CVideoSliderPane::CVideoSliderPane(CView* enclosure, CBureaucrat* supervisor, short width)
    : CVideoControlPane(enclosure, supervisor, width, kHeight)
{
    slider = new CSlider(this, this, short(width - 6), kSliderHeight, kSliderLeft, kSliderTop, sizELASTIC,
        sizFIXEDSTICKY, kSliderWithLiveFeedback);
    slider->SetMinValue(0);
    slider->SetMaxValue(kSteps);
    slider->SetNudgeable(true);
    slider->SetEnabled(true);
}

void CVideoSliderPane::ControlToGrabber()
{
    if (updatingFromGrabber)
        return;
    updatingGrabber = true;
    // The guard clears the flag on an exception too; a flag left set would block GrabberToControl
    // from then on.
    ScopeGuard clear([&] { updatingGrabber = false; });
    const long position = slider->GetValue();
    // An unchanged position is not sent again. lastPosition starts at -1, below the slider's
    // minimum of 0, so the first position counts as a change.
    if (position != lastPosition) {
        lastPosition = SInt32(position);
        value = MapControlToValue(position, slider->GetMaxValue(), squareLaw);
        CVideoControlPane::ControlToGrabber();
    }
    RedrawPane(this);
}

void CVideoSliderPane::GrabberToControl()
{
    if (updatingGrabber)
        return;
    updatingFromGrabber = true;
    ScopeGuard clear([&] { updatingFromGrabber = false; });
    CVideoControlPane::GrabberToControl();
    const long steps = slider->GetMaxValue();
    // A value outside the control's range is held at an end of the slider, 0 or 1000, instead of
    // running past it.
    slider->SetValue(short(std::clamp(MapValueToControl(value, steps, squareLaw), 0L, steps)));
    // Draws at once instead of waiting for an update event.
    if (ReallyVisible()) {
        Prepare(true);
        Draw(nullptr);
    }
}

void CVideoSliderPane::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (provider != slider) {
        CVideoControlPane::ProviderChanged(provider, reason, info);
        return;
    }
    if (reason == kSliderMoved)
        ControlToGrabber();
    else if (reason == kNudgedUp)
        NudgeUp();
    else if (reason == kNudgedDown)
        NudgeDown();
}

void CVideoSliderPane::Draw(const Rect* area)
{
    if (!ReallyVisible())
        return;
    CVideoControlPane::Draw(area);
    DrawLabels(PlainLabel);
}

void CVideoSliderPane::DrawLabels(CBetterString (*label)(const CVideoSliderPane& pane, double v))
{
    CDrawingEnvironment saved;
    TextFont(kLabelFont);
    TextFace(normal);
    TextMode(srcCopy);
    const CBetterString valueText = label(*this, value);
    const CBetterString minText = label(*this, minimum);
    const CBetterString maxText = label(*this, maximum);
    const short w = LabelWidth(valueText, kValueSize);
    const short top = short(kSliderTop + kSliderHeight);
    const short bottom = height;
    DrawLabel(minText, kEndSize, Rect { top, kLabelMargin, bottom, short(width / 2 - w / 2) }, teFlushLeft);
    DrawLabel(
        maxText, kEndSize, Rect { top, short(width / 2 + w / 2), bottom, short(width - kLabelMargin) }, teFlushRight);
    // The wider end label sets the margin on both sides, which keeps the value centred and its
    // erased box off the end labels. With labels 20 and 30 wide in a pane of 200, the margin is 33
    // and the box runs from 33 to 167.
    const short margin = short(std::max(LabelWidth(minText, kEndSize), LabelWidth(maxText, kEndSize)) + kLabelMargin);
    DrawLabel(valueText, kValueSize, Rect { top, margin, bottom, short(width - margin) }, teCenter);
}
