/*
 * Reads one byte into the command, not the reply, and fails afterwards if an abort has been
 * requested.
 */
#include "CReceiveByteSerialCommand.h"

#include "CSerialPort.h"
#include "SerialErrors.h"
#include "foundation/Failure.h"

void CReceiveByteSerialCommand::Receive(CSerialPort& port, CBetterString& reply)
{
    reply = "";
    port.WaitForData(UInt32(itsTimeout));
    port.ReadData(&itsByte, 1);
    if (itsAbortRequested)
        Failure(kErrSerialCancelled, 0);
}
