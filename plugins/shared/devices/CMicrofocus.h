#pragma once

// The base of every fine-focus device: a position and two travel limits. Device plug-ins make them when the
// microfocus manager invites them (15000), hand each to it (15002) and delete them when it says so (15001).

#include "shared/devices/CSerialDevice.h"

class CMicrofocus : public CSerialDevice {
public:
    explicit CMicrofocus(unsigned long id);
    ~CMicrofocus() override;

    virtual void GetName(unsigned char* name);
    virtual void SetName(const unsigned char* name);
    virtual UInt32 GetID();
    virtual void SetID(unsigned long id);
    // Hands the device to the microfocus manager: its answer, or 0 when none is loaded.
    virtual short RegisterMicrofocus();
    virtual void SetDeviceRefCon(long refCon);
    virtual long GetDeviceRefCon();
    // The base keeps the position as given, without checking the limits; mode is a driver's posting type.
    virtual void MFGoToPosition(double position, long mode);
    virtual double MFGetPosition();
    virtual void MFSetMaximumTravelLimit(double limit);
    virtual void MFSetMinimumTravelLimit(double limit);
    virtual double MFGetMaximumTravelLimit();
    virtual double MFGetMinimumTravelLimit();
    virtual void MFAutoFocus();

protected:
    UInt32 itsID;
    SInt32 itsRefCon = 0;
    double itsMaxTravel = 1.0;
    double itsMinTravel = -1.0;
    double itsPosition = 0.0;
    Str255 itsName = { 0 };
};
