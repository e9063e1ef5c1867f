#include "CSutterDG4Command.h"

#include "foundation/Failure.h"
#include "shared/serial/CSerialPort.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"

#include <algorithm>

CSutterDG4Command::CSutterDG4Command()
    : CSutterCommand(0)
{
}

// The echo of the prefix may only come first; the position's echo comes before the carriage return, which may be
// the echo itself (position 14 is the byte 13).
void CSutterDG4Command::Receive(CSerialPort& port, unsigned char b)
{
    const UInt32 deadline = TickCount() + UInt32(itsTimeout);
    bool prefixEchoed = false;
    bool echoed = false;
    for (;;) {
        port.WaitForData(UInt32(std::max<SInt32>(SInt32(deadline - TickCount()), 0)));
        port.ReadData(&rx, 1);
        if (itsAbortRequested)
            Failure(kErrSerialCancelled, 0);
        if (rx == b && !echoed)
            echoed = true;
        else if (rx == itsLineEndChar)
            return echoed ? void() : Failure(kErrSerialBadReply, 0);
        else if (rx == kPrefix && !prefixEchoed && !echoed)
            prefixEchoed = true;
        else
            Failure(kErrSerialBadReply, 0);
        if (SInt32(deadline - TickCount()) <= 0)
            Failure(kErrSerialTimeout, 0);
    }
}
