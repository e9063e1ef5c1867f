#pragma once

// The controller's interface library beneath its I/O device: the one Zephra 2 box of the process, found on the
// platform's USB host as it is attached (an unprogrammed box is first given its firmware, from the image in the
// bundle's resources, and comes back programmed), and its ports as two-byte commands on its pipes. The functions
// answer 0 or a code and never raise: kErrControllerNotConnected (11903) while no programmed box is open, the
// host's (negative) code of a failed transfer, kErrSerialBadReply (12504) for an answer cut short. Its lines go to
// standard output. Device notices are handled on the thread that called QuilletInitialise, from its event loop's
// timer (or by QuilletHandleEvents).

#include "toolbox/base/MacTypes.h"

#include <string>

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
SInt32 QuilletWritePipe(UInt8 pipe, void* buffer, UInt32 size);
SInt32 QuilletReadPipe(UInt8 pipe, void* buffer, UInt32 size);
}

// Delivers the host's device notices and retries a box held by another process, when due.
void QuilletHandleEvents();
// The firmware image the next unprogrammed box is given (by default the bundle's).
void QuilletUseFirmwareFile(const std::string& path);
