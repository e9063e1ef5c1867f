#pragma once

// The base of every monochromator: a tunable light source with a wavelength range, four stores of wavelengths the
// user keeps at hand, and a two-point linear calibration between the wavelength the user sees (display) and the one
// the hardware is told (device). Its stores, calibration and selected store live in an 84-byte preference record of
// the device's own type. Device plug-ins make monochromators when the monochromator manager invites them (10400),
// hand each to it (10402) and delete them when it says so (10401). Wavelengths are in nanometres.

#include "shared/devices/CSerialDevice.h"

// What monochromators broadcast: a new wavelength or calibration point (data: the display wavelength, a double);
// the calibration changed (data: a 16-bit flag, 1 reset to none, 0 a point set); the device chose a store itself
// (data: the 16-bit store number); the device became usable or not (data: a bool).
enum : long {
    kWavelengthChanged = 'POLY',
    kCalibrationChanged = 'POL^',
    kStoreChanged = 'POLZ',
    kEnableChanged = 'POL['
};

class CPolychromDevice : public CSerialDevice {
public:
    enum : short { kStores = 4, kNoStore = -1 };
    enum : long { kPrefsRecordSize = 84 };

    CPolychromDevice();
    ~CPolychromDevice() override;

    // Hands the device to the monochromator manager: its answer, or 0 when none is loaded.
    virtual short RegisterPolychromDevice();
    virtual void Idle();
    virtual double GetUpperWavelength();
    virtual double GetLowerWavelength();
    virtual double GetWavelengthStep();
    // The selected store's wavelength; the initial wavelength while no store is selected.
    virtual double GetCurrentWavelength();
    virtual void GetDeviceName(CBetterString& name) = 0;
    virtual void SetUpperWavelength(double wavelength);
    virtual void SetLowerWavelength(double wavelength);
    virtual void SetWavelength(double wavelength) = 0;
    virtual void SetToOff();
    virtual double GetInitialWavelength();
    virtual long GetPreviouslySelectedStore();
    virtual void SetCurrentSelectedStore(short store);
    virtual long GetCurrentSelectedStore();
    // Stores 1-4; any other raises -50.
    virtual void SetStoreValue(short store, double wavelength);
    virtual double GetStoreValue(short store);
    // Sets the first unset point, else replaces the one nearer in display wavelength. A point whose display
    // wavelength equals the other point's would make no line: it raises -50 and the calibration stays.
    virtual void SetCalibrationValues(double display, double device);
    virtual void ResetCalibrationValues();
    virtual double DisplayToDeviceWaveLenConversion(double display);
    // Clamped to the range.
    virtual double DeviceToDisplayWaveLenConversion(double device);
    // Reads the record once the range is known; a missing record, or one of another size, gives the defaults.
    virtual void LoadPrefs();
    virtual void SavePrefs();
    virtual bool CanDeviceBeSwitchedOff();
    virtual void SetDeviceSwitchOffFlag(unsigned char on);

    // The plug-in's resource base: the number of the preference record.
    void SetPrefsID(short id) { itsPrefsID = id; }

protected:
    double itsCalDisplay1 = 0.0;
    double itsCalDisplay2 = 0.0;
    double itsCalDevice1 = 0.0;
    double itsCalDevice2 = 0.0;
    SInt32 itsSelectedStore = kNoStore;
    double itsStores[kStores] = { 0.0, 0.0, 0.0, 0.0 };
    double itsInitialWavelength = 0.0;
    SInt32 itsPreviousStore = 1;
    double itsUpperWavelength = 0.0;
    double itsLowerWavelength = 0.0;
    double itsWavelengthStep = 0.0;
    Boolean itsCanSwitchOff = false;
    OSType itsPrefsType = 0;
    short itsPrefsID = 0;

private:
    // Whether both points are set and make a line.
    bool Calibrated() const;
    double& Store(short store);
    void LoadDefaults();
};
