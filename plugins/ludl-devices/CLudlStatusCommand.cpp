/*
 * Takes a single byte as the whole reply and checks for an abort before the wait and after the
 * read, so that a cancelled command fails instead of delivering an answer.
 */
#include "CLudlStatusCommand.h"

#include "foundation/Failure.h"
#include "shared/serial/CSerialPort.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"

void CLudlStatusCommand::Receive(CSerialPort& port, CBetterString& reply)
{
    if (itsAbortRequested)
        Failure(kErrSerialCancelled, 0);
    // A negative time-out would turn into a huge unsigned wait, so it counts as 0.
    port.WaitForData(UInt32(itsTimeout > 0 ? itsTimeout : 0));
    char answer = 0;
    port.ReadData(&answer, 1);
    reply.SetFromPtr(&answer, 1);
    if (itsAbortRequested)
        Failure(kErrSerialCancelled, 0);
}

bool CLudlStatusCommand::MotorMoving()
{
    return itsReplyString.length() > 0 && itsReplyString[0] == 'B';
}
