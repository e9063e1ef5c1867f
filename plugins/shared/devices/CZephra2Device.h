#pragma once

// The controller's digital (TTL) and analogue ports as one device: TTL ports with a direction and a byte value,
// DAC outputs in volts, ADC inputs read with a gain. Writes answer 0 or their error code (kErrControllerNotConnected
// while the controller is not attached); reads, which answer their value, raise theirs.

#include "toolbox/base/MacTypes.h"

enum : short { kTTLMsgGetIODevice = 14300 };
enum : long { kErrControllerNotConnected = 11903 };

class CZephra2Device {
public:
    enum TDirection : UInt8 { kInput = 0, kOutput = 1 };

    CZephra2Device() = default;
    virtual ~CZephra2Device();
    CZephra2Device(const CZephra2Device&) = delete;
    CZephra2Device& operator=(const CZephra2Device&) = delete;

    virtual UInt32 GetTTLPortCount() const = 0;
    virtual long SetTTLDirection(UInt32 port, TDirection direction) = 0;
    virtual long WriteTTLPort(UInt32 port, UInt8 value) = 0;
    virtual UInt8 ReadTTLPort(UInt32 port) const = 0;
    virtual UInt32 GetADCPortCount() const = 0;
    virtual UInt32 GetDACPortCount() const = 0;
    virtual long WriteDAC(UInt32 port, double volts) = 0;
    virtual double ReadADC(UInt32 channel, UInt32 gain) const = 0;
    // Every TTL port an output at 0, then every DAC at 0 volts; all are asked, and the first error is answered.
    virtual long ResetPorts();
    // Whether a box answers behind the ports now.
    virtual bool IsConnected() const { return true; }
};
