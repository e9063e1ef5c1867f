#pragma once

// The controller's ports over its interface library: three TTL ports (0 unused, 1 input, 2 output), two DACs
// (0: -5 to +5 volts, 1: 0 to 10 volts) and no ADC.

#include "shared/devices/CZephra2Device.h"

class CZephra2QuilletDevice : public CZephra2Device {
public:
    // Starts the interface library: a box attached now or later is found.
    CZephra2QuilletDevice();
    ~CZephra2QuilletDevice() override;

    UInt32 GetTTLPortCount() const override { return 3; }
    long SetTTLDirection(UInt32 port, TDirection direction) override;
    long WriteTTLPort(UInt32 port, UInt8 value) override;
    UInt8 ReadTTLPort(UInt32 port) const override;
    UInt32 GetADCPortCount() const override { return 0; }
    UInt32 GetDACPortCount() const override { return 2; }
    long WriteDAC(UInt32 port, double volts) override;
    double ReadADC(UInt32 channel, UInt32 gain) const override;
    // The interface library has found a box.
    bool IsConnected() const override;
};
