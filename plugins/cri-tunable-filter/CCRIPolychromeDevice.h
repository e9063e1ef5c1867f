#pragma once

// The CRI tunable filter as a monochromator of 420 to 650 nm (the range its version line gives, when it gives one)
// with four stores in the filter's own palette. A wavelength goes out as the filter's escape and a store definition
// "D<nm>,<store - 1>"; choosing a store sends "P<store - 1>", after which a wavelength equal to that store's is not
// sent again. Polled every ten seconds with "!", it is usable while it answers "<" (busy) or ">" (ready); the poll
// runs on the line's queue, so a filter that is switched off does not hold the program up, and the next idle call
// tells its outcome on the main thread, where the palette draws it.

#include "shared/devices/CPolychromDevice.h"

#include <atomic>

class CCRIPolychromeDevice : public CPolychromDevice {
public:
    enum : SInt32 { kVersionID = 1, kStatusID = 2, kTimeout = 120 };
    enum : UInt32 { kPollInterval = 600 };
    enum : UInt8 { kEscape = 27 };
    enum : OSType { kPrefsType = 'CRIH' };

    CCRIPolychromeDevice();
    // Keeps the stores and the calibration.
    ~CCRIPolychromeDevice() override;

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void Idle() override;
    void InitialiseSerialComms() override;
    void GetDeviceName(CBetterString& name) override;
    void SetWavelength(double wavelength) override;
    void SetCurrentSelectedStore(short store) override;

    // Asks the filter's version line: its range and, in the session log, its version and serial number.
    virtual void GetDeviceDetails();
    // Defines the current store of the filter's palette.
    virtual void SetDevicePaletteStore(double wavelength);

private:
    // The current store's entry of the filter's palette (0..3).
    long PaletteEntry() const;
    CBetterString Define(double wavelength) const;

    enum : SInt8 { kNoStatus = -1 };

    // Keeps the outcome of a status poll for the next idle call: usable on "<" or ">", not on a failure, nothing on
    // another answer.
    void TakeStatus(long reason, const CBetterString& answer);

    Boolean itsStoreSelected = false;
    double itsSelectedWavelength = 0.0;
    UInt32 itsLastPoll = 0;
    std::atomic<SInt8> itsStatus { kNoStatus };
};
