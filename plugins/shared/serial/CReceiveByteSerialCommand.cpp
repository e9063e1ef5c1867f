/*
 * Waits for one byte and stores it in itsByte; an abort noticed after the read fails with
 * kErrSerialCancelled.
 */
#include "shared/serial/CReceiveByteSerialCommand.h"

#include "foundation/Failure.h"
#include "shared/serial/CSerialPort.h"
#include "shared/serial/SerialErrors.h"

void CReceiveByteSerialCommand::Receive(CSerialPort& port, CBetterString& reply)
{
    reply = "";
    port.WaitForData(UInt32(itsTimeout));
    port.ReadData(&itsByte, 1);
    if (itsAbortRequested)
        Failure(kErrSerialCancelled, 0);
}
