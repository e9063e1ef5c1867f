#include "controls/CSlider.h"

namespace {

constexpr long kControlChanged = 'CON0';
constexpr long kSliderMoved = 'SLni';
constexpr long kNudgedUp = 'SLng';
constexpr long kNudgedDown = 'SLnh';

} // namespace

CSlider::CSlider(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl, short vEncl,
    SizingOption aHSizing, SizingOption aVSizing, short controlKind)
    : CControl(enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, aHSizing, aVSizing)
    , nudgeable(false)
    , toldValue(0)
{
    SetWantsClicks(true);
    MakeMacControl(reinterpret_cast<ConstStr255Param>(""), 0, 0, aWidth, controlKind);
    SetActionProc(NewControlActionUPP(LiveAction));
    if (ReallyVisible())
        Show();
}

void CSlider::LiveAction(ControlRef control, ControlPartCode)
{
    if (auto* slider = dynamic_cast<CSlider*>(CControl::FromMacControl(control)))
        slider->TellValue();
}

void CSlider::TellValue()
{
    short value = GetValue();
    if (value == toldValue)
        return;
    toldValue = value;
    BroadcastChange(kControlChanged, &value);
    BroadcastChange(kSliderMoved, &value);
}

void CSlider::SetValue(short value)
{
    CControl::SetValue(value);
    toldValue = GetValue();
    value = toldValue;
    BroadcastChange(kSliderMoved, &value);
}

void CSlider::SetNudgeable(Boolean canNudge)
{
    nudgeable = canNudge;
}

void CSlider::DoClick(Point hitPt, short modifiers, long when)
{
    if (nudgeable && macControl) {
        LongPt inFrame;
        QDToFrame(hitPt, &inFrame);
        Point inWindow;
        FrameToWind(&inFrame, &inWindow);
        Prepare(true);
        if (TestControl(macControl, inWindow) != kControlIndicatorPart) {
            BroadcastChange(inFrame.h * 2 >= frame.left + frame.right ? kNudgedUp : kNudgedDown, nullptr);
            return;
        }
    }
    CControl::DoClick(hitPt, modifiers, when);
    TellValue();
}
