#pragma once

// The controller interface library beneath the controller's device: process-wide state of the one controller,
// port operations as the controller serves them. This build has no USB transport, so no controller is ever
// connected: the port operations that need one raise kErrControllerNotConnected, as they do with the controller
// unplugged.

#include "toolbox/base/MacTypes.h"

extern "C" {
SInt32 QuilletInitialise();
SInt32 QuilletClose();
Boolean QuilletIsConnected();
SInt32 QuilletSetTTLDirection(UInt32 port, UInt32 direction);
// Port 2 only (the controller's output lines); the others do nothing.
SInt32 QuilletWriteTTLPort(UInt32 port, UInt8 value);
// Port 1 reads the input lines, port 2 answers the value last written, port 0 answers 0.
SInt32 QuilletReadTTLPort(UInt32 port, UInt8* value);
// Port 0 takes -5 to +5 volts, port 1 0 to 10 volts, each clamped and sent as 12 bits; others do nothing.
SInt32 QuilletWriteDAC(UInt32 port, double volts);
SInt32 QuilletReadADC(UInt32 channel, UInt32 gain, double* volts);
}
