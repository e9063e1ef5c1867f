/*
 * Maps the port interface onto the interface library: construction starts the library, destruction
 * closes it, and the calls between pass through. The library's state is shared by the whole
 * process, so closing it from one object closes it for any other.
 */
#include "shared/devices/CZephra2QuilletDevice.h"

#include "shared/devices/QuilletShim.h"

#include "foundation/Failure.h"

CZephra2QuilletDevice::CZephra2QuilletDevice()
{
    QuilletInitialise();
}

CZephra2QuilletDevice::~CZephra2QuilletDevice()
{
    QuilletClose();
}

long CZephra2QuilletDevice::SetTTLDirection(UInt32 port, TDirection direction)
{
    return QuilletSetTTLDirection(port, direction != kInput ? 1 : 0);
}

long CZephra2QuilletDevice::WriteTTLPort(UInt32 port, UInt8 value)
{
    return QuilletWriteTTLPort(port, value);
}

UInt8 CZephra2QuilletDevice::ReadTTLPort(UInt32 port) const
{
    UInt8 value = 0;
    // The return value is the port's byte, so an error has to leave through Failure.
    if (const SInt32 result = QuilletReadTTLPort(port, &value); result != noErr)
        Failure(result, 0);
    return value;
}

long CZephra2QuilletDevice::WriteDAC(UInt32 port, double volts)
{
    return QuilletWriteDAC(port, volts);
}

bool CZephra2QuilletDevice::IsConnected() const
{
    return QuilletIsConnected();
}

double CZephra2QuilletDevice::ReadADC(UInt32 channel, UInt32 gain) const
{
    double volts = 0.0;
    QuilletReadADC(channel, gain, &volts);
    return volts;
}
