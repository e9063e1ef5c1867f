/*
 * Wraps a Mac slider control and reports its movement while the thumb is dragged. The sliders
 * share one action procedure, which finds its object through the control's reference and passes
 * the part to ControlChanged. A nudgeable slider answers a click beside the thumb with a broadcast
 * and leaves its value alone.
 */
#include "controls/CSlider.h"

#include "foundation/FailureReporting.h"
#include "foundation/LongCoordinates.h"

namespace {

constexpr long kSliderMoved = 'SLni';
constexpr long kNudgedUp = 'SLng';
constexpr long kNudgedDown = 'SLnh';
constexpr short kInset = 2;

} // namespace

ControlActionUPP CSlider::sButtonAction = nullptr;

CSlider::CSlider(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl, short vEncl,
    SizingOption aHSizing, SizingOption aVSizing, short procID)
    : CControl(enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, aHSizing, aVSizing)
    , nudgeable(false)
{
    LongRect interior;
    GetInterior(&interior);
    // A frame 104 wide passes 100 here, its width less 2 at each side.
    MakeMacControl(reinterpret_cast<ConstStr255Param>(""), 0, 0, short(interior.right - interior.left), procID);
    SetValueMessage(kSliderMoved);
    SetWantsClicks(true);
    if (!sButtonAction)
        sButtonAction = NewControlActionUPP(DefaultActionProc);
    SetActionProc(sButtonAction);
    UpdateControlVisibility();
}

void CSlider::GetInterior(LongRect* interior) const
{
    *interior = frame;
    interior->left += kInset;
    interior->right -= kInset;
}

void CSlider::SetNudgeable(Boolean canNudge)
{
    nudgeable = canNudge;
}

Boolean CSlider::IsNudgeable()
{
    return nudgeable;
}

void CSlider::DefaultActionProc(ControlRef control, ControlPartCode part)
{
    auto* slider = dynamic_cast<CSlider*>(reinterpret_cast<CControl*>(GetControlReference(control)));
    QX_ASSERT(slider);
    QX_ASSERT(slider->macControl == control);
    slider->ControlChanged(part);
}

void CSlider::ControlChanged(short part)
{
    if (part != kControlIndicatorPart)
        return;
    BroadcastValueMessage();
    // Listeners may have drawn elsewhere, so the pane is prepared again before tracking goes on.
    Prepare(true);
}

void CSlider::Nudge(Point where)
{
    Rect inWindow;
    FrameToWindR(&frame, &inWindow);
    // The middle of the frame decides, not the thumb: in a frame from 20 to 120, a click at 70
    // nudges up and one at 69 down.
    BroadcastChange(where.h >= (inWindow.left + inWindow.right) / 2 ? kNudgedUp : kNudgedDown, nullptr);
}

void CSlider::DoClick(Point hitPt, short modifiers, long when)
{
    // A click beside the thumb of a nudgeable slider nudges instead of paging.
    if (nudgeable && macControl) {
        LongPt inFrame;
        QDToFrame(hitPt, &inFrame);
        Point inWindow;
        FrameToWind(&inFrame, &inWindow);
        Prepare(true);
        // TestControl takes the point in window coordinates, hence the two conversions above.
        ControlPartCode part = TestControl(macControl, inWindow);
        if (part != kControlNoPart && part != kControlIndicatorPart) {
            Nudge(inWindow);
            return;
        }
    }
    CControl::DoClick(hitPt, modifiers, when);
}
