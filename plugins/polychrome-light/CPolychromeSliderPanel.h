#pragma once

// The wavelength slider of a monochromator's control pane. A device that can be switched off is switched off when
// the slider is dragged to its left end, where the value reads "Off"; values show as many decimals as the step has.

#include "controls/CSliderPanel.h"

class CPolychromeSliderPanel : public CSliderPanel {
public:
    using CSliderPanel::CSliderPanel;

    void UpdateSlider() override;
    void UpdateValue() override;
    void MakeValueString(CBetterString& out) override;

    virtual void SetDeviceCanBeSwitchedOff(bool canSwitchOff);
    virtual bool GetDeviceCanBeSwitchedOff() const;
    // Whether the slider is at its left end.
    virtual bool AtOffPosition();

    // The digits after the decimal point in the step's text, trailing zeros removed: 1 → 0, 0.5 → 1, 0.25 → 2.
    static int DecimalsOfStep(double step);

private:
    bool itsCanSwitchOff = false;
};
