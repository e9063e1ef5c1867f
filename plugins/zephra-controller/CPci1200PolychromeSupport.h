#pragma once

// The monochromator on the Zephra 2 box's DAC 0: a wavelength is set as a voltage on a straight line between the
// voltages of the lower and the upper wavelength; at or below the lower wavelength, and switched off, it gets the
// upper one. A wavelength that did not reach the box is not announced.

#include "shared/devices/CPolychromDevice.h"

class CZephra2Device;

class CPci1200PolychromeSupport : public CPolychromDevice {
public:
    enum : long { kSettleMicroseconds = 1000 };

    CPci1200PolychromeSupport(double upper, double lower, double step, double upperVolts, double lowerVolts,
        UInt8 canSwitchOff, CZephra2Device& device);
    ~CPci1200PolychromeSupport() override;

    void GetDeviceName(CBetterString& name) override;
    void SetWavelength(double wavelength) override;
    void SetToOff() override;
    // It speaks through the box, which needs no line of its own: present while the box is connected.
    bool IsPresent() override;

    virtual double ConvertWaveLenToVoltage(double wavelength);
    virtual void SetDeviceName(CBetterString name);

private:
    // Writes the voltage and lets the light settle; the box's failure is raised.
    void Output(double volts);

    CBetterString itsDeviceName;
    double itsUpperVolts;
    double itsLowerVolts;
    CZephra2Device& itsDevice;
};
