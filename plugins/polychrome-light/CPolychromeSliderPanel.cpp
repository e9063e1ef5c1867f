/*
 * Keeps the slider, the value text and the device's off state in step. UpdateSlider turns the
 * value into a slider position, while UpdateValue and MakeValueString treat position 0 as off,
 * provided the device can be switched off.
 */
#include "CPolychromeSliderPanel.h"

#include "CPolychromControlPane.h"
#include "controls/CSlider.h"
#include "views/RedrawPane.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr int kMostDecimals = 9;

} // namespace

int CPolychromeSliderPanel::DecimalsOfStep(double step)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", kMostDecimals, std::fabs(step));
    std::string digits(text);
    const size_t point = digits.find('.');
    if (point == std::string::npos)
        return 0;
    // A step of 0.125 is printed as 0.125000000 and stripped to 0.125, five characters with the
    // point at index 1, which gives 3.
    while (digits.size() > point + 1 && digits.back() == '0')
        digits.pop_back();
    return int(digits.size() - point - 1);
}

void CPolychromeSliderPanel::UpdateSlider()
{
    const double span = maximum - minimum;
    // With a range of 400 to 700 and a slider maximum of 299, the value 550 gives 0.5 * 300 = 150.
    // An empty range gives 0 and avoids dividing by zero.
    const long position = span > 0 ? long((value - minimum) / span * (slider->GetMaxValue() + 1)) : 0;
    if (position == lastSliderPosition)
        return;
    lastSliderPosition = position;
    updatingSlider = true;
    slider->SetValue(short(position));
    updatingSlider = false;
    RedrawPane(slider);
}

void CPolychromeSliderPanel::UpdateValue()
{
    CSliderPanel::UpdateValue();
    if (!itsCanSwitchOff || !AtOffPosition())
        return;
    // SetToOff follows the base class's update, so it has the last word in this call.
    if (auto* pane = dynamic_cast<CPolychromControlPane*>(GetSupervisor()))
        if (CPolychromDevice* device = pane->GetThisDevice())
            device->SetToOff();
}

void CPolychromeSliderPanel::MakeValueString(CBetterString& out)
{
    if (itsCanSwitchOff && AtOffPosition()) {
        out = "Off";
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", DecimalsOfStep(step), value);
    out = text;
    if (units.length() > 0)
        out += units;
}

void CPolychromeSliderPanel::SetDeviceCanBeSwitchedOff(bool canSwitchOff)
{
    itsCanSwitchOff = canSwitchOff;
}

bool CPolychromeSliderPanel::GetDeviceCanBeSwitchedOff() const
{
    return itsCanSwitchOff;
}

bool CPolychromeSliderPanel::AtOffPosition()
{
    return slider->GetValue() == 0;
}
