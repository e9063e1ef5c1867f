#include "shared/devices/QuilletShim.h"

#include "shared/devices/CZephra2Device.h"

#include "foundation/Failure.h"

namespace {

enum : UInt32 { kInputPort = 1, kOutputPort = 2 };

UInt8 gTTLOutValue = 0;

void RequireController()
{
    if (!QuilletIsConnected())
        Failure(kErrControllerNotConnected, 0);
}

} // namespace

SInt32 QuilletInitialise()
{
    return 0;
}

SInt32 QuilletClose()
{
    return 0;
}

Boolean QuilletIsConnected()
{
    return false;
}

SInt32 QuilletSetTTLDirection(UInt32, UInt32)
{
    return 0;
}

SInt32 QuilletWriteTTLPort(UInt32 port, UInt8 value)
{
    if (port != kOutputPort)
        return 0;
    RequireController();
    gTTLOutValue = value;
    return 0;
}

SInt32 QuilletReadTTLPort(UInt32 port, UInt8* value)
{
    if (port == kInputPort)
        RequireController();
    *value = port == kOutputPort ? gTTLOutValue : 0;
    return 0;
}

SInt32 QuilletWriteDAC(UInt32 port, double)
{
    if (port > 1)
        return 0;
    RequireController();
    return 0;
}

SInt32 QuilletReadADC(UInt32, UInt32, double* volts)
{
    *volts = 0.0;
    return 0;
}
