#pragma once

// The settings of one serial line. Compiled into the serial server and every device plug-in, so the field order,
// codes and defaults are the same everywhere; copied by value. Setters store what they are given: consumers
// leave out or refuse codes outside the ranges.

#include "toolbox/base/MacTypes.h"

class CSerialPortConfig {
public:
    typedef SInt32 TBaudRate;
    enum TParity : SInt32 { kOddParity = 0, kEvenParity = 1, kNoParity = 2 };
    enum TStopBits : SInt32 { kOneStopBit = 0, kOneAndHalfStopBits = 1, kTwoStopBits = 2 };
    enum TDataBits : SInt32 { kFiveDataBits = 0, kSixDataBits = 1, kSevenDataBits = 2, kEightDataBits = 3 };
    enum THandshake : SInt32 { kNoHandshake = 0, kSoftwareHandshake = 1, kHardwareHandshake = 2 };

    CSerialPortConfig() = default;

    virtual void SetBaudRate(TBaudRate rate);
    virtual void SetParity(TParity parity);
    virtual void SetStopBits(TStopBits stopBits);
    virtual void SetDataBits(TDataBits dataBits);
    virtual void SetHandshake(THandshake handshake);
    virtual TBaudRate GetBaudRate() const;
    virtual TParity GetParity() const;
    virtual TStopBits GetStopBits() const;
    virtual TDataBits GetDataBits() const;
    virtual THandshake GetHandshake() const;

    friend bool operator==(const CSerialPortConfig& a, const CSerialPortConfig& b)
    {
        return a.itsBaudRate == b.itsBaudRate && a.itsParity == b.itsParity && a.itsStopBits == b.itsStopBits
            && a.itsDataBits == b.itsDataBits && a.itsHandshake == b.itsHandshake;
    }

private:
    TBaudRate itsBaudRate = 9600;
    TParity itsParity = kNoParity;
    TStopBits itsStopBits = kOneStopBit;
    TDataBits itsDataBits = kEightDataBits;
    THandshake itsHandshake = kNoHandshake;
};
