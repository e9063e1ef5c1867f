#pragma once

// A simulated monochromator: 300-800 nm in 1 nm steps, tuned at once. It reads its stores and calibration when made
// and writes them when deleted.

#include "shared/devices/CPolychromDevice.h"

class CDummyPolychromDevice : public CPolychromDevice {
public:
    explicit CDummyPolychromDevice(short number);
    ~CDummyPolychromDevice() override;

    void GetDeviceName(CBetterString& name) override;
    void SetWavelength(double wavelength) override;
    double GetCurrentWavelength() override;

private:
    short itsNumber;
    double itsWavelength = 300.0;
};
